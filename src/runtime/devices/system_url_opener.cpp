/*
 * Checks an address against three allowed schemes and hands it to a launcher, by default a child
 * process started through the PATH. OpenURL does not wait for the program, and failures end up
 * only in the log.
 */
#include "runtime/devices/system_url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <thread>

#include "platform/engine/debug.h"

extern char** environ;

namespace runtime {

namespace {
bool HasScheme(const std::string& url, std::string_view scheme) {
  if (url.size() <= scheme.size()) return false;
  for (size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
  return true;
}
}  // namespace

SystemUrlOpener::SystemUrlOpener(Launcher launcher) : _launcher(std::move(launcher)) {}

bool SystemUrlOpener::IsOpenable(const std::string& url) {
  if (!HasScheme(url, "http://") && !HasScheme(url, "https://") && !HasScheme(url, "mailto:")) return false;
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

bool SystemUrlOpener::SpawnDetached(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // These pointers borrow the strings in argv, which outlive the spawn call. The list must hold at
  // least the program name, since args[0] is what gets started.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  // Reaped in the background so that no finished opener is left behind.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

void SystemUrlOpener::OpenURL(const std::string& url) {
  if (!IsOpenable(url)) {
    engine::Debug::LogError("Open address refused: only http, https and mailto addresses are opened");
    return;
  }
  if (!_launcher({"xdg-open", url})) engine::Debug::LogError("Open address: xdg-open could not be started");
}

}  // namespace runtime

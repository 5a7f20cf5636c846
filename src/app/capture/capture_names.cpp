/*
 * Builds capture file names from a prefix, a time stamp and an extension, and deletes capture
 * files. The short NextName supplies the current time and a check of the gallery and data folder.
 * The long one tries candidates until one is neither given before nor taken, then remembers it for
 * the process.
 */
#include "app/capture/capture_names.h"

#include <cstdio>
#include <filesystem>
#include <set>

#include "platform/capture.h"
#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/process_state.h"

namespace capture_files {

namespace {
struct Given {
  std::set<std::string> names;
};
}  // namespace

std::string TimeStamp(const std::tm& t) {
  // Hours 0 and 12 both become 12 and hour 13 becomes 1, so 00:05 and 12:05 give the same stamp.
  const int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%02d_%02d-%02d-%02d", hour12, t.tm_min, t.tm_sec, t.tm_mday, t.tm_mon + 1,
                (t.tm_year + 1900) % 100);
  return text;
}

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

std::string NextName(const std::string& prefix, const std::string& extension, const std::tm& local,
                     const std::function<bool(const std::string&)>& taken) {
  auto& given = engine::ProcessState::Of<Given>().names;
  const std::string base = prefix + TimeStamp(local);
  std::string name = base + extension;
  // `taken` is tested before the call because calling an empty std::function throws.
  for (int n = 2; given.count(name) || (taken && taken(name)); ++n) name = base + "_" + std::to_string(n) + extension;
  // Remembered before any file exists, so a second request in the same second already moves on to
  // "_2".
  given.insert(name);
  return name;
}

std::string NextName(const std::string& prefix, const std::string& extension) {
  const std::filesystem::path folder = engine::Application::persistentDataPath();
  return NextName(prefix, extension, LocalNow(), [&folder](const std::string& name) {
    std::error_code ec;
    // With `ec`, a failed check of the folder counts as "not there" instead of throwing.
    return capture::MediaShare::Get().GalleryContains(AlbumName(), name) || std::filesystem::exists(folder / name, ec);
  });
}

const std::string& AlbumName() { return engine::Application::productName(); }

void RemoveFile(const std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (ec) engine::Debug::LogError("The capture " + path + " could not be deleted: " + ec.message());
}

}  // namespace capture_files

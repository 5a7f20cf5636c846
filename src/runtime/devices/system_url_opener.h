#pragma once
// The desktop's address opener: web pages and new e-mails go to the system's handler
// (`xdg-open`), every other scheme is refused with a log line. The address is one argument
// of the program, never read by a shell.
#include <functional>
#include <string>
#include <vector>

#include "platform/open_url.h"

namespace runtime {

class SystemUrlOpener final : public links::IUrlOpener {
 public:
  // Starts `argv` without waiting for it; false when it could not be started.
  using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

  explicit SystemUrlOpener(Launcher launcher = SpawnDetached);
  ~SystemUrlOpener() override { links::UrlOpener::Reset(this); }

  void OpenURL(const std::string& url) override;

  // http, https or mailto (any letter case), with nothing that could end the argument early.
  static bool IsOpenable(const std::string& url);
  static bool SpawnDetached(const std::vector<std::string>& argv);

 private:
  Launcher _launcher;
};

}  // namespace runtime

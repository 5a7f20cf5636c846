#pragma once
// Opening an address with the platform: a web page, the store page, or a new e-mail
// ("mailto:" with recipient, subject and body).
#include <string>

#include "platform/locator.h"

namespace links {

class IUrlOpener {
 public:
  virtual ~IUrlOpener() = default;
  virtual void OpenURL(const std::string& url) = 0;
};

class NullUrlOpener final : public IUrlOpener {
 public:
  void OpenURL(const std::string&) override {}
};

using UrlOpener = platform::Locator<IUrlOpener, NullUrlOpener>;

}  // namespace links

#pragma once
// The headless address opener: records every address with what it would open (web page,
// store page, e-mail with its recipient, subject and body decoded), and tells listeners.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/open_url.h"

namespace runtime {

enum class AddressKind { WebPage, StorePage, Mail, Other };

struct OpenedAddress {
  std::string url;
  AddressKind kind = AddressKind::Other;
  std::string recipient, subject, body;  // for Mail
};

// Reads an address the way the platform would route it.
OpenedAddress ClassifyAddress(const std::string& url);
// Percent-decoding of a URL component ("+" stays "+": mail clients read it literally).
std::string PercentDecode(const std::string& text);

class RecordingUrlOpener final : public links::IUrlOpener {
 public:
  RecordingUrlOpener() = default;
  ~RecordingUrlOpener() override { links::UrlOpener::Reset(this); }

  void OpenURL(const std::string& url) override;
  const std::vector<OpenedAddress>& opened() const { return _opened; }
  int AddListener(std::function<void(const OpenedAddress&)> listener);
  void RemoveListener(int id) { _listeners.erase(id); }

 private:
  std::vector<OpenedAddress> _opened;
  std::map<int, std::function<void(const OpenedAddress&)>> _listeners;
  int _nextId = 0;
};

}  // namespace runtime

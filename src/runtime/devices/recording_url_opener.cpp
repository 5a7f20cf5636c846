/*
 * Sorts addresses into mail, store page, web page or other, and records each one instead of
 * opening it. OpenURL has ClassifyAddress split the address, logs it, stores the result and then
 * tells the listeners. For mail, the recipient, subject and body are cut out first and
 * percent-decoded afterwards, so an encoded separator inside a value does not split it.
 */
#include "runtime/devices/recording_url_opener.h"

#include <algorithm>
#include <cctype>

#include "platform/engine/debug.h"

namespace runtime {

namespace {
bool StartsWith(const std::string& s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
    // tolower is undefined for negative values other than EOF, so a char must become unsigned
    // first.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string PercentDecode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    int hi, lo;
    // Both digits must exist and be valid, or the percent sign is copied as it stands. "%4A"
    // becomes 4 * 16 + 10 = 74, the letter J, while "%4" and "%zz" stay unchanged.
    if (text[i] == '%' && i + 2 < text.size() && (hi = HexValue(text[i + 1])) >= 0 &&
        (lo = HexValue(text[i + 2])) >= 0) {
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

OpenedAddress ClassifyAddress(const std::string& url) {
  OpenedAddress a;
  a.url = url;
  if (StartsWith(url, "mailto:")) {
    a.kind = AddressKind::Mail;
    const std::string rest = url.substr(7);
    const size_t q = rest.find('?');
    // Without a question mark, q is npos and substr takes the whole rest.
    a.recipient = PercentDecode(rest.substr(0, q));
    if (q != std::string::npos) {
      const std::string query = rest.substr(q + 1);
      size_t start = 0;
      // Walks the pairs between ampersands. The last pair ends at query.size(), which moves start
      // past the end and stops the loop. For "subject=Hi%20there&body=x" the subject becomes "Hi
      // there" and the body "x".
      while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        const size_t eq = pair.find('=');
        const std::string key = pair.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : PercentDecode(pair.substr(eq + 1));
        // Keys are matched exactly, in lower case and without decoding; when a key is repeated,
        // the last value wins.
        if (key == "subject") a.subject = value;
        if (key == "body") a.body = value;
        start = end + 1;
      }
    }
  } else if (StartsWith(url, "market://") || StartsWith(url, "https://play.google.com/store") ||
             StartsWith(url, "itms-apps://") || StartsWith(url, "https://apps.apple.com/")) {
    a.kind = AddressKind::StorePage;
  } else if (StartsWith(url, "http://") || StartsWith(url, "https://")) {
    a.kind = AddressKind::WebPage;
  }
  return a;
}

void RecordingUrlOpener::OpenURL(const std::string& url) {
  OpenedAddress a = ClassifyAddress(url);
  // A mail's subject and body can be personal: the log names only the recipient.
  engine::Debug::Log(a.kind == AddressKind::Mail ? "Open address: mailto:" + a.recipient : "Open address: " + url);
  _opened.push_back(a);
  // Iterating over a copy lets a listener add or remove listeners while it is being called.
  const auto listeners = _listeners;
  for (auto& [id, l] : listeners) l(a);
}

int RecordingUrlOpener::AddListener(std::function<void(const OpenedAddress&)> listener) {
  _listeners.emplace(++_nextId, std::move(listener));
  return _nextId;
}

}  // namespace runtime

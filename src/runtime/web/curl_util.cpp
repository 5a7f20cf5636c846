/*
 * Prepares libcurl handles and turns what comes back from a transfer into the texts and header
 * lists the rest of the program reads. The header parser is fed one line at a time and keeps its
 * state in the caller's list and reason, so the lines must arrive in order. The two escapers
 * differ in scope: one repairs a whole URL and leaves its structure alone, the other encodes a
 * single component so that nothing in it can act as a separator. Apart from the one-time
 * initialisation, the functions hold no mutable state of their own.
 */
#include "runtime/web/curl_util.h"

#include <mutex>
#include <stdexcept>

namespace runtime::web {

void EnsureCurlInitialized() {
  static std::once_flag once;
  // If the lambda throws, call_once leaves the flag unset, so the next caller tries the
  // initialisation again instead of going on without it.
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("libcurl failed to initialise");
  });
}

void ApplyCommonOptions(CURL* easy, const std::string& caFile, bool sendsBody) {
  // Without this libcurl may use signals to time out name lookups, which does not work reliably in
  // a process with several threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caFile.empty()) {
    curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
    // With the compiled-in CA folder left set, every new connection re-reads it (~30 ms).
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
  }
  // This list covers the URL the caller asked for, which may be a local file; redirects get the
  // narrower list below.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
  // A server must not redirect us to a local file, nor to plain http.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, sendsBody ? 0L : 1L);
  curl_easy_setopt(easy, CURLOPT_UNRESTRICTED_AUTH, 0L);  // no Authorization to another host
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 32L);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Companion/" COMPANION_VERSION);
}

// Several libcurl codes share one text, so the text cannot be mapped back to a code. A file URL
// that cannot be read gives the same words as a refused connection, and CURLE_OK gives an empty
// string.
std::string TransferErrorText(CURLcode code) {
  switch (code) {
    case CURLE_OK: return {};
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return "Cannot resolve destination host";
    case CURLE_COULDNT_CONNECT:
    case CURLE_FILE_COULDNT_READ_FILE: return "Cannot connect to destination host";
    case CURLE_OPERATION_TIMEDOUT: return "Request timeout";
    case CURLE_PEER_FAILED_VERIFICATION: return "Destination host has an erroneous SSL certificate";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_ENGINE_NOTFOUND: return "Unable to complete SSL connection";
    case CURLE_TOO_MANY_REDIRECTS: return "Redirect limit exceeded";
    case CURLE_GOT_NOTHING: return "Received no data in response";
    case CURLE_SEND_ERROR: return "Failed to send data";
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE: return "Failed to receive data";
    case CURLE_WRITE_ERROR: return "Unable to write data";
    case CURLE_UNSUPPORTED_PROTOCOL: return "Unsupported protocol";
    case CURLE_URL_MALFORMAT: return "Malformed URL";
    case CURLE_ABORTED_BY_CALLBACK: return "Request aborted";
    default: return "Unknown Error";
  }
}

std::string StatusErrorText(int64_t status) {
  const std::string reason = engine::HttpReasonPhrase(status);
  std::string text = "HTTP/1.1 " + std::to_string(status);
  // A status missing from the table adds no trailing space: 599 gives "HTTP/1.1 599".
  if (!reason.empty()) text += " " + reason;
  return text;
}

namespace {
// Returns a view into the same bytes, so the result lives no longer than the input. Line ends are
// stripped only at the back, where a raw header line carries its CR LF.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}
}  // namespace

void ParseHeaderLine(std::string_view line, engine::HeaderList& headers, std::string& reason) {
  line = Trim(line);
  // The blank line that closes a header block carries nothing and must not disturb what was
  // collected.
  if (line.empty()) return;
  if (line.substr(0, 5) == "HTTP/") {
    // Dropping the earlier answer's headers here means that after a redirect only the last
    // answer's headers remain.
    headers.clear();
    reason.clear();
    auto first = line.find(' ');
    if (first == std::string_view::npos) return;
    // In "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, so the reason is "Not Found".
    // "HTTP/2 200" has no second space once trimmed, and the reason stays empty.
    auto second = line.find(' ', first + 1);
    if (second != std::string_view::npos) reason = std::string(Trim(line.substr(second + 1)));
    return;
  }
  // Only the first colon separates name from value, so a value that holds colons itself, such as a
  // time or a URL, stays whole.
  auto colon = line.find(':');
  if (colon == std::string_view::npos) return;
  std::string name(Trim(line.substr(0, colon)));
  std::string value(Trim(line.substr(colon + 1)));
  for (auto& [n, v] : headers) {
    // The first spelling of the name is kept: "Vary: A" followed by "vary: B" ends as one entry,
    // Vary with "A, B". That leaves one entry per name for FindHeader to find.
    if (EqualsIgnoreCase(n, name)) {
      v += ", " + value;  // repeated headers read as one list
      return;
    }
  }
  headers.emplace_back(std::move(name), std::move(value));
}

// An absent header gives nullopt, while one sent without a value gives an empty string; callers
// can tell them apart.
std::optional<std::string> FindHeader(const engine::HeaderList& headers, const std::string& name) {
  for (const auto& [n, v] : headers)
    if (EqualsIgnoreCase(n, name)) return v;
  return std::nullopt;
}

// Folds ASCII letters only and ignores the locale, which suits header names; bytes outside A to Z
// must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string EscapeUrl(std::string_view url) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  // Reading the bytes as unsigned matters: with a signed char, bytes from 0x80 up would be
  // negative, and the shift below would index outside the digit table.
  for (unsigned char c : url) {
    if (c <= ' ' || c >= 0x7f || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' || c == '{' ||
        c == '|' || c == '}') {
      out += '%';
      // The high four bits give the first digit and the low four the second: byte 0xC3 becomes
      // "%C3". A two-byte UTF-8 letter therefore turns into two escapes.
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Keeps only the unreserved URL characters, so "a b&c" becomes "a%20b%26c". The percent sign is
// encoded too: text that is already escaped gets escaped again, "%20" becoming "%2520".
std::string PercentEncode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace runtime::web

namespace engine {

// An unknown status gives an empty string, which StatusErrorText relies on to leave the phrase
// out.
std::string HttpReasonPhrase(int64_t status) {
  switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 422: return "Unprocessable Entity";
    case 425: return "Too Early";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    default: return {};
  }
}

std::optional<std::string> HttpResponse::GetHeader(const std::string& name) const {
  return runtime::web::FindHeader(headers, name);
}

}  // namespace engine

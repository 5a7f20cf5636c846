/*
 * Builds web requests and exposes their progress and answer, while the transfer itself is left to
 * the current WebTransport. A request, the operation returned by sending it and the download
 * handler all look at one shared state object. The order is to create, configure, send once and
 * then read; configuring or sending after that throws. A moved-from request has no state, and its
 * plain getters then answer with neutral values instead of failing.
 */
#include <algorithm>
#include <stdexcept>

#include "platform/engine/debug.h"
#include "platform/web.h"
#include "runtime/web/curl_util.h"
#include "runtime/web/web_request_state.h"
#include "runtime/web/web_transport.h"

namespace engine {

namespace {

// The getters return references, so the empty answer needs an object that outlives the call.
const std::string& Empty() {
  static const std::string empty;
  return empty;
}

std::shared_ptr<detail::WebRequestState> NewState(std::string url, const char* method) {
  auto s = std::make_shared<detail::WebRequestState>();
  s->url = std::move(url);
  s->method = method;
  return s;
}

// Guards every setter and the send itself: once sent, the state is shared with the transport and
// must not change underneath it.
void RequireUnsent(const std::shared_ptr<detail::WebRequestState>& s) {
  if (!s) throw std::logic_error("the web request was moved from");
  if (s->sent) throw std::logic_error("the web request was already sent");
}

}  // namespace

const std::string& DownloadHandler::text() const { return _state->body; }
std::span<const uint8_t> DownloadHandler::data() const {
  return {reinterpret_cast<const uint8_t*>(_state->body.data()), _state->body.size()};
}
const std::string& DownloadHandler::filePath() const { return _state->downloadPath; }
std::shared_ptr<Texture2D> DownloadHandler::texture() const { return _state->texture; }

// Without a state there is nothing to wait for, so a loop that polls this ends.
bool WebRequestAsyncOperation::isDone() const { return !_state || _state->done; }

float WebRequestAsyncOperation::progress() const {
  if (!_state || _state->done) return 1.0f;
  // 50 of 200 expected bytes give 0.25, and the cap holds if more arrive than were announced.
  // Without a known length the value stays 0 until done, then jumps to 1, on failure as well.
  if (_state->expectedLength > 0)
    return std::min(1.0f, static_cast<float>(_state->downloaded) / static_cast<float>(_state->expectedLength));
  return 0.0f;
}

WebRequest::WebRequest(std::shared_ptr<detail::WebRequestState> state) : _state(std::move(state)) {}
WebRequest::WebRequest(WebRequest&&) noexcept = default;
WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
  if (this != &other) {
    // The request being replaced must be aborted while its state is still reachable. The self
    // check above keeps an assignment to itself from cancelling its own transfer.
    Abort();
    _state = std::move(other._state);
  }
  return *this;
}
WebRequest::~WebRequest() { Abort(); }

WebRequest WebRequest::Get(std::string url) { return WebRequest(NewState(std::move(url), "GET")); }

WebRequest WebRequest::Post(std::string url, const HeaderList& form) {
  std::string body;
  for (const auto& [name, value] : form) {
    if (!body.empty()) body += '&';
    // Encoding both parts keeps '&' and '=' inside them from reading as separators: a = "1 2" and
    // b = "x&y" give "a=1%202&b=x%26y".
    body += runtime::web::PercentEncode(name) + "=" + runtime::web::PercentEncode(value);
  }
  return PostRaw(std::move(url), std::move(body), "application/x-www-form-urlencoded");
}

WebRequest WebRequest::PostRaw(std::string url, std::string body, std::string contentType) {
  auto s = NewState(std::move(url), "POST");
  // A flag of its own, so that an empty body still counts as a body.
  s->hasUploadBody = true;
  s->uploadBody = std::move(body);
  s->defaultContentType = std::move(contentType);
  return WebRequest(std::move(s));
}

WebRequest WebRequest::Put(std::string url, std::string body) {
  auto s = NewState(std::move(url), "PUT");
  s->hasUploadBody = true;
  s->uploadBody = std::move(body);
  return WebRequest(std::move(s));
}

WebRequest WebRequest::Head(std::string url) {
  auto s = NewState(std::move(url), "HEAD");
  // A HEAD answer has no body, so downloadHandler() gives null unless SetDownloadFile turns the
  // handler on again.
  s->hasDownloadHandler = false;
  return WebRequest(std::move(s));
}

WebRequest WebRequest::GetTexture(std::string url) {
  auto s = NewState(std::move(url), "GET");
  s->decodeTexture = true;
  return WebRequest(std::move(s));
}

const std::string& WebRequest::url() const { return _state ? _state->url : Empty(); }
const std::string& WebRequest::method() const { return _state ? _state->method : Empty(); }

void WebRequest::SetRequestHeader(const std::string& name, std::string value) {
  RequireUnsent(_state);
  // A colon would move the split between name and value, and a line break would start another
  // header line.
  if (name.empty() || name.find_first_of(":\r\n") != std::string::npos)
    throw std::invalid_argument("invalid request header name");
  if (value.find_first_of("\r\n") != std::string::npos) throw std::invalid_argument("invalid request header value");
  // Setting a name again replaces its value, whatever the letter case, and keeps the first
  // spelling. Received headers differ: ParseHeaderLine joins repeats.
  for (auto& [n, v] : _state->headers) {
    if (runtime::web::EqualsIgnoreCase(n, name)) {
      v = std::move(value);
      return;
    }
  }
  _state->headers.emplace_back(name, std::move(value));
}

void WebRequest::SetTimeout(int seconds) {
  RequireUnsent(_state);
  // Negative values are stored as 0.
  _state->timeoutSeconds = seconds > 0 ? seconds : 0;
}

int WebRequest::timeout() const { return _state ? _state->timeoutSeconds : 0; }

void WebRequest::SetDownloadFile(std::string path) {
  RequireUnsent(_state);
  _state->downloadPath = std::move(path);
  _state->hasDownloadHandler = true;
}

WebRequestAsyncOperation WebRequest::SendWebRequest() {
  RequireUnsent(_state);
  // Set before the transport is looked up, so a request that fails for want of one cannot be sent
  // again either.
  _state->sent = true;
  if (auto* transport = runtime::WebTransport::Current()) {
    transport->Start(_state);
  } else {
    Debug::LogError("Web request to " + _state->url + " sent while no web transport exists");
    // The request ends here as a finished failure, so code waiting on the operation does not wait
    // forever.
    _state->result = WebRequestResult::ConnectionError;
    _state->error = "Unknown Error";
    _state->done = true;
  }
  return WebRequestAsyncOperation(_state);
}

void WebRequest::Abort() {
  // Does nothing for a moved-from request or one with no transport attached, which lets the
  // destructor and the move assignment call it without checks.
  if (_state && _state->transport) _state->transport->Abort(*_state);
}

bool WebRequest::isDone() const { return !_state || _state->done; }
// A moved-from request reports InProgress here although isDone() is true, so test for the expected
// result and not just for completion.
WebRequestResult WebRequest::result() const { return _state ? _state->result : WebRequestResult::InProgress; }
int64_t WebRequest::responseCode() const { return _state ? _state->responseCode : 0; }
const std::string& WebRequest::error() const { return _state ? _state->error : Empty(); }

const DownloadHandler* WebRequest::downloadHandler() const {
  // The pointer leads into the shared state and is valid only as long as that state lives.
  return _state && _state->hasDownloadHandler ? &_state->handler : nullptr;
}

std::optional<std::string> WebRequest::GetResponseHeader(const std::string& name) const {
  if (!_state) return std::nullopt;
  return runtime::web::FindHeader(_state->responseHeaders, name);
}

const HeaderList& WebRequest::GetResponseHeaders() const {
  static const HeaderList none;
  return _state ? _state->responseHeaders : none;
}

// Goes through a temporary operation so that both progress values follow the same rules, including
// 1 for a request without a state.
float WebRequest::downloadProgress() const { return WebRequestAsyncOperation(_state).progress(); }
uint64_t WebRequest::downloadedBytes() const { return _state ? _state->downloaded : 0; }

}  // namespace engine

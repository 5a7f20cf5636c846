/*
 * Runs the engine's HTTP requests on one libcurl multi handle and reports each end to registered
 * listeners. Start turns a request state into a configured easy handle, keeps the state in _active
 * and begins the transfer. From then on libcurl calls OnHeader and OnBody, which fill the state,
 * while Pump drives the transfers once per frame and passes the ended ones to Finish. Finish and
 * Abort both call Release, which frees what the transfer held, before Complete marks the state
 * done and tells the listeners. The current transport and the listeners are kept per engine, not
 * per transport.
 */
#include "runtime/web/web_transport.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "platform/engine/process_state.h"
#include "runtime/web/curl_util.h"
#include "runtime/web/image_decoder.h"
#include "runtime/web/web_request_state.h"

namespace runtime {

using engine::WebRequestResult;
using engine::detail::WebRequestState;

namespace {

// One per engine: the transport in use and who hears of finished transfers.
struct TransportState {
  WebTransport* current = nullptr;
  std::map<int, runtime::WebTransport::CompletionListener> listeners;
  int nextListenerId = 0;
};
TransportState& S() { return engine::ProcessState::Of<TransportState>(); }

// Takes in one body chunk. Returning anything other than n or the pause code makes libcurl end the
// transfer with an error.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* state = static_cast<WebRequestState*>(user);
  const size_t n = size * count;
  // libcurl keeps a refused chunk and hands it over again once the transfer is resumed.
  if (state->transport && !state->transport->TakeFromBudget(n)) {
    state->paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  // Asked with the first accepted chunk, when the headers are in. libcurl gives -1 for an unknown
  // length, so the field then stays negative and the next chunk asks again.
  if (state->expectedLength < 0) {
    curl_off_t length = -1;
    if (curl_easy_getinfo(state->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
      state->expectedLength = length;
  }
  if (state->file) {
    // A short write ends the transfer. The flag lets Finish tell a disk failure from a network
    // one, since both arrive as a curl error.
    if (std::fwrite(data, 1, n, state->file) != n) {
      state->writeFailed = true;
      return 0;
    }
  } else {
    state->body.append(data, n);
  }
  state->downloaded += n;
  return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* state = static_cast<WebRequestState*>(user);
  const size_t n = size * count;
  web::ParseHeaderLine(std::string_view(data, n), state->responseHeaders, state->reason);
  return n;
}

// Puts the partial file beside its target, so the later rename stays within one directory. Process
// id and counter keep names apart: "/d/a.bin" may become "/d/.a.bin.part-812-1", then "-2" for the
// next download.
std::string TempPathFor(const std::string& path) {
  static std::atomic<uint64_t> counter{0};
  std::filesystem::path p(path);
  std::string name =
      "." + p.filename().string() + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
  return (p.parent_path() / name).string();
}

bool HasHeader(const engine::HeaderList& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& h) { return web::EqualsIgnoreCase(h.first, name); });
}

// The caller owns the returned list. libcurl does not copy it, so it must live until the easy
// handle is gone; Release frees it.
curl_slist* BuildHeaders(const WebRequestState& s) {
  curl_slist* list = nullptr;
  auto add = [&list](const std::string& line) {
    if (auto* next = curl_slist_append(list, line.c_str())) list = next;
  };
  // libcurl drops a header written as "X-A:", so an empty value is passed as "X-A;", which sends
  // the header without a value.
  for (const auto& [name, value] : s.headers) add(value.empty() ? name + ";" : name + ": " + value);
  if (s.hasUploadBody && !HasHeader(s.headers, "Content-Type")) {
    // An empty value stops libcurl from adding its form content type.
    add(s.defaultContentType.empty() ? "Content-Type:" : "Content-Type: " + s.defaultContentType);
  }
  if (!HasHeader(s.headers, "Expect")) add("Expect:");  // no 100-continue round trip
  return list;
}

std::map<int, runtime::WebTransport::CompletionListener>& CompletionListeners() { return S().listeners; }

// Ends a request. The result fields are set before the listeners run, so a listener that looks at
// the request finds it finished. The listeners get references into s, so the caller must keep s
// alive throughout.
void Complete(WebRequestState& s, WebRequestResult result, std::string error) {
  s.result = result;
  s.error = std::move(error);
  s.done = true;
  if (CompletionListeners().empty()) return;
  const auto listeners = CompletionListeners();  // a listener may remove itself
  for (const auto& [id, listener] : listeners) listener(s.method, s.url, s.responseCode, s.error);
}

}  // namespace

int WebTransport::AddCompletionListener(CompletionListener listener) {
  // Ids start at 1 and are not handed out again after a removal.
  const int id = ++S().nextListenerId;
  CompletionListeners().emplace(id, std::move(listener));
  return id;
}

void WebTransport::RemoveCompletionListener(int id) { CompletionListeners().erase(id); }

void WebTransport::NotifyCompletion(const std::string& method, const std::string& url, int64_t status,
                                    const std::string& error) {
  if (CompletionListeners().empty()) return;
  const auto listeners = CompletionListeners();
  for (const auto& [id, listener] : listeners) listener(method, url, status, error);
}

WebTransport::WebTransport(WebTransportOptions options) : _options(std::move(options)) {
  web::EnsureCurlInitialized();
  _multi = curl_multi_init();
  _share = curl_share_init();
  if (!_multi || !_share) throw std::runtime_error("libcurl multi handle could not be created");
  // Without lock callbacks on the share handle, the transfers using it must stay on one thread.
  curl_share_setopt(_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl_share_setopt(_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  _warmUp = web::TlsWarmUp::Once(_options.caFile);
}

WebTransport::~WebTransport() {
  // Cleared before the aborts, because their listeners may start new requests and must not find
  // this transport.
  if (S().current == this) S().current = nullptr;
  // Abort erases from _active through Release, so the loop walks a copy. The easy handles must be
  // gone before the multi and share handles they use are cleaned up.
  auto active = _active;
  for (auto& state : active) Abort(*state);
  curl_multi_cleanup(_multi);
  curl_share_cleanup(_share);
}

WebTransport* WebTransport::Current() { return S().current; }
void WebTransport::SetCurrent(WebTransport* transport) { S().current = transport; }

// Failures here complete the request before returning, so a caller may find it done right after
// the call.
void WebTransport::Start(const std::shared_ptr<WebRequestState>& state) {
  WebRequestState& s = *state;
  if (!s.downloadPath.empty()) {
    s.tempPath = TempPathFor(s.downloadPath);
    s.file = std::fopen(s.tempPath.c_str(), "wb");
    if (!s.file) {
      s.tempPath.clear();
      Complete(s, WebRequestResult::DataProcessingError, "Unable to write data");
      return;
    }
  }
  CURL* easy = curl_easy_init();
  if (!easy) {
    // Closes and deletes the partial file opened above. The state is not in _active yet; the
    // caller's pointer keeps it alive.
    Release(s);
    Complete(s, WebRequestResult::ConnectionError, "Unknown Error");
    return;
  }
  s.easy = easy;
  s.transport = this;
  web::ApplyCommonOptions(easy, _options.caFile, s.hasUploadBody);
  curl_easy_setopt(easy, CURLOPT_SHARE, _share);
  s.escapedUrl = web::EscapeUrl(s.url);
  curl_easy_setopt(easy, CURLOPT_URL, s.escapedUrl.c_str());
  // A raw pointer by which Pump finds the state again; the entry in _active keeps it valid.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, &s);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, s.errorBuffer);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &s);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &s);
  if (s.timeoutSeconds > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(s.timeoutSeconds));
  if (s.method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (s.hasUploadBody) {
    // libcurl does not copy the body, so uploadBody must stay unchanged until Release. The
    // explicit size lets it contain zero bytes. These options imply POST; other methods, such as
    // PUT, only replace the verb.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(s.uploadBody.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, s.uploadBody.data());
    if (s.method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, s.method.c_str());
  } else {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  }
  s.headerList = BuildHeaders(s);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, s.headerList);

  if (curl_multi_add_handle(_multi, easy) != CURLM_OK) {
    Release(s);
    Complete(s, WebRequestResult::ConnectionError, "Unknown Error");
    return;
  }
  _active.push_back(state);
  // Starts connecting now rather than a frame later; still never waits.
  int running = 0;
  // A transfer that ends inside this call stays in libcurl's message queue until the next Pump,
  // which finishes it.
  curl_multi_perform(_multi, &running);
}

bool WebTransport::TakeFromBudget(size_t bytes) {
  // A chunk is never refused into an empty frame, so even one larger than the budget moves.
  if (_takenThisFrame > 0 && _takenThisFrame + bytes > _options.bytesPerFrame) return false;
  // With the default 524288 bytes, 32 chunks of 16384 fit and the 33rd waits. A first chunk of
  // 600000 passes, and the next one is refused.
  _takenThisFrame += bytes;
  return true;
}

void WebTransport::Pump() {
  // Reset before resuming, since the kept chunks already draw on the new frame's budget.
  _takenThisFrame = 0;
  if (_active.empty()) return;
  // Resuming may hand the kept chunk over at once, inside the call.
  const auto active = _active;
  for (const auto& state : active) {
    if (!state->paused || !state->easy) continue;
    // Cleared before the call: OnBody may run inside it and pause again, and clearing afterwards
    // would lose that mark and leave the transfer stuck.
    state->paused = false;
    curl_easy_pause(state->easy, CURLPAUSE_CONT);
  }
  int running = 0;
  curl_multi_perform(_multi, &running);
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(_multi, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    WebRequestState* state = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &state);
    if (state) Finish(*state, msg->data.result);
  }
}

// Settles the result, moves the download into place, decodes the texture, then releases and
// completes. Each later step can still turn a success into a DataProcessingError.
void WebTransport::Finish(WebRequestState& s, CURLcode code) {
  long status = 0;
  curl_easy_getinfo(s.easy, CURLINFO_RESPONSE_CODE, &status);
  s.responseCode = status;
  const char* scheme = nullptr;
  curl_easy_getinfo(s.easy, CURLINFO_SCHEME, &scheme);
  const bool isFile = scheme && web::EqualsIgnoreCase(scheme, "file");
  if (isFile && code == CURLE_OK) s.responseCode = 200;  // a local file read is an answer

  WebRequestResult result = WebRequestResult::Success;
  std::string error;
  // A curl error outranks the status: a connection lost after a 404 header is a ConnectionError,
  // with responseCode still 404.
  if (code != CURLE_OK) {
    result = s.writeFailed ? WebRequestResult::DataProcessingError : WebRequestResult::ConnectionError;
    error = s.writeFailed ? "Unable to write data" : web::TransferErrorText(code);
  } else if (s.responseCode >= 400) {
    result = WebRequestResult::ProtocolError;
    error = web::StatusErrorText(s.responseCode);
  }

  if (s.file) {
    // The data is forced to disk before the rename, so the final path does not receive a
    // half-written file. After a failure such as a 404, the rename is skipped, an older file there
    // survives, and Release deletes the partial one.
    bool written = std::fflush(s.file) == 0 && ::fsync(::fileno(s.file)) == 0;
    // fclose stands first so that it runs even when the flush failed.
    written = std::fclose(s.file) == 0 && written;
    s.file = nullptr;
    if (result == WebRequestResult::Success) {
      std::error_code ec;
      if (written) std::filesystem::rename(s.tempPath, s.downloadPath, ec);
      if (!written || ec) {
        result = WebRequestResult::DataProcessingError;
        error = "Unable to write data";
      }
    }
  }
  if (s.decodeTexture && result == WebRequestResult::Success) {
    std::string decodeError;
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.body.data());
    s.texture = web::DecodeImage({bytes, s.body.size()}, decodeError);
    if (!s.texture) {
      result = WebRequestResult::DataProcessingError;
      error = "Failed to decode texture: " + decodeError;
    }
  }
  // _active may hold the last reference, so keep carries the state through Complete.
  auto keep = Release(s);
  Complete(s, result, std::move(error));
}

void WebTransport::Abort(WebRequestState& s) {
  // A finished request is left alone, so it cannot complete twice.
  if (s.done) return;
  auto keep = Release(s);
  Complete(s, WebRequestResult::ConnectionError, "Request aborted");
}

// Frees whatever the request holds and skips what is already gone, so it suits half-started
// requests too. The easy handle goes first, since it still points at the header list, file and
// buffers. Returns the reference taken out of _active, or null if there was none.
std::shared_ptr<WebRequestState> WebTransport::Release(WebRequestState& s) {
  if (s.easy) {
    curl_multi_remove_handle(_multi, s.easy);
    curl_easy_cleanup(s.easy);
    s.easy = nullptr;
  }
  if (s.headerList) {
    curl_slist_free_all(s.headerList);
    s.headerList = nullptr;
  }
  if (s.file) {
    std::fclose(s.file);
    s.file = nullptr;
  }
  if (!s.tempPath.empty()) {
    std::error_code ec;
    std::filesystem::remove(s.tempPath, ec);  // gone already when it was renamed
    s.tempPath.clear();
  }
  s.transport = nullptr;
  std::shared_ptr<WebRequestState> keep;
  auto it = std::find_if(_active.begin(), _active.end(), [&](const auto& p) { return p.get() == &s; });
  if (it != _active.end()) {
    keep = std::move(*it);  // the caller may still be finishing it
    _active.erase(it);
  }
  return keep;
}

}  // namespace runtime

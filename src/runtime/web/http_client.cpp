// The HTTP client: a few worker threads, each with its own easy handle and multi handle
// (its connection pool), sharing DNS answers and TLS sessions. A worker waits in
// curl_multi_poll so that shutdown can wake it at once.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/engine/main_thread.h"
#include "platform/web.h"
#include "runtime/web/curl_util.h"
#include "runtime/web/web_transport.h"

namespace engine {

namespace {

// Main thread only, apart from the shared_ptr that carries it through a worker.
struct Pending {
  // The suspended coroutine, resumed on the main thread once response is filled.
  std::coroutine_handle<> handle;
  detail::ContextRef context;
  // Set by the awaiter's destructor and read by the posted callback; resuming the handle after
  // that would touch a destroyed frame.
  bool abandoned = false;  // the awaiting frame is gone
  std::optional<HttpResponse> response;
};

struct Job {
  HttpRequest request;
  std::shared_ptr<Pending> pending;
};

HttpResponse ErrorResponse(std::string text) {
  HttpResponse r;
  r.error = std::move(text);
  return r;
}

// Called once per received piece, so the body grows by appending. Returning any other count than
// the one offered would make libcurl fail the transfer.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  static_cast<HttpResponse*>(user)->body.append(data, size * count);
  return size * count;
}

// libcurl delivers one complete header line per call, including those of intermediate answers,
// which ParseHeaderLine clears away at the next status line.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<HttpResponse*>(user);
  runtime::web::ParseHeaderLine(std::string_view(data, size * count), r->headers, r->reasonPhrase);
  return size * count;
}

const char* MethodName(HttpMethod method) {
  switch (method) {
    case HttpMethod::Get: return "GET";
    case HttpMethod::Post: return "POST";
    case HttpMethod::Put: return "PUT";
    case HttpMethod::Head: return "HEAD";
  }
  return "GET";
}

}  // namespace

struct HttpClient::Impl {
  // Written by the constructor before the workers start, and read by them without the lock.
  HttpClientOptions options;
  // Guards queue and joined, and orders writes to stopping with the wait on wake. Transfers also
  // read stopping without the lock, hence the atomic.
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Job> queue;
  std::atomic<bool> stopping{false};
  bool joined = false;
  // One per worker, each driven by that worker alone; Shutdown touches them from outside only to
  // wake them and, after the join, to free them.
  std::vector<CURLM*> multis;
  std::vector<std::thread> workers;
  CURLSH* share = nullptr;
  // One mutex per kind of shared data, indexed by curl_lock_data, so a DNS lookup does not wait
  // for a TLS session access.
  std::mutex shareLocks[CURL_LOCK_DATA_LAST];

  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<Impl*>(user)->shareLocks[data].lock();
  }
  static void Unlock(CURL*, curl_lock_data data, void* user) { static_cast<Impl*>(user)->shareLocks[data].unlock(); }

  bool Enqueue(Job job) {
    {
      // Checking stopping under the same lock that Shutdown takes means no job can slip into the
      // queue after it has been emptied.
      std::lock_guard lock(mutex);
      if (stopping) return false;
      queue.push_back(std::move(job));
    }
    wake.notify_one();
    return true;
  }

  // Each worker loops over take, transfer and hand back, reusing one easy handle. The lock is held
  // only while taking a job, so a long transfer does not hold up the queue.
  void Work(CURLM* multi) {
    CURL* easy = curl_easy_init();
    while (easy) {
      Job job;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return stopping.load() || !queue.empty(); });
        // Stopping wins over waiting jobs; Shutdown takes those out of the queue itself.
        if (stopping) break;
        job = std::move(queue.front());
        queue.pop_front();
      }
      std::optional<HttpResponse> response = Perform(multi, easy, job.request);
      // The pending record holds a main-thread context, so it is always let go there.
      MainThread::Post([pending = std::move(job.pending), response = std::move(response),
                        method = std::string(MethodName(job.request.method)), url = job.request.url]() mutable {
        // Completion is reported even when the awaiting frame is gone; only the resume depends on
        // abandoned.
        if (response) runtime::WebTransport::NotifyCompletion(method, url, response->statusCode, response->error);
        if (!response || pending->abandoned) return;
        // Must be stored before the resume, because await_resume moves it out straight away.
        pending->response = std::move(*response);
        detail::Resume(pending->context, pending->handle);
      });
      if (stopping) break;
    }
    if (easy) curl_easy_cleanup(easy);
  }

  // None when shutdown interrupted the transfer.
  std::optional<HttpResponse> Perform(CURLM* multi, CURL* easy, const HttpRequest& request) {
    HttpResponse response;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const bool hasBody = request.method == HttpMethod::Post || request.method == HttpMethod::Put;
    // Clears the previous job's options but keeps live connections and caches, so every option has
    // to be set again below.
    curl_easy_reset(easy);
    runtime::web::ApplyCommonOptions(easy, options.caFile, hasBody);
    curl_easy_setopt(easy, CURLOPT_SHARE, share);
    const std::string url = runtime::web::EscapeUrl(request.url);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &response);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &response);
    // Zero or a negative value leaves the transfer without a total time limit.
    if (request.timeoutMs > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutMs));

    switch (request.method) {
      case HttpMethod::Get: curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L); break;
      case HttpMethod::Head: curl_easy_setopt(easy, CURLOPT_NOBODY, 1L); break;
      case HttpMethod::Post:
      case HttpMethod::Put:
        // The explicit size lets a body contain zero bytes. libcurl does not copy POSTFIELDS, so
        // request must outlive the transfer; here it is the worker's own job.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        // POSTFIELDS has already chosen a POST with a body; this changes only the verb that is
        // sent.
        if (request.method == HttpMethod::Put) curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
        break;
    }
    curl_slist* headers = nullptr;
    auto add = [&headers](const std::string& line) {
      // A failed append returns null and leaves the old list intact, so headers is replaced only
      // on success and can still be freed.
      if (auto* next = curl_slist_append(headers, line.c_str())) headers = next;
    };
    bool contentTypeSet = false;
    for (const auto& [name, value] : request.headers) {
      contentTypeSet |= runtime::web::EqualsIgnoreCase(name, "Content-Type");
      // libcurl reads "Name:" as a request to remove that header; "Name;" is its form for sending
      // one with an empty value.
      add(value.empty() ? name + ";" : name + ": " + value);
    }
    // libcurl would otherwise label the body as a URL-encoded form. A bare "Content-Type:"
    // suppresses that default when the caller gave no type.
    if (hasBody && !contentTypeSet)
      add(request.contentType.empty() ? "Content-Type:" : "Content-Type: " + request.contentType);
    // Removes the Expect header libcurl may add for larger bodies, which would hold the body back
    // while it waits for a 100 answer.
    add("Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    // Stays empty while the transfer runs; leaving the loop with it still empty means that
    // shutdown interrupted it.
    std::optional<CURLcode> result;
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) result = CURLE_FAILED_INIT;
    while (!result && !stopping) {
      int running = 0;
      curl_multi_perform(multi, &running);
      int queued = 0;
      // Only this easy handle is in the multi handle, so a finished message belongs to this
      // request.
      while (CURLMsg* msg = curl_multi_info_read(multi, &queued))
        if (msg->msg == CURLMSG_DONE) result = msg->data.result;
      // Returns early on socket activity or on curl_multi_wakeup; the 1000 ms is only an upper
      // limit on one wait.
      if (!result) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // The handle must leave the multi first: it still points to the header list, the response and
    // the error buffer, which all end with this call.
    curl_multi_remove_handle(multi, easy);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    if (!result) return std::nullopt;

    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    response.statusCode = status;
    response.timedOut = *result == CURLE_OPERATION_TIMEDOUT;
    // Only a failed transfer sets the error. A 404 that arrives whole is CURLE_OK and shows in
    // statusCode alone.
    if (*result != CURLE_OK) response.error = runtime::web::TransferErrorText(*result);
    // HTTP/2 answers carry no reason phrase, so the standard one is filled in.
    if (response.reasonPhrase.empty()) response.reasonPhrase = HttpReasonPhrase(status);
    return response;
  }

  // Stops accepting jobs, wakes both kinds of waiting, joins the workers and only then frees what
  // they used. A second call, such as the destructor's after an explicit one, returns at the
  // joined check.
  void Shutdown() {
    std::deque<Job> dropped;  // destroyed here, on the main thread
    {
      std::lock_guard lock(mutex);
      if (joined) return;
      joined = true;
      // Set under the lock so that a worker which has just found the queue empty cannot miss the
      // notification and sleep on.
      stopping = true;
      dropped.swap(queue);
    }
    wake.notify_all();
    // A wakeup sent before the worker enters its poll is kept for the next one, so the timing does
    // not matter.
    for (CURLM* m : multis) curl_multi_wakeup(m);
    for (auto& t : workers) t.join();
    for (CURLM* m : multis) curl_multi_cleanup(m);
    multis.clear();
    // Comes last: a share cannot be freed while easy handles are attached, and each worker cleans
    // up its own before it ends.
    curl_share_cleanup(share);
    share = nullptr;
  }
};

HttpClient::HttpClient(HttpClientOptions options) : _impl(std::make_shared<Impl>()) {
  runtime::web::EnsureCurlInitialized();
  // The run trusts what its engine transport trusts (a local run's own CA).
  if (options.caFile.empty())
    if (runtime::WebTransport* transport = runtime::WebTransport::Current())
      options.caFile = transport->options().caFile;
  _impl->options = std::move(options);
  _impl->share = curl_share_init();
  // The lock callbacks and their user data are in place before a worker can attach a handle to the
  // share.
  curl_share_setopt(_impl->share, CURLSHOPT_LOCKFUNC, &Impl::Lock);
  curl_share_setopt(_impl->share, CURLSHOPT_UNLOCKFUNC, &Impl::Unlock);
  curl_share_setopt(_impl->share, CURLSHOPT_USERDATA, _impl.get());
  curl_share_setopt(_impl->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl_share_setopt(_impl->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  // Zero or a negative count still gives one worker, without which no queued request would ever
  // finish.
  const int threads = std::max(1, _impl->options.threads);
  for (int i = 0; i < threads; ++i) _impl->multis.push_back(curl_multi_init());
  // The raw pointer is enough because the client's destructor joins the workers before it lets go
  // of its reference to Impl.
  for (CURLM* m : _impl->multis) _impl->workers.emplace_back([impl = _impl.get(), m] { impl->Work(m); });
}

HttpClient::~HttpClient() { Shutdown(); }

void HttpClient::Shutdown() { _impl->Shutdown(); }

namespace {

// Lives in the coroutine frame while a request is under way. The worker's side shares only
// pending, so the frame can be destroyed early without leaving the job a dangling pointer.
struct SendAwaiter {
  std::shared_ptr<HttpClient::Impl> impl;
  HttpRequest request;
  std::shared_ptr<Pending> pending;
  std::optional<HttpResponse> immediate;

  SendAwaiter(std::shared_ptr<HttpClient::Impl> i, HttpRequest r) : impl(std::move(i)), request(std::move(r)) {}
  SendAwaiter(const SendAwaiter&) = delete;
  SendAwaiter& operator=(const SendAwaiter&) = delete;
  ~SendAwaiter() {
    if (pending && !pending->response) pending->abandoned = true;
  }

  bool await_ready() const noexcept { return false; }
  template <class P>
  bool await_suspend(std::coroutine_handle<P> h) {
    pending = std::make_shared<Pending>();
    pending->handle = h;
    pending->context = detail::ContextOf(h);
    // True keeps the coroutine suspended until the posted callback resumes it; false continues at
    // once with the immediate error, so callers see a shutdown as an ordinary response.
    if (impl->Enqueue(Job{std::move(request), pending})) return true;
    pending.reset();
    immediate = ErrorResponse("The HTTP client was shut down");
    return false;
  }
  HttpResponse await_resume() {
    if (immediate) return std::move(*immediate);
    return std::move(*pending->response);
  }
};

// Takes both arguments by value so that the coroutine frame owns them. A suspended send keeps Impl
// alive by itself and does not depend on the HttpClient object.
Task<HttpResponse> RunSend(std::shared_ptr<HttpClient::Impl> impl, HttpRequest request) {
  co_return co_await SendAwaiter(std::move(impl), std::move(request));
}

}  // namespace

Task<HttpResponse> HttpClient::SendAsync(HttpRequest request) { return RunSend(_impl, std::move(request)); }

}  // namespace engine

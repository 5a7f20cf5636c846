/*
 * Offers the same operations as the engine transport, but sends everything except GET through a
 * shared HTTP client. MakeRequest prepares the URL, headers, body and time-out; SendRequest then
 * awaits the client, logs the outcome and builds the answer for POST, PUT and admin POST. HEAD
 * adjusts the prepared request and awaits the client itself. GET still uses the engine's web
 * request, polled once per frame in EngineGet.
 */
#include "app/network/http_requests.h"

#include <stdexcept>

#include "app/network/account_access.h"
#include "app/network/engine_requests.h"
#include "app/network/network_constant.h"
#include "platform/engine/debug.h"
#include "platform/engine/main_thread.h"

namespace TesmarGroup::Network {

namespace {
constexpr const char* kForm = "application/x-www-form-urlencoded";

engine::HttpRequest MakeRequest(engine::HttpMethod method, const std::string& endpoint, std::string body,
                                std::string authorization) {
  engine::HttpRequest request;
  request.method = method;
  request.url = NetworkConstant::BASE_URL() + endpoint;
  request.body = std::move(body);
  request.contentType = kForm;
  // The client takes milliseconds, so the constant is passed undivided, whereas EngineGet needs
  // whole seconds and uses EngineRequests::TimeoutSeconds().
  request.timeoutMs = NetworkConstant::RESPONSE_TIME;
  // An empty authorization omits the header altogether; POST relies on this when nobody is signed
  // in.
  if (!authorization.empty()) request.headers.emplace_back("Authorization", std::move(authorization));
  request.headers.emplace_back("Accept", "application/json");
  return request;
}
}  // namespace

HttpRequests::HttpRequests(engine::HttpClientOptions options)
    : _client(std::make_shared<engine::HttpClient>(std::move(options))) {}

engine::Task<ResponsePair> HttpRequests::GetWebRequest(std::string endpoint) {
  IAccountAccess* account = AccountLocator::Get();
  const BearerToken* token = account ? account->GetBearerToken() : nullptr;
  // A missing account and an account without a token record end the same way, before anything is
  // sent.
  if (!token) throw std::runtime_error("GetWebRequest " + endpoint + ": the account has no token record");
  co_return co_await EngineGet(std::move(endpoint), BearerAuthorization(token->Access_token()));
}

engine::Task<ResponsePair> HttpRequests::GetWebRequestBasicAuth(std::string endpoint) {
  co_return co_await EngineGet(std::move(endpoint), BasicAuthorization());
}

engine::Task<ResponsePair> HttpRequests::EngineGet(std::string endpoint, std::string authorization) {
  engine::WebRequest request = engine::WebRequest::Get(NetworkConstant::BASE_URL() + endpoint);
  request.SetRequestHeader("Authorization", std::move(authorization));
  request.SetRequestHeader("Accept", "application/json");
  // Borrowed from the engine transport so that GET has the same time-out in both, including the
  // minimum of one second.
  request.SetTimeout(EngineRequests::TimeoutSeconds());
  request.SendWebRequest();
  while (!request.isDone()) co_await engine::NextFrame();
  const engine::DownloadHandler* handler = request.downloadHandler();
  // The body returned to the caller is empty when there is no handler; the "downloadHandlerEmpty"
  // mark appears only in the log line.
  std::string body = handler ? handler->text() : std::string();
  engine::Debug::Log("request " + endpoint + " done with code " + std::to_string(request.responseCode()) + "\n" +
                     (handler ? body : std::string("downloadHandlerEmpty")));
  co_return ResponsePair{std::move(body), request.responseCode()};
}

engine::Task<ResponsePair> HttpRequests::PostWebRequest(std::string endpoint, std::string postData) {
  const std::string* access = SignedInAccessToken();
  // The body is copied into the request because postData is still needed afterwards for
  // SendRequest's log line. It is sent as it stands, so a text without "=" is accepted here.
  auto request = MakeRequest(engine::HttpMethod::Post, endpoint, postData, access ? BearerAuthorization(*access) : "");
  co_return co_await SendRequest(std::move(endpoint), std::move(postData), std::move(request));
}

engine::Task<ResponsePair> HttpRequests::PutWebRequest(std::string endpoint, std::string postData) {
  const std::string* access = SignedInAccessToken();
  auto request = MakeRequest(engine::HttpMethod::Put, endpoint, postData,
                             access ? BearerAuthorization(*access) : BasicAuthorization());
  co_return co_await SendRequest(std::move(endpoint), std::move(postData), std::move(request));
}

engine::Task<ResponsePair> HttpRequests::PostAdminWebRequest(std::string endpoint, std::string postData,
                                                             std::string token) {
  // The authorization comes from the argument alone, whatever the account's status.
  auto request = MakeRequest(engine::HttpMethod::Post, endpoint, postData, BearerAuthorization(token));
  co_return co_await SendRequest(std::move(endpoint), std::move(postData), std::move(request));
}

engine::Task<ResponsePair> HttpRequests::HeadWebRequest(std::string endpoint, HeadData headData) {
  auto request = MakeRequest(engine::HttpMethod::Head, endpoint, "", BasicAuthorization());
  // MakeRequest sets the form content type for every method; HEAD is given no body, so the type is
  // removed again.
  request.contentType.clear();
  for (const auto& [name, value] : headData) {
    std::string cleanValue = CleanHeaderValue(value);
    // This must come before the move on the next line, which may leave cleanValue empty.
    engine::Debug::AddSecret(cleanValue);
    request.headers.emplace_back(CleanHeaderName(name), std::move(cleanValue));
  }
  engine::HttpResponse response = co_await _client->SendAsync(std::move(request));
  // A failure is only logged; the caller still receives a pair and has to check the status.
  if (!response.IsSuccessStatusCode()) {
    engine::Debug::LogError(response.timedOut ? std::string("Time out")
                                              : engine::HttpReasonPhrase(response.statusCode));
  }
  // A time-out is reported as 408, the HTTP status for a request time-out, so callers can handle
  // it like any other status. A 408 from the server therefore looks the same to them.
  co_return ResponsePair{response.body, response.timedOut ? 408 : response.statusCode};
}

engine::Task<ResponsePair> HttpRequests::SendRequest(std::string endpoint, std::string postData,
                                                     engine::HttpRequest request) {
  engine::HttpResponse response = co_await _client->SendAsync(std::move(request));
  // Computed once so that the log line and the returned pair agree, also when a time-out becomes
  // 408.
  const int64_t code = response.timedOut ? 408 : response.statusCode;
  std::string line = std::to_string(code) + "\tEndpoint: " + endpoint + "\nPostData: " + postData;
  // The client works on other threads, so the line is handed to the main thread for logging. The
  // closure owns its text, because this coroutine may have finished by the time it runs.
  engine::MainThread::Post([line = std::move(line)] { engine::Debug::Log(line); });
  co_return ResponsePair{std::move(response.body), code};
}

}  // namespace TesmarGroup::Network

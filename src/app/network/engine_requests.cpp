/*
 * Sends each request through the engine's web request and turns the finished request into a body
 * and status pair. The public operations differ in how they choose the authorization and shape the
 * body; GET variants meet in GetWithAuthorization, while POST, PUT and admin POST meet in
 * SendRequest. Those shared steps set the headers and time-out first, then wait frame by frame,
 * and read status, error and body only once the request is done. HEAD follows the same order on
 * its own because it adds caller-supplied headers.
 */
#include "app/network/engine_requests.h"

#include <stdexcept>

#include "app/network/account_access.h"
#include "app/network/form_body.h"
#include "app/network/network_constant.h"
#include "platform/engine/debug.h"

namespace TesmarGroup::Network {

namespace {

constexpr const char* kAccept = "application/json";

// For log lines only: the mark tells a request without a download handler apart from one whose
// body was empty. Callers get BodyText instead, which is empty in both cases.
std::string BodyOrEmptyMark(const engine::WebRequest& request) {
  const engine::DownloadHandler* handler = request.downloadHandler();
  return handler ? handler->text() : std::string("downloadHandlerEmpty");
}

std::string BodyText(const engine::WebRequest& request) {
  const engine::DownloadHandler* handler = request.downloadHandler();
  return handler ? handler->text() : std::string();
}

// The request is held by reference, so the caller must keep it alive until this task ends; the
// callers here do so by awaiting it at once with the request in their own frame.
engine::Task<void> WaitDone(engine::WebRequest& request) {
  request.SendWebRequest();
  while (!request.isDone()) co_await engine::NextFrame();
}

std::string DoneLine(const std::string& endpoint, int64_t code) {
  return "request " + endpoint + " done with code " + std::to_string(code) + "\n";
}

}  // namespace

EngineRequests::EngineRequests() : _logger([](const std::string& line) { engine::Debug::Log(line); }) {}

int EngineRequests::TimeoutSeconds() {
  // Integer division drops the fraction: 10000 ms gives 10 and 1500 ms gives 1. Anything below
  // 1000 ms would give 0, so the result is raised to 1.
  const int seconds = NetworkConstant::RESPONSE_TIME / 1000;
  return seconds > 0 ? seconds : 1;
}

engine::Task<ResponsePair> EngineRequests::GetWebRequest(std::string endpoint) {
  IAccountAccess* account = AccountLocator::Get();
  const BearerToken* token = account ? account->GetBearerToken() : nullptr;
  // GET has no fallback: without a token record it throws before a request is created. Only the
  // record is checked here, not the account status, unlike the POST and PUT paths.
  if (!token) throw std::runtime_error("GetWebRequest " + endpoint + ": the account has no token record");
  co_return co_await GetWithAuthorization(std::move(endpoint), BearerAuthorization(token->Access_token()));
}

engine::Task<ResponsePair> EngineRequests::GetWebRequestBasicAuth(std::string endpoint) {
  co_return co_await GetWithAuthorization(std::move(endpoint), BasicAuthorization());
}

engine::Task<ResponsePair> EngineRequests::GetWithAuthorization(std::string endpoint, std::string authorization) {
  engine::WebRequest request = engine::WebRequest::Get(NetworkConstant::BASE_URL() + endpoint);
  request.SetRequestHeader("Authorization", std::move(authorization));
  request.SetRequestHeader("Accept", kAccept);
  request.SetTimeout(TimeoutSeconds());
  co_await WaitDone(request);
  // Written after the wait, because the response code and error text belong to the finished
  // request. An HTTP error status is logged and returned in the same way as a success.
  Write(DoneLine(endpoint, request.responseCode()) + "error desctiption: " + request.error() + "\n" +
        BodyOrEmptyMark(request));
  co_return ResponsePair{BodyText(request), request.responseCode()};
}

engine::Task<ResponsePair> EngineRequests::PostWebRequest(std::string endpoint, std::string postData) {
  // Splitting fails before anything is sent.
  auto fields = SplitFormBody(postData);
  // The fields are already unescaped here, so "a=x%26y" enters the form as the name "a" with the
  // value "x&y".
  engine::HeaderList form(fields.begin(), fields.end());
  co_return co_await PostForm(std::move(endpoint), std::move(form));
}

engine::Task<ResponsePair> EngineRequests::PostForm(std::string endpoint, engine::HeaderList form) {
  const std::string url = NetworkConstant::BASE_URL() + endpoint;
  engine::WebRequest request = engine::WebRequest::Post(url, form);
  engine::Debug::Log("Post Web Request url " + url);
  std::string token;
  // Without a signed-in account the token stays empty and SendRequest leaves the Authorization
  // header out; PUT falls back to basic authorization instead.
  if (const std::string* access = SignedInAccessToken()) token = BearerAuthorization(*access);
  // The empty third argument is the text for the log line, so the form fields are not written
  // there; the body itself is already in the request.
  co_return co_await SendRequest(std::move(endpoint), "", std::move(request), std::move(token));
}

engine::Task<ResponsePair> EngineRequests::PutWebRequest(std::string endpoint, std::string postData) {
  engine::WebRequest request = engine::WebRequest::Put(NetworkConstant::BASE_URL() + endpoint, postData);
  const std::string* access = SignedInAccessToken();
  // The header text is built before the first wait, so the pointer into the account's data is not
  // used after a suspension.
  std::string token = access ? BearerAuthorization(*access) : BasicAuthorization();
  co_return co_await SendRequest(std::move(endpoint), std::move(postData), std::move(request), std::move(token));
}

engine::Task<ResponsePair> EngineRequests::PostAdminWebRequest(std::string endpoint, std::string postData,
                                                               std::string token) {
  const std::string url = NetworkConstant::BASE_URL() + endpoint;
  engine::Debug::Log(url);
  // The body goes out as one text with an explicit content type. Unlike PostForm it is not split
  // into fields, so a piece without "=" does not throw here.
  engine::WebRequest request = engine::WebRequest::PostRaw(url, postData, "application/x-www-form-urlencoded");
  // The caller's token is used as given; the account's own token and status play no part.
  std::string authorization = BearerAuthorization(token);
  co_return co_await SendRequest(std::move(endpoint), std::move(postData), std::move(request),
                                 std::move(authorization));
}

engine::Task<ResponsePair> EngineRequests::HeadWebRequest(std::string endpoint, HeadData headData) {
  engine::WebRequest request = engine::WebRequest::Head(NetworkConstant::BASE_URL() + endpoint);
  request.SetRequestHeader("Authorization", BasicAuthorization());
  request.SetRequestHeader("Accept", kAccept);
  request.SetTimeout(TimeoutSeconds());
  for (const auto& [name, value] : headData) {
    // Header values such as a pin are secrets of their own.
    std::string cleanValue = CleanHeaderValue(value);
    // Registered before the value is moved into the header, which may leave the string empty, and
    // before the log line below is written. The cleaned form is registered because that is the
    // text sent.
    engine::Debug::AddSecret(cleanValue);
    request.SetRequestHeader(CleanHeaderName(name), std::move(cleanValue));
  }
  co_await WaitDone(request);
  Write(DoneLine(endpoint, request.responseCode()) + BodyOrEmptyMark(request));
  co_return ResponsePair{BodyText(request), request.responseCode()};
}

engine::Task<ResponsePair> EngineRequests::SendRequest(std::string endpoint, std::string postData,
                                                       engine::WebRequest request, std::string token) {
  // An empty token means "send no Authorization header"; of the callers here, only PostForm can
  // pass one.
  if (!token.empty()) request.SetRequestHeader("Authorization", std::move(token));
  request.SetRequestHeader("Accept", kAccept);
  request.SetTimeout(TimeoutSeconds());
  co_await WaitDone(request);
  Write(std::to_string(request.responseCode()) + "\tEndpoint: " + request.url() + "\nPostData: " + postData + "\n" +
        "error desctiption: " + request.error() + "\nmessage" + BodyOrEmptyMark(request));
  (void)endpoint;
  co_return ResponsePair{BodyText(request), request.responseCode()};
}

}  // namespace TesmarGroup::Network

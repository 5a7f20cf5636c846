/*
 * Forwards server calls to one process-wide transport and adds the handling of expired tokens. The
 * calls named WebRequest pass straight through, so their callers see a 401 as it came.
 * PostRequest, PutRequest and GetWithRetry answer a first 401 by having the account update its
 * token and sending again. If the final answer is a 401 with an empty body, the account's status
 * becomes NonAuthorize.
 */
#include "app/network/universal_request.h"

#include "app/network/engine_requests.h"
#include "platform/engine/process_state.h"

namespace TesmarGroup::Network {

namespace {

struct Requests {
  std::unique_ptr<IRequests> requests = std::make_unique<EngineRequests>();
};
// Hands out the owning pointer by reference; the transport itself stays owned by the process
// state.
std::unique_ptr<IRequests>& Transport() { return engine::ProcessState::Of<Requests>().requests; }

enum class Verb { Post, Put };

// The strings are taken by value so that the coroutine's frame owns them while it is suspended,
// whatever happens to the caller's copies.
engine::Task<ResponsePair> Send(Verb verb, std::string endpoint, std::string postData) {
  if (verb == Verb::Post) co_return co_await Transport()->PostWebRequest(std::move(endpoint), std::move(postData));
  co_return co_await Transport()->PutWebRequest(std::move(endpoint), std::move(postData));
}

engine::Task<void> RefreshToken() {
  // Without an account this finishes at once, and the caller still sends its second attempt.
  if (IAccountAccess* account = AccountLocator::Get()) co_await account->UpdateBearerToken();
}

void SignOutOnEmpty401(const ResponsePair& response) {
  // A 401 that carries a body leaves the status alone, so the caller can still read the server's
  // message.
  if (response.second != 401 || !response.first.empty()) return;
  if (IAccountAccess* account = AccountLocator::Get()) account->SetAccountStatus(AccountStatus::NonAuthorize);
}

engine::Task<ResponsePair> SendWithRetry(Verb verb, std::string endpoint, std::string postData) {
  // Both strings are copied, not moved, because the second attempt needs them again.
  ResponsePair response = co_await Send(verb, endpoint, postData);
  // Only a 401 is repeated, and only once. A 401 followed by 200 returns the 200 and keeps the
  // status; two 401s with empty bodies sign the account out; a 500 is returned after one attempt.
  if (response.second == 401) {
    // The refresh must finish first, or the second attempt could start before the account has a
    // new token.
    co_await RefreshToken();
    response = co_await Send(verb, endpoint, postData);
  }
  SignOutOnEmpty401(response);
  co_return response;
}

}  // namespace

IRequests& UniversalRequest::requests() { return *Transport(); }

engine::Task<ResponsePair> UniversalRequest::GetWebRequest(std::string endpoint) {
  co_return co_await Transport()->GetWebRequest(std::move(endpoint));
}
engine::Task<ResponsePair> UniversalRequest::GetWebRequestBasicAuth(std::string endpoint) {
  co_return co_await Transport()->GetWebRequestBasicAuth(std::move(endpoint));
}
engine::Task<ResponsePair> UniversalRequest::PostWebRequest(std::string endpoint, std::string postData) {
  co_return co_await Transport()->PostWebRequest(std::move(endpoint), std::move(postData));
}
engine::Task<ResponsePair> UniversalRequest::PutWebRequest(std::string endpoint, std::string postData) {
  co_return co_await Transport()->PutWebRequest(std::move(endpoint), std::move(postData));
}
engine::Task<ResponsePair> UniversalRequest::HeadWebRequest(std::string endpoint, HeadData headData) {
  co_return co_await Transport()->HeadWebRequest(std::move(endpoint), std::move(headData));
}
engine::Task<ResponsePair> UniversalRequest::PostAdminWebRequest(std::string endpoint, std::string postData,
                                                                 std::string token) {
  co_return co_await Transport()->PostAdminWebRequest(std::move(endpoint), std::move(postData), std::move(token));
}

engine::Task<ResponsePair> UniversalRequest::PostRequest(std::string endpoint, std::string postData) {
  co_return co_await SendWithRetry(Verb::Post, std::move(endpoint), std::move(postData));
}
engine::Task<ResponsePair> UniversalRequest::PutRequest(std::string endpoint, std::string postData) {
  co_return co_await SendWithRetry(Verb::Put, std::move(endpoint), std::move(postData));
}

engine::Task<ResponsePair> UniversalRequest::GetWithRetry(std::string endpoint) {
  // The same steps as SendWithRetry for a call without a body; the endpoint is again copied for
  // the second attempt.
  ResponsePair response = co_await Transport()->GetWebRequest(endpoint);
  if (response.second == 401) {
    co_await RefreshToken();
    response = co_await Transport()->GetWebRequest(endpoint);
  }
  if (response.first.empty()) SignOutOnEmpty401(response);
  co_return response;
}

}  // namespace TesmarGroup::Network

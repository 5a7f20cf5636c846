#pragma once
// The facade every server call goes through: forwards to the engine transport, refreshes the
// token once on a 401 and repeats the call, and parses JSON answers.
#include <memory>
#include <optional>

#include "app/network/account_access.h"
#include "app/network/i_requests.h"
#include "platform/engine/debug.h"
#include "platform/json.h"

namespace TesmarGroup::Network {

class UniversalRequest {
 public:
  UniversalRequest() = delete;

  static engine::Task<ResponsePair> GetWebRequest(std::string endpoint);
  static engine::Task<ResponsePair> GetWebRequestBasicAuth(std::string endpoint);
  static engine::Task<ResponsePair> PostWebRequest(std::string endpoint, std::string postData);
  static engine::Task<ResponsePair> PutWebRequest(std::string endpoint, std::string postData);
  static engine::Task<ResponsePair> HeadWebRequest(std::string endpoint, HeadData headData);
  static engine::Task<ResponsePair> PostAdminWebRequest(std::string endpoint, std::string postData, std::string token);

  // With one token refresh and retry on 401; a 401 with an empty body after the retry signs
  // the account out of the authorised state.
  static engine::Task<ResponsePair> PostRequest(std::string endpoint, std::string postData);
  static engine::Task<ResponsePair> PutRequest(std::string endpoint, std::string postData);

  // GET with the bearer token (one refresh and retry on 401), the body parsed into a T;
  // empty when there is no body or it does not parse.
  template <class T>
  static engine::Task<std::optional<T>> GetInformationFromWeb(std::string endpoint) {
    ResponsePair response = co_await GetWithRetry(std::move(endpoint));
    if (response.first.empty()) co_return std::nullopt;
    json::Result<T> parsed = json::Deserialize<T>(response.first);
    if (!parsed) {
      engine::Debug::LogError(parsed.Error());
      co_return std::nullopt;
    }
    co_return std::move(*parsed);
  }

  // The transport in use (an EngineRequests, created on first use).
  static IRequests& requests();

 private:
  // The GET half of GetInformationFromWeb: the final pair, with the sign-out rule applied.
  static engine::Task<ResponsePair> GetWithRetry(std::string endpoint);
};

}  // namespace TesmarGroup::Network

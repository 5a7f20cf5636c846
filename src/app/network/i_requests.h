#pragma once
// One transport of the request layer. Every operation yields the pair (body text, HTTP status);
// an HTTP error status is an answer, not an error.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/task.h"

namespace TesmarGroup::Network {

using ResponsePair = std::pair<std::string, int64_t>;
// Rows of (header name, header value).
using HeadData = std::vector<std::pair<std::string, std::string>>;

class IRequests {
 public:
  virtual ~IRequests() = default;
  virtual engine::Task<ResponsePair> GetWebRequest(std::string endpoint) = 0;
  virtual engine::Task<ResponsePair> GetWebRequestBasicAuth(std::string endpoint) = 0;
  virtual engine::Task<ResponsePair> PostWebRequest(std::string endpoint, std::string postData) = 0;
  virtual engine::Task<ResponsePair> PutWebRequest(std::string endpoint, std::string postData) = 0;
  virtual engine::Task<ResponsePair> HeadWebRequest(std::string endpoint, HeadData headData) = 0;
  virtual engine::Task<ResponsePair> PostAdminWebRequest(std::string endpoint, std::string postData,
                                                         std::string token) = 0;
};

// "Bearer " + token, and "Basic " + Base64 of CLIENT_ID:CLIENT_SECRET.
std::string BearerAuthorization(const std::string& accessToken);
std::string BasicAuthorization();

// The account's access token when it is signed in (status Authorize with a token record).
const std::string* SignedInAccessToken();

// HEAD rows are cleaned before sending: names keep their ASCII characters, values lose every
// character outside ASCII and every "?".
std::string CleanHeaderName(const std::string& name);
std::string CleanHeaderValue(const std::string& value);

}  // namespace TesmarGroup::Network

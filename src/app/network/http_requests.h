#pragma once
// The second transport, over the HTTP client (worker threads). Complete, but the facade never
// selects it. Its POST sends the body unchanged, without splitting it into fields.
#include <memory>

#include "app/network/i_requests.h"
#include "platform/web.h"

namespace TesmarGroup::Network {

class HttpRequests : public IRequests {
 public:
  explicit HttpRequests(engine::HttpClientOptions options = {});

  engine::Task<ResponsePair> GetWebRequest(std::string endpoint) override;
  engine::Task<ResponsePair> GetWebRequestBasicAuth(std::string endpoint) override;
  engine::Task<ResponsePair> PostWebRequest(std::string endpoint, std::string postData) override;
  engine::Task<ResponsePair> PutWebRequest(std::string endpoint, std::string postData) override;
  engine::Task<ResponsePair> HeadWebRequest(std::string endpoint, HeadData headData) override;
  engine::Task<ResponsePair> PostAdminWebRequest(std::string endpoint, std::string postData,
                                                 std::string token) override;

 private:
  engine::Task<ResponsePair> EngineGet(std::string endpoint, std::string authorization);
  engine::Task<ResponsePair> SendRequest(std::string endpoint, std::string postData, engine::HttpRequest request);

  std::shared_ptr<engine::HttpClient> _client;
};

}  // namespace TesmarGroup::Network

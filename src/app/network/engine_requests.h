#pragma once
// The transport the application uses: the engine's web request, polled once per frame on the
// main thread. Every request has a 10 s time-out (RESPONSE_TIME is in milliseconds).
#include <functional>
#include <string>

#include "app/network/i_requests.h"
#include "platform/web.h"

namespace TesmarGroup::Network {

class EngineRequests : public IRequests {
 public:
  using Logger = std::function<void(const std::string&)>;

  // Logs through the engine's information log.
  EngineRequests();
  explicit EngineRequests(Logger logger) : _logger(std::move(logger)) {}

  engine::Task<ResponsePair> GetWebRequest(std::string endpoint) override;
  engine::Task<ResponsePair> GetWebRequestBasicAuth(std::string endpoint) override;
  engine::Task<ResponsePair> PostWebRequest(std::string endpoint, std::string postData) override;
  engine::Task<ResponsePair> PutWebRequest(std::string endpoint, std::string postData) override;
  engine::Task<ResponsePair> HeadWebRequest(std::string endpoint, HeadData headData) override;
  engine::Task<ResponsePair> PostAdminWebRequest(std::string endpoint, std::string postData,
                                                 std::string token) override;

  // The engine time-out of every request, in whole seconds.
  static int TimeoutSeconds();

 private:
  engine::Task<ResponsePair> GetWithAuthorization(std::string endpoint, std::string authorization);
  engine::Task<ResponsePair> PostForm(std::string endpoint, engine::HeaderList form);
  engine::Task<ResponsePair> SendRequest(std::string endpoint, std::string postData, engine::WebRequest request,
                                         std::string token);
  void Write(const std::string& line) const {
    if (_logger) _logger(line);
  }

  Logger _logger;
};

}  // namespace TesmarGroup::Network

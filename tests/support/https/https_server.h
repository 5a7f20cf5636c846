#pragma once
// A loopback HTTPS server for tests. Each instance makes its own CA and server
// certificate, listens on a free port of 127.0.0.1, answers from a per-test script (a
// route table, then a handler) and records every request. Records are safe to read
// from the test thread while the server runs.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class SSLServer;
struct Request;
struct Response;
}  // namespace httplib

namespace testkit {

class TestCertificates;

using Headers = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest {
  std::string method{};
  std::string path{};
  std::string query{};  // raw, without "?"
  Headers headers{};
  std::string body{};
  int remotePort = -1;

  // Any letter case.
  std::optional<std::string> Header(const std::string& name) const;
};

struct ScriptedResponse {
  int status = 200;
  std::string body{};
  std::string contentType = "text/plain";
  Headers headers{};
  std::chrono::milliseconds delay{0};  // before answering
  bool neverAnswer = false;            // holds the request until the server stops
  // When set, the body goes out in pieces of this size with `chunkDelay` before each.
  size_t chunkSize = 0;
  std::chrono::milliseconds chunkDelay{0};
};

struct HttpsServerOptions {
  std::vector<std::string> altNames = {"IP:127.0.0.1", "DNS:localhost"};
};

class HttpsServer {
 public:
  using Handler = std::function<ScriptedResponse(const RecordedRequest&)>;

  explicit HttpsServer(HttpsServerOptions options = {});
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  // Exact method and path (query ignored). Routes win over the handler; without either
  // the answer is 404.
  void Route(const std::string& method, const std::string& path, ScriptedResponse response);
  // Once it returns, the previous handler is not running and is never called again: a
  // fixture whose handler reads its own members sets an empty one before they go.
  void SetHandler(Handler handler);

  int port() const { return _port; }
  // "https://127.0.0.1:<port>" + pathAndQuery.
  std::string Url(const std::string& pathAndQuery = "/") const;
  std::string caFile() const;

  std::vector<RecordedRequest> Requests() const;
  size_t RequestCount() const;
  // Distinct client sockets seen so far (a reused connection counts once).
  size_t ConnectionCount() const;
  bool WaitForRequests(size_t count, std::chrono::milliseconds timeout) const;

  // Releases held requests and stops; also done by the destructor.
  void Stop();

 private:
  void Serve(const httplib::Request& req, httplib::Response& res);
  // False when the server is stopping.
  bool Sleep(std::chrono::milliseconds duration);

  std::filesystem::path _folder;
  std::unique_ptr<TestCertificates> _certificates;
  std::unique_ptr<httplib::SSLServer> _server;
  std::thread _thread;
  int _port = -1;

  mutable std::mutex _mutex;
  mutable std::condition_variable _changed;
  bool _stopping = false;
  bool _stopped = false;
  int _handling = 0;  // handler calls in progress
  std::map<std::pair<std::string, std::string>, ScriptedResponse> _routes;
  Handler _handler;
  std::vector<RecordedRequest> _requests;
  std::set<int> _clientPorts;
};

// The fields of an application/x-www-form-urlencoded body as the server decodes them, in order.
std::vector<std::pair<std::string, std::string>> DecodeForm(const std::string& body);

}  // namespace testkit

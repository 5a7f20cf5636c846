/*
 * Runs a scripted HTTPS server on loopback for tests and records what clients send to it. The
 * constructor prepares certificates, binds a port and listens on its own thread; every request
 * then ends up in Serve, which stores it and takes its answer from a matching route, else from the
 * handler, else a 404. One mutex guards the routes, records, handler and stop flags, and one
 * condition variable announces their changes. Waits inside an answer watch the stop flag, so that
 * shutting down can interrupt them.
 */
#include "tests/support/https/https_server.h"

#include <httplib.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "tests/support/https/test_certificates.h"

namespace testkit {

namespace {

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
  // The sizes are compared first because this form of std::equal would read past the end of a
  // shorter `b`. The casts are needed since tolower is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::filesystem::path MakeFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "companion-https-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so `pattern` holds the real folder name
  // afterwards.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a folder for the test certificates");
  return pattern;
}

}  // namespace

// HTTP header names ignore case. The first match wins when a header is repeated, and nullopt tells
// a missing header from an empty one.
std::optional<std::string> RecordedRequest::Header(const std::string& name) const {
  for (const auto& [n, v] : headers)
    if (EqualsIgnoreCase(n, name)) return v;
  return std::nullopt;
}

HttpsServer::HttpsServer(HttpsServerOptions options) : _folder(MakeFolder()) {
  // The certificate files have to exist before the SSL server is built, as it loads them from
  // these paths.
  _certificates = std::make_unique<TestCertificates>(_folder, options.altNames);
  _server = std::make_unique<httplib::SSLServer>(_certificates->serverCert(), _certificates->serverKey());
  if (!_server->is_valid()) throw std::runtime_error("the test HTTPS server could not be set up");
  _server->set_tcp_nodelay(true);  // else small answers wait out delayed ACKs (~40 ms each)
  _server->set_keep_alive_max_count(1000);
  // Short: a server stopped while a client still holds a connection waits this long at most.
  _server->set_keep_alive_timeout(1);
  // The pattern below matches any path, so choosing a route or answering 404 is left to Serve.
  auto serve = [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); };
  _server->Get(".*", serve);  // also HEAD
  _server->Post(".*", serve);
  _server->Put(".*", serve);
  _server->Patch(".*", serve);
  _server->Delete(".*", serve);
  _server->Options(".*", serve);
  // Binding happens before the thread starts, so the port is known, and a failure can be thrown,
  // in the constructor's own thread.
  _port = _server->bind_to_any_port("127.0.0.1");
  if (_port <= 0) throw std::runtime_error("the test HTTPS server found no free port");
  _thread = std::thread([this] { _server->listen_after_bind(); });
  // listen_after_bind blocks its thread, so readiness is polled here for about 2 s at most;
  // normally the server is already running when the constructor returns.
  for (int i = 0; i < 2000 && !_server->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpsServer::~HttpsServer() {
  // The server thread must be gone before the folder and the members used by Serve are destroyed.
  Stop();
  std::error_code ec;
  std::filesystem::remove_all(_folder, ec);
}

// A repeated call returns at once, so a test may stop the server itself before the destructor
// does. The lock is released before the join, because requests still in Serve need the mutex to
// finish.
void HttpsServer::Stop() {
  {
    std::lock_guard lock(_mutex);
    if (_stopped) return;
    _stopped = true;
    _stopping = true;
  }
  // Wakes the requests held in Sleep or by neverAnswer; without it the join below could wait for
  // them forever.
  _changed.notify_all();
  _server->stop();
  if (_thread.joinable()) _thread.join();
}

void HttpsServer::Route(const std::string& method, const std::string& path, ScriptedResponse response) {
  std::lock_guard lock(_mutex);
  // A second call for the same method and path replaces the earlier response.
  _routes[{method, path}] = std::move(response);
}

void HttpsServer::SetHandler(Handler handler) {
  std::unique_lock lock(_mutex);
  _handler = std::move(handler);
  // Waits until no handler call is in progress, so after this returns a test may destroy what the
  // old handler captured. For the same reason it must not be called from inside a handler: that
  // call is itself counted in _handling and the wait would not end.
  _changed.wait(lock, [&] { return _handling == 0; });
}

std::string HttpsServer::Url(const std::string& pathAndQuery) const {
  return "https://127.0.0.1:" + std::to_string(_port) + pathAndQuery;
}

std::string HttpsServer::caFile() const { return _certificates->caFile().string(); }

std::vector<RecordedRequest> HttpsServer::Requests() const {
  std::lock_guard lock(_mutex);
  // Hands out a copy made under the lock, since server threads may go on adding records.
  return _requests;
}

size_t HttpsServer::RequestCount() const {
  std::lock_guard lock(_mutex);
  return _requests.size();
}

size_t HttpsServer::ConnectionCount() const {
  std::lock_guard lock(_mutex);
  // Requests sent over one kept-alive connection come from the same client port, which is why the
  // port stands for the connection.
  return _clientPorts.size();
}

// Counts requests from the server's start, not from this call. A request is recorded before its
// answer is prepared, so a true result does not mean that the client has its response.
bool HttpsServer::WaitForRequests(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(_mutex);
  return _changed.wait_for(lock, timeout, [&] { return _requests.size() >= count; });
}

bool HttpsServer::Sleep(std::chrono::milliseconds duration) {
  std::unique_lock lock(_mutex);
  // wait_for gives the predicate's value, so the negation yields true after a full sleep and false
  // when the server is stopping. Callers must then give up on the answer.
  return !_changed.wait_for(lock, duration, [&] { return _stopping; });
}

void HttpsServer::Serve(const httplib::Request& req, httplib::Response& res) {
  RecordedRequest record;
  record.method = req.method;
  record.path = req.path;
  // Taken from the raw target, so the query keeps its percent escapes: "/a?x=1%2B2" gives
  // "x=1%2B2".
  if (auto q = req.target.find('?'); q != std::string::npos) record.query = req.target.substr(q + 1);
  for (const auto& [name, value] : req.headers) {
    // The library adds the peer's address as pseudo headers.
    if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
    record.headers.emplace_back(name, value);
  }
  record.body = req.body;
  record.remotePort = req.remote_port;

  ScriptedResponse answer;
  Handler handler;
  bool routed = false;
  {
    std::lock_guard lock(_mutex);
    _requests.push_back(record);
    _clientPorts.insert(req.remote_port);
    const std::string method = req.method == "HEAD" ? "GET" : req.method;
    auto it = _routes.find({req.method, req.path});
    // A HEAD request without a route of its own falls back to the GET route. For other methods
    // this repeats the same lookup.
    if (it == _routes.end()) it = _routes.find({method, req.path});
    if (it != _routes.end()) {
      answer = it->second;
      routed = true;
    } else {
      handler = _handler;
      // Counted under the same lock that copies the handler, so SetHandler cannot miss a call that
      // is about to begin. The call itself runs unlocked, which lets a handler use methods that
      // take the mutex, such as Requests.
      if (handler) ++_handling;
    }
  }
  _changed.notify_all();
  if (!routed) {
    if (handler) {
      try {
        answer = handler(record);
      } catch (...) { answer.status = 500; }
      handler = nullptr;  // the copy may hold what the fixture owns
      {
        std::lock_guard lock(_mutex);
        --_handling;
      }
      _changed.notify_all();
    } else {
      answer.status = 404;
      answer.body = "not found";
    }
  }

  // Checked before the delay, so neverAnswer wins when both are set. The request is held until
  // Stop, and the 503 only ends it.
  if (answer.neverAnswer) {
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [&] { return _stopping; });
    res.status = 503;
    return;
  }
  if (answer.delay.count() > 0 && !Sleep(answer.delay)) {
    res.status = 503;
    return;
  }
  res.status = answer.status;
  for (const auto& [name, value] : answer.headers) res.set_header(name, value);
  if (answer.chunkSize == 0) {
    res.set_content(answer.body, answer.contentType.c_str());
    return;
  }
  // The library calls the provider after Serve has returned, when `answer` is gone, so the body is
  // kept alive by the lambda's shared pointer.
  auto body = std::make_shared<std::string>(std::move(answer.body));
  // Called again with a growing offset until the whole size is written. A body of 10 bytes with
  // chunks of 4 goes out as 4, 4 and 2, with the pause before each piece, the first included.
  // Returning false breaks off the transfer when the server stops.
  res.set_content_provider(body->size(), answer.contentType.c_str(),
                           [this, body, chunk = answer.chunkSize, pause = answer.chunkDelay](
                               size_t offset, size_t length, httplib::DataSink& sink) {
                             if (pause.count() > 0 && !Sleep(pause)) return false;
                             sink.write(body->data() + offset, std::min(chunk, length));
                             return true;
                           });
}

// Splits before decoding, so an escaped & or = stays inside its field. "a=1&b=x%20y+z&c" gives (a,
// 1), (b, "x y z") and (c, ""). An empty body gives no fields, while a trailing & adds one with an
// empty name and value.
std::vector<std::pair<std::string, std::string>> DecodeForm(const std::string& body) {
  auto decode = [](const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '+') {
        out += ' ';
      } else if (s[i] == '%' && i + 2 < s.size()) {
        out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        out += s[i];
      }
    }
    return out;
  };
  std::vector<std::pair<std::string, std::string>> fields;
  size_t start = 0;
  while (!body.empty()) {
    size_t amp = body.find('&', start);
    std::string piece = body.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
    // Only the first = separates, so "a=b=c" has the value "b=c".
    size_t eq = piece.find('=');
    fields.emplace_back(decode(piece.substr(0, eq)), eq == std::string::npos ? "" : decode(piece.substr(eq + 1)));
    if (amp == std::string::npos) break;
    start = amp + 1;
  }
  return fields;
}

}  // namespace testkit

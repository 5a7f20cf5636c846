#pragma once
// A plain TCP listener on a free port of 127.0.0.1 that answers nothing: it accepts,
// keeps every byte a client sends and closes. Tests point a redirect at it to show that
// nothing travels in the clear.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace testkit {

class PlainListener {
 public:
  PlainListener();
  ~PlainListener();
  PlainListener(const PlainListener&) = delete;
  PlainListener& operator=(const PlainListener&) = delete;

  int port() const { return _port; }
  // "http://127.0.0.1:<port>" + pathAndQuery.
  std::string Url(const std::string& pathAndQuery = "/") const;

  std::string Received() const;
  size_t ConnectionCount() const;

 private:
  void Serve();

  int _socket = -1;
  int _port = -1;
  std::atomic<bool> _stopping{false};
  std::thread _thread;
  mutable std::mutex _mutex;
  std::string _received;
  size_t _connections = 0;
};

}  // namespace testkit

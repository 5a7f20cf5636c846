/*
 * Takes clients one after another on a background thread, counts them and gathers the bytes of all
 * their connections into one string, in the order received. The socket is already listening before
 * the thread starts, so a test can connect as soon as the constructor returns. The mutex guards
 * the text and the count, while the atomic flag ends the thread's loops.
 */
#include "tests/support/https/plain_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace testkit {

PlainListener::PlainListener() {
  _socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (_socket < 0) throw std::runtime_error("plain listener: no socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free one; getsockname below then puts the actual port into the
  // address.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(_socket, 16) != 0 ||
      ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(_socket);
    throw std::runtime_error("plain listener: cannot listen on 127.0.0.1");
  }
  _port = ntohs(address.sin_port);
  _thread = std::thread([this] { Serve(); });
}

PlainListener::~PlainListener() {
  _stopping = true;
  // The thread still polls the socket, so it must end before the descriptor is closed.
  _thread.join();
  ::close(_socket);
}

std::string PlainListener::Url(const std::string& pathAndQuery) const {
  return "http://127.0.0.1:" + std::to_string(_port) + pathAndQuery;
}

std::string PlainListener::Received() const {
  std::lock_guard lock(_mutex);
  return _received;
}

size_t PlainListener::ConnectionCount() const {
  std::lock_guard lock(_mutex);
  return _connections;
}

void PlainListener::Serve() {
  // Polls with a short time-out so that the destructor never waits long.
  while (!_stopping) {
    pollfd listening{_socket, POLLIN, 0};
    if (::poll(&listening, 1, 20) <= 0) continue;
    const int client = ::accept4(_socket, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    {
      std::lock_guard lock(_mutex);
      ++_connections;
    }
    // Reads what arrives within a moment (a request, headers and body, comes at once).
    for (int quiet = 0; quiet < 10 && !_stopping;) {
      pollfd reading{client, POLLIN, 0};
      if (::poll(&reading, 1, 20) <= 0) {
        // Quiet polls add up and data does not reset them: ten of 20 ms, about 200 ms without
        // input in total, end the connection.
        ++quiet;
        continue;
      }
      char buffer[4096];
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      std::lock_guard lock(_mutex);
      _received.append(buffer, static_cast<size_t>(n));
    }
    ::close(client);
  }
}

}  // namespace testkit

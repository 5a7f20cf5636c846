#pragma once
// The reference REST server and content storage, served over HTTPS on loopback. Tests and hosts
// start it in-process; the `companion-server` executable wraps it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "devserver/faults.h"
#include "devserver/folder_lock.h"

namespace devserver {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 0;  // 0 picks a free port; a port in use is an error
  std::filesystem::path dataDir;
  std::filesystem::path contentDir;  // empty: <dataDir>/content
  std::filesystem::path logFile;     // empty: <dataDir>/requests.jsonl
  std::int64_t accessTokenSeconds = 3600;
  std::int64_t refreshTokenSeconds = 30 * 24 * 3600;
  // 0: a refresh token works exactly once. N: a used one still works for N seconds after its first
  // use, for clients that refresh from several requests at once.
  std::int64_t refreshReuseSeconds = 0;
  int passwordIterations = 210000;
  std::string androidVersion = "0.1.0";
  std::int64_t mailIntervalSeconds = 60;  // least time between two confirmation mails
  FaultConfig faults;
  std::uint64_t faultSeed = 0;  // 0: random
  // Seconds since the epoch; tests replace it to let tokens expire without waiting.
  std::function<std::int64_t()> clock;
};

struct ServerInfo {
  int port = 0;
  std::string apiHost;         // host:port, what the app puts after "https://"
  std::string contentBaseUrl;  // without a trailing slash
  std::filesystem::path caFile;
  std::string clientId;
  std::string clientSecret;
  std::string adminUsername;
  std::string adminPassword;

  // The ready line printed at start.
  nlohmann::json ReadyJson() const;
};

class Server {
 public:
  explicit Server(ServerOptions options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Locks the data folder, binds, starts serving on a background thread and returns once requests
  // are accepted. Throws DataFolderInUse when another server holds the folder, std::invalid_argument
  // for a port outside 0..65535, std::runtime_error when the data folder, the certificates or the
  // port cannot be set up.
  void Start();
  // Stops serving and frees the data folder; requests held by a time-out fault are released first,
  // idle kept-alive connections are closed.
  void Stop();

  const ServerInfo& Info() const;
  // The application's configuration file for this server (secrets included, so written 0600).
  nlohmann::json AppConfig() const;
  std::filesystem::path OutboxDir() const;

  FaultConfig Faults() const;
  void SetFaults(FaultConfig faults);

 private:
  void StartLocked();

  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace devserver

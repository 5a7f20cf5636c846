/*
 * Runs an HTTPS API server with accounts, tokens, a catalogue, games, administrator actions and
 * static content, backed by a database in one data folder. Start takes the folder lock, loads
 * credentials, certificates and the database, binds a port and lets library threads serve
 * requests. A routed request passes the pre-routing handler, then the closure made by Wrap, which
 * plays faults around the endpoint method, and ends in the logger. Endpoints typically
 * authenticate, then take the database lock; the profile read works from a cache and a reading
 * connection. Stop wakes sleeping handlers before it frees what they use.
 */
#include "devserver/server.h"

#include <httplib.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>

#include "devserver/catalogue.h"
#include "devserver/certificates.h"
#include "devserver/database.h"
#include "devserver/files.h"
#include "devserver/forms.h"
#include "devserver/leaderboard.h"
#include "devserver/read_cache.h"
#include "devserver/request_log.h"
#include "devserver/secrets.h"

namespace devserver {

using json = nlohmann::json;
using ordered_json = nlohmann::ordered_json;
using httplib::Request;
using httplib::Response;

// Server::AppConfig repeats these seven keys and adds five stored values, so a renamed key has to
// change in both. The host and the URL are known once StartLocked has bound the port.
json ServerInfo::ReadyJson() const {
  return json{{"api_host", apiHost},
              {"content_base_url", contentBaseUrl},
              {"ca_file", caFile.string()},
              {"client_id", clientId},
              {"client_secret", clientSecret},
              {"admin_username", adminUsername},
              {"admin_password", adminPassword}};
}

namespace {

constexpr const char* kClientId = "qpulbr_dcczbk";
constexpr const char* kAdminUsername = "tesmar";
// 900 seconds from the moment RestoreRequest stores a code; CheckPin refuses it from the second it
// reaches that age.
constexpr std::int64_t kPinSeconds = 15 * 60;
// Wrong answers allowed per code: after the fifth, CheckPin answers 404 even to the right code,
// until a new one is requested.
constexpr int kPinAttempts = 5;
// Seven days, 604800 seconds, added to Now by SendConfirmation and compared by ConfirmEmail.
constexpr std::int64_t kConfirmSeconds = 7 * 24 * 3600;
// One limit for every request body: the largest the app sends is a few kilobytes.
constexpr std::size_t kBodyLimit = 1 << 20;
// The app reuses its connections for a whole run; reconnecting costs a TLS handshake.
constexpr std::size_t kKeepAliveRequests = 1000;
constexpr time_t kKeepAliveSeconds = 30;
constexpr int kWorkers = 256;

// The unsigned char parameter matters: where char is signed, the bytes of UTF-8 letters are
// negative and would count as below 0x20. So "é" (c3 a9) passes, while NUL, a line feed and DEL
// (0x7f) are found.
bool HasControlCharacter(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

// The port the socket is bound to on this side; 0 when it is no bound socket.
int LocalPort(int fd) {
  // sockaddr_storage is large enough for either family, so the family is read first and picks the
  // structure to cast to. A descriptor that has been closed makes getsockname fail and yields 0,
  // which no bound port equals; CloseConnections relies on that.
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  return 0;
}

// Per-request notes for the log line, set on the thread that serves the request.
thread_local std::chrono::steady_clock::time_point tRequestStart;
// Name of the fault that Wrap applied, where the last one set wins. LogRequest writes and clears
// it.
thread_local std::string tFault;

constexpr const char* kJsonType = "application/json; charset=utf-8";

// With ensure_ascii off, Cyrillic texts go out as plain UTF-8. The replace handler turns invalid
// UTF-8 into U+FFFD where the default handler would throw, so a bad byte in a stored text does not
// cost the whole answer.
void SendJson(Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), kJsonType);
}

// For records built in a set order: json sorts its keys, ordered_json keeps the order of
// insertion. Without this overload an ordered_json would convert to json and come out sorted.
void SendJson(Response& res, int status, const ordered_json& body) {
  res.status = status;
  res.set_content(body.dump(-1, ' ', false, ordered_json::error_handler_t::replace), kJsonType);
}

void SendMessage(Response& res, int status, const std::string& message) {
  SendJson(res, status, json{{"message", message}});
}

// `errors` maps a field name to a list of texts, for example {"email": ["The email has already
// been taken."]}, so that one answer can report several fields.
void SendInvalid(Response& res, const json& errors) {
  SendJson(res, 422, json{{"message", "The given data was invalid."}, {"errors", errors}});
}

// The error shape of the OAuth token endpoint: a code for programs and a text for people. The
// first two headers keep the answer out of caches. A 401 has to name an authentication scheme,
// here Basic, which Token accepts for the client.
void SendOAuthError(Response& res, int status, const char* error, const char* description) {
  res.set_header("Cache-Control", "no-store");
  res.set_header("Pragma", "no-cache");
  if (status == 401) res.set_header("WWW-Authenticate", "Basic realm=\"oauth\"");
  SendJson(res, status, json{{"error", error}, {"error_description", description}});
}

// For callers without a valid login, as opposed to the 403 that RequireAdmin sends to known
// callers who lack the right.
void SendUnauthenticated(Response& res) {
  res.set_header("WWW-Authenticate", "Bearer");
  SendMessage(res, 401, "Unauthenticated.");
}

// The comparison is case-sensitive and looks at the last extension: "a.b.json" counts as JSON,
// while "A.PNG" falls through to octet-stream.
std::string ContentType(const std::filesystem::path& path) {
  const auto ext = path.extension().string();
  if (ext == ".json") return "application/json; charset=utf-8";
  if (ext == ".mp3") return "audio/mpeg";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".manifest" || ext == ".txt") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // Stepping past the inserted text keeps a replacement that contains `from` from being replaced
  // again without end. `from` must not be empty: an empty text is found at every position and the
  // loop would not finish.
  for (std::size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
    text.replace(pos, from.size(), to);
}

// UTC, taken from the system clock and not from options.clock, so log times stay real when that
// clock is replaced.
std::string IsoTime() {
  const auto now = std::chrono::system_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  // gmtime_r fills our own tm, where plain gmtime may share one buffer between threads that log at
  // the same time. For 1500 ms after the epoch, the seconds are 1 and the remainder 500, which
  // gives "1970-01-01T00:00:01.500Z".
  gmtime_r(&seconds, &tm);
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
  return buffer;
}

// A transaction that is undone unless committed, so that a handler failing half way leaves
// neither its partial writes nor an open transaction behind for the next request.
class Transaction {
 public:
  // The caller must hold the database lock for the object's whole life: the connection is shared,
  // and statements of another thread would otherwise join this transaction. Declare it after the
  // lock, so that it is destroyed, and rolled back if need be, before the lock is released.
  explicit Transaction(Database& db) : _db(db) { _db.Exec("BEGIN"); }
  // A failing rollback is just logged, because an exception that leaves a destructor ends the
  // process.
  ~Transaction() {
    if (_open) {
      try {
        _db.Exec("ROLLBACK");
      } catch (const std::exception& e) { std::cerr << "companion-server: rollback failed: " << e.what() << "\n"; }
    }
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  // The flag drops after COMMIT has succeeded. When COMMIT throws, `_open` is still true and the
  // destructor rolls back.
  void Commit() {
    _db.Exec("COMMIT");
    _open = false;
  }

 private:
  Database& _db;
  bool _open = true;
};

// Who sent a request, as proved by a bearer token. Handlers that also admit the app's client
// credentials carry on with user id 0 when there is no Caller.
struct Caller {
  std::int64_t userId = 0;
  bool isAdmin = false;
};

}  // namespace

// What the worker threads share. The database has its own lock, `settings` and `connections` have
// a mutex each, and `stopping` belongs to stopMutex. `info` and `credentials` have none:
// StartLocked fills them before the listening thread starts, and handlers just read them.
struct Server::Impl {
  ServerOptions options;
  ServerInfo info;
  // The whole credentials file, kept because AppConfig hands out members that `info` has no place
  // for.
  json credentials;
  std::mutex settingsMutex;
  json settings;  // what "/api/settings" answers; the administrator may change it at run time
  std::filesystem::path outbox;
  // Taken before the credentials are read and released after the database is closed.
  std::unique_ptr<FolderLock> folderLock;
  std::unique_ptr<Database> db;
  Leaderboard leaderboard;
  ReadCache cache;
  std::unique_ptr<RequestLog> log;
  // Made anew at each start from options.faults. Changes through AdminFaults reach this object
  // alone and end with the run, while Server::SetFaults writes both.
  std::unique_ptr<FaultInjector> faults;
  // Non-null means running: Start refuses when it is set, and Stop returns when it is not.
  std::unique_ptr<httplib::SSLServer> http;
  std::thread thread;
  std::mutex stopMutex;
  std::condition_variable stopSignal;
  // Guarded by stopMutex and announced through stopSignal; Stop sets it and StartLocked clears it.
  bool stopping = false;
  std::atomic<int> mailSequence{0};
  // Sockets of the connections served so far, to close the idle ones at stop: the HTTP library
  // would otherwise wait out their keep-alive time.
  std::mutex connectionsMutex;
  std::set<int> connections;

  // Seconds since the epoch. The expiry of tokens, codes and links and the mail interval go
  // through here, so a replaced clock moves them together.
  std::int64_t Now() const {
    if (options.clock) return options.clock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }

  std::string ApiBaseUrl() const { return "https://" + info.apiHost; }
  std::string ContentUrl(const std::string& relative) const { return info.contentBaseUrl + relative; }

  // Waits, unless the server is stopping; false when it is.
  bool Sleep(std::int64_t ms) {
    // The predicate is checked before the wait and after each wake-up, so a stop that came earlier
    // returns false at once and a spurious wake-up does not cut the wait short.
    std::unique_lock lock(stopMutex);
    return !stopSignal.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping; });
  }

  void LoadCredentials();
  void OpenDatabase();
  void Routes();

  using Handler = std::function<void(const Request&, Response&)>;
  httplib::Server::Handler Wrap(Handler handler, bool exempt = false);
  void LogRequest(const Request& req, const Response& res);
  // Sends the answer's body at most `bytesPerSecond`.
  void Throttle(Response& res, std::int64_t bytesPerSecond);

  // Authorisation.
  std::optional<Caller> BearerCaller(const Request& req);
  // From the cache of `version` when it holds the token; `reader` is opened on a miss.
  std::optional<Caller> BearerCaller(const Request& req, std::uint64_t version,
                                     std::optional<Database::Reader>& reader);
  bool IsClient(const std::string& id, const std::string& secret) const;
  bool HasBasicClient(const Request& req) const;
  // Answers 401 or 403 itself when the caller is not the administrator.
  bool RequireAdmin(const Request& req, Response& res);

  void CloseConnections();

  // Records.
  // Under the write lock, from the writing connection.
  ordered_json UserJson(std::int64_t userId);
  // The user record as a profile read answers it, without the write lock.
  ordered_json UserJson(Database::Reader& reader, std::int64_t userId);
  ordered_json UserRecord(Statement& row, std::int64_t position);
  ordered_json SubjectJson(Statement& row, std::int64_t userId, const json& owned);
  json OwnedCollections(std::int64_t userId);
  json TokenAnswer(std::int64_t userId);
  void WriteMail(const std::string& kind, const std::string& to, const std::string& subject, const std::string& body,
                 json extra);
  void SendConfirmation(std::int64_t userId, const std::string& email);

  // Endpoints.
  void Token(const Request& req, Response& res);
  void CreateUser(const Request& req, Response& res);
  void CurrentUser(const Request& req, Response& res);
  void UpdateCurrentUser(const Request& req, Response& res);
  void ApproveEmail(const Request& req, Response& res);
  void ConfirmEmail(const Request& req, Response& res);
  void RestoreRequest(const Request& req, Response& res);
  void RestoreCheck(const Request& req, Response& res);
  void RestoreSet(const Request& req, Response& res);
  void Levels(const Request& req, Response& res);
  void Devices(const Request& req, Response& res);
  void Settings(const Request& req, Response& res);
  void Sets(const Request& req, Response& res);
  void Subjects(const Request& req, Response& res);
  void Favorites(const Request& req, Response& res);
  void SubjectAction(const Request& req, Response& res);
  void Games(const Request& req, Response& res);
  void AdminUserAction(const Request& req, Response& res, const std::string& action);
  void AdminFaults(const Request& req, Response& res);
  void AdminSettings(const Request& req, Response& res);
  void StaticFile(const Request& req, Response& res);

  // The pin check shared by HEAD and PUT of the restore path; answers on failure.
  std::optional<std::int64_t> CheckPin(const std::string& email, const std::string& pin, Response& res);
};

// ---------------------------------------------------------------------------------------------
// Set-up

void Server::Impl::LoadCredentials() {
  // Written when the file does not exist yet and read on later starts, so the secrets survive a
  // restart. A file that is not valid JSON throws here and ends the start. The data folder must
  // exist, which Start sees to.
  const auto file = options.dataDir / "credentials.json";
  if (const auto text = ReadFile(file)) {
    credentials = json::parse(*text);
    return;
  }
  // The salt's 18 random bytes become 18 / 3 * 4 = 24 base64 characters, without padding.
  credentials =
      json{{"client_id", kClientId},
           {"client_secret", RandomAlphanumeric(41)},
           {"admin_username", kAdminUsername},
           {"admin_password", RandomAlphanumeric(7)},
           // Settings of the app's encrypted stored values, made here so that one file configures a local run.
           {"pass_phrase", RandomAlphanumeric(10)},
           {"salt_text", Base64Encode(RandomBytes(18))},
           {"init_vector", RandomAlphanumeric(16)},
           {"demo_email_domain", "demo.companion.test"},
           {"demo_password", RandomDigits(6)}};
  // Mode 0600 limits the file to its owner, since the secrets stand in it in plain text.
  WriteFileAtomically(file, credentials.dump(2) + "\n", 0600);
}

void Server::Impl::OpenDatabase() {
  // Needs info.adminUsername and info.adminPassword, so StartLocked calls it after copying them
  // from the credentials. The schema comes first because the lookup below reads the users table.
  db = std::make_unique<Database>(options.dataDir / "server.db");
  PrepareSchema(*db);
  auto lock = db->Lock();
  auto find = db->Prepare("SELECT id, password_hash FROM users WHERE username = ?");
  find.BindAll(info.adminUsername);
  // No such user yet, as on a first start. The account is inserted as confirmed, so ApproveEmail
  // answers 409 for it.
  if (!find.Step()) {
    db->Prepare(
          "INSERT INTO users (username, email, password_hash, is_admin, email_confirmed, created_at) VALUES (?, ?, ?, "
          "1, 1, ?)")
        .BindAll(info.adminUsername, "admin@companion.test",
                 HashPassword(info.adminPassword, options.passwordIterations), Now())
        .Run();
  } else if (!VerifyPassword(info.adminPassword, find.Text(1))) {
    // The credentials file is the source of truth for the administrator.
    db->Prepare("UPDATE users SET password_hash = ?, is_admin = 1 WHERE id = ?")
        .BindAll(HashPassword(info.adminPassword, options.passwordIterations), find.Int(0))
        .Run();
  }
}

// Checks and completes the options; files and sockets wait for Start. The content folder and the
// log file default to places inside the data folder, which is why an empty data folder is refused
// first.
Server::Server(ServerOptions options) : _impl(std::make_unique<Impl>()) {
  if (options.dataDir.empty()) throw std::invalid_argument("the data folder is required");
  if (options.contentDir.empty()) options.contentDir = options.dataDir / "content";
  if (options.logFile.empty()) options.logFile = options.dataDir / "requests.jsonl";
  _impl->options = std::move(options);
}

// Stop returns at once when nothing runs, so this also suits a server that was not started or has
// been stopped.
Server::~Server() { Stop(); }

// Refuses bad calls before it touches the disk, locks the data folder and leaves the rest to
// StartLocked. If that throws, what it opened is given back and the exception goes on to the
// caller, so Start can be tried again.
void Server::Start() {
  auto& impl = *_impl;
  auto& options = impl.options;
  if (impl.http) throw std::logic_error("the server is already running");
  if (options.port < 0 || options.port > 65535)
    throw std::invalid_argument("the port must be between 0 and 65535, not " + std::to_string(options.port));
  // A client that goes away mid-answer must not end the process.
  std::signal(SIGPIPE, SIG_IGN);

  // The mode is set on an existing folder too, because the folder holds the credentials and the
  // outbox with its codes and links.
  std::filesystem::create_directories(options.dataDir);
  ::chmod(options.dataDir.c_str(), 0700);
  impl.folderLock = std::make_unique<FolderLock>(options.dataDir);
  try {
    StartLocked();
  } catch (...) {
    // The HTTP server goes first, because its handlers use the log and the database; the folder
    // lock goes last. When StartLocked has already called Stop, these resets find null pointers
    // and do nothing.
    impl.http.reset();
    impl.log.reset();
    impl.db.reset();
    impl.folderLock.reset();
    throw;
  }
}

// Called by Start with the folder lock held. The order follows from what each step needs: the
// database needs the administrator's name and password from the credentials, the handlers need the
// database, the log and the fault injector, and the URLs need the port, which is known after
// binding.
void Server::StartLocked() {
  auto& impl = *_impl;
  auto& options = impl.options;
  impl.outbox = options.dataDir / "outbox";
  std::filesystem::create_directories(impl.outbox);

  impl.LoadCredentials();
  // The two names have defaults, the secrets have none: `at` throws when the credentials file
  // lacks them, which ends the start.
  impl.info.clientId = impl.credentials.value("client_id", kClientId);
  impl.info.clientSecret = impl.credentials.at("client_secret").get<std::string>();
  impl.info.adminUsername = impl.credentials.value("admin_username", kAdminUsername);
  impl.info.adminPassword = impl.credentials.at("admin_password").get<std::string>();

  const auto certs = EnsureCertificates(options.dataDir);
  // Absolute, so that the path also works for a program with another working directory.
  impl.info.caFile = std::filesystem::absolute(certs.caCert);
  impl.OpenDatabase();
  impl.log = std::make_unique<RequestLog>(options.logFile);
  // A seed of 0 asks for a random one; another value is used as given.
  impl.faults =
      std::make_unique<FaultInjector>(options.faults, options.faultSeed ? options.faultSeed : std::random_device{}());
  {
    // Stop left the flag true. Without this reset a second start would answer 503 to delayed
    // requests, since Sleep would return false at once.
    std::lock_guard lock(impl.stopMutex);
    impl.stopping = false;
  }

  impl.http = std::make_unique<httplib::SSLServer>(certs.serverCert.c_str(), certs.serverKey.c_str());
  if (!impl.http->is_valid()) throw std::runtime_error("cannot load the server certificate");
  // A kept-alive connection holds a worker for as long as it stays open, and a time-out fault holds
  // one more: enough workers for a couple of hundred clients at once.
  impl.http->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  impl.http->set_read_timeout(30, 0);
  impl.http->set_write_timeout(30, 0);
  impl.http->set_keep_alive_max_count(kKeepAliveRequests);
  impl.http->set_keep_alive_timeout(kKeepAliveSeconds);
  impl.http->set_payload_max_length(kBodyLimit);
  // The library's default adds SO_REUSEPORT, which lets a second server share a port in use.
  // SO_REUSEADDR alone still allows a restart over connections in TIME_WAIT.
  impl.http->set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // Small answers would otherwise wait for the client's delayed acknowledgement (~40 ms).
  impl.http->set_tcp_nodelay(true);
  impl.Routes();

  int port = options.port;
  // Port 0 lets the system pick a free port, which bind_to_any_port returns, or a negative value
  // on failure. Both branches leave either the real port or a value the check below refuses.
  if (port == 0) {
    port = impl.http->bind_to_any_port(options.host);
  } else if (!impl.http->bind_to_port(options.host, port)) {
    port = -1;
  }
  if (port <= 0) {
    impl.http.reset();
    throw std::runtime_error("cannot listen on " + options.host + ":" + std::to_string(options.port) +
                             " (is the port in use?)");
  }
  // An IPv6 address needs brackets before a port: "::1" with port 8443 becomes "[::1]:8443". The
  // colon tells it from a host name or an IPv4 address.
  const std::string host = options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
  // Written before the listening thread exists, so handlers can read these fields without a lock.
  // This is the bound port, which differs from options.port when that was 0.
  impl.info.port = port;
  impl.info.apiHost = host + ":" + std::to_string(port);
  impl.info.contentBaseUrl = "https://" + impl.info.apiHost + "/storage";
  // Built anew at each start, so changes made through AdminSettings last until the server is
  // started again.
  impl.settings = json{{"ServerTimeout", "10000"},
                       {"AndroidVersion", options.androidVersion},
                       {"IosVersion", options.androidVersion},
                       {"DetectServer", impl.ApiBaseUrl()},
                       {"AssetBundlesURL", impl.info.contentBaseUrl + "/vessa/MobileApp/Bundles/"},
                       {"appStore", ""},
                       {"googlePlay", ""},
                       {"appAvailable", "true"}};

  // The thread refers to Impl and its http object; Stop joins the thread before it destroys that
  // object.
  impl.thread = std::thread([&impl] { impl.http->listen_after_bind(); });
  // Waits up to 500 * 10 ms = 5 seconds for the accept loop, so that a caller can connect as soon
  // as Start returns.
  for (int i = 0; i < 500 && !impl.http->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!impl.http->is_running()) {
    // Stop joins the thread before the exception leaves; destroying a std::thread that is still
    // joinable would end the process.
    Stop();
    throw std::runtime_error("the server did not start");
  }
}

void Server::Impl::CloseConnections() {
  // Uses shutdown and not close: the descriptor still belongs to a library worker, whose blocked
  // read now returns and lets it end the connection itself. Closing it here would free a number
  // that the worker closes later.
  std::lock_guard lock(connectionsMutex);
  for (const int fd : connections) {
    // A number may have been closed and reused since; only sockets on this server's port are shut.
    if (LocalPort(fd) == info.port) ::shutdown(fd, SHUT_RDWR);
  }
  connections.clear();
}

// A second call finds `http` null and returns. Sleeping handlers are woken first, then the accept
// loop ends and open connections are shut, so that the join need not wait for keep-alive
// time-outs. The log, the database and the folder lock go after the join, when the handlers are
// done with them.
void Server::Stop() {
  auto& impl = *_impl;
  if (!impl.http) return;
  {
    // Setting the flag under the mutex closes the gap between a sleeper's check and its wait; a
    // notification falling in between would be missed.
    std::lock_guard lock(impl.stopMutex);
    impl.stopping = true;
  }
  impl.stopSignal.notify_all();
  impl.http->stop();
  impl.CloseConnections();
  if (impl.thread.joinable()) impl.thread.join();
  impl.http.reset();
  impl.log.reset();
  impl.db.reset();
  impl.folderLock.reset();
}

// Complete once Start has returned. The reference points into this object, so a later start
// changes what it shows.
const ServerInfo& Server::Info() const { return _impl->info; }

// Needs a server that has been started: before that `credentials` is a JSON null, on which `value`
// throws. Stored values missing from the credentials file come out as empty texts.
json Server::AppConfig() const {
  const auto& c = _impl->credentials;
  return json{{"api_host", _impl->info.apiHost},
              {"content_base_url", _impl->info.contentBaseUrl},
              {"ca_file", _impl->info.caFile.string()},
              {"client_id", _impl->info.clientId},
              {"client_secret", _impl->info.clientSecret},
              {"admin_username", _impl->info.adminUsername},
              {"admin_password", _impl->info.adminPassword},
              {"pass_phrase", c.value("pass_phrase", "")},
              {"salt_text", c.value("salt_text", "")},
              {"init_vector", c.value("init_vector", "")},
              {"demo_email_domain", c.value("demo_email_domain", "")},
              {"demo_password", c.value("demo_password", "")}};
}

std::filesystem::path Server::OutboxDir() const { return _impl->outbox; }

// Before the first start there is no injector, and the options speak for it.
FaultConfig Server::Faults() const { return _impl->faults ? _impl->faults->Config() : _impl->options.faults; }

// Written to both places: the injector applies the change to the running server, the options carry
// it to the next start. The move comes last because the injector is given `faults` first.
void Server::SetFaults(FaultConfig faults) {
  if (_impl->faults) _impl->faults->SetConfig(faults);
  _impl->options.faults = std::move(faults);
}

// ---------------------------------------------------------------------------------------------
// Routing, faults and the request log

httplib::Server::Handler Server::Impl::Wrap(Handler handler, bool exempt) {
  // The closure a route runs. A delay comes first and can combine with a later fault. Drop, error
  // and unauthorized end the request without calling the endpoint, so it changes nothing;
  // unparsable and bandwidth alter a finished answer, so what the endpoint wrote stays in the
  // database. With `exempt` no decision is asked for.
  return [this, handler = std::move(handler), exempt](const Request& req, Response& res) {
    FaultDecision fault;
    if (!exempt) {
      const bool bearer = req.get_header_value("Authorization").rfind("Bearer ", 0) == 0;
      fault = faults->Decide(req.path, bearer);
    }
    // A later fault of the same request overwrites this note, so the log may show "drop" or
    // "error" for a request that was also held.
    if (fault.held) tFault = "held";
    // A stop during the delay ends in a 503, so that Stop does not have to wait out a long one.
    if (fault.delayMs > 0 && !Sleep(fault.delayMs)) {
      SendMessage(res, 503, "Server is stopping.");
      return;
    }
    if (fault.drop) {
      tFault = "drop";
      // Closing the socket under the TLS layer: the client sees the connection end without an answer.
      if (req.ssl) ::shutdown(SSL_get_fd(req.ssl), SHUT_RDWR);
      return;
    }
    if (fault.error) {
      tFault = "error";
      SendMessage(res, 500, "Server Error");
      return;
    }
    if (fault.unauthorized) {
      tFault = "unauthorized";
      res.set_header("WWW-Authenticate", "Bearer");
      // Set by itself for the variant with an empty body. The error handler in Routes fills in 404
      // and 413 alone, so this 401 stays empty.
      res.status = 401;
      if (!fault.unauthorizedEmptyBody) SendMessage(res, 401, "Unauthenticated.");
      return;
    }
    // Catches what endpoints throw, such as "user vanished" from UserJson. The details go to
    // stderr and the client gets a plain 500, which replaces a half-built answer.
    try {
      handler(req, res);
    } catch (const std::exception& e) {
      std::cerr << "companion-server: " << req.method << " " << req.path << " failed: " << e.what() << "\n";
      SendMessage(res, 500, "Server Error");
    }
    // A handler that leaves the status unset (static files) answers 200 once routing ends.
    const int status = res.status == -1 ? 200 : res.status;
    // Errors and empty answers are left as they are, since this fault stands for a success that
    // cannot be read.
    if (fault.unparsable && status >= 200 && status < 300 && !res.body.empty()) {
      tFault = "unparsable";
      // Starts like an HTML error page and stops half way: no JSON reader accepts it.
      const std::string body = "<!-- truncated -->" + res.body.substr(0, res.body.size() / 2);
      // Copied before set_content replaces it. The announced type stays the same, so the client
      // meets the damage when it parses and not in the header.
      const std::string type = res.get_header_value("Content-Type");
      res.set_content(body, type.empty() ? "text/plain" : type);
    }
    // Has to come last: Throttle moves the body out of the response, and the unparsable step would
    // find nothing to cut.
    if (fault.bandwidthBytesPerSecond > 0 && !res.body.empty()) Throttle(res, fault.bandwidthBytesPerSecond);
  };
}

void Server::Impl::Throttle(Response& res, std::int64_t bytesPerSecond) {
  // Slices of a twentieth of a second's worth, each after its share of time.
  auto body = std::make_shared<std::string>(std::move(res.body));
  // The text lives behind a shared pointer because the library calls the provider after this
  // method has returned, and std::function needs a closure that can be copied.
  res.body.clear();
  // At 20000 bytes per second a slice is 1000 bytes and waits 1000 * 1000 / 20000 = 50 ms. A rate
  // below 20 would give a slice of 0 and no progress, hence the minimum: at 10 per second, one
  // byte goes out every 100 ms. The rate must be above 0, which Wrap checks.
  const auto slice = static_cast<std::size_t>(std::max<std::int64_t>(1, bytesPerSecond / 20));
  const std::string type = res.get_header_value("Content-Type");
  res.set_content_provider(
      body->size(), type.empty() ? "application/octet-stream" : type,
      [this, body, slice, bytesPerSecond](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        // The library calls again with an advanced offset until the announced size is sent; the
        // last slice may be shorter.
        const std::size_t n = std::min(length, slice);
        // Returning false aborts the transfer, so a stopping server does not finish a slow
        // download.
        if (!Sleep(static_cast<std::int64_t>(n) * 1000 / bytesPerSecond)) return false;
        return sink.write(body->data() + offset, n);
      });
}

// The library calls this on the thread that served the request, which is what makes the
// thread-local notes readable here. Query, headers and body pass through redaction before they
// reach the line.
void Server::Impl::LogRequest(const Request& req, const Response& res) {
  LogLine line;
  line.Add("time", IsoTime())
      .Add("method", req.method)
      .Add("path", req.path)
      .Add("status", res.status)
      .Add("remote", req.remote_addr)
      .Add("remote_port", req.remote_port);
  // `target` still has the query that `path` lacks: "/x?a=1&b=2" hands "a=1&b=2" to RedactForm.
  const auto q = req.target.find('?');
  if (q != std::string::npos) line.Add("query", RedactForm(req.target.substr(q + 1)));
  // Zero when the pre-routing handler did not run for this request; a duration counted from there
  // would mean nothing.
  if (tRequestStart.time_since_epoch().count() != 0) {
    line.Add("duration_ms", static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                          std::chrono::steady_clock::now() - tRequestStart)
                                                          .count()));
  }
  line.Begin("headers");
  for (auto it = req.headers.begin(); it != req.headers.end(); ++it) {
    const auto& [name, value] = *it;
    // The library adds these as if they were headers. The peer's address and port are already
    // logged as remote and remote_port.
    if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
    // A repeated header keeps its last value, as one JSON member.
    if (const auto next = std::next(it); next != req.headers.end() && next->first == name) continue;
    line.Add(name, IsSecretName(name) ? std::string("[redacted]") : value);
  }
  line.End();
  if (!req.body.empty()) {
    // Parses without exceptions, so a body that is not JSON comes back discarded. Objects and
    // arrays are logged redacted, other text with a '=' and at most 8192 bytes is taken for a
    // form, and of the rest just the size is kept: the body 123 is a valid JSON number but is
    // logged as body_bytes 3.
    const auto parsed = json::parse(req.body, nullptr, false);
    if (!parsed.is_discarded() && (parsed.is_object() || parsed.is_array())) {
      line.Add("body", Redact(parsed));
    } else if (req.body.find('=') != std::string::npos && req.body.size() <= 8192) {
      line.Add("body", RedactForm(req.body));
    } else {
      line.Add("body_bytes", static_cast<std::int64_t>(req.body.size()));
    }
  }
  line.Add("response_bytes", static_cast<std::int64_t>(res.body.size()));
  if (!tFault.empty()) line.Add("fault", tFault);
  log->Write(line.Finish());
  // The thread goes on to serve other requests, whose lines would otherwise inherit these notes.
  tFault.clear();
  tRequestStart = {};
}

// Needs `http` to exist. The closures capture this Impl, which owns the HTTP server and so
// outlives them. The library matches a pattern against the whole path, so "/api/subjects" does not
// swallow "/api/subjects/favorites".
void Server::Impl::Routes() {
  auto& s = *http;
  s.set_pre_routing_handler([this](const Request& req, Response& res) {
    tRequestStart = std::chrono::steady_clock::now();
    tFault.clear();
    // A worker serves one connection at a time: it notes a socket once, not on every request.
    thread_local int tNotedSocket = -1;
    if (req.ssl && SSL_get_fd(req.ssl) != tNotedSocket) {
      tNotedSocket = SSL_get_fd(req.ssl);
      std::lock_guard lock(connectionsMutex);
      connections.insert(tNotedSocket);
    }
    // An encoded NUL would cut a file name short; no path of ours holds a control character.
    if (HasControlCharacter(req.path)) {
      SendMessage(res, 404, "Not Found.");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  s.set_logger([this](const Request& req, const Response& res) { LogRequest(req, res); });
  // Unknown paths answer in JSON like the rest; other empty error bodies are left empty on purpose.
  s.set_error_handler([](const Request&, Response& res) {
    // Looks at empty bodies alone, so an endpoint that answers 404 with its own message keeps it.
    if (res.body.empty() && res.status == 404) SendMessage(res, 404, "Not Found.");
    if (res.body.empty() && res.status == 413) SendMessage(res, 413, "The request body is too large.");
  });

  // Turns a member function into a wrapped handler, for endpoints that need nothing beyond the
  // request and the response.
  auto bind = [this](void (Impl::*method)(const Request&, Response&)) {
    return Wrap([this, method](const Request& req, Response& res) { (this->*method)(req, res); });
  };
  s.Post("/oauth/token", bind(&Impl::Token));
  s.Post("/api/users", bind(&Impl::CreateUser));
  s.Get("/api/users/current", bind(&Impl::CurrentUser));
  s.Put("/api/users/current", bind(&Impl::UpdateCurrentUser));
  s.Get("/api/users/approveemail", bind(&Impl::ApproveEmail));
  s.Get("/api/users/confirm", bind(&Impl::ConfirmEmail));
  s.Post("/api/users/restore", bind(&Impl::RestoreRequest));
  // The HTTP library serves HEAD through the GET routes.
  s.Get("/api/users/restore", bind(&Impl::RestoreCheck));
  s.Put("/api/users/restore", bind(&Impl::RestoreSet));
  s.Get("/api/users/levels", bind(&Impl::Levels));
  s.Post(R"(/api/devices/?)", bind(&Impl::Devices));
  s.Get("/api/settings", bind(&Impl::Settings));
  s.Get("/api/sets", bind(&Impl::Sets));
  s.Get("/api/subjects", bind(&Impl::Subjects));
  s.Get("/api/subjects/favorites", bind(&Impl::Favorites));
  // The pattern does part of the checking: SubjectAction gets at least one digit as the id and one
  // of three words as the action, so its last branch can count on "buy".
  s.Put(R"(/api/subjects/(\d+)/actions/(favorite|unfavorite|buy))", bind(&Impl::SubjectAction));
  s.Get("/api/games", bind(&Impl::Games));
  // These words are both the end of the URL and what AdminUserAction compares with, spelling
  // included. A word without a branch there would change nothing and still answer 200 with the
  // user's record. The lambda copies `action`, because the loop variable ends with each round.
  for (const std::string action : {"newdayly", "daily", "setlevel", "ban", "gamerecord"}) {
    s.Post("/api/admin/" + action,
           Wrap([this, action](const Request& req, Response& res) { AdminUserAction(req, res, action); }));
  }
  // The fault switch itself is never faulted, so that a test can always turn faults off.
  auto faultsHandler = Wrap([this](const Request& req, Response& res) { AdminFaults(req, res); }, true);
  s.Get("/api/admin/faults", faultsHandler);
  s.Put("/api/admin/faults", faultsHandler);
  s.Delete("/api/admin/faults", faultsHandler);
  s.Put("/api/admin/settings", bind(&Impl::AdminSettings));
  s.Get(R"(/storage/(.*))", bind(&Impl::StaticFile));
}

// ---------------------------------------------------------------------------------------------
// Authorisation

std::optional<Caller> Server::Impl::BearerCaller(const Request& req) {
  // For endpoints that need nothing but the caller: a reader opened on a cache miss is released on
  // return.
  std::optional<Database::Reader> reader;
  return BearerCaller(req, db->Version(), reader);
}

std::optional<Caller> Server::Impl::BearerCaller(const Request& req, std::uint64_t version,
                                                 std::optional<Database::Reader>& reader) {
  // Header without the "Bearer " prefix, empty token, unknown token and expired token all give
  // nullopt; the handler decides what to answer.
  const auto header = req.get_header_value("Authorization");
  if (header.rfind("Bearer ", 0) != 0) return std::nullopt;
  const auto token = header.substr(7);
  if (token.empty()) return std::nullopt;
  // TokenAnswer stores hashes and not tokens, so the hash is the key in both the table and the
  // cache.
  const auto hash = Sha256Hex(token);
  const auto now = Now();
  if (const auto owner = cache.Owner(version, hash)) {
    // Time passes without a change of version, so a cached token has to be checked on each hit.
    // The limit is the same as in the query below: a token ends at the very second of expires_at.
    if (owner->expiresAt <= now) return std::nullopt;
    return Caller{owner->userId, owner->isAdmin};
  }
  // The reader belongs to the calling method, so that it can go on with the same one: CurrentUser
  // reads the profile through it.
  if (!reader) reader.emplace(db->Read());
  // The kind keeps a refresh token from passing as an access token, and `revoked = 0` turns away
  // those that RestoreSet has stamped.
  auto row = reader->Prepare(
      "SELECT u.id, u.is_admin, t.expires_at FROM tokens t JOIN users u ON u.id = t.user_id "
      "WHERE t.hash = ? AND t.kind = 'access' AND t.revoked = 0 AND t.expires_at > ?");
  row.BindAll(hash, now);
  if (!row.Step()) return std::nullopt;
  const TokenOwner owner{row.Int(0), row.Int(1) != 0, row.Int(2)};
  cache.PutOwner(version, hash, owner);
  return Caller{owner.userId, owner.isAdmin};
}

bool Server::Impl::IsClient(const std::string& id, const std::string& secret) const {
  return ConstantTimeEquals(id, info.clientId) && ConstantTimeEquals(secret, info.clientSecret);
}

// Checks the app's own id and secret, not a user's. Without a pair from ParseBasic the result is
// false.
bool Server::Impl::HasBasicClient(const Request& req) const {
  const auto basic = ParseBasic(req.get_header_value("Authorization"));
  return basic && IsClient(basic->first, basic->second);
}

// When this returns false the answer is already in `res`, and the handler just returns. 403 goes
// to a caller who is known but not entitled, a logged-in user or the app's client; 401 goes to the
// rest.
bool Server::Impl::RequireAdmin(const Request& req, Response& res) {
  if (const auto caller = BearerCaller(req)) {
    if (caller->isAdmin) return true;
    SendMessage(res, 403, "This action is unauthorized.");
    return false;
  }
  // Tools and tests may also use the administrator's name and password directly.
  const auto basic = ParseBasic(req.get_header_value("Authorization"));
  if (basic && ConstantTimeEquals(basic->first, info.adminUsername) &&
      ConstantTimeEquals(basic->second, info.adminPassword)) {
    return true;
  }
  if (basic && IsClient(basic->first, basic->second)) {
    SendMessage(res, 403, "This action is unauthorized.");
  } else {
    SendUnauthenticated(res);
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Records

json Server::Impl::OwnedCollections(std::int64_t userId) {
  // The column holds a JSON list of texts, in which SubjectJson and Sets look for a subject's id
  // or code. A missing user, broken JSON or another type gives an empty list, so callers can loop
  // without a check. Call it with the database lock held.
  auto row = db->Prepare("SELECT collections FROM users WHERE id = ?");
  row.BindAll(userId);
  if (!row.Step()) return json::array();
  auto owned = json::parse(row.Text(0), nullptr, false);
  return owned.is_array() ? owned : json::array();
}

namespace {
// UserRecord and the two constants below read these columns by position: username is 0, banned 8,
// points 10, stickers 12. A column put in the middle shifts the ones after it.
constexpr const char* kUserColumns =
    "SELECT username, email, avatar, card_no, status, info, regards, collections, banned, email_confirmed, points, "
    "mood, stickers FROM users WHERE id = ?";
constexpr int kBannedColumn = 8;
constexpr int kPointsColumn = 10;
}  // namespace

// For handlers that hold the lock and may have just changed the user. A banned user gets position
// -1 without a count. A missing row throws, which Wrap turns into a 500.
ordered_json Server::Impl::UserJson(std::int64_t userId) {
  auto row = db->Prepare(kUserColumns);
  row.BindAll(userId);
  if (!row.Step()) throw std::runtime_error("user vanished");
  const auto position = row.Int(kBannedColumn) == 0 ? CountPosition(*db, row.Int(kPointsColumn)) : -1;
  return UserRecord(row, position);
}

// Differs from the one above in the position, which comes from the shared `leaderboard` and not
// from CountPosition.
ordered_json Server::Impl::UserJson(Database::Reader& reader, std::int64_t userId) {
  auto row = reader.Prepare(kUserColumns);
  row.BindAll(userId);
  if (!row.Step()) throw std::runtime_error("user vanished");
  const auto position =
      row.Int(kBannedColumn) == 0 ? leaderboard.Position(*db, reader, row.Int(kPointsColumn)) : std::int64_t{-1};
  return UserRecord(row, position);
}

// `row` must stand on a row selected with kUserColumns. Email and card number may be null, and
// Collections goes out as the stored JSON text, not as an array. A ban has no member of its own
// and shows as position -1.
ordered_json Server::Impl::UserRecord(Statement& row, std::int64_t position) {
  const std::int64_t points = row.Int(kPointsColumn);
  const int level = LevelForPoints(points);
  ordered_json user;
  user["Username"] = row.Text(0);
  user["Email"] = row.IsNull(1) ? ordered_json(nullptr) : ordered_json(row.Text(1));
  user["Avatar"] = row.Text(2);
  user["cardNo"] = row.IsNull(3) ? ordered_json(nullptr) : ordered_json(row.Text(3));
  user["Status"] = row.Int(4);
  user["Info"] = row.Text(5);
  user["CurrenciesRegards"] = row.Int(6);
  user["Collections"] = row.Text(7);
  user["LeaderboardPosition"] = position;
  user["Emailconfirmed"] = row.Int(9);
  user["Level"] = level;
  user["Mood"] = row.Int(11);
  user["PrevLevelPoints"] = LevelStart(level);
  user["NextLevelPoints"] = LevelStart(level + 1);
  user["Currencies"] = ordered_json{{"point", points}, {"stickers", row.Int(12)}};
  return user;
}

// Expects id, set_id, code, description, price, rating and photo in this order, as its three
// callers select them. A subject counts as bought when the owned list holds its id or its code as
// text. User 0 skips the favourites query.
ordered_json Server::Impl::SubjectJson(Statement& row, std::int64_t userId, const json& owned) {
  const auto id = row.Int(0);
  const auto code = row.Text(2);
  bool buyed = false;
  for (const auto& item : owned) {
    if (item.is_string() && (item.get<std::string>() == std::to_string(id) || item.get<std::string>() == code))
      buyed = true;
  }
  bool favorite = false;
  if (userId) {
    auto fav = db->Prepare("SELECT 1 FROM favorites WHERE user_id = ? AND subject_id = ?");
    fav.BindAll(userId, id);
    favorite = fav.Step();
  }
  ordered_json subject;
  subject["id"] = id;
  subject["Sets_ID"] = row.Int(1);
  subject["Code"] = code;
  subject["description"] = row.Text(3);
  subject["price"] = row.Text(4);
  subject["rating"] = row.Text(5);
  subject["buyed"] = buyed;
  subject["favorite"] = favorite;
  subject["Photo"] = ContentUrl(row.Text(6));
  return subject;
}

// Issues a pair of tokens; callers hold the database lock. The plain tokens go into this answer,
// while the table gets their hashes, so they cannot be read back later.
json Server::Impl::TokenAnswer(std::int64_t userId) {
  const auto access = NewToken();
  const auto refresh = NewToken();
  const auto now = Now();
  db->Prepare("INSERT INTO tokens (hash, kind, user_id, expires_at) VALUES (?, 'access', ?, ?)")
      .BindAll(Sha256Hex(access), userId, now + options.accessTokenSeconds)
      .Run();
  db->Prepare("INSERT INTO tokens (hash, kind, user_id, expires_at) VALUES (?, 'refresh', ?, ?)")
      .BindAll(Sha256Hex(refresh), userId, now + options.refreshTokenSeconds)
      .Run();
  // The lookups refuse expired rows anyway; this keeps the table from growing. Rows stay for 24 *
  // 3600 = 86400 seconds after their end.
  db->Prepare("DELETE FROM tokens WHERE expires_at < ?").BindAll(now - 24 * 3600).Run();
  return json{{"access_token", access},
              {"token_type", "Bearer"},
              {"expires_in", options.accessTokenSeconds},
              {"refresh_token", refresh}};
}

// Mail is not sent here but written as a JSON file to the outbox folder. `extra` carries the link
// or the code as a member of its own, so that a reader need not search the body for it.
void Server::Impl::WriteMail(const std::string& kind, const std::string& to, const std::string& subject,
                             const std::string& body, json extra) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  char name[96];
  // The padded time makes names sort by time, as in "1700000000000-00001-restore-pin.json". The
  // counter tells apart mails of the same millisecond, and the remainder keeps it at five digits.
  std::snprintf(name, sizeof name, "%013lld-%05d-%s.json", static_cast<long long>(ms), ++mailSequence % 100000,
                kind.c_str());
  extra["kind"] = kind;
  extra["to"] = to;
  extra["subject"] = subject;
  extra["body"] = body;
  WriteFileAtomically(outbox / name, extra.dump(2) + "\n", 0600);
}

// Stores the hash of a fresh token and mails the token in a link that leads to ConfirmEmail. The
// recorded send time starts the interval that ApproveEmail enforces, after a registration or a
// change of address too. Callers hold the database lock.
void Server::Impl::SendConfirmation(std::int64_t userId, const std::string& email) {
  const auto token = NewToken();
  db->Prepare("INSERT INTO email_confirmations (hash, user_id, expires_at) VALUES (?, ?, ?)")
      .BindAll(Sha256Hex(token), userId, Now() + kConfirmSeconds)
      .Run();
  db->Prepare("UPDATE users SET confirm_sent_at = ? WHERE id = ?").BindAll(Now(), userId).Run();
  const auto link = ApiBaseUrl() + "/api/users/confirm?token=" + token;
  WriteMail("confirm-email", email, "Подтверждение почты", "Чтобы подтвердить почту, откройте ссылку: " + link,
            json{{"link", link}});
}

// ---------------------------------------------------------------------------------------------
// OAuth

void Server::Impl::Token(const Request& req, Response& res) {
  const auto form = ParseForm(req.body);
  // Missing and empty fields both come out as an empty text, so the checks below need a single
  // test.
  auto field = [&](const char* name) {
    const auto it = form.find(name);
    return it == form.end() ? std::string() : it->second;
  };
  std::string clientId = field("client_id");
  std::string clientSecret = field("client_secret");
  // The header is consulted when the form names no client; a form with an id and a wrong secret is
  // not rescued by it.
  if (clientId.empty()) {
    if (const auto basic = ParseBasic(req.get_header_value("Authorization"))) std::tie(clientId, clientSecret) = *basic;
  }
  // Checked before the client, so a request without a grant type gets 400 whoever sends it.
  const auto grant = field("grant_type");
  if (grant.empty()) return SendOAuthError(res, 400, "invalid_request", "The grant type is missing.");
  if (!IsClient(clientId, clientSecret))
    return SendOAuthError(res, 401, "invalid_client", "Client authentication failed.");

  res.set_header("Cache-Control", "no-store");
  res.set_header("Pragma", "no-cache");
  if (grant == "password") {
    const auto username = field("username");
    const auto password = field("password");
    if (username.empty() || password.empty()) {
      return SendOAuthError(res, 400, "invalid_request", "The user name and the password are required.");
    }
    std::int64_t userId = 0;
    std::string hash;
    {
      auto lock = db->Lock();
      // The same input is matched against both columns, so a user can log in by name or by email.
      auto row = db->Prepare("SELECT id, password_hash FROM users WHERE username = ? OR email = ?");
      row.BindAll(username, username);
      if (row.Step()) {
        userId = row.Int(0);
        hash = row.Text(1);
      }
    }
    // The hash is checked outside the lock: it is slow on purpose.
    if (!userId || !VerifyPassword(password, hash)) {
      return SendOAuthError(res, 400, "invalid_grant", "The user credentials were incorrect.");
    }
    // The first lock ended with its block, so other requests could run during the hash check;
    // inserting the tokens needs the lock again.
    auto lock = db->Lock();
    return SendJson(res, 200, TokenAnswer(userId));
  }
  if (grant == "refresh_token") {
    const auto refresh = field("refresh_token");
    if (refresh.empty()) return SendOAuthError(res, 400, "invalid_request", "The refresh token is missing.");
    // Held from the lookup to the stamp below, so that two parallel requests cannot both find the
    // token unused.
    auto lock = db->Lock();
    auto row =
        db->Prepare("SELECT user_id, revoked FROM tokens WHERE hash = ? AND kind = 'refresh' AND expires_at > ?");
    row.BindAll(Sha256Hex(refresh), Now());
    if (!row.Step()) return SendOAuthError(res, 400, "invalid_grant", "The refresh token is invalid.");
    const auto userId = row.Int(0);
    // Rotation: a refresh token works once, or again within the reuse interval when one is set
    // (parallel requests of one client that all met an expired token). `revoked` holds the time of use.
    const auto usedAt = row.Int(1);
    // With an interval of 10 and a first use at 1000, a repeat at 1010 passes, since 10 is not
    // above 10, and one at 1011 is refused. With an interval of 0 a repeat is refused at once.
    if (usedAt != 0 && (options.refreshReuseSeconds <= 0 || Now() - usedAt > options.refreshReuseSeconds)) {
      return SendOAuthError(res, 400, "invalid_grant", "The refresh token is invalid.");
    }
    // The first use alone is stamped: a repeat that renewed the time would stretch the interval
    // again and again.
    if (usedAt == 0)
      db->Prepare("UPDATE tokens SET revoked = ? WHERE hash = ?").BindAll(Now(), Sha256Hex(refresh)).Run();
    return SendJson(res, 200, TokenAnswer(userId));
  }
  SendOAuthError(res, 400, "unsupported_grant_type", "The grant type is not supported.");
}

// ---------------------------------------------------------------------------------------------
// Users

void Server::Impl::CreateUser(const Request& req, Response& res) {
  // Not const, because operator[] adds a missing field as an empty text; the checks below then
  // treat missing and empty alike.
  auto form = ParseForm(req.body);
  if (!IsClient(form["client_id"], form["client_secret"]) && !HasBasicClient(req)) {
    return SendMessage(res, 401, "Client authentication failed.");
  }
  const auto& username = form["username"];
  const auto& email = form["email"];
  const auto& password = form["password"];

  // Failures are collected so that the client sees them in one answer. A new member starts as
  // null, and push_back turns it into an array.
  json errors = json::object();
  if (username.empty()) {
    errors["username"].push_back("The username field is required.");
  } else if (!IsAcceptableUsername(username)) {
    errors["username"].push_back("Not acceptable.");
  }
  if (email.empty()) {
    errors["email"].push_back("The email field is required.");
  } else if (!IsValidEmail(email)) {
    errors["email"].push_back("The email must be a valid email address.");
  }
  if (password.size() < 6) errors["password"].push_back("The password must be at least 6 characters.");
  // Hashing is slow, so it happens before the lock is taken, and not at all when the request is
  // already refused.
  const auto hash = errors.empty() ? HashPassword(password, options.passwordIterations) : std::string();

  auto lock = db->Lock();
  // The lookups and the insert share one lock, so two requests for the same name cannot both find
  // it free. A field that has already failed is not looked up.
  if (!errors.contains("username")) {
    auto taken = db->Prepare("SELECT 1 FROM users WHERE username = ?");
    taken.BindAll(username);
    if (taken.Step()) errors["username"].push_back("The username has already been taken.");
  }
  if (!errors.contains("email")) {
    auto taken = db->Prepare("SELECT 1 FROM users WHERE email = ?");
    taken.BindAll(email);
    if (taken.Step()) errors["email"].push_back("The email has already been taken.");
  }
  if (!errors.empty()) return SendInvalid(res, errors);

  db->Prepare("INSERT INTO users (username, email, password_hash, created_at) VALUES (?, ?, ?, ?)")
      .BindAll(username, email, hash, Now())
      .Run();
  // Has to be read before SendConfirmation, whose own insert would replace the id.
  const auto userId = db->LastInsertId();
  SendConfirmation(userId, email);
  SendJson(res, 200, UserJson(userId));
}

void Server::Impl::CurrentUser(const Request& req, Response& res) {
  // The app's most frequent call: answered from the cache while nothing changed, else from a
  // reading connection; never under the write lock.
  const auto version = db->Version();
  std::optional<Database::Reader> reader;
  const auto caller = BearerCaller(req, version, reader);
  if (!caller) return SendUnauthenticated(res);
  // The cached value is the finished JSON text, so a hit skips both the profile query and the
  // serialising.
  if (auto body = cache.Profile(version, caller->userId)) {
    res.status = 200;
    res.set_content(std::move(*body), kJsonType);
    return;
  }
  if (!reader) reader.emplace(db->Read());
  SendJson(res, 200, UserJson(*reader, caller->userId));
  // The version was read before the data. A write in between files newer data under the older
  // version, which does no harm; reading the version afterwards could file old data under a new
  // version.
  cache.PutProfile(version, caller->userId, res.body);
}

// A partial update: members that are absent or null stay as they are. Checks that need no database
// come first, then the uniqueness lookups under the lock, then the writes in one transaction, so a
// refused request changes nothing.
void Server::Impl::UpdateCurrentUser(const Request& req, Response& res) {
  const auto caller = BearerCaller(req);
  if (!caller) return SendUnauthenticated(res);
  const auto body = json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return SendMessage(res, 400, "The body must be a JSON object.");
  // Values that are not texts are taken as their JSON text, so a cardNo of 123456 works like
  // "123456".
  auto text = [&](const char* key) -> std::optional<std::string> {
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
  };

  json errors = json::object();
  const auto email = text("email");
  const auto password = text("password");
  const auto cardNo = text("cardNo");
  if (email && !IsValidEmail(*email)) errors["email"].push_back("The email must be a valid email address.");
  if (password && password->size() < 6) errors["password"].push_back("The password must be at least 6 characters.");
  // Six to twenty digits. An empty text is let through, because it removes the card further down.
  if (cardNo && !cardNo->empty() &&
      (cardNo->size() < 6 || cardNo->size() > 20 || cardNo->find_first_not_of("0123456789") != std::string::npos)) {
    errors["cardNo"].push_back("The card no format is invalid.");
  }
  std::optional<std::string> collections;
  if (body.contains("collections") && !body["collections"].is_null()) {
    const auto& list = body["collections"];
    bool ok = list.is_array();
    // For a value that is not an array `ok` starts as false and stays so, whatever the loop
    // visits.
    for (const auto& item : list) ok = ok && item.is_string();
    if (ok) {
      collections = list.dump();
    } else {
      errors["collections"].push_back("The collections must be a list of texts.");
    }
  }
  if (const auto it = body.find("mood"); it != body.end() && !it->is_null()) {
    // The type is tested before the range: 10 passes, while 11, 5.5 and "5" are refused.
    if (!it->is_number_integer() || *it < 0 || *it > 10) errors["mood"].push_back("The mood must be between 0 and 10.");
  }
  const auto hash = password && errors.empty() ? HashPassword(*password, options.passwordIterations) : std::string();

  auto lock = db->Lock();
  if (email && !errors.contains("email")) {
    // `id <> ?` lets users send their own current address again without a conflict.
    auto taken = db->Prepare("SELECT 1 FROM users WHERE email = ? AND id <> ?");
    taken.BindAll(*email, caller->userId);
    if (taken.Step()) errors["email"].push_back("The email has already been taken.");
  }
  if (cardNo && !cardNo->empty() && !errors.contains("cardNo")) {
    auto taken = db->Prepare("SELECT 1 FROM users WHERE card_no = ? AND id <> ?");
    taken.BindAll(*cardNo, caller->userId);
    if (taken.Step()) errors["cardNo"].push_back("The card no has already been taken.");
  }
  if (!errors.empty()) return SendInvalid(res, errors);

  Transaction transaction(*db);
  // Binds the value first and the user id second, so each text passed in needs its placeholders in
  // that order.
  auto set = [&](const char* sql, const std::string& value) { db->Prepare(sql).BindAll(value, caller->userId).Run(); };
  if (email) {
    auto current = db->Prepare("SELECT email FROM users WHERE id = ?");
    current.BindAll(caller->userId);
    // Sending the same address again neither clears the confirmation nor writes a mail.
    const bool changed = !current.Step() || current.IsNull(0) || current.Text(0) != *email;
    if (changed) {
      set("UPDATE users SET email = ?, email_confirmed = 0 WHERE id = ?", *email);
      SendConfirmation(caller->userId, *email);
    }
  }
  if (password) set("UPDATE users SET password_hash = ? WHERE id = ?", hash);
  if (cardNo) {
    // Stored as NULL and not as an empty text, so that UserRecord answers null for the card
    // number.
    if (cardNo->empty()) {
      db->Prepare("UPDATE users SET card_no = NULL WHERE id = ?").BindAll(caller->userId).Run();
    } else {
      set("UPDATE users SET card_no = ? WHERE id = ?", *cardNo);
    }
  }
  if (const auto avatar = text("avatar")) set("UPDATE users SET avatar = ? WHERE id = ?", *avatar);
  if (const auto info = text("info")) set("UPDATE users SET info = ? WHERE id = ?", *info);
  if (const auto region = text("region")) set("UPDATE users SET region = ? WHERE id = ?", *region);
  if (collections) set("UPDATE users SET collections = ? WHERE id = ?", *collections);
  if (const auto it = body.find("mood"); it != body.end() && !it->is_null()) {
    db->Prepare("UPDATE users SET mood = ? WHERE id = ?").BindAll(it->get<std::int64_t>(), caller->userId).Run();
  }
  transaction.Commit();
  SendJson(res, 200, UserJson(caller->userId));
}

// Sends the confirmation again once options.mailIntervalSeconds have passed. With a mail sent at
// 1000 and an interval of 60, a request at 1045 gets 429 with a Retry-After of 15; at 1060 the
// wait is 0 and the mail goes out.
void Server::Impl::ApproveEmail(const Request& req, Response& res) {
  const auto caller = BearerCaller(req);
  if (!caller) return SendUnauthenticated(res);
  auto lock = db->Lock();
  auto row = db->Prepare("SELECT email, email_confirmed, confirm_sent_at FROM users WHERE id = ?");
  row.BindAll(caller->userId);
  row.Step();
  if (row.IsNull(0) || row.Text(0).empty()) return SendMessage(res, 422, "The account has no email.");
  if (row.Int(1) != 0) return SendMessage(res, 409, "The email is already confirmed.");
  const auto wait = row.Int(2) + options.mailIntervalSeconds - Now();
  if (wait > 0) {
    res.set_header("Retry-After", std::to_string(wait));
    return SendMessage(res, 429, "The confirmation email has already been sent.");
  }
  SendConfirmation(caller->userId, row.Text(0));
  SendMessage(res, 200, "The confirmation email has been sent.");
}

// Reached through the link in the mail, so the token itself is the proof and no login is asked
// for. Deleting the user's pending rows makes a second click on the link answer 404.
void Server::Impl::ConfirmEmail(const Request& req, Response& res) {
  const auto token = req.get_param_value("token");
  auto lock = db->Lock();
  auto row = db->Prepare("SELECT user_id FROM email_confirmations WHERE hash = ? AND expires_at > ?");
  row.BindAll(Sha256Hex(token), Now());
  if (token.empty() || !row.Step()) return SendMessage(res, 404, "The confirmation link is invalid or expired.");
  const auto userId = row.Int(0);
  db->Prepare("UPDATE users SET email_confirmed = 1 WHERE id = ?").BindAll(userId).Run();
  db->Prepare("DELETE FROM email_confirmations WHERE user_id = ?").BindAll(userId).Run();
  SendMessage(res, 200, "The email is confirmed.");
}

// The user cannot log in at this point, so the app's client credentials are asked for instead, in
// the form or as Basic.
void Server::Impl::RestoreRequest(const Request& req, Response& res) {
  auto form = ParseForm(req.body);
  if (!IsClient(form["client_id"], form["client_secret"]) && !HasBasicClient(req)) {
    return SendMessage(res, 401, "Client authentication failed.");
  }
  const auto& email = form["email"];
  if (!IsValidEmail(email)) return SendInvalid(res, json{{"email", {"The email must be a valid email address."}}});
  auto lock = db->Lock();
  auto row = db->Prepare("SELECT id FROM users WHERE email = ?");
  row.BindAll(email);
  if (!row.Step()) return SendMessage(res, 404, "We can't find a user with that email address.");
  const auto userId = row.Int(0);
  const auto pin = RandomDigits(6);
  // One row per user: a new request replaces the earlier code, starts a fresh 900 seconds and sets
  // the count of wrong answers back to 0.
  db->Prepare(
        "INSERT INTO restore_pins (user_id, pin_hash, expires_at, attempts) VALUES (?, ?, ?, 0) "
        "ON CONFLICT(user_id) DO UPDATE SET pin_hash = excluded.pin_hash, expires_at = excluded.expires_at, attempts = "
        "0")
      .BindAll(userId, Sha256Hex(pin), Now() + kPinSeconds)
      .Run();
  WriteMail("restore-pin", email, "Восстановление пароля", "Код для восстановления пароля: " + pin, json{{"pin", pin}});
  SendMessage(res, 200, "We have emailed your password reset code.");
}

// Call it with the database lock held. 404 covers a code that is absent, expired or used up by
// wrong answers; 403 means a wrong code and adds to the count. With a limit of 5, the fifth wrong
// answer still gets 403 and the sixth try gets 404. A right code is not consumed here; RestoreSet
// deletes it.
std::optional<std::int64_t> Server::Impl::CheckPin(const std::string& email, const std::string& pin, Response& res) {
  auto row = db->Prepare(
      "SELECT p.user_id, p.pin_hash, p.expires_at, p.attempts FROM restore_pins p JOIN users u ON u.id = p.user_id "
      "WHERE u.email = ?");
  row.BindAll(email);
  // The order of the tests matters: columns can be read only once Step has found a row.
  if (email.empty() || !row.Step() || row.Int(2) <= Now() || row.Int(3) >= kPinAttempts) {
    SendMessage(res, 404, "The code is invalid or expired.");
    return std::nullopt;
  }
  const auto userId = row.Int(0);
  if (!ConstantTimeEquals(Sha256Hex(pin), row.Text(1))) {
    db->Prepare("UPDATE restore_pins SET attempts = attempts + 1 WHERE user_id = ?").BindAll(userId).Run();
    SendMessage(res, 403, "The code is incorrect.");
    return std::nullopt;
  }
  return userId;
}

// Lets a client test a code before it sends a new password. An answer to HEAD carries no body, so
// the status is the result. Wrong codes count here as they do in RestoreSet.
void Server::Impl::RestoreCheck(const Request& req, Response& res) {
  if (req.method != "HEAD") return SendMessage(res, 405, "Method Not Allowed.");
  if (!HasBasicClient(req)) return SendMessage(res, 401, "Client authentication failed.");
  auto lock = db->Lock();
  if (CheckPin(req.get_header_value("email"), req.get_header_value("pin"), res))
    SendMessage(res, 200, "The code is correct.");
}

// Sets a new password with the mailed code as proof. The hash is computed before the lock is
// taken. CheckPin runs before the transaction opens, so the count of a wrong answer is stored on
// its own and no rollback undoes it.
void Server::Impl::RestoreSet(const Request& req, Response& res) {
  if (!HasBasicClient(req) && !BearerCaller(req)) return SendMessage(res, 401, "Client authentication failed.");
  const auto body = json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return SendMessage(res, 400, "The body must be a JSON object.");
  const auto email = body.value("email", std::string());
  const auto password = body.value("password", std::string());
  const auto pin = body.value("pin", std::string());
  if (password.size() < 6) return SendInvalid(res, json{{"password", {"The password must be at least 6 characters."}}});
  const auto hash = HashPassword(password, options.passwordIterations);
  auto lock = db->Lock();
  const auto userId = CheckPin(email, pin, res);
  if (!userId) return;
  Transaction transaction(*db);
  db->Prepare("UPDATE users SET password_hash = ? WHERE id = ?").BindAll(hash, *userId).Run();
  // Makes the code good for a single change; it shares the transaction with the new password, so
  // neither is saved without the other.
  db->Prepare("DELETE FROM restore_pins WHERE user_id = ?").BindAll(*userId).Run();
  // A new password ends every session of the old one.
  // A time far in the past: outside every reuse interval.
  db->Prepare("UPDATE tokens SET revoked = 1 WHERE user_id = ?").BindAll(*userId).Run();
  transaction.Commit();
  SendMessage(res, 200, "The password has been changed.");
}

// A fixed table. It does not use LevelForPoints, which gives the level in a user's record, so a
// change there does not reach this answer.
void Server::Impl::Levels(const Request& req, Response& res) {
  if (!HasBasicClient(req) && !BearerCaller(req)) return SendUnauthenticated(res);
  // The account statuses by points, as the app's built-in table has them.
  SendJson(res, 200, json::parse(R"([
    {"id": 1, "name": "Начальный статус", "start": 100, "toNext": 1000},
    {"id": 2, "name": "Бронзовый статус", "start": 1000, "toNext": 2000},
    {"id": 3, "name": "Серебрянный статус", "start": 3000, "toNext": 3000},
    {"id": 4, "name": "Золотой статус", "start": 6000, "toNext": 999999999}])"));
}

// User and device id together form the key: registering a device again updates its platform and
// time and adds no row, while another user of the same device gets a row of their own.
void Server::Impl::Devices(const Request& req, Response& res) {
  const auto caller = BearerCaller(req);
  if (!caller) return SendUnauthenticated(res);
  auto form = ParseForm(req.body);
  json errors = json::object();
  if (form["platform"] != "android" && form["platform"] != "ios")
    errors["platform"].push_back("The selected platform is invalid.");
  if (form["deviceID"].empty()) errors["deviceID"].push_back("The device i d field is required.");
  if (!errors.empty()) return SendInvalid(res, errors);
  auto lock = db->Lock();
  db->Prepare(
        "INSERT INTO devices (user_id, platform, device_id, updated_at) VALUES (?, ?, ?, ?) "
        "ON CONFLICT(user_id, device_id) DO UPDATE SET platform = excluded.platform, updated_at = excluded.updated_at")
      .BindAll(caller->userId, form["platform"], form["deviceID"], Now())
      .Run();
  SendMessage(res, 200, "The device is registered.");
}

// Asks for the app's client credentials; a bearer token does not help here. The mutex covers the
// whole dump, because AdminSettings may replace the object from another thread.
void Server::Impl::Settings(const Request& req, Response& res) {
  if (!HasBasicClient(req)) return SendMessage(res, 401, "Client authentication failed.");
  std::lock_guard lock(settingsMutex);
  SendJson(res, 200, settings);
}

// ---------------------------------------------------------------------------------------------
// Catalogue

void Server::Impl::Sets(const Request& req, Response& res) {
  // A user or the app's client may ask. Without a user the owned list is empty, so haveItems is 0
  // for each set.
  const auto caller = BearerCaller(req);
  if (!caller && !HasBasicClient(req)) return SendUnauthenticated(res);
  const std::int64_t userId = caller ? caller->userId : 0;
  auto lock = db->Lock();
  const auto owned = userId ? OwnedCollections(userId) : json::array();
  auto rows = db->Prepare("SELECT id, catalog_name, name, background_image, preview_image, icon FROM sets ORDER BY id");
  ordered_json list = ordered_json::array();
  while (rows.Step()) {
    const auto setId = rows.Int(0);
    auto subjects = db->Prepare("SELECT id, set_id, code FROM subjects WHERE set_id = ?");
    subjects.BindAll(setId);
    std::int64_t total = 0;
    std::int64_t have = 0;
    while (subjects.Step()) {
      ++total;
      const auto id = std::to_string(subjects.Int(0));
      const auto code = subjects.Text(2);
      // The break counts a subject once even if the list holds both its id and its code: with
      // ["7", "C7"], subject 7 with code "C7" adds 1. So haveItems cannot exceed totalItems.
      for (const auto& item : owned) {
        if (item.is_string() && (item.get<std::string>() == id || item.get<std::string>() == code)) {
          ++have;
          break;
        }
      }
    }
    ordered_json set;
    set["id"] = setId;
    set["catalogName"] = rows.Text(1);
    set["name"] = rows.Text(2);
    set["backgroundImage"] = ContentUrl(rows.Text(3));
    set["previewImage"] = ContentUrl(rows.Text(4));
    set["totalItems"] = total;
    set["haveItems"] = have;
    set["CollectionIcon"] = ContentUrl(rows.Text(5));
    list.push_back(set);
  }
  SendJson(res, 200, list);
}

void Server::Impl::Subjects(const Request& req, Response& res) {
  const auto caller = BearerCaller(req);
  if (!caller && !HasBasicClient(req)) return SendUnauthenticated(res);
  const std::int64_t userId = caller ? caller->userId : 0;
  // Stands for no filter: the query lets every row through when its first placeholder is below 0,
  // which is why the value is bound twice.
  std::int64_t setId = -1;
  if (req.has_param("sets_id")) {
    const auto text = req.get_param_value("sets_id");
    // Eighteen digits fit std::int64_t, whose largest value has nineteen, so stoll cannot
    // overflow. Allowing digits alone also keeps a client from sending the -1 used above.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) {
      return SendInvalid(res, json{{"sets_id", {"The sets id must be an integer."}}});
    }
    setId = std::stoll(text);
  }
  auto lock = db->Lock();
  const auto owned = userId ? OwnedCollections(userId) : json::array();
  auto rows = db->Prepare(
      "SELECT id, set_id, code, description, price, rating, photo FROM subjects WHERE ? < 0 OR set_id = ? ORDER BY id");
  rows.BindAll(setId, setId);
  ordered_json list = ordered_json::array();
  while (rows.Step()) list.push_back(SubjectJson(rows, userId, owned));
  SendJson(res, 200, list);
}

// Favourites belong to a user, so client credentials are not enough here, unlike in Sets and
// Subjects.
void Server::Impl::Favorites(const Request& req, Response& res) {
  const auto caller = BearerCaller(req);
  if (!caller) return SendUnauthenticated(res);
  auto lock = db->Lock();
  const auto owned = OwnedCollections(caller->userId);
  auto rows = db->Prepare(
      "SELECT s.id, s.set_id, s.code, s.description, s.price, s.rating, s.photo FROM subjects s "
      "JOIN favorites f ON f.subject_id = s.id WHERE f.user_id = ? ORDER BY s.id");
  rows.BindAll(caller->userId);
  ordered_json list = ordered_json::array();
  while (rows.Step()) list.push_back(SubjectJson(rows, caller->userId, owned));
  SendJson(res, 200, list);
}

// Changes one subject for the caller and answers with that subject as it now stands, so the client
// needs no second request.
void Server::Impl::SubjectAction(const Request& req, Response& res) {
  const auto caller = BearerCaller(req);
  if (!caller) return SendUnauthenticated(res);
  const auto idText = req.matches[1].str();
  const auto action = req.matches[2].str();
  // A longer number could overflow in stoll, which would throw and end in a 500; it is answered
  // like an unknown id.
  if (idText.size() > 18) return SendMessage(res, 404, "No such subject.");
  const auto subjectId = std::stoll(idText);
  auto lock = db->Lock();
  auto exists = db->Prepare("SELECT code FROM subjects WHERE id = ?");
  exists.BindAll(subjectId);
  if (!exists.Step()) return SendMessage(res, 404, "No such subject.");
  // Repeating an action is no error: OR IGNORE skips a duplicate row, the delete may match
  // nothing, and a purchase adds the id to the list once.
  if (action == "favorite") {
    db->Prepare("INSERT OR IGNORE INTO favorites (user_id, subject_id) VALUES (?, ?)")
        .BindAll(caller->userId, subjectId)
        .Run();
  } else if (action == "unfavorite") {
    db->Prepare("DELETE FROM favorites WHERE user_id = ? AND subject_id = ?").BindAll(caller->userId, subjectId).Run();
  } else {
    auto owned = OwnedCollections(caller->userId);
    const auto id = std::to_string(subjectId);
    if (std::find(owned.begin(), owned.end(), json(id)) == owned.end()) owned.push_back(id);
    db->Prepare("UPDATE users SET collections = ? WHERE id = ?").BindAll(owned.dump(), caller->userId).Run();
  }
  auto row = db->Prepare("SELECT id, set_id, code, description, price, rating, photo FROM subjects WHERE id = ?");
  row.BindAll(subjectId);
  row.Step();
  // The list is read again here, so that the answer includes a purchase made just above.
  SendJson(res, 200, SubjectJson(row, caller->userId, OwnedCollections(caller->userId)));
}

// A client without a user sees the games as level 1 would, with records of 0.
void Server::Impl::Games(const Request& req, Response& res) {
  const auto caller = BearerCaller(req);
  if (!caller && !HasBasicClient(req)) return SendUnauthenticated(res);
  auto lock = db->Lock();
  int level = 1;
  if (caller) {
    auto points = db->Prepare("SELECT points FROM users WHERE id = ?");
    points.BindAll(caller->userId);
    if (points.Step()) level = LevelForPoints(points.Int(0));
  }
  auto rows = db->Prepare(
      "SELECT g.id, g.code, g.game_name, g.description, g.description_lock, g.min_level, COALESCE(r.record, 0) FROM "
      "games g "
      "LEFT JOIN game_records r ON r.game_id = g.id AND r.user_id = ? ORDER BY g.id");
  // The left join keeps games for which this user has no record, and COALESCE turns the missing
  // record into 0.
  rows.BindAll(caller ? caller->userId : 0);
  ordered_json list = ordered_json::array();
  while (rows.Step()) {
    const auto code = rows.Text(1);
    // These URLs lead back to StaticFile: the code "maze" gives
    // "/storage/games/Android/maze.manifest", read from games/Android in the content folder.
    const std::string bundles = info.contentBaseUrl + "/games/";
    ordered_json game;
    game["id"] = rows.Int(0);
    game["code"] = code;
    game["gameName"] = rows.Text(2);
    game["description"] = rows.Text(3);
    game["descriptionLock"] = rows.Text(4);
    game["bundleAndroid"] = bundles + "Android/" + code;
    game["manifestAndroid"] = bundles + "Android/" + code + ".manifest";
    game["bundleIos"] = bundles + "iOS/" + code;
    game["manifestIos"] = bundles + "iOS/" + code + ".manifest";
    // True once the level reaches min_level: level 3 opens a game of minimum 3 but not one of 4.
    game["status"] = level >= rows.Int(5);
    game["record"] = rows.Int(6);
    game["photo"] = ContentUrl("/pictures/games/" + code + ".png");
    game["photoLock"] = ContentUrl("/pictures/games/" + code + "-lock.png");
    list.push_back(game);
  }
  SendJson(res, 200, list);
}

// ---------------------------------------------------------------------------------------------
// Administrator

void Server::Impl::AdminUserAction(const Request& req, Response& res, const std::string& action) {
  // One handler for the five actions registered in Routes. The form names the user, and the answer
  // is that user's full record after the change.
  if (!RequireAdmin(req, res)) return;
  auto form = ParseForm(req.body);
  auto lock = db->Lock();
  auto row = db->Prepare("SELECT id, daily_granted FROM users WHERE username = ?");
  row.BindAll(form["username"]);
  if (form["username"].empty() || !row.Step()) return SendMessage(res, 404, "No such user.");
  const auto userId = row.Int(0);
  // At most ten digits, which stoll takes without overflow. Empty, signed or other text and values
  // outside low..high give nullopt: for 0..1, both "2" and "-1" are refused.
  auto integer = [&](const char* name, std::int64_t low, std::int64_t high) -> std::optional<std::int64_t> {
    const auto& text = form[name];
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    const auto value = std::stoll(text);
    if (value < low || value > high) return std::nullopt;
    return value;
  };

  if (action == "setlevel") {
    const auto level = integer("level", 1, kMaxLevel);
    if (!level)
      return SendInvalid(
          res, json{{"level", {"The level must be an integer between 1 and " + std::to_string(kMaxLevel) + "."}}});
    // The level is not stored but follows from the points, so the points are set to the first one
    // of that level and the former total is lost.
    db->Prepare("UPDATE users SET points = ? WHERE id = ?").BindAll(LevelStart(static_cast<int>(*level)), userId).Run();
  } else if (action == "daily") {
    // A second bonus is refused until "newdayly" clears the flag. The flag and the rewards change
    // in one statement, so neither is saved alone.
    if (row.Int(1) != 0) return SendMessage(res, 409, "The daily bonus has already been granted.");
    db->Prepare(
          "UPDATE users SET points = points + 100, regards = regards + 1, stickers = stickers + 1, daily_granted = 1 "
          "WHERE id = ?")
        .BindAll(userId)
        .Run();
  } else if (action == "newdayly") {
    db->Prepare("UPDATE users SET daily_granted = 0 WHERE id = ?").BindAll(userId).Run();
  } else if (action == "ban") {
    const auto banned = integer("banned", 0, 1);
    if (!banned) return SendInvalid(res, json{{"banned", {"The banned field must be 0 or 1."}}});
    db->Prepare("UPDATE users SET banned = ? WHERE id = ?").BindAll(*banned, userId).Run();
  } else if (action == "gamerecord") {
    auto game = db->Prepare("SELECT id FROM games WHERE code = ?");
    game.BindAll(form["code"]);
    const auto record = integer("record", 0, 2000000000);
    // Step also places `game` on the row whose id is read below, so it has to run before the
    // insert.
    if (!game.Step() || !record)
      return SendInvalid(res, json{{"record", {"A known game code and a record are required."}}});
    // A repeat overwrites the stored record even when it is lower: 500 sent after 900 leaves 500.
    db->Prepare(
          "INSERT INTO game_records (user_id, game_id, record) VALUES (?, ?, ?) "
          "ON CONFLICT(user_id, game_id) DO UPDATE SET record = excluded.record")
        .BindAll(userId, game.Int(0), *record)
        .Run();
  }
  SendJson(res, 200, UserJson(userId));
}

// GET shows the configuration, PUT merges into it and DELETE puts back the defaults; each of them
// answers with what is then in force.
void Server::Impl::AdminFaults(const Request& req, Response& res) {
  if (!RequireAdmin(req, res)) return;
  if (req.method == "DELETE") {
    faults->SetConfig(FaultConfig{});
  } else if (req.method == "PUT") {
    const auto patch = json::parse(req.body, nullptr, false);
    try {
      // Thrown so that it shares the catch with errors from Merge, whose text becomes the 422
      // message.
      if (patch.is_discarded()) throw std::invalid_argument("the body must be a JSON object");
      faults->Merge(patch);
    } catch (const std::exception& e) { return SendMessage(res, 422, e.what()); }
  }
  SendJson(res, 200, faults->Config().ToJson());
}

// A text sets a member, null removes it and the others stay. Values are checked before the first
// change, and the changes are made on a copy, so a refused patch leaves `settings` as it was.
void Server::Impl::AdminSettings(const Request& req, Response& res) {
  if (!RequireAdmin(req, res)) return;
  const auto patch = json::parse(req.body, nullptr, false);
  if (patch.is_discarded() || !patch.is_object()) return SendMessage(res, 422, "The body must be a JSON object.");
  // Held from the copy to the replacement; otherwise two patches at the same time could start from
  // the same state and one would be lost.
  std::lock_guard lock(settingsMutex);
  for (const auto& [key, value] : patch.items()) {
    if (!value.is_string() && !value.is_null()) return SendMessage(res, 422, "Every setting is a text or null.");
  }
  json next = settings;
  for (const auto& [key, value] : patch.items()) {
    if (value.is_null()) {
      next.erase(key);
    } else {
      next[key] = value;
    }
  }
  // Every settings GET answers the whole document: it may not outgrow one body either.
  if (next.dump().size() > kBodyLimit) return SendMessage(res, 413, "The settings would be too large.");
  settings = std::move(next);
  SendJson(res, 200, settings);
}

// ---------------------------------------------------------------------------------------------
// Content storage

void Server::Impl::StaticFile(const Request& req, Response& res) {
  // Built from the path's own pieces: empty pieces (doubled slashes) are skipped, ".." is refused.
  std::filesystem::path file = options.contentDir;
  // Pieces hold no slash, so none is an absolute path, which would replace the content folder in
  // `file /= piece`. "pictures//a.png" splits into "pictures", an empty piece and "a.png".
  const std::string rest = req.matches[1].str();
  std::size_t start = 0;
  // With `<=` an empty rest still gets one round and ends: `file` is then the content folder
  // itself, which is no regular file and gets 404.
  while (start <= rest.size()) {
    auto end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    const auto piece = rest.substr(start, end - start);
    if (piece == "..") return SendMessage(res, 404, "Not Found.");
    if (!piece.empty() && piece != ".") file /= piece;
    start = end + 1;
  }
  // With an error code the check reports failure as false instead of throwing, so a bad path ends
  // in 404 and not in 500.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return SendMessage(res, 404, "Not Found.");
  auto content = ReadFile(file);
  if (!content) return SendMessage(res, 404, "Not Found.");
  // Files of other types are sent byte for byte.
  if (file.extension() == ".json") {
    // Lists name other files by absolute URL, which depends on the port of this run.
    ReplaceAll(*content, "${CONTENT_BASE_URL}", info.contentBaseUrl);
    ReplaceAll(*content, "${API_BASE_URL}", ApiBaseUrl());
  }
  // Makes a client check back before it reuses a copy, since the URLs filled in above can differ
  // in the next run.
  res.set_header("Cache-Control", "no-cache");
  res.set_content(std::move(*content), ContentType(file));
}

}  // namespace devserver

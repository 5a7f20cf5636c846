// The companion executable where the world goes wrong: an API host that redirects to plain http,
// a settings store that cannot be opened, and a disk that fills up at start or during a run.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "devserver/server.h"
#include "tests/support/https/https_server.h"
#include "tests/support/https/plain_listener.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

fs::path FreshFolder() {
  std::random_device rd;
  fs::path dir = fs::temp_directory_path() / ("companion-faults-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(dir);
  return dir;
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<json> ReadTrace(const fs::path& file) {
  std::vector<json> records;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    auto j = json::parse(line, nullptr, false);
    if (!j.is_discarded()) records.push_back(std::move(j));
  }
  return records;
}

bool Has(const std::vector<json>& trace, const std::string& kind, const std::string& name) {
  for (auto& r : trace)
    if (r.value("kind", "") == kind && (r.value("name", "") == name || r.value("value", "") == name)) return true;
  return false;
}

bool LogHas(const std::vector<json>& trace, const std::string& part) {
  for (auto& r : trace)
    if (r.value("kind", "") == "log" && r.value("text", "").find(part) != std::string::npos) return true;
  return false;
}

struct RunResult {
  int code = -1;
  std::vector<json> trace;
  std::string err;
};

// A small tmpfs of its own, unmounted again at the end.
class SmallDisk {
 public:
  SmallDisk(const fs::path& at, int megabytes) : _at(at) {
    fs::create_directories(at);
    const std::string options = "size=" + std::to_string(megabytes) + "m";
    if (::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
      _mounted = true;
    else
      _error = std::strerror(errno);
  }
  ~SmallDisk() {
    if (_mounted) ::umount2(_at.c_str(), MNT_DETACH);
  }
  bool mounted() const { return _mounted; }
  const std::string& error() const { return _error; }
  const fs::path& path() const { return _at; }

  // Writes a filler file until no byte more fits.
  bool Fill() {
    const int fd = ::open((_at / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0) return false;
    std::vector<char> block(1 << 16, 'x');
    for (size_t size : {block.size(), size_t{4096}, size_t{1}})
      while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {}
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
  }
  void Free() { fs::remove(_at / "filler"); }

 private:
  fs::path _at;
  bool _mounted = false;
  std::string _error;
};

constexpr const char* kSignUp = R"(
until view Onboarding
press Canvas/Onboarding/Next
until view Registrate
type Canvas/Registrate/Username ivan_petrov
type Canvas/Registrate/Email ivan.petrov@mail.ru
type Canvas/Registrate/Password Zv3zdочка-42
press Canvas/Registrate/SignUp
until event RegistrationSuccess
until status Authorize
quit
)";

class CompanionFaults : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    _content = new fs::path(FreshFolder() / "content");
    const std::string command =
        std::string(COMPANION_SOURCE_DIR "/devserver/seed/make-content ") + Quote(*_content) + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "the seed script failed";
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(_content->parent_path(), ignored);
    delete _content;
  }

  void StartServer() {
    devserver::ServerOptions o;
    o.dataDir = _folder / "server";
    o.contentDir = *_content;
    o.passwordIterations = 1000;
    _server = std::make_unique<devserver::Server>(o);
    _server->Start();
    _config = _server->AppConfig();
    WriteConfig();
  }
  void WriteConfig() { std::ofstream(_folder / "app.json") << _config.dump(); }
  void TearDown() override {
    if (_server) _server->Stop();
    std::error_code ignored;
    if (!HasFailure()) fs::remove_all(_folder, ignored);
  }

  std::string Command(const fs::path& data, const fs::path& trace, const fs::path& err) const {
    // `timeout` keeps a stuck run from holding the test; scenarios bound their own waits.
    return "timeout -s KILL 90 " + Quote(COMPANION_EXE) + " --config " + Quote(_folder / "app.json") + " --data-dir " +
           Quote(data) + " --fps 120 --trace " + Quote(trace) + " 2>" + Quote(err);
  }

  RunResult RunScript(const std::string& script, const fs::path& data) {
    const int n = ++_runs;
    const fs::path file = _folder / ("scenario-" + std::to_string(n) + ".txt");
    const fs::path trace = _folder / ("trace-" + std::to_string(n) + ".jsonl");
    const fs::path err = _folder / ("stderr-" + std::to_string(n) + ".txt");
    std::ofstream(file) << script;
    RunResult r;
    const int status = std::system((Command(data, trace, err) + " --script " + Quote(file) + " >/dev/null").c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.trace = ReadTrace(trace);
    r.err = ReadAll(err);
    return r;
  }

  // An interactive run fed line by line, so that the test can act between its steps.
  class Session {
   public:
    Session(const std::string& command, fs::path trace, fs::path err)
        : _trace(std::move(trace)), _err(std::move(err)), _pipe(popen((command + " >/dev/null").c_str(), "w")) {}
    ~Session() {
      if (_pipe) Close();
    }
    bool started() const { return _pipe != nullptr; }
    void Send(const std::string& lines) {
      std::fputs(lines.c_str(), _pipe);
      std::fflush(_pipe);
    }
    bool WaitFor(const std::string& kind, const std::string& name) const {
      for (int i = 0; i < 400; ++i) {
        if (Has(ReadTrace(_trace), kind, name)) return true;
        std::this_thread::sleep_for(50ms);
      }
      return false;
    }
    // The exit code.
    int Close() {
      const int status = pclose(_pipe);
      _pipe = nullptr;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::vector<json> trace() const { return ReadTrace(_trace); }
    std::string err() const { return ReadAll(_err); }

   private:
    fs::path _trace, _err;
    FILE* _pipe;
  };

  std::unique_ptr<Session> StartSession(const fs::path& data) {
    const int n = ++_runs;
    const fs::path trace = _folder / ("trace-" + std::to_string(n) + ".jsonl");
    const fs::path err = _folder / ("stderr-" + std::to_string(n) + ".txt");
    return std::make_unique<Session>(Command(data, trace, err), trace, err);
  }

  static inline fs::path* _content = nullptr;
  fs::path _folder = FreshFolder();
  std::unique_ptr<devserver::Server> _server;
  json _config;
  int _runs = 0;
};

// Every answer of the API host sends the app to plain http: 302 for the password grant, 307 for
// the sign-up, 308 for the rest. Not one byte may travel in the clear.
TEST_F(CompanionFaults, AnApiHostRedirectingToPlainHttpGetsNoCredentialInTheClear) {
  StartServer();
  testkit::PlainListener plain;
  testkit::HttpsServer api;
  api.SetHandler([&](const testkit::RecordedRequest& r) {
    const int status = r.path == "/oauth/token" ? 302 : r.path == "/api/users" ? 307 : 308;
    return testkit::ScriptedResponse{.status = status, .headers = {{"Location", plain.Url(r.path)}}};
  });
  // The content storage stays the reference server's, so both authorities are trusted.
  const fs::path trusted = _folder / "trusted.pem";
  std::ofstream(trusted) << ReadAll(_config.value("ca_file", "")) << ReadAll(api.caFile());
  const std::string apiUrl = "https://127.0.0.1:" + std::to_string(api.port());
  _config["api_host"] = "127.0.0.1:" + std::to_string(api.port());
  _config["ca_file"] = trusted.string();
  WriteConfig();

  RunResult r = RunScript(R"(
until view Onboarding
press Canvas/Onboarding/Next
until view Registrate
type Canvas/Registrate/Username ivan_petrov
type Canvas/Registrate/Email ivan.petrov@mail.ru
type Canvas/Registrate/Password Zv3zdочка-42
press Canvas/Registrate/SignUp
until request )" + apiUrl + R"(/api/users
wait 0.3
press Canvas/Registrate/ToLogin
until view Login
type Canvas/Login/Username ivan_petrov
type Canvas/Login/Password Zv3zdочка-42
press Canvas/Login/SignIn
until request )" + apiUrl + R"(/oauth/token
wait 0.3
quit
)",
                          _folder / "data");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(plain.ConnectionCount(), 0u);
  EXPECT_EQ(plain.Received(), "");
  bool signUpSent = false, grantSent = false;
  for (const auto& request : api.Requests()) {
    signUpSent |= request.method == "POST" && request.path == "/api/users" &&
                  request.body.find("client_secret=") != std::string::npos;
    grantSent |= request.method == "POST" && request.path == "/oauth/token" &&
                 request.body.find("password=") != std::string::npos;
  }
  EXPECT_TRUE(signUpSent) << "the sign-up never reached the API host";
  EXPECT_TRUE(grantSent) << "the password grant never reached the API host";
  for (const auto& record : r.trace) {
    if (record.value("kind", "") != "request" || record.value("method", "") != "POST") continue;
    const std::string url = record.value("url", "");
    if (url == apiUrl + "/api/users") {
      EXPECT_EQ(record.value("status", 0), 307);
    } else if (url == apiUrl + "/oauth/token") {
      EXPECT_EQ(record.value("status", 0), 302);
    }
  }
}

TEST_F(CompanionFaults, AnUnopenableSettingsStoreIsOneLineAtStart) {
  StartServer();
  const fs::path data = _folder / "data";
  fs::create_directories(data);
  const fs::path store = data / "prefs.sqlite3";
  std::ofstream(store) << std::string(8192, 'x');
  RunResult r = RunScript("until scene Main\nquit\n", data);
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_EQ(r.err, "companion: stored settings " + store.string() + ": cannot open: file is not a database\n");
  EXPECT_EQ(ReadAll(store), std::string(8192, 'x')) << "the file was changed";
}

TEST_F(CompanionFaults, AFullDiskAtStartIsOneLineAndDuringARunOnlyALoggedFailure) {
  SmallDisk disk(_folder / "disk", 8);
  if (!disk.mounted())
    GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.error()
                 << "); the settings store's full-disk tests in runtime_prefs_test and app_account_tests still run";
  StartServer();
  const fs::path data = disk.path() / "data";
  RunResult signUp = RunScript(kSignUp, data);
  ASSERT_EQ(signUp.code, 0) << signUp.err;

  // Signed in again, then the disk fills up and the user signs out.
  auto session = StartSession(data);
  ASSERT_TRUE(session->started());
  session->Send("until view Sunflower\n");
  ASSERT_TRUE(session->WaitFor("view", "Sunflower"));
  ASSERT_TRUE(disk.Fill());
  session->Send("press Canvas/Sunflower/Logout\nuntil view Registrate\n");
  EXPECT_TRUE(session->WaitFor("view", "Registrate"));
  session->Send("quit\n");
  EXPECT_EQ(session->Close(), 0) << session->err();
  const auto trace = session->trace();
  EXPECT_TRUE(Has(trace, "status", "NonAuthorize"));
  EXPECT_TRUE(LogHas(trace, "PlayerPrefs.DeleteAll failed: stored settings " + (data / "prefs.sqlite3").string() +
                                ": cannot delete: database or disk is full"));
  EXPECT_TRUE(LogHas(trace, "Sign-out: the stored settings could not be deleted"));

  // A start on the full disk, with nothing stored yet: one line and exit 2.
  const fs::path fresh = disk.path() / "fresh";
  RunResult start = RunScript("until scene Main\nquit\n", fresh);
  EXPECT_EQ(start.code, 2) << start.err;
  // SQLite words it by what ran out first: the database file or its shared-memory index.
  const std::string line = "companion: stored settings " + (fresh / "prefs.sqlite3").string() + ": cannot open: ";
  EXPECT_TRUE(start.err == line + "database or disk is full\n" || start.err == line + "disk I/O error\n") << start.err;

  // With space again, nothing stored before was lost: the account is still there.
  disk.Free();
  RunResult after = RunScript("until status Authorize\nquit\n", data);
  EXPECT_EQ(after.code, 0) << after.err;
  EXPECT_FALSE(Has(after.trace, "view", "Onboarding"));
}

}  // namespace

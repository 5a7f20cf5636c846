// The companion executable where the world goes wrong: an API host that redirects to plain http,
// a settings store that cannot be opened, and a disk that fills up at start or during a run.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/companion_run.h"
#include "tests/support/https/https_server.h"
#include "tests/support/https/plain_listener.h"

namespace {

namespace fs = std::filesystem;
using e2e::Has;
using e2e::json;
using e2e::ReadAll;
using e2e::RunResult;

bool LogHas(const std::vector<json>& trace, const std::string& part) {
  for (auto& r : trace)
    if (r.value("kind", "") == "log" && r.value("text", "").find(part) != std::string::npos) return true;
  return false;
}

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

const std::string kSignUp = std::string(e2e::kSignUp) + "quit\n";

class CompanionFaults : public e2e::CompanionRun {
 protected:
  // The whole seed, its notification popups included, as a real install meets it.
  CompanionFaults() { withNotifications = true; }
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
  const fs::path trusted = Folder() / "trusted.pem";
  std::ofstream(trusted) << ReadAll(Config().value("ca_file", "")) << ReadAll(api.caFile());
  const std::string apiUrl = "https://127.0.0.1:" + std::to_string(api.port());
  json config = Config();
  config["api_host"] = "127.0.0.1:" + std::to_string(api.port());
  config["ca_file"] = trusted.string();
  WriteConfig(config);

  RunResult r = RunScript(std::string(e2e::kSignUpForm) + "until request " + apiUrl +
                          R"(/api/users
wait 0.3
press Canvas/Registrate/ToLogin
until view Login
type Canvas/Login/Username ivan_petrov
type Canvas/Login/Password Zv3zdочка-42
press Canvas/Login/SignIn
until request )" + apiUrl +
                          R"(/oauth/token
wait 0.3
quit
)");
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
  fs::create_directories(DataDir());
  const fs::path store = DataDir() / "prefs.sqlite3";
  std::ofstream(store) << std::string(8192, 'x');
  RunResult r = RunScript("until scene Main\nquit\n");
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_EQ(r.err, "companion: stored settings " + store.string() + ": cannot open: file is not a database\n");
  EXPECT_EQ(ReadAll(store), std::string(8192, 'x')) << "the file was changed";
}

TEST_F(CompanionFaults, AFullDiskAtStartIsOneLineAndDuringARunOnlyALoggedFailure) {
  SmallDisk disk(Folder() / "disk", 8);
  if (!disk.mounted())
    GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.error()
                 << "); the settings store's full-disk tests in runtime_prefs_test and app_account_tests still run";
  StartServer();
  const fs::path data = disk.path() / "data";
  RunResult signUp = RunScriptWith(kSignUp, {.dataDir = data});
  ASSERT_EQ(signUp.code, 0) << signUp.err;

  // Signed in again, then the disk fills up and the user signs out.
  auto session = StartSession({.dataDir = data});
  ASSERT_TRUE(session->started());
  session->Send("until view Sunflower\n");
  ASSERT_TRUE(session->WaitFor("view", "Sunflower"));
  ASSERT_TRUE(disk.Fill());
  session->Send("press Canvas/Sunflower/Logout\nuntil view Registrate\n");
  EXPECT_TRUE(session->WaitFor("view", "Registrate"));
  session->Send("quit\n");
  EXPECT_EQ(session->Close(), 0) << session->Err();
  const auto trace = session->Trace();
  EXPECT_TRUE(Has(trace, "status", "NonAuthorize"));
  EXPECT_TRUE(LogHas(trace, "PlayerPrefs.DeleteAll failed: stored settings " + (data / "prefs.sqlite3").string() +
                                ": cannot delete: database or disk is full"));
  EXPECT_TRUE(LogHas(trace, "Sign-out: the stored settings could not be deleted"));

  // A start on the full disk, with nothing stored yet: one line and exit 2.
  const fs::path fresh = disk.path() / "fresh";
  RunResult start = RunScriptWith("until scene Main\nquit\n", {.dataDir = fresh});
  EXPECT_EQ(start.code, 2) << start.err;
  // SQLite words it by what ran out first: the database file or its shared-memory index.
  const std::string line = "companion: stored settings " + (fresh / "prefs.sqlite3").string() + ": cannot open: ";
  EXPECT_TRUE(start.err == line + "database or disk is full\n" || start.err == line + "disk I/O error\n") << start.err;

  // With space again, nothing stored before was lost: the account is still there.
  disk.Free();
  RunResult after = RunScriptWith("until status Authorize\nquit\n", {.dataDir = data});
  EXPECT_EQ(after.code, 0) << after.err;
  EXPECT_FALSE(Has(after.trace, "view", "Onboarding"));
}

}  // namespace

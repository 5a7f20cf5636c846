// Starts of the reference server's executable and the seed script that must fail at once with
// one line naming what is wrong: mistyped options, a port out of range or in use, a data folder
// another server holds; and the seed script's usage.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "devserver/server.h"

namespace {

namespace fs = std::filesystem;

// Runs programs through the shell and judges them by exit code and captured output. Each test gets
// its own temporary folder, where Run writes a numbered pair of output files and reads them back
// into a Ran. ExpectRefused then applies the shared rule for a refusal. For clashes over a port or
// folder, StartInProcess keeps a server alive inside the test while a second one is started as a
// separate program.
struct Ran {
  int code = -1;
  std::string out;
  std::string err;
};

class BadStarts : public ::testing::Test {
 protected:
  // After a failure the folder stays, so the captured output can still be read. The error code
  // overload keeps a failed removal from throwing.
  void TearDown() override {
    std::error_code ignored;
    if (!HasFailure()) fs::remove_all(_folder, ignored);
  }

  // The shell splits `args` into words, so callers must put their own single quotes around paths
  // in it.
  Ran Run(const std::string& program, const std::string& args) {
    const fs::path out = _folder / ("out-" + std::to_string(++_runs));
    const fs::path err = _folder / ("err-" + std::to_string(_runs));
    // A start that wrongly succeeds would serve until killed: `timeout` ends it, and the test fails.
    const std::string command =
        "timeout -s KILL 20 '" + program + "' " + args + " >'" + out.string() + "' 2>'" + err.string() + "' </dev/null";
    const int status = std::system(command.c_str());
    Ran r;
    // Without a normal exit there is no exit code to extract; -1 matches neither the 0 nor the 2
    // the tests expect.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Read(out);
    r.err = Read(err);
    return r;
  }

  static std::string Read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Exit 2 and one line on standard error that holds `text`.
  static void ExpectRefused(const Ran& r, const std::string& text) {
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find(text), std::string::npos) << r.err;
    // The first newline must be the last character: "ab\n" has it at 2 with size 3, while "a\nb\n"
    // has it at 1 with size 4. Empty text needs its own check, since size() - 1 would wrap round
    // to npos, which is also what find returns.
    EXPECT_TRUE(!r.err.empty() && r.err.find('\n') == r.err.size() - 1) << "one line: " << r.err;
  }

  std::unique_ptr<devserver::Server> StartInProcess(const fs::path& data) {
    devserver::ServerOptions o;
    o.dataDir = data;
    o.passwordIterations = 1000;
    auto server = std::make_unique<devserver::Server>(o);
    server->Start();
    return server;
  }

  // The random number keeps test processes running at the same time out of each other's folders.
  fs::path _folder = [] {
    const auto dir = fs::temp_directory_path() / ("companion-bad-starts-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    return dir;
  }();
  int _runs = 0;
};

TEST_F(BadStarts, TheServerNamesAWrongOptionBeforeAMissingOne) {
  const std::string data = "--data-dir '" + (_folder / "data").string() + "'";
  ExpectRefused(Run(COMPANION_SERVER_EXE, "--bogus"), "The following argument was not expected: --bogus");
  ExpectRefused(Run(COMPANION_SERVER_EXE, "--port 0 " + data + " --bogus 1"), "--bogus");
  ExpectRefused(Run(COMPANION_SERVER_EXE, data), "--port is required");
  ExpectRefused(Run(COMPANION_SERVER_EXE, "--port 70000 " + data), "--port: Value 70000 not in range 0 to 65535");
  ExpectRefused(Run(COMPANION_SERVER_EXE, "--port -1 " + data), "not in range 0 to 65535");
  EXPECT_FALSE(fs::exists(_folder / "data")) << "nothing is made before the options are right";
  const Ran help = Run(COMPANION_SERVER_EXE, "--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("--data-dir"), std::string::npos);
}

TEST_F(BadStarts, TheServerRefusesAPortInUseAndAFolderInUse) {
  const fs::path held = _folder / "held";
  auto running = StartInProcess(held);
  const std::string port = std::to_string(running->Info().port);
  // A fresh folder leaves the port as the only clash.
  ExpectRefused(Run(COMPANION_SERVER_EXE, "--port " + port + " --data-dir '" + (_folder / "other").string() + "'"),
                "cannot listen on 127.0.0.1:" + port);
  // Port 0 asks the system for a free port, so only the folder can clash.
  ExpectRefused(Run(COMPANION_SERVER_EXE, "--port 0 --data-dir '" + held.string() + "'"),
                "the data folder " + held.string() + " is in use by another companion-server");
  running->Stop();
}

TEST_F(BadStarts, TheSeedScriptAnswersHelpAndRefusesNoFolder) {
  const std::string script = COMPANION_SOURCE_DIR "/devserver/seed/make-content";
  for (const char* flag : {"--help", "-h"}) {
    const Ran help = Run(script, flag);
    EXPECT_EQ(help.code, 0) << flag << ": " << help.err;
    // Searching backwards from position 0 can only match at the very start.
    EXPECT_EQ(help.out.rfind("Usage: make-content DIR", 0), 0u) << help.out;
    EXPECT_TRUE(help.err.empty()) << help.err;
  }
  const Ran none = Run(script, "");
  EXPECT_EQ(none.code, 2);
  EXPECT_NE(none.err.find("Usage: make-content DIR"), std::string::npos);
  ExpectRefused(Run(script, "--content x"), "unknown option --content");
  ExpectRefused(Run(script, "'" + (_folder / "missing" / "content").string() + "'"), "no folder");
  for (const auto& entry : fs::directory_iterator(_folder))
    EXPECT_FALSE(entry.path().filename().string().starts_with("--")) << "a folder named after an option was made";
}

}  // namespace

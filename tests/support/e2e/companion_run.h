// A fixture for end-to-end tests of the companion executable: a reference server on loopback with
// the seed's content (packed once per test program), a fresh data folder per test, and scenario
// runs whose trace is read back as records. A failed test keeps its folder (scenarios, traces,
// standard error) and names it; KEEP=1 in the environment keeps every test's folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "devserver/server.h"

namespace e2e {

namespace fs = std::filesystem;
using nlohmann::json;

// The hosts under test: the headless one and the windowed one.
extern const char* const kCompanionExe;
extern const char* const kDesktopExe;

struct RunResult {
  int code = -1;            // the executable's exit status, -1 when it was killed
  std::vector<json> trace;  // one record per trace line
  std::string traceText;    // the trace as written, for searches such as secrets
  std::string err;          // what the run wrote to stderr
};

// How a run is started. The defaults: the headless host, the fixture's app.json and DataDir(),
// 120 frames per second, killed after 90 s.
// Every member has an initializer so that designated initializers may name any few of them.
struct RunOptions {
  std::string args{};       // more command-line options
  int timeoutSeconds = 90;  // the killing time-out around the run
  std::string env{};        // variable assignments before the command, e.g. "COMPANION_AUDIO_OUT=x.wav"
  // Replaces the killing time-out, e.g. "timeout 90 xvfb-run -a": it must bound the run itself.
  std::string launcher{};
  fs::path exe{};      // empty: kCompanionExe
  fs::path dataDir{};  // empty: DataDir()
};

// Signs a fresh install up through onboarding and the registration form, then stays in the run:
// append the lines of the test and end with "quit".
extern const char* const kSignUp;
// The first part of kSignUp: the form filled and sent, with no wait for the answer.
extern const char* const kSignUpForm;

// Records of `kind` whose "name" (or "value") is `name`, and whose "action" is `action` when given.
const json* Find(const std::vector<json>& trace, const std::string& kind, const std::string& name,
                 const std::string& action = {});
bool Has(const std::vector<json>& trace, const std::string& kind, const std::string& name,
         const std::string& action = {});
std::vector<json> All(const std::vector<json>& trace, const std::string& kind);
// Request records whose URL ends with `urlEnd` (the query included).
std::vector<json> Requests(const std::vector<json>& trace, const std::string& urlEnd);
// Request records whose URL contains `part`.
std::vector<json> RequestsContaining(const std::vector<json>& trace, const std::string& part);

std::string ReadAll(const fs::path& file);
// One JSON object per line (a trace, the server's request log); lines that do not parse are skipped.
std::vector<json> ReadRecords(const fs::path& file);
std::string Quote(const fs::path& p);
fs::path FreshFolder(const std::string& prefix = "companion-e2e-");
// Runs a shell command: its exit status, -1 when a signal ended it.
int Shell(const std::string& command);
// Polls `done` every 50 ms for up to 20 s.
bool WaitUntil(const std::function<bool()>& done);

// An interactive run fed line by line on its standard input, so that a test can act between its
// steps (type what the server mailed, fill the disk). Destroying it closes the input, which ends
// the run.
class Session {
 public:
  Session(const std::string& command, fs::path trace, fs::path out, fs::path err);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool started() const { return _pipe != nullptr; }
  void Send(const std::string& lines);
  // Waits (see WaitUntil) for a trace record that Find matches.
  bool WaitFor(const std::string& kind, const std::string& name, const std::string& action = {}) const;
  // Waits for `text` in what the run printed: the screens of an interactive session.
  bool WaitForOutput(const std::string& text) const;
  // Closes the input and waits for the end: the exit status, -1 when the run was killed.
  int Close();

  std::vector<json> Trace() const { return ReadRecords(_trace); }
  std::string TraceText() const { return ReadAll(_trace); }
  std::string Output() const { return ReadAll(_out); }
  std::string Err() const { return ReadAll(_err); }

 private:
  fs::path _trace, _out, _err;
  FILE* _pipe;
};

class CompanionRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void TearDown() override;

  // Set before StartServer: serve the seed's in-app notification list (a welcome popup two
  // seconds after the start, a bundle's popup after six). Without it the list is empty, so that
  // those popups do not cover the screens a test is about.
  bool withNotifications = false;

  // Starts the reference server; `adjust` may change its options (faults, versions) first.
  void StartServer(const std::function<void(devserver::ServerOptions&)>& adjust = {});
  void StopServer();
  // Replaces the app's settings (app.json) for the following runs, e.g. to point it elsewhere.
  void WriteConfig(const json& config);

  // Runs the executable with `script` (and extra command-line options) against the server; each
  // run is bounded by a killing time-out, and scenarios bound their own waits.
  RunResult RunScript(const std::string& script, const std::string& extraArgs = {}, int timeoutSeconds = 90);
  // The same started as `options` say (a distinct name: GCC would find `{.dataDir = d}` ambiguous
  // between the two, a path converting to a string).
  RunResult RunScriptWith(const std::string& script, const RunOptions& options);
  // Starts the executable without a script; see Session.
  std::unique_ptr<Session> StartSession(const RunOptions& options = {});

  // The pin of the newest password-recovery mail in the server's outbox, empty when none came.
  std::string OutboxPin() const;

  devserver::Server& Server() { return *_server; }
  const json& Config() const { return _config; }
  const fs::path& Folder() const { return _folder; }
  fs::path DataDir() const { return _folder / "data"; }
  static const fs::path& SeedContent() { return *_content; }

 private:
  // The command line of a run up to its script, with its trace and standard error going to files.
  std::string Command(const RunOptions& options, const fs::path& trace, const fs::path& err) const;

  static inline fs::path* _content = nullptr;
  static inline fs::path* _quietContent = nullptr;  // the seed with an empty notification list
  fs::path _folder = FreshFolder();
  std::unique_ptr<devserver::Server> _server;
  json _config;
  int _runs = 0;
};

}  // namespace e2e

/*
 * Drives the companion executable through a shell and reads back what it did from files. A test
 * starts the reference server, which also writes app.json, and then either runs a whole script to
 * its end or opens a Session and feeds it lines through a pipe. Both ways build the same command
 * line and leave numbered trace and stderr files in the test's folder, which are parsed into JSON
 * records and searched by kind and name. The server has to be started, or a config written, before
 * a run, because the command line points at app.json.
 */
#include "e2e/companion_run.h"

#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace e2e {

const char* const kCompanionExe = COMPANION_EXE;
const char* const kDesktopExe = COMPANION_DESKTOP_EXE;

namespace {

// Ends right after the press that sends the form, so a test using only this part can act before
// the answer arrives. The final newline matters: the next line of a scenario is appended directly
// to it.
constexpr char kForm[] = R"(until view Onboarding
press Canvas/Onboarding/Next
until view Registrate
type Canvas/Registrate/Username ivan_petrov
type Canvas/Registrate/Email ivan.petrov@mail.ru
type Canvas/Registrate/Password Zv3zdочка-42
press Canvas/Registrate/SignUp
)";

// Joined at compile time: tests build their scenarios from kSignUp in their own static constants.
template <std::size_t A, std::size_t B>
constexpr std::array<char, A + B - 1> Join(const char (&a)[A], const char (&b)[B]) {
  // Both sizes count a terminating zero and only the second is kept, hence A + B - 1. Joining "ab"
  // and "cd" (3 and 3) gives 5 chars: the first loop stops before its zero at index 2, where the
  // second begins, ending with its own zero at index 4.
  std::array<char, A + B - 1> joined{};
  for (std::size_t i = 0; i + 1 < A; ++i) joined[i] = a[i];
  for (std::size_t i = 0; i < B; ++i) joined[A - 1 + i] = b[i];
  return joined;
}

constexpr auto kSignedUp = Join(kForm, "until event RegistrationSuccess\nuntil status Authorize\n");

// A member's text; a number or a missing member reads as empty (a prefs record's value may be a number).
std::string TextAt(const json& record, const char* key) {
  // Checking the type first matters, since get<std::string> throws on a number.
  auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

const char* const kSignUpForm = kForm;
// Points into kSignedUp, which has static storage, so the pointer stays valid for the whole
// program. Being constant-initialized, it is also ready before static objects in other source
// files are built from it.
const char* const kSignUp = kSignedUp.data();

// Returns the first match as a pointer into `trace`, so the vector must outlive the result and
// stay unchanged meanwhile. An empty `name` also matches records that lack a textual name or
// value, because TextAt gives an empty string for them. Records must be JSON objects, as value()
// throws on anything else.
const json* Find(const std::vector<json>& trace, const std::string& kind, const std::string& name,
                 const std::string& action) {
  for (auto& r : trace)
    if (r.value("kind", "") == kind && (TextAt(r, "name") == name || TextAt(r, "value") == name) &&
        (action.empty() || r.value("action", "") == action))
      return &r;
  return nullptr;
}

// Safe to call on a temporary such as Trace(), since the pointer from Find is compared before the
// temporary dies.
bool Has(const std::vector<json>& trace, const std::string& kind, const std::string& name, const std::string& action) {
  return Find(trace, kind, name, action) != nullptr;
}

std::vector<json> All(const std::vector<json>& trace, const std::string& kind) {
  std::vector<json> found;
  for (auto& r : trace)
    if (r.value("kind", "") == kind) found.push_back(r);
  return found;
}

std::vector<json> Requests(const std::vector<json>& trace, const std::string& urlEnd) {
  std::vector<json> found;
  for (auto& r : trace)
    if (r.value("kind", "") == "request" && r.value("url", "").ends_with(urlEnd)) found.push_back(r);
  return found;
}

std::vector<json> RequestsContaining(const std::vector<json>& trace, const std::string& part) {
  std::vector<json> found;
  for (auto& r : trace)
    if (r.value("kind", "") == "request" && r.value("url", "").find(part) != std::string::npos) found.push_back(r);
  return found;
}

// A file that does not exist reads as an empty string, so polling for output may begin before the
// run has created it.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A path a'b becomes 'a'\''b', which the shell reads back as one word.
std::string Quote(const fs::path& p) {
  // Single quotes for the shell; a quote inside the path closes, escapes and reopens.
  std::string out = "'";
  for (char c : p.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

fs::path FreshFolder(const std::string& prefix) {
  std::random_device rd;
  fs::path dir = fs::temp_directory_path() / (prefix + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(dir);
  return dir;
}

// A missing file gives an empty list.
std::vector<json> ReadRecords(const fs::path& file) {
  std::vector<json> records;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    // The non-throwing parse lets a live trace be polled: a record caught half written is dropped
    // this time and read whole on a later pass.
    auto j = json::parse(line, nullptr, false);
    if (!j.is_discarded()) records.push_back(std::move(j));
  }
  return records;
}

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The condition is tested before the first sleep, so one that already holds costs no delay. The 20
// s count only the sleeps (400 times 50 ms); time spent inside `done` comes on top.
bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 400; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Members are initialized in declaration order, with _pipe last, so the redirection must use _out:
// the parameter `out` has already been moved from. Mode "w" connects the pipe to the command's
// standard input. When popen fails _pipe is null, so check started() before sending.
Session::Session(const std::string& command, fs::path trace, fs::path out, fs::path err)
    : _trace(std::move(trace)),
      _out(std::move(out)),
      _err(std::move(err)),
      _pipe(popen((command + " >" + Quote(_out)).c_str(), "w")) {}

Session::~Session() {
  if (_pipe) Close();
}

void Session::Send(const std::string& lines) {
  std::fputs(lines.c_str(), _pipe);
  // Without the flush the lines could sit in this process's buffer while the test waits for their
  // effect.
  std::fflush(_pipe);
}

bool Session::WaitFor(const std::string& kind, const std::string& name, const std::string& action) const {
  return WaitUntil([&] { return Has(Trace(), kind, name, action); });
}

bool Session::WaitForOutput(const std::string& text) const {
  return WaitUntil([&] { return Output().find(text) != std::string::npos; });
}

int Session::Close() {
  const int status = pclose(_pipe);
  // Clearing the pointer keeps the destructor from closing the pipe a second time. Close itself
  // expects an open pipe.
  _pipe = nullptr;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void CompanionRun::SetUpTestSuite() {
  // The seed goes one level below the fresh folder so that the quiet copy can sit beside it, and
  // removing the parent clears both.
  _content = new fs::path(FreshFolder("companion-seed-") / "content");
  const std::string command = std::string(COMPANION_SEED_SCRIPT " ") + Quote(*_content) + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "the seed script failed";
  // Reached only when the seed script succeeded, as the assertion returns from this function; the
  // teardown then deletes a null _quietContent, which does nothing.
  _quietContent = new fs::path(_content->parent_path() / "quiet");
  fs::copy(*_content, *_quietContent, fs::copy_options::recursive);
  std::ofstream(*_quietContent / "lists" / "notifications.json") << "[]\n";
}

void CompanionRun::TearDownTestSuite() {
  std::error_code ignored;
  fs::remove_all(_content->parent_path(), ignored);
  delete _content;
  _content = nullptr;
  delete _quietContent;
  _quietContent = nullptr;
}

void CompanionRun::TearDown() {
  // The server keeps its data under _folder, so it is stopped before that folder is removed.
  StopServer();
  std::error_code ignored;
  // A failed test keeps its folder (scenarios, traces, stderr) for a look.
  if (!HasFailure() && !std::getenv("KEEP"))
    fs::remove_all(_folder, ignored);
  else
    std::fprintf(stderr, "kept the run folder %s\n", _folder.c_str());
}

void CompanionRun::StartServer(const std::function<void(devserver::ServerOptions&)>& adjust) {
  devserver::ServerOptions o;
  // The same folder serves every start within a test, so a server started again finds the data
  // directory of the one before.
  o.dataDir = _folder / "server";
  o.contentDir = withNotifications ? *_content : *_quietContent;
  o.passwordIterations = 1000;
  // Applied after the defaults, so a test can override each of them.
  if (adjust) adjust(o);
  _server = std::make_unique<devserver::Server>(o);
  _server->Start();
  WriteConfig(_server->AppConfig());
}

void CompanionRun::WriteConfig(const json& config) {
  _config = config;
  std::ofstream(_folder / "app.json") << _config.dump();
}

void CompanionRun::StopServer() {
  if (_server) _server->Stop();
}

// Only paths are quoted. `env`, `launcher` and `args` reach the shell as written, so they can hold
// several words, and a value with spaces needs its own quotes. A launcher takes the place of the
// time-out, so timeoutSeconds then has no effect. Callers may append options after the stderr
// redirection, because the shell accepts redirections anywhere in a simple command.
std::string CompanionRun::Command(const RunOptions& o, const fs::path& trace, const fs::path& err) const {
  std::string command = o.env.empty() ? std::string() : o.env + " ";
  command += o.launcher.empty() ? "timeout -s KILL " + std::to_string(o.timeoutSeconds) : o.launcher;
  return command + " " + Quote(o.exe.empty() ? fs::path(kCompanionExe) : o.exe) + " --config " +
         Quote(_folder / "app.json") + " --data-dir " + Quote(o.dataDir.empty() ? DataDir() : o.dataDir) +
         " --fps 120 --trace " + Quote(trace) + " " + o.args + " 2>" + Quote(err);
}

RunResult CompanionRun::RunScript(const std::string& script, const std::string& extraArgs, int timeoutSeconds) {
  return RunScriptWith(script, {.args = extraArgs, .timeoutSeconds = timeoutSeconds});
}

RunResult CompanionRun::RunScriptWith(const std::string& script, const RunOptions& options) {
  // The counter is shared with StartSession, so a script run followed by a session uses trace-1
  // and then trace-2, and neither overwrites the other.
  const std::string n = std::to_string(++_runs);
  const fs::path file = _folder / ("scenario-" + n + ".txt");
  const fs::path trace = _folder / ("trace-" + n + ".jsonl");
  const fs::path err = _folder / ("stderr-" + n + ".txt");
  // The temporary stream closes at the end of this statement, so the scenario is fully on disk
  // before the run opens it.
  std::ofstream(file) << script;
  RunResult r;
  r.code = Shell(Command(options, trace, err) + " --script " + Quote(file) + " >/dev/null");
  // Shell returns only after the command has ended, so these files are read once the run is over.
  r.trace = ReadRecords(trace);
  r.traceText = ReadAll(trace);
  r.err = ReadAll(err);
  return r;
}

std::unique_ptr<Session> CompanionRun::StartSession(const RunOptions& options) {
  const std::string n = std::to_string(++_runs);
  const fs::path trace = _folder / ("trace-" + n + ".jsonl");
  const fs::path out = _folder / ("stdout-" + n + ".txt");
  const fs::path err = _folder / ("stderr-" + n + ".txt");
  return std::make_unique<Session>(Command(options, trace, err), trace, out, err);
}

// Needs a server from StartServer, though it may be stopped by now, since StopServer keeps the
// object.
std::string CompanionRun::OutboxPin() const {
  // Mail files are named by the millisecond they were written, so the newest sorts last.
  fs::path newest;
  for (auto& e : fs::directory_iterator(_server->OutboxDir()))
    if (e.path().filename().string().ends_with("-restore-pin.json") && (newest.empty() || e.path() > newest))
      newest = e.path();
  if (newest.empty()) return {};
  std::ifstream in(newest);
  return json::parse(in).value("pin", std::string());
}

}  // namespace e2e

#include "e2e/companion_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace e2e {

const char* const kSignUp = R"(until view Onboarding
press Canvas/Onboarding/Next
until view Registrate
type Canvas/Registrate/Username ivan_petrov
type Canvas/Registrate/Email ivan.petrov@mail.ru
type Canvas/Registrate/Password Zv3zdочка-42
press Canvas/Registrate/SignUp
until event RegistrationSuccess
until status Authorize
)";

namespace {

// A member's text; a number or a missing member reads as empty (a prefs record's value may be a number).
std::string TextAt(const json& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

const json* Find(const std::vector<json>& trace, const std::string& kind, const std::string& name,
                 const std::string& action) {
  for (auto& r : trace)
    if (r.value("kind", "") == kind && (TextAt(r, "name") == name || TextAt(r, "value") == name) &&
        (action.empty() || r.value("action", "") == action))
      return &r;
  return nullptr;
}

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

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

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

namespace {

std::vector<json> ReadTrace(const fs::path& file) {
  std::vector<json> records;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    auto j = json::parse(line, nullptr, false);
    if (!j.is_discarded()) records.push_back(std::move(j));
  }
  return records;
}

}  // namespace

void CompanionRun::SetUpTestSuite() {
  _content = new fs::path(FreshFolder("companion-seed-") / "content");
  const std::string command = std::string(COMPANION_SEED_SCRIPT " ") + Quote(*_content) + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "the seed script failed";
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
  StopServer();
  std::error_code ignored;
  // A failed test keeps its folder (scenarios, traces, stderr) for a look.
  if (!HasFailure())
    fs::remove_all(_folder, ignored);
  else
    std::fprintf(stderr, "kept the run folder %s\n", _folder.c_str());
}

void CompanionRun::StartServer(const std::function<void(devserver::ServerOptions&)>& adjust) {
  devserver::ServerOptions o;
  o.dataDir = _folder / "server";
  o.contentDir = withNotifications ? *_content : *_quietContent;
  o.passwordIterations = 1000;
  if (adjust) adjust(o);
  _server = std::make_unique<devserver::Server>(o);
  _server->Start();
  _config = _server->AppConfig();
  std::ofstream(_folder / "app.json") << _config.dump();
}

void CompanionRun::StopServer() {
  if (_server) _server->Stop();
}

RunResult CompanionRun::RunScript(const std::string& script, const std::string& extraArgs, int timeoutSeconds) {
  const int n = ++_runs;
  const fs::path file = _folder / ("scenario-" + std::to_string(n) + ".txt");
  const fs::path trace = _folder / ("trace-" + std::to_string(n) + ".jsonl");
  const fs::path err = _folder / ("stderr-" + std::to_string(n) + ".txt");
  std::ofstream(file) << script;
  const std::string command = "timeout -s KILL " + std::to_string(timeoutSeconds) + " " + Quote(COMPANION_EXE) +
                              " --config " + Quote(_folder / "app.json") + " --data-dir " + Quote(DataDir()) +
                              " --fps 120 --trace " + Quote(trace) + " " + extraArgs + " --script " + Quote(file) +
                              " 2>" + Quote(err) + " >/dev/null";
  RunResult r;
  const int status = std::system(command.c_str());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.trace = ReadTrace(trace);
  r.traceText = ReadAll(trace);
  r.err = ReadAll(err);
  return r;
}

}  // namespace e2e

// A fixture for end-to-end tests of the companion executable: a reference server on loopback with
// the seed's content (packed once per test program), a fresh data folder per test, and scenario
// runs whose trace is read back as records.
#pragma once

#include <gtest/gtest.h>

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

struct RunResult {
  int code = -1;            // the executable's exit status, -1 when it was killed
  std::vector<json> trace;  // one record per trace line
  std::string traceText;    // the trace as written, for searches such as secrets
  std::string err;          // what the run wrote to stderr
};

// Signs a fresh install up through onboarding and the registration form, then stays in the run:
// append the lines of the test and end with "quit".
extern const char* const kSignUp;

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
std::string Quote(const fs::path& p);
fs::path FreshFolder(const std::string& prefix = "companion-e2e-");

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

  // Runs the executable with `script` (and extra command-line options) against the server; each
  // run is bounded by a killing time-out, and scenarios bound their own waits.
  RunResult RunScript(const std::string& script, const std::string& extraArgs = {}, int timeoutSeconds = 90);

  devserver::Server& Server() { return *_server; }
  const json& Config() const { return _config; }
  const fs::path& Folder() const { return _folder; }
  fs::path DataDir() const { return _folder / "data"; }
  static const fs::path& SeedContent() { return *_content; }

 private:
  static inline fs::path* _content = nullptr;
  static inline fs::path* _quietContent = nullptr;  // the seed with an empty notification list
  fs::path _folder = FreshFolder();
  std::unique_ptr<devserver::Server> _server;
  json _config;
  int _runs = 0;
};

}  // namespace e2e

/*
 * Checks how settings are loaded, validated and kept out of the log. Loading starts from built-in
 * defaults, lays a JSON file over them and then the environment variables; validation returns a
 * list of problems, which is empty for a usable configuration. The fixture clears the variable of
 * every listed setting before and after each test, so neither the machine's environment nor an
 * earlier test shows through.
 */
#include "runtime/config/config.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/engine/debug.h"
#include "runtime/log/log_setup.h"
#include "tests/support/https/test_certificates.h"
#include "tests/support/world/test_world.h"

using runtime::Config;
using runtime::ConfigError;

namespace {

const std::string kSecret = "A1q9C8e3N2s5Z7m2D2h7G2w0N8a7R3t0H6y2U4y1L";  // 41 letters and digits

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart. Nothing is created
    // here: a test that needs the file writes it.
    _file = std::filesystem::temp_directory_path() / ("h3config_" + std::to_string(::getpid()) + ".json");
    for (const auto& f : runtime::ConfigFields()) ClearVariable(f.name);
  }
  void TearDown() override {
    for (const auto& f : runtime::ConfigFields()) ClearVariable(f.name);
    std::filesystem::remove(_file);
  }
  // The variable is the prefix plus the name in capitals, so api_host becomes COMPANION_API_HOST.
  // The cast to unsigned char is needed because toupper is undefined for negative values.
  static void ClearVariable(std::string_view name) {
    std::string v = "COMPANION_";
    for (char c : name) v += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ::unsetenv(v.c_str());
  }
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // next call loads it. An earlier text is replaced.
  void Write(const std::string& text) { std::ofstream(_file) << text; }
  // The smallest configuration without problems. Tests break one field of it at a time, so its
  // values must keep to the formats: the salt has 24 characters and the initial vector 16.
  static Config Complete() {
    Config c;
    c.api_host = "api.example.test";
    c.content_base_url = "https://storage.example.test";
    c.client_secret = kSecret;
    c.pass_phrase = "phrase of the settings";
    c.salt_text = "c2FsdHNhbHRzYWx0c2FsdA==";
    c.init_vector = "0123456789abcdef";
    c.data_dir = "/tmp/data";
    return c;
  }
  std::filesystem::path _file;
  testkit::TestWorld tw;  // the secrets registered here end with it
};

TEST_F(ConfigTest, FileThenEnvironment) {
  Write(R"({"api_host":"file.host","client_secret":"from-file","data_dir":"/d","admin_username":"adm"})");
  ::setenv("COMPANION_API_HOST", "env.host:8443", 1);
  ::setenv("COMPANION_DEMO_PASSWORD", "123456", 1);
  ::setenv("COMPANION_DATA_DIR", "", 1);  // empty does not override
  // The host is in both places and the environment wins. The empty variable leaves "/d" from the
  // file, and the demo password comes from the environment alone.
  const Config c = runtime::LoadConfig(_file);
  EXPECT_EQ(c.api_host, "env.host:8443");
  EXPECT_EQ(c.client_secret, "from-file");
  EXPECT_EQ(c.demo_password, "123456");
  EXPECT_EQ(c.data_dir, "/d");
  EXPECT_EQ(c.admin_username, "adm");
  // Neither the file nor the environment sets these two, so they show the defaults; the pass
  // phrase has none and stays empty.
  EXPECT_EQ(c.client_id, "qpulbr_dcczbk");
  EXPECT_EQ(c.app_version, COMPANION_VERSION);
  EXPECT_TRUE(c.pass_phrase.empty());
}

TEST_F(ConfigTest, RepeatedKeyTakesItsLastValue) {
  Write(R"({"api_host":"first.host","data_dir":"/d","api_host":"last.host"})");
  EXPECT_EQ(runtime::LoadConfig(_file).api_host, "last.host");
}

TEST_F(ConfigTest, NoFileMeansDefaultsAndEnvironmentOnly) {
  ::setenv("COMPANION_CLIENT_ID", "other_id", 1);
  // An empty path means that no file is wanted. A path to a file that does not exist is an error
  // instead, as BadFilesAreClearErrors checks.
  const Config c = runtime::LoadConfig({});
  EXPECT_EQ(c.client_id, "other_id");
  for (const auto& f : runtime::ConfigFields()) {
    // The field list holds pointers to members, so a secret setting added to it later is checked
    // here without a change.
    if (f.secret) { EXPECT_TRUE((c.*(f.member)).empty()) << f.name << " has a default"; }
  }
}

TEST_F(ConfigTest, BadFilesAreClearErrors) {
  using namespace std::string_literals;
  // In turn: broken syntax, a top level that is no object, a value of the wrong type, an unknown
  // key, a number too large for a double, and bytes after the closing brace. The last two are
  // built as std::string because a plain C string would end at the zero byte and hide what
  // follows.
  const std::string bad[] = {"{not json",
                             "[1,2]",
                             R"({"api_host":5})",
                             R"({"api_hots":"x"})",
                             R"({"api_host":1e400})",
                             R"({"api_host":"a"})"s + '\0' + R"({"api_hots":"x"})",
                             R"({"api_host":"a"})"s + '\0'};
  for (const std::string& text : bad) {
    Write(text);
    EXPECT_THROW(runtime::LoadConfig(_file), ConfigError) << text;
  }
  std::filesystem::remove(_file);
  try {
    runtime::LoadConfig(_file);
    // Reaching this line means that the missing file was accepted. The error must name the path,
    // so that a reader of it knows which file to look for.
    FAIL();
  } catch (const ConfigError& e) { EXPECT_NE(std::string(e.what()).find(_file.string()), std::string::npos); }
}

TEST_F(ConfigTest, ValidationListsWhatIsMissingOrMalformed) {
  EXPECT_TRUE(runtime::ValidateConfig(Complete()).empty());

  const auto problems = runtime::ValidateConfig(Config{});
  // A problem counts only if it starts with the setting's name; a mention further on in the text
  // does not.
  auto mentions = [&](std::string_view what) {
    return std::any_of(problems.begin(), problems.end(), [&](const std::string& p) { return p.find(what) == 0; });
  };
  for (const char* name :
       {"api_host", "content_base_url", "client_secret", "pass_phrase", "salt_text", "init_vector", "data_dir"}) {
    EXPECT_TRUE(mentions(name)) << name;
  }
  EXPECT_FALSE(mentions("client_id"));
  EXPECT_FALSE(mentions("admin_password"));
  // With the seven names found above, this count proves that nothing else is reported.
  EXPECT_EQ(problems.size(), 7u);

  // Lambdas without captures convert to plain function pointers, so each case can carry its own
  // change.
  struct Case {
    void (*change)(Config&);
    const char* problem;
  };
  // Most values miss the format in one respect only. The salt, for example, has the right 24
  // characters but uses "*", which is not in the base64 alphabet, and the initial vector is one
  // character short of 16.
  const Case cases[] = {
      {[](Config& c) { c.api_host = "https://api"; }, "api_host"},
      {[](Config& c) { c.content_base_url = "storage.example"; }, "content_base_url"},
      {[](Config& c) { c.client_secret = "short"; }, "client_secret"},
      {[](Config& c) { c.client_secret.back() = '-'; }, "client_secret"},
      {[](Config& c) { c.salt_text = "not*base64*salt*text*24c"; }, "salt_text"},
      {[](Config& c) { c.init_vector = "0123456789abcde"; }, "init_vector"},
      {[](Config& c) { c.ca_file = "/no/such/ca.pem"; }, "ca_file"},
      {[](Config& c) { c.app_version.clear(); }, "app_version"},
  };
  for (const auto& k : cases) {
    Config c = Complete();
    k.change(c);
    const auto found = runtime::ValidateConfig(c);
    // Exactly one problem: a broken field must not cause complaints about the others.
    ASSERT_EQ(found.size(), 1u) << k.problem;
    EXPECT_EQ(found[0].find(k.problem), 0u) << found[0];
  }
}

TEST_F(ConfigTest, ACaFileMustHoldACertificate) {
  const auto folder = std::filesystem::temp_directory_path() / ("h3config_ca_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  testkit::TestCertificates certificates(folder, {"DNS:localhost"});
  auto problems = [](const std::filesystem::path& file) {
    Config c = Complete();
    c.ca_file = file.string();
    return runtime::ValidateConfig(c);
  };
  EXPECT_TRUE(problems(certificates.caFile()).empty());
  // A bundle whose first certificate follows other text still counts.
  std::ofstream(folder / "bundle.pem") << "# local CA\n" << std::ifstream(certificates.caFile()).rdbuf();
  EXPECT_TRUE(problems(folder / "bundle.pem").empty());

  std::ofstream(folder / "empty.pem");
  std::ofstream(folder / "text.pem") << "not a certificate\n";
  std::ofstream(folder / "cut.pem") << "-----BEGIN CERTIFICATE-----\nMIIB\n";
  // The key file is valid PEM but holds no certificate, so finding a PEM block is not enough. The
  // cut file has the opening line of a certificate but no end.
  for (const auto& file : {folder / "empty.pem", folder / "text.pem", folder / "cut.pem", certificates.keyFile()}) {
    const auto found = problems(file);
    ASSERT_EQ(found.size(), 1u) << file;
    EXPECT_EQ(found[0], "ca_file " + file.string() + " holds no PEM certificate");
  }
  std::filesystem::remove_all(folder);
}

TEST_F(ConfigTest, SecretsNeverReachTheLog) {
  runtime::ConfigureLog({.console = false});
  Config c = Complete();
  c.admin_password = "admin-pass";
  c.demo_password = "654321";
  // Registration has to come before the log call, since it is what makes these values known to the
  // log.
  runtime::RegisterConfigSecrets(c);
  std::string seen;
  // The listener writes to a local string by reference, so it is removed before the test ends.
  const int id = engine::Debug::AddListener([&](engine::LogLevel, const std::string& t) { seen += t; });
  engine::Debug::Log("values " + c.client_secret + " " + c.pass_phrase + " " + c.salt_text + " " + c.init_vector + " " +
                     c.admin_password + " " + c.demo_password + " host " + c.api_host);
  engine::Debug::RemoveListener(id);
  // Six values are masked, while the host, which is no secret, stays readable.
  EXPECT_EQ(seen, "values *** *** *** *** *** *** host api.example.test");
}

}  // namespace

/*
 * Gives the account tests a base fixture that prepares settings, popups, analytics and server
 * answers, then lets a test inspect what the account did. A test queues replies with Script and,
 * if needed, plants a sign-in with StoreUser before it calls StartAccount, which steps the world
 * at once. Each request then reaches Answer through the handler set in the constructor. The script
 * map is shared by the test and that handler, so both sides take the same mutex.
 */
#pragma once
// The network fixture with the encrypted settings configured, a fresh settings store, the
// account's popups, recorded analytics events, and a scripted server whose answers per
// (method, path) are taken in order, the last one repeating.
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/account/account.h"
#include "app/network/player_prefs_encrypter.h"
#include "platform/engine/player_prefs.h"
#include "platform/push_analytics.h"
#include "tests/app/network/net_test_kit.h"

namespace accounttest {

inline constexpr const char* kPassPhrase = "Pq7Rs2Tu9W";
inline constexpr const char* kSalt = "c2FsdHNhbHRzYWx0c2FsdA==";
inline constexpr const char* kInitVector = "Iv16BytesVector!";

inline constexpr const char* kAccountPopups = R"({"popups": [
  {"name": "LevelUp", "labels": ["M"], "showDuration": 0.01, "hideDuration": 0.01},
  {"name": "BanAccount", "labels": [], "showDuration": 0.01, "hideDuration": 0.01}
]})";

// Keeps just the event name from either overload, so a test can check names and their order but
// not the parameter or value sent along.
class RecordingAnalytics : public analytics::IAnalytics {
 public:
  std::vector<std::string> events;
  void LogEvent(const std::string& name) override { events.push_back(name); }
  void LogEvent(const std::string& name, const std::string&, int64_t) override { events.push_back(name); }
};

// A server user as the reference server writes it (lower-case keys).
inline std::string UserJson(int level, int leaderboard = 5, const std::string& username = "ivan") {
  // The user name is spliced in unescaped, so it must hold no quote or backslash. The collections
  // value is a string that itself contains JSON text, hence the doubled escaping. The points give
  // round progress figures: 550 lies 450 into the 900 between 100 and 1000.
  return R"({"username":")" + username +
         R"(","email":"ivan@пример.рф","avatar":"2","cardNo":"","status":1,)"
         R"("info":"","currenciesRegards":4,"collections":"[\"a\",\"b\"]","leaderboardPosition":)" +
         std::to_string(leaderboard) + R"(,"emailconfirmed":1,"level":)" + std::to_string(level) +
         R"(,"mood":7,"prevLevelPoints":100,"nextLevelPoints":1000,"currencies":{"point":550,"stickers":3}})";
}

inline std::string TokenJson(const std::string& access, const std::string& refresh) {
  return R"({"access_token":")" + access + R"(","token_type":"Bearer","expires_in":3600,"refresh_token":")" + refresh +
         R"("})";
}

class AccountFixture : public nettest::NetFixture {
 protected:
  using Account = TesmarGroup::Network::Account;
  using Encrypter = TesmarGroup::Utiles::PlayerPrefsEncrypter;

  AccountFixture() {
    EXPECT_TRUE(ui::PopupDatabase::LoadJson(kAccountPopups));
    Encrypter::passPhrase = kPassPhrase;
    Encrypter::saltValue = kSalt;
    Encrypter::initVector = kInitVector;
    analytics::Analytics::Set(&recorder);
    server.SetHandler([this](const testkit::RecordedRequest& request) { return Answer(request); });
  }
  ~AccountFixture() override {
    server.SetHandler({});  // it reads this fixture's script, which goes first
  }

  // Answers for one route, in order; the last repeats.
  void Script(const std::string& method, const std::string& path, std::vector<testkit::ScriptedResponse> answers) {
    // The handler may be answering a request while a test rescripts the route. Assigning a new
    // queue also drops whatever answers the old one still held.
    std::lock_guard lock(_scriptMutex);
    _script[{method, path}] = std::deque<testkit::ScriptedResponse>(answers.begin(), answers.end());
  }

  std::vector<testkit::RecordedRequest> RequestsTo(const std::string& method, const std::string& path) const {
    std::vector<testkit::RecordedRequest> out;
    for (auto& r : server.Requests())
      if (r.method == method && r.path == path) out.push_back(r);
    return out;
  }

  // A stored sign-in as an earlier run leaves it.
  void StoreUser(const std::string& username, bool withToken) {
    // Writes three fields only; a profile read from this record keeps its defaults for the rest.
    // The profile is encrypted with the fixed salt, while the token below is saved under the user
    // name.
    Encrypter::SetString("UserInformation", R"({"Username":")" + username + R"(","Avatar":"1","Level":2})", kSalt);
    if (withToken)
      TesmarGroup::Network::BearerToken("stored-access", "Bearer", 3600, "stored-refresh").SaveInformation(username);
  }

  Account* StartAccount() {
    auto* go = engine::GameObject::Create("Account");
    Account* account = go->AddComponent<Account>();
    tw.Step();
    return account;
  }

  size_t PopupCount(const std::string& prefix) const {
    size_t n = 0;
    for (auto& p : popups)
      if (p.rfind(prefix, 0) == 0) ++n;
    return n;
  }

  RecordingAnalytics recorder;

 private:
  testkit::ScriptedResponse Answer(const testkit::RecordedRequest& request) {
    std::lock_guard lock(_scriptMutex);
    auto it = _script.find({request.method, request.path});
    // A route that was never scripted, or was scripted with an empty list, gets a 404 with an
    // empty object.
    if (it == _script.end() || it->second.empty()) return {.status = 404, .body = "{}"};
    testkit::ScriptedResponse answer = it->second.front();
    // The last answer is never removed. With 401 and 200 queued, the first request gets 401 and
    // the second and later ones get 200.
    if (it->second.size() > 1) it->second.pop_front();
    return answer;
  }

  std::mutex _scriptMutex;
  std::map<std::pair<std::string, std::string>, std::deque<testkit::ScriptedResponse>> _script;
};

}  // namespace accounttest

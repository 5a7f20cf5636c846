#pragma once
// A world for the account screens: web transport aimed at an HTTPS server (a scripted loopback
// one, or the reference server), the real account singleton in the scene, the popups the screens
// raise, and records of UI game events, popups, analytics events and log lines.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/account/account.h"
#include "app/network/internet_connection.h"
#include "app/network/network_constant.h"
#include "app/network/player_prefs_encrypter.h"
#include "platform/engine/debug.h"
#include "platform/engine/player_prefs.h"
#include "platform/push_analytics.h"
#include "platform/ui_views.h"
#include "runtime/web/web_transport.h"
#include "tests/support/https/https_server.h"
#include "tests/support/world/test_world.h"

namespace screentest {

inline constexpr const char* kClientSecret = "Vb7Nq2Lx9Tr4Kw1Zs8Hy3Pm6Jd0Fg5Ce";
inline constexpr const char* kClientId = "qpulbr_dcczbk";

inline constexpr const char* kPopups = R"({"popups": [
  {"name": "TextOkeyPopup", "labels": ["T", "M"], "showDuration": 0.05, "hideDuration": 0.05},
  {"name": "LoaderPopup", "labels": ["M"], "showDuration": 0.05, "hideDuration": 0.05},
  {"name": "PopupProcessing", "labels": ["M"], "showDuration": 0.05, "hideDuration": 0.05},
  {"name": "СonfirmationMail", "labels": ["M"], "showDuration": 0.05, "hideDuration": 0.05},
  {"name": "SendConfirmedEmail", "labels": [], "showDuration": 0.05, "hideDuration": 0.05}
]})";

class RecordedAnalytics final : public analytics::IAnalytics {
 public:
  void LogEvent(const std::string& name) override { events.push_back(name); }
  void LogEvent(const std::string& name, const std::string&, int64_t) override { events.push_back(name); }
  std::vector<std::string> events;
};

// The server side of a world: where the API lives and which CA signs it.
struct ServerEndpoint {
  std::string apiHost;
  std::string caFile;
};

class ScreensWorld : public ::testing::Test {
 protected:
  using Account = TesmarGroup::Network::Account;

  explicit ScreensWorld(const ServerEndpoint& endpoint) : transport({.caFile = endpoint.caFile}) {
    runtime::WebTransport::SetCurrent(&transport);
    tw.world().AddPump([this] { transport.Pump(); });
    tw.LoadEmptyScene("Screens");
    tw.SetOnline(true);
    EXPECT_TRUE(ui::PopupDatabase::LoadJson(kPopups));
    ui::Popups::Notifications().Subscribe([this](const ui::PopupNotification& n) {
      std::string line = n.name;
      for (auto& t : n.texts) line += "|" + t;
      if (n.kind == ui::kShow) popups.push_back(line);
      if (n.kind == ui::kHidden) hidden.push_back(n.name);
    });
    ui::GameEvents::Sent().Subscribe([this](const std::string& e) { gameEvents.push_back(e); });
    engine::Debug::AddListener([this](engine::LogLevel, const std::string& text) { log.push_back(text); });
    using TesmarGroup::Network::NetworkConstant;
    NetworkConstant::DOMEN = endpoint.apiHost;
    NetworkConstant::CLIENT_ID = kClientId;
    NetworkConstant::SetClientSecret(kClientSecret);
    NetworkConstant::RESPONSE_TIME = 10000;
    TesmarGroup::Utiles::PlayerPrefsEncrypter::passPhrase = "screens-test-pass-phrase";
    TesmarGroup::Utiles::PlayerPrefsEncrypter::saltValue = "screens-test-salt-24-chr";
    TesmarGroup::Utiles::PlayerPrefsEncrypter::initVector = "0123456789abcdef";
    TesmarGroup::Utiles::InternetConnection::Init();
    analytics::Analytics::Set(&analyticsEvents);
  }

  // The account singleton in the scene, started (with nothing stored: NonAuthorize).
  void StartAccount() {
    account = engine::GameObject::Create("Account")->AddComponent<Account>();
    tw.Step();
  }

  // Built inactive so that fields are set before the component wakes, like design-time content.
  template <class T>
  T* Screen(const char* name = "Screen") {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->SetActive(false);
    return go->AddComponent<T>();
  }
  static void Wake(engine::Component* c) { c->gameObject()->SetActive(true); }

  engine::InputField* Field(const char* name, std::string text = {}) {
    auto* f = engine::GameObject::Create(name)->AddComponent<engine::InputField>();
    f->SetTextWithoutNotify(std::move(text));
    return f;
  }
  engine::Text* Label(const char* name) { return engine::GameObject::Create(name)->AddComponent<engine::Text>(); }
  static bool Shown(const engine::Component* c) { return c->gameObject()->activeSelf(); }

  // Frames with a little real time each, so the server's answers arrive; bounded.
  bool Run(const std::function<bool()>& done, int maxFrames = 3000) { return tw.StepUntilAnswered(done, maxFrames); }
  void Settle(int frames = 30) {
    for (int i = 0; i < frames; ++i) {
      tw.Step();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }

  bool Logged(const std::string& line) const {
    for (auto& l : log)
      if (l == line) return true;
    return false;
  }
  bool Sent(const std::string& event) const {
    for (auto& e : gameEvents)
      if (e == event) return true;
    return false;
  }
  // Popups that are showing or visible now, by name.
  static std::vector<std::string> OpenPopups() {
    std::vector<std::string> names;
    for (auto* p : ui::Popups::visible()) names.push_back(p->popupName);
    return names;
  }

  // The records and services outlive the engine that writes to them.
  std::vector<std::string> popups;  // "Name|label|label" at every show
  std::vector<std::string> hidden;
  std::vector<std::string> gameEvents;
  std::vector<std::string> log;
  RecordedAnalytics analyticsEvents;
  testkit::TestWorld tw{1.0 / 60.0};
  runtime::WebTransport transport;
  Account* account = nullptr;
};

// The loopback server that answers from each test's script.
struct LoopbackServer {
  testkit::HttpsServer server;
  ServerEndpoint Endpoint() const { return {"127.0.0.1:" + std::to_string(server.port()), server.caFile()}; }
};

class ScreensFixture : public LoopbackServer, public ScreensWorld {
 protected:
  ScreensFixture() : ScreensWorld(Endpoint()) { StartAccount(); }

  // Runs until `count` requests have been answered and a few frames more for their results.
  bool RunRequests(size_t count) {
    bool ok = Run([&] { return server.RequestCount() >= count; });
    Settle();
    return ok;
  }
};

// Form fields of an urlencoded body, decoded, in their order.
using testkit::DecodeForm;

}  // namespace screentest

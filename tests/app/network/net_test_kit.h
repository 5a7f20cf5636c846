#pragma once
// A world with a web transport pointed at a loopback HTTPS server, the network constants
// aimed at it, a scripted account, popups and a captured log.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/network/account_access.h"
#include "app/network/internet_connection.h"
#include "app/network/network_constant.h"
#include "platform/engine/debug.h"
#include "platform/ui_views.h"
#include "runtime/content/content_settings.h"
#include "runtime/web/web_transport.h"
#include "tests/support/https/https_server.h"
#include "tests/support/world/test_world.h"

namespace nettest {

inline constexpr const char* kClientSecret = "Zq2XlZ5cB3aB7bN4dR1aH4uW2vD2rW2cGqHiInEmP";  // 41 characters
inline constexpr const char* kClientId = "qpulbr_dcczbk";

// Status and token are set independently, which allows states such as an old token under
// NonAuthorize. GetBearerToken points into this object, so a later sign-in or refresh changes what
// the pointer shows.
class FakeAccount : public TesmarGroup::Network::IAccountAccess {
 public:
  AccountStatus status = AccountStatus::None;
  std::optional<TesmarGroup::Network::BearerToken> token;
  std::string refreshedAccess = "fresh-access-token-2";
  int refreshes = 0;

  AccountStatus GetAccountStatus() const override { return status; }
  void SetAccountStatus(AccountStatus s) override { status = s; }
  const TesmarGroup::Network::BearerToken* GetBearerToken() const override { return token ? &*token : nullptr; }
  // The call is counted at once but the token changes a frame later, so a caller that does not
  // wait for the task still sends the old token. The status is left as it was.
  engine::Task<void> UpdateBearerToken() override {
    ++refreshes;
    co_await engine::NextFrame();
    token = TesmarGroup::Network::BearerToken(refreshedAccess, "bearer", 3600, "refresh-2");
  }
  void SignIn(AccountStatus s, std::string access = "old-access-token-1") {
    status = s;
    token = TesmarGroup::Network::BearerToken(std::move(access), "bearer", 3600, "refresh-1");
  }
};

inline constexpr const char* kPopups = R"({"popups": [
  {"name": "TextOkeyPopup", "labels": ["T", "M"], "showDuration": 0.05, "hideDuration": 0.05},
  {"name": "UpdateApp", "labels": [], "showDuration": 0.05, "hideDuration": 0.05}
]})";

class NetFixture : public ::testing::Test {
 protected:
  NetFixture() {
    runtime::WebTransport::SetCurrent(&transport);
    tw.world().AddPump([this] { transport.Pump(); });
    tw.LoadEmptyScene("Boot");
    tw.SetOnline(true);
    EXPECT_TRUE(ui::PopupDatabase::LoadJson(kPopups));
    ui::Popups::Notifications().Subscribe([this](const ui::PopupNotification& n) {
      if (n.kind == ui::kShow) {
        std::string line = n.name;
        // Name and texts are joined with "|", so one string comparison covers the popup, its texts
        // and their order.
        for (auto& t : n.texts) line += "|" + t;
        popups.push_back(line);
      }
    });
    engine::Debug::AddListener([this](engine::LogLevel, const std::string& text) { log.push_back(text); });
    TesmarGroup::Network::NetworkConstant::DOMEN = "127.0.0.1:" + std::to_string(server.port());
    TesmarGroup::Network::NetworkConstant::CLIENT_ID = kClientId;
    TesmarGroup::Network::NetworkConstant::SetClientSecret(kClientSecret);
    // Milliseconds. Tests that lower this limit rely on it being put back here for the next one.
    TesmarGroup::Network::NetworkConstant::RESPONSE_TIME = 10000;
    TesmarGroup::Network::NetworkConstant::CONTENT_BASE_URL = server.Url("");
    runtime::ConfigureContent({.contentBaseUrl = server.Url(""), .cacheFolder = {}});
    TesmarGroup::Utiles::InternetConnection::Init();
    TesmarGroup::Network::AccountLocator::Set(&account);
  }

  // Frames with a little real time each, so the server's answers arrive; bounded.
  bool Run(const std::function<bool()>& done, int maxFrames = 3000) { return tw.StepUntilAnswered(done, maxFrames); }
  // Runs frames for `seconds` of frame time.
  void RunFor(double seconds) {
    // The 1e-9 absorbs rounding: 7 seconds at 1/60 are 420 frames, and a sum just short of 7 would
    // otherwise cost one more. The guard ends the loop if frame time stands still.
    const double until = engine::Time::unscaledTime() + seconds - 1e-9;
    for (int guard = 0; engine::Time::unscaledTime() < until && guard < 100000; ++guard) {
      tw.Step();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  }

  template <class T>
  T Await(engine::Task<T>& task, int maxFrames = 3000) {
    return tw.Await(task, maxFrames);
  }

  bool LogContains(const std::string& needle) const {
    for (auto& l : log)
      if (l.find(needle) != std::string::npos) return true;
    return false;
  }

  // The records outlive the engine whose listeners write them; the engine outlives what it calls.
  testkit::HttpsServer server;
  std::vector<std::string> popups;
  std::vector<std::string> log;
  testkit::TestWorld tw{1.0 / 60.0};
  // Reads the certificate file from the server, so the server has to be declared, and thereby
  // built, before this member.
  runtime::WebTransport transport{{.caFile = server.caFile()}};
  FakeAccount account;
};

// Form fields of an urlencoded body, decoded, in their order.
using testkit::DecodeForm;

}  // namespace nettest

/*
 * Tests the start-up path: version comparison, download progress, the loading sequence up to the
 * first scene, settings, bundle version and first-start events. The early tests call static
 * functions directly with plain values or fake downloads. SequenceTest runs real components
 * against a scripted server and a switchable connection, then checks popups, requests and log
 * lines. Run steps until its condition holds or its limit is reached, so a condition that is
 * always false simply lets time pass. Server answers and connectivity must be changed before the
 * popup is hidden, because hiding it starts the retry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "TesmarGroup.Utility.ProgressBars/progress_bar_kinds.h"
#include "app/startup/app_version.h"
#include "app/startup/application_init.h"
#include "app/startup/check_app_version.h"
#include "app/startup/check_interner_available.h"
#include "app/startup/get_global_settings.h"
#include "app/startup/global_settings.h"
#include "app/startup/init_app.h"
#include "platform/crypto.h"
#include "platform/engine/application.h"
#include "platform/engine/player_prefs.h"
#include "tests/app/network/net_test_kit.h"
#include "tests/support/zip/zip_writer.h"

using TesmarGroup::Network::GlobalSettings;

namespace {

// Parts compare as numbers from left to right: 10 beats 9 in "1.2.10", and the leading 0 settles
// "0.9.99" against "1.0.0" whatever follows. A remote version with two or four parts, or with a
// letter in it, counts as not newer.
TEST(AppVersionTest, VersionRules) {
  struct Case {
    const char* remote;
    const char* local;
    bool newer;
  } cases[] = {
      {"1.2.10", "1.2.9", true},  {"1.3.0", "1.2.9", true},  {"1.2.9", "1.2.9", false},
      {"2.0", "1.2.9", false},    {"1.2.x", "1.2.9", false}, {"1.2.8", "1.2.9", false},
      {"0.9.99", "1.0.0", false}, {"2.0.0", "1.9.9", true},  {"1.2.3.4", "1.2.3", false},
  };
  for (auto& c : cases)
    EXPECT_EQ(AppVersion::IsNewVersion(c.remote, c.local), c.newer) << c.remote << " vs " << c.local;
  // Parts that pass the digit test but do not parse end the check with an error.
  EXPECT_THROW(AppVersion::IsNewVersion("1..2", "1.2.9"), std::invalid_argument);
  // The two sides are treated differently: a short remote version just gives false, while a short
  // local one is an error.
  EXPECT_THROW(AppVersion::IsNewVersion("1.2.3", "1.2"), std::invalid_argument);
  EXPECT_THROW(AppVersion::IsNewVersion("1.2.3", "1.2.3b"), std::invalid_argument);
}

// A download whose completion and size the test sets by hand. Status reports success even while it
// runs, so it cannot tell a running download from a finished one.
class FakeDownload : public content::AsyncOperation {
 public:
  FakeDownload(bool done, uint64_t bytes) : done(done), bytes(bytes) {}
  bool IsDone() const override { return done; }
  content::AsyncOperationStatus Status() const override { return content::AsyncOperationStatus::Succeeded; }
  content::DownloadStatus GetDownloadStatus() const override { return {bytes, bytes, done}; }
  std::string Error() const override { return {}; }
  bool done;
  uint64_t bytes;
};

// The finished 2.5 MB count as 2 whole megabytes and the running one adds 1.00, which gives "3.00"
// of 4. The finished handle leaves the list and its 2 moves into the running total.
TEST(ProgressTest, FinishedDownloadsCountInWholeMegabytes) {
  const uint64_t mb = 1048576;
  auto finished = std::make_shared<FakeDownload>(true, mb * 5 / 2);
  auto running = std::make_shared<FakeDownload>(false, mb);
  std::vector<content::AsyncOperationHandle> handles{content::AsyncOperationHandle(finished),
                                                     content::AsyncOperationHandle(running)};
  int64_t already = 0;
  EXPECT_EQ(ApplicationInit::ProgressText(ApplicationInit::ProgressRound(handles, already), 4), "3.00мб из 4.00мб");
  EXPECT_EQ(already, 2);
  ASSERT_EQ(handles.size(), 1u);
  // Now the second download finishes too: its 1 MB is added to the 2 already held, giving 3, and
  // the list empties.
  running->done = true;
  ApplicationInit::ProgressRound(handles, already);
  EXPECT_TRUE(handles.empty());
  EXPECT_EQ(already, 3);
}

// Every download that finished leaves in the same round, and the finished megabytes count once
// however many are still running.
TEST(ProgressTest, OneRoundTakesEveryFinishedDownload) {
  const uint64_t mb = 1048576;
  auto a = std::make_shared<FakeDownload>(true, 2 * mb);
  auto b = std::make_shared<FakeDownload>(false, mb / 2);
  auto c = std::make_shared<FakeDownload>(true, 3 * mb);
  auto d = std::make_shared<FakeDownload>(false, mb / 4);
  std::vector<content::AsyncOperationHandle> handles{content::AsyncOperationHandle(a), content::AsyncOperationHandle(b),
                                                     content::AsyncOperationHandle(c),
                                                     content::AsyncOperationHandle(d)};
  int64_t already = 0;
  // Finished a and c give 2 + 3 = 5 whole megabytes; running b and d add 0.5 and 0.25, hence 5.75.
  // Handles are removed while the list is walked, and a skipped one would show up in these
  // figures.
  EXPECT_DOUBLE_EQ(ApplicationInit::ProgressRound(handles, already), 5.75);
  EXPECT_EQ(already, 5);
  EXPECT_EQ(handles.size(), 2u);
  b->done = d->done = true;
  // Once the last downloads leave the list, the round returns 0.0 and not the 5 held in the total,
  // so the result describes progress only while something is still running.
  EXPECT_DOUBLE_EQ(ApplicationInit::ProgressRound(handles, already), 0.0);
  EXPECT_TRUE(handles.empty());
}

// Two real bundles: a small "ar" and a "menu" of a little over 2 MB (bytes that do not compress).
struct Bundles {
  std::string ar = testkit::MakeZip({{"pictures/ar.png", std::string(4000, 'x')}});
  std::string menu;
  std::string catalog;
  Bundles() {
    // The fixed seed gives the same bytes on each run, so sizes and hashes do not vary between
    // runs. 2100000 bytes lie just above 2 MB (2097152), and noise keeps the zip from shrinking
    // below that.
    std::mt19937 random(3);
    std::string noise(2100000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    menu = testkit::MakeZip({{"pictures/menu.png", noise}});
    // Size and MD5 are taken from the finished zip bytes, so the catalogue matches exactly what
    // the server sends; a test that alters the body breaks that match on purpose.
    auto entry = [](const std::string& file, const std::string& bytes) {
      return R"({"file": ")" + file + R"(", "size": )" + std::to_string(bytes.size()) + R"(, "hash": ")" +
             crypto::ToHex(crypto::Md5(crypto::AsBytes(bytes))) + R"("})";
    };
    // Built last because the entries need both finished bundles. Menu and Main share one bundle,
    // so downloading the key Menu also brings what the first scene needs.
    catalog = R"({"keys": {"AR": {"bundles": ["ar"]}, "Menu": {"bundles": ["menu"]},
      "Main": {"bundles": ["menu"], "scene": "MainMenu"}, "Ghost": {"bundles": ["ar"], "scene": "GhostScene"}},
      "bundles": {"ar": )" +
              entry("b/ar.bundle", ar) + R"(, "menu": )" + entry("b/menu.bundle", menu) + "}}";
  }
};

// Built on first use and then shared by the tests, since zipping and hashing over 2 MB for each
// test would be wasteful. Being const, it cannot carry changes from one test to the next.
const Bundles& SeedBundles() {
  static const Bundles bundles;
  return bundles;
}

// Serves a complete, working content set by default. A test that wants a failure registers the
// same path again with another answer before it activates the loader.
class SequenceTest : public nettest::NetFixture {
 protected:
  SequenceTest() {
    // The scene needs no content: the tests only look at the name of the active scene.
    engine::SceneManager::RegisterScene("MainMenu", [](engine::Scene&) {});
    server.Route("GET", "/addressables/catalog.json", {.status = 200, .body = SeedBundles().catalog});
    server.Route("GET", "/addressables/b/ar.bundle", {.status = 200, .body = SeedBundles().ar});
    server.Route("GET", "/addressables/b/menu.bundle", {.status = 200, .body = SeedBundles().menu});
  }

  // Returns a fully wired loader on an inactive object. The caller may still change fields, and
  // the sequence begins when it activates the object; activating earlier would start it with
  // missing references.
  ApplicationInit* MakeLoader() {
    auto* go = engine::GameObject::Create("Loader");
    go->SetActive(false);
    auto* init = go->AddComponent<ApplicationInit>();
    init->imgProgress = go->AddComponent<engine::Image>();
    init->txtProgressor = go->AddComponent<engine::Text>();
    init->sliderProgress = go->AddComponent<engine::Slider>();
    init->imgProgress->fillAmount = 0;
    // The bar is a child of the loader, so it is activated with it and disappears with it when the
    // scene changes.
    auto* bar = engine::GameObject::Create("Bar", go)->AddComponent<ImageFillingProgressBar>();
    bar->_image = bar->gameObject()->AddComponent<engine::Image>();
    init->progressBar = bar;
    init->autoRunScene = "Main";
    init->keys = {"Menu"};
    texts = std::make_shared<std::vector<std::string>>();
    return init;
  }
  // Hiding stands for the user's tap on the popup and triggers the retry. The assertion leaves
  // only this helper, so a calling test continues even when no popup was visible.
  void HideTopPopup() {
    auto visible = ui::Popups::visible();
    ASSERT_FALSE(visible.empty());
    visible.back()->Hide();
  }
  std::shared_ptr<std::vector<std::string>> texts;
};

// The popup text is recorded as name, title and message joined by bars. While offline the sequence
// stops before its first request, and each hidden popup leads to one new check.
TEST_F(SequenceTest, OfflinePopupThenDownloadWithProgressThenTheFirstScene) {
  tw.SetOnline(false);
  ApplicationInit* init = MakeLoader();
  init->gameObject()->SetActive(true);
  ASSERT_TRUE(Run([&] { return !popups.empty(); }, 20));
  EXPECT_EQ(popups[0], "TextOkeyPopup|Устройство не подключено к интернету|Обновить соединение");
  EXPECT_EQ(server.RequestCount(), 0u);

  // Still offline: hiding the popup runs the check again.
  Run([] { return false; }, 20);
  HideTopPopup();
  ASSERT_TRUE(Run([&] { return popups.size() == 2; }, 60));

  tw.SetOnline(true);
  Run([] { return false; }, 20);
  HideTopPopup();
  std::vector<std::string> progress;
  std::vector<float> bar;
  engine::Handle<engine::Text> text = init->txtProgressor;  // gone with the loading scene
  engine::Handle<ProgressBar> progressBar = init->progressBar;
  ASSERT_TRUE(Run(
      [&] {
        // Samples are taken on each pass and stored only when the value changed. The handle is
        // tested first because the text vanishes when the main scene replaces the loading one.
        if (text && (progress.empty() || progress.back() != text->text)) progress.push_back(text->text);
        if (progressBar && (bar.empty() || bar.back() != progressBar->Procent())) bar.push_back(progressBar->Procent());
        auto* scene = engine::SceneManager::GetActiveScene();
        return scene && scene->name() == "MainMenu";
      },
      5000));
  // The third check finds a connection, so the two offline popups remain the only ones.
  EXPECT_EQ(popups.size(), 2u);
  bool sawMegabytes = false;
  for (auto& t : progress) sawMegabytes |= t.find("мб из 2.00мб") != std::string::npos;
  EXPECT_TRUE(sawMegabytes) << "the size query gives 2 whole megabytes";
  // The start-up's progress display starts at a tenth and ends full.
  EXPECT_NE(std::find(bar.begin(), bar.end(), 0.1f), bar.end());
  ASSERT_FALSE(bar.empty());
  EXPECT_FLOAT_EQ(bar.back(), 1.0f);
  // The log carries the exact byte size, unlike the display, which rounds down to whole megabytes.
  EXPECT_TRUE(LogContains("need download " + std::to_string(SeedBundles().menu.size())));
}

TEST_F(SequenceTest, AFailedContentDownloadShowsTheRetryPopupAndTheRetryOpensTheScene) {
  // The JSON breaks off after its first key, so the failure comes from reading the catalogue,
  // before any bundle is requested.
  server.Route("GET", "/addressables/catalog.json", {.status = 200, .body = "{\"keys\": "});
  ApplicationInit* init = MakeLoader();
  init->keys = {"Menu"};
  init->gameObject()->SetActive(true);
  ASSERT_TRUE(Run([&] { return !popups.empty(); }, 600));
  EXPECT_EQ(popups[0], "TextOkeyPopup|Не удалось загрузить ресурсы|Попробовать ещё раз");
  // Time passes with the popup still up, to show that the sequence waits for the user and does not
  // go on to the scene.
  Run([] { return false; }, 20);
  EXPECT_NE(engine::SceneManager::GetActiveScene()->name(), "MainMenu");

  runtime::ConfigureContent(runtime::contentSettings());  // the catalogue is read again
  server.Route("GET", "/addressables/catalog.json", {.status = 200, .body = SeedBundles().catalog});
  HideTopPopup();
  EXPECT_TRUE(Run([&] { return engine::SceneManager::GetActiveScene()->name() == "MainMenu"; }, 5000));
}

TEST_F(SequenceTest, AFailedBundleDownloadShowsTheRetryPopupInsteadOfOpeningNothing) {
  // The bundle's answer is cut: its size does not match, the download fails.
  server.Route("GET", "/addressables/b/menu.bundle", {.status = 200, .body = SeedBundles().menu.substr(0, 1000)});
  ApplicationInit* init = MakeLoader();
  init->gameObject()->SetActive(true);
  ASSERT_TRUE(Run([&] { return !popups.empty(); }, 3000));
  EXPECT_EQ(popups[0], "TextOkeyPopup|Не удалось загрузить ресурсы|Попробовать ещё раз");
  Run([] { return false; }, 20);
  EXPECT_NE(engine::SceneManager::GetActiveScene()->name(), "MainMenu");
  EXPECT_EQ(popups.size(), 1u) << "one failure, one popup";

  // The full bundle must be in place before the popup is hidden, or the retry would fetch the cut
  // one again and fail the same way.
  server.Route("GET", "/addressables/b/menu.bundle", {.status = 200, .body = SeedBundles().menu});
  HideTopPopup();
  EXPECT_TRUE(Run([&] { return engine::SceneManager::GetActiveScene()->name() == "MainMenu"; }, 5000));
  EXPECT_EQ(popups.size(), 1u);
}

// The menu download succeeds here, so the failure arises in the last step, opening the scene. It
// must end in the same retry popup as a failed download.
TEST_F(SequenceTest, AFirstSceneThatCannotOpenShowsTheRetryPopup) {
  ApplicationInit* init = MakeLoader();
  init->autoRunScene = "Ghost";  // its bundle holds no such scene
  init->gameObject()->SetActive(true);
  ASSERT_TRUE(Run([&] { return !popups.empty(); }, 3000));
  EXPECT_EQ(popups[0], "TextOkeyPopup|Не удалось загрузить ресурсы|Попробовать ещё раз");
  EXPECT_TRUE(LogContains("The first scene did not open"));
}

TEST_F(SequenceTest, UnknownSizeLeavesTheTextEmptyAndTheBarFull) {
  // No key of `keys` has a size yet while its download runs: nothing to show but a full bar.
  ApplicationInit* init = MakeLoader();
  // Without a scene change the loader stays alive, so its display can still be read after the
  // download has ended.
  init->autorunScene = false;
  // A marker value: the wait below ends only after the display has written its own text, which
  // tells an empty result from one never set.
  init->txtProgressor->text = "before";
  init->needDownload = 0;
  init->keys = {"AR"};
  init->gameObject()->SetActive(true);
  ASSERT_TRUE(Run([&] { return init->dowlodedResources.empty() && init->txtProgressor->text != "before"; }, 3000));
  EXPECT_EQ(init->txtProgressor->text, "");
  EXPECT_FLOAT_EQ(init->imgProgress->fillAmount, 1.0f);
  EXPECT_FLOAT_EQ(init->sliderProgress->value(), 1.0f);
  EXPECT_FLOAT_EQ(init->progressBar->Procent(), 1.0f);
  // The bar's reported value and the image it fills are checked separately, because one could be
  // updated without the other.
  EXPECT_FLOAT_EQ(static_cast<ImageFillingProgressBar*>(init->progressBar.Get())->_image->fillAmount, 1.0f);
  EXPECT_EQ(init->needDownload, 0.0f) << "4000 bytes are 0 whole megabytes";
}

// Two failures and then a success: requests go out at about 0, 5 and 10 s. The third answer brings
// 1.2.10 against the installed 1.2.9, so the update popup appears.
TEST_F(SequenceTest, SettingsUseBasicAuthorisationAndRetryEveryFiveSeconds) {
  engine::Application::SetVersion("1.2.9");
  auto calls = std::make_shared<int>(0);
  // The counter is shared with the handler through a pointer held by value, so it lives as long as
  // the handler does.
  server.SetHandler([calls](const testkit::RecordedRequest& r) {
    if (r.path != "/api/settings") return testkit::ScriptedResponse{.status = 404};
    if (++*calls <= 2) return testkit::ScriptedResponse{.status = 500, .body = "oops"};
    // The key is written in lower case, yet AndroidVersion is filled from it: field names match
    // without regard to case.
    return testkit::ScriptedResponse{.status = 200, .body = R"({"androidversion":"1.2.10","IosVersion":"9.9.9"})"};
  });
  auto* go = engine::GameObject::Create("Settings");
  go->AddComponent<GetGlobalSettings>();
  ASSERT_TRUE(Run([&] { return server.RequestCount() == 1; }, 600));
  // 4.5 s after the first request there is still one; another second passes the 5 s mark and
  // allows the second.
  RunFor(4.5);
  EXPECT_EQ(server.RequestCount(), 1u) << "no retry before 5 s";
  RunFor(1.0);
  ASSERT_TRUE(Run([&] { return server.RequestCount() == 2; }, 600));
  RunFor(5.2);
  ASSERT_TRUE(Run([&] { return !popups.empty(); }, 600));
  EXPECT_EQ(popups[0], "UpdateApp");
  ASSERT_TRUE(GlobalSettings::Data);
  EXPECT_EQ(GlobalSettings::Data->AndroidVersion.value_or(""), "1.2.10");
  // A field absent from the answer stays empty and does not become an empty string.
  EXPECT_FALSE(GlobalSettings::Data->appStore.has_value());
  for (auto& r : server.Requests()) {
    // With a start position of 0, rfind gives 0 only when the header begins with "Basic ", so this
    // is a prefix test.
    EXPECT_EQ(r.Header("Authorization").value_or("").rfind("Basic ", 0), 0u);
    EXPECT_EQ(r.Header("Accept").value_or(""), "application/json");
  }
  EXPECT_TRUE(LogContains("Failed get gloabal settings"));
  EXPECT_TRUE(LogContains("Suc get gloabal settings"));

  // An answer that does not parse keeps the record and gives 0.
  server.SetHandler(
      [](const testkit::RecordedRequest&) { return testkit::ScriptedResponse{.status = 200, .body = "[1]"}; });
  // "[1]" is valid JSON but no object, so the answer arrives with status 200 and is still refused.
  auto update = GlobalSettings::UpdateData();
  EXPECT_EQ(Await(update), 0);
  EXPECT_EQ(GlobalSettings::Data->AndroidVersion.value_or(""), "1.2.10");
  engine::Object::Destroy(go);
}

// The wait for a connection costs no requests: none goes out in 4 s offline, and exactly one
// follows once the connection is back.
TEST_F(SequenceTest, SettingsWaitForTheConnection) {
  engine::Application::SetVersion("1.2.9");
  server.Route("GET", "/api/settings", {.status = 200, .body = R"({"AndroidVersion":"1.2.9"})"});
  tw.SetOnline(false);
  GetGlobalSettings::GetData();
  RunFor(4);
  EXPECT_EQ(server.RequestCount(), 0u);
  tw.SetOnline(true);
  RunFor(3.5);
  ASSERT_TRUE(Run([&] { return LogContains("Suc get gloabal settings"); }, 600));
  EXPECT_EQ(server.RequestCount(), 1u);
  EXPECT_TRUE(popups.empty()) << "the same version is not newer";
}

// The bundle number is compared with the app version's digits run together, so 1.2.3 stands as
// 123: 124 is above it, while an equal 123 changes nothing.
TEST_F(SequenceTest, BundleVersionAboveTheAppClearsContentAndShowsUpdateApp) {
  engine::Application::SetVersion("1.2.3");
  struct Case {
    const char* bundle;
    bool update;
  } cases[] = {{"124", true}, {"123", false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.bundle);
    popups.clear();
    // The folder is created for each case, so finding it gone afterwards proves that the check
    // removed it.
    std::filesystem::create_directories(runtime::BundleCacheFolder());
    // The iOS number is 1 in both cases, far below 123, so an update can come only from the
    // Android field.
    server.Route(
        "GET", CheckAppVersion::BundleVersionPath,
        {.status = 200, .body = std::string(R"({"iOSVersionBundle":"1","androidVersionBundle":")") + c.bundle + "\"}"});
    auto* go = engine::GameObject::Create("Version");
    auto* check = go->AddComponent<CheckAppVersion>();
    ASSERT_TRUE(Run([&] { return check->finished(); }, 600));
    Run([] { return false; }, 10);
    EXPECT_EQ(popups.size(), c.update ? 1u : 0u);
    if (c.update) { EXPECT_EQ(popups[0], "UpdateApp"); }
    EXPECT_EQ(std::filesystem::exists(runtime::BundleCacheFolder()), !c.update);
    // The component is removed and given time to go before the next case creates its own.
    engine::Object::Destroy(go);
    Run([] { return false; }, 2);
  }
  // The version file is requested without credentials, unlike the settings.
  EXPECT_FALSE(server.Requests().back().Header("Authorization").has_value());
}

// The stored key decides: without it the first call sends Onboarding and stores 1, and later calls
// find it and send LoadMain.
TEST_F(SequenceTest, FirstStartSendsOnboardingOnce) {
  engine::PlayerPrefs::DeleteKey("FirstStart");
  std::vector<std::string> events;
  int id = ui::GameEvents::Sent().Subscribe([&](const std::string& e) { events.push_back(e); });
  auto* go = engine::GameObject::Create("Init");
  auto* init = go->AddComponent<InitApp>();
  init->CheckFirstStart();
  init->CheckFirstStart();
  init->CheckFirstStart();
  EXPECT_EQ(events, (std::vector<std::string>{"Onboarding", "LoadMain", "LoadMain"}));
  EXPECT_EQ(engine::PlayerPrefs::GetInt("FirstStart"), 1);
  // The handler writes to a local vector, so it has to be removed before the test returns.
  ui::GameEvents::Sent().Unsubscribe(id);
}

// The first check reports the current state even though nothing changed, which explains the
// leading "online". After that, each 0.2 s stretch adds an event only for the switch made before
// it.
TEST_F(SequenceTest, ConnectivityEventsFireOnChangesOnly) {
  auto* go = engine::GameObject::Create("Net");
  auto* check = go->AddComponent<CheckInternerAvailable>();
  std::vector<std::string> events;
  check->OnHasIntenetConnection.AddListener([&] { events.push_back("online"); });
  check->NoIntenetConnection.AddListener([&] { events.push_back("offline"); });
  RunFor(0.2);
  tw.SetOnline(false);
  RunFor(0.2);
  tw.SetOnline(true);
  RunFor(0.2);
  EXPECT_EQ(events, (std::vector<std::string>{"online", "offline", "online"}));
}

TEST_F(SequenceTest, NoSecretInTheLogOfAStartUp) {
  server.Route("GET", "/api/settings", {.status = 200, .body = R"({"AndroidVersion":"1.0.0"})"});
  ApplicationInit* init = MakeLoader();
  init->gameObject()->SetActive(true);
  GetGlobalSettings::GetData();
  // The content sequence and the settings request run side by side, so both must have finished
  // before the log is searched.
  ASSERT_TRUE(Run(
      [&] { return engine::SceneManager::GetActiveScene()->name() == "MainMenu" && LogContains("Suc get"); }, 5000));
  for (auto& line : log) { EXPECT_EQ(line.find(nettest::kClientSecret), std::string::npos) << line; }
}

}  // namespace

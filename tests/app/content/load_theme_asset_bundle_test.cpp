/*
 * Checks how a theme's asset bundle is addressed, downloaded, cached and reported, against a
 * scripted test server. A test calls SetupBundle, which sets the address and starts the download,
 * then waits with Run until a popup, a log line or a request shows the result. The hash in
 * PlayerPrefs links the steps: the manifest writes it, and the bundle is cached and later looked
 * up under it. It must be stored before SetupBundle when a test wants a particular cached version.
 */
#include "app/content/load_theme_asset_bundle.h"

#include <gtest/gtest.h>

#include "platform/engine/player_prefs.h"
#include "tests/app/onlineobjects/online_test_kit.h"

namespace {

using TesmarGroup::Network::NetworkConstant;
using TesmarGroup::Utiles::LoadThemeAssetBundle;

constexpr const char* kThemes = "/vessa/MobileApp/Bundles/Android/";

// CONTENT_BASE_URL is static and shared with other tests, so it is put back at the end. The checks
// are EXPECT because ASSERT would return early and skip that.
TEST(ThemeAddressTest, TheStorageAndThemesPathJoinWithOneSlash) {
  const std::string saved = NetworkConstant::CONTENT_BASE_URL;
  for (const char* base : {"https://cdn.example/storage", "https://cdn.example/storage/"}) {
    NetworkConstant::CONTENT_BASE_URL = base;
    EXPECT_EQ(LoadThemeAssetBundle::_urlStorage(), "https://cdn.example/storage/vessa/MobileApp/Bundles/") << base;
  }
  NetworkConstant::CONTENT_BASE_URL = saved;
}

class ThemeTest : public onlinetest::OnlineFixture {
 protected:
  // Both themes get an answer but no manifest does, so a test that needs one adds it. The panel
  // starts inactive so that a test can see SetupBundle switch it on.
  ThemeTest() {
    EXPECT_TRUE(ui::PopupDatabase::LoadJson(
        R"({"popups": [{"name": "PopupOK", "labels": ["Готово"], "showDuration": 0.05, "hideDuration": 0.05}]})"));
    // The text after "asset:" becomes the bundle's asset name, which the cache test reads back as
    // "winter".
    for (const char* theme : {"winter", "summer"}) {
      Answer(std::string(kThemes) + theme, 200, std::string("asset:") + theme + "\n");
    }
    auto* go = engine::GameObject::Create("winter");
    theme = go->AddComponent<LoadThemeAssetBundle>();
    panel = engine::GameObject::Create("Progress");
    panel->SetActive(false);
    theme->progressLoading = panel;
    theme->downloadProgressFill = panel->AddComponent<engine::Image>();
    theme->downloadProgressText = panel->AddComponent<engine::Text>();
  }
  std::string Url(const std::string& name) const { return server.Url(std::string(kThemes) + name); }
  static std::string Stored() { return engine::PlayerPrefs::GetString("HashBunle winter", "<none>"); }
  bool Shown(const std::string& popup) const { return std::find(popups.begin(), popups.end(), popup) != popups.end(); }

  LoadThemeAssetBundle* theme = nullptr;
  engine::GameObject* panel = nullptr;
};

TEST_F(ThemeTest, PressingATheme) {
  Answer(std::string(kThemes) + "winter.manifest", 200, onlinetest::Manifest(onlinetest::kHashA));
  theme->SetupBundle("winter", false);
  theme->DownloadManifest();
  EXPECT_EQ(theme->url(), Url("winter"));
  // The bundle and its manifest are separate requests, so the wait covers both results and relies
  // on no order between them.
  ASSERT_TRUE(
      Run([&] { return Shown("PopupOK|Перезапусти приложение, чтобы тема применилась") && theme->checkManifest(); }));
  EXPECT_EQ(Stored(), onlinetest::kHashA);
  // Nothing was stored before: the bundle went into the cache under the all-zero hash.
  EXPECT_TRUE(engine::BundleCache::IsVersionCached(Url("winter"), engine::Hash128{}));

  // A second theme replaces the address instead of adding to it.
  theme->SetupBundle("summer", false);
  EXPECT_EQ(theme->url(), Url("summer"));
  ASSERT_TRUE(Run([&] { return RequestsTo(std::string(kThemes) + "summer") == 1; }));
}

// Each case starts with kHashB stored: a good manifest must replace it with kHashA, while a short
// one or an invalid hash must leave it and log the reason.
TEST_F(ThemeTest, TheManifestsHashIsKeptOrTheStoredOneStays) {
  struct Case {
    const char* what;
    std::string manifest;
    std::string stored;
    const char* logged;
  } cases[] = {
      {"good", onlinetest::Manifest(onlinetest::kHashA), onlinetest::kHashA, nullptr},
      {"short", "ManifestFileVersion: 0\nCRC: 1\n", onlinetest::kHashB, "has no hash on its sixth line"},
      {"not a hash", onlinetest::Manifest("xyz"), onlinetest::kHashB, "Hash is not valid xyz"},
  };
  theme->SetupBundle("winter", true);
  for (auto& c : cases) {
    log.clear();
    engine::PlayerPrefs::SetString("HashBunle winter", onlinetest::kHashB);
    Answer(std::string(kThemes) + "winter.manifest", 200, c.manifest);
    const size_t before = RequestsTo(std::string(kThemes) + "winter.manifest");
    theme->DownloadManifest();
    ASSERT_TRUE(
        Run([&] { return RequestsTo(std::string(kThemes) + "winter.manifest") == before + 1 && !log.empty(); }));
    tw.Step(2);
    EXPECT_EQ(Stored(), c.stored) << c.what;
    if (c.logged) { EXPECT_TRUE(LogContains(c.logged)) << c.what; }
  }

  // Taking the bundle keeps the manifest's hash and opens the theme's scene.
  engine::PlayerPrefs::SetString("HashBunle winter", onlinetest::kHashA);
  // SetBundle opens this scene by name, so it has to be registered first; an empty one is enough.
  engine::SceneManager::RegisterScene("Vessa", [](engine::Scene&) {});
  auto download = engine::AssetBundleDownload::Get(Url("winter"), *engine::Hash128::Parse(onlinetest::kHashA));
  ASSERT_TRUE(Run([&] { return download.isDone(); }));
  theme->SetBundle(download);
  EXPECT_EQ(theme->bundle(), download.assetBundle());
  EXPECT_EQ(Stored(), onlinetest::kHashA);
  ASSERT_TRUE(Run([] { return engine::SceneManager::GetSceneByName("Vessa") != nullptr; }, 5));
}

TEST_F(ThemeTest, ProgressIsShownAndAFailureHidesIt) {
  // 0.426 is 42.6 percent and the label cuts off the fraction, since rounding would give 43%; the
  // fill takes the value unchanged.
  theme->LoadingProgress(0.426f);
  EXPECT_EQ(theme->downloadProgressText->text, "42%");
  EXPECT_FLOAT_EQ(theme->downloadProgressFill->fillAmount, 0.426f);

  theme->SetupBundle("winter", true);
  EXPECT_TRUE(panel->activeSelf());
  ASSERT_TRUE(Run([&] { return theme->downloadProgressText->text == "100%"; }));
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_TRUE(popups.empty());

  Answer(std::string(kThemes) + "summer", 500, "");
  theme->SetupBundle("summer", true);
  ASSERT_TRUE(Run([&] { return LogContains("Download Failed"); }));
  EXPECT_FALSE(panel->activeSelf());
}

TEST_F(ThemeTest, TheCacheLoadTakesTheStoredVersionWithoutARequest) {
  // With this hash stored first, the download is cached under it, and DownloadFromCache can find
  // it by the same key.
  engine::PlayerPrefs::SetString("HashBunle winter", onlinetest::kHashA);
  theme->SetupBundle("winter", false);
  ASSERT_TRUE(Run([&] { return !popups.empty(); }));
  // Counted only after the popup has marked the end of the download, so the download's own request
  // isn't taken for one made by the cache load.
  const size_t before = server.RequestCount();
  theme->DownloadFromCache("winter");
  ASSERT_TRUE(Run([&] { return theme->bundle() != nullptr; }));
  EXPECT_EQ(server.RequestCount(), before);
  EXPECT_EQ(theme->bundle()->GetAllAssetNames(), std::vector<std::string>{"winter"});

  Answer(std::string(kThemes) + "summer", 404, "");
  theme->DownloadFromCache("summer");  // never downloaded under that hash, and the server has none
  ASSERT_TRUE(Run([&] { return LogContains("Download Failed"); }));
}

}  // namespace

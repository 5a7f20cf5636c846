// The reference server's seed content read by the application's content system: the
// catalogue parses, "AR" downloads completely, the first scene's key opens its scene, and every
// addressable bundle is a real archive whose content loads (linked like the host, with its
// component types); a picture it serves is drawn where its image stands.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "devserver/server.h"
#include "platform/content.h"
#include "platform/crypto.h"
#include "platform/engine/rect_transform.h"
#include "platform/screen_rects.h"
#include "platform/web.h"
#include "runtime/content/content_archive.h"
#include "runtime/content/content_settings.h"
#include "runtime/log/log_setup.h"
#include "runtime/render/font_locator.h"
#include "runtime/render/offscreen_renderer.h"
#include "runtime/web/web_transport.h"
#include "tests/support/world/test_world.h"

namespace {

namespace fs = std::filesystem;

class SeedContent : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    _root = new fs::path(fs::temp_directory_path() / ("companion-seed-" + std::to_string(::getpid())));
    fs::remove_all(*_root);
    fs::create_directories(*_root);
    const std::string command = std::string(COMPANION_SOURCE_DIR "/devserver/seed/make-content ") +
                                (*_root / "content").string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "the seed script failed";
  }
  static void TearDownTestSuite() {
    fs::remove_all(*_root);
    delete _root;
  }

  void SetUp() override {
    runtime::SetConsoleLogEnabled(getenv("E2E_LOG") != nullptr);
    devserver::ServerOptions options;
    options.dataDir = *_root / ("server-" + std::to_string(++_runs));
    options.contentDir = *_root / "content";
    options.passwordIterations = 1000;
    _server = std::make_unique<devserver::Server>(options);
    _server->Start();
    _transport = std::make_unique<runtime::WebTransport>(
        runtime::WebTransportOptions{.caFile = _server->Info().caFile.string()});
    runtime::WebTransport::SetCurrent(_transport.get());
    _world.world().AddPump([this] { _transport->Pump(); });
    runtime::ConfigureContent({.contentBaseUrl = _server->Info().contentBaseUrl, .cacheFolder = {}});
  }
  // Frames on the manual clock, with real time passing for the server.
  bool StepUntil(const std::function<bool()>& done) {
    return _world.StepUntilAnswered(done, 10'000, std::chrono::milliseconds(1));
  }

  void TearDown() override {
    _transport.reset();  // closes the kept-alive connections, so the server stops at once
    _server->Stop();
  }

  static inline fs::path* _root = nullptr;
  static inline int _runs = 0;
  testkit::TestWorld _world;
  std::unique_ptr<devserver::Server> _server;
  std::unique_ptr<runtime::WebTransport> _transport;
};

engine::Task<int64_t> SizeOf(std::string key) { co_return co_await content::Addressables::GetDownloadSizeAsync(key); }

TEST_F(SeedContent, ArDownloadsAndTheFirstSceneOpens) {
  auto size = SizeOf("AR");
  size.Start();
  ASSERT_TRUE(StepUntil([&] { return size.IsDone(); }));
  ASSERT_GT(size.Result(), 0);

  auto download = content::Addressables::DownloadDependenciesAsync("AR");
  ASSERT_TRUE(StepUntil([&] { return download.IsDone(); }));
  EXPECT_EQ(download.Status(), content::AsyncOperationStatus::Succeeded) << download.Error();
  EXPECT_EQ(static_cast<int64_t>(download.GetDownloadStatus().downloadedBytes), size.Result());

  auto again = SizeOf("AR");
  again.Start();
  ASSERT_TRUE(StepUntil([&] { return again.IsDone(); }));
  EXPECT_EQ(again.Result(), 0) << "a cached bundle with the same hash is not fetched again";

  // The first scene comes from its bundle's scene file.
  auto load = content::Addressables::LoadSceneAsync("Main");
  ASSERT_TRUE(StepUntil([&] { return load.IsDone(); }));
  EXPECT_EQ(load.Status(), content::AsyncOperationStatus::Succeeded) << load.Error();
  _world.Step();
  ASSERT_NE(engine::SceneManager::GetActiveScene(), nullptr);
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Main");
  EXPECT_NE(engine::SceneManager::GetActiveScene()->Find("Canvas/Login/SignIn"), nullptr);
}

TEST_F(SeedContent, EveryAddressableBundleIsARealArchiveAsTheCatalogueAndManifestSay) {
  const fs::path addressables = *_root / "content/addressables";
  std::ifstream in(addressables / "catalog.json");
  const nlohmann::json catalog = nlohmann::json::parse(in);
  uint64_t startUp = 0;
  for (auto& [name, bundle] : catalog.at("bundles").items()) {
    SCOPED_TRACE(name);
    const fs::path file = addressables / bundle.at("file").get<std::string>();
    EXPECT_EQ(fs::file_size(file), bundle.at("size").get<uint64_t>());
    std::ifstream bytes(file, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(bytes)), std::istreambuf_iterator<char>());
    const std::string md5 = crypto::ToHex(crypto::Md5(crypto::AsBytes(data)));
    EXPECT_EQ(bundle.at("hash").get<std::string>(), md5);
    std::ifstream manifest(file.string() + ".manifest");
    std::string line;
    for (int i = 0; i < 6; ++i) std::getline(manifest, line);
    EXPECT_EQ(line, "    Hash: " + md5) << "the manifest's sixth line";
    auto archive = runtime::ContentArchive::Open(file.string());
    ASSERT_TRUE(archive) << archive.Error();
    auto loaded = archive->LoadContent(name);
    EXPECT_TRUE(loaded) << loaded.Error();
    if (name == "ar" || name == "main") startUp += data.size();
  }
  EXPECT_GE(startUp, 2u << 20) << "start-up moves at least 2 MB";

  // Every bundle of the storage (online objects, themes, games too) is an archive the bundle
  // reader opens, described by its manifest.
  size_t bundles = 0;
  for (auto& entry : fs::recursive_directory_iterator(*_root / "content")) {
    if (entry.path().extension() != ".manifest") continue;
    const fs::path bundle = entry.path().parent_path() / entry.path().stem();
    SCOPED_TRACE(bundle.string());
    ++bundles;
    std::ifstream manifest(entry.path());
    std::string line;
    for (int i = 0; i < 6; ++i) std::getline(manifest, line);
    std::ifstream bytes(bundle, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(bytes)), std::istreambuf_iterator<char>());
    EXPECT_EQ(line, "    Hash: " + crypto::ToHex(crypto::Md5(crypto::AsBytes(data))));
    EXPECT_NO_THROW(runtime::ReadArchiveBundle(bundle.string(), bundle.filename().string()));
  }
  EXPECT_GE(bundles, 11u) << "5 online objects and themes, 4 addressable bundles, 2 games";
}

// Mean colour of a picture's upper or lower half (its rows count from the bottom).
std::array<double, 3> HalfMean(const engine::Texture2D& t, bool upper) {
  std::array<double, 3> sum{};
  int n = 0;
  for (int y = upper ? t.height() / 2 : 0; y < (upper ? t.height() : t.height() / 2); ++y)
    for (int x = 0; x < t.width(); ++x, ++n) {
      const engine::Color32 c = t.GetPixel(x, y);
      sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
    }
  for (double& v : sum) v /= n;
  return sum;
}

// The same of a screen rect (rows from the top), inner part only against rounding at the edges.
std::array<double, 3> HalfMean(const runtime::OffscreenRenderer& screen, engine::Rect r, bool upper) {
  std::array<double, 3> sum{};
  int n = 0;
  const int top = static_cast<int>(r.y) + 2, bottom = static_cast<int>(r.yMax()) - 2;
  const int middle = (top + bottom) / 2;
  for (int y = upper ? top : middle; y < (upper ? middle : bottom); ++y)
    for (int x = static_cast<int>(r.x) + 2; x < static_cast<int>(r.xMax()) - 2; ++x, ++n) {
      const engine::Color32 c = screen.Pixel(x, y);
      sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
    }
  for (double& v : sum) v /= n;
  return sum;
}

// A picture of the content storage, downloaded as a texture and shown by a raw image, lands in
// the image's rect, the right way up; the screen around it stays as it was.
TEST_F(SeedContent, ADownloadedPictureIsDrawnInItsRect) {
  engine::WebRequest request =
      engine::WebRequest::GetTexture(_server->Info().contentBaseUrl + "/pictures/subjects/1.png");
  request.SendWebRequest();
  ASSERT_TRUE(StepUntil([&] { return request.isDone(); }));
  ASSERT_EQ(request.result(), engine::WebRequestResult::Success) << request.error();
  const engine::TexturePtr texture = request.downloadHandler()->texture();
  ASSERT_TRUE(texture);
  ASSERT_EQ(texture->width(), 256);

  _world.LoadEmptyScene("Pixels");
  auto* canvas = engine::GameObject::Create("Canvas");
  canvas->layer = engine::Canvas::UILayer;
  canvas->AddComponent<engine::RectTransform>();
  canvas->AddComponent<engine::Canvas>();
  canvas->AddComponent<engine::CanvasScaler>();
  auto* pictureObject = engine::GameObject::Create("Picture", canvas);
  pictureObject->AddComponent<engine::RectTransform>()->sizeDelta = {400, 400};
  pictureObject->AddComponent<engine::RawImage>()->texture = texture;
  runtime::OffscreenRenderer screen(1080, 1920, runtime::FindCyrillicFont());
  _world.Step();
  screen.DrawFrame();

  const engine::Rect rect = ui::ScreenRectOf(*pictureObject);
  ASSERT_NEAR(rect.width, 400, 1e-3);
  for (bool upper : {true, false}) {
    SCOPED_TRACE(upper ? "upper half" : "lower half");
    const auto expected = HalfMean(*texture, upper);
    const auto drawn = HalfMean(screen, rect, upper);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(drawn[c], expected[c], 12) << "channel " << c;
  }
  // The halves differ (the picture is a gradient), so the comparison above sees its orientation.
  const auto top = HalfMean(*texture, true), bottom = HalfMean(*texture, false);
  EXPECT_GT(std::abs(top[0] - bottom[0]) + std::abs(top[1] - bottom[1]) + std::abs(top[2] - bottom[2]), 60);
  const engine::Color32 corner = screen.Pixel(5, 5), beside = screen.Pixel(static_cast<int>(rect.x) - 20, 960);
  EXPECT_EQ(corner, beside) << "nothing is drawn beside the picture";
}

}  // namespace

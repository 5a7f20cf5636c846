#include "platform/content.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "runtime/content/content_settings.h"
#include "runtime/web/web_transport.h"
#include "tests/support/https/https_server.h"
#include "tests/support/world/test_world.h"

namespace {

using content::Addressables;
using content::AsyncOperationStatus;

class ContentTest : public ::testing::Test {
 protected:
  ContentTest() {
    runtime::WebTransport::SetCurrent(&transport);
    tw.world().AddPump([this] { transport.Pump(); });
    tw.LoadEmptyScene("Boot");
    runtime::ConfigureContent({.contentBaseUrl = server.Url("/"), .cacheFolder = {}});
    SetCatalog("h1");
    server.SetHandler([this](const testkit::RecordedRequest& r) {
      std::lock_guard lock(_mutex);
      if (r.path == "/addressables/catalog.json")
        return testkit::ScriptedResponse{.status = 200, .body = _catalog, .delay = _catalogDelay};
      if (r.path == "/addressables/bundles/a.bundle")
        return testkit::ScriptedResponse{.status = 200, .body = std::string(3000, 'a')};
      if (r.path == "/addressables/bundles/b.bundle")
        return testkit::ScriptedResponse{.status = _bStatus, .body = std::string(5000, 'b')};
      return testkit::ScriptedResponse{.status = 404};
    });
    engine::SceneManager::RegisterScene("MainScene", [](engine::Scene& s) { (void)s; });
  }
  ~ContentTest() override {
    server.SetHandler({});  // it reads this fixture's state, which goes first
  }

  void SetCatalog(const std::string& hashOfA) {
    std::lock_guard lock(_mutex);
    _catalog = R"({"keys": {"AR": {"bundles": ["a"]}, "Main": {"bundles": ["a", "b"], "scene": "MainScene"},
                           "Broken": {"bundles": ["b"]}},
                  "bundles": {"a": {"file": "bundles/a.bundle", "size": 3000, "hash": ")" +
               hashOfA + R"("},
                              "b": {"file": "bundles/b.bundle", "size": 5000, "hash": "hb"}}})";
  }
  void SetCatalogDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(_mutex);
    _catalogDelay = delay;
  }
  void SetBStatus(int status) {
    std::lock_guard lock(_mutex);
    _bStatus = status;
  }

  bool Run(const std::function<bool()>& done, int maxFrames = 3000) { return tw.StepUntilAnswered(done, maxFrames); }
  template <class T>
  T Await(engine::Task<T>& task) {
    return tw.Await(task);
  }
  void Await(content::AsyncOperationHandle& h) {
    EXPECT_TRUE(Run([&] { return h.IsDone(); }));
  }

  size_t BundleRequests(const std::string& path) {
    size_t n = 0;
    for (auto& r : server.Requests()) n += r.path == path;
    return n;
  }

  testkit::HttpsServer server;
  testkit::TestWorld tw;
  runtime::WebTransport transport{{.caFile = server.caFile()}};

 private:
  int _pump = -1;
  std::mutex _mutex;
  std::string _catalog;
  int _bStatus = 200;
  std::chrono::milliseconds _catalogDelay{0};
};

struct Holder : engine::Component {};

TEST_F(ContentTest, SizeDownloadAndReuseWhileTheHashHolds) {
  auto size = Addressables::GetDownloadSizeAsync("Main");
  EXPECT_EQ(Await(size), 8000);

  auto download = Addressables::DownloadDependenciesAsync("Main");
  Await(download);
  EXPECT_EQ(download.Status(), AsyncOperationStatus::Succeeded);
  EXPECT_EQ(download.GetDownloadStatus().downloadedBytes, 8000u);
  EXPECT_EQ(download.GetDownloadStatus().totalBytes, 8000u);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(runtime::BundleCacheFolder()) / "index.json"));

  auto again = Addressables::GetDownloadSizeAsync("Main");
  EXPECT_EQ(Await(again), 0);
  // Configured again (catalogue read again) with the same hashes, the cache is reused.
  runtime::ConfigureContent(runtime::contentSettings());
  auto reuse = Addressables::DownloadDependenciesAsync("AR");
  Await(reuse);
  EXPECT_EQ(reuse.Status(), AsyncOperationStatus::Succeeded);
  EXPECT_EQ(reuse.GetDownloadStatus().downloadedBytes, 0u);
  EXPECT_EQ(BundleRequests("/addressables/bundles/a.bundle"), 1u);

  // A changed hash downloads the bundle again and drops the old file.
  SetCatalog("h2");
  Addressables::ClearResourceLocators();
  auto changedSize = Addressables::GetDownloadSizeAsync("AR");
  EXPECT_EQ(Await(changedSize), 3000);
  auto changed = Addressables::DownloadDependenciesAsync("AR");
  Await(changed);
  EXPECT_EQ(changed.Status(), AsyncOperationStatus::Succeeded);
  EXPECT_EQ(BundleRequests("/addressables/bundles/a.bundle"), 2u);
  size_t files = 0;
  for (auto& e : std::filesystem::directory_iterator(runtime::BundleCacheFolder()))
    files += e.path().extension() == ".bundle";
  EXPECT_EQ(files, 2u) << "a (new hash) and b";
}

TEST_F(ContentTest, ClearingAKeyOrTheWholeCache) {
  auto download = Addressables::DownloadDependenciesAsync("Main");
  Await(download);
  ASSERT_EQ(download.Status(), AsyncOperationStatus::Succeeded);

  auto clear = Addressables::ClearDependencyCacheAsync("AR");
  EXPECT_TRUE(Await(clear));
  auto sizeAR = Addressables::GetDownloadSizeAsync("AR");
  EXPECT_EQ(Await(sizeAR), 3000);
  auto sizeMain = Addressables::GetDownloadSizeAsync("Main");
  EXPECT_EQ(Await(sizeMain), 3000) << "b stays cached";
  auto unknown = Addressables::ClearDependencyCacheAsync("Nope");
  EXPECT_FALSE(Await(unknown));

  EXPECT_TRUE(content::Caching::ClearCache());
  EXPECT_FALSE(std::filesystem::exists(runtime::BundleCacheFolder()));
  auto all = Addressables::GetDownloadSizeAsync("Main");
  EXPECT_EQ(Await(all), 8000);
}

TEST_F(ContentTest, FailuresAndUnknownKeys) {
  SetBStatus(500);
  auto broken = Addressables::DownloadDependenciesAsync("Broken");
  Await(broken);
  EXPECT_EQ(broken.Status(), AsyncOperationStatus::Failed);
  EXPECT_FALSE(broken.Error().empty());
  auto size = Addressables::GetDownloadSizeAsync("Broken");
  EXPECT_EQ(Await(size), 5000) << "nothing of a failed bundle is cached";

  // With the catalogue loaded an unknown key throws at once; its size query fails.
  ASSERT_TRUE(Addressables::IsInitialized());
  EXPECT_THROW(Addressables::DownloadDependenciesAsync("Nope"), content::InvalidKeyException);
  auto unknownSize = Addressables::GetDownloadSizeAsync("Nope");
  unknownSize.Start();
  Run([&] { return unknownSize.IsDone(); });
  EXPECT_THROW(unknownSize.Result(), content::InvalidKeyException);

  auto scene = Addressables::LoadSceneAsync("AR");
  Await(scene);
  EXPECT_EQ(scene.Status(), AsyncOperationStatus::Failed) << "AR holds no scene";
}

TEST_F(ContentTest, LoadingASceneByKeyCachesItsBundlesFirst) {
  auto scene = Addressables::LoadSceneAsync("Main", engine::LoadSceneMode::Single);
  Await(scene);
  ASSERT_EQ(scene.Status(), AsyncOperationStatus::Succeeded) << scene.Error();
  ASSERT_NE(engine::SceneManager::GetActiveScene(), nullptr);
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "MainScene");
  auto size = Addressables::GetDownloadSizeAsync("Main");
  EXPECT_EQ(Await(size), 0);
}

TEST_F(ContentTest, AnUnreachableCatalogueFailsInitialisation) {
  runtime::ConfigureContent({.contentBaseUrl = server.Url("/missing"), .cacheFolder = {}});
  auto init = Addressables::InitializeAsync();
  init.Start();
  Run([&] { return init.IsDone(); });
  EXPECT_THROW(init.Result(), content::ContentException);
  auto download = Addressables::DownloadDependenciesAsync("AR");
  Await(download);
  EXPECT_EQ(download.Status(), AsyncOperationStatus::Failed);
}

TEST_F(ContentTest, ACatalogueLoadStoppedWithItsOwnerDoesNotBlockLaterLoads) {
  // The first load runs in a screen's routine; the screen closes before the answer comes.
  SetCatalogDelay(std::chrono::milliseconds(300));
  auto* go = engine::GameObject::Create("Screen");
  auto* holder = go->AddComponent<Holder>();
  holder->StartCoroutine(Addressables::InitializeAsync(), "catalogue");
  ASSERT_TRUE(Run([&] { return server.RequestCount() >= 1; }));
  auto waiter = Addressables::InitializeAsync();  // came meanwhile: waits for that answer
  waiter.Start();
  go->SetActive(false);
  tw.Step(2);
  SetCatalogDelay(std::chrono::milliseconds(0));

  auto init = Addressables::InitializeAsync();
  init.Start();
  ASSERT_TRUE(Run([&] { return init.IsDone(); })) << "the next load waits for a loader that is gone";
  EXPECT_NO_THROW(init.Result());
  ASSERT_TRUE(Run([&] { return waiter.IsDone(); }));
  EXPECT_NO_THROW(waiter.Result()) << "a waiter takes the load over rather than failing";
  EXPECT_TRUE(Addressables::IsInitialized());
  EXPECT_EQ(BundleRequests("/addressables/catalog.json"), 2u) << "one load after the stopped one";
}

}  // namespace

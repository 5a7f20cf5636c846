/*
 * Tests content::Addressables and content::Caching from catalogue to loaded scene, with HTTPS
 * requests to a local server. The fixture builds zip bundles in memory and writes a catalogue with
 * their sizes and MD5 hashes, and the server's handler answers from those fields. A test changes
 * the served data, steps the world until an operation is done, then checks its status, the bytes
 * still to download or the requests the server saw. Cache and catalogue outlast a single
 * operation, so tests clear or configure them again where a fresh start matters.
 */
#include "platform/content.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/crypto.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/ui_controls.h"
#include "runtime/content/content_settings.h"
#include "runtime/web/web_transport.h"
#include "tests/support/https/https_server.h"
#include "tests/support/world/test_world.h"
#include "tests/support/zip/zip_writer.h"

namespace {

using content::Addressables;
using content::AsyncOperationStatus;

class ContentTest : public ::testing::Test {
 protected:
  // The order matters: the transport is made current and pumped by the world before content is
  // configured, and the catalogue is filled before the handler can serve it.
  ContentTest() {
    runtime::WebTransport::SetCurrent(&transport);
    tw.world().AddPump([this] { transport.Pump(); });
    tw.LoadEmptyScene("Boot");
    runtime::ConfigureContent({.contentBaseUrl = server.Url("/"), .cacheFolder = {}});
    SetCatalog("h1");
    // The lock is held for the whole answer, so a request sees either all of a SetCatalog call or
    // nothing of it, whichever thread the server answers on.
    server.SetHandler([this](const testkit::RecordedRequest& r) {
      std::lock_guard lock(_mutex);
      if (r.path == "/addressables/catalog.json")
        return testkit::ScriptedResponse{.status = 200, .body = _catalog, .delay = _catalogDelay};
      if (r.path == "/addressables/bundles/a.bundle") return testkit::ScriptedResponse{.status = 200, .body = _a};
      if (r.path == "/addressables/bundles/b.bundle") return testkit::ScriptedResponse{.status = _bStatus, .body = _b};
      return testkit::ScriptedResponse{.status = 404};
    });
    engine::SceneManager::RegisterScene("MainScene", [](engine::Scene& s) { (void)s; });
  }
  ~ContentTest() override {
    server.SetHandler({});  // it reads this fixture's state, which goes first
  }

  // Publishes bundle "a" in the given version (its bytes, so its size and MD5, change with it).
  void SetCatalog(const std::string& versionOfA) {
    std::lock_guard lock(_mutex);
    // The version goes into bundle a alone; b keeps its bytes, so its cached file stays valid when
    // a changes.
    _a = testkit::MakeZip({{"version.txt", versionOfA}, {"pictures/a.png", std::string(3000, 'a')}});
    _b = testkit::MakeZip({{"pictures/b.png", std::string(5000, 'b')}});
    auto entry = [](const std::string& file, const std::string& bytes) {
      return R"({"file": ")" + file + R"(", "size": )" + std::to_string(bytes.size()) + R"(, "hash": ")" +
             crypto::ToHex(crypto::Md5(crypto::AsBytes(bytes))) + R"("})";
    };
    // Main and AR share bundle a, so caching or clearing it under one key changes the other's
    // download size. Broken needs only b, whose status a test can set, and neither AR nor Broken
    // names a scene.
    _catalog = R"({"keys": {"AR": {"bundles": ["a"]}, "Main": {"bundles": ["a", "b"], "scene": "MainScene"},
                           "Broken": {"bundles": ["b"]}},
                  "bundles": {"a": )" +
               entry("bundles/a.bundle", _a) + R"(, "b": )" + entry("bundles/b.bundle", _b) + "}}";
  }
  // Serves other bytes for "a" than the catalogue describes.
  void SetA(std::string bytes) {
    std::lock_guard lock(_mutex);
    _a = std::move(bytes);
  }
  // Gives the size of the bytes served now, not the catalogue's entry. The mutex is not recursive,
  // so this must not be called with it held.
  uint64_t ASize() {
    std::lock_guard lock(_mutex);
    return _a.size();
  }
  uint64_t BSize() {
    std::lock_guard lock(_mutex);
    return _b.size();
  }
  void SetCatalogDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(_mutex);
    _catalogDelay = delay;
  }
  void SetBStatus(int status) {
    std::lock_guard lock(_mutex);
    _bStatus = status;
  }

  // Steps frames until done() holds or maxFrames have passed. The world runs the transport's pump,
  // so waiting has to step frames rather than sleep.
  bool Run(const std::function<bool()>& done, int maxFrames = 3000) { return tw.StepUntilAnswered(done, maxFrames); }
  template <class T>
  T Await(engine::Task<T>& task) {
    return tw.Await(task);
  }
  // Handles are under way once returned and are only waited for. A failed operation is done too,
  // so callers check Status() afterwards.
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
  // Takes the certificate file from server, which must therefore stay declared above it: members
  // are initialised in declaration order.
  runtime::WebTransport transport{{.caFile = server.caFile()}};

 private:
  int _pump = -1;
  // Guards the fields below, which the handler reads while tests change them.
  std::mutex _mutex;
  std::string _catalog;
  std::string _a, _b;
  int _bStatus = 200;
  std::chrono::milliseconds _catalogDelay{0};
};

// An empty component whose only use is to own a coroutine that stops when its object is switched
// off.
struct Holder : engine::Component {};

TEST_F(ContentTest, SizeDownloadAndReuseWhileTheHashHolds) {
  auto size = Addressables::GetDownloadSizeAsync("Main");
  EXPECT_EQ(Await(size), int64_t(ASize() + BSize()));

  auto download = Addressables::DownloadDependenciesAsync("Main");
  Await(download);
  EXPECT_EQ(download.Status(), AsyncOperationStatus::Succeeded);
  EXPECT_EQ(download.GetDownloadStatus().downloadedBytes, ASize() + BSize());
  EXPECT_EQ(download.GetDownloadStatus().totalBytes, ASize() + BSize());
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(runtime::BundleCacheFolder()) / "index.json"));

  auto again = Addressables::GetDownloadSizeAsync("Main");
  EXPECT_EQ(Await(again), 0);
  // Configured again (catalogue read again) with the same hashes, the cache is reused.
  runtime::ConfigureContent(runtime::contentSettings());
  auto reuse = Addressables::DownloadDependenciesAsync("AR");
  Await(reuse);
  EXPECT_EQ(reuse.Status(), AsyncOperationStatus::Succeeded);
  // AR's one bundle, a, is already cached: nothing is transferred, and the server's count for it
  // stays at 1.
  EXPECT_EQ(reuse.GetDownloadStatus().downloadedBytes, 0u);
  EXPECT_EQ(BundleRequests("/addressables/bundles/a.bundle"), 1u);

  // A changed hash downloads the bundle again and drops the old file.
  SetCatalog("h2");
  // Makes the next query read the catalogue again; with the one already read, a would still count
  // as cached under its old hash.
  Addressables::ClearResourceLocators();
  auto changedSize = Addressables::GetDownloadSizeAsync("AR");
  EXPECT_EQ(Await(changedSize), int64_t(ASize()));
  auto changed = Addressables::DownloadDependenciesAsync("AR");
  Await(changed);
  EXPECT_EQ(changed.Status(), AsyncOperationStatus::Succeeded);
  EXPECT_EQ(BundleRequests("/addressables/bundles/a.bundle"), 2u);
  size_t files = 0;
  // b was not touched and a was replaced, which leaves two files; a third would be the old a.
  for (auto& e : std::filesystem::directory_iterator(runtime::BundleCacheFolder()))
    files += e.path().extension() == ".bundle";
  EXPECT_EQ(files, 2u) << "a (new hash) and b";
}

TEST_F(ContentTest, ClearingAKeyOrTheWholeCache) {
  auto download = Addressables::DownloadDependenciesAsync("Main");
  Await(download);
  ASSERT_EQ(download.Status(), AsyncOperationStatus::Succeeded);

  // Clearing AR removes a, which Main shares, so Main then lacks just a while b remains.
  auto clear = Addressables::ClearDependencyCacheAsync("AR");
  EXPECT_TRUE(Await(clear));
  auto sizeAR = Addressables::GetDownloadSizeAsync("AR");
  EXPECT_EQ(Await(sizeAR), int64_t(ASize()));
  auto sizeMain = Addressables::GetDownloadSizeAsync("Main");
  EXPECT_EQ(Await(sizeMain), int64_t(ASize())) << "b stays cached";
  auto unknown = Addressables::ClearDependencyCacheAsync("Nope");
  EXPECT_FALSE(Await(unknown));

  EXPECT_TRUE(content::Caching::ClearCache());
  EXPECT_FALSE(std::filesystem::exists(runtime::BundleCacheFolder()));
  auto all = Addressables::GetDownloadSizeAsync("Main");
  EXPECT_EQ(Await(all), int64_t(ASize() + BSize()));
}

TEST_F(ContentTest, FailuresAndUnknownKeys) {
  // The body is still b's correct bytes; the status alone must make the download fail.
  SetBStatus(500);
  auto broken = Addressables::DownloadDependenciesAsync("Broken");
  Await(broken);
  EXPECT_EQ(broken.Status(), AsyncOperationStatus::Failed);
  EXPECT_FALSE(broken.Error().empty());
  auto size = Addressables::GetDownloadSizeAsync("Broken");
  EXPECT_EQ(Await(size), int64_t(BSize())) << "nothing of a failed bundle is cached";

  // With the catalogue loaded an unknown key throws at once; its size query fails.
  ASSERT_TRUE(Addressables::IsInitialized());
  EXPECT_THROW(Addressables::DownloadDependenciesAsync("Nope"), content::InvalidKeyException);
  auto unknownSize = Addressables::GetDownloadSizeAsync("Nope");
  // Started and stepped by hand, since the exception is expected from Result() and is checked
  // there.
  unknownSize.Start();
  Run([&] { return unknownSize.IsDone(); });
  EXPECT_THROW(unknownSize.Result(), content::InvalidKeyException);

  // AR is a known key, so the call does not throw; the missing scene shows up as the handle's
  // failure.
  auto scene = Addressables::LoadSceneAsync("AR");
  Await(scene);
  EXPECT_EQ(scene.Status(), AsyncOperationStatus::Failed) << "AR holds no scene";
}

// No download comes first: the scene load has to fetch both bundles itself, and the size of 0
// afterwards proves they were kept.
TEST_F(ContentTest, LoadingASceneByKeyCachesItsBundlesFirst) {
  auto scene = Addressables::LoadSceneAsync("Main", engine::LoadSceneMode::Single);
  Await(scene);
  ASSERT_EQ(scene.Status(), AsyncOperationStatus::Succeeded) << scene.Error();
  ASSERT_NE(engine::SceneManager::GetActiveScene(), nullptr);
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "MainScene");
  auto size = Addressables::GetDownloadSizeAsync("Main");
  EXPECT_EQ(Await(size), 0);
}

TEST_F(ContentTest, ABundleThatIsNotWhatTheCatalogueSaysIsRefusedAndLeavesTheCache) {
  // The right size with other bytes: the MD5 tells them apart.
  SetA(std::string(ASize(), 'z'));
  auto download = Addressables::DownloadDependenciesAsync("AR");
  Await(download);
  EXPECT_EQ(download.Status(), AsyncOperationStatus::Failed);
  EXPECT_NE(download.Error().find("MD5"), std::string::npos) << download.Error();
  auto size = Addressables::GetDownloadSizeAsync("AR");
  EXPECT_EQ(Await(size), int64_t(ASize())) << "nothing of a refused bundle is cached";

  // A cached bundle damaged on disk is refused when its scene loads, and dropped from the cache.
  SetCatalog("h1");
  Addressables::ClearResourceLocators();
  auto fresh = Addressables::DownloadDependenciesAsync("Main");
  Await(fresh);
  ASSERT_EQ(fresh.Status(), AsyncOperationStatus::Succeeded) << fresh.Error();
  for (auto& e : std::filesystem::directory_iterator(runtime::BundleCacheFolder()))
    if (e.path().filename().string().rfind("b-", 0) == 0) {
      // Opening with in and out changes the file in place without truncating it. Bytes 10 to 13
      // are overwritten, so the size stays right and the damage has to be noticed from the
      // contents; in a zip's first local header they hold just the entry's time and date.
      std::fstream f(e.path(), std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(10);
      f.write("XXXX", 4);
    }
  auto scene = Addressables::LoadSceneAsync("Main");
  Await(scene);
  EXPECT_EQ(scene.Status(), AsyncOperationStatus::Failed);
  auto again = Addressables::GetDownloadSizeAsync("Main");
  EXPECT_EQ(Await(again), int64_t(BSize())) << "the damaged bundle is downloaded again";
}

// A scene's bundle is opened and checked as soon as it is downloaded; its load then registers
// those files. That load must be the one a bundle cached by an earlier run gets (nothing checked
// ahead): the same scene, or the same refusal in the same words.
TEST_F(ContentTest, ASceneBundleCheckedWhenItCameLoadsAsOneReadFromTheCache) {
  // The length 24 is given because the picture's bytes contain zeros, at which a plain C string
  // would end. They stop after the PNG header's width of 8 and height of 4.
  const std::string good =
      testkit::MakeZip({{"s.scene.json", R"({"scene": "Checked", "objects": [{"name": "Root", "children": [
           {"name": "Title", "components": [{"type": "Text", "text": "ready"}]}]}]})"},
                        {"pictures/p.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x08\0\0\0\x04", 24)}});
  // The zip and its hash are sound, so this bundle downloads well and is refused only for the
  // component type when its scene loads.
  const std::string broken = testkit::MakeZip(
      {{"s.scene.json",
        R"({"scene": "Checked", "objects": [{"name": "Root", "components": [{"type": "NoSuchType"}]}]})"}});
  struct Outcome {
    AsyncOperationStatus status;
    std::string error;
    std::string title;  // the built scene's text, when it loaded
  };
  auto load = [&] {
    auto scene = Addressables::LoadSceneAsync("Scene", engine::LoadSceneMode::Single);
    Await(scene);
    Outcome out{scene.Status(), scene.Error(), {}};
    if (engine::Scene* active = engine::SceneManager::GetActiveScene(); active && active->name() == "Checked")
      if (engine::GameObject* title = active->Find("Root/Title"))
        if (auto* text = title->GetComponent<engine::Text>()) out.title = text->text;
    return out;
  };
  for (const std::string* bundle : {&good, &broken}) {
    const std::string bytes = *bundle;
    const std::string catalogue =
        R"({"keys": {"Scene": {"bundles": ["s"], "scene": "Checked"}}, "bundles": {"s": {"file": "bundles/s.bundle", "size": )" +
        std::to_string(bytes.size()) + R"(, "hash": ")" + crypto::ToHex(crypto::Md5(crypto::AsBytes(bytes))) +
        R"("}}})";
    // Captures copies, since the handler outlives this round's locals. It replaces the fixture's
    // handler for the rest of the test.
    server.SetHandler([bytes, catalogue](const testkit::RecordedRequest& r) {
      if (r.path == "/addressables/catalog.json") return testkit::ScriptedResponse{.status = 200, .body = catalogue};
      if (r.path == "/addressables/bundles/s.bundle") return testkit::ScriptedResponse{.status = 200, .body = bytes};
      return testkit::ScriptedResponse{.status = 404};
    });
    // The server's list covers earlier rounds too, so only the increase is compared.
    const size_t requestsBefore = BundleRequests("/addressables/bundles/s.bundle");
    // Cache and catalogue both have to go, or the second round would meet the first one's data
    // under the same names.
    ASSERT_TRUE(content::Caching::ClearCache());
    runtime::ConfigureContent(runtime::contentSettings());

    auto download = Addressables::DownloadDependenciesAsync("Scene");
    Await(download);
    ASSERT_EQ(download.Status(), AsyncOperationStatus::Succeeded) << download.Error();
    const Outcome checkedAhead = load();
    // The catalogue read again, the bundle from the cache: checked only now.
    runtime::ConfigureContent(runtime::contentSettings());
    const Outcome fromTheCache = load();

    EXPECT_EQ(BundleRequests("/addressables/bundles/s.bundle"), requestsBefore + 1) << "downloaded once";
    EXPECT_EQ(checkedAhead.status, fromTheCache.status);
    EXPECT_EQ(checkedAhead.error, fromTheCache.error);
    EXPECT_EQ(checkedAhead.title, fromTheCache.title);
    if (bundle == &good) {
      EXPECT_EQ(checkedAhead.status, AsyncOperationStatus::Succeeded) << checkedAhead.error;
      EXPECT_EQ(checkedAhead.title, "ready");
    } else {
      EXPECT_EQ(checkedAhead.status, AsyncOperationStatus::Failed);
      EXPECT_NE(checkedAhead.error.find("NoSuchType"), std::string::npos) << checkedAhead.error;
    }
  }
}

// The same missing catalogue shows up in two ways: InitializeAsync throws from Result(), while a
// download handle ends as Failed.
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
  // The request must be out before the screen closes; the 300 ms delay keeps its answer away
  // meanwhile.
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
  // The stopped load made one request; waiter and init then share a second. Had each loaded for
  // itself, there would be 3.
  EXPECT_EQ(BundleRequests("/addressables/catalog.json"), 2u) << "one load after the stopped one";
}

}  // namespace

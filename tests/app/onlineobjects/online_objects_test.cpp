/*
 * Scene bundles are opened by name, and the tests check what is requested, cached and kept in
 * memory. The catalogue turns a name into an address, the manifest beside the bundle supplies a
 * hash, and the hash is stored in PlayerPrefs under that address and used as the cache version.
 * Offline, the manifest is skipped and the stored hash is used. The fixture scripts the server
 * beforehand, so the number and order of requests show whether an object came from memory, the
 * cache or the server.
 */
#include "TesmarGroup.OnlineObjects/online_objects.h"

#include <gtest/gtest.h>

#include "platform/engine/player_prefs.h"
#include "tests/app/onlineobjects/online_test_kit.h"

namespace {

using onlinetest::kHashA;
using onlinetest::kHashB;

// The file name is mostly the object's name in lower case, but "Posters" maps to "posters_arscan",
// so addresses have to come from UrlOf. An unknown name gives an empty string and no error.
TEST(DownloadDataTest, TheCatalogueAddresses) {
  DownloadData data("https://cdn.example/storage/plinto");
  EXPECT_EQ(data.Path(), "https://cdn.example/storage/plinto/MobileApp/AssetBundles/Android/Scenes");
  ASSERT_EQ(data.AllObjects.size(), 3u);
  EXPECT_EQ(data.UrlOf("IsometricZelk"), data.Path() + "/isometriczelk");
  EXPECT_EQ(data.UrlOf("PlintoWorld"), data.Path() + "/plintoworld");
  EXPECT_EQ(data.UrlOf("Posters"), data.Path() + "/posters_arscan");
  EXPECT_EQ(data.UrlOf("Other"), "");
}

class OnlineObjectsTest : public onlinetest::OnlineFixture {
 protected:
  // IsometricZelk gets no manifest, and its body starts with "plain:" where the others have
  // "asset:". The tests for a missing template scene and for LoadAllBundles depend on this.
  OnlineObjectsTest() {
    Answer(ScenesPath("posters_arscan"), 200, "asset:Posters\n");
    Answer(ScenesPath("posters_arscan.manifest"), 200, onlinetest::Manifest(kHashA));
    Answer(ScenesPath("plintoworld"), 200, "asset:PlintoWorld\n");
    Answer(ScenesPath("plintoworld.manifest"), 200, onlinetest::Manifest(kHashB));
    Answer(ScenesPath("isometriczelk"), 200, "plain:IsometricZelk\n");
    _requests = runtime::WebTransport::AddCompletionListener(
        [this](const std::string& method, const std::string& url, int64_t status, const std::string&) {
          completed.push_back(method + " " + url + " " + std::to_string(status));
        });
  }
  // The listener is registered on the class and captures this fixture, so it must be removed
  // before the fixture's members go away.
  ~OnlineObjectsTest() override { runtime::WebTransport::RemoveCompletionListener(_requests); }

  std::string PostersUrl() const { return server.Url(ScenesPath("posters_arscan")); }
  std::string StoredHash() const { return engine::PlayerPrefs::GetString("SCENES_HASH_" + PostersUrl(), "<none>"); }
  CustomScenePtr Open(const std::string& name) {
    auto task = OnlineObjects::GetSceneByPath(name);
    return Await(task);
  }

  std::vector<std::string> completed;

 private:
  int _requests = -1;
};

TEST_F(OnlineObjectsTest, TheManifestIsReadOnceARunBeforeTheFirstLoad) {
  CustomScenePtr first = Open("Posters");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->SceneName(), "Posters");
  EXPECT_EQ(StoredHash(), kHashA);
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, ScenesPath("posters_arscan.manifest"));
  EXPECT_EQ(requests[1].path, ScenesPath("posters_arscan"));
  EXPECT_TRUE(engine::BundleCache::IsVersionCached(PostersUrl(), *engine::Hash128::Parse(kHashA)));
  // The manifest goes through the HTTP client and is seen like every other request.
  EXPECT_NE(std::find(completed.begin(), completed.end(), "GET " + PostersUrl() + ".manifest 200"), completed.end());

  // While the object is loaded, the same record is returned. After the unload a new record is
  // made, yet the request count stays at two.
  EXPECT_EQ(Open("Posters"), first);
  OnlineObjects::UnloadObjectByName("Posters");
  CustomScenePtr again = Open("Posters");
  ASSERT_TRUE(again);
  EXPECT_NE(again, first);
  EXPECT_EQ(server.RequestCount(), 2u);  // no second manifest; the bundle came from the cache
}

// Every case starts with hash B stored, and only status 200 with a hash of 32 hex digits replaces
// it with hash A. The scene opens in all four cases, and the bundle is cached under whichever hash
// is stored at the end.
TEST_F(OnlineObjectsTest, OnlyAGoodAnswerReplacesTheStoredHash) {
  struct Case {
    const char* what;
    int status;
    std::string body;
    std::string stored;
  } cases[] = {
      {"good", 200, onlinetest::Manifest(kHashA), kHashA},
      {"error status", 404, onlinetest::Manifest(kHashA), kHashB},
      {"not 32 hex digits", 200, onlinetest::Manifest("1234"), kHashB},
      {"short", 200, "ManifestFileVersion: 0\nCRC: 1\n", kHashB},
  };
  int n = 0;
  for (auto& c : cases) {
    // Each case a catalogue of its own, so each bundle's manifest is read for the first time.
    const std::string base = "/case" + std::to_string(++n) + "/plinto";
    OnlineObjects::UpdateInformation(DownloadData(server.Url(base)));
    const std::string path = base + "/MobileApp/AssetBundles/Android/Scenes/posters_arscan";
    const std::string url = server.Url(path);
    // Cleared so that the message looked for below can only come from this case.
    log.clear();
    engine::PlayerPrefs::SetString("SCENES_HASH_" + url, kHashB);
    Answer(path, 200, "asset:Posters\n");
    Answer(path + ".manifest", c.status, c.body);
    EXPECT_TRUE(Open("Posters")) << c.what;
    EXPECT_EQ(engine::PlayerPrefs::GetString("SCENES_HASH_" + url), c.stored) << c.what;
    EXPECT_TRUE(engine::BundleCache::IsVersionCached(url, *engine::Hash128::Parse(c.stored))) << c.what;
    if (c.stored == kHashB) { EXPECT_TRUE(LogContains("the stored hash stays")) << c.what; }
  }
}

TEST_F(OnlineObjectsTest, OfflineTheCachedBundleIsTakenUnderTheStoredHash) {
  ASSERT_TRUE(Open("Posters"));
  const size_t before = server.RequestCount();
  // Drops the loaded objects but not the cache. Without this call the second Open could be served
  // from memory and would say nothing about the cache.
  OnlineObjects::UnloadAll();
  tw.SetOnline(false);
  CustomScenePtr record = Open("Posters");
  ASSERT_TRUE(record);
  EXPECT_EQ(server.RequestCount(), before);
}

TEST_F(OnlineObjectsTest, AnUnreadableStoredHashCountsAsAbsent) {
  // This changes what the app is told about the network; the local server can still be reached.
  // The bundle is therefore loaded without a manifest request and cached under the default hash.
  tw.SetOnline(false);
  engine::PlayerPrefs::SetString("SCENES_HASH_" + PostersUrl(), "not a hash");
  ASSERT_TRUE(Open("Posters"));
  EXPECT_TRUE(LogContains("The stored hash of " + PostersUrl() + " is not valid"));
  EXPECT_TRUE(engine::BundleCache::IsVersionCached(PostersUrl(), engine::Hash128{}));
  EXPECT_EQ(RequestsTo(ScenesPath("posters_arscan.manifest")), 0u);
}

// The three tasks start together, but their requests do not mix: both files of Posters come before
// the manifest of PlintoWorld. The second Posters task waits for the first, then gets the same
// record without a request of its own.
TEST_F(OnlineObjectsTest, OneObjectAtATime) {
  auto a = OnlineObjects::GetSceneByPath("Posters");
  auto b = OnlineObjects::GetSceneByPath("Posters");
  auto c = OnlineObjects::GetSceneByPath("PlintoWorld");
  a.Start();
  b.Start();
  c.Start();
  ASSERT_TRUE(Run([&] { return a.IsDone() && b.IsDone() && c.IsDone(); }));
  ASSERT_TRUE(a.Result());
  EXPECT_EQ(a.Result(), b.Result());
  EXPECT_TRUE(c.Result());
  std::vector<std::string> paths;
  for (auto& r : server.Requests()) paths.push_back(r.path);
  EXPECT_EQ(paths, (std::vector<std::string>{ScenesPath("posters_arscan.manifest"), ScenesPath("posters_arscan"),
                                             ScenesPath("plintoworld.manifest"), ScenesPath("plintoworld")}));
}

TEST_F(OnlineObjectsTest, NullWithoutRequestOrWithoutATemplateScene) {
  EXPECT_FALSE(Open("Nowhere"));
  EXPECT_EQ(server.RequestCount(), 0u);
  EXPECT_FALSE(Open("IsometricZelk"));  // its object carries no PrefabScene
  // The object itself loads; only the lookup of a scene in it gives null.
  auto object = OnlineObjects::GetObjectByPath("IsometricZelk");
  EXPECT_TRUE(Await(object));
}

TEST_F(OnlineObjectsTest, ADownloadErrorFailsTheTaskAndReleasesTheLock) {
  Answer(ScenesPath("posters_arscan"), 500, "");
  auto failing = OnlineObjects::GetSceneByPath("Posters");
  failing.Start();
  ASSERT_TRUE(Run([&] { return failing.IsDone(); }));
  EXPECT_ANY_THROW(failing.Result());
  // A failed task that kept the lock would leave this second Open waiting, so its success shows
  // the release as well as the retry.
  Answer(ScenesPath("posters_arscan"), 200, "asset:Posters\n");
  EXPECT_TRUE(Open("Posters"));
}

TEST_F(OnlineObjectsTest, UnloadAllDuringADownloadGivesNullAndLeavesTheStoreUsable) {
  // The delay keeps the bundle answer away long enough for UnloadAll to come first. The wait for
  // the manifest request and the two extra frames place that call in the middle of the load.
  Answer(ScenesPath("posters_arscan"), 200, "asset:Posters\n", std::chrono::milliseconds(300));
  auto running = OnlineObjects::GetSceneByPath("Posters");
  running.Start();
  ASSERT_TRUE(Run([&] { return RequestsTo(ScenesPath("posters_arscan.manifest")) == 1; }));
  tw.Step(2);
  OnlineObjects::UnloadAll();
  ASSERT_TRUE(Run([&] { return running.IsDone(); }));
  // An interrupted load ends with a null result and not with a fault, and its late answer does not
  // put the object back in the store.
  EXPECT_FALSE(running.Result());
  EXPECT_FALSE(OnlineObjects::IsLoaded("Posters"));
  Answer(ScenesPath("posters_arscan"), 200, "asset:Posters\n");
  EXPECT_TRUE(Open("Posters"));
}

TEST_F(OnlineObjectsTest, LoadAllBundlesFillsTheCacheAndFailsOnAMissingManifest) {
  // LoadAllBundles needs a manifest for each catalogue entry, and the fixture leaves this one out.
  Answer(ScenesPath("isometriczelk.manifest"), 200, onlinetest::Manifest(kHashB));
  std::vector<float> progress;
  auto all = OnlineObjects::LoadAllBundles([&](float p) { progress.push_back(p); });
  Await(all);
  ASSERT_FALSE(progress.empty());
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
  // Progress may repeat a value but must not go back, and it ends at 1.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_TRUE(engine::BundleCache::IsVersionCached(PostersUrl(), *engine::Hash128::Parse(kHashA)));

  // Opening a single object tolerates a missing manifest, while loading all of them fails on it.
  // The null callback also shows that progress reporting is optional.
  Answer(ScenesPath("isometriczelk.manifest"), 404, "");
  auto failing = OnlineObjects::LoadAllBundles(nullptr);
  failing.Start();
  ASSERT_TRUE(Run([&] { return failing.IsDone(); }));
  EXPECT_ANY_THROW(failing.Result());
}

}  // namespace

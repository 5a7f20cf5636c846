/*
 * Tests bundle downloads, their cache and the loading of templates by key against a test HTTPS
 * server that answers from the fixture's state. A test sets the body and status to serve, starts a
 * request and steps the world, whose pump drives the transport, until the request is done. Request
 * counts and cached files then show whether the server or the cache answered. Bundles are lines of
 * text read by a small reader defined here, so their contents are easy to change.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/asset_bundles.h"
#include "platform/content.h"
#include "platform/crypto.h"
#include "platform/engine/game_object.h"
#include "runtime/content/asset_bundle_reader.h"
#include "runtime/content/content_settings.h"
#include "runtime/web/web_transport.h"
#include "tests/support/https/https_server.h"
#include "tests/support/world/test_world.h"

namespace {

using engine::AssetBundleDownload;
using engine::Hash128;

TEST(Hash128Test, ParsesExactlyThirtyTwoHexDigits) {
  // The invalid texts are one digit short, one too long, or of the right length with a wrong
  // character. The leading space matters because many number parsers would skip it.
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"0123456789abcdef0123456789ABCDEF", true},
      {"00000000000000000000000000000000", true},
      {"0123456789abcdef0123456789abcde", false},
      {"0123456789abcdef0123456789abcdef0", false},
      {"0123456789abcdef0123456789abcdeg", false},
      {" 123456789abcdef0123456789abcdef", false},
      {"", false},
  };
  for (auto& c : cases) EXPECT_EQ(Hash128::Parse(c.text).has_value(), c.valid) << c.text;
  // Either letter case is accepted and lower case is printed, so equal hashes have equal text.
  auto hash = Hash128::Parse("0123456789ABCDEF0123456789abcdef");
  ASSERT_TRUE(hash);
  EXPECT_EQ(hash->ToString(), "0123456789abcdef0123456789abcdef");
  EXPECT_TRUE(hash->isValid());
  EXPECT_FALSE(Hash128{}.isValid());
  EXPECT_EQ(Hash128{}.ToString(), std::string(32, '0'));
}

// A bundle file of lines "scene:PATH" and "asset:NAME"; "refuse" makes the reader throw.
runtime::BundleFileContents ReadLines(const std::string& path, const std::string&) {
  std::ifstream in(path);
  runtime::BundleFileContents contents;
  std::string line;
  while (std::getline(in, line)) {
    if (line == "refuse") throw std::runtime_error("refused by the reader");
    if (line.rfind("scene:", 0) == 0) {
      // "scene:" has six characters. The scene's name is the file name up to its first dot:
      // Assets/Scenes/Shop.unity gives Shop. Without a slash, npos + 1 wraps to 0 and the whole
      // path is used.
      const std::string scenePath = line.substr(6);
      std::string name = scenePath.substr(scenePath.find_last_of('/') + 1);
      name = name.substr(0, name.find('.'));
      contents.scenePaths.push_back(scenePath);
      // The builder runs long after this function has returned, so it holds a copy of the name.
      contents.scenes[name] = [name](engine::Scene&) { engine::GameObject::Create(name + "Root"); };
    }
    if (line.rfind("asset:", 0) == 0) {
      const std::string name = line.substr(6);
      // The builder receives a root that already exists and only adds a child to it: the asset
      // Second gets a child OfSecond.
      contents.assets.emplace_back(
          name, [name](engine::GameObject& root) { engine::GameObject::Create("Of" + name, &root); });
    }
  }
  return contents;
}

class AssetBundleTest : public ::testing::Test {
 protected:
  AssetBundleTest() {
    runtime::WebTransport::SetCurrent(&transport);
    // Without this pump, stepping the world would not move the transport and a download would
    // never be seen to end.
    tw.world().AddPump([this] { transport.Pump(); });
    tw.LoadEmptyScene("Boot");
    runtime::ConfigureContent({.contentBaseUrl = server.Url(""), .cacheFolder = {}});
    runtime::SetBundleReader(ReadLines);
    SetBody("asset:First\nasset:Second\nscene:Assets/Scenes/Shop.unity\n");
    server.SetHandler([this](const testkit::RecordedRequest& r) {
      // Tests change the body and status while the server may be answering, so both sides take the
      // lock.
      std::lock_guard lock(_mutex);
      if (r.path == "/b/shop") return testkit::ScriptedResponse{.status = _status, .body = _body};
      // Size and MD5 are computed from the current body, so the catalog fits the bundle served
      // below whatever a test has set. The keys cover three cases: Menu points to the asset
      // Second, First names no asset and so stands for itself, and Nothing points to an asset the
      // bundle lacks.
      if (r.path == "/addressables/catalog.json")
        return testkit::ScriptedResponse{
            .status = 200,
            .body = R"({"keys": {"Menu": {"bundles": ["m"], "asset": "Second"}, "First": {"bundles": ["m"]},
                         "Nothing": {"bundles": ["m"], "asset": "Missing"}},
                         "bundles": {"m": {"file": "m.bundle", "size": )" +
                    std::to_string(_body.size()) + R"(, "hash": ")" +
                    crypto::ToHex(crypto::Md5(crypto::AsBytes(_body))) + R"("}}})"};
      if (r.path == "/addressables/m.bundle") return testkit::ScriptedResponse{.status = 200, .body = _body};
      return testkit::ScriptedResponse{.status = 404};
    });
  }
  ~AssetBundleTest() override {
    server.SetHandler({});  // it reads this fixture's state, which goes first
  }
  void SetBody(std::string body, int status = 200) {
    std::lock_guard lock(_mutex);
    _body = std::move(body);
    _status = status;
  }
  // The text must be a valid hash, because the parse result is dereferenced unchecked. A failed
  // download also counts as done, so callers look at error() themselves.
  AssetBundleDownload Download(const std::string& hashText) {
    auto download = AssetBundleDownload::Get(server.Url("/b/shop"), *Hash128::Parse(hashText));
    EXPECT_TRUE(tw.StepUntilAnswered([&] { return download.isDone(); }));
    return download;
  }
  // Counts requests for the bundle only; adding the comparison adds 1 or 0.
  size_t ShopRequests() const {
    size_t n = 0;
    for (auto& r : server.Requests()) n += r.path == "/b/shop";
    return n;
  }
  // Other files in the cache folder are left out of the count.
  size_t CachedFiles() const {
    size_t n = 0;
    for (auto& e : std::filesystem::directory_iterator(runtime::BundleCacheFolder()))
      n += e.path().extension() == ".bundle";
    return n;
  }

  // Members are built in this order, and the transport's settings ask the server for its CA file,
  // so the server has to come first.
  testkit::HttpsServer server;
  testkit::TestWorld tw;
  runtime::WebTransport transport{{.caFile = server.caFile()}};

 private:
  std::mutex _mutex;
  std::string _body;
  int _status = 200;
};

const std::string kHashA = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
const std::string kHashB = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";

TEST_F(AssetBundleTest, CachedWhileTheHashHoldsDownloadedAgainWhenItChanges) {
  auto first = Download(kHashA);
  ASSERT_EQ(first.error(), "");
  EXPECT_FALSE(first.fromCache());
  ASSERT_TRUE(first.assetBundle());
  EXPECT_EQ(first.assetBundle()->GetAllAssetNames(), (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(first.assetBundle()->GetAllScenePaths(), std::vector<std::string>{"Assets/Scenes/Shop.unity"});
  EXPECT_TRUE(engine::SceneManager::HasScene("Shop"));  // the bundle's scene can be loaded by name
  EXPECT_EQ(ShopRequests(), 1u);

  // The server now offers other content under the same address. The cached bundle must still be
  // used, since the hash decides and not what the server holds.
  SetBody("asset:Changed\n");
  auto again = Download(kHashA);
  EXPECT_TRUE(again.fromCache());
  EXPECT_EQ(again.assetBundle()->GetAllAssetNames(), (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(ShopRequests(), 1u);

  auto changed = Download(kHashB);
  EXPECT_FALSE(changed.fromCache());
  // The new content shows up only now, because the new hash forces a second request.
  EXPECT_EQ(changed.assetBundle()->GetAllAssetNames(), std::vector<std::string>{"Changed"});
  EXPECT_EQ(ShopRequests(), 2u);
  EXPECT_EQ(CachedFiles(), 1u);  // the old version's file went
  EXPECT_FALSE(engine::BundleCache::IsVersionCached(server.Url("/b/shop"), *Hash128::Parse(kHashA)));
}

TEST_F(AssetBundleTest, AssetsInstantiateAndUnloadStopsHandingThemOut) {
  auto download = Download(kHashA);
  auto bundle = download.assetBundle();
  ASSERT_TRUE(bundle);
  auto request = bundle->LoadAssetAsync("Second");
  // Even with the bundle in memory, an asynchronous load is not done in the call that starts it;
  // the next step finishes it.
  EXPECT_FALSE(request.isDone());
  tw.Step();
  ASSERT_TRUE(request.isDone());
  ASSERT_TRUE(request.asset());
  engine::GameObject* copy = request.asset()->Instantiate();
  // The instance is named after the asset, and the child below it shows that the bundle's builder
  // ran.
  EXPECT_EQ(copy->name(), "Second");
  EXPECT_TRUE(copy->Find("OfSecond"));
  EXPECT_FALSE(bundle->LoadAsset("Missing"));
  // The bundle object itself stays usable: after the unload, a name that loaded before gives
  // nothing, as an unknown name does.
  bundle->Unload(false);
  EXPECT_FALSE(bundle->LoadAsset("Second"));
  EXPECT_TRUE(bundle->GetAllAssetNames().empty());
}

TEST_F(AssetBundleTest, FailuresCacheNothing) {
  // The body would be a readable bundle, so it is the status alone that makes this download fail.
  SetBody("asset:First\n", 404);
  auto missing = Download(kHashA);
  EXPECT_NE(missing.error(), "");
  EXPECT_FALSE(missing.assetBundle());

  // A bundle the reader refuses is deleted from the cache, so the next request downloads it again.
  SetBody("refuse\n");
  auto refused = Download(kHashA);
  // The text of the reader's exception reaches the caller unchanged.
  EXPECT_EQ(refused.error(), "refused by the reader");
  EXPECT_FALSE(engine::BundleCache::IsVersionCached(server.Url("/b/shop"), *Hash128::Parse(kHashA)));
  EXPECT_EQ(CachedFiles(), 0u);

  SetBody("asset:First\n");
  runtime::SetBundleReader(nullptr);
  auto unreadable = Download(kHashA);
  EXPECT_NE(unreadable.error().find("No bundle reader"), std::string::npos);
  // One request for each of the three attempts: none of the failures left anything that could
  // answer the next one.
  EXPECT_EQ(ShopRequests(), 3u);

  // A request with a checksum is refused at once; it is done before the world takes a step.
  auto crc = AssetBundleDownload::Get(server.Url("/b/shop"), *Hash128::Parse(kHashA), 1234);
  EXPECT_TRUE(crc.isDone());
  EXPECT_NE(crc.error(), "");
}

TEST_F(AssetBundleTest, AddressableTemplatesByKey) {
  auto named = content::Addressables::LoadAssetAsync("Menu");
  ASSERT_TRUE(tw.StepUntilAnswered([&] { return named.IsDone(); }));
  ASSERT_EQ(named.Status(), content::AsyncOperationStatus::Succeeded) << named.Error();
  // The path is the asset's name in the bundle, not the key it was asked for.
  EXPECT_EQ(named.Result()->path(), "Second");

  auto first = content::Addressables::LoadAssetAsync("First");
  ASSERT_TRUE(tw.StepUntilAnswered([&] { return first.IsDone(); }));
  EXPECT_EQ(first.Result()->path(), "First");

  // Nothing is in the catalog but its asset is not in the bundle, and Unknown is in no catalog
  // entry. Both have to end as failed instead of staying open.
  for (const char* key : {"Nothing", "Unknown"}) {
    auto failed = content::Addressables::LoadAssetAsync(key);
    ASSERT_TRUE(tw.StepUntilAnswered([&] { return failed.IsDone(); }));
    EXPECT_EQ(failed.Status(), content::AsyncOperationStatus::Failed) << key;
    EXPECT_FALSE(failed.Result()) << key;
  }
}

TEST_F(AssetBundleTest, AReleasedTemplateHandleReadsEmptyAndItsLoadStillEnds) {
  auto loaded = content::Addressables::LoadAssetAsync("Menu");
  ASSERT_TRUE(tw.StepUntilAnswered([&] { return loaded.IsDone(); }));
  // Taken before the release, to show below that the template outlives the handle.
  engine::TemplatePtr kept = loaded.Result();
  ASSERT_TRUE(kept);
  content::Addressables::Release(loaded);
  EXPECT_FALSE(loaded.IsValid());
  EXPECT_FALSE(loaded.Result());
  EXPECT_EQ(loaded.Status(), content::AsyncOperationStatus::Failed);
  EXPECT_EQ(kept->path(), "Second");       // what was taken before stays with its holder
  content::Addressables::Release(loaded);  // twice: nothing

  // Released while loading: the load ends by itself and the bundle it cached serves the next one.
  auto early = content::Addressables::LoadAssetAsync("First");
  // This copy is made before the release so that the test can still watch the load; the released
  // handle reads as empty from then on.
  content::AsyncOperationHandle asBase = early;
  content::Addressables::Release(early);
  EXPECT_FALSE(early.IsValid());
  ASSERT_TRUE(asBase.IsValid());  // another copy keeps the operation
  ASSERT_TRUE(tw.StepUntilAnswered([&] { return asBase.IsDone(); }));
  EXPECT_EQ(asBase.Status(), content::AsyncOperationStatus::Succeeded) << asBase.Error();
  content::Addressables::Release(asBase);
  auto again = content::Addressables::LoadAssetAsync("First");
  ASSERT_TRUE(tw.StepUntilAnswered([&] { return again.IsDone(); }));
  EXPECT_EQ(again.Result()->path(), "First");
}

TEST_F(AssetBundleTest, InstancesByKeyAreReleasedOnlyOnce) {
  // The holder and its instances need a scene to live in.
  tw.LoadEmptyScene();
  auto* holder = engine::GameObject::Create("Holder");
  auto made = content::Addressables::InstantiateAsync("Menu", holder);
  engine::GameObject* instance = tw.Await(made);
  ASSERT_TRUE(instance);
  EXPECT_EQ(instance->name(), "Second");
  EXPECT_EQ(instance->parent(), holder);

  // Only objects made by key can be released this way; for others the call answers false and
  // changes nothing.
  EXPECT_FALSE(content::Addressables::ReleaseInstance(holder));  // not made by key
  EXPECT_FALSE(content::Addressables::ReleaseInstance(nullptr));
  // A raw pointer cannot tell that its object is gone, but this handle then reads as empty.
  engine::Handle<engine::GameObject> watched(instance);
  EXPECT_TRUE(content::Addressables::ReleaseInstance(instance));
  // The object still exists here, since it goes with the next step, yet a second release is
  // already refused.
  EXPECT_FALSE(content::Addressables::ReleaseInstance(instance));
  tw.Step();
  EXPECT_FALSE(watched);
  EXPECT_TRUE(holder->children().empty());

  // A key without a template, and a parent on its way out, make nothing.
  auto unknown = content::Addressables::InstantiateAsync("Unknown");
  EXPECT_EQ(tw.Await(unknown), nullptr);
  auto* doomed = engine::GameObject::Create("Doomed");
  // Destroy takes effect later, so the pointer can still be passed as a parent on the next line.
  engine::Object::Destroy(doomed);
  auto orphan = content::Addressables::InstantiateAsync("First", doomed);
  EXPECT_EQ(tw.Await(orphan), nullptr);
}

}  // namespace

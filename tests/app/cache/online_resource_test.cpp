// Online pictures: one download per holder, the cached file on later runs, what is never
// cached, and the loader component's states.
#include <gtest/gtest.h>

#include "TesmarGroup.Cache/custom_cache.h"
#include "TesmarGroup.Cache/online_image_loader.h"
#include "TesmarGroup.Cache/online_sprite_resource.h"
#include "platform/engine/game_object.h"
#include "tests/app/cache/cache_test_kit.h"

namespace {

namespace fs = std::filesystem;
using namespace cachetest;
using testkit::ScriptedResponse;

// Downloads real pictures from a loopback HTTPS server and judges each case by what the callback
// receives, what CustomCache holds and how many requests the server counted. The fixture owns the
// server and the cache folder, so both outlive an AppRun made in a test body, and a second AppRun
// over the same folder stands for a later launch. An AppRun must exist before a holder or loader
// asks for a picture, because it makes its transport current and points the cache at the folder.
// Downloaded answers arrive only while the test steps the world.
class OnlineResourceTest : public ::testing::Test {
 protected:
  // The process id in the name keeps test processes running side by side out of each other's
  // cache.
  OnlineResourceTest() : folder(fs::temp_directory_path() / ("companion-online-" + std::to_string(::getpid()))) {
    // A folder left by an earlier process with the same id would make a picture count as cached
    // before its first download.
    fs::remove_all(folder);
    server.Route("GET", "/pic.png", {.status = 200, .body = Png(4, 3), .contentType = "image/png"});
  }
  ~OnlineResourceTest() override { fs::remove_all(folder); }
  size_t Requests(const std::string& path) const {
    size_t n = 0;
    // Adds the comparison as 0 or 1, so repeated requests for one path are counted separately.
    for (auto& r : server.Requests()) n += r.path == path;
    return n;
  }

  testkit::HttpsServer server;
  fs::path folder;
};

TEST_F(OnlineResourceTest, CallersOfOneFrameShareOneDownloadAndTheNextRunReadsTheFile) {
  const std::string url = server.Url("/pic.png");
  {
    AppRun run(server, folder);
    OnlineSpriteResource holder(url);
    std::vector<std::pair<int, engine::SpritePtr>> got;
    // Both asks come before the world is stepped, so the second finds the first still loading. The
    // number stored with each sprite shows that callers are answered in the order they asked.
    holder.GetResource([&](engine::SpritePtr s) { got.emplace_back(1, s); });
    holder.GetResource([&](engine::SpritePtr s) { got.emplace_back(2, s); });
    ASSERT_TRUE(run.Until([&] { return got.size() == 2; }));
    EXPECT_EQ(got[0].first, 1);
    EXPECT_EQ(got[1].first, 2);
    ASSERT_TRUE(got[0].second);
    // Equal pointers mean the picture became one sprite that both callers share, not one sprite
    // each.
    EXPECT_EQ(got[0].second, got[1].second);
    EXPECT_EQ(got[0].second->rect, (engine::Rect{0, 0, 4, 3}));
    EXPECT_EQ(got[0].second->pivot, (engine::Vector2{0.5f, 0.5f}));
    EXPECT_TRUE(CustomCache::IsCached(url, 0));

    // Loaded: handed out at once, no new request.
    engine::SpritePtr again;
    // There is no step between this ask and the check, so the callback has to run inside
    // GetResource; a deferred answer would leave again null.
    holder.GetResource([&](engine::SpritePtr s) { again = s; });
    EXPECT_EQ(again, got[0].second);
    EXPECT_EQ(Requests("/pic.png"), 1u);
  }
  // The new holder has no sprite of its own, so the picture has to come from the folder the first
  // run filled. The server lives in the fixture and keeps its count, which is why one request is
  // still the expected total.
  AppRun run(server, folder);
  OnlineSpriteResource holder(url);
  engine::SpritePtr sprite;
  holder.GetResource([&](engine::SpritePtr s) { sprite = s; });
  ASSERT_TRUE(run.Until([&] { return sprite != nullptr; }));
  EXPECT_EQ(sprite->texture->width(), 4);
  EXPECT_EQ(Requests("/pic.png"), 1u);
  EXPECT_EQ(run.CountLogged("File saved in"), 0);  // the file's own bytes are not written again
}

TEST_F(OnlineResourceTest, AnswersThatAreNoPictureAreNotCachedAndTheNextAskDownloadsAgain) {
  // The torn picture is the first 60 bytes of a PNG: the 8-byte signature and 25-byte header chunk
  // survive, but the image data is cut short, so it fails only on decoding. The 404 carries a
  // complete picture, so there the status alone must reject it.
  struct Case {
    const char* name;
    ScriptedResponse response;
  } cases[] = {
      {"200 html", {.status = 200, .body = "<html>maintenance</html>", .contentType = "text/html"}},
      {"200 torn png", {.status = 200, .body = Png(40, 40).substr(0, 60), .contentType = "image/png"}},
      {"404 png", {.status = 404, .body = Png(), .contentType = "image/png"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The pointer difference is the case's index, giving /bad-0, /bad-1 and /bad-2. With a path of
    // its own, each case starts from zero requests.
    const std::string path = "/bad-" + std::to_string(&c - cases);
    server.Route("GET", path, c.response);
    AppRun run(server, folder);
    OnlineSpriteResource holder(server.Url(path));
    int calls = 0;
    // Starting from a real sprite makes the later null check prove that the callback delivered
    // null, not that the variable was never written.
    engine::SpritePtr sprite = engine::MakeSprite("placeholder", 1, 1);
    holder.GetResource([&](engine::SpritePtr s) {
      ++calls;
      sprite = s;
    });
    ASSERT_TRUE(run.Until([&] { return calls == 1; }));
    EXPECT_EQ(sprite, nullptr);
    EXPECT_FALSE(CustomCache::IsCached(server.Url(path), 0));
    EXPECT_FALSE(holder.IsLoading());

    server.Route("GET", path, {.status = 200, .body = Png(), .contentType = "image/png"});
    holder.GetResource([&](engine::SpritePtr s) {
      ++calls;
      sprite = s;
    });
    ASSERT_TRUE(run.Until([&] { return calls == 2; }));
    EXPECT_TRUE(sprite);
    EXPECT_TRUE(CustomCache::IsCached(server.Url(path), 0));
    // One request for the bad answer and one for the good: the failure was neither remembered nor
    // retried unasked.
    EXPECT_EQ(Requests(path), 2u);
    fs::remove_all(folder);
  }
}

TEST_F(OnlineResourceTest, AnEmptyUrlAnswersAtOnceWithNothing) {
  AppRun run(server, folder);
  OnlineSpriteResource holder("");
  int calls = 0;
  // A call without a sprite adds 1 and a call with one adds 10, so a total of 1 means exactly one
  // empty answer. No step is made, so it must come during GetResource.
  holder.GetResource([&](engine::SpritePtr s) { calls += s ? 10 : 1; });
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(holder.IsLoading());
}

TEST_F(OnlineResourceTest, AHolderDiscardedWhileLoadingIsNeverCalledBack) {
  server.Route("GET", "/slow.png", {.status = 200, .body = Png(), .delay = std::chrono::milliseconds(100)});
  AppRun run(server, folder);
  bool called = false;
  auto holder = std::make_unique<OnlineSpriteResource>(server.Url("/slow.png"));
  holder->GetResource([&](engine::SpritePtr) { called = true; });
  // Two frames let the request get under way, while the 100 ms delay keeps its answer out until
  // the holder is gone.
  run.tw.Step(2);
  holder.reset();
  run.tw.StepUntilAnswered([] { return false; }, 1000);  // past the answer
  EXPECT_FALSE(called);
}

struct LoaderScene {
  explicit LoaderScene(const std::string& url) {
    root = engine::GameObject::Create("Loader");
    // The root stays inactive while the fields are filled in, so the loader first wakes with its
    // url and images set. Tests start it with SetActive(true).
    root->SetActive(false);
    preview = engine::GameObject::Create("Preview", root)->AddComponent<engine::Image>();
    loading = engine::GameObject::Create("Loading", root)->AddComponent<engine::Image>();
    failed = engine::GameObject::Create("Failed", root);
    loader = root->AddComponent<OnlineImageLoader>();
    loader->url = url;
    loader->previewImage = preview;
    loader->loadingProcessImage = loading;
    loader->loadFailed = failed;
  }
  std::string Shown() const {
    // Lists the visible parts in fixed order, so "PL" means preview and loading are on and failed
    // is off. activeSelf ignores the parent, so the result does not depend on the root being
    // active.
    return std::string(preview->gameObject()->activeSelf() ? "P" : "") +
           (loading->gameObject()->activeSelf() ? "L" : "") + (failed->activeSelf() ? "F" : "");
  }
  engine::GameObject* root;
  engine::Image* preview;
  engine::Image* loading;
  engine::GameObject* failed;
  OnlineImageLoader* loader;
};

TEST_F(OnlineResourceTest, TheLoaderShowsLoadingThenThePictureAndAgainAtOnceOnTheNextEnable) {
  AppRun run(server, folder);
  LoaderScene scene(server.Url("/pic.png"));
  scene.root->SetActive(true);
  EXPECT_EQ(scene.loader->state(), OnlineResourceState::Load);
  EXPECT_EQ(scene.Shown(), "L");
  ASSERT_TRUE(run.Until([&] { return scene.loader->state() == OnlineResourceState::SucLoad; }));
  EXPECT_EQ(scene.Shown(), "P");
  ASSERT_TRUE(scene.preview->sprite);
  EXPECT_EQ(scene.preview->sprite->texture->height(), 3);

  scene.root->SetActive(false);
  scene.root->SetActive(true);
  // Checked without a step: the loader must show the kept picture while it is being enabled.
  EXPECT_EQ(scene.Shown(), "P");
  EXPECT_EQ(Requests("/pic.png"), 1u);
}

TEST_F(OnlineResourceTest, TheLoaderKeepsLoadingOnFailureAndLogsAnEmptyUrl) {
  AppRun run(server, folder);
  LoaderScene bad(server.Url("/missing.png"));
  bad.root->SetActive(true);
  // Waits first for the request to reach the server, then steps on so that the answer can come
  // back before the state is checked.
  run.tw.StepUntilAnswered([&] { return Requests("/missing.png") == 1; }, 2000);
  run.tw.StepUntilAnswered([] { return false; }, 60);
  EXPECT_EQ(bad.loader->state(), OnlineResourceState::Load);
  EXPECT_EQ(bad.Shown(), "L");

  LoaderScene empty("");
  // Hiding the failed object by hand gives a start of "PL", which differs from the "L" of a loader
  // that began loading, so an untouched scene can be told apart.
  empty.failed->SetActive(false);
  empty.root->SetActive(true);
  EXPECT_TRUE(run.Logged("Url for load image is empty!"));
  EXPECT_EQ(empty.Shown(), "PL");  // left as they were
}

TEST_F(OnlineResourceTest, AnswersForALoaderThatWasDisabledOrDestroyedChangeNothing) {
  server.Route("GET", "/slow.png", {.status = 200, .body = Png(), .delay = std::chrono::milliseconds(100)});
  AppRun run(server, folder);
  LoaderScene disabled(server.Url("/slow.png"));
  LoaderScene destroyed(server.Url("/slow.png"));
  disabled.root->SetActive(true);
  destroyed.root->SetActive(true);
  // Only the component is switched off here and its objects stay active, while the other scene is
  // destroyed whole; its pointers must not be used afterwards.
  disabled.loader->SetEnabled(false);
  engine::Object::Destroy(destroyed.root);
  run.tw.StepUntilAnswered([] { return false; }, 1000);  // past the answers
  // Proves that an answer did arrive, so the unchanged loader below is not just one still waiting.
  ASSERT_TRUE(CustomCache::IsCached(server.Url("/slow.png"), 0));
  EXPECT_EQ(disabled.loader->state(), OnlineResourceState::Load);
  EXPECT_EQ(disabled.preview->sprite, nullptr);

  // Enabled again, it shows the picture its holder kept, with no new request.
  const size_t requests = Requests("/slow.png");
  disabled.loader->SetEnabled(true);
  EXPECT_EQ(disabled.loader->state(), OnlineResourceState::SucLoad);
  EXPECT_TRUE(disabled.preview->sprite);
  // Compared with the count taken just before enabling, because the two loaders have separate
  // holders and the test does not fix how many requests they made.
  EXPECT_EQ(Requests("/slow.png"), requests);
}

}  // namespace

// The companion executable against the reference server on the collection screens: the
// collections with their counts and pictures, a collection's subjects, a subject's detail with
// the favourite heart, the offline copy, the picture cache across runs (a torn index among them)
// and a kill during picture downloads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "e2e/companion_run.h"
#include "platform/crypto.h"

namespace {

namespace fs = std::filesystem;
using e2e::json;
using e2e::Requests;
using e2e::RequestsContaining;
using e2e::RunResult;

constexpr const char* kPictures = "/storage/pictures/";

// After a restart the stored sign-in leads to the main view.
constexpr const char* kSignedIn = "until view Sunflower 40\n";

const std::vector<std::string> kSets = {"Сказочные герои", "Лесные жители", "Морские друзья"};

// The controls of the last dump of a run, by path; a path shown more than once keeps its first.
std::map<std::string, json> LastDump(const RunResult& run) {
  std::map<std::string, json> controls;
  for (auto it = run.trace.rbegin(); it != run.trace.rend(); ++it) {
    if (it->value("kind", "") != "screen") continue;
    for (const json& c : (*it)["controls"]) controls.emplace(c.value("path", ""), c);
    break;
  }
  return controls;
}

std::vector<json> Dumps(const RunResult& run) {
  std::vector<json> dumps;
  for (const json& r : run.trace)
    if (r.value("kind", "") == "screen") dumps.push_back(r);
  return dumps;
}

// The `field` of the dump's controls under `view` whose path ends with `pathEnd`, in order.
std::vector<std::string> Texts(const json& dump, const std::string& view, const std::string& pathEnd,
                               const std::string& field = "text") {
  std::vector<std::string> texts;
  for (const json& c : dump["controls"]) {
    const std::string path = c.value("path", "");
    if (path.starts_with("Canvas/" + view + "/") && path.ends_with(pathEnd) && c.contains(field))
      texts.push_back(c[field]);
  }
  return texts;
}

bool Logged(const RunResult& run, const std::string& part) {
  for (const json& r : run.trace)
    if (r.value("kind", "") == "log" && r.value("text", "").find(part) != std::string::npos) return true;
  return false;
}

class CollectionsEndToEnd : public e2e::CompanionRun {
 protected:
  fs::path CacheFolder() const { return DataDir() / "_appCache"; }
  fs::path IndexFile() const { return CacheFolder() / "CacheData.json"; }

  // The server's URL of a picture path ("sets/1-preview.png").
  std::string PictureUrl(const std::string& picture) const {
    return Config().value("content_base_url", "") + "/pictures/" + picture;
  }
  // Every picture the seed serves, by its URL.
  std::map<std::string, std::string> ServedPictures() const {
    std::map<std::string, std::string> pictures;
    for (auto& entry : fs::recursive_directory_iterator(SeedContent() / "pictures")) {
      if (!entry.is_regular_file()) continue;
      const std::string relative = fs::relative(entry.path(), SeedContent() / "pictures").string();
      pictures[PictureUrl(relative)] = e2e::ReadAll(entry.path());
    }
    return pictures;
  }

  // Every entry of the cache index names a file whose bytes are those the server sends for the
  // URL the entry stands for. Returns the URLs indexed.
  std::set<std::string> CheckIndexAgainstServer() const {
    std::set<std::string> indexed;
    const std::string text = e2e::ReadAll(IndexFile());
    if (text.empty()) return indexed;  // not written yet
    const json index = json::parse(text, nullptr, false);
    EXPECT_TRUE(index.is_object()) << "the index does not parse: " << text;
    if (!index.is_object()) return indexed;
    std::map<std::string, std::string> byName;
    for (auto& [url, bytes] : ServedPictures()) byName[crypto::HashText(url)] = url;
    for (auto& [name, version] : index.items()) {
      auto url = byName.find(name);
      EXPECT_NE(url, byName.end()) << name << " is no picture of the server";
      if (url == byName.end()) continue;
      EXPECT_EQ(e2e::ReadAll(CacheFolder() / name), ServedPictures().at(url->second)) << url->second;
      indexed.insert(url->second);
    }
    return indexed;
  }
};

TEST_F(CollectionsEndToEnd, CollectionsSubjectsDetailAndTheHeart) {
  StartServer([](devserver::ServerOptions& o) {
    // The list's request is refused once: it must carry the bearer token (Basic is never refused)
    // and be repeated after the token refresh.
    o.faults.unauthorizedNext = 1;
    o.faults.pathPrefix = "/api/sets";
  });
  RunResult run = RunScript(std::string(e2e::kSignUp) + R"(
event Open_Collections
expect Морские друзья
wait 1
dump
press Canvas/Collections/List/Content/CollectionElement/Open
expect Подробнее
press Canvas/CollectionOpen/List/Content/CollectionOpenElement_3/Open
expect Весёлый гном
wait 1
dump
press Canvas/CollectionItem/Favorite
until log favorite
dump
event Close_CollectionItem
event Close_CollectionOpen
wait 1
event Close_Collections
wait 1
event Open_Favorites
expect Подробнее
wait 1
dump
press Canvas/Favorites/List/Content/CollectionOpenElement/Open
expect Весёлый гном
press Canvas/CollectionItem/Favorite
until log Unfavorite
dump
quit
)");
  ASSERT_EQ(run.code, 0) << run.err;

  const auto sets = Requests(run.trace, "/api/sets");
  ASSERT_EQ(sets.size(), 3u);  // refused, repeated; again when the collections show once more
  EXPECT_EQ(sets[0]["status"], 401);
  EXPECT_EQ(sets[1]["status"], 200);
  EXPECT_EQ(sets[2]["status"], 200);
  EXPECT_EQ(Requests(run.trace, "/oauth/token").size(), 2u);  // the sign-in, then the refresh

  const auto dumps = Dumps(run);
  ASSERT_EQ(dumps.size(), 5u);
  EXPECT_EQ(Texts(dumps[0], "Collections", "/Name"), kSets);
  EXPECT_EQ(Texts(dumps[0], "Collections", "/Collected"), (std::vector<std::string>{"0/4", "0/4", "0/4"}));
  EXPECT_EQ(Texts(dumps[0], "Collections", "/Preview", "sprite"),
            (std::vector<std::string>{"1-preview.png", "2-preview.png", "3-preview.png"}));

  EXPECT_EQ(Requests(run.trace, "/api/subjects?sets_id=1").size(), 1u);
  // Subject 3 has neither price nor rating.
  EXPECT_EQ(Texts(dumps[1], "CollectionItem", "/Price"), std::vector<std::string>{"-"});
  EXPECT_EQ(Texts(dumps[1], "CollectionItem", "/Rating"), std::vector<std::string>{"0.0"});
  EXPECT_EQ(Texts(dumps[1], "CollectionItem", "/Description"), std::vector<std::string>{"Весёлый гном любит загадки."});
  EXPECT_EQ(Texts(dumps[1], "CollectionItem", "/Preview", "sprite"), std::vector<std::string>{"3.png"});
  EXPECT_EQ(Texts(dumps[1], "CollectionItem", "/Favorite", "sprite"),
            std::vector<std::string>{"sprites/heart-empty.png"});
  EXPECT_EQ(Texts(dumps[2], "CollectionItem", "/Favorite", "sprite"), std::vector<std::string>{"sprites/heart.png"});
  // The favourites hold the subject now; its detail opened from there takes the heart back.
  EXPECT_EQ(Requests(run.trace, "/api/subjects/favorites").size(), 1u);
  EXPECT_EQ(Texts(dumps[3], "Favorites", "/Preview", "sprite"), std::vector<std::string>{"3.png"});
  EXPECT_EQ(Texts(dumps[3], "Favorites", "/Favorite", "sprite"), std::vector<std::string>{"sprites/heart.png"});
  EXPECT_EQ(Texts(dumps[4], "CollectionItem", "/Favorite", "sprite"),
            std::vector<std::string>{"sprites/heart-empty.png"});
  std::vector<std::string> actions;
  for (const json& r : RequestsContaining(run.trace, "/actions/"))
    actions.push_back(r["method"].get<std::string>() + " " +
                      r["url"].get<std::string>().substr(r["url"].get<std::string>().find("/api/")));
  EXPECT_EQ(actions, (std::vector<std::string>{"PUT /api/subjects/3/actions/favorite",
                                               "PUT /api/subjects/3/actions/unfavorite"}));

  // A server that fails the change: the heart stays as it was.
  StopServer();
  StartServer([](devserver::ServerOptions& o) {
    o.faults.errorRate = 1;
    o.faults.pathPrefix = "/api/subjects/3/actions";
  });
  RunResult failing = RunScript(std::string(kSignedIn) + R"(
event Open_Collections
expect Морские друзья
press Canvas/Collections/List/Content/CollectionElement/Open
expect Подробнее
press Canvas/CollectionOpen/List/Content/CollectionOpenElement_3/Open
expect Весёлый гном
press Canvas/CollectionItem/Favorite
wait 2
dump
quit
)");
  ASSERT_EQ(failing.code, 0) << failing.err;
  ASSERT_EQ(RequestsContaining(failing.trace, "/actions/favorite").size(), 1u);
  EXPECT_EQ(RequestsContaining(failing.trace, "/actions/favorite")[0]["status"], 500);
  EXPECT_EQ(LastDump(failing)["Canvas/CollectionItem/Favorite"].value("sprite", ""), "sprites/heart-empty.png");
}

TEST_F(CollectionsEndToEnd, OfflineTheCopyIsShownAndAnUnparsableAnswerKeepsIt) {
  StartServer([](devserver::ServerOptions& o) {
    o.faults.unparsableNext = 1;
    o.faults.pathPrefix = "/api/sets";
  });
  // The first answer is cut: nothing to show, the failure popup, nothing stored.
  RunResult first = RunScript(std::string(e2e::kSignUp) + R"(
event Open_Collections
until popup TextOkeyPopup
event Close_Collections
wait 1
event Open_Collections
expect Морские друзья
quit
)");
  ASSERT_EQ(first.code, 0) << first.err;
  const json* failure = e2e::Find(first.trace, "popup", "TextOkeyPopup", "show");
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->value("message", ""), "Не удалось загрузить коллекции");
  EXPECT_TRUE(Logged(first, "Get list data failed"));
  ASSERT_EQ(Requests(first.trace, "/api/sets").size(), 2u);
  std::vector<json> stored;
  for (const json& r : e2e::All(first.trace, "prefs"))
    if (r.value("key", "") == "/api/sets") stored.push_back(r);
  ASSERT_EQ(stored.size(), 1u);  // only the good answer
  EXPECT_NE(stored[0].value("value", "").find("Морские друзья"), std::string::npos);

  // Offline the copy is shown without a request; back online a cut answer keeps the copy.
  StopServer();
  StartServer([](devserver::ServerOptions& o) {
    o.faults.unparsableNext = 1;
    o.faults.pathPrefix = "/api/sets";
  });
  RunResult second = RunScript(std::string(kSignedIn) + R"(
offline
event Open_Collections
expect Морские друзья
dump
event Close_Collections
online
wait 1
event Open_Collections
until popup TextOkeyPopup
event Close_Collections
offline
wait 1
event Open_Collections
expect Морские друзья
dump
quit
)");
  ASSERT_EQ(second.code, 0) << second.err;
  ASSERT_EQ(Requests(second.trace, "/api/sets").size(), 1u);  // the cut one, online
  EXPECT_TRUE(Logged(second, "Load from json"));
  for (const json& dump : Dumps(second)) EXPECT_EQ(Texts(dump, "Collections", "/Name"), kSets);
  for (const json& r : e2e::All(second.trace, "prefs")) EXPECT_NE(r.value("key", ""), "/api/sets");
}

TEST_F(CollectionsEndToEnd, PicturesAreCachedOnceAndReadFromFilesAfterARestartEvenWithATornIndex) {
  StartServer();
  const std::string visit = R"(
event Open_Collections
expect Морские друзья
press Canvas/Collections/List/Content/CollectionElement/Open
expect Подробнее
wait 2
event Close_CollectionOpen
expect Морские друзья
wait 1
dump
quit
)";
  RunResult first = RunScript(std::string(e2e::kSignUp) + visit);
  ASSERT_EQ(first.code, 0) << first.err;
  // Each picture once, though the collections were shown twice (the second time from new records).
  const auto pictures = RequestsContaining(first.trace, kPictures);
  std::set<std::string> urls;
  for (const json& r : pictures) urls.insert(r["url"]);
  EXPECT_EQ(urls.size(), pictures.size());
  EXPECT_EQ(urls.size(), 9u + 4u);  // three collections' background, preview and icon; four subjects
  EXPECT_EQ(CheckIndexAgainstServer(), urls);
  EXPECT_EQ(Texts(Dumps(first).back(), "Collections", "/Preview", "sprite"),
            (std::vector<std::string>{"1-preview.png", "2-preview.png", "3-preview.png"}));

  // A restart reads every picture from its cached file.
  RunResult second = RunScript(std::string(kSignedIn) + visit);
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_TRUE(RequestsContaining(second.trace, kPictures).empty());
  EXPECT_FALSE(Logged(second, "File saved"));
  EXPECT_EQ(Texts(Dumps(second).back(), "Collections", "/Preview", "sprite"),
            (std::vector<std::string>{"1-preview.png", "2-preview.png", "3-preview.png"}));

  // A torn index: logged, the pictures come again and the index is whole once more.
  const std::string index = e2e::ReadAll(IndexFile());
  ASSERT_GT(index.size(), 10u);
  fs::resize_file(IndexFile(), index.size() / 2);
  RunResult third = RunScript(std::string(kSignedIn) + visit);
  ASSERT_EQ(third.code, 0) << third.err;
  EXPECT_TRUE(Logged(third, "is unreadable, starting with an empty index"));
  EXPECT_EQ(Texts(Dumps(third).back(), "Collections", "/Preview", "sprite"),
            (std::vector<std::string>{"1-preview.png", "2-preview.png", "3-preview.png"}));
  EXPECT_EQ(CheckIndexAgainstServer(), urls);
}

TEST_F(CollectionsEndToEnd, AKillDuringPictureDownloadsNeverLeavesAnIndexEntryWithOtherBytes) {
  StartServer([](devserver::ServerOptions& o) {
    // Slow pictures: every run is killed while some are on their way.
    o.faults.bandwidthBytesPerSecond = 4000;
    o.faults.bandwidthPathPrefix = kPictures;
  });
  RunResult signUp = RunScript(std::string(e2e::kSignUp) + "quit\n");
  ASSERT_EQ(signUp.code, 0) << signUp.err;
  std::mt19937 dice(std::random_device{}());
  const std::string browse = std::string(kSignedIn) + R"(
event Open_Collections
expect Морские друзья
press Canvas/Collections/List/Content/CollectionElement/Open
wait 30
quit
)";
  std::set<std::string> everIndexed;
  for (int run = 0; run < 6; ++run) {
    const int killAfter = std::uniform_int_distribution<int>(1, 4)(dice);
    RunResult killed = RunScript(browse, "", killAfter);  // `timeout` ends it with SIGKILL
    EXPECT_EQ(killed.code, 128 + 9) << "run " << run << " was to be killed after " << killAfter << " s";
    const auto indexed = CheckIndexAgainstServer();
    everIndexed.insert(indexed.begin(), indexed.end());
    if (HasFailure()) break;
  }
  EXPECT_FALSE(everIndexed.empty()) << "no picture was ever cached: the kills came too early to test anything";
}

}  // namespace

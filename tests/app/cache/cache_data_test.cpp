// The cache index and its facade: the folder and index file, saving, versions, the start-up
// scan, recovery from an unreadable index, file URLs and clearing.
#include "TesmarGroup.Cache/cache_data.h"

#include <gtest/gtest.h>

#include <fstream>

#include "TesmarGroup.Cache/custom_cache.h"
#include "TesmarGroup.Cache/file_url.h"
#include "platform/crypto.h"
#include "platform/web.h"
#include "tests/app/cache/cache_test_kit.h"

namespace {

namespace fs = std::filesystem;
using namespace cachetest;
using TesmarGroup::Cache::FileUrl;

// Drives the cache through CustomCache and CacheData, with each AppRun standing for one run of the
// application. The fixture's folder outlives the runs, so ending one AppRun and making another
// acts as a restart on the same storage. A cached file is named by the hash of its URL, and
// CacheData.json maps that name to a version. Tests that need a damaged or foreign state write it
// to disk before the run that is to find it. The URL here serves only as a key and is never
// requested.
const std::string kUrl = "https://storage.example/pictures/one.png";

class CacheDataTest : public ::testing::Test {
 protected:
  // The process id keeps test processes running side by side out of each other's folder. Clearing
  // it first removes what an earlier process with the same id may have left.
  CacheDataTest() : folder(fs::temp_directory_path() / ("companion-cache-" + std::to_string(::getpid()))) {
    fs::remove_all(folder);
  }
  ~CacheDataTest() override { fs::remove_all(folder); }
  fs::path Index() const { return folder / "_appCache" / "CacheData.json"; }
  // Works out the file name independently of the cache, so a change in how the cache names its
  // files shows up here.
  fs::path Cached(const std::string& url) const { return folder / "_appCache" / crypto::HashText(url); }

  testkit::HttpsServer server;
  fs::path folder;  // outlives each run, as the device's storage does
};

TEST_F(CacheDataTest, FirstUseMakesTheFolderUnderTheDataFolderAndAnEmptyIndex) {
  AppRun run(server);
  const fs::path expected = fs::path(run.tw.dataDir()) / "_appCache";
  // This first lookup is what makes the folder and the index, so it has to come before the checks
  // on disk.
  EXPECT_FALSE(CustomCache::IsCached(kUrl, 0));
  EXPECT_EQ(CacheData::CachePath.get(), fs::absolute(expected).lexically_normal().string());
  EXPECT_EQ(ReadFile(expected / "CacheData.json"), "{}");
}

TEST_F(CacheDataTest, SavingWritesTheFileThenNamesItAndVersionsReplaceIt) {
  AppRun run(server, folder / "_appCache");
  CustomCache::SaveInCache(Bytes("first"), kUrl, 0);
  CustomCache::SaveInCache(Bytes("ignored"), kUrl, 0);  // same version: nothing written
  EXPECT_EQ(ReadFile(Cached(kUrl)), "first");
  // One log line after two saves: the second save stopped before writing.
  EXPECT_EQ(run.CountLogged("File saved in " + Cached(kUrl).string()), 1);
  EXPECT_EQ(ReadFile(Index()), "{\"" + crypto::HashText(kUrl) + "\":0}");

  CustomCache::SaveInCache(Bytes("second"), kUrl, 3);
  EXPECT_EQ(ReadFile(Cached(kUrl)), "second");
  // A lookup matches the exact version. The new bytes took over the same file name, so version 0
  // is gone, not kept beside version 3.
  EXPECT_FALSE(CustomCache::IsCached(kUrl, 0));
  EXPECT_TRUE(CustomCache::IsCached(kUrl, 3));
  EXPECT_EQ(CustomCache::TryGetUrlToCache(kUrl), FileUrl(Cached(kUrl).string()));
  // A URL that is not cached comes back unchanged, so callers can request the result either way.
  EXPECT_EQ(CustomCache::TryGetUrlToCache("https://storage.example/never"), "https://storage.example/never");
  // Only the two files: no temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "_appCache"), fs::directory_iterator()), 2);
}

TEST_F(CacheDataTest, TheNextRunDropsEntriesWhoseFileIsGoneAndLeftoverTemporaries) {
  // The query is part of the key, so this counts as a different picture with its own file.
  const std::string other = kUrl + "?2";
  {
    // The inner scope ends the first run, so the next one has to learn the state from disk.
    AppRun run(server, folder / "_appCache");
    CustomCache::SaveInCache(Bytes("a"), kUrl, 0);
    CustomCache::SaveInCache(Bytes("b"), other, 0);
  }
  fs::remove(Cached(other));
  // Looks like a replacement of the index that was interrupted halfway. The scan removes it, but
  // leaves the unknown file below alone.
  std::ofstream(folder / "_appCache" / ".replacing-CacheData.json-1-1") << "{\"torn";
  std::ofstream(folder / "_appCache" / "stranger") << "kept";
  AppRun run(server, folder / "_appCache");
  EXPECT_TRUE(CustomCache::IsCached(kUrl, 0));
  EXPECT_FALSE(CustomCache::IsCached(other, 0));
  // The dropped entry is gone from the file as well, not just from memory.
  EXPECT_EQ(ReadFile(Index()), "{\"" + crypto::HashText(kUrl) + "\":0}");
  EXPECT_FALSE(fs::exists(folder / "_appCache" / ".replacing-CacheData.json-1-1"));
  EXPECT_TRUE(fs::exists(folder / "_appCache" / "stranger"));  // not ours to delete
}

TEST_F(CacheDataTest, AnUnreadableIndexIsLoggedAndReplacedByAnEmptyOne) {
  // Covers an index cut off in the middle, valid JSON that is not an object, a version that is not
  // a number, and bytes that are not UTF-8. One bad version discards the whole index, not just its
  // entry.
  for (const std::string text : {"{\"abc\":0,\"de", "", "[1,2]", "{\"abc\":\"zero\"}", "\xff\xfe"}) {
    SCOPED_TRACE(text);
    // Needed on every pass, since the previous one removed the whole folder.
    fs::create_directories(folder / "_appCache");
    std::ofstream(Index(), std::ios::binary | std::ios::trunc) << text;
    AppRun run(server, folder / "_appCache");
    EXPECT_FALSE(CustomCache::IsCached(kUrl, 0));
    EXPECT_TRUE(run.Logged("Cache index " + Index().string() + " is unreadable, starting with an empty index"));
    EXPECT_EQ(ReadFile(Index()), "{}");
    CustomCache::SaveInCache(Bytes("a"), kUrl, 0);  // and it works from then on
    EXPECT_TRUE(CustomCache::IsCached(kUrl, 0));
    fs::remove_all(folder);
  }
}

TEST_F(CacheDataTest, ClearingDeletesIndexedFilesAndKeepsEntriesWhoseFileIsAlreadyGone) {
  AppRun run(server, folder / "_appCache");
  CustomCache::SaveInCache(Bytes("a"), kUrl, 0);
  CustomCache::SaveInCache(Bytes("b"), kUrl + "?2", 0);
  // Deleted behind the cache's back while the run still has the entry in its index.
  fs::remove(Cached(kUrl + "?2"));
  CacheData::ClearAllCache();
  EXPECT_FALSE(fs::exists(Cached(kUrl)));
  EXPECT_FALSE(CustomCache::IsCached(kUrl, 0));
  EXPECT_TRUE(CustomCache::IsCached(kUrl + "?2", 0));  // the next start-up scan drops it
  EXPECT_EQ(ReadFile(Index()), "{\"" + crypto::HashText(kUrl + "?2") + "\":0}");

  CustomCache::SaveInCache(Bytes("c"), kUrl, 0);
  // Takes the file's path and its index key separately, so both must come from the same URL.
  CacheData::Instance().ClearCache(Cached(kUrl).string(), crypto::HashText(kUrl));
  EXPECT_FALSE(fs::exists(Cached(kUrl)));
  EXPECT_FALSE(CustomCache::IsCached(kUrl, 0));
}

// An index names only the cache's own files: an entry that would reach outside the folder is
// dropped, so clearing the cache never deletes it.
TEST_F(CacheDataTest, IndexEntriesThatNameNoCachedFileAreDropped) {
  fs::create_directories(folder / "_appCache");
  // Lies one level above the cache folder, exactly where the entry "../keep.txt" would lead.
  std::ofstream(folder / "keep.txt") << "mine";
  std::ofstream(Cached(kUrl)) << "a";
  std::ofstream(Index()) << "{\"../keep.txt\":0,\"" << crypto::HashText(kUrl) << "\":3}";
  AppRun run(server, folder / "_appCache");
  // One bad entry costs only itself here: the good one beside it keeps its version 3.
  EXPECT_TRUE(CustomCache::IsCached(kUrl, 3));
  EXPECT_TRUE(run.Logged("Cache index entry \"../keep.txt\" names no cached file and is dropped"));
  CacheData::ClearAllCache();
  EXPECT_TRUE(fs::exists(folder / "keep.txt"));
  EXPECT_FALSE(fs::exists(Cached(kUrl)));
  EXPECT_EQ(ReadFile(Index()), "{}");
}

TEST(FileUrlText, PathsArePercentEncodedAfterThreeSlashes) {
  EXPECT_EQ(FileUrl("/data/_appCache/0a1b"), "file:///data/_appCache/0a1b");
  // Slashes stay as separators, while the space, #, ? and % are escaped. The Cyrillic letter is
  // two bytes in UTF-8 and becomes two escapes, %D0%B6.
  EXPECT_EQ(FileUrl("/a b/c#d/e?f/100%/ж"), "file:///a%20b/c%23d/e%3Ff/100%25/%D0%B6");
  EXPECT_THROW(FileUrl("relative/path"), std::invalid_argument);
}

TEST_F(CacheDataTest, ACachedFileInAFolderWithSpacesAndHashesReadsBackThroughItsUrl) {
  // Unescaped, the # would end the path and start a fragment, and the % would be taken for the
  // start of an escape.
  const fs::path odd = folder / "my pictures #1 100%" / "_appCache";
  AppRun run(server, odd);
  const std::string png = Png();
  CustomCache::SaveInCache(Bytes(png), kUrl, 0);
  const std::string url = CustomCache::TryGetUrlToCache(kUrl);
  EXPECT_TRUE(url.starts_with("file:///")) << url;
  // The path's own leading slash is already the third one, so a fourth would mean it was added
  // twice.
  EXPECT_FALSE(url.starts_with("file:////")) << url;
  // Reads the file back through the engine's web request, as a picture from the network would be,
  // so encoding and decoding are checked together.
  auto request = engine::WebRequest::GetTexture(url);
  request.SendWebRequest();
  ASSERT_TRUE(run.Until([&] { return request.isDone(); }));
  EXPECT_EQ(request.result(), engine::WebRequestResult::Success) << request.error();
  EXPECT_EQ(request.downloadHandler()->text(), png);
  EXPECT_TRUE(request.downloadHandler()->texture());
}

}  // namespace

// Bundles are data: the archive reader refuses entries that would leave the bundle, links and
// oversized or damaged entries, and a bundle's content files register all or nothing.
#include "runtime/content/content_archive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/engine.h"
#include "platform/engine/ui_controls.h"
#include "tests/support/world/test_world.h"
#include "tests/support/zip/zip_writer.h"

namespace {

namespace fs = std::filesystem;

class ContentArchiveTest : public ::testing::Test {
 protected:
  testkit::TestWorld _world;

  std::string Write(const std::string& bytes) {
    // Each call gets a new number, so one test can keep several bundles side by side; the table of
    // refused bundles writes all of its files before it opens the first.
    const fs::path path = _world.dataDir() / ("bundle-" + std::to_string(++_files) + ".zip");
    // Binary mode keeps the bytes as they are, and the stream closes at the end of the statement,
    // before the path is handed on.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  std::string Write(const std::vector<testkit::ZipEntry>& entries) { return Write(testkit::MakeZip(entries)); }

 private:
  int _files = 0;
};

// Bytes that do not compress.
std::string Noise(size_t n) {
  // The fixed seed gives the same bytes in every run.
  std::mt19937 random(7);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(random());
  return out;
}

// The sprite's path is relative to the root of the bundle, so it only resolves if the picture is
// stored under that name.
const char* kScene = R"({"scene": "FromBundle", "objects": [
    {"name": "Canvas", "components": [{"type": "Image", "sprite": "pictures/p.png"}]}]})";
// The length is given because the text contains zero bytes and would otherwise end at the first.
// It is just the start of a PNG, up to the width of 8 and the height of 4.
const std::string kPng("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x08\0\0\0\x04", 24);

TEST_F(ContentArchiveTest, ReadsEntriesAndRegistersTheBundlesScenesWithTheirPictures) {
  auto archive = runtime::ContentArchive::Open(
      Write({{"scenes/a.scene.json", kScene}, {"pictures/p.png", kPng}, {"audio/t.mp3", "ID3"}}));
  ASSERT_TRUE(archive) << archive.Error();
  // Entries are listed in the order they were written.
  EXPECT_EQ(archive->entries(), (std::vector<std::string>{"scenes/a.scene.json", "pictures/p.png", "audio/t.mp3"}));
  EXPECT_EQ(archive->Read("audio/t.mp3"), std::optional<std::string>("ID3"));
  // A name that is not there gives an empty result.
  EXPECT_FALSE(archive->Read("missing"));
  auto loaded = archive->LoadContent("main");
  ASSERT_TRUE(loaded) << loaded.Error();
  // LoadContent returns the names of the scenes it registered, taken from the JSON and not from
  // the file name a.scene.json.
  EXPECT_EQ(*loaded, std::vector<std::string>{"FromBundle"});
  // From memory, as from a file; damaged bytes are refused the same way.
  auto inMemory = runtime::ContentArchive::OpenBytes(testkit::MakeZip({{"a.png", kPng}}), "memory");
  ASSERT_TRUE(inMemory) << inMemory.Error();
  EXPECT_EQ(inMemory->Read("a.png"), std::optional<std::string>(kPng));
  // The text begins with the letters of a ZIP signature, so looking at those alone would let it
  // pass. The label given with the bytes stands where a file's path would in the error.
  auto garbage = runtime::ContentArchive::OpenBytes("PK not really", "memory");
  ASSERT_FALSE(garbage);
  EXPECT_EQ(garbage.Error().rfind("memory: ", 0), 0u);
  engine::SceneManager::LoadScene("FromBundle");
  _world.Step();
  auto* image = engine::SceneManager::GetSceneByName("FromBundle")->Find("Canvas")->GetComponent<engine::Image>();
  ASSERT_TRUE(image && image->sprite);
  // The width of 8 comes from the PNG's header, which shows that the sprite was found by its path
  // in the bundle.
  EXPECT_EQ(image->sprite->rect.width, 8);
}

TEST_F(ContentArchiveTest, RefusesHostileOrDamagedBundles) {
  // Cases with limits lower just one of them. Two entries of 600 bytes each pass alone but make
  // 1200 against a total of 1000. The cut archive uses noise because compressible bytes could
  // shrink below 1500, and then nothing would be cut off.
  struct Case {
    const char* what;
    std::string path;
    runtime::ArchiveLimits limits;
  } cases[] = {
      {"a climbing name", Write({{"../evil.scene.json", kScene}}), {}},
      {"a climbing name inside", Write({{"scenes/../../evil.png", kPng}}), {}},
      {"an absolute name", Write({{"/etc/evil.png", kPng}}), {}},
      {"a backslash name", Write({{"scenes\\..\\evil.png", kPng}}), {}},
      {"a link", Write({{"pictures/p.png", "/etc/passwd", true}}), {}},
      {"an entry beyond the limit", Write({{"pictures/p.png", std::string(2000, 'x')}}), {.maxEntryBytes = 1000}},
      {"entries beyond the total",
       Write({{"a.png", std::string(600, 'x')}, {"b.png", std::string(600, 'x')}}),
       {.maxTotalBytes = 1000}},
      {"too many entries", Write({{"a.png", "1"}, {"b.png", "2"}}), {.maxEntries = 1}},
      {"not an archive", Write(std::string("{\"format\": \"companion-bundle/1\"}")), {}},
      {"a cut archive", Write(testkit::MakeZip({{"a.png", Noise(4000)}}).substr(0, 1500)), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Refusal comes from Open itself, before any entry is asked for.
    auto archive = runtime::ContentArchive::Open(c.path, c.limits);
    EXPECT_FALSE(archive);
    EXPECT_NE(archive.Error().find(c.path), std::string::npos) << archive.Error();
  }
}

TEST_F(ContentArchiveTest, AsTheBundleReaderItListsScenesAndTemplatesOrRefuses) {
  const std::string path =
      Write({{"scenes/a.scene.json", R"({"scene": "ReaderScene", "objects": [{"name": "A"}]})"},
             {"posters.template.json", R"({"template": "Posters", "root": {"children": [{"name": "Wall"}]}})"}});
  runtime::BundleFileContents contents = runtime::ReadArchiveBundle(path, "https://storage/posters");
  // The scene path is built from the name inside the JSON: ReaderScene in a.scene.json becomes
  // Scenes/ReaderScene.scene.
  EXPECT_EQ(contents.scenePaths, std::vector<std::string>{"Scenes/ReaderScene.scene"});
  EXPECT_EQ(contents.scenes.count("ReaderScene"), 1u);
  ASSERT_EQ(contents.assets.size(), 1u);
  EXPECT_EQ(contents.assets[0].first, "Posters");
  // Where Open returns an error, the bundle reader throws, both for a bad archive and, as below,
  // for content it does not accept.
  EXPECT_THROW(runtime::ReadArchiveBundle(Write({{"../x.png", kPng}}), "https://storage/bad"), std::runtime_error);
  EXPECT_THROW(runtime::ReadArchiveBundle(
                   Write({{"t.template.json", R"({"template": "T", "root": {"components": [{"type": "Exec"}]}})"}}),
                   "https://storage/code"),
               std::runtime_error);
}

TEST_F(ContentArchiveTest, OneRefusedFileRefusesTheWholeBundle) {
  auto archive = runtime::ContentArchive::Open(
      Write({{"scenes/a.scene.json", R"({"scene": "GoodHalf", "objects": [{"name": "A"}]})"},
             {"scenes/b.scene.json",
              R"({"scene": "Other", "objects": [{"name": "X", "components": [{"type": "Code"}]}]})"}}));
  // Opening succeeds, since the archive is sound; what the files say is only checked by
  // LoadContent.
  ASSERT_TRUE(archive) << archive.Error();
  auto loaded = archive->LoadContent("main");
  ASSERT_FALSE(loaded);
  // The error gives the label, the file and the place in its JSON: the first component of the
  // first object.
  EXPECT_NE(loaded.Error().find("main/scenes/b.scene.json: /objects/0/components/0/type"), std::string::npos)
      << loaded.Error();
  // The good scene's file comes first in the archive, so registering files one by one would have
  // left it behind.
  EXPECT_FALSE(engine::SceneManager::HasScene("GoodHalf"));
  EXPECT_FALSE(engine::SceneManager::HasScene("Other"));
}

}  // namespace

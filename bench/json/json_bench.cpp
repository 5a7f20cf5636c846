// Reading a large array of collection records through the record tables, against a
// hand-written simdjson on-demand reader into the same records.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/support/ratio_table.h"
#include "platform/json.h"

namespace {

// Times filling these records from a JSON array of 10,000 objects, first through a declarative
// member table and then through a hand-written simdjson loop. Both read the same generated text
// and build the records anew in each iteration. The text spells its keys in a different letter
// case from the table, so both readers have to match keys without regard to case.
struct CollectionRecord {
  int64_t id = 0;
  std::string catalogName;
  std::string name;
  std::string backgroundImage;
  std::string previewImage;
  int64_t totalItems = 0;
  int64_t haveItems = 0;
  std::string CollectionIcon;
};

}  // namespace

// A specialisation of a json template can't sit inside the unnamed namespace, which is therefore
// closed above and reopened below. It must come before the first DeserializeArray call for this
// type.
template <>
struct json::Record<CollectionRecord> {
  // Pairs each JSON key with the member it fills. Only CollectionIcon is not marked Required.
  static constexpr auto members =
      std::tuple{json::Member("id", &CollectionRecord::id, json::Required),
                 json::Member("catalogName", &CollectionRecord::catalogName, json::Required),
                 json::Member("name", &CollectionRecord::name, json::Required),
                 json::Member("backgroundImage", &CollectionRecord::backgroundImage, json::Required),
                 json::Member("previewImage", &CollectionRecord::previewImage, json::Required),
                 json::Member("totalItems", &CollectionRecord::totalItems, json::Required),
                 json::Member("haveItems", &CollectionRecord::haveItems, json::Required),
                 json::Member("CollectionIcon", &CollectionRecord::CollectionIcon)};
};

namespace {

// Keys in mixed case, as servers write them, so the case-insensitive path is taken.
std::string MakeArray(int n) {
  // Element 12, for example, gets ID 12, catalogue number 5 (12 % 7), TotalItems 12 (10 + 12 % 5)
  // and HaveItems 2 (12 % 10).
  std::string s = "[";
  for (int i = 0; i < n; ++i) {
    if (i) s += ",";
    s += "{\"ID\":" + std::to_string(i) + ",\"CatalogName\":\"Каталог " + std::to_string(i % 7) +
         "\",\"Name\":\"Коллекция номер " + std::to_string(i) +
         "\",\"BackgroundImage\":\"https://storage.example/img/bg_" + std::to_string(i) +
         ".png\",\"PreviewImage\":\"https://storage.example/img/pv_" + std::to_string(i) +
         ".png\",\"TotalItems\":" + std::to_string(10 + i % 5) + ",\"HaveItems\":" + std::to_string(i % 10) +
         ",\"collectionIcon\":\"https://storage.example/icons/" + std::to_string(i) + ".png\"}";
  }
  return s + "]";
}

const std::string& Text() {
  static const std::string text = MakeArray(10'000);
  return text;
}

void BM_JsonRecordTables10k(benchmark::State& state) {
  const std::string& text = Text();
  for (auto _ : state) {
    auto result = json::DeserializeArray<CollectionRecord>(text);
    if (!result) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonRecordTables10k);

// Folds ASCII letters on both sides, so "collectionIcon" matches "CollectionIcon"; other bytes
// must be equal. The length test comes first, which makes indexing name by key's positions valid
// and rejects most keys cheaply.
bool KeyIs(std::string_view key, std::string_view name) {
  if (key.size() != name.size()) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    char a = key[i], b = name[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
    if (a != b) return false;
  }
  return true;
}

void BM_SimdjsonOnDemand10k(benchmark::State& state) {
  // simdjson may read beyond the end of its input, so it needs a padded copy, made here outside
  // the timed loop.
  const simdjson::padded_string text(Text());
  // Kept across iterations so that its internal buffers are reused.
  simdjson::ondemand::parser parser;
  for (auto _ : state) {
    std::vector<CollectionRecord> out;
    auto doc = parser.iterate(text);
    for (auto element : doc.get_array()) {
      CollectionRecord r;
      for (auto field : element.get_object()) {
        // On-demand parsing moves forward only, so the key is read before the value. The views it
        // yields point into parser-owned storage, and the assignments below copy them into the
        // record's own strings.
        std::string_view key = field.unescaped_key();
        auto value = field.value();
        // The first match ends the chain. "TotalItems" (10 characters) fails five comparisons on
        // length alone before it reaches totalItems. A key that matches nothing is skipped.
        if (KeyIs(key, "id"))
          r.id = value.get_int64();
        else if (KeyIs(key, "catalogName"))
          r.catalogName = std::string_view(value.get_string());
        else if (KeyIs(key, "name"))
          r.name = std::string_view(value.get_string());
        else if (KeyIs(key, "backgroundImage"))
          r.backgroundImage = std::string_view(value.get_string());
        else if (KeyIs(key, "previewImage"))
          r.previewImage = std::string_view(value.get_string());
        else if (KeyIs(key, "totalItems"))
          r.totalItems = value.get_int64();
        else if (KeyIs(key, "haveItems"))
          r.haveItems = value.get_int64();
        else if (KeyIs(key, "CollectionIcon"))
          r.CollectionIcon = std::string_view(value.get_string());
      }
      out.push_back(std::move(r));
    }
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SimdjsonOnDemand10k);

}  // namespace

// The benchmarks are paired by name, so renaming either function means changing its string here
// too.
RATIO_GOAL("reading 10 000 collection records, mixed-case keys", "BM_JsonRecordTables10k", "BM_SimdjsonOnDemand10k",
           2.0);

int main(int argc, char** argv) { return benchtable::Main(argc, argv); }

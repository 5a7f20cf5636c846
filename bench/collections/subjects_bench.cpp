// Filling the subjects list's records from 10 000 subjects as the reference server writes them:
// the list's own parse (record tables over simdjson, each record shared for the elements) against
// a hand-written simdjson on-demand reader into the same records, with the records' rule for keys
// (any letter case); a reader of the server's exact keys only is reported beside it.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <memory>
#include <string>
#include <vector>

#include "app/collections/downloader_list_of_collection_open_elements.h"
#include "bench/support/ratio_table.h"

namespace {

using Records = DownloaderListOfCollectionOpenElements::Records;
using Table = json::Record<CollectionOpenElementData>;

// The server's subject: keys in its order and letter case.
std::string ServerAnswer(int n) {
  std::string s = "[";
  for (int i = 1; i <= n; ++i) {
    if (i > 1) s += ",";
    const std::string id = std::to_string(i);
    s += R"({"id":)" + id + R"(,"Sets_ID":)" + std::to_string((i - 1) / 4 + 1) + R"(,"Code":"S)" + id +
         R"(","description":"Весёлый герой номер )" + id + R"( любит загадки и сказки.","price":")" +
         (i % 3 ? std::to_string(99 + i % 200) : "") + R"(","rating":")" +
         (i % 4 ? "4." + std::to_string(i % 10) : "") + R"(","buyed":)" + (i % 5 ? "false" : "true") +
         R"(,"favorite":)" + (i % 7 ? "false" : "true") +
         R"(,"Photo":"https://127.0.0.1:8443/storage/pictures/subjects/)" + id + R"(.png"})";
  }
  return s + "]";
}

const std::string& Answer() {
  static const std::string text = ServerAnswer(10'000);
  return text;
}

void BM_SubjectsListFill10k(benchmark::State& state) {
  const std::string& text = Answer();
  for (auto _ : state) {
    auto records = DownloaderListOfCollectionOpenElements::ParseRecords(text);
    if (!records) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(records);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SubjectsListFill10k);

// The record's members through its own table, by the keys the server writes.
template <size_t I>
auto& MemberOf(CollectionOpenElementData& record) {
  return record.*(std::get<I>(Table::members).pointer);
}

// Keys without regard to letter case, as the records read them.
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

bool ExactKey(std::string_view key, std::string_view name) { return key == name; }

template <bool (*Matches)(std::string_view, std::string_view)>
void SimdjsonInto(benchmark::State& state) {
  const std::string& answer = Answer();
  simdjson::ondemand::parser parser;
  for (auto _ : state) {
    // The answer arrives as text each time, as it does for the list: padded for simdjson here.
    const simdjson::padded_string text(answer);
    Records out;
    auto doc = parser.iterate(text);
    for (auto element : doc.get_array()) {
      auto record = std::make_shared<CollectionOpenElementData>();
      for (auto field : element.get_object()) {
        const std::string_view key = field.unescaped_key();
        auto value = field.value();
        if (Matches(key, "id"))
          MemberOf<0>(*record) = value.get_int64();
        else if (Matches(key, "Sets_ID"))
          MemberOf<1>(*record) = value.get_int64();
        else if (Matches(key, "Code"))
          MemberOf<2>(*record) = std::string_view(value.get_string());
        else if (Matches(key, "description"))
          MemberOf<3>(*record) = std::string_view(value.get_string());
        else if (Matches(key, "price"))
          MemberOf<4>(*record) = std::string_view(value.get_string());
        else if (Matches(key, "rating"))
          MemberOf<5>(*record) = std::string_view(value.get_string());
        else if (Matches(key, "buyed"))
          MemberOf<6>(*record) = bool(value.get_bool());
        else if (Matches(key, "favorite"))
          MemberOf<7>(*record) = bool(value.get_bool());
        else if (Matches(key, "Photo"))
          MemberOf<8>(*record) = std::string_view(value.get_string());
      }
      out.push_back(std::move(record));
    }
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.size()));
}

// The same reading contract as the list: keys in any letter case.
void BM_SubjectsSimdjson10k(benchmark::State& state) { SimdjsonInto<KeyIs>(state); }
BENCHMARK(BM_SubjectsSimdjson10k);
// A reader that knows the server's exact keys and takes no others: the floor, reported only.
void BM_SubjectsSimdjsonExactKeys10k(benchmark::State& state) { SimdjsonInto<ExactKey>(state); }
BENCHMARK(BM_SubjectsSimdjsonExactKeys10k);

}  // namespace

RATIO_GOAL("filling the subjects list from 10 000 server subjects", "BM_SubjectsListFill10k", "BM_SubjectsSimdjson10k",
           2.0);
RATIO_GOAL("the same against exact keys only", "BM_SubjectsListFill10k", "BM_SubjectsSimdjsonExactKeys10k", 0);

int main(int argc, char** argv) { return benchtable::Main(argc, argv); }

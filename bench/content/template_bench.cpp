// Instantiating a template of 1 000 objects from its file (check the file, build the tree), against
// walking the same bytes with simdjson on-demand (every member visited, nothing built).
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <string>

#include "bench/support/ratio_table.h"
#include "platform/engine.h"
#include "runtime/content/content_loader.h"
#include "tests/support/world/test_world.h"

namespace {

// A list view: 1 000 rows, each with a label, a button whose click calls the label's operation,
// and a reference from the row's button to its label.
std::string MakeTemplate(int rows) {
  std::string s = R"({"template": "Bench/List", "root": {"components": [{"type": "CanvasGroup"}], "children": [)";
  for (int i = 0; i < rows; ++i) {
    const std::string row = "Row" + std::to_string(i);
    if (i) s += ",";
    s += R"({"name": ")" + row + R"(", "layer": 5, "position": [0, )" + std::to_string(-40 * i) +
         R"(, 0], "components": [{"type": "Text", "text": "Строка номер )" + std::to_string(i) +
         R"("}, {"type": "Button", "interactable": true, "onClick": [{"target": ")" + row +
         R"(", "component": "Text", "operation": "SetText", "argument": "нажато"}]}]})";
  }
  return s + "]}}";
}

const std::string& Text() {
  static const std::string text = MakeTemplate(999);  // and the root: 1 000 objects
  return text;
}

void BM_InstantiateTemplateFromFile1k(benchmark::State& state) {
  testkit::TestWorld world;
  world.LoadEmptyScene("Bench");
  engine::GameObject* holder = engine::GameObject::Create("Holder");
  holder->SetActive(false);
  for (auto _ : state) {
    auto file = runtime::ReadContentFile("list.template.json", Text(), nullptr);
    if (!file) {
      state.SkipWithError(file.Error().c_str());
      break;
    }
    engine::GameObject* root = engine::GameObject::Create("List", holder);
    file->BuildTemplate(*root);
    benchmark::DoNotOptimize(root);
    state.PauseTiming();
    engine::Object::Destroy(root);
    world.Step();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}
BENCHMARK(BM_InstantiateTemplateFromFile1k);

// The build alone: the file checked once, instantiated each time.
void BM_InstantiateCheckedTemplate1k(benchmark::State& state) {
  testkit::TestWorld world;
  world.LoadEmptyScene("Bench");
  engine::GameObject* holder = engine::GameObject::Create("Holder");
  holder->SetActive(false);
  auto file = runtime::ReadContentFile("list.template.json", Text(), nullptr);
  if (!file) state.SkipWithError(file.Error().c_str());
  for (auto _ : state) {
    if (!file) break;
    engine::GameObject* root = engine::GameObject::Create("List", holder);
    file->BuildTemplate(*root);
    benchmark::DoNotOptimize(root);
    state.PauseTiming();
    engine::Object::Destroy(root);
    world.Step();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InstantiateCheckedTemplate1k);

// Checking alone: the file read and refused or kept, nothing built.
void BM_CheckTemplateFile1k(benchmark::State& state) {
  testkit::TestWorld world;
  for (auto _ : state) {
    auto file = runtime::ReadContentFile("list.template.json", Text(), nullptr);
    if (!file) {
      state.SkipWithError(file.Error().c_str());
      break;
    }
    benchmark::DoNotOptimize(file);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}
BENCHMARK(BM_CheckTemplateFile1k);

// Visits every value of the document, as a reader that builds nothing must.
size_t Walk(simdjson::ondemand::value value) {
  size_t n = 1;
  switch (value.type()) {
    case simdjson::ondemand::json_type::object:
      for (auto field : value.get_object()) {
        benchmark::DoNotOptimize(field.unescaped_key().value());
        n += Walk(field.value());
      }
      break;
    case simdjson::ondemand::json_type::array:
      for (auto element : value.get_array()) n += Walk(element.value());
      break;
    case simdjson::ondemand::json_type::string: benchmark::DoNotOptimize(value.get_string().value()); break;
    case simdjson::ondemand::json_type::number: benchmark::DoNotOptimize(value.get_double().value()); break;
    case simdjson::ondemand::json_type::boolean: benchmark::DoNotOptimize(value.get_bool().value()); break;
    case simdjson::ondemand::json_type::null: break;
  }
  return n;
}

void BM_SimdjsonWalk1k(benchmark::State& state) {
  const simdjson::padded_string text(Text());
  simdjson::ondemand::parser parser;
  for (auto _ : state) {
    auto doc = parser.iterate(text);
    simdjson::ondemand::value root = doc.get_value();
    benchmark::DoNotOptimize(Walk(root));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}
BENCHMARK(BM_SimdjsonWalk1k);

}  // namespace

RATIO_GOAL("instantiating a 1 000-object template from its file", "BM_InstantiateTemplateFromFile1k",
           "BM_SimdjsonWalk1k", 3.0);
RATIO_GOAL("instantiating it again, the file checked once", "BM_InstantiateCheckedTemplate1k", "BM_SimdjsonWalk1k",
           3.0);

int main(int argc, char** argv) { return benchtable::Main(argc, argv); }

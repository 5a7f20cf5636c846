// One layout pass over a view of 1 000 controls against the bare arithmetic of the same rects.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/ratio_table.h"
#include "platform/engine/layout.h"
#include "platform/engine/ui_controls.h"
#include "platform/screen_rects.h"
#include "runtime/layout/screen_size.h"
#include "tests/support/world/test_world.h"

using namespace engine;

namespace {

constexpr int kRows = 100;
constexpr int kItemsPerRow = 9;  // with the rows: 1 000 controls
constexpr float kSpacing = 8, kPadding = 12;

float ItemWidth(int i) { return 40.0f + (i % 5) * 10.0f; }
float ItemHeight(int r) { return 60.0f + (r % 4) * 10.0f; }

// A list: a column fitted to its rows, each row a line of pictures with preferred sizes.
struct View {
  testkit::TestWorld world;
  GameObject* canvas = nullptr;
  RectTransform* column = nullptr;
  std::vector<RectTransform*> items;

  View() {
    runtime::SetScreenSize(1080, 1920);
    world.LoadEmptyScene();
    canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    auto* columnObject = GameObject::Create("Column", canvas);
    column = columnObject->AddComponent<RectTransform>();
    column->anchorMin = {0, 1};
    column->anchorMax = {1, 1};
    column->pivot = {0.5f, 1};
    column->sizeDelta = {0, 0};
    auto* v = columnObject->AddComponent<VerticalLayoutGroup>();
    v->padding = {int(kPadding), int(kPadding), int(kPadding), int(kPadding)};
    v->spacing = kSpacing;
    v->childForceExpandHeight = false;
    columnObject->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int r = 0; r < kRows; ++r) {
      auto* row = GameObject::Create("Row", columnObject);
      row->AddComponent<RectTransform>();
      auto* h = row->AddComponent<HorizontalLayoutGroup>();
      h->spacing = kSpacing;
      h->childForceExpandWidth = false;
      h->childForceExpandHeight = false;
      for (int i = 0; i < kItemsPerRow; ++i) {
        auto* item = GameObject::Create("Item", row);
        items.push_back(item->AddComponent<RectTransform>());
        item->AddComponent<Image>();
        auto* e = item->AddComponent<LayoutElement>();
        e->preferredWidth = ItemWidth(i);
        e->preferredHeight = ItemHeight(r);
      }
    }
  }
};

void BM_LayoutPass1000Controls(benchmark::State& state) {
  View view;
  ui::LayoutNow();
  for (auto _ : state) {
    ui::LayoutNow();
    benchmark::DoNotOptimize(view.items.back()->anchoredPosition);
  }
}
BENCHMARK(BM_LayoutPass1000Controls);

// The same rects from flat arrays: rows stacked under the padding, items left to right.
void BM_FlatRectArithmetic1000Controls(benchmark::State& state) {
  struct Item {
    float preferredWidth, preferredHeight;
  };
  std::vector<Item> items;
  for (int r = 0; r < kRows; ++r)
    for (int i = 0; i < kItemsPerRow; ++i) items.push_back({ItemWidth(i), ItemHeight(r)});
  std::vector<Rect> rowRects(kRows), itemRects(items.size());
  const float width = 1080;
  for (auto _ : state) {
    float y = kPadding;
    for (int r = 0; r < kRows; ++r) {
      float rowHeight = 0, x = 0;
      for (int i = 0; i < kItemsPerRow; ++i) {
        const Item& it = items[r * kItemsPerRow + i];
        rowHeight = std::max(rowHeight, it.preferredHeight);
        itemRects[r * kItemsPerRow + i] = {kPadding + x, y, it.preferredWidth, it.preferredHeight};
        x += it.preferredWidth + kSpacing;
      }
      rowRects[r] = {kPadding, y, width - 2 * kPadding, rowHeight};
      y += rowHeight + kSpacing;
    }
    benchmark::DoNotOptimize(itemRects.data());
    benchmark::DoNotOptimize(rowRects.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FlatRectArithmetic1000Controls);

}  // namespace

RATIO_GOAL("a layout pass over a view of 1 000 controls", "BM_LayoutPass1000Controls",
           "BM_FlatRectArithmetic1000Controls", 3.0);

int main(int argc, char** argv) { return benchtable::Main(argc, argv); }

// One layout pass over a view of 1 000 controls against the bare arithmetic of the same rects.
#include <benchmark/benchmark.h>

#include <algorithm>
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

// A frame's pass over the view as it stands: the pass finds what it left and changes nothing.
void BM_LayoutPass1000Controls(benchmark::State& state) {
  View view;
  ui::LayoutNow();
  for (auto _ : state) {
    ui::LayoutNow();
    benchmark::DoNotOptimize(view.items.back()->anchoredPosition);
  }
}
BENCHMARK(BM_LayoutPass1000Controls);

// A frame after one picture asked for another width: the pass finds it among the 1 000 controls
// and redoes what the change reaches (the picture's row, and the column's totals and its place
// for that row).
void BM_LayoutPassAfterAChange1000Controls(benchmark::State& state) {
  View view;
  ui::LayoutNow();
  auto* element = view.items.front()->gameObject()->GetComponent<LayoutElement>();
  float width = element->preferredWidth;
  for (auto _ : state) {
    width = width == ItemWidth(0) ? ItemWidth(0) + 1 : ItemWidth(0);
    element->preferredWidth = width;
    ui::LayoutNow();
    benchmark::DoNotOptimize(view.items.back()->anchoredPosition);
  }
}
BENCHMARK(BM_LayoutPassAfterAChange1000Controls);

// The same rects from flat arrays: rows stacked under the padding, items left to right, each
// turned into anchors, size and anchored position from the parent's top-left edge and back into
// its rectangle, as a rect transform holds it.
void BM_FlatRectArithmetic1000Controls(benchmark::State& state) {
  struct Item {
    float preferredWidth, preferredHeight;
  };
  struct Placed {
    float anchor[2], pivot[2], size[2], anchored[2];
  };
  std::vector<Item> items;
  for (int r = 0; r < kRows; ++r)
    for (int i = 0; i < kItemsPerRow; ++i) items.push_back({ItemWidth(i), ItemHeight(r)});
  std::vector<Placed> placed(items.size() + kRows);
  for (auto& p : placed) p.pivot[0] = p.pivot[1] = 0.5f;
  std::vector<Rect> rects(placed.size());
  // From an inset from the parent's left (axis 0) or top (axis 1) edge and a size.
  auto inset = [](Placed& p, int axis, float pos, float size) {
    p.anchor[axis] = axis == 0 ? 0.0f : 1.0f;
    p.size[axis] = size;
    p.anchored[axis] = axis == 0 ? pos + size * p.pivot[0] : -pos - size * (1 - p.pivot[1]);
  };
  // The rectangle inside a parent's one (y upwards), as the anchors give it.
  auto rectIn = [](const Placed& p, const Rect& parent) {
    const float x = parent.x + parent.width * p.anchor[0] + p.anchored[0] - p.size[0] * p.pivot[0];
    const float y = parent.y + parent.height * p.anchor[1] + p.anchored[1] - p.size[1] * p.pivot[1];
    return Rect{x, y, p.size[0], p.size[1]};
  };
  const float width = 1080;
  float columnHeight = 0;
  for (auto _ : state) {
    float y = kPadding;
    const Rect column{0, 1920 - columnHeight, width, columnHeight};
    for (int r = 0; r < kRows; ++r) {
      float rowHeight = 0;
      for (int i = 0; i < kItemsPerRow; ++i)
        rowHeight = std::max(rowHeight, items[r * kItemsPerRow + i].preferredHeight);
      Placed& row = placed[items.size() + r];
      inset(row, 0, kPadding, width - 2 * kPadding);
      inset(row, 1, y, rowHeight);
      const Rect rowRect = rects[items.size() + r] = rectIn(row, column);
      float x = 0;
      for (int i = 0; i < kItemsPerRow; ++i) {
        const Item& it = items[r * kItemsPerRow + i];
        Placed& p = placed[r * kItemsPerRow + i];
        inset(p, 0, x, it.preferredWidth);
        inset(p, 1, 0, it.preferredHeight);
        rects[r * kItemsPerRow + i] = rectIn(p, rowRect);
        x += it.preferredWidth + kSpacing;
      }
      y += rowHeight + kSpacing;
    }
    columnHeight = y - kSpacing + kPadding;
    benchmark::DoNotOptimize(rects.data());
    benchmark::DoNotOptimize(placed.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FlatRectArithmetic1000Controls);

}  // namespace

RATIO_GOAL("a layout pass over a view of 1 000 controls", "BM_LayoutPass1000Controls",
           "BM_FlatRectArithmetic1000Controls", 3.0);
RATIO_GOAL("the same pass after a change in it", "BM_LayoutPassAfterAChange1000Controls",
           "BM_FlatRectArithmetic1000Controls", 3.0);

int main(int argc, char** argv) { return benchtable::Main(argc, argv); }

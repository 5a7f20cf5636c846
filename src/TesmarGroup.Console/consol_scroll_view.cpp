/*
 * Shows a window of log records through a small set of reused row objects. The state is the record
 * list and the index of the first visible record; scrolling, paging and new data all go through
 * SetFirst, which clamps that index and calls Refresh. Refresh creates the rows that are lacking,
 * places them and fills them with records, while padding and spacing changes call it directly.
 */
#include "TesmarGroup.Console/consol_scroll_view.h"

#include <algorithm>
#include <cmath>

#include "TesmarGroup.Console/console_element.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/resources.h"

namespace TesmarGroup::Console {

void ConsolScrollView::SetPaddingTop(float v) {
  _paddingTop = v;
  Refresh();
}
void ConsolScrollView::SetPaddingBottom(float v) {
  _paddingBottom = v;
  Refresh();
}
void ConsolScrollView::SetSpacing(float v) {
  _spacing = v;
  Refresh();
}

int ConsolScrollView::rowsInView() const {
  // One spacing is added because n rows have n - 1 gaps. With height 100, paddings of 5, spacing 2
  // and rows of 20, 92 / 22 gives 4 rows. At least 1 is returned, which also keeps the paging
  // steps above zero.
  const float room = viewportHeight - _paddingTop - _paddingBottom + _spacing;
  return std::max(1, static_cast<int>(std::floor(room / (RowSize + _spacing))));
}

float ConsolScrollView::AlignmentPosition(Alignment alignment) {
  switch (alignment) {
    case Alignment::Upper: return 0;
    case Alignment::Middle: return 0.5f;
    case Alignment::Lower: return 1;
  }
  return 0;
}

void ConsolScrollView::UpdateData(const std::deque<Log>& items) {
  _items = items;
  // The new list may be shorter, so the old position is clamped again.
  SetFirst(_first);
}

void ConsolScrollView::Append(const Log& item, size_t dropped) {
  // Decided before the list changes: a view that reached the newest record keeps following it, and
  // one scrolled back stays where the reader left it.
  const bool followingNewest = _first + rowsInView() >= DataCount();
  _items.push_back(item);
  for (size_t i = 0; i < dropped && !_items.empty(); ++i) _items.pop_front();
  if (followingNewest)
    JumpToLast();
  else
    SetFirst(_first - static_cast<int>(dropped));
}

void ConsolScrollView::ScrollTo(int index, float, tween::Ease, Alignment alignment) {
  // Rows move by whole records: the glide is not drawn, the list lands where it would end.
  JumpTo(index, alignment);
}

void ConsolScrollView::JumpTo(int index, Alignment alignment) {
  const int rows = rowsInView();
  // Alignment moves the first row back by a share of the window: for index 10 and 5 rows, Upper
  // starts at 10, Middle at 8 and Lower at 6.
  SetFirst(index - static_cast<int>(std::lround(AlignmentPosition(alignment) * (rows - 1))));
}

// Middle is enough to reach the end, because SetFirst clamps: with 20 records and 5 rows, 19 - 2 =
// 17 becomes 15, showing 15 to 19. An empty list ends at 0.
void ConsolScrollView::JumpToLast() { JumpTo(DataCount() - 1, Alignment::Middle); }

void ConsolScrollView::PageUp() { SetFirst(_first - rowsInView()); }
void ConsolScrollView::PageDown() { SetFirst(_first + rowsInView()); }

void ConsolScrollView::OnEnable() { JumpToLast(); }

void ConsolScrollView::SetFirst(int first) {
  // The inner max keeps the upper bound from going negative when all records fit, as std::clamp
  // needs its bounds in order.
  _first = std::clamp(first, 0, std::max(0, DataCount() - rowsInView()));
  Refresh();
}

void ConsolScrollView::Refresh() {
  if (!gameObject() || !gameObject()->activeInHierarchy()) return;  // laid out when shown
  engine::GameObject* parent = content ? content.Get() : gameObject();
  const size_t wanted = static_cast<size_t>(std::min(rowsInView(), DataCount()));
  // Handles whose objects are gone are dropped before counting, so the loop below creates
  // replacements for them.
  std::erase_if(_rows, [](const engine::Handle<engine::GameObject>& r) { return !r; });
  while (_rows.size() < wanted) {
    engine::GameObject* row = engine::Resources::Instantiate(consoleElement, parent);
    if (!row) {
      engine::Debug::LogError("Console row template " + consoleElement + " is missing");
      // Leaving is needed here, since the row count would not grow and the loop would not end.
      return;
    }
    _rows.emplace_back(row);
  }
  for (size_t i = 0; i < _rows.size(); ++i) {
    engine::GameObject* row = _rows[i].Get();
    const size_t index = static_cast<size_t>(_first) + i;
    // Rows beyond the wanted number are kept and hidden, ready for when more records or room
    // appear.
    const bool inView = i < wanted && index < _items.size();
    row->SetActive(inView);
    if (!inView) continue;
    if (auto* rect = row->GetComponent<engine::RectTransform>()) {
      rect->anchorMin = {0, 1};
      rect->anchorMax = {1, 1};
      rect->pivot = {0.5f, 1};
      // Rows hang from the top edge, so y runs negative: with padding 5, rows of 20 and spacing 2,
      // row 2 sits at -(5 + 2 * 22) = -49.
      rect->anchoredPosition = {0, -(_paddingTop + static_cast<float>(i) * (RowSize + _spacing))};
      rect->sizeDelta = {0, RowSize};
    }
    if (auto* element = row->GetComponent<ConsoleElement>()) element->UpdateContent(_items[index]);
  }
}

}  // namespace TesmarGroup::Console

namespace {
using TesmarGroup::Console::ConsolScrollView;
const engine::ComponentType& kConsolScrollView =
    engine::RegisterComponent<ConsolScrollView>("TesmarGroup.Console.ConsolScrollView")
        .Field("consoleElement", &ConsolScrollView::consoleElement)
        .Field("content", &ConsolScrollView::content)
        .Field("viewportHeight", &ConsolScrollView::viewportHeight)
        .Property("PaddingTop", &ConsolScrollView::SetPaddingTop)
        .Property("PaddingBottom", &ConsolScrollView::SetPaddingBottom)
        .Property("Spacing", &ConsolScrollView::SetSpacing)
        .Operation("JumpToLast", &ConsolScrollView::JumpToLast)
        .Operation("PageUp", &ConsolScrollView::PageUp)
        .Operation("PageDown", &ConsolScrollView::PageDown);
}  // namespace

#pragma once
// The console's list: only the rows in sight exist, each made from the row template and given
// its record by ConsoleElement::UpdateContent. Records are appended as they come and the oldest
// go beyond the limit, so a message costs the same however long the run has been.
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "TesmarGroup.Console/log.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/tweening.h"

namespace TesmarGroup::Console {

struct ConsoleContext {};

class ConsolScrollView : public engine::Component {
 public:
  enum class Alignment { Upper = 0, Middle = 1, Lower = 2 };
  static constexpr float RowSize = 400;

  std::string consoleElement = "ApplicationConsole/ConsoleRow";  // the row template
  engine::Handle<engine::GameObject> content;                    // where the rows live
  float viewportHeight = 1600;                                   // units of the list's viewport

  float PaddingTop() const { return _paddingTop; }
  float PaddingBottom() const { return _paddingBottom; }
  float Spacing() const { return _spacing; }
  void SetPaddingTop(float v);
  void SetPaddingBottom(float v);
  void SetSpacing(float v);

  void UpdateData(const std::deque<Log>& items);
  // One record more; `dropped` records left the front of the list for it.
  void Append(const Log& item, size_t dropped);
  void ScrollTo(int index, float duration, tween::Ease easing, Alignment alignment);
  void JumpTo(int index, Alignment alignment);
  void JumpToLast();
  int DataCount() const { return static_cast<int>(_items.size()); }

  // Buttons of the console screen.
  void PageUp();
  void PageDown();

  // The first record in sight, and how many rows the viewport holds.
  int firstVisible() const { return _first; }
  int rowsInView() const;
  void OnEnable() override;

 private:
  void Refresh();
  void SetFirst(int first);
  static float AlignmentPosition(Alignment alignment);

  std::deque<Log> _items;
  std::vector<engine::Handle<engine::GameObject>> _rows;
  int _first = 0;
  float _paddingTop = 0;
  float _paddingBottom = 0;
  float _spacing = 0;
};

}  // namespace TesmarGroup::Console

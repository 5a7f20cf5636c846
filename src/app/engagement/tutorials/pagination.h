#pragma once
// Page dots of swipeable tutorial pages, and a trigger that reacts to one page. Both exist in
// TesmarGroup.Utiles.Tutorial and, identically, in TesmarGroup.Brisel.Tutorial.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/geometry.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

namespace TesmarGroup::Utiles::Tutorial {

class Pagination : public engine::Component {
 public:
  engine::Color selectedColor{1, 1, 1, 1};
  engine::Color unselectedColor{1, 1, 1, 0.4f};
  float duration = 0.1f;

  void Start() override;
  // A page that has no dot is ignored.
  void SetPage(int page);

  int currentPage() const { return _currentPage; }
  const std::vector<engine::Handle<engine::Image>>& points() const { return _points; }

 private:
  void Colour(const engine::Handle<engine::Image>& dot, engine::Color colour);
  std::vector<engine::Handle<engine::Image>> _points;
  int _currentPage = 0;
};

class PageTrigger : public engine::Component {
 public:
  int triggerPage = 0;
  engine::UnityEvent<> onSelectPage;
  engine::UnityEvent<> onDeselectPage;

  void SelectedPage(int page);

 private:
  int _previousPage = 0;
};

}  // namespace TesmarGroup::Utiles::Tutorial

namespace TesmarGroup::Brisel::Tutorial {
class Pagination : public Utiles::Tutorial::Pagination {};
class PageTrigger : public Utiles::Tutorial::PageTrigger {};
}  // namespace TesmarGroup::Brisel::Tutorial

/*
 * Colours a row of dots to match the current page, and raises events when a chosen page is entered
 * or left. Start collects the dots and selects page 0; SetPage then recolours the old and the new
 * dot through Colour. PageTrigger works independently, from the page numbers given to
 * SelectedPage. The registration templates serve the classes of both namespaces.
 */
#include "app/engagement/tutorials/pagination.h"

#include <algorithm>

#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"
#include "platform/tweening.h"

namespace TesmarGroup::Utiles::Tutorial {

void Pagination::Start() {
  std::vector<engine::Image*> images = gameObject()->GetComponentsInChildren<engine::Image>(true);
  // A dot's position in _points is its page number, so the order must follow the siblings. Sibling
  // indices compare sensibly only under one parent; the stable sort keeps the found order for
  // equal ones.
  std::stable_sort(images.begin(), images.end(), [](engine::Image* a, engine::Image* b) {
    return a->gameObject()->GetSiblingIndex() < b->gameObject()->GetSiblingIndex();
  });
  _points.clear();
  for (engine::Image* image : images) {
    image->color = unselectedColor;
    _points.emplace_back(image);
  }
  _currentPage = 0;
  // The first page is coloured directly, without a fade.
  if (!_points.empty() && _points.front()) _points.front()->color = selectedColor;
}

void Pagination::Colour(const engine::Handle<engine::Image>& dot, engine::Color colour) {
  engine::Image* image = dot.Get();
  if (!image) return;
  // Without a tween system, or with a duration of 0 or less, the colour is set at once.
  if (!tween::Tweening::IsSet() || duration <= 0) {
    image->color = colour;
    return;
  }
  engine::Handle<engine::Image> target(image);
  // The fade starts from the dot's colour at that time. Both functions go through a handle,
  // because the dot may be destroyed before the fade ends.
  tween::To(
      image, [target] { return target ? target->color : engine::Color{}; },
      [target](engine::Color c) {
        if (target) target->color = c;
      },
      colour, duration);
}

void Pagination::SetPage(int page) {
  // Before Start has collected dots a call is dropped without a log entry.
  if (_points.empty()) return;
  // With three dots, pages 0 to 2 pass; 3 or -1 is logged and leaves the current page as it was.
  // The test also protects the casts to size_t below.
  if (page < 0 || page >= static_cast<int>(_points.size())) {
    engine::Debug::LogError("Pagination: page " + std::to_string(page) + " has no dot");
    return;
  }
  // The old dot goes first: if the same page is set again without tweens, the dot must end in the
  // selected colour.
  Colour(_points[static_cast<size_t>(_currentPage)], unselectedColor);
  _currentPage = page;
  Colour(_points[static_cast<size_t>(page)], selectedColor);
}

void PageTrigger::SelectedPage(int page) {
  // With triggerPage 2, the pages 2, 3, 4 raise select, deselect and nothing. Choosing 2 twice
  // raises select twice.
  if (page == triggerPage)
    onSelectPage.Invoke();
  else if (_previousPage == triggerPage)
    onDeselectPage.Invoke();
  // Stored last, since the test above needs the page before this call. The field starts at 0, so a
  // trigger for page 0 reports a deselect if the first call names another page.
  _previousPage = page;
}

}  // namespace TesmarGroup::Utiles::Tutorial

namespace {

// A derived class inherits these members, so the same field list registers both versions under
// different names.
template <class P>
const engine::ComponentType& RegisterPagination(const char* name) {
  return engine::RegisterComponent<P>(name)
      .Field("selectedColor", &P::selectedColor)
      .Field("unselectedColor", &P::unselectedColor)
      .Field("duration", &P::duration)
      .Operation("SetPage", &P::SetPage);
}
template <class T>
const engine::ComponentType& RegisterPageTrigger(const char* name) {
  return engine::RegisterComponent<T>(name)
      .Field("triggerPage", &T::triggerPage)
      .Field("onSelectPage", &T::onSelectPage)
      .Field("onDeselectPage", &T::onDeselectPage)
      .Operation("SelectedPage", &T::SelectedPage);
}

const engine::ComponentType& kPagination =
    RegisterPagination<TesmarGroup::Utiles::Tutorial::Pagination>("TesmarGroup.Utiles.Tutorial.Pagination");
const engine::ComponentType& kBriselPagination =
    RegisterPagination<TesmarGroup::Brisel::Tutorial::Pagination>("TesmarGroup.Brisel.Tutorial.Pagination");
const engine::ComponentType& kPageTrigger =
    RegisterPageTrigger<TesmarGroup::Utiles::Tutorial::PageTrigger>("TesmarGroup.Utiles.Tutorial.PageTrigger");
const engine::ComponentType& kBriselPageTrigger =
    RegisterPageTrigger<TesmarGroup::Brisel::Tutorial::PageTrigger>("TesmarGroup.Brisel.Tutorial.PageTrigger");

}  // namespace

/*
 * Shows the tutorial popups one after another, each popup's closing callback opening the next. A
 * stored key marks the run as seen, and later calls then go straight to the final event.
 */
#include "TesmarGroup.Runner.Ostrel/tutorial.h"

#include "platform/engine/calendar.h"
#include "platform/engine/player_prefs.h"

namespace TesmarGroup::Runner::Ostrel {

void TutorialView::ShowPopup(std::function<void()> callback) {
  _callback = std::move(callback);
  onShow.Invoke();
}

void TutorialView::HidePopup() {
  onHide.Invoke();
  // Emptied before the call, because the callback may show this view again and store a new one.
  auto callback = std::move(_callback);
  _callback = nullptr;
  if (callback) callback();
}

void TutorialGroup::ForceShowPopups() {
  engine::PlayerPrefs::DeleteKey(tutorialKey);
  ShowPopups();
}

void TutorialGroup::Show(const engine::UnityEvent<>& done) {
  if (tutorials.empty() || engine::PlayerPrefs::HasKey(tutorialKey)) {
    done.Invoke();
    return;
  }
  ShowFrom(0, &done);
}

void TutorialGroup::ShowFrom(size_t index, const engine::UnityEvent<>* done) {
  if (index >= tutorials.size()) {
    done->Invoke();
    // Written after the last popup, so a run broken off midway starts over next time.
    engine::PlayerPrefs::SetString(tutorialKey, engine::Calendar::Today().ToString());
    return;
  }
  TutorialView* view = tutorials[index].Get();
  if (!view) return ShowFrom(index + 1, done);
  engine::Handle<TutorialGroup> self(this);
  view->ShowPopup([self, index, done] {
    if (TutorialGroup* group = self.Get()) group->ShowFrom(index + 1, done);
  });
}

}  // namespace TesmarGroup::Runner::Ostrel

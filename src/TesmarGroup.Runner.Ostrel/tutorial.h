#pragma once
// A short run of tutorial popups before the first game on a device.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/object.h"

namespace TesmarGroup::Runner::Ostrel {

class TutorialView : public engine::Component {
 public:
  engine::UnityEvent<> onShow;
  engine::UnityEvent<> onHide;

  void ShowPopup(std::function<void()> callback);
  // Bound to the popup's button; the callback runs once, so a double tap moves on once.
  void HidePopup();

 private:
  std::function<void()> _callback;
};

class TutorialGroup : public engine::Component {
 public:
  std::vector<engine::Handle<TutorialView>> tutorials;
  engine::UnityEvent<> allPopupsShown;
  engine::UnityEvent<> first_allPopupsShown;
  std::string tutorialKey = "TutorialGroup_Key";

  void ShowPopups() { Show(allPopupsShown); }
  void FirstShowPopups() { Show(first_allPopupsShown); }
  void ForceShowPopups();

 private:
  void Show(const engine::UnityEvent<>& done);
  void ShowFrom(size_t index, const engine::UnityEvent<>* done);
};

}  // namespace TesmarGroup::Runner::Ostrel

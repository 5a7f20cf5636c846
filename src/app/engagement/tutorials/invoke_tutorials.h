#pragma once
// A chain of tutorial popups, each shown once per device: every call shows the first one that
// has no stored mark yet ("TutorialKey_<name>": "Showed" or "Skipped").
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/json.h"

namespace TesmarGroup::Utiles::Tutorial {

// One popup of the chain: a popup of the popup database, by name.
class TutorialPopup {
 public:
  std::string popupName;
  const std::string& PopupName() const { return popupName; }
  // Shows the popup after `delay` seconds, with its show animation.
  void ShowPopup(float delay) const;
};

constexpr auto JsonMembers(json::For<TutorialPopup>) {
  return std::tuple{json::Member("popupName", &TutorialPopup::popupName, json::Required)};
}

class InvokeTutorials : public engine::Component {
 public:
  static constexpr const char* PREFS_KEY = "TutorialKey_";
  std::vector<TutorialPopup> tutorials;

  void ShowTutorial(float delay);
  void SkipTutorial();
  void ResetPrefs();

  static std::string KeyOf(const TutorialPopup& popup) { return PREFS_KEY + popup.PopupName(); }
};

}  // namespace TesmarGroup::Utiles::Tutorial

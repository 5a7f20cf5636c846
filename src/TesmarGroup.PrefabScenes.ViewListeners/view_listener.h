#pragma once
// What a view listener watches for and what it does: a view of a category and name, a kind of
// view message, and the scene operation to run.
#include <string>
#include <tuple>

#include "platform/json/record.h"

namespace TesmarGroup::PrefabScenes {

enum class BehaviourOnInvoke {
  None = 0,
  LoadScene = 1,
  AdditiveLoadScene = 2,
  UnloadScene = 3,
  UnloadAllScenes = 4,
  Destroy = 5
};

class ViewListener {
 public:
  std::string ViewCategory;
  std::string ViewName;
  std::string ToString() const { return ViewCategory + "/" + ViewName; }
};

class PrefabSceneViewListener : public ViewListener {
 public:
  std::string ViewBehaviorType = "show";
  BehaviourOnInvoke OnInvoke = BehaviourOnInvoke::None;
  std::string SceneName;
  bool ShowLoadingScreen = false;
  std::string LoadingScreenName;
  int LoadingScreenDuration = 1;

  // Ordinal comparison of kind, category and name.
  bool Matches(const std::string& kind, const std::string& category, const std::string& name) const {
    return ViewBehaviorType == kind && ViewCategory == category && ViewName == name;
  }
};

// A view as design-time content names it (the bottom menu's buttons list theirs).
constexpr auto JsonMembers(json::For<ViewListener>) {
  return std::tuple{json::Member("ViewCategory", &ViewListener::ViewCategory),
                    json::Member("ViewName", &ViewListener::ViewName)};
}

// A listener's settings as design-time content writes them.
constexpr auto JsonMembers(json::For<PrefabSceneViewListener>) {
  using R = PrefabSceneViewListener;
  return std::tuple{json::Member("ViewCategory", &R::ViewCategory),
                    json::Member("ViewName", &R::ViewName),
                    json::Member("ViewBehaviorType", &R::ViewBehaviorType),
                    json::Member("OnInvoke", &R::OnInvoke),
                    json::Member("SceneName", &R::SceneName),
                    json::Member("ShowLoadingScreen", &R::ShowLoadingScreen),
                    json::Member("LoadingScreenName", &R::LoadingScreenName),
                    json::Member("LoadingScreenDuration", &R::LoadingScreenDuration)};
}

}  // namespace TesmarGroup::PrefabScenes

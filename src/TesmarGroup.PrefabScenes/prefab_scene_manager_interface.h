/*
 * Forwards each call to the PrefabSceneManager static of the same name and keeps no fields of its
 * own, so several instances act on the same scene state.
 */
#pragma once
// Lets design-time events reach the scene manager's static operations.
#include <string>

#include "TesmarGroup.PrefabScenes/custom_scene.h"
#include "platform/engine/component.h"

namespace TesmarGroup::PrefabScenes {

class PrefabSceneManagerInterface : public engine::Component {
 public:
  void LoadScene(const CustomScenePtr& scene, bool isAdditiveLoading);
  void LoadScene(const std::string& sceneName);
  void LoadSceneAdditive(const std::string& sceneName);
  void UnloadScene(const std::string& sceneName);
  void UnloadAllScenes();
  void DestroyScene(const std::string& sceneName);
};

}  // namespace TesmarGroup::PrefabScenes

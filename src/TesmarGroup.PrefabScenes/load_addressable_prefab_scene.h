#pragma once
// A template scene kept as addressable content, opened by a design-time binding.
#include <string>

#include "TesmarGroup.PrefabScenes/custom_scene.h"
#include "platform/engine/component.h"

class LoadAddressablePrefabScene : public engine::Component {
 public:
  std::string code;  // the addressable key

  void LoadScene();

  const CustomScenePtr& sceneData() const { return _sceneData; }

 private:
  engine::Task<void> Load();
  CustomScenePtr _sceneData;
};

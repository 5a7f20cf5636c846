#pragma once
// Loading tasks for design-time events: a button or an animation event adds or removes them.
#include <string>

#include "platform/engine/component.h"

namespace TesmarGroup::LoadingScreen {

class LoadingScreenInterface : public engine::Component {
 public:
  std::string taskName = "DefaultTaskName";
  float maxDuration = 120;
  std::string loadingScreenName;

  void AddLoading();
  void RemoveLoading();
  void RemoveAllLoadings();
};

}  // namespace TesmarGroup::LoadingScreen

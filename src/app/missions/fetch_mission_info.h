#pragma once
// The mission totals of a view: progress, stars and "Пройдено n/N", refreshed after every advance.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/events.h"

class FetchMissionInfo : public engine::Component {
 public:
  engine::UnityEvent<float> FetchProgress;
  engine::UnityEvent<const std::string&> FetchStars;
  engine::UnityEvent<const std::string&> FetchCompleteMission;

  // The subscription ends with the component, so a destroyed view is never called.
  void Awake() override;
  void OnEnable() override { FetchMissionInformation(); }
  void FetchMissionInformation();
};

// Tells a view whether every mission is complete, whenever it is enabled.
class GetMissionCompleteProgress : public engine::Component {
 public:
  engine::UnityEvent<> OnAllMissionComoplete;
  engine::UnityEvent<> NoAllMIssionComoplete;

  void OnEnable() override;
};

#pragma once
// One state marker of a mission's row: a dot that turns into a star once its state is done,
// and the link to the next marker.
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

enum class missionState { Default = 0, InProgress = 1, Complete = 2, LastComplete = 3 };

class MissionStateUIHelper : public engine::Component {
 public:
  static constexpr float CompleteScale = 1.8f;  // 1 + 0.8

  engine::Handle<engine::Image> img;
  engine::Handle<engine::Image> imgProgress;
  engine::SpritePtr imgStar;
  engine::Color compliteColorState;
  engine::Color inProgressColorState;
  engine::Color disableProgressColorState;
  engine::Color defaultColorWhite;

  void SetState(missionState newState);
  void LastState();
  void VisibilityState(bool visible);
};

#pragma once
// The three-step hint for sharing AR photos: each hint shows once per installation, in order
// (an AR event, then a photo, then a share).
#include "platform/engine/component.h"
#include "platform/engine/object.h"

class TutorialForShareAR : public engine::Component {
 public:
  static constexpr const char* kStepKey = "ARShareTutorial";

  engine::Handle<engine::GameObject> tutorial;

  void CheckTutorialStateForEvent();
  void CheckTutorialStateForPhoto();
  void CheckTutorialStateForShare();

 private:
  // At `step`: show the hint when asked, and go on to the next step.
  void Advance(int step, bool show);
};

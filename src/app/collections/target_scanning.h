#pragma once
// On an image target: the first time its picture is found, the target's opened mark is set
// (a tale chapter opens by scanning its picture). Views read the mark when next shown.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/image_tracking.h"

class TargetScanning : public engine::Component {
 public:
  std::string nameOfTarget;                                         // the opened-mark key
  engine::Handle<tracking::ImageTargetBehaviour> tatgetController;  // default: the target beside it

  void Awake() override;
  void OnDestroy() override;
  void FoundTarget();

 private:
  int _subscription = 0;
};

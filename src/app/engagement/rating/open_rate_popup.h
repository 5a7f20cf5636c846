#pragma once
// The request to rate the application: shown once, on the first frame after the tale-scanning
// mission has reached its second stage. The popup's first button gets the store link of the
// link component on this object (OpenLink or OpenUrl) and the rating label.
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

class OpenRatePopup : public engine::Component {
 public:
  static constexpr const char* PopupName = "RatePopup";
  static constexpr const char* ShownKey = "RatePopupShow";
  static constexpr const char* MissionKey = "TaleScanning";
  static constexpr int MissionStage = 2;

  void Start() override;
  void OnDestroy() override;

 private:
  void WireButton(engine::GameObject& popup);
  int _popupSub = -1;
};

// Puts the rating text on its label on its first frame.
class ButtonRateText : public engine::Component {
 public:
  static constexpr const char* Label = "Оценить в Play Market";
  engine::Handle<engine::Text> _text;
  void Start() override;
};

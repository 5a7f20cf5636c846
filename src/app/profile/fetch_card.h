#pragma once
// The loyalty-card field: a prompt and a button to enter the number until the profile has one,
// then the number through its mask.
#include "TesmarGroup.Utility.ProgressBars/text_mask.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

class FetchCard : public engine::Component {
 public:
  static constexpr const char* Prompt = "Введите номер тамрел-карты";

  engine::Handle<engine::Button> cardBtn;
  engine::Handle<engine::Text> cardText;
  engine::Handle<TextMask> cardTextMask;

  // Follows profile changes for as long as it exists.
  void Awake() override;
  void OnEnable() override { UpdateCardInfo(); }
  void UpdateCardInfo();
};

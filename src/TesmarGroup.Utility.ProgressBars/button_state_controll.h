#pragma once
// A submit button that becomes valid when the form's fields are long enough and its check
// boxes are on; with `similar`, the first two fields are a value and its repetition and must
// be equal. Lengths count characters, not bytes.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

namespace TesmarGroup::Utiles::UI {

struct InputFetcher {
  engine::Handle<engine::InputField> inputField;
  int sizeOfRequare = 0;  // minimum length
  bool tipAct = false;    // show `tip` while the text is too short
  engine::Handle<engine::GameObject> tip;
};

class ButtonStateControll : public engine::Component {
 public:
  std::vector<InputFetcher> inputs;
  std::vector<engine::Handle<engine::Toggle>> checkBoxes;
  bool similar = false;
  engine::UnityEvent<> OnValidate;
  engine::UnityEvent<> NoValidate;

  void CheckField(const std::string& text);
  void SwitchInteractble(bool state);
  void ResetField();

  bool state() const { return _state; }

  // Subscribes to the fields; each listener ends with this component.
  void Awake() override;

 private:
  bool TooShort(const InputFetcher& input) const;
  void ShowTip(const InputFetcher& input, bool show) const;
  void CheckSimilar(bool valid);

  engine::Handle<engine::Button> _button;
  bool _state = false;
  bool _similarUsable = false;  // `similar` with two inputs to compare
};

}  // namespace TesmarGroup::Utiles::UI

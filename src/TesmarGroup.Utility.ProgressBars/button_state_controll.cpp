/*
 * Decides whether a form may be submitted and reports the result through two events. Awake
 * subscribes to every assigned field, and a change in any of them checks the whole form again. The
 * check combines text lengths and check boxes, then, if a repetition is wanted, compares the first
 * two fields. Each path ends in SwitchInteractble, which stores the result and fires the matching
 * event.
 */
#include "TesmarGroup.Utility.ProgressBars/button_state_controll.h"

#include "TesmarGroup.Utility.ProgressBars/utf8_characters.h"
#include "platform/engine/debug.h"

namespace TesmarGroup::Utiles::UI {

void ButtonStateControll::Awake() {
  _button = GetComponent<engine::Button>();
  engine::Handle<ButtonStateControll> self(this);
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    auto& input = inputs[i];
    if (!input.inputField) {
      engine::Debug::LogError("InputField not assigned!");
      // The entry stays in `inputs` and counts as too short, so the form cannot become valid while
      // it is unassigned.
      continue;
    }
    // The field may outlive this component: the listener does nothing once it is gone.
    input.inputField->onValueChanged.AddListener([self](const std::string& text) {
      if (self) self->CheckField(text);
    });
    if (input.tipAct && !input.tip)
      engine::Debug::LogWarning("Input " + std::to_string(i) + " shows a hint but has none: no hint is shown");
  }
  _similarUsable = similar && inputs.size() >= 2;
  if (similar && !_similarUsable)
    engine::Debug::LogWarning("A repeated field needs two inputs: the repetition is not checked");
}

// A text of exactly the minimum length is enough: with 4, three characters are short and four are
// not. The minimum must not be negative, since the cast to an unsigned type would make it huge.
bool ButtonStateControll::TooShort(const InputFetcher& input) const {
  return !input.inputField || Utf8Length(input.inputField->text()) < static_cast<std::size_t>(input.sizeOfRequare);
}

void ButtonStateControll::ShowTip(const InputFetcher& input, bool show) const {
  if (input.tip) input.tip->SetActive(show);
}

// The changed text is ignored because validity depends on all the fields, which are read afresh.
void ButtonStateControll::CheckField(const std::string&) {
  bool valid = true;
  // The loop goes on after a short field so that every hint is updated.
  for (auto& input : inputs) {
    valid = valid && !TooShort(input);
    if (input.tipAct) ShowTip(input, input.inputField && TooShort(input));
  }
  // A missing box counts as not ticked.
  for (auto& box : checkBoxes) valid = valid && box && box->isOn();

  if (!_similarUsable) {
    SwitchInteractble(valid);
    return;
  }
  CheckSimilar(valid);
}

// Runs after the general hint pass and has the last word on the second field's hint. `valid`
// already covers the other fields and the boxes, so equal texts alone do not make the form valid.
void ButtonStateControll::CheckSimilar(bool valid) {
  const InputFetcher& first = inputs[0];
  const InputFetcher& second = inputs[1];
  const bool firstShort = TooShort(first);
  const bool secondShort = TooShort(second);
  const bool equal = first.inputField && second.inputField && first.inputField->text() == second.inputField->text();
  if (equal && !firstShort && !secondShort) {
    SwitchInteractble(valid);
    ShowTip(second, false);
    return;
  }
  // One hint at a time: the second field's hint waits until the first field is long enough.
  if (firstShort) {
    ShowTip(second, false);
    ShowTip(first, true);
  } else {
    ShowTip(first, false);
    ShowTip(second, secondShort);
  }
  SwitchInteractble(false);
}

// Fires on every check, even when the result is unchanged, so listeners must tolerate repeats.
// Without a button, neither the state nor the events change anything.
void ButtonStateControll::SwitchInteractble(bool state) {
  if (!_button) return;
  _state = state;
  if (state)
    OnValidate.Invoke();
  else
    NoValidate.Invoke();
}

void ButtonStateControll::ResetField() {
  // Unassigned fields and boxes are skipped.
  for (auto& input : inputs)
    if (input.inputField) input.inputField->set_text("");
  for (auto& box : checkBoxes)
    if (box) box->set_isOn(false);
}

}  // namespace TesmarGroup::Utiles::UI

/*
 * Implements the number label and the show/hide switch, and registers both so that content can
 * refer to them by name.
 */
#include "TesmarGroup.Runner/view_helpers.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"

namespace TesmarGroup::Runner {

void NumberText::SetNumber(int value) {
  // Without a text control the call does nothing. The prefix is joined without a space: "x" and 5
  // give "x5".
  if (engine::Text* t = text.Get()) t->SetText(prefix + std::to_string(value));
}

void ActiveSwitch::Show() { gameObject()->SetActive(true); }
// Deactivates the whole object this component sits on, not just the component.
void ActiveSwitch::Hide() { gameObject()->SetActive(false); }

namespace {
// Registration happens during static initialization. The quoted names are what content refers to,
// so renaming one breaks content that uses it.
const engine::ComponentType& kNumberText = engine::RegisterComponent<NumberText>("TesmarGroup.Runner.NumberText")
                                               .Field("text", &NumberText::text)
                                               .Field("prefix", &NumberText::prefix)
                                               .Operation("SetNumber", &NumberText::SetNumber);
const engine::ComponentType& kActiveSwitch = engine::RegisterComponent<ActiveSwitch>("TesmarGroup.Runner.ActiveSwitch")
                                                 .Operation("Show", &ActiveSwitch::Show)
                                                 .Operation("Hide", &ActiveSwitch::Hide);
}  // namespace

}  // namespace TesmarGroup::Runner

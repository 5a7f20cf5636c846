/*
 * Changes parameters of the Animator on the same object, and registers these operations so that
 * content can call them by name. Each operation first asks Require for the animator and does
 * nothing if there is none. The variants for the default parameter use the name held in
 * defaultParameter, which content sets.
 */
#include "TesmarGroup.Utility/animator_extension.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"

namespace TesmarGroup::Utility {

// The lookup is repeated on each call for as long as no animator is found, so one added later is
// still picked up.
engine::Animator* AnimatorExtension::Animator() {
  if (!_animator) _animator = GetComponent<engine::Animator>();
  return _animator.Get();
}

// Logs an error each time an operation finds no animator, naming the object so that it can be
// found. Callers still have to check for null.
engine::Animator* AnimatorExtension::Require() {
  engine::Animator* a = Animator();
  if (!a)
    engine::Debug::LogError("AnimatorExtension on '" + (gameObject() ? gameObject()->name() : std::string()) +
                            "' has no Animator");
  return a;
}

void AnimatorExtension::SetTrue(const std::string& parameter) {
  if (auto* a = Require()) a->SetBool(parameter, true);
}

void AnimatorExtension::SetFalse(const std::string& parameter) {
  if (auto* a = Require()) a->SetBool(parameter, false);
}

// Reads the current value and writes back its opposite, so two calls in a row restore the
// parameter.
void AnimatorExtension::InvertBool(const std::string& parameter) {
  if (auto* a = Require()) a->SetBool(parameter, !a->GetBool(parameter));
}

void AnimatorExtension::SetTriggerToDefaultParameter() {
  if (auto* a = Require()) a->SetTrigger(defaultParameter);
}

void AnimatorExtension::ResetTriggerToDefaultParameter() {
  if (auto* a = Require()) a->ResetTrigger(defaultParameter);
}

void AnimatorExtension::SetBoolToDefaultParameter(bool value) {
  if (auto* a = Require()) a->SetBool(defaultParameter, value);
}

void AnimatorExtension::SetIntToDefaultParameter(int value) {
  if (auto* a = Require()) a->SetInteger(defaultParameter, value);
}

void AnimatorExtension::SetFloatToDefaultParameter(float value) {
  if (auto* a = Require()) a->SetFloat(defaultParameter, value);
}

}  // namespace TesmarGroup::Utility

namespace {

using TesmarGroup::Utility::AnimatorExtension;
// Runs during static initialization. The registered names are what content refers to, so they must
// stay as they are even if a method is renamed.
const engine::ComponentType& kAnimatorExtension =
    engine::RegisterComponent<AnimatorExtension>("TesmarGroup.Utility.AnimatorExtension")
        .Field("defaultParameter", &AnimatorExtension::defaultParameter)
        .Operation("SetTrue", &AnimatorExtension::SetTrue)
        .Operation("SetFalse", &AnimatorExtension::SetFalse)
        .Operation("InvertBool", &AnimatorExtension::InvertBool)
        .Operation("SetTrueToDefaultParameter", &AnimatorExtension::SetTrueToDefaultParameter)
        .Operation("SetFalseToDefaultParameter", &AnimatorExtension::SetFalseToDefaultParameter)
        .Operation("InvertToDefaultParameter", &AnimatorExtension::InvertToDefaultParameter)
        .Operation("SetTriggerToDefaultParameter", &AnimatorExtension::SetTriggerToDefaultParameter)
        .Operation("ResetTriggerToDefaultParameter", &AnimatorExtension::ResetTriggerToDefaultParameter)
        .Operation("SetBoolToDefaultParameter", &AnimatorExtension::SetBoolToDefaultParameter)
        .Operation("SetIntToDefaultParameter", &AnimatorExtension::SetIntToDefaultParameter)
        .Operation("SetFloatToDefaultParameter", &AnimatorExtension::SetFloatToDefaultParameter);

}  // namespace

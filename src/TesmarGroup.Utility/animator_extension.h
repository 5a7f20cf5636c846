#pragma once
// Parameterless (or one-value) operations on the animator of the same object, so that
// design-time events can drive animator parameters.
#include <string>

#include "platform/engine/animator.h"
#include "platform/engine/component.h"

namespace TesmarGroup::Utility {

class AnimatorExtension : public engine::Component {
 public:
  std::string defaultParameter;

  // Looked up on first use and kept; null (and logged by the operations) when missing.
  engine::Animator* Animator();

  void SetTrue(const std::string& parameter);
  void SetFalse(const std::string& parameter);
  void InvertBool(const std::string& parameter);
  void SetTrueToDefaultParameter() { SetTrue(defaultParameter); }
  void SetFalseToDefaultParameter() { SetFalse(defaultParameter); }
  void InvertToDefaultParameter() { InvertBool(defaultParameter); }
  void SetTriggerToDefaultParameter();
  void ResetTriggerToDefaultParameter();
  void SetBoolToDefaultParameter(bool value);
  void SetIntToDefaultParameter(int value);
  void SetFloatToDefaultParameter(float value);

 private:
  engine::Animator* Require();
  engine::Handle<engine::Animator> _animator;
};

}  // namespace TesmarGroup::Utility

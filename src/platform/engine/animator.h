#pragma once
// A minimal animator: named flag, integer, float and trigger parameters that design-time
// content reads to pick its animation states. No state machine is simulated.
#include <map>
#include <string>

#include "platform/engine/component.h"

namespace engine {

class Animator : public Component {
 public:
  enum class ParameterType { Float, Int, Bool, Trigger };

  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name) const;
  void SetFloat(const std::string& name, float value);
  float GetFloat(const std::string& name) const;
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  // Whether a trigger is set and not yet consumed.
  bool GetTrigger(const std::string& name) const;
  // Consumes a set trigger, as a transition taking it would; returns whether it was set.
  bool ConsumeTrigger(const std::string& name);

  bool HasParameter(const std::string& name) const { return _parameters.count(name) != 0; }
  ParameterType parameterType(const std::string& name) const;

 private:
  struct Parameter {
    ParameterType type = ParameterType::Float;
    float number = 0;  // value of every kind; flags and triggers are 0 or 1
  };
  std::map<std::string, Parameter> _parameters;
};

}  // namespace engine

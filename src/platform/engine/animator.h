#pragma once
// A minimal animator: named flag, integer, float and trigger parameters that design-time
// content reads to pick its animation states, the state playing and the time spent in it at
// the animator's speed. No state machine is simulated: states change only by Play.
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

  // Multiplies the passing of state time; 0 freezes the animation where it is.
  float speed = 1;
  // Starts `state` from its beginning (or from `normalizedTime`, 0..1 of its length).
  void Play(const std::string& state) { Play(state, 0); }
  void Play(const std::string& state, float normalizedTime);
  const std::string& currentStateName() const { return _state; }
  bool IsInState(const std::string& state) const { return _state == state; }
  // Seconds of state time since the state began, at the animator's speed.
  double stateTime() const { return _stateTime; }
  // Seconds one pass of a state lasts (1 unless content says otherwise): normalized time is
  // state time over it.
  void SetStateLength(const std::string& state, float seconds) { _lengths[state] = seconds; }
  double normalizedTime() const;

  void Update() override;

 private:
  std::string _state;
  double _stateTime = 0;
  std::map<std::string, float> _lengths;
  struct Parameter {
    ParameterType type = ParameterType::Float;
    float number = 0;  // value of every kind; flags and triggers are 0 or 1
  };
  std::map<std::string, Parameter> _parameters;
};

}  // namespace engine

/*
 * Keeps an animator's named parameters and the time spent in its current state. Setters write a
 * type and a number into one map, which the getters read back, and Play chooses the state that
 * Update then advances. Nothing here switches state because of a parameter; that takes a call to
 * Play.
 */
#include "platform/engine/animator.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/time.h"

namespace engine {

void Animator::SetBool(const std::string& name, bool value) {
  _parameters[name] = {ParameterType::Bool, value ? 1.0f : 0.0f};
}

bool Animator::GetBool(const std::string& name) const {
  auto it = _parameters.find(name);
  // The type is not checked: any parameter with a number other than 0 reads as true, and an
  // unknown name as false.
  return it != _parameters.end() && it->second.number != 0;
}

void Animator::SetInteger(const std::string& name, int value) {
  // Kept as a float, so integers beyond 2^24 may lose their last digits.
  _parameters[name] = {ParameterType::Int, static_cast<float>(value)};
}

int Animator::GetInteger(const std::string& name) const {
  auto it = _parameters.find(name);
  return it == _parameters.end() ? 0 : static_cast<int>(it->second.number);
}

void Animator::SetFloat(const std::string& name, float value) { _parameters[name] = {ParameterType::Float, value}; }

float Animator::GetFloat(const std::string& name) const {
  auto it = _parameters.find(name);
  return it == _parameters.end() ? 0.0f : it->second.number;
}

void Animator::SetTrigger(const std::string& name) { _parameters[name] = {ParameterType::Trigger, 1}; }

void Animator::ResetTrigger(const std::string& name) { _parameters[name] = {ParameterType::Trigger, 0}; }

bool Animator::GetTrigger(const std::string& name) const {
  auto it = _parameters.find(name);
  return it != _parameters.end() && it->second.type == ParameterType::Trigger && it->second.number != 0;
}

// Reads and clears in one step, so one SetTrigger is answered with true once.
bool Animator::ConsumeTrigger(const std::string& name) {
  if (!GetTrigger(name)) return false;
  _parameters[name].number = 0;
  return true;
}

Animator::ParameterType Animator::parameterType(const std::string& name) const {
  auto it = _parameters.find(name);
  return it == _parameters.end() ? ParameterType::Float : it->second.type;
}

void Animator::Play(const std::string& state, float normalizedTime) {
  _state = state;
  auto it = _lengths.find(state);
  // A state without a known positive length counts as one second long. With a length of 2, a start
  // at 0.5 puts the time at 1 second.
  const double length = it == _lengths.end() || it->second <= 0 ? 1.0 : it->second;
  _stateTime = normalizedTime * length;
}

// Not wrapped or capped: 3 seconds into a state of length 2 gives 1.5.
double Animator::normalizedTime() const {
  auto it = _lengths.find(_state);
  const double length = it == _lengths.end() || it->second <= 0 ? 1.0 : it->second;
  return _stateTime / length;
}

void Animator::Update() {
  // Time stands still until a state has been played.
  if (!_state.empty()) _stateTime += Time::deltaTime() * speed;
}

namespace {

const ComponentType& kAnimator =
    RegisterComponent<Animator>("Animator")
        .Field("speed", &Animator::speed)
        .Operation("Play", static_cast<void (Animator::*)(const std::string&)>(&Animator::Play))
        .Operation("SetTrigger", &Animator::SetTrigger)
        .Operation("ResetTrigger", &Animator::ResetTrigger);

}  // namespace

}  // namespace engine

#pragma once
// Feeds the status ladder of the profile: the account's status table and the user's points,
// whenever enabled and on every profile change while enabled.
#include "app/profile/level_element.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"

class ProfileStatusLadder : public engine::Component {
 public:
  engine::Handle<TesmarGroup::LevelStatistic::UI::LevelElementFactory> factory;

  void OnEnable() override;
  void OnDisable() override;
  void UpdateLadder();

 private:
  int _subscription = 0;
};

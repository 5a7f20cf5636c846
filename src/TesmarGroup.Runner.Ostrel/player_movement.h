#pragma once
// The figure changes lane on a horizontal swipe and glides to it at its own speed.
#include <vector>

#include "TesmarGroup.Runner/game_service.h"
#include "platform/engine/events.h"
#include "platform/engine/game_object.h"

namespace TesmarGroup::Runner::Ostrel {

class PlayerMovement : public GameService {
 public:
  enum class Side { None = 0, Left = 1, Right = 2 };

  engine::Handle<PlayerFacade> player;
  engine::Handle<engine::GameObject> defaultPosition;
  float minDistance = 10;  // world units of horizontal swipe
  float speed = 2;         // world units per second of frame time
  // Lanes from the +x side to the -x side: a swipe towards +x takes the previous entry.
  std::vector<engine::Handle<engine::GameObject>> positions;
  engine::UnityEvent<Side> moving;
  engine::UnityEvent<> sideChange;

  void Swipe(engine::Vector3 swipe);
  void Update() override;
  // Moves the figure by one frame of `deltaTime` seconds (what Update does with the frame's time).
  void Move(float deltaTime);
  // The index of the current lane in `positions`, -1 when off the lanes.
  int Lane() const;

 protected:
  void OnStartService() override;

 private:
  engine::Handle<engine::GameObject> _target;
};

}  // namespace TesmarGroup::Runner::Ostrel

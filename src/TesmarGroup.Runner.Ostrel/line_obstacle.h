#pragma once
// An obstacle made for one side of the road; some can be mirrored to fit the other side.
#include "TesmarGroup.Runner/game_elements.h"

namespace TesmarGroup::Runner::Ostrel {

class LineObstacle : public Obstacle {
 public:
  enum class LineAlignment { None = 0, Left = 1, Center = 2, Right = 4 };

  LineAlignment alignment = LineAlignment::None;
  bool canBeFlip = false;

  LineAlignment Alignment() const { return alignment; }
  bool CanBeFlip() const { return canBeFlip; }

  // Throws std::logic_error "Is can't be flip" when it cannot be mirrored.
  void Flip();
  bool IsAvailableAlignment(LineAlignment spawn) const;
  bool NeededFlip(LineAlignment spawn) const;
};

}  // namespace TesmarGroup::Runner::Ostrel

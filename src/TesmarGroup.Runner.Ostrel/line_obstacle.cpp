/*
 * Matches an obstacle to the side of a lane and mirrors it where that makes it fit.
 */
#include "TesmarGroup.Runner.Ostrel/line_obstacle.h"

#include <stdexcept>

#include "platform/engine/game_object.h"

namespace TesmarGroup::Runner::Ostrel {

namespace {
bool Opposite(LineObstacle::LineAlignment a, LineObstacle::LineAlignment b) {
  using A = LineObstacle::LineAlignment;
  return (a == A::Left && b == A::Right) || (a == A::Right && b == A::Left);
}
}  // namespace

// Side and scale change together, so NeededFlip is false for the same lane afterwards. None and
// Center keep their value but are still mirrored.
void LineObstacle::Flip() {
  if (!canBeFlip) throw std::logic_error("Is can't be flip");
  if (alignment == LineAlignment::Left)
    alignment = LineAlignment::Right;
  else if (alignment == LineAlignment::Right)
    alignment = LineAlignment::Left;
  gameObject()->localScale.x = -gameObject()->localScale.x;
}

// A Left obstacle fits a Right lane when canBeFlip is set, but not a Center lane; None fits any
// lane.
bool LineObstacle::IsAvailableAlignment(LineAlignment spawn) const {
  return spawn == alignment || alignment == LineAlignment::None || (Opposite(spawn, alignment) && canBeFlip);
}

bool LineObstacle::NeededFlip(LineAlignment spawn) const {
  return (spawn == LineAlignment::Left || spawn == LineAlignment::Right) && Opposite(spawn, alignment) && canBeFlip;
}

}  // namespace TesmarGroup::Runner::Ostrel

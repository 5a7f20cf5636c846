/*
 * Answers time queries from the current world's TimeState, or from a default one when there is no
 * world.
 */
#include "runtime/core/world.h"

namespace engine {

namespace {
const World::TimeState& T() {
  static World::TimeState none;
  World* w = World::Current();
  return w ? w->timeState() : none;
}
}  // namespace

int64_t Time::frameCount() { return T().frameCount; }
double Time::deltaTime() { return T().deltaTime; }
double Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
double Time::time() { return T().time; }
double Time::unscaledTime() { return T().unscaledTime; }
// Reads the clock at the moment of the call, so it moves on within a frame.
double Time::realtimeSinceStartup() {
  World* w = World::Current();
  return w ? w->clock().Now() : 0.0;
}
double Time::timeScale() { return T().timeScale; }
void Time::SetTimeScale(double scale) {
  // A negative scale would run scaled time backwards, so it is stored as 0, which pauses it.
  if (World* w = World::Current()) w->timeState().timeScale = scale < 0 ? 0 : scale;
}

}  // namespace engine

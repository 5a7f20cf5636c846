#pragma once
// Hands the score a game ended with to the listeners of its end (the best score).
#include "TesmarGroup.Runner/score_handlers.h"

namespace TesmarGroup::Runner::Ostrel {

class FinalScore : public engine::Component {
 public:
  engine::Handle<ScoreHandler> scoreHandler;
  engine::UnityEvent<int> onScore;

  void Send() {
    if (ScoreHandler* s = scoreHandler.Get()) onScore.Invoke(s->Score());
  }
};

}  // namespace TesmarGroup::Runner::Ostrel

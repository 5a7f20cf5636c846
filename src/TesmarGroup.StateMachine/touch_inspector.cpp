/*
 * Reads the touches each frame and raises the event matching their exact number.
 */
#include "TesmarGroup.StateMachine/touch_inspector.h"

namespace TesmarGroup::StateMachine {

void TouchInspector::Update() {
  using engine::Input;
  // Zero fingers or more than three raise nothing. Touches are fetched only when the matching
  // event has a subscriber.
  const int count = Input::touchCount();
  if (count == 1 && OnOneTouch.subscriberCount() > 0)
    OnOneTouch.Invoke(Input::GetTouch(0));
  else if (count == 2 && OnTwoTouch.subscriberCount() > 0)
    OnTwoTouch.Invoke(Input::GetTouch(0), Input::GetTouch(1));
  else if (count == 3 && OnThreeTouch.subscriberCount() > 0)
    OnThreeTouch.Invoke(Input::GetTouch(0), Input::GetTouch(1), Input::GetTouch(2));
}

}  // namespace TesmarGroup::StateMachine

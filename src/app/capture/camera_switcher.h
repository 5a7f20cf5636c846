#pragma once
// A marker on the AR view's camera-switch button; it has no behaviour of its own.
#include "platform/engine/component.h"

class CameraSwitcher : public engine::Component {};

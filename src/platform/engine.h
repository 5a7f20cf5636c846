#pragma once
// The engine: scene graph with components and their hooks, templates, scenes, the
// frame loop's time and routines, events, the main-thread queue, stored settings,
// the application's facts and the log.
#include "platform/engine/application.h"
#include "platform/engine/component.h"
#include "platform/engine/debug.h"
#include "platform/engine/events.h"
#include "platform/engine/game_object.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/object.h"
#include "platform/engine/physics2d.h"
#include "platform/engine/player_prefs.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/task.h"
#include "platform/engine/time.h"

#pragma once
// What a runner game reports as it changes (score, health, lane, speed, state), so the host's
// trace and any watcher see a game without knowing its components.
#include <string>
#include <variant>

#include "platform/engine/events.h"
#include "platform/engine/process_state.h"

namespace TesmarGroup::Runner {

using RunnerValue = std::variant<int, float, std::string>;

struct RunnerEvents {
  // name: "score", "health", "lane", "speed" or "state" ("start", "pause", "resume",
  // "gameover", "restart").
  static inline engine::Static<engine::Event<const std::string&, const RunnerValue&>> Changed;
  static void Report(const std::string& name, const RunnerValue& value) { Changed.Invoke(name, value); }
};

}  // namespace TesmarGroup::Runner

/*
 * Limits a named notification by two records: a stored key that outlasts the run and a
 * process-wide set of names. CanShow consults both, and Shown writes the key.
 */
#include "app/engagement/notifications/showing.h"

#include <set>

#include "app/engagement/notifications/json_convert_helper.h"
#include "platform/engine/player_prefs.h"
#include "platform/engine/process_state.h"

namespace TesmarGroup::Notifications {

namespace {

// Names let through in this run whose popup has not been queued yet.
struct ReservedNames {
  std::set<std::string> names;
};

}  // namespace

bool OnceShowing::CanShow() {
  if (engine::PlayerPrefs::HasKey(Key())) return false;
  // Asking also reserves: insert reports true only for a new name, so a second CanShow for the
  // same name in this run returns false even if Shown never came.
  return engine::ProcessState::Of<ReservedNames>().names.insert(Name).second;
}

void OnceShowing::Shown() { engine::PlayerPrefs::SetString(Key(), ShowedValue); }

namespace {
const bool kRegistered = RegisterNotificationClass<AlwaysShowing, Showing>("AlwaysShowing") &&
                         RegisterNotificationClass<IntervalShowing, Showing>("IntervalShowing") &&
                         RegisterNotificationClass<OnceShowing, Showing>("OnceShowing");
}  // namespace

}  // namespace TesmarGroup::Notifications

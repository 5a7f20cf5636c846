/*
 * Keeps opened marks as integers in the stored settings, where a name with no entry reads as
 * unopened.
 */
#include "app/collections/opened_mark.h"

#include "platform/engine/player_prefs.h"

namespace OpenedMark {

bool IsOpened(const std::string& name) { return engine::PlayerPrefs::GetInt(name, 0) != 0; }

bool MarkOpened(const std::string& name) {
  if (IsOpened(name)) return false;
  engine::PlayerPrefs::SetInt(name, 1);
  return true;
}

}  // namespace OpenedMark

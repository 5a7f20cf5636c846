#pragma once
// The framework's state, one per engine: database, navigation, queue, visible popups and
// the notifications.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/ui_views.h"

namespace ui::detail {

struct State {
  std::map<std::string, PopupTemplate> popups;
  std::map<std::string, GameEventReaction> navigation;
  std::deque<engine::Handle<UIPopup>> queue;
  engine::Handle<UIPopup> queueCurrent;
  std::vector<engine::Handle<UIPopup>> shown;  // in show order; pruned when read
  engine::Handle<engine::GameObject> canvas;
  engine::Event<const ViewMessage&> viewMessages;
  engine::Event<const std::string&> gameEvents;
  engine::Event<const PopupNotification&> popupNotifications;
  // Every view of the loaded scenes in scene order, as of hierarchy generation viewsGeneration:
  // a navigation reaction hides and shows many views without walking the scenes for each.
  std::vector<engine::Handle<UIView>> views;
  uint64_t viewsGeneration = 0;
  bool viewsKnown = false;
};

State& state();

// Called by a popup when it has hidden, so the queue can show the next one.
void OnPopupHidden(UIPopup* popup);
void OnPopupShowStarted(UIPopup* popup);
// Takes a popup that still waits out of the queue; false when it was not waiting.
bool QueueRemove(UIPopup* popup);

}  // namespace ui::detail

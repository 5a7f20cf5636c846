#pragma once
// The bottom navigation menu: the controller sends the menu's game events and follows the
// shown view; its buttons light up while one of their views is shown.
#include <string>
#include <vector>

#include "TesmarGroup.PrefabScenes.ViewListeners/view_listener.h"
#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"
#include "platform/ui_views.h"

enum class BottomButton { None = 0, Main = 1, Tale = 2, Toys = 3, Entertainment = 4, Missions = 5 };

// Listens to the view messages while enabled.
class ViewMessageListener : public engine::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;

 protected:
  virtual void OnViewMessage(const ui::ViewMessage& message) = 0;

 private:
  int _subscription = 0;
};

class BottomMenuController : public ViewMessageListener {
 public:
  void ChangeView(BottomButton newView);
  // For a button's design-time event: the view by its number (1 Main .. 5 Missions).
  void ChangeViewByNumber(int newView) { ChangeView(static_cast<BottomButton>(newView)); }
  BottomButton currentState() const { return _currentState; }

 protected:
  void OnViewMessage(const ui::ViewMessage& message) override;

 private:
  BottomButton _currentState = BottomButton::None;
};

// Whether the message's view is one of `listeners` (same category and name).
bool ShowsOneOf(const std::vector<TesmarGroup::PrefabScenes::ViewListener>& listeners, const ui::ViewMessage& message);

class BottomMenuButton : public ViewMessageListener {
 public:
  std::vector<TesmarGroup::PrefabScenes::ViewListener> listeners;
  engine::UnityEvent<> OnSelectState;
  engine::UnityEvent<> OnUnselectState;

 protected:
  void OnViewMessage(const ui::ViewMessage& message) override;
};

class BottomMenuImageButton : public ViewMessageListener {
 public:
  std::vector<TesmarGroup::PrefabScenes::ViewListener> listeners;
  engine::Handle<engine::Image> image;
  engine::SpritePtr enableSprite;
  engine::SpritePtr disableSprite;

 protected:
  void OnViewMessage(const ui::ViewMessage& message) override;
};

/*
 * Derived controllers replace the message handler and keep the listener list and the subscription
 * handling from here.
 */
#pragma once
// Switches template scenes when views show or hide, optionally behind the loading screen.
#include <vector>

#include "TesmarGroup.PrefabScenes.ViewListeners/view_listener.h"
#include "TesmarGroup.PrefabScenes/prefab_scene_manager_interface.h"
#include "platform/engine/component.h"
#include "platform/ui_views.h"

namespace TesmarGroup::PrefabScenes {

class ViewListenerController : public engine::Component {
 public:
  ViewListenerController() { listeners.reserve(10); }

  // Filled from design-time content through the component's registration and checked in order for
  // every message.
  std::vector<PrefabSceneViewListener> listeners;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  virtual void OnViewMessage(const ui::ViewMessage& message);
  static void Act(const PrefabSceneViewListener& listener);
  PrefabSceneManagerInterface* _prefabSceneManager = nullptr;

 private:
  // Set while enabled, -1 otherwise; disabling uses it to end the subscription.
  int _subscription = -1;
};

}  // namespace TesmarGroup::PrefabScenes

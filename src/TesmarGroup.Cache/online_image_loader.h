#pragma once
// Shows one online picture in `previewImage`, with a loading image while it loads and a
// failure object when asking for it fails.
#include <memory>
#include <string>

#include "TesmarGroup.Cache/online_sprite_resource.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

enum class OnlineResourceState { Load = 0, FaildeLoad = 1, SucLoad = 2 };

class OnlineImageLoader : public engine::Component {
 public:
  std::string url;
  engine::Handle<engine::Image> previewImage;
  engine::Handle<engine::Image> loadingProcessImage;
  engine::Handle<engine::GameObject> loadFailed;

  void Awake() override;
  void OnEnable() override;

  void LoadOnlineResource();
  void UpdatePreviewImagee(const engine::SpritePtr& newPreview);
  void SetLoadState(OnlineResourceState newLoadState);
  OnlineResourceState state() const { return _state; }

 private:
  std::unique_ptr<OnlineSpriteResource> _spriteResourcePreview;
  OnlineResourceState _state = OnlineResourceState::Load;
};

/*
 * Drives one picture through its loading, loaded and failed states. Awake creates the resource
 * holder, and enabling the component asks it for the sprite, which comes back through a callback
 * to UpdatePreviewImagee. SetLoadState is the one place that turns a state into visible objects.
 */
#include "TesmarGroup.Cache/online_image_loader.h"

#include <exception>

#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"

namespace {
void Show(const engine::Handle<engine::Image>& image, bool shown) {
  if (image) image->gameObject()->SetActive(shown);
}
}  // namespace

// The holder takes its own copy of the URL, so a value assigned to the field after Awake does not
// change what is downloaded.
void OnlineImageLoader::Awake() { _spriteResourcePreview = std::make_unique<OnlineSpriteResource>(url); }

void OnlineImageLoader::OnEnable() { LoadOnlineResource(); }

void OnlineImageLoader::LoadOnlineResource() {
  // Returns before any state change, so the visible objects stay as they were.
  if (url.empty()) {
    engine::Debug::Log("Url for load image is empty!");
    return;
  }
  try {
    // Set before the request, because a sprite the holder already has is delivered inside
    // GetResource; setting it afterwards would hide the finished picture again.
    SetLoadState(OnlineResourceState::Load);
    // The answer may come after this loader was disabled or destroyed: it then changes nothing.
    _spriteResourcePreview->GetResource([self = engine::Handle<OnlineImageLoader>(this)](engine::SpritePtr sprite) {
      if (self && self->isActiveAndEnabled()) self->UpdatePreviewImagee(sprite);
    });
  } catch (const std::exception& e) {
    SetLoadState(OnlineResourceState::FaildeLoad);
    engine::Debug::LogError(std::string("Error get preview ") + e.what());
  }
}

void OnlineImageLoader::UpdatePreviewImagee(const engine::SpritePtr& newPreview) {
  if (!newPreview) return;
  // The sprite is assigned before the state makes the image visible, so the old picture is not
  // shown as the new one.
  if (previewImage) previewImage->sprite = newPreview;
  SetLoadState(OnlineResourceState::SucLoad);
}

void OnlineImageLoader::SetLoadState(OnlineResourceState newLoadState) {
  _state = newLoadState;
  Show(previewImage, newLoadState == OnlineResourceState::SucLoad);
  Show(loadingProcessImage, newLoadState == OnlineResourceState::Load);
  if (loadFailed) loadFailed->SetActive(newLoadState == OnlineResourceState::FaildeLoad);
}

namespace {

const engine::ComponentType& kOnlineImageLoader =
    engine::RegisterComponent<OnlineImageLoader>("OnlineImageLoader")
        .Field("url", &OnlineImageLoader::url)
        .Field("previewImage", &OnlineImageLoader::previewImage)
        .Field("loadingProcessImage", &OnlineImageLoader::loadingProcessImage)
        .Field("loadFailed", &OnlineImageLoader::loadFailed)
        .Operation("LoadOnlineResource", &OnlineImageLoader::LoadOnlineResource);

}  // namespace

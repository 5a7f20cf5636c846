/*
 * Shows the current avatar's normal look on an image. It reads the id from AvatarController's
 * process-wide state and redraws on updateAvatar, so it needs no link to a controller.
 */
#include "app/profile/fetch_avatar.h"

#include "app/profile/avatar_collection.h"
#include "app/profile/avatar_controller.h"
#include "platform/engine/component_registry.h"

void FetchAvatar::OnEnable() {
  // Changes made while this was disabled did not reach it, so it draws once on enabling.
  AvatarUpdate();
  _subscription = AvatarController::updateAvatar.Subscribe(this, [this] { AvatarUpdate(); });
}

void FetchAvatar::OnDisable() { AvatarController::updateAvatar.Unsubscribe(_subscription); }

void FetchAvatar::AvatarUpdate() {
  if (!imgAvatar) return;
  std::shared_ptr<const AvatarCollection> pictures = AvatarCollection::Load(avatars);
  // Without a collection the image keeps its present picture.
  if (!pictures) return;
  // With 5 pictures an id of 9 gives null here, and the default id 1 is used instead.
  engine::SpritePtr picture = AvatarCollection::At(pictures->imageDisableData, *AvatarController::currentAvatar);
  // An id the pictures do not have (a stored value from elsewhere) shows the default.
  if (!picture) picture = AvatarCollection::At(pictures->imageDisableData, AvatarController::DefaultAvatar);
  imgAvatar->sprite = picture;
}

namespace {

const engine::ComponentType& kFetchAvatar = engine::RegisterComponent<FetchAvatar>("FetchAvatar")
                                                .Field("imgAvatar", &FetchAvatar::imgAvatar)
                                                .Field("avatars", &FetchAvatar::avatars)
                                                .Operation("AvatarUpdate", &FetchAvatar::AvatarUpdate);

}  // namespace

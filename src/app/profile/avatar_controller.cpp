/*
 * Keeps a grid of avatar elements in step with one process-wide current id. A press passes the
 * element's id to UpdateCurrentAvatar, which switches the two looks, records the id and raises
 * updateAvatar. The choice is stored only by SaveAvatar, and ResetState returns to the stored one.
 * Elements are found by their position in avatarPrefabs but report their own id, so the two must
 * agree.
 */
#include "app/profile/avatar_controller.h"

#include "app/missions/mission_controller.h"
#include "app/profile/avatar_collection.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/player_prefs.h"

void AvatarElement::ChooseAvatar(bool state) {
  if (!avatarImg) return;
  std::shared_ptr<const AvatarCollection> pictures = AvatarCollection::Load(avatars);
  if (!pictures) return;
  // An id the collection lacks sets a null sprite here; there is no fallback to the default.
  avatarImg->sprite = AvatarCollection::At(state ? pictures->imageEnableData : pictures->imageDisableData, id);
}

void AvatarElement::ChooseAvatar() {
  if (avatarController) avatarController->UpdateCurrentAvatar(id);
}

int AvatarController::StoredAvatar() const {
  const int stored = engine::PlayerPrefs::GetInt(Key, DefaultAvatar);
  // With an empty grid there is nothing to check against, so the stored id is taken as it is. With
  // 5 elements a stored 7 gives the default 1; the stored value is not rewritten.
  if (ElementOf(stored) || avatarPrefabs.empty()) return stored;
  engine::Debug::LogWarning("Stored avatar " + std::to_string(stored) + " is not in the list; the default shows");
  return DefaultAvatar;
}

void AvatarController::OnEnable() {
  // Enabling the grid again drops a choice that was not saved.
  currentAvatar = StoredAvatar();
  SelectDefaultAvatar();
}

AvatarElement* AvatarController::ElementOf(int id) const {
  if (id < 0 || id >= static_cast<int>(avatarPrefabs.size())) return nullptr;
  // A slot in range may still hold an empty handle, so callers test the result for null.
  return avatarPrefabs[id].Get();
}

void AvatarController::SelectDefaultAvatar() {
  // Compares elements, not their id fields, so the mark follows the position in the list.
  for (auto& element : avatarPrefabs)
    if (element) element->ChooseAvatar(element.Get() == ElementOf(*currentAvatar));
}

void AvatarController::UpdateCurrentAvatar(int id) {
  AvatarElement* chosen = ElementOf(id);
  if (!chosen) {
    engine::Debug::LogWarning("No avatar " + std::to_string(id));
    return;
  }
  // The old element is cleared before the new one is marked. When the same avatar is chosen twice
  // both are one element, and the reverse order would leave it unmarked.
  if (AvatarElement* previous = ElementOf(*currentAvatar)) previous->ChooseAvatar(false);
  chosen->ChooseAvatar(true);
  // Set before the event, because listeners such as FetchAvatar read currentAvatar when called.
  currentAvatar = id;
  updateAvatar->Invoke();
}

void AvatarController::ResetState() {
  // Must come before currentAvatar is overwritten, while it still names the marked element.
  if (AvatarElement* current = ElementOf(*currentAvatar)) current->ChooseAvatar(false);
  currentAvatar = StoredAvatar();
  if (AvatarElement* stored = ElementOf(*currentAvatar)) stored->ChooseAvatar(true);
  updateAvatar->Invoke();
}

void AvatarController::SaveAvatar() {
  engine::PlayerPrefs::SetInt(Key, *currentAvatar);
  // The mission is reported on each save, even if the choice did not change.
  MissionController::CompleteMission(MissionKey);
}

namespace {

// ChooseAvatar is overloaded; the cast picks the version without arguments for the button.
const engine::ComponentType& kAvatarElement =
    engine::RegisterComponent<AvatarElement>("AvatarElement")
        .Field("id", &AvatarElement::id)
        .Field("avatarImg", &AvatarElement::avatarImg)
        .Field("avatars", &AvatarElement::avatars)
        .Field("avatarController", &AvatarElement::avatarController)
        .Operation("ChooseAvatar", static_cast<void (AvatarElement::*)()>(&AvatarElement::ChooseAvatar));

const engine::ComponentType& kAvatarController =
    engine::RegisterComponent<AvatarController>("AvatarController")
        .Field("avatarPrefabs", &AvatarController::avatarPrefabs)
        .Operation("SelectDefaultAvatar", &AvatarController::SelectDefaultAvatar)
        .Operation("UpdateCurrentAvatar", &AvatarController::UpdateCurrentAvatar)
        .Operation("ResetState", &AvatarController::ResetState)
        .Operation("SaveAvatar", &AvatarController::SaveAvatar);

}  // namespace

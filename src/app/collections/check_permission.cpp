/*
 * Does two things on a press: it starts a routine that asks for four permissions in turn, and it
 * tests requirePermission at once to decide whether OnEvent fires within the same call. The
 * routine's outcome does not feed that decision, so a permission granted later fires nothing until
 * InvokeEvent is called again.
 */
#include "app/collections/check_permission.h"

#include <array>

#include "platform/android.h"
#include "platform/engine/component_registry.h"

using TesmarGroup::Utiles::AndroidRequestPermission;

void CheckPermission::InvokeEvent() {
  // Starts true and is only lowered in the loop, so one missing permission outweighs the granted
  // ones. An empty list leaves it true and the event fires.
  _check = true;
  // One asking routine at a time: a second press would only ask the same questions again.
  if (!_asking.running()) _asking = StartCoroutine(AskForPermissions(), "ask for the AR permissions");
  auto& services = android::AndroidServices::Get();
  for (const auto& entry : requirePermission) {
    for (const char* p :
         {android::Permission::Camera, android::Permission::RecordAudio, android::Permission::ReadExternalStorage})
      if (!services.HasUserAuthorizedPermission(p)) services.RequestUserPermission(p, {});
    if (!entry.check || !AndroidRequestPermission::CheckPermission(entry.permission)) _check = false;
  }
  // _noRequired lets the event through even when the test failed; the requests above have been
  // made all the same.
  if (_check || _noRequired) OnEvent.Invoke();
}

engine::Task<void> CheckPermission::AskForPermissions() {
  const std::array<const char*, 4> order{android::Permission::RecordAudio, android::Permission::Camera,
                                         android::Permission::WriteExternalStorage,
                                         android::Permission::ReadPhoneState};
  // The grant is tested again each frame, but asked limits the request to one for each permission
  // in a run.
  std::array<bool, 4> granted{}, asked{};
  size_t current = 0;
  while (current < order.size()) {
    auto& services = android::AndroidServices::Get();
    granted[current] = services.HasUserAuthorizedPermission(order[current]);
    if (!granted[current] && !asked[current]) {
      services.RequestUserPermission(order[current], {});
      asked[current] = true;
    }
    // If the first permission is granted, current goes from 0 to 1 and the next is tested a frame
    // later; after the fourth it is 4 and the routine ends without another wait.
    if (granted[current]) ++current;
    // A refused permission holds the routine here, tested once a frame.
    if (current < order.size()) co_await engine::NextFrame();
  }
}

namespace {

const engine::ComponentType& kCheckPermission = engine::RegisterComponent<CheckPermission>("CheckPermission")
                                                    .Field("requirePermission", &CheckPermission::requirePermission)
                                                    .Field("_noRequired", &CheckPermission::_noRequired)
                                                    .Field("OnEvent", &CheckPermission::OnEvent)
                                                    .Operation("InvokeEvent", &CheckPermission::InvokeEvent);

}  // namespace

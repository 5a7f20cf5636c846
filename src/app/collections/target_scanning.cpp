/*
 * Connects an image target's found event to the opened mark. Awake resolves the target and
 * subscribes, FoundTarget stores the mark, and OnDestroy ends the subscription with the id kept
 * from Awake.
 */
#include "app/collections/target_scanning.h"

#include "app/collections/opened_mark.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"

void TargetScanning::Awake() {
  // A target set in content wins; the lookup only fills an empty handle.
  if (!tatgetController) tatgetController = GetComponent<tracking::ImageTargetBehaviour>();
  tracking::ImageTargetBehaviour* target = tatgetController.Get();
  if (!target) {
    engine::Debug::LogError("TargetScanning on " + gameObject()->path() + " has no image target");
    return;
  }
  _subscription = target->OnTargetFound.Subscribe(this, [this] { FoundTarget(); });
}

void TargetScanning::OnDestroy() {
  // The target may already be destroyed, or Awake may have found none; there is then nothing to
  // unsubscribe from.
  if (tracking::ImageTargetBehaviour* target = tatgetController.Get()) target->OnTargetFound.Unsubscribe(_subscription);
}

void TargetScanning::FoundTarget() {
  // An empty key would be a mark nobody reads, under a name no stored setting should have.
  if (nameOfTarget.empty()) {
    engine::Debug::LogWarning("A scanned target on " + gameObject()->path() + " has no name; nothing is stored");
    return;
  }
  // Finding the picture again changes nothing, since MarkOpened writes only when the mark is not
  // set.
  OpenedMark::MarkOpened(nameOfTarget);
}

namespace {

const engine::ComponentType& kTargetScanning = engine::RegisterComponent<TargetScanning>("TargetScanning")
                                                   .Field("nameOfTarget", &TargetScanning::nameOfTarget)
                                                   .Field("tatgetController", &TargetScanning::tatgetController)
                                                   .Operation("FoundTarget", &TargetScanning::FoundTarget);

}  // namespace

/*
 * Requests two permissions in one call and writes a single verdict to a label when the answers
 * arrive.
 */
#include "app/collections/require_perm_test.h"

#include <algorithm>

#include "platform/android.h"
#include "platform/engine/component_registry.h"

void RequirePermTest::RequirePerm() {
  // The callback captures a copy of the handle and not this component, which may be destroyed
  // before the answer arrives.
  engine::Handle<engine::Text> label = log;
  android::AndroidServices::Get().RequestUserPermissions(
      {android::Permission::WriteExternalStorage, android::Permission::Camera},
      [label](const std::vector<android::PermissionResult>& results) {
        // One answer other than Granted is enough for the second message; all_of gives true for an
        // empty list.
        const bool all = std::all_of(results.begin(), results.end(), [](const android::PermissionResult& r) {
          return r.answer == android::PermissionAnswer::Granted;
        });
        // The answer may come after the screen has gone.
        if (engine::Text* text = label.Get())
          text->text = all ? "We have all the permissions!" : "Some permission(s) are not granted...";
      });
}

namespace {

const engine::ComponentType& kRequirePermTest = engine::RegisterComponent<RequirePermTest>("RequirePermTest")
                                                    .Field("log", &RequirePermTest::log)
                                                    .Operation("RequirePerm", &RequirePermTest::RequirePerm);

}  // namespace

/*
 * Registers the checkbox, whose logic sits in the class itself: ValidateCheckbox gets the new tick
 * state, fires the matching event and remembers nothing between calls.
 */
#include "app/account/screens/license_checkbox.h"

#include "platform/engine/component_registry.h"

namespace {

const engine::ComponentType& kLicenseCheckbox = engine::RegisterComponent<LicenseCheckbox>("LicenseCheckbox")
                                                    .Field("OnCheck", &LicenseCheckbox::OnCheck)
                                                    .Field("OnNoCheck", &LicenseCheckbox::OnNoCheck)
                                                    .Operation("ValidateCheckbox", &LicenseCheckbox::ValidateCheckbox);

}  // namespace

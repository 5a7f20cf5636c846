/*
 * Registers AuthCriteria for the role Criteria during static initialisation, so list entries can
 * name it.
 */
#include "app/engagement/notifications/criteria.h"

#include "app/engagement/notifications/json_convert_helper.h"

namespace TesmarGroup::Notifications {

namespace {
const bool kRegistered = RegisterNotificationClass<AuthCriteria, Criteria>("AuthCriteria");
}  // namespace

}  // namespace TesmarGroup::Notifications

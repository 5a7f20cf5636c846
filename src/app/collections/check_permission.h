#pragma once
// The gate before an AR action: its event fires only when every listed permission is already
// granted (or when nothing is required); missing ones are asked for, so the user presses again
// after answering. Meanwhile the four permissions the AR screens use are asked one by one.
#include <tuple>
#include <vector>

#include "app/collections/android_request_permission.h"
#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/task.h"
#include "platform/json/record.h"

namespace TesmarGroup::Utiles {

struct RequirePermission {
  permissionEnum permission = permissionEnum::camera;
  bool check = true;
};

constexpr auto JsonMembers(json::For<RequirePermission>) {
  return std::tuple{json::Member("permission", &RequirePermission::permission),
                    json::Member("check", &RequirePermission::check)};
}

}  // namespace TesmarGroup::Utiles

class CheckPermission : public engine::Component {
 public:
  std::vector<TesmarGroup::Utiles::RequirePermission> requirePermission{TesmarGroup::Utiles::RequirePermission{}};
  bool _noRequired = false;
  engine::UnityEvent<> OnEvent;

  void InvokeEvent();
  bool lastCheck() const { return _check; }

 private:
  engine::Task<void> AskForPermissions();
  bool _check = false;
  engine::Coroutine _asking;
};

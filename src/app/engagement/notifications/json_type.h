#pragma once
// A polymorphic part of a notification as the list carries it: the full name of a concrete
// class and the JSON text of its fields.
#include <memory>
#include <string>

#include "app/engagement/notifications/json_convert_helper.h"
#include "platform/json.h"

namespace TesmarGroup::Notifications {

struct JsonType {
  std::string Type;
  std::string Value;

  // The object of the named class as the role T, or null (the reason is in the error log).
  template <class T>
  std::shared_ptr<T> TryDeserialize() const {
    return JsonConvertHelper::Deserialize<T>(Type, Value);
  }
};

constexpr auto JsonMembers(json::For<JsonType>) {
  return std::tuple{json::Member("Type", &JsonType::Type), json::Member("Value", &JsonType::Value)};
}

}  // namespace TesmarGroup::Notifications

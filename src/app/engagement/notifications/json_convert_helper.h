#pragma once
// Builds the concrete classes of the notification parts by name. Every class registers under
// its full name ("TesmarGroup.Notifications.OnceShowing") with the role it plays; a name is
// only accepted for its own role.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "platform/json.h"

namespace TesmarGroup::Notifications {

class JsonConvertHelper {
 public:
  // Reads `json` as an object of T's own fields.
  template <class T>
  static json::Result<T> DeserializeObject(std::string_view json) {
    return json::Deserialize<T>(json);
  }

  // The object of class `className` read from `json`, as the role T; null with an error line
  // "При десериализации <className> произошла ошибка <why>" when it cannot be built.
  template <class T>
  static std::shared_ptr<T> Deserialize(const std::string& className, std::string_view json) {
    return std::static_pointer_cast<T>(Build(std::type_index(typeid(T)), className, json));
  }

  // A maker returns the new object already converted to its role's pointer, or the reason.
  using Maker = std::function<std::shared_ptr<void>(std::string_view json, std::string& error)>;
  static void Register(std::string className, std::type_index role, Maker maker);

  static constexpr std::string_view Namespace = "TesmarGroup.Notifications.";

 private:
  static std::shared_ptr<void> Build(std::type_index role, const std::string& className, std::string_view json);
};

// Registers class C (a record of its fields) under "TesmarGroup.Notifications." + `name` for the role Role.
template <class C, class Role>
bool RegisterNotificationClass(std::string_view name) {
  JsonConvertHelper::Register(std::string(JsonConvertHelper::Namespace) + std::string(name),
                              std::type_index(typeid(Role)),
                              [](std::string_view text, std::string& error) -> std::shared_ptr<void> {
                                json::Result<C> read = JsonConvertHelper::DeserializeObject<C>(text);
                                if (!read) {
                                  error = read.Error();
                                  return nullptr;
                                }
                                std::shared_ptr<Role> object = std::make_shared<C>(std::move(read.Value()));
                                return object;
                              });
  return true;
}

}  // namespace TesmarGroup::Notifications

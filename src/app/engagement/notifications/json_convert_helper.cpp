#include "app/engagement/notifications/json_convert_helper.h"

#include <map>

#include "platform/engine/debug.h"

namespace TesmarGroup::Notifications {

namespace {

struct ClassEntry {
  std::type_index role;
  JsonConvertHelper::Maker make;
};

// Type metadata, not process state: each class registers from its own file while the
// program starts, and the table is read-only afterwards.
std::map<std::string, ClassEntry, std::less<>>& Classes() {
  static std::map<std::string, ClassEntry, std::less<>> classes;
  return classes;
}

}  // namespace

void JsonConvertHelper::Register(std::string className, std::type_index role, Maker maker) {
  Classes().insert_or_assign(std::move(className), ClassEntry{role, std::move(maker)});
}

std::shared_ptr<void> JsonConvertHelper::Build(std::type_index role, const std::string& className,
                                               std::string_view json) {
  std::string error;
  auto it = Classes().find(className);
  if (it == Classes().end()) {
    error = "no such class";
  } else if (it->second.role != role) {
    error = "the class has another role";
  } else if (std::shared_ptr<void> object = it->second.make(json, error)) {
    return object;
  }
  engine::Debug::LogError("При десериализации " + className + " произошла ошибка " + error);
  return nullptr;
}

}  // namespace TesmarGroup::Notifications

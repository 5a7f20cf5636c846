#pragma once
// Places the template of an addressable key (downloaded content, such as the AR targets)
// under this object the first time it is enabled, and lets it go with this object.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/task.h"

class AddressableContent : public engine::Component {
 public:
  std::string key;

  void OnEnable() override;
  void OnDestroy() override;
  engine::GameObject* instance() const { return _instance.Get(); }

 private:
  engine::Task<void> Load();
  engine::Handle<engine::GameObject> _instance;
  engine::Coroutine _loading;
};

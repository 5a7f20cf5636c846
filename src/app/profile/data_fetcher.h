#pragma once
// Generic binders that hand one named member of a data record to the UI: `property` names the
// member (exactly), `onValueFetched` receives its value. The record and the table of its members
// of type T come from the subclass.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/events.h"

namespace TesmarGroup::DataFetcher {

// One member of a record kind, read from a record of that kind.
template <class Record, class T>
struct NamedMember {
  const char* name;
  std::function<T(const Record&)> read;
};

template <class T>
class DataFetcher : public engine::Component {
 public:
  std::string property;
  engine::UnityEvent<T> onValueFetched;
  // Code listeners of the fetched value: Subscribe adds one, Unsubscribe removes it.
  engine::Event<T> OnValueChanged;

  // Emits the member's value; nothing without a record or without a member of that name.
  void TryFetchInformation() {
    std::optional<T> value = ReadProperty(property);
    if (!value) return;
    onValueFetched.Invoke(*value);
    OnValueChanged.Invoke(*value);
  }

  // What `property` may name: the record kind's members of type T.
  virtual std::vector<std::string> PropertyNames() const = 0;

 protected:
  virtual std::optional<T> ReadProperty(const std::string& name) const = 0;
};

}  // namespace TesmarGroup::DataFetcher

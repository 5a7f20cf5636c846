#pragma once
// A list whose records come from a data asset of the content (a NAME.asset.json file): a
// concrete list says where its records are in GetListOfData(), and fills itself when created.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/content/base_adapter_list.h"
#include "platform/engine/debug.h"
#include "platform/engine/resources.h"
#include "platform/json.h"

template <class TElement, class TData>
class LocalAdapterList : public BaseAdapterList<TElement, TData> {
  using Base = BaseAdapterList<TElement, TData>;

 public:
  using Base::SetupElements;
  using typename Base::Records;

  // The records to show, in order.
  virtual Records GetListOfData() = 0;

  // Fills the list again from its records.
  void SetupElements() { Base::SetupElements(GetListOfData()); }

  void Awake() override { SetupElements(); }
};

// The data asset `name` read into a T; none, logged, when the content has no such asset or it
// does not read as a T.
template <class T>
std::optional<T> LoadDataAsset(const std::string& name) {
  std::optional<std::string> text = engine::Resources::LoadText(name);
  if (!text) {
    engine::Debug::LogError("No data asset " + name);
    return std::nullopt;
  }
  json::Result<T> read = json::Deserialize<T>(*text);
  if (!read) {
    engine::Debug::LogError("The data asset " + name + " does not read: " + read.Error());
    return std::nullopt;
  }
  return std::move(read.Value());
}

// Records held by value, as lists share them.
template <class T>
std::vector<std::shared_ptr<T>> ShareRecords(std::vector<T> records) {
  std::vector<std::shared_ptr<T>> shared;
  shared.reserve(records.size());
  for (T& record : records) shared.push_back(std::make_shared<T>(std::move(record)));
  return shared;
}

template <class T>
engine::RegisterComponent<T> RegisterLocalAdapterList(std::string name) {
  auto type = RegisterBaseAdapterList<T>(std::move(name));
  type.Operation("SetupElements", static_cast<void (T::*)()>(&T::SetupElements));
  return type;
}

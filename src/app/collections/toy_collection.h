#pragma once
// The toy list: one element per toy with a checkmark once found, the toy's detail popup, and
// the toy's AR view, which shows its model and opens the toy the first time.
#include <memory>
#include <string>

#include "app/collections/toy_data.h"
#include "app/content/local_adapter_list.h"
#include "app/content/ui_element.h"
#include "platform/engine/object.h"
#include "platform/engine/process_state.h"
#include "platform/engine/ui_controls.h"

class ToyCollectionElement : public UIElement<ToyData> {
 public:
  engine::Handle<engine::Image> previewImg;
  engine::Handle<engine::GameObject> checkmark;

  void Initialize(std::shared_ptr<ToyData> data) override;
  void DeleteElement() override;
  void OnEnable() override { CheckAvailable(); }
  void CheckAvailable();
  void SetupInformation();

 private:
  std::shared_ptr<ToyData> _data;
};

class ToyCollectionList : public LocalAdapterList<ToyCollectionElement, ToyData> {
 public:
  std::string listOfData = ToyCollectionData::kDefaultAsset;

  void Awake() override;
  Records GetListOfData() override;

 private:
  std::shared_ptr<ToyCollectionData> _data;
};

class ToyAdditionalInfo : public engine::Component {
 public:
  static inline engine::Static<std::shared_ptr<ToyData>> data;

  engine::Handle<engine::Image> imgToy;
  engine::Handle<engine::Image> imgAdditionalToy;
  engine::Handle<engine::Image> imgBackground;
  engine::Handle<engine::Text> toyName;
  engine::Handle<engine::Text> toyARName;

  void OnEnable() override { SetupData(); }
  void SetupData();
  // The popup's AR button: the toy view shows this toy.
  void GetToy();
};

class ToySpawner : public engine::Component {
 public:
  // The toy chosen in the list.
  static inline engine::Static<std::shared_ptr<ToyData>> toy;

  engine::Handle<engine::GameObject> spawnPoint;  // default: this object
  engine::Handle<engine::GameObject> currnetToy;

  void OnEnable() override;
};

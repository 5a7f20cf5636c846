#pragma once
// The chapter list: one element per chapter, locked or opened by its mark, and the chapter's
// detail popup. Showing the list again reports the "TaleScanning" stages of the opened count.
#include <memory>
#include <string>

#include "app/collections/tale_data.h"
#include "app/content/local_adapter_list.h"
#include "app/content/ui_element.h"
#include "platform/engine/object.h"
#include "platform/engine/process_state.h"
#include "platform/engine/ui_controls.h"

class TaleCollectionElement : public UIElement<TaleData> {
 public:
  engine::Handle<engine::Text> nameOfTale;
  engine::Handle<engine::Image> previewImg;
  engine::Handle<engine::GameObject> lockImg;

  void Initialize(std::shared_ptr<TaleData> data) override;
  void DeleteElement() override;
  void OnEnable() override { CheckAvailable(); }
  void CheckAvailable();
  void SetupPopupInfo();

 private:
  std::shared_ptr<TaleData> _data;
};

class TaleColectionList : public LocalAdapterList<TaleCollectionElement, TaleData> {
 public:
  std::string listOfData = TaleCollectionData::kDefaultAsset;  // the data asset

  void Awake() override;
  void OnEnable() override;
  Records GetListOfData() override;

 private:
  std::shared_ptr<TaleCollectionData> _data;
};

class TaleAdditionalInfo : public engine::Component {
 public:
  // The chapter the popup shows.
  static inline engine::Static<std::shared_ptr<TaleData>> data;

  engine::Handle<engine::Image> taleImg;
  engine::Handle<engine::Image> background;
  engine::Handle<engine::Image> close;
  engine::Handle<engine::Text> taleName;
  engine::SpritePtr enableBackground;
  engine::SpritePtr disableBackground;
  engine::Color enableColor;
  engine::Color disableColor;

  void OnEnable() override { SetupData(); }
  void SetupData();
};

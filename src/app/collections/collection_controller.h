#pragma once
// The user's current choice on the collection screens, read by the next screen when it is
// enabled, and the title of the subjects screen.
#include <memory>
#include <string>

#include "app/collections/collection_open_element_data.h"
#include "platform/engine/component.h"
#include "platform/engine/process_state.h"
#include "platform/engine/ui_controls.h"

class CollectionController : public engine::Component {
 public:
  static inline engine::Static<std::string> IDCollection;
  static inline engine::Static<std::string> NameOfCollection;
  static inline engine::Static<std::shared_ptr<::CollectionOpenElementData>> CollectionOpenElementData;

  engine::Handle<engine::Text> nameOfCollectionTxt;

  void OnEnable() override;
};

#pragma once
// One collection in the collections list: its catalogue line, name, "have/total" count and
// pictures; its button chooses the collection for the subjects screen.
#include <memory>

#include "app/collections/collection_data.h"
#include "app/content/ui_element.h"
#include "platform/engine/ui_controls.h"

class CollectionElement : public UIElement<CollectionData> {
 public:
  engine::Handle<engine::Text> catalogName;
  engine::Handle<engine::Text> nameOfCollection;
  engine::Handle<engine::Text> collectedInfo;
  engine::Handle<engine::Image> previewImage;
  engine::Handle<engine::Image> backgroundImage;
  engine::Handle<engine::Image> collectionIcon;
  engine::Handle<engine::GameObject> previewImageLoaderProcessing;

  void Initialize(std::shared_ptr<CollectionData> data) override;
  void DeleteElement() override;
  void SetupInfo();
  void UpdatePreviewImage(const engine::SpritePtr& sprite);
  void UpdateCollectionIcon(const engine::SpritePtr& sprite);
  void UpdateBackgroundImage(const engine::SpritePtr& sprite);
  void OpenCollection();

  const std::shared_ptr<CollectionData>& data() const { return _data; }

 private:
  // A picture callback that reaches this element only while it lives and still shows `record`.
  template <class F>
  auto WhileShowing(F update);

  std::shared_ptr<CollectionData> _data;
};

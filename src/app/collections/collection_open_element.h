#pragma once
// One subject in a collection's list (or the favourites): its picture and its bought and
// favourite marks; its button chooses the subject for the detail view.
#include <memory>

#include "app/collections/collection_open_element_data.h"
#include "app/content/ui_element.h"
#include "platform/engine/ui_controls.h"

class CollectionOpenElement : public UIElement<CollectionOpenElementData> {
 public:
  engine::Handle<engine::Image> previewImage;
  engine::Handle<engine::Image> buyedImg;
  engine::Handle<engine::Image> favoriteImg;
  engine::Handle<engine::GameObject> previewImageLoaderProcessing;
  engine::SpritePtr favoriteSprite;
  engine::SpritePtr unfavoriteSprite;
  engine::SpritePtr buyedSprite;
  engine::SpritePtr unbuyedSprite;

  void Initialize(std::shared_ptr<CollectionOpenElementData> data) override;
  void DeleteElement() override;
  void SetupInfo();
  void UpdatePreviewImage(const engine::SpritePtr& sprite);
  void OpenCollectionItem();

  const std::shared_ptr<CollectionOpenElementData>& data() const { return _data; }

 private:
  std::shared_ptr<CollectionOpenElementData> _data;
};

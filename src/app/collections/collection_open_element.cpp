/*
 * Shows one record in a list entry and hands that same record to CollectionController when the
 * entry is chosen. Initialize stores the record and SetupInfo draws it: the marks directly, the
 * picture through a callback that ends in UpdatePreviewImage. Because the record is shared and not
 * copied, a favourite change confirmed in the detail view shows here at the next SetupInfo.
 */
#include "app/collections/collection_open_element.h"

#include <exception>
#include <string>

#include "app/collections/collection_controller.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"

void CollectionOpenElement::Initialize(std::shared_ptr<CollectionOpenElementData> data) {
  // A null argument keeps the earlier record, and SetupInfo then draws that one again.
  if (data) _data = std::move(data);
  SetupInfo();
}

void CollectionOpenElement::DeleteElement() { engine::Object::Destroy(gameObject()); }

void CollectionOpenElement::SetupInfo() {
  if (!_data) return;
  // A standard exception from the picture request is logged, so the bought and favourite marks
  // below are still set.
  try {
    if (OnlineSpriteResource* picture = _data->SpriteResourcePreview()) {
      // Only while this element lives and still shows the record it asked for.
      picture->GetResource([self = engine::Handle<CollectionOpenElement>(this),
                            record = std::weak_ptr<CollectionOpenElementData>(_data)](engine::SpritePtr sprite) {
        if (CollectionOpenElement* element = self.Get(); element && element->_data == record.lock())
          element->UpdatePreviewImage(sprite);
      });
    }
  } catch (const std::exception& e) { engine::Debug::LogError(std::string("ERROR ") + e.what()); }
  if (buyedImg) buyedImg->sprite = _data->buyed() ? buyedSprite : unbuyedSprite;
  if (favoriteImg) favoriteImg->sprite = _data->favorite() ? favoriteSprite : unfavoriteSprite;
}

void CollectionOpenElement::UpdatePreviewImage(const engine::SpritePtr& sprite) {
  // Without a sprite the loading indicator is not hidden and the image is left as it was.
  if (!sprite) return;
  if (previewImageLoaderProcessing) previewImageLoaderProcessing->SetActive(false);
  if (previewImage) {
    previewImage->gameObject()->SetActive(true);
    previewImage->sprite = sprite;
  }
}

// An element without a record clears the choice, since its null pointer is stored as it is.
void CollectionOpenElement::OpenCollectionItem() { CollectionController::CollectionOpenElementData = _data; }

namespace {
const engine::ComponentType& kCollectionOpenElement =
    engine::RegisterComponent<CollectionOpenElement>("CollectionOpenElement")
        .Field("previewImage", &CollectionOpenElement::previewImage)
        .Field("buyedImg", &CollectionOpenElement::buyedImg)
        .Field("favoriteImg", &CollectionOpenElement::favoriteImg)
        .Field("previewImageLoaderProcessing", &CollectionOpenElement::previewImageLoaderProcessing)
        .Field("favoriteSprite", &CollectionOpenElement::favoriteSprite)
        .Field("unfavoriteSprite", &CollectionOpenElement::unfavoriteSprite)
        .Field("buyedSprite", &CollectionOpenElement::buyedSprite)
        .Field("unbuyedSprite", &CollectionOpenElement::unbuyedSprite)
        .Operation("OpenCollectionItem", &CollectionOpenElement::OpenCollectionItem)
        .Operation("DeleteElement", &CollectionOpenElement::DeleteElement);
}  // namespace

/*
 * Fills one list entry from a collection record: the texts at once, the pictures as their loads
 * end. Initialize stores the record and SetupInfo requests the pictures, whose callbacks pass
 * through WhileShowing to the Update methods. OpenCollection leaves the chosen id and name in
 * CollectionController's static fields.
 */
#include "app/collections/collection_element.h"

#include <exception>
#include <string>

#include "app/collections/collection_controller.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"

template <class F>
auto CollectionElement::WhileShowing(F update) {
  // Holds a handle and a weak pointer, so a pending load keeps neither the element nor the record
  // alive.
  return [self = engine::Handle<CollectionElement>(this), record = std::weak_ptr<CollectionData>(_data),
          update](engine::SpritePtr sprite) {
    CollectionElement* element = self.Get();
    // If record A's picture arrives after Initialize has put B here, lock gives A, or null once A
    // is gone; neither equals B, so the picture is dropped.
    if (!element || element->_data != record.lock()) return;
    (element->*update)(sprite);
  };
}

void CollectionElement::Initialize(std::shared_ptr<CollectionData> data) {
  // A null record keeps the one already shown, and its texts and pictures are set up again.
  if (data) _data = std::move(data);
  SetupInfo();
}

void CollectionElement::DeleteElement() { engine::Object::Destroy(gameObject()); }

void CollectionElement::SetupInfo() {
  if (!_data) return;
  if (catalogName) catalogName->text = _data->catalogName;
  if (nameOfCollection) nameOfCollection->text = _data->name;
  // With 3 of 12 items collected this reads "3/12".
  if (collectedInfo) collectedInfo->text = std::to_string(_data->haveItems) + "/" + std::to_string(_data->totalItems);
  try {
    // A collection without an icon still gets its background.
    if (OnlineSpriteResource* icon = _data->IconResource())
      icon->GetResource(WhileShowing(&CollectionElement::UpdateCollectionIcon));
    _data->LoadBackgroundSprite(WhileShowing(&CollectionElement::UpdateBackgroundImage));
  } catch (const std::exception& e) { engine::Debug::LogError(std::string("ERROR ") + e.what()); }
  // A try block of its own, so an exception from the icon or the background does not cost the
  // preview.
  try {
    _data->LoadPreviewSprite(WhileShowing(&CollectionElement::UpdatePreviewImage));
  } catch (const std::exception& e) { engine::Debug::LogError(std::string("ERROR ") + e.what()); }
}

void CollectionElement::UpdatePreviewImage(const engine::SpritePtr& sprite) {
  // A failed load arrives as a null sprite; the image and the loader object then stay as they are.
  if (!sprite) return;
  if (previewImage) {
    previewImage->gameObject()->SetActive(true);
    previewImage->sprite = sprite;
  }
  if (previewImageLoaderProcessing) previewImageLoaderProcessing->SetActive(false);
}

void CollectionElement::UpdateCollectionIcon(const engine::SpritePtr& sprite) {
  if (!sprite || !collectionIcon) return;
  // The icon's object is switched on only once there is a picture to show.
  collectionIcon->gameObject()->SetActive(true);
  collectionIcon->sprite = sprite;
}

void CollectionElement::UpdateBackgroundImage(const engine::SpritePtr& sprite) {
  if (sprite && backgroundImage) backgroundImage->sprite = sprite;
}

void CollectionElement::OpenCollection() {
  if (!_data) return;
  // Both values have to be stored before the next screen is enabled, because CollectionController
  // reads the name in its OnEnable.
  CollectionController::IDCollection = std::to_string(_data->id);
  CollectionController::NameOfCollection = _data->name;
  engine::Debug::Log("Open collection " + std::to_string(_data->id));
}

namespace {
const engine::ComponentType& kCollectionElement =
    engine::RegisterComponent<CollectionElement>("CollectionElement")
        .Field("catalogName", &CollectionElement::catalogName)
        .Field("nameOfCollection", &CollectionElement::nameOfCollection)
        .Field("collectedInfo", &CollectionElement::collectedInfo)
        .Field("previewImage", &CollectionElement::previewImage)
        .Field("backgroundImage", &CollectionElement::backgroundImage)
        .Field("collectionIcon", &CollectionElement::collectionIcon)
        .Field("previewImageLoaderProcessing", &CollectionElement::previewImageLoaderProcessing)
        .Operation("OpenCollection", &CollectionElement::OpenCollection)
        .Operation("DeleteElement", &CollectionElement::DeleteElement);
}  // namespace

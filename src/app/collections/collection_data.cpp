/*
 * Fetches a collection's pictures on request, the background and the preview each through a loader
 * of its own.
 */
#include "app/collections/collection_data.h"

#include <utility>

void CollectionData::SetCollectionIcon(std::string url) {
  _collectionIcon = std::move(url);
  // The next IconResource call builds from the new URL; pointers it returned earlier are no longer
  // valid.
  _icon.reset();
}

OnlineSpriteResource* CollectionData::IconResource() {
  if (!_icon && !_collectionIcon.empty()) _icon = std::make_unique<OnlineSpriteResource>(_collectionIcon);
  return _icon.get();
}

void CollectionData::LoadBackgroundSprite(Callback callback, Progressor progressor) {
  _background->Load(backgroundImage, std::move(callback), std::move(progressor));
}

void CollectionData::LoadPreviewSprite(Callback callback, Progressor progressor) {
  _preview->Load(previewImage, std::move(callback), std::move(progressor));
}

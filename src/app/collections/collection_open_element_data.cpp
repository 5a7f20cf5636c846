/*
 * Builds the picture resource from the photo string on demand; the record owns it.
 */
#include "app/collections/collection_open_element_data.h"

OnlineSpriteResource* CollectionOpenElementData::SpriteResourcePreview() {
  if (!_preview && !_photo.empty()) _preview = std::make_unique<OnlineSpriteResource>(_photo);
  return _preview.get();
}

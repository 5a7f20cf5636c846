/*
 * Fills the detail view from the record held in CollectionController each time the component is
 * enabled, and sends favourite changes for that record. The view keeps no record of its own: the
 * picture callback and the coroutine compare the record they began with to the one chosen now
 * before they touch an image. AddToWishlist checks the preconditions and raises _sending;
 * ToggleFavorite makes the request and lowers it again.
 */
#include "app/collections/collection_item.h"

#include <memory>
#include <string>

#include "app/collections/collection_controller.h"
#include "app/network/universal_request.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"

void CollectionItem::OnEnable() {
  // Set before the early return below, since the name shows even when no subject is chosen.
  if (nameOfCollection) nameOfCollection->text = CollectionController::NameOfCollection;
  std::shared_ptr<CollectionOpenElementData> subject = CollectionController::CollectionOpenElementData;
  if (!subject) return;
  if (description) description->text = subject->description();
  // An empty rating or price gets a placeholder, so the text of the previous subject does not
  // remain.
  if (raiting) raiting->text = subject->rating().empty() ? "0.0" : subject->rating();
  if (price) price->text = subject->price().empty() ? "-" : subject->price();
  if (OnlineSpriteResource* picture = subject->SpriteResourcePreview()) {
    // The handle and the weak pointer let the request outlast the view and the record without
    // keeping either alive.
    picture->GetResource([self = engine::Handle<CollectionItem>(this), record = std::weak_ptr(subject)](auto sprite) {
      // A later choice shows its own picture.
      if (CollectionItem* item = self.Get(); item && record.lock() == *CollectionController::CollectionOpenElementData)
        item->UpdatePreviewImage(sprite);
    });
  }
  if (favoriteImg) favoriteImg->sprite = subject->favorite() ? favoriteSprite : unfavoriteSprite;
}

void CollectionItem::AddToWishlist() {
  // ToggleFavorite uses the record without a null check, so a missing choice must stop here.
  if (_sending || !*CollectionController::CollectionOpenElementData) return;
  _sending = true;
  ToggleFavorite().Forget("favourite toggle");
}

engine::Task<void> CollectionItem::ToggleFavorite() {
  // The view may be destroyed during the await, so it is reached through a handle afterwards; the
  // shared pointer keeps the record alive even if another subject is chosen.
  engine::Handle<CollectionItem> self(this);
  std::shared_ptr<CollectionOpenElementData> subject = CollectionController::CollectionOpenElementData;
  const bool favorite = subject->favorite();
  // The action is the opposite of the current mark: subject 42, already marked, gives
  // /api/subjects/42/actions/unfavorite.
  const std::string endpoint =
      "/api/subjects/" + std::to_string(subject->id()) + (favorite ? "/actions/unfavorite" : "/actions/favorite");
  auto [text, code] = co_await TesmarGroup::Network::UniversalRequest::PutRequest(endpoint, " ");
  if (code < 200 || code >= 300) {
    engine::Debug::LogError("The favourite change of subject " + std::to_string(subject->id()) +
                            " failed with status " + std::to_string(code));
    // The record and the heart stay as they were; lowering the flag lets the user press again.
    if (self) _sending = false;
    co_return;
  }
  // The record follows the server, so the next press sends the other action.
  subject->SetFavorite(!favorite);
  engine::Debug::Log(favorite ? "Unfavorite" : "favorite");
  // The record is already updated here; a destroyed view has no members left to change.
  if (!self) co_return;
  _sending = false;
  // The heart shows the subject on the view, which may have been chosen anew meanwhile.
  if (favoriteImg && subject == *CollectionController::CollectionOpenElementData)
    favoriteImg->sprite = favorite ? unfavoriteSprite : favoriteSprite;
}

void CollectionItem::UpdatePreviewImage(const engine::SpritePtr& sprite) {
  if (sprite && preview) preview->sprite = sprite;
}

namespace {
const engine::ComponentType& kCollectionItem = engine::RegisterComponent<CollectionItem>("CollectionItem")
                                                   .Field("nameOfCollection", &CollectionItem::nameOfCollection)
                                                   .Field("price", &CollectionItem::price)
                                                   .Field("raiting", &CollectionItem::raiting)
                                                   .Field("description", &CollectionItem::description)
                                                   .Field("preview", &CollectionItem::preview)
                                                   .Field("favoriteImg", &CollectionItem::favoriteImg)
                                                   .Field("favoriteSprite", &CollectionItem::favoriteSprite)
                                                   .Field("unfavoriteSprite", &CollectionItem::unfavoriteSprite)
                                                   .Operation("AddToWishlist", &CollectionItem::AddToWishlist);
}  // namespace

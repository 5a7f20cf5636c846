#pragma once
// The detail view of the chosen subject: its text, price, rating and picture, and the heart
// that marks it as a favourite. The heart changes only when the server confirmed the change.
#include "platform/engine/component.h"
#include "platform/engine/task.h"
#include "platform/engine/ui_controls.h"

class CollectionItem : public engine::Component {
 public:
  engine::Handle<engine::Text> nameOfCollection;
  engine::Handle<engine::Text> price;
  engine::Handle<engine::Text> raiting;
  engine::Handle<engine::Text> description;
  engine::Handle<engine::Image> preview;
  engine::Handle<engine::Image> favoriteImg;
  engine::SpritePtr favoriteSprite;
  engine::SpritePtr unfavoriteSprite;

  void OnEnable() override;
  // A press while the previous change is being sent is ignored: it would send the same action.
  void AddToWishlist();
  void UpdatePreviewImage(const engine::SpritePtr& sprite);

  bool sending() const { return _sending; }

 private:
  engine::Task<void> ToggleFavorite();
  bool _sending = false;
};

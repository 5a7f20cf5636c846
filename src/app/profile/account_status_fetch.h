#pragma once
// The account-status badge: one picture per level 0..4, the fifth for every higher level.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

class AccountStatusFetch : public engine::Component {
 public:
  engine::Handle<engine::Image> image;
  std::vector<engine::SpritePtr> accountStatusSprites;

  // Also follows profile changes while enabled.
  void OnEnable() override;
  void OnDisable() override;
  void UpdateStatus();

  // The picture for `level` among `count`: levels below 0 show the first, levels past the
  // list (or past the fifth) the last; -1 for an empty list.
  static int SpriteIndex(int level, int count);

 private:
  int _subscription = 0;
};

/*
 * Creates a game's two pictures on demand and forwards download and cache queries to free
 * functions, keyed by the game's code.
 */
#include "app/games/data_game.h"

#include "app/games/game_content.h"

namespace TesmarGroup::GameModule {

OnlineSpriteResource& DataGame::SpriteResourcePreview() {
  // Made once and kept, so a later change of photo has no effect on it.
  if (!_preview) _preview = std::make_shared<OnlineSpriteResource>(photo);
  return *_preview;
}

OnlineSpriteResource& DataGame::SpriteResourceLock() {
  if (!_lock) _lock = std::make_shared<OnlineSpriteResource>(photoLock);
  return *_lock;
}

void DataGame::LoadAddressableBundle(std::function<void(bool)> callback, std::function<void(float)> progressor) const {
  // The namespace qualifier is needed: the bare name would find this member function instead of
  // the free one.
  GameModule::LoadAddressableBundle(code, std::move(callback), std::move(progressor)).Forget("game download " + code);
}

engine::Task<bool> DataGame::AddressablesCheckCache() const { return GameModule::AddressablesCheckCache(code); }

}  // namespace TesmarGroup::GameModule

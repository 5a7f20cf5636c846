#pragma once
// A game's downloadable content by its code: what is left to download, the download with its
// progress, and the game's screen as a template scene.
#include <functional>
#include <string>

#include "TesmarGroup.PrefabScenes/custom_scene.h"
#include "platform/engine/task.h"

namespace TesmarGroup::GameModule {

// True when nothing is left to download (logged "Game {code} need download {bytes}"); false,
// logged, when the content cannot say.
engine::Task<bool> AddressablesCheckCache(std::string code);

// Downloads every dependency of `code`, reporting fractions to `progressor` every 100 ms, and
// calls `callback` once with whether it succeeded. The operation's handle is released at the end.
engine::Task<void> LoadAddressableBundle(std::string code, std::function<void(bool)> callback,
                                         std::function<void(float)> progressor);

// The game's template as a template scene named `gameName`; null, logged, when it cannot be loaded.
engine::Task<CustomScenePtr> LoadGameScene(std::string code, std::string gameName);

}  // namespace TesmarGroup::GameModule

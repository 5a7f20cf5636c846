#pragma once
// The application's design-time scenes, built in code: the loading scene with the start-up
// download, and the first real scene with the account, the start-up checks and the views of the
// sign-up, sign-in, recovery and main screens. Popups and navigation are data (content/).
#include <string>

namespace companion {

inline constexpr const char* LoadingSceneName = "Loading";
// The addressable key and scene name of the first real scene.
inline constexpr const char* MainSceneName = "Main";
inline constexpr const char* ViewCategory = "Main";

// Registers both scene builders with the engine.
void RegisterAppScenes();

}  // namespace companion

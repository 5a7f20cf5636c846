#pragma once
// The games list: the server's catalogue as an online adapter list of game elements.
#include "app/content/online_adapter_list.h"
#include "app/games/game_element.h"

namespace TesmarGroup::GameModule {

class DownloaderListOfGames : public OnlineAdapterList<GameElement, DataGame> {};

}  // namespace TesmarGroup::GameModule

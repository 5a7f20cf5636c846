// The games module's component types, as the screens' content names them.
#include "app/games/downloader_list_of_games.h"
#include "app/games/game_element.h"
#include "app/games/game_event_buttons.h"
#include "app/games/simple_addressable_game_controller.h"
#include "platform/engine/component_registry.h"

namespace {

using engine::RegisterComponent;
using TesmarGroup::GameModule::DownloaderListOfGames;
using TesmarGroup::GameModule::GameElement;

// The reference is there for its initialiser, which registers the type during static
// initialisation, so this source must be linked in even though nothing calls into it. The strings
// are separate from the C++ names: renaming a member compiles without changing its string, and
// content that uses the old string depends on it staying as spelled, "dowload" included.
// gameStatus and record are not registered here, so they get their values from the element's code.
const engine::ComponentType& kGameElement = RegisterComponent<GameElement>("TesmarGroup.GameModule.GameElement")
                                                .Field("gameName", &GameElement::gameName)
                                                .Field("gameRecord", &GameElement::gameRecord)
                                                .Field("gameDescription", &GameElement::gameDescription)
                                                .Field("gameDescriptionLock", &GameElement::gameDescriptionLock)
                                                .Field("previewImage", &GameElement::previewImage)
                                                .Field("gameButtonLock", &GameElement::gameButtonLock)
                                                .Field("startGameButton", &GameElement::startGameButton)
                                                .Field("loadGameButton", &GameElement::loadGameButton)
                                                .Field("locked", &GameElement::locked)
                                                .Field("txtDowload", &GameElement::txtDowload)
                                                .Field("dowload", &GameElement::dowload)
                                                .Field("dowloadProgressor", &GameElement::dowloadProgressor)
                                                .Operation("DownloadGame", &GameElement::DownloadGame)
                                                .Operation("OpenGameScene", &GameElement::OpenGameScene)
                                                .Operation("UnloadAsset", &GameElement::UnloadAsset)
                                                .Operation("DeleteElement", &GameElement::DeleteElement)
                                                .Operation("ClearCache", &GameElement::ClearCache)
                                                .Operation("Check", &GameElement::Check);
// The list goes through the helper for online adapter lists, so its fields are not named here.
// References in one source are initialised from top to bottom, which puts this registration after
// the element's.
const engine::ComponentType& kList =
    RegisterOnlineAdapterList<DownloaderListOfGames>("TesmarGroup.GameModule.DownloaderListOfGames");
// The name has no namespace because the class is declared outside any. Unlike GameElement, which
// takes its game from the catalogue, this type has code and gameName as fields, so the content
// that places it chooses the game. A new control needs both a handle in the class and a Field line
// here before content can set it.
const engine::ComponentType& kSimple =
    RegisterComponent<SimpleAddressableGameController>("SimpleAddressableGameController")
        .Field("code", &SimpleAddressableGameController::code)
        .Field("gameName", &SimpleAddressableGameController::gameName)
        .Field("startGameButton", &SimpleAddressableGameController::startGameButton)
        .Field("loadGameButton", &SimpleAddressableGameController::loadGameButton)
        .Field("txtDowload", &SimpleAddressableGameController::txtDowload)
        .Field("dowload", &SimpleAddressableGameController::dowload)
        .Field("dowloadProgressor", &SimpleAddressableGameController::dowloadProgressor)
        .Operation("DownloadGame", &SimpleAddressableGameController::DownloadGame)
        .Operation("OpenGameScene", &SimpleAddressableGameController::OpenGameScene)
        .Operation("UnloadAsset", &SimpleAddressableGameController::UnloadAsset)
        .Operation("ClearCache", &SimpleAddressableGameController::ClearCache)
        .Operation("Check", &SimpleAddressableGameController::Check);
// No operation is needed, since Awake attaches the sending to the button on the same object.
const engine::ComponentType& kButtonGameEvent =
    RegisterComponent<ButtonGameEvent>("ButtonGameEvent").Field("EventKey", &ButtonGameEvent::EventKey);
// SendEventKey sends the key stored in the field, while SendEvent takes the name from its caller,
// so one component can serve several events.
const engine::ComponentType& kSendGameEvent =
    RegisterComponent<TesmarGroup::Utiles::SendGameEvent>("TesmarGroup.Utiles.SendGameEvent")
        .Field("EventKey", &TesmarGroup::Utiles::SendGameEvent::EventKey)
        .Operation("SendEventKey", &TesmarGroup::Utiles::SendGameEvent::SendEventKey)
        .Operation("SendEvent", &TesmarGroup::Utiles::SendGameEvent::SendEvent);

}  // namespace

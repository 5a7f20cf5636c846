/*
 * Fetches the games catalogue as JSON, parses it into DataGame records and rebuilds the list's
 * elements from them. Start, OnEnable and account status updates lead to UpdateData, which runs
 * Load as a coroutine. Load picks the request by account state, can fall back to the stored text,
 * and passes the games to Fill. Loads may overlap, and _generation lets only the newest one fill
 * the list.
 */
#include "app/games/downloader_list_of_games.h"

#include "app/account/account.h"
#include "app/network/account_access.h"
#include "app/network/universal_request.h"
#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"
#include "platform/engine/player_prefs.h"
#include "platform/engine/resources.h"

namespace TesmarGroup::GameModule {

void DownloaderListOfGames::Start() {
  _started = true;
  if (start) UpdateData();
}

void DownloaderListOfGames::OnEnable() {
  _statusSubscription = Network::Account::OnUpdateAccountStatus.Subscribe(this, [this] { UpdateData(); });
  // Until Start has run, enabling loads nothing here, so the first load is left to Start and its
  // own flag.
  if (_started && updateDataOnEnable) UpdateData();
}

void DownloaderListOfGames::OnDisable() { Network::Account::OnUpdateAccountStatus.Unsubscribe(_statusSubscription); }

void DownloaderListOfGames::UpdateData() { StartCoroutine(Load(), "games list"); }

engine::Task<void> DownloaderListOfGames::Load() {
  // If run 1 is still waiting when run 2 starts, _generation is 2 and run 1 stops at the check
  // after the request.
  const uint64_t generation = ++_generation;
  Network::IAccountAccess* account = Network::AccountLocator::Get();
  const bool signedIn = account && account->GetAccountStatus() == AccountStatus::Authorize && account->GetBearerToken();
  Network::ResponsePair response;
  try {
    response = (signedIn && !isBasicAuth) ? co_await Network::UniversalRequest::GetWebRequest(endpoint)
                                          : co_await Network::UniversalRequest::GetWebRequestBasicAuth(endpoint);
  } catch (const std::exception& e) {
    engine::Debug::LogError("Games list: " + std::string(e.what()));
    response = {"", 0};
  }
  if (generation != _generation) co_return;  // a newer load took over
  std::string text = response.first;
  json::Result<std::vector<DataGame>> games = json::DeserializeArray<DataGame>(text);
  // A 200 whose text does not parse counts as a failure too, so unreadable text never replaces the
  // cached copy.
  if (response.second == 200 && games) {
    if (isCaching) engine::PlayerPrefs::SetString(CacheKey(), text);
  } else {
    engine::Debug::LogError("Games list: the server answered " + std::to_string(response.second) +
                            (games ? "" : ", " + games.Error()));
    // With no stored copy to use, the elements already shown stay in place.
    if (!isCaching || !engine::PlayerPrefs::HasKey(CacheKey())) co_return;
    games = json::DeserializeArray<DataGame>(engine::PlayerPrefs::GetString(CacheKey()));
    if (!games) co_return;
  }
  Fill(*games);
}

void DownloaderListOfGames::Fill(const std::vector<DataGame>& games) {
  for (auto& e : _elements)
    if (e) e->DeleteElement();
  _elements.clear();
  engine::TemplatePtr prefab = engine::Resources::Load(elementTemplate);
  if (!prefab) {
    engine::Debug::LogError("Games list: no element template " + elementTemplate);
    return;
  }
  engine::GameObject* parent = content ? content.Get() : gameObject();
  for (const DataGame& game : games) {
    engine::GameObject* object = prefab->Instantiate(parent);
    object->set_name(game.Code());
    auto* element = object->GetComponent<GameElement>();
    if (!element) {
      engine::Debug::LogError("Games list: the template " + elementTemplate + " has no GameElement");
      engine::Object::Destroy(object);
      return;
    }
    _elements.emplace_back(element);
    // The element gets its own copy, because the vector ends with Load.
    element->Initialize(std::make_shared<DataGame>(game));
  }
}

}  // namespace TesmarGroup::GameModule

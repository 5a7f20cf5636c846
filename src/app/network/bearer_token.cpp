/*
 * Turns a stored or freshly issued token record into a BearerToken and back into stored text. The
 * cache half encrypts the JSON form under a fixed key with the user name, so saving and loading
 * must use the same name. The refresh half posts the grant, then sorts each answer into success,
 * final refusal or another attempt, and only returns the new record. Sign-out and the later retry
 * go through whichever account the locator holds at that moment.
 */
#include "app/network/bearer_token.h"

#include <stdexcept>

#include "app/network/account_access.h"
#include "app/network/form_body.h"
#include "app/network/network_constant.h"
#include "app/network/player_prefs_encrypter.h"
#include "app/network/universal_request.h"
#include "app/shared/popup_manager.h"
#include "platform/engine/debug.h"
#include "platform/engine/player_prefs.h"

namespace TesmarGroup::Network {

namespace {

// RFC 6749 (5.2) answers a refresh token that is expired or revoked with 400 "invalid_grant":
// as final a refusal as 401, and repeating it cannot succeed.
bool RefusedGrant(const ResponsePair& response) {
  if (response.second == 401) return true;
  if (response.second != 400) return false;
  // With exceptions turned off, a body that is not JSON parses to a discarded value; is_object()
  // is then false, so the answer counts as an ordinary failure and may be repeated.
  nlohmann::json body = nlohmann::json::parse(response.first, nullptr, false);
  return body.is_object() && body.value("error", std::string()) == "invalid_grant";
}

}  // namespace

using Utiles::PlayerPrefsEncrypter;

std::optional<BearerToken> BearerToken::GetBearerTokenFromCache(const std::string& username) {
  if (!engine::PlayerPrefs::HasKey(Key)) return std::nullopt;
  std::string text = PlayerPrefsEncrypter::GetString(Key, username);
  json::Result<BearerToken> token = json::Deserialize<BearerToken>(text);
  if (!token) throw std::runtime_error("Stored token unreadable: " + token.Error());
  return std::move(*token);
}

void BearerToken::SaveInformation(const std::string& username) const {
  PlayerPrefsEncrypter::SetString(Key, json::Serialize(*this), username);
}

void BearerToken::DeleteInformation() { engine::PlayerPrefs::DeleteKey(Key); }

engine::Task<std::optional<BearerToken>> BearerToken::RefreshToken(std::string refreshToken) {
  // The values are escaped because a transport may split the body at "&" and "=": a token "ab=="
  // travels as "ab%3D%3D", while unescaped it would lose its padding.
  const std::string body = "grant_type=refresh_token&client_id=" + FormValue(NetworkConstant::CLIENT_ID) +
                           "&client_secret=" + FormValue(NetworkConstant::CLIENT_SECRET) +
                           "&refresh_token=" + FormValue(refreshToken);
  for (int attempt = 0; attempt < 3; ++attempt) {
    ResponsePair response = co_await UniversalRequest::PostWebRequest(NetworkConstant::ENDPOINT_AUTH, body);
    if (response.second == 200) {
      json::Result<BearerToken> token = json::Deserialize<BearerToken>(response.first);
      if (token) {
        engine::Debug::Log("Refresh token success");
        co_return std::move(*token);
      }
      // A 200 whose body cannot be read as a token uses up an attempt, like any other failure that
      // is not a refusal.
      continue;
    }
    if (RefusedGrant(response)) {
      // The locator is read after the await, since the account may have changed while the request
      // was under way.
      if (IAccountAccess* account = AccountLocator::Get()) account->Logout();
      co_return std::nullopt;
    }
  }
  Popup::PopupEventArgs popup;
  popup.PopupName = "TextOkeyPopup";
  popup.Title = "Ошибка";
  popup.Message = "Неудалось восстановить прошлую сессию, попробовать ещё раз";
  popup.HideOnBackButton = true;
  // The retry starts from the account rather than from RefreshToken, because the account also
  // stores the new record. With no account installed when the popup hides, nothing happens.
  popup.OnHide = [](engine::GameObject*) {
    if (IAccountAccess* account = AccountLocator::Get()) account->UpdateBearerToken().Forget("UpdateBearerToken");
  };
  Popup::PopupManager::ShowPopup(popup);
  co_return std::nullopt;
}

}  // namespace TesmarGroup::Network

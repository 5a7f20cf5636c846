/*
 * Fetches, stores and reloads the signed-in user's profile. The server's answer, the stored copy
 * and FromJson all go through Populate, so members whose keys are missing keep the values they
 * had. Update drives the fetch: it asks for the current user, has the account renew the token on a
 * 401, and notifies the listeners of onUpdate once the new values are in place.
 */
#include "app/account/user_information.h"

#include <exception>

#include "app/account/account.h"
#include "app/network/network_constant.h"
#include "app/network/player_prefs_encrypter.h"
#include "app/network/universal_request.h"
#include "platform/engine/debug.h"
#include "platform/engine/player_prefs.h"

namespace TesmarGroup::Network {

using Utiles::PlayerPrefsEncrypter;

bool UserInformation::Populate(std::string_view jsonText) {
  // Population keeps the hook: only the members from the text change.
  return static_cast<bool>(json::Populate(jsonText, *this));
}

std::string UserInformation::ToJson() const { return json::Serialize(*this); }

std::shared_ptr<UserInformation> UserInformation::FromJson(std::string_view jsonText) {
  auto information = std::make_shared<UserInformation>();
  if (!information->Populate(jsonText)) return nullptr;
  return information;
}

// The record must already be owned by a shared_ptr, or shared_from_this throws.
engine::Task<std::optional<bool>> UserInformation::Update() {
  // Another record may be installed while this one is fetched.
  std::shared_ptr<UserInformation> self = shared_from_this();
  // Every kind of retry uses up a pass: an exception, a renewed token, an unexpected status or an
  // unreadable body. A 401 with a good refresh followed by a 200 therefore takes two of the three.
  for (int attempt = 0; attempt < 3; ++attempt) {
    ResponsePair response;
    try {
      response = co_await UniversalRequest::GetWebRequest(NetworkConstant::ENDPOINT_CURRENT_USER);
    } catch (const std::exception& e) {
      engine::Debug::LogError(e.what());
      continue;
    }
    if (response.second == 401) {
      Account* account = Account::Live();
      if (!account) co_return false;
      RefreshOutcome outcome = co_await account->TryUpdateBearerToken();
      // SignedOut ends with an empty result and Failed with false, both without using the passes
      // left. Any other outcome repeats the request.
      if (outcome == RefreshOutcome::SignedOut) co_return std::nullopt;
      if (outcome == RefreshOutcome::Failed) co_return false;
      continue;
    }
    if (response.second == 200) {
      if (self->Populate(response.first)) {
        engine::Debug::Log("Get user data  success");
        // Runs after Populate, so listeners that read the record see the fetched values.
        self->onUpdate.Invoke();
        co_return true;
      }
      engine::Debug::Log("Get user data deserialize failed");
    }
  }
  co_return false;
}

// Unlike FromJson, this does not return null: a missing key, an exception while decrypting and
// text that does not parse each lead to a default record, so callers can use the result directly.
std::shared_ptr<UserInformation> UserInformation::GetUserInformationFromCache() {
  auto information = std::make_shared<UserInformation>();
  if (!engine::PlayerPrefs::HasKey(Key)) return information;
  try {
    std::string text = PlayerPrefsEncrypter::GetString(Key, PlayerPrefsEncrypter::saltValue);
    if (!information->Populate(text)) {
      engine::Debug::LogError("Stored user information unreadable");
      return std::make_shared<UserInformation>();
    }
  } catch (const std::exception& e) {
    engine::Debug::LogError(std::string("Stored user information unreadable: ") + e.what());
    return std::make_shared<UserInformation>();
  }
  return information;
}

// Must use the same key and salt as GetUserInformationFromCache, or the stored copy could not be
// read back.
void UserInformation::SaveInformation() const {
  PlayerPrefsEncrypter::SetString(Key, ToJson(), PlayerPrefsEncrypter::saltValue);
}

void UserInformation::DeleteInformation() { engine::PlayerPrefs::DeleteKey(Key); }

// With only email and pin set, ToJson(true) writes those two keys, while the default writes all
// seven, five of them null.
std::string UserDataUpdate::ToJson(bool omitNulls) const {
  json::WriteOptions options;
  options.omitNulls = omitNulls;
  return json::Serialize(*this, options);
}

// Either pointer may be null, and that record is then skipped. Both writes share one try block, so
// an exception from the profile also skips the token.
void SaveAccountRecords(const UserInformation* information, const BearerToken* token) {
  try {
    if (information) information->SaveInformation();
    if (token) token->SaveInformation(information ? information->Username() : std::string());
    engine::Debug::Log("Information save in prefs");
  } catch (const std::exception& e) { engine::Debug::LogError(std::string("Information not saved: ") + e.what()); }
}

}  // namespace TesmarGroup::Network

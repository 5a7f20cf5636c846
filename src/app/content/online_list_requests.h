#pragma once
// What online lists need of the request layer, the account and the stored settings, kept out of
// the list template so that its header stays light.
#include <functional>
#include <optional>
#include <string>

#include "app/network/i_requests.h"
#include "platform/engine/component.h"
#include "platform/engine/task.h"

namespace OnlineLists {

using TesmarGroup::Network::ResponsePair;

// In the creation, start and enable hooks: signed in (Authorize or NonConfirmedAuthorize), or basic.
bool SignedInForStart(bool isBasicAuth);
// At a status change: Authorize only, or basic.
bool SignedInForFetch(bool isBasicAuth);
bool NetworkAvailable();
bool NetworkAvailableWithPopup();

engine::Task<ResponsePair> Get(std::string endpoint, bool basicAuth);
// Waits for the account's token refresh; nothing without an account.
engine::Task<void> RefreshToken();

// `onChange` runs at every change of the account's status until `owner` is destroyed.
void ListenToAccountStatus(engine::Component* owner, std::function<void()> onChange);
void StopListening(engine::Component* owner);

std::optional<std::string> StoredCopy(const std::string& key);
void StoreCopy(const std::string& key, const std::string& text);

void LogEmptyEndpoint();
void LogFailed();
void LogSuccess(const std::string& text);
void LogLoadFromCache();
void LogNoStoredCopy(const std::string& key);
void LogUnparsable(const std::string& endpoint, const std::string& error);
void LogOvertaken(const std::string& endpoint);

}  // namespace OnlineLists

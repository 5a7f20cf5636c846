#pragma once
// The signed-in user's profile as the server returns it, its encrypted stored copy, and the
// profile change record. Only JSON population changes a profile.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "app/network/bearer_token.h"
#include "platform/engine/events.h"
#include "platform/engine/task.h"
#include "platform/json.h"

namespace TesmarGroup::Network {

struct Currency {
  int point = 0;
  int stickers = 0;
};

constexpr auto JsonMembers(json::For<Currency>) {
  return std::tuple{json::Member("point", &Currency::point), json::Member("stickers", &Currency::stickers)};
}

// Held by shared pointer: a fetch in flight keeps its record alive when the account installs
// another one meanwhile.
class UserInformation : public std::enable_shared_from_this<UserInformation> {
 public:
  static constexpr const char* Key = "UserInformation";

  UserInformation() = default;

  const std::string& Username() const { return _username; }
  const std::string& Email() const { return _email; }
  const std::string& Avatar() const { return _avatar; }
  const std::string& cardNo() const { return _cardNo; }
  int Status() const { return _status; }
  const std::string& Info() const { return _info; }
  int CurrenciesRegards() const { return _currenciesRegards; }
  // A JSON text holding an array of strings.
  const std::string& Collections() const { return _collections; }
  // -1: the account is banned.
  int LeaderboardPosition() const { return _leaderboardPosition; }
  int Emailconfirmed() const { return _emailconfirmed; }
  int Level() const { return _level; }
  int Mood() const { return _mood; }
  int PrevLevelPoints() const { return _prevLevelPoints; }
  int NextLevelPoints() const { return _nextLevelPoints; }
  const Currency& Currencies() const { return _currencies; }

  // Invoked after every successful population from the server; never serialised.
  engine::UnityEvent<> onUpdate;
  void Disponse() { onUpdate.RemoveAllListeners(); }

  // Fills the members whose keys the text holds; a text that does not parse changes nothing.
  bool Populate(std::string_view jsonText);
  std::string ToJson() const;
  static std::shared_ptr<UserInformation> FromJson(std::string_view jsonText);  // null when unreadable

  // GET of the current user, at most three attempts, refreshing the token on 401. False after
  // three failures; empty, at once, when a refresh failed (the account signed out then).
  engine::Task<std::optional<bool>> Update();

  // The decrypted stored copy, or a new record when the key is absent or unreadable.
  static std::shared_ptr<UserInformation> GetUserInformationFromCache();
  void SaveInformation() const;
  static void DeleteInformation();

 private:
  friend constexpr auto JsonMembers(json::For<UserInformation>);
  std::string _username;
  std::string _email;
  std::string _avatar = "0";
  std::string _cardNo;
  int _status = 0;
  std::string _info;
  int _currenciesRegards = 0;
  std::string _collections;
  int _leaderboardPosition = 0;
  int _emailconfirmed = 0;
  int _level = 0;
  int _mood = 0;
  int _prevLevelPoints = 0;
  int _nextLevelPoints = 0;
  Currency _currencies;
};

constexpr auto JsonMembers(json::For<UserInformation>) {
  using U = UserInformation;
  return std::tuple{json::Member("Username", &U::_username),
                    json::Member("Email", &U::_email),
                    json::Member("Avatar", &U::_avatar),
                    json::Member("cardNo", &U::_cardNo),
                    json::Member("Status", &U::_status),
                    json::Member("Info", &U::_info),
                    json::Member("CurrenciesRegards", &U::_currenciesRegards),
                    json::Member("Collections", &U::_collections),
                    json::Member("LeaderboardPosition", &U::_leaderboardPosition),
                    json::Member("Emailconfirmed", &U::_emailconfirmed),
                    json::Member("Level", &U::_level),
                    json::Member("Mood", &U::_mood),
                    json::Member("PrevLevelPoints", &U::_prevLevelPoints),
                    json::Member("NextLevelPoints", &U::_nextLevelPoints),
                    json::Member("Currencies", &U::_currencies)};
}

// A profile change sent as JSON. Built once with all seven values (absent ones null); whether
// nulls are written is the sender's choice (ToJson(true) leaves them out).
class UserDataUpdate {
 public:
  using Value = std::optional<std::string>;
  UserDataUpdate(Value email, Value password, Value cardNo, Value avatar, Value info, Value region, Value pin)
      : _email(std::move(email)),
        _password(std::move(password)),
        _cardNo(std::move(cardNo)),
        _avatar(std::move(avatar)),
        _info(std::move(info)),
        _region(std::move(region)),
        _pin(std::move(pin)) {}

  const Value& email() const { return _email; }
  const Value& password() const { return _password; }
  const Value& cardNo() const { return _cardNo; }
  const Value& avatar() const { return _avatar; }
  const Value& info() const { return _info; }
  const Value& region() const { return _region; }
  const Value& pin() const { return _pin; }

  std::string ToJson(bool omitNulls = false) const;

 private:
  friend constexpr auto JsonMembers(json::For<UserDataUpdate>);
  Value _email, _password, _cardNo, _avatar, _info, _region, _pin;
};

constexpr auto JsonMembers(json::For<UserDataUpdate>) {
  using D = UserDataUpdate;
  return std::tuple{json::Member("email", &D::_email),   json::Member("password", &D::_password),
                    json::Member("cardNo", &D::_cardNo), json::Member("avatar", &D::_avatar),
                    json::Member("info", &D::_info),     json::Member("region", &D::_region),
                    json::Member("pin", &D::_pin)};
}

// Stores the profile and the token record encrypted (the token with the user name as salt);
// a failure is logged, not thrown.
void SaveAccountRecords(const UserInformation* information, const BearerToken* token);

}  // namespace TesmarGroup::Network

#pragma once
// Data fetchers over the signed-in user's profile record, refreshed on every profile change
// while they are enabled.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/account/account.h"
#include "app/account/user_information.h"
#include "app/profile/data_fetcher.h"

namespace TesmarGroup::DataFetcher::UserInformation {

using Record = TesmarGroup::Network::UserInformation;

// The members of the profile record of type T, by name.
template <class T>
const std::vector<NamedMember<Record, T>>& MembersOfType();

template <class T>
class UserInformationFetcher : public DataFetcher<T> {
 public:
  std::shared_ptr<const Record> GetDataObject() const {
    auto* account = TesmarGroup::Network::Account::Live();
    return account ? account->GetUserInformation() : nullptr;
  }
  static const std::vector<NamedMember<Record, T>>& GetTypeOfDataObject() { return MembersOfType<T>(); }

  std::vector<std::string> PropertyNames() const override {
    std::vector<std::string> names;
    for (auto& m : GetTypeOfDataObject()) names.emplace_back(m.name);
    return names;
  }

  void OnEnable() override {
    _subscription = TesmarGroup::Network::Account::OnUpdateAccountInformation.Subscribe(
        this, [this] { this->TryFetchInformation(); });
    this->TryFetchInformation();
  }
  void OnDisable() override { TesmarGroup::Network::Account::OnUpdateAccountInformation.Unsubscribe(_subscription); }

 protected:
  std::optional<T> ReadProperty(const std::string& name) const override {
    std::shared_ptr<const Record> record = GetDataObject();
    if (!record) return std::nullopt;
    for (auto& m : GetTypeOfDataObject())
      if (name == m.name) return m.read(*record);
    return std::nullopt;
  }

 private:
  int _subscription = 0;
};

class IntFetcher : public UserInformationFetcher<int> {};
// The profile record has no float member: it never emits.
class FloatFetcher : public UserInformationFetcher<float> {};
class StringFetcher : public UserInformationFetcher<std::string> {};

}  // namespace TesmarGroup::DataFetcher::UserInformation

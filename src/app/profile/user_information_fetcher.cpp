/*
 * Supplies the tables through which the fetchers read the profile record by member name, and
 * registers the fetchers. Each table pairs a name with a reader for one value type; ReadProperty
 * searches the table of its own type, and PropertyNames lists it. A new profile member becomes
 * fetchable by adding a row to the table of its type.
 */
#include "app/profile/user_information_fetcher.h"

#include "platform/engine/component_registry.h"

namespace TesmarGroup::DataFetcher::UserInformation {

// The header only declares the template, so a fetcher for another type needs its own
// specialization, or it does not link.
template <>
const std::vector<NamedMember<Record, int>>& MembersOfType<int>() {
  // A function-local static is built on the first call, so the table is ready even if asked for
  // during another file's static initialization. Names are compared exactly, case included.
  static const std::vector<NamedMember<Record, int>> members = {
      {"Status", [](const Record& r) { return r.Status(); }},
      {"CurrenciesRegards", [](const Record& r) { return r.CurrenciesRegards(); }},
      {"LeaderboardPosition", [](const Record& r) { return r.LeaderboardPosition(); }},
      {"Emailconfirmed", [](const Record& r) { return r.Emailconfirmed(); }},
      {"Level", [](const Record& r) { return r.Level(); }},
      {"Mood", [](const Record& r) { return r.Mood(); }},
      {"PrevLevelPoints", [](const Record& r) { return r.PrevLevelPoints(); }},
      {"NextLevelPoints", [](const Record& r) { return r.NextLevelPoints(); }},
  };
  return members;
}

template <>
const std::vector<NamedMember<Record, float>>& MembersOfType<float>() {
  // An empty table still has to exist for FloatFetcher to link; each lookup in it ends in nullopt.
  static const std::vector<NamedMember<Record, float>> none;
  return none;
}

template <>
const std::vector<NamedMember<Record, std::string>>& MembersOfType<std::string>() {
  // A name listed here is found only by the string fetcher: asking it for "Level", which is in the
  // int table, gives nullopt.
  static const std::vector<NamedMember<Record, std::string>> members = {
      {"Username", [](const Record& r) { return r.Username(); }},
      {"Email", [](const Record& r) { return r.Email(); }},
      {"Avatar", [](const Record& r) { return r.Avatar(); }},
      {"cardNo", [](const Record& r) { return r.cardNo(); }},
      {"Info", [](const Record& r) { return r.Info(); }},
      {"Collections", [](const Record& r) { return r.Collections(); }},
  };
  return members;
}

namespace {

// The three fetchers share their fields and operation and differ only in type and name, so one
// template registers them all alike.
template <class F>
engine::RegisterComponent<F> Fetcher(const char* name) {
  return std::move(engine::RegisterComponent<F>(name)
                       .Field("property", &F::property)
                       .Field("onValueFetched", &F::onValueFetched)
                       .Operation("TryFetchInformation", &F::TryFetchInformation));
}

const engine::ComponentType& kIntFetcher = Fetcher<IntFetcher>("TesmarGroup.DataFetcher.UserInformation.IntFetcher");
const engine::ComponentType& kFloatFetcher =
    Fetcher<FloatFetcher>("TesmarGroup.DataFetcher.UserInformation.FloatFetcher");
const engine::ComponentType& kStringFetcher =
    Fetcher<StringFetcher>("TesmarGroup.DataFetcher.UserInformation.StringFetcher");

}  // namespace

}  // namespace TesmarGroup::DataFetcher::UserInformation

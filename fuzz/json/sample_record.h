#pragma once
// A record that uses every kind of member the codecs read, so that one input reaches all of
// them: scalars of each width, optional, lists, maps, nested records, raw JSON, an enumeration
// and two names equal without regard to case.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/json.h"

namespace fuzzing {

enum class Mood : std::int16_t { Calm = 0, Busy = 1 };

struct Inner {
  std::string Name;
  std::int32_t count = 0;
  std::optional<double> ratio;
};

struct Sample {
  std::string text;
  std::string Token;
  std::string token;
  std::int64_t id = 0;
  std::uint64_t big = 0;
  std::uint16_t port = 0;
  std::int8_t tiny = 0;
  double value = 0;
  float single = 0;
  bool flag = false;
  Mood mood = Mood::Calm;
  std::optional<std::string> maybe;
  std::vector<int> numbers;
  std::vector<Inner> items;
  std::map<std::string, std::string> tags;
  nlohmann::json extra;
  Inner inner;
  std::optional<Inner> spare;
};

constexpr auto JsonMembers(json::For<Inner>) {
  return std::tuple{json::Member("Name", &Inner::Name, json::Required), json::Member("count", &Inner::count),
                    json::Member("ratio", &Inner::ratio, json::OmitNull)};
}

constexpr auto JsonMembers(json::For<Sample>) {
  return std::tuple{json::Member("text", &Sample::text),       json::Member("Token", &Sample::Token),
                    json::Member("token", &Sample::token),     json::Member("id", &Sample::id),
                    json::Member("big", &Sample::big),         json::Member("port", &Sample::port),
                    json::Member("tiny", &Sample::tiny),       json::Member("value", &Sample::value),
                    json::Member("single", &Sample::single),   json::Member("flag", &Sample::flag),
                    json::Member("mood", &Sample::mood),       json::Member("maybe", &Sample::maybe),
                    json::Member("numbers", &Sample::numbers), json::Member("items", &Sample::items),
                    json::Member("tags", &Sample::tags),       json::Member("extra", &Sample::extra),
                    json::Member("inner", &Sample::inner),     json::Member("spare", &Sample::spare)};
}

}  // namespace fuzzing

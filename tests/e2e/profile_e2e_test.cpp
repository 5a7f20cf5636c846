// The companion executable against the reference server on the profile view: the greeting asks
// for a name first, the profile shows the account's name, level badge and card prompt until the
// profile has a card number, and saving an avatar stores it and advances the avatar mission.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/companion_run.h"

namespace {

using e2e::json;
using e2e::RunResult;

// The controls of the last `dump` of a run, by path.
json Control(const std::vector<json>& trace, const std::string& path) {
  // A dump writes one "screen" record, so the last record is the latest state and earlier dumps
  // are ignored. No dump, or a path that isn't on the screen, gives null. Calling value() on null
  // throws in nlohmann::json, so callers should check is_null() first.
  std::vector<json> screens = e2e::All(trace, "screen");
  if (screens.empty()) return nullptr;
  for (auto& c : screens.back()["controls"])
    if (c.value("path", "") == path) return c;
  return nullptr;
}

// Values come in trace order with repeats kept, so comparing the whole vector checks what was
// stored, how often and in which order.
std::vector<json> PrefsOf(const std::vector<json>& trace, const std::string& key) {
  std::vector<json> values;
  for (auto& r : trace)
    if (r.value("kind", "") == "prefs" && r.value("key", "") == key) values.push_back(r["value"]);
  return values;
}

class ProfileEndToEnd : public e2e::CompanionRun {
 protected:
  void SetUp() override { StartServer(); }
};

// The script goes through the avatar choice twice: Avatar3 is pressed and cancelled, then Avatar2
// is pressed and saved. One dump is taken before the first choice and one after the mission popup
// is hidden, and the checks compare the two.
TEST_F(ProfileEndToEnd, TheProfileAsksForANameShowsTheAccountAndSavesTheChosenAvatar) {
  RunResult run = RunScript(std::string(e2e::kSignUp) + R"(event Open_Profile
until event EnterUsername
until view UsernameForm
type Canvas/UsernameForm/Name Маша
press Canvas/UsernameForm/Confirm
until view Profile
expect ПРИВЕТ, Маша!
expect ivan_petrov
expect Введите номер тамрел-карты
wait 0.5
dump
press Canvas/Profile/ChangeAvatar
until view AvatarChoice
press Canvas/AvatarChoice/Avatar3
press Canvas/AvatarChoice/Cancel
until view Profile
press Canvas/Profile/ChangeAvatar
until view AvatarChoice
press Canvas/AvatarChoice/Avatar2
press Canvas/AvatarChoice/Save
until popup MissionWin
expect Миссия «Свой аватар» выполнена!
popup hide
wait 0.5
dump
quit
)");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(PrefsOf(run.trace, "Username"), (std::vector<json>{"Маша"}));
  // Avatar3 was pressed before the cancel, so a store at the press would give {3, 2} here.
  EXPECT_EQ(PrefsOf(run.trace, "AvatarKey"), (std::vector<json>{2})) << "only the save stores the choice";
  EXPECT_EQ(PrefsOf(run.trace, "AvatarEdit"), (std::vector<json>{1}));
  EXPECT_TRUE(e2e::Has(run.trace, "analytics", "Android_AvatarEdit 1"));

  std::vector<json> screens = e2e::All(run.trace, "screen");
  // The script dumps twice, and the indexing below relies on exactly that; the assertion ends the
  // test before a missing record could be read.
  ASSERT_EQ(screens.size(), 2u);
  // Control reads only the last dump, so this lookup takes the screen to search.
  auto at = [&](const json& screen, const std::string& path) -> json {
    for (auto& c : screen["controls"])
      if (c.value("path", "") == path) return c;
    return nullptr;
  };
  const json before = screens[0], after = screens[1];
  // The profile shows the account's name here, while the greeting uses the name typed into the
  // form.
  EXPECT_EQ(at(before, "Canvas/Profile/Name").value("text", ""), "ivan_petrov");
  EXPECT_EQ(at(before, "Canvas/Profile/Badge").value("sprite", ""), "sprites/badges/level1.png")
      << "a new account's level 1 shows the second badge";
  EXPECT_EQ(at(before, "Canvas/Profile/Card").value("text", ""), "Введите номер тамрел-карты");
  EXPECT_TRUE(at(before, "Canvas/Profile/Card").value("interactable", false));
  EXPECT_EQ(at(before, "Canvas/Profile/Avatar").value("sprite", ""), "sprites/profile/avatar1.png")
      << "the default avatar before any choice";
  EXPECT_EQ(at(after, "Canvas/Profile/Avatar").value("sprite", ""), "sprites/profile/avatar2.png");
}

TEST_F(ProfileEndToEnd, ACardNumberReplacesThePromptWithTheMaskedNumber) {
  RunResult run = RunScript(std::string(e2e::kSignUp) + R"(event Open_Profile
until view UsernameForm
type Canvas/UsernameForm/Name Маша
press Canvas/UsernameForm/Confirm
until view Profile
expect Введите номер тамрел-карты
press Canvas/Profile/Card
until view CardForm
type Canvas/CardForm/Number 12345678
press Canvas/CardForm/Confirm
until view Profile
expect 1234 5678
wait 0.5
dump
quit
)");
  ASSERT_EQ(run.code, 0) << run.err;
  std::vector<json> puts;
  for (auto& r : e2e::Requests(run.trace, "/api/users/current"))
    if (r.value("method", "") == "PUT") puts.push_back(r);
  // The count covers the whole run, so confirming the name form must not send a PUT either.
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_EQ(puts[0].value("status", 0), 200);
  const json card = Control(run.trace, "Canvas/Profile/Card");
  ASSERT_FALSE(card.is_null());
  // The default "x" makes a control without a text field fail instead of passing as empty.
  EXPECT_EQ(card.value("text", "x"), "") << "the prompt goes once the profile has a number";
  EXPECT_FALSE(card.value("interactable", true));
  // rfind from position 0 is a prefix test: the typed 12345678 must come first, in groups of four,
  // and whatever follows it is left open.
  EXPECT_EQ(Control(run.trace, "Canvas/Profile/CardNumber").value("text", "").rfind("1234 5678", 0), 0u);
}

}  // namespace

// The profile's values: data fetchers, the status badge, the card field and the greeting.
#include <gtest/gtest.h>

#include "app/profile/account_status_fetch.h"
#include "app/profile/fetch_card.h"
#include "app/profile/fetch_player_name.h"
#include "app/profile/user_information_fetcher.h"
#include "platform/engine/game_object.h"
#include "tests/app/account/account_test_kit.h"

using namespace TesmarGroup::DataFetcher::UserInformation;

namespace {

class ProfileValuesTest : public accounttest::AccountFixture {
 protected:
  // The account is signed in fully before each test, since the badge and the card depend on the
  // status; tests that need another status change it themselves.
  ProfileValuesTest() {
    account = StartAccount();
    account->SetAccountStatus(AccountStatus::Authorize);
  }

  // Fills in the card number by replacing the empty field in the kit's JSON. That exact text must
  // occur there: otherwise find returns npos and replace throws std::out_of_range.
  std::string UserWithCard(int level, const std::string& card) {
    std::string json = accounttest::UserJson(level);
    const std::string empty = R"("cardNo":"")";
    json.replace(json.find(empty), empty.size(), R"("cardNo":")" + card + "\"");
    return json;
  }

  template <class F>
  F* Make(const std::string& property) {
    // Returns the fetcher on an inactive object with its property already named, so nothing is
    // emitted until the test has added its listeners and activates it.
    auto* object = engine::GameObject::Create("Fetcher");
    object->SetActive(false);
    F* fetcher = object->AddComponent<F>();
    fetcher->property = property;
    return fetcher;
  }

  Account* account = nullptr;
};

TEST_F(ProfileValuesTest, FetchersEmitTheNamedMemberOnEveryProfileChangeWhileEnabled) {
  auto* level = Make<IntFetcher>("Level");
  auto* lower = Make<IntFetcher>("level");  // names compare exactly
  auto* name = Make<StringFetcher>("Username");
  auto* wrongType = Make<StringFetcher>("Level");
  auto* floats = Make<FloatFetcher>("Level");
  std::vector<int> levels, lowers;
  std::vector<std::string> names, wrong;
  int floatCalls = 0;
  level->onValueFetched.AddListener([&](int v) { levels.push_back(v); });
  lower->onValueFetched.AddListener([&](int v) { lowers.push_back(v); });
  name->onValueFetched.AddListener([&](std::string v) { names.push_back(v); });
  wrongType->onValueFetched.AddListener([&](std::string v) { wrong.push_back(v); });
  floats->onValueFetched.AddListener([&](float) { ++floatCalls; });
  std::vector<int> codeListener;
  // A second way to listen, from code and by subscription id; it has to receive the same values as
  // the onValueFetched event.
  const int id = level->OnValueChanged.Subscribe([&](int v) { codeListener.push_back(v); });

  // Level 3 arrives while all five fetchers are inactive. It is emitted later, when they are
  // activated, because enabling a fetcher sends the current value.
  account->UpdateInformation(accounttest::UserJson(3));
  EXPECT_TRUE(levels.empty()) << "a disabled fetcher is silent";
  for (auto* c : std::vector<engine::Component*>{level, lower, name, wrongType, floats})
    c->gameObject()->SetActive(true);
  account->UpdateInformation(accounttest::UserJson(4, 5, "masha"));
  // From here neither listener may see level 5: the code listener has been removed and the fetcher
  // is disabled. That leaves 3 from enabling and 4 from the change, while the name fetcher stays
  // on and also gets the third name.
  level->OnValueChanged.Unsubscribe(id);
  level->gameObject()->SetActive(false);
  account->UpdateInformation(accounttest::UserJson(5));

  EXPECT_EQ(levels, (std::vector<int>{3, 4}));
  EXPECT_EQ(codeListener, (std::vector<int>{3, 4}));
  EXPECT_TRUE(lowers.empty());
  EXPECT_EQ(names, (std::vector<std::string>{"ivan", "masha", "ivan"}));
  EXPECT_TRUE(wrong.empty()) << "a member of another type is not named";
  EXPECT_EQ(floatCalls, 0);
  // PropertyNames offers only members of the fetcher's own type, so these counts change whenever
  // the profile gains or loses an int or string member. There is no float member, which is why the
  // float fetcher stays silent.
  EXPECT_EQ(level->PropertyNames().size(), 8u);
  EXPECT_EQ(name->PropertyNames().size(), 6u);
  EXPECT_TRUE(floats->PropertyNames().empty());
}

TEST_F(ProfileValuesTest, TheBadgeShowsOnePicturePerLevelUpToTheFifthAndSurvivesShortLists) {
  // The level is clamped to the pictures available: 7 of 5 gives the last index 4, 4 of 3 gives 2,
  // and -2 gives 0. With no pictures the result is -1, which must not be used as an index.
  EXPECT_EQ(AccountStatusFetch::SpriteIndex(0, 5), 0);
  EXPECT_EQ(AccountStatusFetch::SpriteIndex(7, 5), 4);
  EXPECT_EQ(AccountStatusFetch::SpriteIndex(-2, 5), 0);
  EXPECT_EQ(AccountStatusFetch::SpriteIndex(4, 3), 2);
  EXPECT_EQ(AccountStatusFetch::SpriteIndex(1, 0), -1);

  auto* object = engine::GameObject::Create("Badge");
  object->SetActive(false);
  auto* badge = object->AddComponent<AccountStatusFetch>();
  badge->image = engine::Handle<engine::Image>(object->AddComponent<engine::Image>());
  for (int i = 0; i < 5; ++i)
    badge->accountStatusSprites.push_back(engine::MakeSprite("level" + std::to_string(i), 1, 1));
  // Level 7 is set before the badge is active, so "level4" comes from enabling it and not from a
  // profile change.
  account->UpdateInformation(accounttest::UserJson(7));
  object->SetActive(true);
  EXPECT_EQ(badge->image->sprite->name, "level4");
  account->UpdateInformation(accounttest::UserJson(0));
  EXPECT_EQ(badge->image->sprite->name, "level0") << "a profile change while enabled";

  badge->accountStatusSprites.clear();
  account->UpdateInformation(accounttest::UserJson(2));
  EXPECT_EQ(badge->image->sprite->name, "level0") << "an empty list leaves the picture";
  account->SetAccountStatus(AccountStatus::NonAuthorize);
  // The list has a picture again, so the signed-out status is the only thing left that can keep
  // UpdateStatus from replacing "level0".
  badge->accountStatusSprites.push_back(engine::MakeSprite("other", 1, 1));
  badge->UpdateStatus();
  EXPECT_EQ(badge->image->sprite->name, "level0") << "nothing while signed out";
}

TEST_F(ProfileValuesTest, TheCardPromptsUntilTheProfileHasANumberThenShowsItMasked) {
  auto* object = engine::GameObject::Create("Card");
  object->SetActive(false);
  auto* card = object->AddComponent<FetchCard>();
  card->cardBtn = engine::Handle<engine::Button>(object->AddComponent<engine::Button>());
  card->cardText =
      engine::Handle<engine::Text>(engine::GameObject::Create("Text", object)->AddComponent<engine::Text>());
  // The masked number has a text of its own on a child object, apart from the prompt, so one can
  // be emptied while the other is filled.
  auto* masked = engine::GameObject::Create("Number", object);
  masked->AddComponent<engine::Text>();
  auto* mask = masked->AddComponent<TextMask>();
  // Eight places and a space turn 12345678 into "1234 5678".
  mask->mask = "???? ????";
  card->cardTextMask = engine::Handle<TextMask>(mask);
  // Starts switched off, so the next check passes only if enabling the card turns the button on.
  card->cardBtn->interactable = false;
  object->SetActive(true);
  EXPECT_TRUE(card->cardBtn->interactable);
  EXPECT_EQ(card->cardText->text, "Введите номер тамрел-карты");

  object->SetActive(false);  // a hidden card still follows the profile
  account->UpdateInformation(UserWithCard(1, "12345678"));
  EXPECT_FALSE(card->cardBtn->interactable);
  EXPECT_EQ(card->cardText->text, "");
  EXPECT_EQ(masked->GetComponent<engine::Text>()->text, "1234 5678");

  // The profile loses its number again, which would bring the prompt back for a fully signed-in
  // account; under this status the button stays as it was.
  account->SetAccountStatus(AccountStatus::NonConfirmedAuthorize);
  account->UpdateInformation(accounttest::UserJson(1));
  EXPECT_FALSE(card->cardBtn->interactable) << "only a fully signed-in account changes the card";

  engine::Object::Destroy(object);
  // The step lets the destruction take effect before the next profile change is sent.
  tw.Step();
  account->UpdateInformation(accounttest::UserJson(1));  // a destroyed card is not called
}

TEST_F(ProfileValuesTest, TheGreetingAsksForANameOnceAndFollowsTheNameForm) {
  std::vector<std::string> events;
  // Subscribed before the greeting is activated, because the request for a name is sent while it
  // is being enabled.
  ui::GameEvents::Sent().Subscribe([&](const std::string& e) { events.push_back(e); });
  auto* greeting = engine::GameObject::Create("Greeting");
  greeting->SetActive(false);
  auto* name = greeting->AddComponent<FetchPlayerName>();
  name->text = engine::Handle<engine::Text>(greeting->AddComponent<engine::Text>());
  auto* form = engine::GameObject::Create("Form");
  auto* input = form->AddComponent<engine::InputField>();
  // The same component plays both parts: with a text it shows the greeting, with an input field it
  // stores the name. The form's instance has no text and therefore sends no request of its own.
  auto* setter = form->AddComponent<FetchPlayerName>();
  setter->inputField = engine::Handle<engine::InputField>(input);

  greeting->SetActive(true);
  EXPECT_EQ(events, (std::vector<std::string>{"EnterUsername"}));
  EXPECT_EQ(name->text->text, "");
  input->SetTextWithEvent("Маша");
  // SetUsername stores what the field holds and also reaches the other, still active instance,
  // which redraws without being enabled again.
  setter->SetUsername();
  EXPECT_EQ(engine::PlayerPrefs::GetString("Username"), "Маша");
  EXPECT_EQ(name->text->text, "ПРИВЕТ, Маша!") << "the greeting still shown follows the form";
  EXPECT_EQ(events.size(), 1u) << "the form itself has no greeting and asks nothing";
}

}  // namespace

#include <gtest/gtest.h>

#include <string>

#include "app/account/screens/license_checkbox.h"
#include "app/account/screens/show_pass.h"
#include "app/account/screens/text_checker.h"
#include "app/account/screens/validate_email.h"
#include "platform/engine/game_object.h"
#include "tests/support/world/test_world.h"

using engine::GameObject;
using engine::InputField;

namespace {

TEST(ValidateEmailTest, FindsAnAddressAnywhereWithLatinOrCyrillicDomains) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"ivan.petrov@mail.ru", true},
      {"IVAN_P-1@Example.COM", true},
      {"ivan@почта.рф", true},
      {"ivan@ПОЧТА.РФ", true},  // case folding covers Cyrillic capitals
      {"user@домен.сайт.онлайн", true},
      {"напишите мне на ivan@mail.ru пожалуйста", true},  // not anchored
      {"ivan@mailru", false},                             // no dot after the at sign
      {"ivan@.ru", false},
      {"ivan@m.ru", false},  // a domain label needs two characters
      {"@mail.ru", false},
      {"иван@mail.ru", false},  // the local part is Latin only
      {"ivan@mail.r", false},   // top-level part of one letter
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ValidateEmail::IsValid(c.text), c.valid) << c.text;
}

class InputAidsTest : public ::testing::Test {
 protected:
  InputAidsTest() { tw.LoadEmptyScene(); }

  // Built inactive and woken after the fields are set, like a design-time object.
  GameObject* Inactive(const char* name) {
    GameObject* go = GameObject::Create(name);
    go->SetActive(false);
    return go;
  }

  testkit::TestWorld tw;
};

TEST_F(InputAidsTest, TextCheckerDropsSpacesAndCutsToSixteenCharacters) {
  GameObject* go = Inactive("Name");
  auto* field = go->AddComponent<InputField>();
  auto* checker = go->AddComponent<TextChecker>();
  field->onValueChanged.AddListener([checker](const std::string& t) { checker->Check(t); });
  go->SetActive(true);

  struct Case {
    std::string typed;
    std::string kept;
  } cases[] = {
      {"abcd efgh ijkl mnop qrst", "abcdefghijklmnop"},  // 24 characters, four spaces
      {"0123456789abcdef", "0123456789abcdef"},          // 16 without spaces stays
      {"  пётр  иванов  ", "пётриванов"},
      {"абвгдеёжзийклмнопрст", "абвгдеёжзийклмно"},  // counted in characters, not bytes
  };
  for (const auto& c : cases) {
    field->SetTextWithEvent(c.typed);
    EXPECT_EQ(field->text(), c.kept) << c.typed;
  }

  // The text it produced last is its own echo and is not written again.
  field->SetTextWithEvent("ab cd");
  ASSERT_EQ(field->text(), "abcd");
  field->SetTextWithoutNotify("zz");
  checker->Check("abcd");
  EXPECT_EQ(field->text(), "zz");
  checker->Check("a b");
  EXPECT_EQ(field->text(), "ab");
}

TEST_F(InputAidsTest, ShowPassAppliesTheToggleAtCreationAndRefocusesOnEveryChange) {
  auto showSprite = engine::MakeSprite("show", 10, 10);
  auto disableSprite = engine::MakeSprite("disable", 10, 10);
  GameObject* fieldObject = GameObject::Create("Password");
  auto* field = fieldObject->AddComponent<InputField>();
  GameObject* iconObject = GameObject::Create("Eye");
  auto* icon = iconObject->AddComponent<engine::Image>();

  GameObject* go = Inactive("Toggle");
  auto* toggle = go->AddComponent<engine::Toggle>();
  auto* pass = go->AddComponent<ShowPass>();
  pass->input = field;
  pass->image = icon;
  pass->show = showSprite;
  pass->disable = disableSprite;
  toggle->onValueChanged.AddListener([pass](bool) { pass->TonglePass(); });
  go->SetActive(true);

  // Created with the toggle off: the text is hidden and the icon offers to show it.
  EXPECT_TRUE(field->isPassword());
  EXPECT_EQ(icon->sprite, showSprite);

  field->SetTextWithoutNotify("secret1");
  field->DeactivateInputField();
  toggle->Click();
  EXPECT_EQ(field->contentType, InputField::ContentType::Standard);
  EXPECT_EQ(field->displayText(), "secret1");
  EXPECT_EQ(icon->sprite, disableSprite);
  EXPECT_TRUE(field->isFocused());

  field->DeactivateInputField();
  toggle->Click();
  EXPECT_EQ(field->contentType, InputField::ContentType::Password);
  EXPECT_EQ(field->displayText(), "*******");
  EXPECT_EQ(icon->sprite, showSprite);
  EXPECT_TRUE(field->isFocused());
}

TEST_F(InputAidsTest, LicenseCheckboxFiresOneEventPerState) {
  GameObject* go = GameObject::Create("Terms");
  auto* box = go->AddComponent<LicenseCheckbox>();
  std::string fired;
  box->OnCheck.AddListener([&] { fired += "check "; });
  box->OnNoCheck.AddListener([&] { fired += "nocheck "; });
  box->ValidateCheckbox(true);
  box->ValidateCheckbox(false);
  box->ValidateCheckbox(true);
  EXPECT_EQ(fired, "check nocheck check ");
}

}  // namespace

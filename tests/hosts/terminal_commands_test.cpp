// What a person's line means at the terminal: numbers of the shown controls, what the history
// keeps of it, and what Tab offers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/companion/command_completion.h"
#include "hosts/companion/screen_numbering.h"
#include "hosts/companion/terminal_ui.h"
#include "platform/engine.h"
#include "platform/ui_views.h"
#include "tests/support/world/test_world.h"

namespace {

using companion::ScreenControl;
using companion::ScreenControls;
using Kind = ScreenControl::Kind;

// The screen shared by the numbering, history and completion tests. A control's number is its
// index plus one, so Username is 1 and OK is 5; the last member marks a secret field. Inserting a
// control in the middle shifts the numbers used in the cases below.
const ScreenControls kLogin = {
    {Kind::Field, "Canvas/Login/Username", false},
    {Kind::Field, "Canvas/Login/Password", true},
    {Kind::Toggle, "Canvas/Login/ShowPassword", false},
    {Kind::Button, "Canvas/Login/SignIn", false},
    {Kind::Button, "PopupCanvas/TextOkeyPopup/Container/Buttons/OK", false},
};

// Only the first argument of `press` and `type` is taken as a number, and the spaces around it
// survive. On an error the line comes back unchanged and the reason goes to `error`.
TEST(ScreenNumbering, NumbersBecomePathsOfTheRightKind) {
  struct Case {
    std::string line, resolved, error;
  };
  // 0 and 6 lie just outside the valid 1..5. The long row of nines does not fit a signed 64-bit
  // integer, yet it must be refused with its digits as typed and must not wrap round to some valid
  // number.
  const std::vector<Case> cases = {
      {"press 4", "press Canvas/Login/SignIn", ""},
      {"press 3", "press Canvas/Login/ShowPassword", ""},
      {"  press   5  ", "  press   PopupCanvas/TextOkeyPopup/Container/Buttons/OK  ", ""},
      {"type 1 ivan petrov", "type Canvas/Login/Username ivan petrov", ""},
      {"type 1", "type Canvas/Login/Username", ""},
      {"type 2  two  spaces", "type Canvas/Login/Password  two  spaces", ""},
      // Paths, other commands and words that are not whole numbers stay as typed.
      {"press Canvas/Login/SignIn", "press Canvas/Login/SignIn", ""},
      {"press 4x", "press 4x", ""},
      {"wait 3", "wait 3", ""},
      {"scan 2", "scan 2", ""},
      {"press", "press", ""},
      {"press 0", "press 0", "no control number 0 on the screen"},
      {"press 6", "press 6", "no control number 6 on the screen"},
      {"press 99999999999999999999", "press 99999999999999999999",
       "no control number 99999999999999999999 on the screen"},
      {"press 1", "press 1", "control 1 is an input field: type 1 TEXT"},
      {"type 4 text", "type 4 text", "control 4 is not an input field"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a message left by one line cannot pass for the result of the next.
    std::string error;
    EXPECT_EQ(companion::ResolveNumbers(c.line, kLogin, error), c.resolved) << c.line;
    EXPECT_EQ(error, c.error) << c.line;
  }
  std::string error;
  // With no controls on the screen even 1 is out of range.
  EXPECT_EQ(companion::ResolveNumbers("press 1", {}, error), "press 1");
  EXPECT_EQ(error, "no control number 1 on the screen");
}

// The text after a `type` target is kept only if the target is known to be a field that is not
// secret; otherwise the entry ends after the target and one space. The number itself stays as
// typed and is not turned into a path.
TEST(ScreenNumbering, HistoryNeverKeepsTheTextOfASecretField) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"type 1 ivan", "type 1 ivan"},
      {"type Canvas/Login/Username ivan", "type Canvas/Login/Username ivan"},
      {"type 2 Zv3zda-42", "type 2 "},
      {"type   Canvas/Login/Password  Zv3zda 42", "type   Canvas/Login/Password "},
      // Not on the screen, or not a field: nothing says the text is harmless.
      {"type Canvas/RestorePassword/PasswordConfirm Zv3zda-42", "type Canvas/RestorePassword/PasswordConfirm "},
      {"type 9 Zv3zda-42", "type 9 "},
      {"type 4 Zv3zda-42", "type 4 "},
      {"press 2", "press 2"},
      {"event Zv3zda", "event Zv3zda"},
      {"type", "type"},
  };
  for (const auto& [line, kept] : cases) EXPECT_EQ(companion::HistoryEntry(line, kLogin), kept) << line;
}

TEST(CommandCompletion, CommandsThenPathsOfTheShownControls) {
  using V = std::vector<std::string>;
  // `before` is the line up to the word being completed and `word` is the part of it typed so far;
  // the candidates depend on both.
  auto complete = [](std::string_view before, std::string_view word) {
    return companion::CompletionCandidates(before, word, kLogin);
  };
  EXPECT_EQ(complete("", "p"), (V{"permission", "popup", "press"}));
  // Leading spaces alone do not make a first word, so commands are still offered.
  EXPECT_EQ(complete("  ", "qu"), (V{"quit"}));
  EXPECT_EQ(complete("", "").size(), companion::CommandNames().size());
  EXPECT_TRUE(complete("", "x").empty());
  // press offers what can be pressed, type what can be typed into.
  EXPECT_EQ(complete("press ", "Canvas/Login/S"), (V{"Canvas/Login/ShowPassword", "Canvas/Login/SignIn"}));
  // Paths come in the order of the screen, and a toggle counts as something to press; the two
  // fields are left out.
  EXPECT_EQ(complete("press ", ""),
            (V{"Canvas/Login/ShowPassword", "Canvas/Login/SignIn", "PopupCanvas/TextOkeyPopup/Container/Buttons/OK"}));
  // The secret field is offered too: its path gives nothing of its text away.
  EXPECT_EQ(complete("type  ", "Canvas/"), (V{"Canvas/Login/Username", "Canvas/Login/Password"}));
  EXPECT_EQ(complete("popup ", ""), (V{"hide"}));
  EXPECT_EQ(complete("until ", "s"), (V{"scene", "status"}));
  // The text after a path is the user's own.
  EXPECT_TRUE(complete("type Canvas/Login/Username ", "").empty());
  // `wait` is followed by a number, for which there is nothing to suggest.
  EXPECT_TRUE(complete("wait ", "").empty());
}

// The numbers on the screen and the controls behind them come from one pass over the views.
TEST(TerminalScreen, ListsShownControlsWithTheNumbersTheyResolveTo) {
  testkit::TestWorld tw;
  tw.LoadEmptyScene();
  auto* canvas = engine::GameObject::Create("Canvas");
  auto* viewObject = engine::GameObject::Create("Login", canvas);
  // The subtree is built switched off and activated at the end, so whatever activation sets going
  // finds the category, the name and the labels in place.
  viewObject->SetActive(false);
  viewObject->AddComponent<engine::CanvasGroup>();
  auto* view = viewObject->AddComponent<ui::UIView>();
  view->viewCategory = "Main";
  view->viewName = "Login";
  auto label = [](engine::GameObject* parent, const char* name, const char* text) {
    engine::GameObject::Create(name, parent)->AddComponent<engine::Text>()->text = text;
  };
  // Plain text is no control: it takes no number, and Username below is still 1.
  label(viewObject, "Title", "Вход");
  auto* user = engine::GameObject::Create("Username", viewObject);
  user->AddComponent<engine::InputField>()->SetTextWithEvent("ivan");
  label(user, "Placeholder", "Имя пользователя");
  auto* password = engine::GameObject::Create("Password", viewObject);
  auto* passwordField = password->AddComponent<engine::InputField>();
  // This content type is what makes the control secret, and so what keeps its text out of the
  // history further down.
  passwordField->contentType = engine::InputField::ContentType::Password;
  label(password, "Placeholder", "Пароль");
  auto* hidden = engine::GameObject::Create("Hidden", viewObject);
  hidden->AddComponent<engine::Button>();
  // Created ahead of SignIn on purpose for the count: if an inactive button took a number, SignIn
  // would become 4 and not 3.
  hidden->SetActive(false);
  auto* signIn = engine::GameObject::Create("SignIn", viewObject);
  // A button that cannot be pressed now still keeps its place and number; only its line in the
  // text is marked.
  signIn->AddComponent<engine::Button>()->interactable = false;
  label(signIn, "Text", "Войти");
  auto* remember = engine::GameObject::Create("Remember", viewObject);
  remember->AddComponent<engine::Toggle>();
  label(remember, "Text", "Запомнить");
  viewObject->SetActive(true);
  tw.Step(2);

  const companion::Screen screen = companion::TerminalUi::Capture();
  // Username, Password, SignIn and Remember. It has to be an ASSERT, since the loop below indexes
  // the list and would run past the end of a shorter one.
  ASSERT_EQ(screen.controls.size(), 4u) << screen.text;
  const std::vector<std::pair<Kind, std::string>> expected = {{Kind::Field, "Canvas/Login/Username"},
                                                              {Kind::Field, "Canvas/Login/Password"},
                                                              {Kind::Button, "Canvas/Login/SignIn"},
                                                              {Kind::Toggle, "Canvas/Login/Remember"}};
  // The order is that of the objects under the view, and the numbers printed in the text follow
  // it, starting at 1.
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(screen.controls[i].kind, expected[i].first) << i;
    EXPECT_EQ(screen.controls[i].path, expected[i].second) << i;
  }
  EXPECT_FALSE(screen.controls[0].secret);
  EXPECT_TRUE(screen.controls[1].secret);
  EXPECT_NE(screen.text.find("=== Main/Login ==="), std::string::npos) << screen.text;
  // A field is described by its Placeholder child, with the current value in quotes after it, and
  // not by the name of its object.
  EXPECT_NE(screen.text.find("  1) Имя пользователя: «ivan»   Canvas/Login/Username\n"), std::string::npos)
      << screen.text;
  EXPECT_NE(screen.text.find("  3) [Войти] (недоступна)   Canvas/Login/SignIn\n"), std::string::npos) << screen.text;
  EXPECT_NE(screen.text.find("  4) [ ] Запомнить   Canvas/Login/Remember\n"), std::string::npos) << screen.text;
  EXPECT_EQ(screen.text.find("Hidden"), std::string::npos) << screen.text;

  std::string error;
  // Here the captured list takes the place of kLogin: 2 leads to the Password path, and the secret
  // flag found by the capture cuts the text from the history entry.
  EXPECT_EQ(companion::ResolveNumbers("type 2 x", screen.controls, error), "type Canvas/Login/Password x");
  EXPECT_EQ(companion::HistoryEntry("type 2 x", screen.controls), "type 2 ");
}

}  // namespace

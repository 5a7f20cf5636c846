/*
 * Exercises UI controls and the animator through their methods, without drawing. Each test adds
 * components to one shared object, records events through listeners and compares the record with
 * the changes that should have been reported. The animator's clock moves when the test steps the
 * world.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/animator.h"
#include "platform/engine/ui_controls.h"
#include "tests/support/world/test_world.h"

using namespace engine;

namespace {

class ControlsTest : public ::testing::Test {
 protected:
  // Members are built in order, so the world exists before the object is created in it.
  testkit::TestWorld w;
  GameObject* go = GameObject::Create("Panel");
};

TEST_F(ControlsTest, ButtonFiresOnlyWhenItCanBePressed) {
  auto* b = go->AddComponent<Button>();
  int clicks = 0;
  b->onClick.AddListener([&] { ++clicks; });
  EXPECT_TRUE(b->Click());
  b->interactable = false;
  EXPECT_FALSE(b->Click());
  b->interactable = true;
  go->SetActive(false);
  EXPECT_FALSE(b->Click());
  EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, InputFieldNotifiesChangesLimitsCharactersAndHidesPasswords) {
  auto* f = go->AddComponent<InputField>();
  std::vector<std::string> changed, ended;
  f->onValueChanged.AddListener([&](const std::string& s) { changed.push_back(s); });
  f->onEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });
  f->SetTextWithEvent("abc");
  f->SetTextWithEvent("abc");  // unchanged: no event
  f->SetTextWithoutNotify("quiet");
  EXPECT_EQ(f->text(), "quiet");
  f->characterLimit = 3;
  // The limit counts characters, not bytes: each of these letters takes two bytes in UTF-8. The
  // event carries the text as cut, not as given.
  f->SetTextWithEvent("пароль");  // three characters, six bytes kept
  EXPECT_EQ(f->text(), "пар");
  f->contentType = InputField::ContentType::Password;
  EXPECT_EQ(f->displayText(), "***");
  f->ActivateInputField();
  f->EndEdit();
  EXPECT_FALSE(f->isFocused());
  EXPECT_EQ(changed, (std::vector<std::string>{"abc", "пар"}));
  EXPECT_EQ(ended, (std::vector<std::string>{"пар"}));
}

TEST_F(ControlsTest, ToggleSliderAndScrollReportOnlyRealChanges) {
  auto* t = go->AddComponent<Toggle>();
  auto* s = go->AddComponent<Slider>();
  auto* r = go->AddComponent<ScrollRect>();
  std::vector<bool> toggles;
  std::vector<float> values;
  int scrolls = 0;
  t->onValueChanged.AddListener([&](bool v) { toggles.push_back(v); });
  s->onValueChanged.AddListener([&](float v) { values.push_back(v); });
  r->onValueChanged.AddListener([&](Vector2) { ++scrolls; });

  // From off, the first click turns it on and reports true. Setting true again changes nothing,
  // the silent reset is not reported, and the second click reports true once more.
  t->Click();
  t->set_isOn(true);
  t->SetIsOnWithoutNotify(false);
  t->Click();
  EXPECT_EQ(toggles, (std::vector<bool>{true, true}));

  s->set_maxValue(10);
  // 12 is clamped to 10 and reported as 10, so setting 10 next is no change. With whole numbers
  // on, 2.4 becomes 2, which is 2 / 10 = 0.2 of the range.
  s->set_value(12);  // clamped
  s->set_value(10);  // no change
  s->wholeNumbers = true;
  s->set_value(2.4f);
  EXPECT_EQ(values, (std::vector<float>{10, 2}));
  EXPECT_FLOAT_EQ(s->normalizedValue(), 0.2f);

  r->set_verticalNormalizedPosition(1);  // already at the top
  r->set_verticalNormalizedPosition(-3);
  EXPECT_EQ(r->normalizedPosition(), (Vector2{0, 0}));
  EXPECT_EQ(scrolls, 1);
}

TEST_F(ControlsTest, AnimatorKeepsParametersByKindAndConsumesTriggers) {
  auto* a = go->AddComponent<Animator>();
  a->SetBool("Open", true);
  a->SetInteger("Stage", 3);
  a->SetFloat("Speed", 0.5f);
  a->SetTrigger("Jump");
  EXPECT_TRUE(a->GetBool("Open"));
  EXPECT_EQ(a->GetInteger("Stage"), 3);
  EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0.5f);
  EXPECT_FALSE(a->GetBool("Missing"));
  // Reading a trigger this way clears it, so the second call finds nothing. ResetTrigger clears it
  // without reporting that it was set.
  EXPECT_TRUE(a->ConsumeTrigger("Jump"));
  EXPECT_FALSE(a->ConsumeTrigger("Jump"));
  a->SetTrigger("Jump");
  a->ResetTrigger("Jump");
  EXPECT_FALSE(a->GetTrigger("Jump"));
  EXPECT_EQ(a->parameterType("Stage"), Animator::ParameterType::Int);
}

TEST_F(ControlsTest, AnimatorStateTimeRunsAtItsSpeedAndRestartsOnPlay) {
  auto* a = go->AddComponent<Animator>();
  w.Step(3);
  EXPECT_EQ(a->currentStateName(), "");
  EXPECT_EQ(a->stateTime(), 0);  // no state: no time
  a->SetStateLength("Run", 0.5f);
  a->Play("Run");
  // Six steps of 1/60 s make 0.1 s, a fifth of the state's 0.5 s. Later, three steps at speed 2
  // add another 0.1 s.
  w.Step(6);
  EXPECT_TRUE(a->IsInState("Run"));
  EXPECT_NEAR(a->stateTime(), 0.1, 1e-6);
  EXPECT_NEAR(a->normalizedTime(), 0.2, 1e-6);
  a->speed = 0;  // paused where it is
  w.Step(6);
  EXPECT_NEAR(a->stateTime(), 0.1, 1e-6);
  a->speed = 2;
  w.Step(3);
  EXPECT_NEAR(a->stateTime(), 0.2, 1e-6);
  a->Play("Hit", 0.5f);  // a state of no given length lasts a second
  EXPECT_EQ(a->currentStateName(), "Hit");
  EXPECT_NEAR(a->stateTime(), 0.5, 1e-6);
}

}  // namespace

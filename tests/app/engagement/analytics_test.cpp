/*
 * Checks which analytics events reach the recorder, under which names, and when none should. The
 * first test calls AnalyticsEventManager directly; the button tests go through
 * AnalyticButtonTrigger, which listens to the Button on its own object and whose events carry the
 * same platform prefix. The last test covers the dynamic link singleton and sends no events.
 */
#include <gtest/gtest.h>

#include "app/engagement/analytic_button_trigger.h"
#include "app/engagement/catch_dynamic_links.h"
#include "app/shared/analytics_event_manager.h"
#include "platform/engine/game_object.h"
#include "tests/app/engagement/engagement_kit.h"

using TesmarGroup::Analytics::AnalyticButtonTrigger;
using TesmarGroup::Analytics::AnalyticsEventManager;

namespace {

class AnalyticsTest : public engagementtest::DevicesFixture {};

// The manager sends an empty name as the bare prefix. The parameter's value doesn't fit in 32
// bits, so it also shows that nothing narrows it on the way.
TEST_F(AnalyticsTest, PlainEventsGetThePlatformPrefixEventsWithAParameterDoNot) {
  AnalyticsEventManager::SendAnalyticsEvent("User_Login");
  AnalyticsEventManager::SendAnalyticsEvent("");
  AnalyticsEventManager::SendAnalyticsEventWitchParametrs("Level_End", "score", 1234567890123);

  auto events = recorder.events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].name, "Android_User_Login");
  EXPECT_FALSE(events[0].parameter.has_value());
  EXPECT_EQ(events[1].name, "Android_");
  EXPECT_EQ(events[2].name, "Level_End");
  ASSERT_TRUE(events[2].parameter.has_value());
  EXPECT_EQ(events[2].parameter->name, "score");
  EXPECT_EQ(events[2].parameter->value, 1234567890123);
  EXPECT_TRUE(log.Contains("Analytic trigger: Level_End"));
  EXPECT_FALSE(log.Contains("Analytic trigger: User_Login"));
}

TEST_F(AnalyticsTest, ButtonSendsItsEventOnEveryClickAndFallsSilentWhenDestroyed) {
  auto* object = engine::GameObject::Create("Btn");
  auto* button = object->AddComponent<engine::Button>();
  int otherClicks = 0;
  button->onClick.AddListener([&] { ++otherClicks; });
  auto* trigger = object->AddComponent<AnalyticButtonTrigger>();
  // Set after AddComponent and changed again below, so the trigger has to read the name at each
  // click.
  trigger->analyticEvent = "Btn_Open_Tales";

  EXPECT_TRUE(button->Click());
  EXPECT_TRUE(button->Click());
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"Android_Btn_Open_Tales", "Android_Btn_Open_Tales"}));

  trigger->analyticEvent.clear();
  button->Click();
  EXPECT_EQ(recorder.events().size(), 2u) << "an empty name sends nothing";

  // A name is set again so that the silence after Destroy can't come from an empty one. The four
  // clicks in all (two, one, one) still reach the other listener.
  trigger->analyticEvent = "Btn_Again";
  engine::Object::Destroy(trigger);
  tw.Step();
  EXPECT_EQ(object->GetComponent<AnalyticButtonTrigger>(), nullptr);
  button->Click();
  EXPECT_EQ(recorder.events().size(), 2u);
  EXPECT_EQ(otherClicks, 4) << "the button's other listeners stay";
}

TEST_F(AnalyticsTest, TriggerWithoutAButtonDoesNothing) {
  auto* object = engine::GameObject::Create("NoButton");
  auto* trigger = object->AddComponent<AnalyticButtonTrigger>();
  trigger->analyticEvent = "X";
  // The steps before and after Destroy give the trigger's start and teardown a chance to run with
  // no Button present.
  tw.Step();
  engine::Object::Destroy(object);
  tw.Step();
  EXPECT_TRUE(recorder.events().empty());
}

TEST_F(AnalyticsTest, DynamicLinkCatcherIsASurvivingSingletonWithItsFullName) {
  using TesmarGroup::FirebaseServices::DynamicLink::CatchDynamicLinks;
  auto* catcher = CatchDynamicLinks::Instance();
  ASSERT_NE(catcher, nullptr);
  EXPECT_EQ(catcher->gameObject()->name(), "Singleton of TesmarGroup.FirebaseServices.DynamicLink.CatchDynamicLinks");
  EXPECT_EQ(CatchDynamicLinks::Instance(), catcher);
}

}  // namespace

/*
 * Runs the permission components against a simulated Android device and checks what they ask,
 * show, fire and log. A test grants permissions or scripts the user's answers, calls a component,
 * and where the outcome depends on an answer steps the world so that it can arrive. The results
 * are then read from the device's list of questions and started activities, or from the popups and
 * log lines that the fixture collects. Scripting an answer is not the same as granting: the
 * permission is held only once it has been asked for and frames have passed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/collections/android_request_permission.h"
#include "app/collections/check_permission.h"
#include "app/collections/open_app_settings.h"
#include "app/collections/permissions_ar.h"
#include "app/collections/require_perm_test.h"
#include "platform/android.h"
#include "platform/engine.h"
#include "platform/ui_views.h"
#include "runtime/devices/simulated_android.h"
#include "tests/support/world/test_world.h"

using namespace engine;
using android::PermissionAnswer;
namespace P = android::Permission;
using TesmarGroup::Utiles::AndroidRequestPermission;
using TesmarGroup::Utiles::permissionEnum;

namespace {

class Permissions : public ::testing::Test {
 protected:
  Permissions() {
    tw.LoadEmptyScene();
    android::AndroidServices::Set(&device);
    ui::PopupTemplate popup;
    // The popup test expects this exact name in its record of shown popups.
    popup.name = "PermissionCamera";
    popup.labels = {"Разреши доступ к камере"};
    ui::PopupDatabase::Register(popup);
    _popups = ui::Popups::Notifications().Subscribe([this](const ui::PopupNotification& n) {
      // Notifications of other kinds are dropped, so a popup that shows and later hides counts
      // once.
      if (n.kind == "show") shown.push_back(n.name);
    });
    _log = Debug::AddListener([this](LogLevel, const std::string& text) { lines.push_back(text); });
  }
  // Both callbacks capture this fixture, so they are removed here, before the vectors they write
  // to are destroyed.
  ~Permissions() override {
    ui::Popups::Notifications().Unsubscribe(_popups);
    Debug::RemoveListener(_log);
  }

  testkit::TestWorld tw;
  // Built on the world of tw, so it must stay declared after tw; members are destroyed in reverse
  // order, which also lets the device go first.
  runtime::SimulatedAndroid device{tw.world()};
  std::vector<std::string> shown, lines;
  int _popups = 0, _log = 0;
};

TEST_F(Permissions, CheckPermissionMapsTheTableAndAsksForWhatIsMissing) {
  device.Grant(P::Camera);
  EXPECT_TRUE(AndroidRequestPermission::CheckPermission(permissionEnum::camera));
  EXPECT_TRUE(device.questions().empty());

  EXPECT_FALSE(AndroidRequestPermission::CheckPermission(permissionEnum::microphone));
  EXPECT_FALSE(AndroidRequestPermission::CheckPermission(permissionEnum::storage));
  // The list keeps every question in the order asked. The camera is absent because it was already
  // granted, and storage maps to the read permission.
  EXPECT_EQ(device.questions(), (std::vector<std::string>{P::RecordAudio, P::ReadExternalStorage}));
  // A value outside the table asks nothing.
  EXPECT_FALSE(AndroidRequestPermission::CheckPermission(static_cast<permissionEnum>(7)));
  EXPECT_EQ(device.questions().size(), 2u);
}

TEST_F(Permissions, TheGateFiresOnlyWhenEverythingListedWasAlreadyGranted) {
  auto* go = GameObject::Create("Gate");
  auto* gate = go->AddComponent<CheckPermission>();
  int fired = 0;
  gate->OnEvent.AddListener([&] { ++fired; });
  device.SetAnswer(P::Camera, PermissionAnswer::Granted);
  tw.Step();

  // No requirement was added by this test, so the camera comes from the component's own list.
  gate->InvokeEvent();  // the camera is asked for, not yet granted
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(gate->lastCheck());
  tw.Step(2);
  ASSERT_TRUE(device.HasUserAuthorizedPermission(P::Camera));
  gate->InvokeEvent();  // the user presses again after answering
  EXPECT_EQ(fired, 1);

  // An entry that says not to check holds the gate closed; _noRequired opens it anyway.
  gate->requirePermission.push_back({permissionEnum::microphone, false});
  // The camera is granted by now, so the new microphone entry alone keeps the count at 1.
  gate->InvokeEvent();
  EXPECT_EQ(fired, 1);
  gate->_noRequired = true;
  gate->InvokeEvent();
  EXPECT_EQ(fired, 2);
}

TEST_F(Permissions, TheAskingRoutineAsksEachPermissionOnceInOrderAndWaitsOnARefusal) {
  device.Grant(P::Camera);
  device.Grant(P::RecordAudio);
  device.SetAnswer(P::WriteExternalStorage, PermissionAnswer::Denied);
  device.SetAnswer(P::ReadPhoneState, PermissionAnswer::Granted);
  auto* go = GameObject::Create("Gate");
  auto* gate = go->AddComponent<CheckPermission>();
  // Emptied before the first step, so that questions come from the asking routine and not from the
  // gate's own list.
  gate->requirePermission.clear();
  tw.Step();
  gate->InvokeEvent();
  tw.Step(30);
  // Storage was refused: the routine holds there and never reaches the phone state.
  std::vector<std::string> writes;
  // Only the two permissions of interest are kept, so other questions cannot disturb the
  // comparison.
  for (auto& q : device.questions())
    if (q == P::WriteExternalStorage || q == P::ReadPhoneState) writes.push_back(q);
  // A single entry proves two things: 30 frames of waiting did not repeat the refused question,
  // and the phone state was not asked.
  EXPECT_EQ(writes, std::vector<std::string>{P::WriteExternalStorage});

  // Granted in the settings later, it goes on to the last one.
  device.Grant(P::WriteExternalStorage);
  tw.Step(5);
  EXPECT_EQ(device.questions().back(), P::ReadPhoneState);
}

TEST_F(Permissions, CameraOrMicrophoneMissingShowsThePermissionPopup) {
  auto* prompts = GameObject::Create("AR")->AddComponent<PermissionsAR>();
  device.Grant(P::Camera);
  device.Grant(P::RecordAudio);
  prompts->CheckPermissions();
  tw.Step(2);
  EXPECT_TRUE(shown.empty());

  device.Revoke(P::Camera);
  prompts->CheckPermissions();
  tw.Step(2);
  // The list was empty after the first call, so this one entry comes from the check made after the
  // camera was revoked.
  EXPECT_EQ(shown, std::vector<std::string>{"PermissionCamera"});
}

TEST_F(Permissions, TheExplanationShowsOnceAndOnlyAfterTheFirstStart) {
  auto* prompts = GameObject::Create("AR")->AddComponent<PermissionsAR>();
  int explained = 0;
  prompts->showPopup.AddListener([&] { ++explained; });
  prompts->CheckFirstForPopup();
  EXPECT_EQ(explained, 0);  // the first start is not over
  PlayerPrefs::SetInt("FirstStart", 1);
  prompts->CheckFirstForPopup();
  // With FirstStart at 1 the first of these calls raises the event and the second does not, so the
  // count goes 0, 1, 1.
  prompts->CheckFirstForPopup();
  EXPECT_EQ(explained, 1);
  EXPECT_EQ(PlayerPrefs::GetInt("PermissionPopup"), 1);
}

TEST_F(Permissions, DirectRequestsAskForTheirPermissions) {
  auto* prompts = GameObject::Create("AR")->AddComponent<PermissionsAR>();
  prompts->RequestCamera();
  prompts->RequestStorage();
  // Questions are recorded during the call, so no step is needed. Storage here means the write
  // permission, unlike the read permission that CheckPermission asks for.
  EXPECT_EQ(device.questions(), (std::vector<std::string>{P::Camera, P::WriteExternalStorage}));
}

TEST_F(Permissions, SettingsPageOpensForThePackageAndAFailureIsOnlyLogged) {
  auto* opener = GameObject::Create("Settings")->AddComponent<OpenAppSettings>();
  opener->OpenApplicationSettings();
  ASSERT_EQ(device.startedActivities().size(), 1u);
  const android::Intent& intent = device.startedActivities()[0];
  EXPECT_EQ(intent.action, "android.settings.APPLICATION_DETAILS_SETTINGS");
  EXPECT_EQ(intent.data, "package:com.companion.app");
  EXPECT_EQ(intent.categories, std::vector<std::string>{"android.intent.category.DEFAULT"});
  EXPECT_EQ(intent.flags, 0x10000000);

  // The failure applies to the next bridge call only. The activity count staying at 1 shows that
  // nothing was started, and the error text must reach the log.
  device.FailNextBridgeCall("no activity");
  opener->OpenApplicationSettings();
  EXPECT_EQ(device.startedActivities().size(), 1u);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("no activity"), std::string::npos);
}

TEST_F(Permissions, TheTestButtonSaysWhetherBothWereGranted) {
  auto* go = GameObject::Create("Test");
  auto* text = go->AddComponent<Text>();
  auto* test = go->AddComponent<RequirePermTest>();
  test->log = text;
  device.SetAnswer(P::WriteExternalStorage, PermissionAnswer::Granted);
  device.SetAnswer(P::Camera, PermissionAnswer::Denied);
  test->RequirePerm();
  tw.Step(2);
  EXPECT_EQ(text->text, "Some permission(s) are not granted...");
  // Only the camera's answer changes; storage was granted in the first round, so the second round
  // turns the message.
  device.SetAnswer(P::Camera, PermissionAnswer::Granted);
  test->RequirePerm();
  tw.Step(2);
  EXPECT_EQ(text->text, "We have all the permissions!");
}

}  // namespace

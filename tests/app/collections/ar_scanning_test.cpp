/*
 * Drives the AR target components through a simulated tracking kit, without a camera or pictures.
 * A test builds a target, tells the kit that its picture was found, moved or lost, and steps the
 * world; after that step it reads the effects in the stored preferences, the content's pose, the
 * announced events and the log. The kit and the log listener are registered globally while the
 * fixture owns them. The share hint needs no tracking, so its test calls the tutorial directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/collections/image_controller_extension.h"
#include "app/collections/target_scanning.h"
#include "app/collections/tutorial_for_share_ar.h"
#include "platform/engine.h"
#include "platform/image_tracking.h"
#include "runtime/devices/simulated_image_tracking.h"
#include "tests/support/world/test_world.h"

using namespace engine;
using HarrowbyFamily::AR::ImageControllerExtension;

namespace {

// The world is declared before the kit because the kit is built from it, and members are
// constructed in the order of their declaration.
class ArScanning : public ::testing::Test {
 protected:
  ArScanning() {
    tw.LoadEmptyScene();
    tracking::ImageTracking::Set(&kit);
    _log = Debug::AddListener([this](LogLevel, const std::string& text) { lines.push_back(text); });
  }
  // The listener holds `this` and is registered outside the fixture, so leaving it there would let
  // a later log line write into a destroyed vector.
  ~ArScanning() override { Debug::RemoveListener(_log); }

  // The picture the kit reports and the name the mark is stored under are separate, which lets a
  // test leave the mark's name empty on a target that is still found.
  GameObject* Target(const std::string& picture, const std::string& markName) {
    auto* go = GameObject::Create(picture);
    go->AddComponent<tracking::ImageTargetBehaviour>()->imageName = picture;
    go->AddComponent<ImageControllerExtension>();
    go->AddComponent<TargetScanning>()->nameOfTarget = markName;
    return go;
  }

  testkit::TestWorld tw;
  runtime::SimulatedImageTracking kit{tw.world()};
  std::vector<std::string> lines;
  int _log = 0;
};

TEST_F(ArScanning, AFirstScanOpensTheMarkAndLaterScansChangeNothing) {
  Target("Chapter1", "Chapter1");
  // Counts writes because the value cannot tell: it would read 1 after a second write as well. The
  // listener refers to this local, so it has to be removed before the test returns.
  int writes = 0;
  const int listener = PlayerPrefs::AddChangeListener(
      [&](const std::string& key, const std::optional<PrefValue>&) { writes += key == "Chapter1"; });
  tw.Step();
  EXPECT_FALSE(PlayerPrefs::HasKey("Chapter1"));
  kit.Found("Chapter1");
  tw.Step();
  EXPECT_EQ(PlayerPrefs::GetInt("Chapter1"), 1);
  kit.Lost("Chapter1");
  tw.Step();
  kit.Found("Chapter1");
  tw.Step();
  EXPECT_EQ(PlayerPrefs::GetInt("Chapter1"), 1);
  EXPECT_EQ(writes, 1);
  PlayerPrefs::RemoveChangeListener(listener);
}

TEST_F(ArScanning, ATargetWithoutANameStoresNothingAndSaysSo) {
  Target("Chapter2", "");
  kit.Found("Chapter2");
  tw.Step();
  EXPECT_FALSE(PlayerPrefs::HasKey(""));
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("no name"), std::string::npos);
}

TEST_F(ArScanning, ContentStandsAtTheTrackedPoseAfterAFoundThenMovesThirtyPercentAFrame) {
  GameObject* target = Target("Chapter1", "Chapter1");
  kit.Found("Chapter1", {{1, 2, 3}, {}});
  tw.Step();
  EXPECT_EQ(target->position(), (Vector3{1, 2, 3}));
  kit.Move("Chapter1", {{11, 2, 3}, {}});
  tw.Step();
  // 30 % of the way from 1 to 11 is 1 + 0.3 * 10 = 4; the next step gives 4 + 0.3 * 7 = 6.1.
  EXPECT_NEAR(target->position().x, 4, 1e-4);
  tw.Step();  // 30 % of the remaining 7
  EXPECT_NEAR(target->position().x, 6.1, 1e-4);

  // A rotation of 90 degrees about Z is followed 30 % of the way, by a unit quaternion.
  const float h = std::sqrt(0.5f);
  kit.Move("Chapter1", {{11, 2, 3}, {0, 0, h, h}});
  tw.Step();
  const auto q = target->GetComponent<tracking::ImageTargetBehaviour>()->rotation;
  // A plain blend of the two quaternions would have a squared length of about 0.877, so this fails
  // if the result is not normalised.
  EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1, 1e-5);
  // 30 % of the turn is 27 degrees, which gives z = sin 13.5°, about 0.23. The bounds of 0.1 and
  // about 0.61 rule out no turn and a full turn without fixing the kind of interpolation.
  EXPECT_GT(q.z, 0.1f);
  EXPECT_LT(q.z, h - 0.1f);

  // Lost and found again: the new found starts from the tracked pose once more.
  kit.Lost("Chapter1");
  tw.Step();
  kit.Found("Chapter1", {{-5, 0, 0}, {}});
  tw.Step();
  EXPECT_EQ(target->position(), (Vector3{-5, 0, 0}));
}

TEST_F(ArScanning, FoundAndLostAreAnnouncedByNameAndAFailingListenerGoesNoFurther) {
  GameObject* target = Target("Chapter3", "Chapter3");
  auto* extension = target->GetComponent<ImageControllerExtension>();
  int found = 0, lost = 0;
  extension->onFound.AddListener([&] { ++found; });
  extension->onLost.AddListener([&] { ++lost; });
  std::vector<std::string> names;
  // Both events are static and outlast the test, and the second listener refers to the local
  // `names`, hence the two Unsubscribe calls at the end.
  const int a = ImageControllerExtension::OnFoundTarget->Subscribe(
      [](const std::string&) { throw std::runtime_error("listener broke"); });
  const int b = ImageControllerExtension::OnLostTarget->Subscribe([&](const std::string& n) { names.push_back(n); });
  kit.Found("Chapter3");
  tw.Step();
  kit.Lost("Chapter3");
  tw.Step();
  EXPECT_EQ(found, 1);
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(names, std::vector<std::string>{"Chapter3"});
  EXPECT_EQ(PlayerPrefs::GetInt("Chapter3"), 1);  // the kit's notification went on
  bool logged = false;
  for (auto& l : lines) logged = logged || l.find("listener broke") != std::string::npos;
  EXPECT_TRUE(logged);
  ImageControllerExtension::OnFoundTarget->Unsubscribe(a);
  ImageControllerExtension::OnLostTarget->Unsubscribe(b);
}

TEST_F(ArScanning, ShareHintShowsForThePhotoAndTheShareOnlyInOrder) {
  auto* hint = GameObject::Create("Hint");
  hint->SetActive(false);
  auto* tutorial = GameObject::Create("Share")->AddComponent<TutorialForShareAR>();
  tutorial->tutorial = hint;

  tutorial->CheckTutorialStateForPhoto();  // before the event step: nothing
  EXPECT_FALSE(hint->activeSelf());
  EXPECT_EQ(PlayerPrefs::GetInt("ARShareTutorial"), 0);

  int shows = 0;
  tutorial->CheckTutorialStateForEvent();
  EXPECT_FALSE(hint->activeSelf());
  tutorial->CheckTutorialStateForPhoto();
  shows += hint->activeSelf();
  // Hidden by hand after each call, so that an active hint can only come from the call that
  // follows.
  hint->SetActive(false);
  tutorial->CheckTutorialStateForShare();
  shows += hint->activeSelf();
  hint->SetActive(false);
  tutorial->CheckTutorialStateForShare();
  EXPECT_FALSE(hint->activeSelf());
  EXPECT_EQ(shows, 2);
  // The event, the photo and the first share each advanced the stored step; the repeated share
  // neither showed the hint nor moved the step past 3.
  EXPECT_EQ(PlayerPrefs::GetInt("ARShareTutorial"), 3);
}

}  // namespace

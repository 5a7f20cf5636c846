// The AR content's targets fed by the camera: a chapter's picture held before the camera is found
// by its name, opens the chapter and places its content at the picture's pose; a picture that is
// no target opens nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/core.hpp>
#include <string>

#include "app/collections/image_controller_extension.h"
#include "app/collections/target_scanning.h"
#include "platform/engine.h"
#include "runtime/devices/simulated_image_tracking.h"
#include "runtime/vision/camera_target_feed.h"
#include "runtime/vision/target_pose.h"
#include "tests/runtime/vision/target_pictures.h"
#include "tests/support/world/test_world.h"

namespace {

using namespace engine;
using testkit::vision::Clutter;
using testkit::vision::Photo;
using testkit::vision::Pixels;
using testkit::vision::TargetPicture;

// The same frame every time, as a still picture is.
class StillCamera final : public runtime::vision::IFrameSource {
 public:
  runtime::vision::PixelImage frame;
  bool Read(runtime::vision::PixelImage& bgr) override {
    bgr = frame;
    return !frame.empty();
  }
};

class CameraTargets : public ::testing::Test {
 protected:
  CameraTargets() {
    tw.LoadEmptyScene();
    tracking::ImageTracking::Set(&kit);
    for (int n = 1; n <= 3; ++n) {
      const std::string name = "Chapter" + std::to_string(n);
      EXPECT_EQ(recognizer.AddTarget(name, Pixels(TargetPicture(n, {480, 480}))), "");
      auto* go = GameObject::Create(name);
      go->AddComponent<tracking::ImageTargetBehaviour>()->imageName = name;
      go->AddComponent<HarrowbyFamily::AR::ImageControllerExtension>();
      go->AddComponent<TargetScanning>()->nameOfTarget = name;
    }
  }

  testkit::TestWorld tw;
  runtime::SimulatedImageTracking kit{tw.world()};
  runtime::vision::ImageTargetRecognizer recognizer;
  StillCamera camera;
  runtime::vision::CameraTargetFeed feed{kit, camera, recognizer, {}, &tw.world()};
};

TEST_F(CameraTargets, AWarpedChapterPictureOpensItsChapterAtThePicturesPose) {
  // The picture leaning back by 20 degrees, a little right of and below the camera's axis.
  const tracking::Pose held{{0.4f, -0.25f, 3.0f}, {0.173648f, 0, 0, 0.984808f}};
  const auto corners = runtime::vision::ProjectCorners(held, 1.0, runtime::vision::CameraModel::ForFrame({1280, 720}));
  camera.frame = Pixels(Photo(TargetPicture(2, {480, 480}), Clutter(5, {1280, 720}), corners));

  tw.Step(40);  // found after two frames, then smoothed towards the pose
  EXPECT_EQ(PlayerPrefs::GetInt("Chapter2"), 1);
  EXPECT_FALSE(PlayerPrefs::HasKey("Chapter1"));
  EXPECT_FALSE(PlayerPrefs::HasKey("Chapter3"));
  GameObject* content = SceneManager::GetActiveScene()->Find("Chapter2");
  ASSERT_NE(content, nullptr);
  EXPECT_NEAR(content->position().x, held.position.x, 0.05);
  EXPECT_NEAR(content->position().y, held.position.y, 0.05);
  EXPECT_NEAR(content->position().z, held.position.z, 0.15);
  const auto q = content->GetComponent<tracking::ImageTargetBehaviour>()->rotation;
  const double dot = q.x * held.rotation.x + q.y * held.rotation.y + q.z * held.rotation.z + q.w * held.rotation.w;
  EXPECT_GT(std::abs(dot), std::cos(5 * M_PI / 360));  // within 5 degrees
}

TEST_F(CameraTargets, AnUnrelatedPictureOpensNothing) {
  camera.frame =
      Pixels(Photo(TargetPicture(9, {480, 480}), Clutter(6), {{{400, 120}, {860, 160}, {840, 600}, {420, 580}}}));
  tw.Step(30);
  EXPECT_GE(feed.framesRead(), 30);
  for (const char* chapter : {"Chapter1", "Chapter2", "Chapter3"})
    EXPECT_FALSE(PlayerPrefs::HasKey(chapter)) << chapter;
}

}  // namespace

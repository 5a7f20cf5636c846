/*
 * Checks the orthographic camera's mapping between screen and world, its aspect, the choice of
 * main camera, and the world bounds of sprites. The fixture gives each test an empty scene with
 * one camera at (2, 3, -10) on a 1080 x 1920 screen, and the expected numbers are worked out from
 * those values. The screen size is shared by the whole program, so it is put back after each test.
 */
#include "platform/engine/camera.h"

#include <gtest/gtest.h>

#include "runtime/layout/screen_size.h"
#include "tests/support/world/test_world.h"

using namespace engine;

namespace {

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime::SetScreenSize(1080, 1920);
    tw.LoadEmptyScene();
    cameraObject = GameObject::Create("Camera");
    cameraObject->localPosition = {2, 3, -10};
    camera = cameraObject->AddComponent<Camera>();
  }
  void TearDown() override { runtime::SetScreenSize(1080, 1920); }
  testkit::TestWorld tw;
  GameObject* cameraObject = nullptr;
  Camera* camera = nullptr;
};

void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3);
  EXPECT_NEAR(a.y, b.y, 1e-3);
  EXPECT_NEAR(a.z, b.z, 1e-3);
}

TEST_F(CameraTest, ScreenCornersAndCentreMapToTheOrthographicView) {
  // Size 5 on 1080 x 1920: 10 units high, 5.625 wide, around (2, 3).
  EXPECT_FLOAT_EQ(camera->aspect(), 1080.0f / 1920.0f);
  ExpectNear(camera->ScreenToWorldPoint({540, 960, 10}), {2, 3, 0});
  ExpectNear(camera->ScreenToWorldPoint({0, 0, 0}), {2 - 2.8125f, -2, -10});
  ExpectNear(camera->ScreenToWorldPoint({1080, 1920, 0}), {2 + 2.8125f, 8, -10});
  // The screen point's z is the distance in front of the camera: 0 - (-10) = 10. In the other
  // direction, z 10 lands on world z 0 and z 0 on the camera's own plane at -10.
  ExpectNear(camera->WorldToScreenPoint({2 + 2.8125f, 8, 0}), {1080, 1920, 10});
  // There and back again, also off the screen.
  for (Vector3 p : {Vector3{0, 0, 0}, Vector3{-7, 12.5f, 3}})
    ExpectNear(camera->ScreenToWorldPoint(camera->WorldToScreenPoint(p)), p);

  const Bounds view = camera->OrthographicBounds();
  ExpectNear(view.min(), {2 - 2.8125f, -2, -10});
  ExpectNear(view.max(), {2 + 2.8125f, 8, -10});
}

TEST_F(CameraTest, AspectFollowsTheScreenUntilSet) {
  runtime::SetScreenSize(1080, 2340);
  EXPECT_FLOAT_EQ(camera->aspect(), 1080.0f / 2340.0f);
  camera->orthographicSize = 2;
  // Half the height is 2 and the aspect 2, so half the width is 4: the bottom right pixel lies at
  // x = 2 + 4 and y = 3 - 2.
  camera->SetAspect(2);
  // The set aspect widens the view; the screen's pixels spread over it.
  ExpectNear(camera->ScreenToWorldPoint({1080, 0, 0}), {2 + 4, 1, -10});
  EXPECT_FLOAT_EQ(camera->OrthographicBounds().extents.x, 4);
  camera->ResetAspect();
  EXPECT_FLOAT_EQ(camera->aspect(), 1080.0f / 2340.0f);
}

TEST_F(CameraTest, MainIsTheEnabledCameraOfLowestDepth) {
  auto* second = GameObject::Create("Second")->AddComponent<Camera>();
  second->depth = -1;
  EXPECT_EQ(Camera::main(), second);
  second->SetEnabled(false);
  EXPECT_EQ(Camera::main(), camera);
}

TEST_F(CameraTest, SpriteBoundsComeFromPixelsPerUnitPivotScaleAndFlip) {
  auto sprite = std::make_shared<Sprite>();
  sprite->rect = {0, 0, 200, 100};
  sprite->pixelsPerUnit = 50;  // 4 x 2 units
  sprite->pivot = {0, 0.5f};
  auto* go = GameObject::Create("Rock");
  go->localPosition = {1, 1, 0};
  auto* renderer = go->AddComponent<SpriteRenderer>();
  EXPECT_EQ(renderer->bounds(), (Bounds{{1, 1, 0}, {}}));  // no sprite yet
  renderer->sprite = sprite;
  // A pivot of 0 across puts the left edge on the object, so x runs from 1 to 5; 0.5 up centres
  // the picture, so y runs from 0 to 2.
  ExpectNear(renderer->bounds().min(), {1, 0, 0});
  ExpectNear(renderer->bounds().max(), {5, 2, 0});

  renderer->flipX = true;  // mirrored about the origin: the picture now lies to its left
  ExpectNear(renderer->bounds().min(), {-3, 0, 0});
  renderer->flipX = false;

  auto* parent = GameObject::Create("Row");
  parent->localScale = {0.5f, 3, 1};
  go->SetParent(parent);
  go->localPosition = {0, 0, 0};
  // The parent's scale works on the 4 x 2 picture: 4 * 0.5 = 2 and 2 * 3 = 6.
  ExpectNear(renderer->bounds().size(), {2, 6, 0});

  // Scale applies before the turn, so 2 x 6 becomes 6 x 2. Turning first and then scaling by the
  // parent would give 1 x 12.
  go->localRotation = Quaternion::Euler({0, 0, 90});  // a quarter turn: the box stands up
  ExpectNear(renderer->bounds().size(), {6, 2, 0});

  Bounds both = renderer->bounds();
  // The second member of Bounds is half the size, so this box reaches from 9 to 11 on both axes.
  both.Encapsulate(Bounds{{10, 10, 0}, {1, 1, 0}});
  ExpectNear(both.max(), {11, 11, 0});
  EXPECT_TRUE(both.Contains({10, 10, 0}));
}

}  // namespace

// The engine's game pieces as content names them: camera, sprites, bodies, colliders, animator.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/engine/animator.h"
#include "platform/engine/camera.h"
#include "runtime/content/content_loader.h"
#include "tests/support/world/test_world.h"

namespace {

using namespace engine;

class OnePicture : public runtime::AssetSource {
 public:
  // Answers for one path only; any other file a scene names is reported as missing by nullopt.
  std::optional<std::string> Read(std::string_view path) const override {
    if (path != "sprites/rock.png") return std::nullopt;
    // The explicit length is needed: the bytes hold zeros, and a plain C string would end after
    // the 8 signature bytes.
    return std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x40\0\0\0\x20", 24);  // 64 x 32
  }
};

TEST(GameComponents, AContentSceneSetsTheirFields) {
  testkit::TestWorld world;
  OnePicture assets;
  // LoadSceneFile only makes the scene known and hands back its name; LoadScene and a step then
  // build it, so the lookups must come after both.
  auto name = runtime::LoadSceneFile("game.scene.json", R"({"scene": "Game", "objects": [
    {"name": "Camera", "components": [{"type": "Camera", "orthographicSize": 8, "depth": -1,
                                       "backgroundColor": [0, 0, 0]}]},
    {"name": "Rock", "components": [
      {"type": "SpriteRenderer", "sprite": "sprites/rock.png", "sortingOrder": 3, "flipX": true},
      {"type": "Collider2D", "width": 2, "height": 0.5, "isTrigger": true},
      {"type": "Rigidbody2D", "bodyType": "Kinematic", "simulated": false, "velocity": [0, -3]},
      {"type": "Animator", "speed": 0.5}]},
    {"name": "Button", "components": [{"type": "Button", "onClick": [
      {"target": "Rock", "component": "Animator", "operation": "Play", "argument": "Fall"}]}]}
  ]})",
                                     &assets);
  ASSERT_TRUE(name) << name.Error();
  SceneManager::LoadScene(*name);
  world.Step();
  Scene* scene = SceneManager::GetSceneByName(*name);
  ASSERT_NE(scene, nullptr);

  auto* camera = scene->Find("Camera")->GetComponent<Camera>();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->orthographicSize, 8);
  EXPECT_EQ(Camera::main(), camera);

  GameObject* rock = scene->Find("Rock");
  auto* sprite = rock->GetComponent<SpriteRenderer>();
  // A set sprite shows that its path was read through assets.
  ASSERT_TRUE(sprite && sprite->sprite);
  EXPECT_EQ(sprite->sortingOrder, 3);
  EXPECT_TRUE(sprite->flipX);
  EXPECT_FLOAT_EQ(sprite->bounds().size().x, 0.64f);  // 64 pixels at 100 per unit
  auto* collider = rock->GetComponent<Collider2D>();
  EXPECT_TRUE(collider->isTrigger);
  EXPECT_EQ(collider->width, 2);
  auto* body = rock->GetComponent<Rigidbody2D>();
  EXPECT_EQ(body->bodyType, RigidbodyType2D::Kinematic);
  EXPECT_FALSE(body->simulated);
  EXPECT_EQ(body->velocity, (Vector2{0, -3}));
  // The collider's JSON sets no such field; it follows the body on the same object, whose
  // simulated is false.
  EXPECT_FALSE(collider->simulated());

  auto* animator = rock->GetComponent<Animator>();
  EXPECT_EQ(animator->speed, 0.5f);
  // Click() runs the onClick entry from the JSON: it finds Rock's Animator and calls Play with
  // Fall, so the state changes with no step in between.
  scene->Find("Button")->GetComponent<Button>()->Click();
  EXPECT_EQ(animator->currentStateName(), "Fall");

  // A body type content may not name is refused with the file.
  auto bad = runtime::LoadSceneFile("bad.scene.json", R"({"scene": "Bad", "objects": [
    {"name": "Rock", "components": [{"type": "Rigidbody2D", "bodyType": "Floating"}]}]})",
                                    &assets);
  // The refusal comes from LoadSceneFile itself, before any scene is loaded, as Floating is no
  // known body type.
  EXPECT_FALSE(bad);
}

}  // namespace

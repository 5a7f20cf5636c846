#include "platform/engine/physics2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/world/test_world.h"

using namespace engine;

namespace {

struct ContactLog : Component {
  std::vector<std::string>* out = nullptr;
  void OnTriggerEnter2D(Collider2D* o) override { out->push_back("enter:" + o->gameObject()->name()); }
  void OnTriggerStay2D(Collider2D*) override { ++stays; }
  void OnTriggerExit2D(Collider2D* o) override { out->push_back("exit:" + o->gameObject()->name()); }
  int stays = 0;
};

class Physics2DTest : public ::testing::Test {
 protected:
  // One frame is one fixed step.
  testkit::TestWorld w{Time::fixedDeltaTime};
  std::vector<std::string> log;

  ContactLog* MakePlayer() {
    auto* player = GameObject::Create("Player");
    player->AddComponent<Collider2D>()->isTrigger = true;
    auto* probe = player->AddComponent<ContactLog>();
    probe->out = &log;
    return probe;
  }
  Rigidbody2D* MakeFalling(const std::string& name, float y, float speed) {
    auto* go = GameObject::Create(name);
    go->localPosition = {0, y, 0};
    go->AddComponent<Collider2D>();
    auto* body = go->AddComponent<Rigidbody2D>();
    body->bodyType = RigidbodyType2D::Kinematic;
    body->velocity = {0, -speed};
    return body;
  }
};

TEST_F(Physics2DTest, AMovingBodyEntersStaysAndExitsOncePerStep) {
  auto* probe = MakePlayer();
  // Unit boxes touch while |y| < 1: from y = 1.5 at 10 units/s, that is steps 3 to 12.
  auto* body = MakeFalling("Rock", 1.5f, 10);
  w.Step();  // the first frame has no time, so no step
  w.Step(2);
  EXPECT_TRUE(log.empty());
  EXPECT_NEAR(body->position().y, 1.1f, 1e-4);
  w.Step(1);
  EXPECT_EQ(log, std::vector<std::string>{"enter:Rock"});
  w.Step(20);
  EXPECT_EQ(log, (std::vector<std::string>{"enter:Rock", "exit:Rock"}));
  EXPECT_EQ(probe->stays, 9);
  EXPECT_NEAR(body->position().y, 1.5f - 23 * 0.2f, 1e-3);
}

TEST_F(Physics2DTest, ABodyThatIsNotSimulatedNeitherMovesNorTouches) {
  MakePlayer();
  auto* rock = MakeFalling("Rock", 0, 10);  // overlapping from the start
  rock->simulated = false;
  auto* child = GameObject::Create("Shard", rock->gameObject());  // its collider follows the body above it
  child->AddComponent<Collider2D>();
  w.Step(4);
  EXPECT_TRUE(log.empty());
  EXPECT_FLOAT_EQ(rock->position().y, 0);

  rock->simulated = true;
  rock->velocity = {};
  w.Step(1);
  EXPECT_EQ(log, (std::vector<std::string>{"enter:Rock", "enter:Shard"}));
  // Switching it off while touching ends the contacts, as moving away would.
  log.clear();
  rock->simulated = false;
  w.Step(2);
  std::sort(log.begin(), log.end());  // contacts that end together end in no set order
  EXPECT_EQ(log, (std::vector<std::string>{"exit:Rock", "exit:Shard"}));
}

TEST_F(Physics2DTest, StaticBodiesIgnoreVelocityAndMovePositionPlacesAtOnce) {
  auto* body = MakeFalling("Wall", 0, 10);
  body->bodyType = RigidbodyType2D::Static;
  w.Step(6);
  EXPECT_FLOAT_EQ(body->position().y, 0);
  body->gameObject()->localPosition.z = 3;
  body->MovePosition({4, 5});
  EXPECT_EQ(body->gameObject()->position(), (Vector3{4, 5, 3}));
}

}  // namespace

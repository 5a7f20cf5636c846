// Destroying long lists of objects, and handles to objects whose memory serves new ones.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/world/test_world.h"

using namespace engine;

namespace {

// Filled by Row::OnDestroy, so it shows the order of destruction as well as the number of rows
// destroyed.
std::vector<int> g_destroyed;

// The number identifies a row in the log after the row itself is gone. It must be set after
// AddComponent, as it starts at 0.
class Row : public Component {
 public:
  int number = 0;
  void OnDestroy() override { g_destroyed.push_back(number); }
};

class ObjectLifetimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list outlives each test, so entries left by the previous one would spoil the order
    // checks.
    g_destroyed.clear();
    w.LoadEmptyScene("Test");
  }
  testkit::TestWorld w;
};

TEST_F(ObjectLifetimeTest, DestroyingAListTakesEveryRowLastFirstAndKeepsTheOthersInOrder) {
  constexpr int kRows = 300;
  GameObject* list = GameObject::Create("List");
  std::vector<Handle<GameObject>> rows;
  std::vector<Handle<Row>> components;
  for (int i = 0; i < kRows; ++i) {
    GameObject* row = GameObject::Create("Row" + std::to_string(i), list);
    Row* c = row->AddComponent<Row>();
    c->number = i;
    rows.emplace_back(row);
    components.emplace_back(c);
  }
  // Takes one row from the middle, so the remaining siblings have to close the gap without
  // changing order: index 99 keeps Row99 and index 100 now holds Row101.
  Object::Destroy(rows[100].Get());
  w.Step();
  EXPECT_EQ(g_destroyed, std::vector<int>{100});
  EXPECT_FALSE(rows[100]);
  ASSERT_EQ(list->childCount(), kRows - 1);
  EXPECT_EQ(list->GetChild(99)->name(), "Row99");
  EXPECT_EQ(list->GetChild(100)->name(), "Row101");

  // Row 100 is already logged; clearing leaves 299 entries to expect from the list itself.
  g_destroyed.clear();
  Object::Destroy(list);
  w.Step();
  ASSERT_EQ(g_destroyed.size(), static_cast<size_t>(kRows - 1));
  // Children go from the last to the first, so the log runs from 299 down to 0 with 100 missing.
  EXPECT_EQ(g_destroyed.front(), kRows - 1);
  EXPECT_EQ(g_destroyed.back(), 0);
  for (int i = 0; i < kRows; ++i) {
    EXPECT_FALSE(rows[i]) << i;
    EXPECT_FALSE(components[i]) << i;
  }
}

TEST_F(ObjectLifetimeTest, AHandleStaysEmptyWhenNewObjectsTakeTheDestroyedOnesPlace) {
  std::vector<Handle<GameObject>> old;
  std::vector<Handle<Row>> oldRows;
  for (int i = 0; i < 50; ++i) {
    GameObject* go = GameObject::Create("Old");
    old.emplace_back(go);
    oldRows.emplace_back(go->AddComponent<Row>());
  }
  for (auto& h : old) Object::Destroy(h.Get());
  // The old objects have to be gone before new ones are made, otherwise their memory could not be
  // used again.
  w.Step();
  std::vector<GameObject*> fresh;
  // Same number and same kinds as before, which gives the new objects every chance to land at the
  // old addresses. A handle that compared addresses alone would then wrongly read full.
  for (int i = 0; i < 50; ++i) {
    GameObject* go = GameObject::Create("New" + std::to_string(i));
    go->AddComponent<Row>()->number = i;
    fresh.push_back(go);
  }
  for (size_t i = 0; i < old.size(); ++i) {
    EXPECT_FALSE(old[i]) << i;
    EXPECT_FALSE(oldRows[i]) << i;
  }
  // The other half of the rule: handles to the new objects must work and lead to their own data,
  // not to leftovers of the old.
  for (int i = 0; i < 50; ++i) {
    Handle<GameObject> h(fresh[i]);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->name(), "New" + std::to_string(i));
    EXPECT_EQ(h->GetComponent<Row>()->number, i);
  }
}

TEST_F(ObjectLifetimeTest, AHandleTakenOfADestroyedObjectReadsEmpty) {
  GameObject* go = GameObject::Create("A");
  Handle<GameObject> before(go);
  Object::Destroy(go);
  Handle<GameObject> requested(go);  // destruction waits for the frame's end
  EXPECT_TRUE(requested);
  w.Step();
  // Both handles empty together, whether taken before or after the request to destroy.
  EXPECT_FALSE(before);
  EXPECT_FALSE(requested);
}

// Ids name one object each, whichever thread made it, across the blocks threads take them in.
TEST(ObjectIds, StayUniqueAcrossThreadsAndBlocks) {
  struct Plain : Object {};
  auto make = [](std::vector<uint64_t>& ids) {
    // Each object dies at the end of its statement, so later ones may reuse its address. Ids
    // therefore have to differ even between objects that never exist together.
    for (int i = 0; i < 2500; ++i) ids.push_back(std::make_unique<Plain>()->GetInstanceID());
  };
  std::vector<uint64_t> here, there;
  // Each thread fills its own list, and the lists are read only after the join, so no lock is
  // needed.
  std::thread other([&] { make(there); });
  make(here);
  other.join();
  std::set<uint64_t> all(here.begin(), here.end());
  all.insert(there.begin(), there.end());
  // The set drops duplicates, so any id given twice, within a thread or between them, makes it
  // smaller than 5000.
  EXPECT_EQ(all.size(), here.size() + there.size());
  EXPECT_EQ(all.count(0), 0u);
}

// A cache that read the generation sees it move after any change since, however many there were.
TEST_F(ObjectLifetimeTest, TheHierarchyGenerationMovesOnlyAfterAChange) {
  const uint64_t start = HierarchyGeneration();
  EXPECT_EQ(HierarchyGeneration(), start);
  GameObject* go = GameObject::Create("A");
  const uint64_t made = HierarchyGeneration();
  EXPECT_NE(made, start);
  EXPECT_EQ(HierarchyGeneration(), made);
  go->SetActive(false);
  // Two switches bring the object back to its former state, yet they count as changes: the
  // generation tracks events, not a comparison of states.
  go->SetActive(true);
  GameObject::Create("B", go);
  const uint64_t changed = HierarchyGeneration();
  // Only growth is required, not a fixed amount per change.
  EXPECT_GT(changed, made);
  EXPECT_EQ(HierarchyGeneration(), changed);
  Object::Destroy(go);
  // No step has run, so the request to destroy already moves the generation, ahead of the
  // destruction itself.
  EXPECT_NE(HierarchyGeneration(), changed);
}

}  // namespace

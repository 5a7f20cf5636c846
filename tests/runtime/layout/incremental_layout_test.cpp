// The frame's pass redoes only what changed; after any sequence of changes it must leave, bit for
// bit, what the layout components' own calculations leave on a twin tree laid out from scratch.
#include <bit>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "runtime/layout/layout_from_scratch.h"
#include "tests/runtime/layout/layout_fixture.h"

namespace layouttest {
namespace {

// Two trees built and changed alike: `objects[k]` of one is `objects[k]` of the other.
struct Twin {
  GameObject* canvas = nullptr;
  // The index is an object's identity across the two trees. Removal therefore sets a slot to null
  // and never erases it, which would shift later indexes.
  std::vector<GameObject*> objects;  // every object ever made, the canvas first
};

// Wraps a seeded generator so that a failing seed can be run again. The standard fixes the output
// of mt19937 but not that of uniform_int_distribution, so another standard library may draw other
// trees from the same seed.
class Random {
 public:
  explicit Random(uint32_t seed) : _engine(seed) {}
  // Both ends are included, so a range used as an index must stop at size - 1.
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(_engine); }
  bool Chance(int percent) { return Int(1, 100) <= percent; }
  // A value on a coarse grid, so that sizes meet exactly now and then; -1 (unset) sometimes.
  float Size(bool unsetAllowed = true) {
    if (unsetAllowed && Chance(25)) return -1;
    return static_cast<float>(Int(0, 40)) * 5.0f;
  }
  // One of 0, 0.25, 0.5, 0.75 and 1, which a float holds exactly.
  float Unit() { return static_cast<float>(Int(0, 4)) * 0.25f; }

 private:
  std::mt19937 _engine;
};

// What every control and component starts with, drawn once and given to both trees.
using Make = std::function<void(GameObject*)>;

// Makes its draws here, before the returned function runs, because that function is called once
// for each tree: a draw inside it would give the twins different controls. Values are drawn even
// for components that the object will not get.
Make RandomControl(Random& r) {
  const Vector2 anchorMin{r.Unit(), r.Unit()};
  // On each axis the anchors either meet in a point or reach to the far edge: a minimum of 0.25
  // gets a span of 0 or 0.75, so the maximum is 0.25 or 1.
  const Vector2 anchorSpan{r.Chance(50) ? 0 : 1 - anchorMin.x, r.Chance(50) ? 0 : 1 - anchorMin.y};
  const Vector2 pivot{r.Unit(), r.Unit()};
  const Vector2 position{static_cast<float>(r.Int(-20, 20)), static_cast<float>(r.Int(-20, 20))};
  const Vector2 size{r.Size(false), r.Size(false)};
  const int group = r.Int(0, 5);  // 0-2 none, 3 row, 4 column, 5 grid
  const RectOffset padding{r.Int(0, 12), r.Int(0, 12), r.Int(0, 12), r.Int(0, 12)};
  const auto alignment = static_cast<TextAnchor>(r.Int(0, 8));
  const float spacing = static_cast<float>(r.Int(0, 3)) * 4.0f;
  const bool flags[5] = {r.Chance(50), r.Chance(50), r.Chance(70), r.Chance(70), r.Chance(20)};
  const Vector2 cell{static_cast<float>(r.Int(2, 12)) * 10.0f, static_cast<float>(r.Int(2, 12)) * 10.0f};
  const int constraint = r.Int(0, 2), constraintCount = r.Int(1, 3), corner = r.Int(0, 3), startAxis = r.Int(0, 1);
  const bool element = r.Chance(60);
  // Minimum, preferred and flexible sizes, two each, width before height. A braced list is
  // evaluated from left to right, so the order of the draws is fixed.
  const float sizes[6] = {r.Size(),
                          r.Size(),
                          r.Size(),
                          r.Size(),
                          r.Chance(50) ? -1.0f : r.Int(0, 2) * 1.0f,
                          r.Chance(50) ? -1.0f : r.Int(0, 2) * 1.0f};
  const int priority = r.Int(0, 2);
  const bool ignore = r.Chance(10);
  const int fitter = r.Int(0, 9);  // 7-8 content size fitter, 9 aspect ratio fitter
  const int fitModes[2] = {r.Int(0, 2), r.Int(0, 2)};
  const int aspectMode = r.Int(0, 4);
  const float ratio = static_cast<float>(r.Int(1, 8)) * 0.25f;
  const int content = r.Int(0, 5);  // 3 picture, 4 label, 5 raw picture
  const Vector2 picture{static_cast<float>(r.Int(0, 30)) * 4, static_cast<float>(r.Int(0, 30)) * 4};
  const std::string text(static_cast<size_t>(r.Int(0, 30)), 'w');
  const float fontSize = static_cast<float>(r.Int(2, 8)) * 5.0f;
  // Captures by value, since the function is called after these locals are gone.
  return [=](GameObject* go) {
    auto* rect = go->AddComponent<RectTransform>();
    rect->anchorMin = anchorMin;
    rect->anchorMax = anchorMin + anchorSpan;
    rect->pivot = pivot;
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    if (group == 3 || group == 4) {
      HorizontalOrVerticalLayoutGroup* line =
          group == 3 ? static_cast<HorizontalOrVerticalLayoutGroup*>(go->AddComponent<HorizontalLayoutGroup>())
                     : go->AddComponent<VerticalLayoutGroup>();
      line->padding = padding;
      line->childAlignment = alignment;
      line->spacing = spacing;
      line->childForceExpandWidth = flags[0];
      line->childForceExpandHeight = flags[1];
      line->childControlWidth = flags[2];
      line->childControlHeight = flags[3];
      line->reverseArrangement = flags[4];
    } else if (group == 5) {
      auto* grid = go->AddComponent<GridLayoutGroup>();
      grid->padding = padding;
      grid->childAlignment = alignment;
      grid->cellSize = cell;
      grid->spacing = {spacing, spacing / 2};
      grid->constraint = static_cast<GridLayoutGroup::Constraint>(constraint);
      grid->constraintCount = constraintCount;
      grid->startCorner = static_cast<GridLayoutGroup::Corner>(corner);
      grid->startAxis = static_cast<GridLayoutGroup::Axis>(startAxis);
    }
    if (element) {
      auto* e = go->AddComponent<LayoutElement>();
      e->minWidth = sizes[0];
      e->minHeight = sizes[1];
      e->preferredWidth = sizes[2];
      e->preferredHeight = sizes[3];
      e->flexibleWidth = sizes[4];
      e->flexibleHeight = sizes[5];
      e->priority = priority;
      e->ignoreLayout = ignore;
    }
    if (fitter == 7 || fitter == 8) {
      auto* f = go->AddComponent<ContentSizeFitter>();
      f->horizontalFit = static_cast<ContentSizeFitter::FitMode>(fitModes[0]);
      f->verticalFit = static_cast<ContentSizeFitter::FitMode>(fitModes[1]);
    } else if (fitter == 9) {
      auto* f = go->AddComponent<AspectRatioFitter>();
      f->aspectMode = static_cast<AspectRatioFitter::AspectMode>(aspectMode);
      f->aspectRatio = ratio;
    }
    if (content == 3) {
      go->AddComponent<Image>()->sprite = MakeSprite("p", picture.x, picture.y);
    } else if (content == 4) {
      auto* label = go->AddComponent<Text>();
      label->text = text;
      label->fontSize = fontSize;
    } else if (content == 5) {
      // The 1 added keeps the texture at least 1 x 1 when a side is drawn as 0.
      go->AddComponent<RawImage>()->texture =
          std::make_shared<Texture2D>(static_cast<int>(picture.x) + 1, static_cast<int>(picture.y) + 1);
    }
  };
}

// Keeps the twin trees in step. Structure and properties are changed through Both, LayOut then
// treats the two trees differently, and ExpectSame compares them slot by slot. Anything random
// must be drawn before Both is entered, since its function runs twice.
class IncrementalLayoutTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    canvasObject->SetActive(false);  // the fixture's canvas takes no part
  }

  // Only forgets the previous twins, and does not destroy them. A caller that loops has to destroy
  // the old canvases first, or they stay in the scene.
  void MakeTwins() {
    a = {};
    b = {};
    for (Twin* twin : {&a, &b}) {
      twin->canvas = GameObject::Create("Canvas");
      twin->canvas->AddComponent<RectTransform>();
      twin->canvas->AddComponent<Canvas>();
      twin->canvas->AddComponent<CanvasScaler>();
      twin->objects.push_back(twin->canvas);
    }
  }

  // Does the same to both trees.
  void Both(const std::function<void(Twin&)>& change) {
    change(a);
    change(b);
  }

  void AddChild(int parent, const Make& make) {
    // The name carries the index the object is about to get: with only the canvas present, the
    // first child is N1. ExpectSame relies on this to match children across trees.
    Both([&](Twin& t) {
      auto* go = GameObject::Create("N" + std::to_string(t.objects.size()), t.objects[static_cast<size_t>(parent)]);
      make(go);
      t.objects.push_back(go);
    });
  }

  // An object still in the tree.
  int Pick(Random& r, bool canvasAllowed) {
    // Draws again until it hits a slot that is not null, so at least one object in the range must
    // be left. Looking at `a` is enough because slots are emptied in both trees together. The
    // canvas, slot 0, is not removed by Change, which picks its object from 1 upwards.
    for (;;) {
      const int k = r.Int(canvasAllowed ? 0 : 1, static_cast<int>(a.objects.size()) - 1);
      if (a.objects[static_cast<size_t>(k)]) return k;
    }
  }

  // Changes one thing, drawn from `r`, in both trees.
  std::string Change(Random& r) {
    // The object is chosen by index, and `at` and `rect` look it up in whichever tree they are
    // given. The returned word goes into the failure message and names the kind of change drawn,
    // even if the object had nothing for it to act on.
    const int k = Pick(r, false);
    auto at = [k](Twin& t) { return t.objects[static_cast<size_t>(k)]; };
    auto rect = [at](Twin& t) { return at(t)->GetComponent<RectTransform>(); };
    const float v = r.Size(false);
    // The range goes one past the last case, so 16 falls to the default and the passes also run
    // after no change at all.
    switch (r.Int(0, 16)) {
      case 0: Both([&](Twin& t) { rect(t)->sizeDelta.x = v; }); return "width";
      case 1: Both([&](Twin& t) { rect(t)->sizeDelta.y = v; }); return "height";
      case 2: {
        const Vector2 min{r.Unit(), r.Unit()};
        Both([&](Twin& t) {
          rect(t)->anchorMin = min;
          // Raises the maximum where the new minimum has passed it: a minimum of 0.75 over a
          // maximum of 0.5 moves both to 0.75, so the anchors don't cross.
          rect(t)->anchorMax = {std::max(min.x, rect(t)->anchorMax.x), std::max(min.y, rect(t)->anchorMax.y)};
        });
        return "anchors";
      }
      case 3: {
        const Vector2 pivot{r.Unit(), r.Unit()};
        Both([&](Twin& t) { rect(t)->pivot = pivot; });
        return "pivot";
      }
      // Moves the object itself and leaves anchoredPosition as it is, so the change does not come
      // through the RectTransform's own fields.
      case 4: Both([&](Twin& t) { at(t)->localPosition.x += 7; }); return "moved";
      case 5: {
        const int property = r.Int(0, 7);
        const float value = r.Size();
        // 0 to 5 pick a size field in the order of the array, and 6 and 7 both toggle
        // ignoreLayout. The value may be -1, which unsets the field. An object without a
        // LayoutElement gets one here, so this can also add a component.
        Both([&](Twin& t) {
          auto* e = at(t)->GetOrAddComponent<LayoutElement>();
          float* fields[] = {&e->minWidth,        &e->minHeight,     &e->preferredWidth,
                             &e->preferredHeight, &e->flexibleWidth, &e->flexibleHeight};
          if (property < 6)
            *fields[property] = value;
          else
            e->ignoreLayout = !e->ignoreLayout;
        });
        return "element";
      }
      case 6: {
        const int pad = r.Int(0, 15);
        const float spacing = static_cast<float>(r.Int(0, 4)) * 3;
        const auto alignment = static_cast<TextAnchor>(r.Int(0, 8));
        const int flag = r.Int(0, 4);
        // One draw serves both kinds of group: a row or column flips flag 0 to 4, and a grid takes
        // flag % 3 as its constraint, so 4 gives 1. Objects without a group stay as they are.
        Both([&](Twin& t) {
          auto* g = at(t)->GetComponent<LayoutGroup>();
          if (!g) return;
          g->padding.top = pad;
          g->childAlignment = alignment;
          if (auto* line = dynamic_cast<HorizontalOrVerticalLayoutGroup*>(g)) {
            line->spacing = spacing;
            bool* flags[] = {&line->childForceExpandWidth, &line->childForceExpandHeight, &line->childControlWidth,
                             &line->childControlHeight, &line->reverseArrangement};
            *flags[flag] = !*flags[flag];
          } else if (auto* grid = dynamic_cast<GridLayoutGroup*>(g)) {
            grid->spacing.x = spacing;
            grid->constraint = static_cast<GridLayoutGroup::Constraint>(flag % 3);
          }
        });
        return "group";
      }
      case 7: Both([&](Twin& t) { at(t)->SetActive(!at(t)->activeSelf()); }); return "activation";
      case 8: {
        const int which = r.Int(0, 10);
        Both([&](Twin& t) {
          const auto& components = at(t)->components();
          // The remainder fits the draw to the number of components: 10 among 4 picks index 2. The
          // twins get their components in the same order, so the index means the same component in
          // both. A RectTransform is passed over and stays enabled.
          Component* c = components[static_cast<size_t>(which) % components.size()].get();
          if (!dynamic_cast<RectTransform*>(c)) c->SetEnabled(!c->enabled());
        });
        return "enabled";
      }
      case 9: {
        // Walks from the new parent up to the root and gives up if it meets the object being
        // moved, as that would close a loop. The walk starts at the new parent itself, so picking
        // the same object twice is caught too.
        const int to = Pick(r, true);
        bool inside = false;
        for (const GameObject* g = a.objects[static_cast<size_t>(to)]; g; g = g->parent())
          inside = inside || g == a.objects[static_cast<size_t>(k)];
        if (inside) return "nothing";
        Both([&](Twin& t) { at(t)->SetParent(t.objects[static_cast<size_t>(to)]); });
        return "reparented";
      }
      case 10: AddChild(k, RandomControl(r)); return "child added";
      case 11:
        Both([&](Twin& t) {
          // Empties the slots of the descendants first, while the parent links can still be
          // followed, then the object's own. Left filled, they would dangle after the step below,
          // and Pick could return them.
          GameObject* gone = at(t);
          for (auto& o : t.objects)
            for (const GameObject* g = o; g; g = g->parent())
              if (g == gone && o != gone) o = nullptr;
          t.objects[static_cast<size_t>(k)] = nullptr;
          Object::Destroy(gone);
        });
        tw.Step();  // destroyed at the end of the frame
        return "removed";
      case 12: {
        const std::string text(static_cast<size_t>(r.Int(0, 40)), 'm');
        const float fontSize = static_cast<float>(r.Int(2, 8)) * 5.0f;
        // A label takes the new text and font size. Failing that, an Image gets a sprite twice as
        // high as wide, such as 25 x 50, with the drawn font size as its width.
        Both([&](Twin& t) {
          if (auto* label = at(t)->GetComponent<Text>()) {
            label->text = text;
            label->fontSize = fontSize;
          } else if (auto* image = at(t)->GetComponent<Image>()) {
            image->sprite = MakeSprite("q", fontSize, fontSize * 2);
          }
        });
        return "content";
      }
      case 13: {
        // The ranges match those in RandomControl: three fit modes and five aspect modes. Both are
        // drawn whichever fitter is there, so the number of draws does not depend on the object.
        const int modes[2] = {r.Int(0, 2), r.Int(0, 4)};
        Both([&](Twin& t) {
          if (auto* f = at(t)->GetComponent<ContentSizeFitter>())
            f->verticalFit = static_cast<ContentSizeFitter::FitMode>(modes[0]);
          if (auto* f = at(t)->GetComponent<AspectRatioFitter>())
            f->aspectMode = static_cast<AspectRatioFitter::AspectMode>(modes[1]);
        });
        return "fitter";
      }
      case 14: {
        // The screen is shared by the two trees, so it is set once and not through Both. The draw
        // may repeat the present size, and then nothing changes.
        const bool wide = r.Chance(50);
        runtime::SetScreenSize(wide ? 1920 : 1080, wide ? 1080 : 1920);
        return "screen";
      }
      case 15:
        // A change elsewhere in the scene: the trees keep their shape.
        GameObject::Create("Elsewhere")->SetActive(false);
        return "elsewhere";
      default: return "nothing";
    }
  }

  // The pass under test on one tree, the components' calculations from scratch on the other.
  void LayOut() {
    LayoutRebuilder::ForceRebuildLayoutImmediate(*a.canvas->GetComponent<RectTransform>());
    LayoutFromScratch(*b.canvas);
  }

  // Comparing bits allows no rounding difference and tells 0 from -0, which == would not. It also
  // lets equal NaNs match, which == would refuse. bit_cast requires Vector2 to be exactly as large
  // as the integer.
  static uint64_t Bits(Vector2 v) { return std::bit_cast<uint64_t>(v); }

  // An ASSERT in here leaves only this function, so a caller has to ask HasFatalFailure() before
  // it goes on.
  void ExpectSame(const std::string& what) {
    ASSERT_EQ(a.objects.size(), b.objects.size());
    for (size_t k = 0; k < a.objects.size(); ++k) {
      const GameObject* x = a.objects[k];
      const GameObject* y = b.objects[k];
      // A slot must be empty in both trees or in neither; after this line, testing `x` alone is
      // enough.
      ASSERT_EQ(x == nullptr, y == nullptr);
      if (!x) continue;
      const std::string where = what + ", object " + std::to_string(k);
      const auto* rx = x->GetComponent<RectTransform>();
      const auto* ry = y->GetComponent<RectTransform>();
      ASSERT_EQ(Bits(rx->anchorMin), Bits(ry->anchorMin)) << where;
      ASSERT_EQ(Bits(rx->anchorMax), Bits(ry->anchorMax)) << where;
      ASSERT_EQ(Bits(rx->anchoredPosition), Bits(ry->anchoredPosition)) << where;
      ASSERT_EQ(Bits(rx->sizeDelta), Bits(ry->sizeDelta)) << where;
      ASSERT_EQ(Bits(Vector2{x->localPosition.x, x->localPosition.y}),
                Bits(Vector2{y->localPosition.x, y->localPosition.y}))
          << where;
      ASSERT_EQ(Bits(Vector2{x->localScale.x, x->localScale.y}), Bits(Vector2{y->localScale.x, y->localScale.y}))
          << where;
      const auto* gx = x->GetComponent<LayoutGroup>();
      const auto* gy = y->GetComponent<LayoutGroup>();
      ASSERT_EQ(gx == nullptr, gy == nullptr);
      if (!gx) continue;
      // The sizes a group has worked out are compared as well as the resulting rectangles, so a
      // stale size shows up even when it has not moved anything yet.
      for (int axis = 0; axis < 2; ++axis) {
        ASSERT_EQ(std::bit_cast<uint32_t>(gx->minSize(axis)), std::bit_cast<uint32_t>(gy->minSize(axis))) << where;
        ASSERT_EQ(std::bit_cast<uint32_t>(gx->preferredSize(axis)), std::bit_cast<uint32_t>(gy->preferredSize(axis)))
            << where;
        ASSERT_EQ(std::bit_cast<uint32_t>(gx->flexibleSize(axis)), std::bit_cast<uint32_t>(gy->flexibleSize(axis)))
            << where;
      }
      // A group that takes no part keeps the children of its last pass, which may be gone.
      if (!gx->isActiveAndEnabled()) continue;
      ASSERT_EQ(gx->rectChildren().size(), gy->rectChildren().size()) << where;
      // The children are different objects in the two trees, so they are matched by name, and in
      // order. The sizes were compared first, which keeps the index within both lists.
      for (size_t c = 0; c < gx->rectChildren().size(); ++c)
        ASSERT_EQ(gx->rectChildren()[c]->gameObject()->name(), gy->rectChildren()[c]->gameObject()->name()) << where;
    }
  }

  // `a` gets the pass under test and `b` the calculation from scratch; swapping them in LayOut
  // would only change which side a failure prints first.
  Twin a, b;
};

// Forty seeds each build a tree of 40 controls and take it through up to 150 changes. The first
// six controls hang directly from the canvas, and later ones go under any object so far, which
// makes the nesting deep in places. Layout state carries over from step to step, so a mistake may
// surface long after the change that caused it.
TEST_F(IncrementalLayoutTest, AfterEveryChangeThePassGivesWhatAPassFromScratchGives) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Random r(seed);
    MakeTwins();
    // A tree of nested groups, fitters, elements, pictures and labels.
    for (int i = 0; i < 40; ++i) AddChild(i < 6 ? 0 : Pick(r, true), RandomControl(r));
    LayOut();
    ExpectSame("first pass");
    // Stops at the first mismatch: once the trees differ, later steps would only report the same
    // fault again.
    for (int step = 0; step < 150 && !HasFatalFailure(); ++step) {
      const std::string what = Change(r);
      LayOut();
      ExpectSame("step " + std::to_string(step) + ", " + what);
      // A second pass finds what the first left, or what that one changed.
      LayOut();
      ExpectSame("step " + std::to_string(step) + ", " + what + ", again");
    }
    if (HasFatalFailure()) return;
    // Destroying the canvases takes their trees along, and the step carries it out before
    // MakeTwins drops the pointers.
    Both([](Twin& t) { Object::Destroy(t.canvas); });
    tw.Step();
    // A "screen" change may have left the screen lying on its side; the next seed has to start
    // upright, whatever the last one drew.
    runtime::SetScreenSize(1080, 1920);
  }
}

}  // namespace
}  // namespace layouttest

namespace layouttest {
namespace {

// A fitted row inside a row: a grandchild's new width reaches the outer row's placement twice.
TEST_F(IncrementalLayoutTest, AFittedChildOfAGroupFollowsItsOwnChildren) {
  // Slots from here on: 0 is the canvas, 1 the outer row, 2 the fitted row inside it, and 3 the
  // element whose width changes. The parent numbers passed to AddChild are these slots.
  MakeTwins();
  AddChild(0, [](GameObject* go) {
    go->AddComponent<RectTransform>()->sizeDelta = {600, 300};
    // Forced expansion is off so that spare room in the 600 units is not shared out to the inner
    // row, whose width should come from its content.
    go->AddComponent<HorizontalLayoutGroup>()->childForceExpandWidth = false;
  });
  AddChild(1, [](GameObject* go) {
    go->AddComponent<RectTransform>();
    go->AddComponent<HorizontalLayoutGroup>();
    go->AddComponent<ContentSizeFitter>()->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  });
  AddChild(2, [](GameObject* go) {
    go->AddComponent<RectTransform>();
    // Starts at 50, which is none of the widths tried below, so the first round is a real change
    // too.
    go->AddComponent<LayoutElement>()->preferredWidth = 50;
  });
  // From 50 the width grows to 80 and 120, then shrinks to 30, so both directions are covered,
  // each from a settled layout.
  for (float width : {80.0f, 120.0f, 30.0f}) {
    // Passes that find nothing new, until one finds nothing the one before it changed.
    LayOut();
    LayOut();
    // Changes only the innermost element. The single pass that follows must carry the new width
    // through the fitted row to the outer one, as no second pass runs before the comparison.
    Both([&](Twin& t) { t.objects[3]->GetComponent<LayoutElement>()->preferredWidth = width; });
    LayOut();
    ExpectSame("width " + std::to_string(width));
  }
}

}  // namespace
}  // namespace layouttest

/*
 * Checks how layout groups, content fitters and aspect fitters size and place controls. The tests
 * build a panel with children, run a layout pass through a frame step or ui::LayoutNow, and
 * compare the resulting rectangles with sums worked out by hand. Changing a setting moves nothing
 * that these tests read until the next pass, so each change is followed by one. The last test
 * instead compares a tree changed after layout with one that had the change before its first pass.
 */
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/runtime/layout/layout_fixture.h"

namespace layouttest {
namespace {

class LayoutGroupsTest : public LayoutTest {
 protected:
  // Anchored and pivoted at the canvas's top-left corner, so a panel starts at screen 0,0 and
  // expected child positions read as offsets from the panel's own corner.
  RectTransform* Panel(Vector2 size) { return Control("Panel", canvasObject, {0, 1}, {0, 1}, {0, 1}, {0, 0}, size); }
  // The centre anchors are only a starting point that a group replaces. The size still counts on
  // an axis the group does not control.
  RectTransform* Child(RectTransform* parent, const std::string& name, Vector2 size) {
    return Control(name, parent->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
  }
  // Passing -1 for an axis states no preference there.
  LayoutElement* Element(RectTransform* r, float preferredWidth, float preferredHeight) {
    auto* e = r->gameObject()->AddComponent<LayoutElement>();
    e->preferredWidth = preferredWidth;
    e->preferredHeight = preferredHeight;
    return e;
  }
};

// A column with padding top 10, bottom 20, spacing 5 and children of heights 100 and 50,
// fitted to its content: the children start 10 and 115 below the top, the column is 185 high.
TEST_F(LayoutGroupsTest, AFittedColumnStacksChildrenUnderItsPadding) {
  auto* panel = Panel({600, 10});
  auto* group = panel->gameObject()->AddComponent<VerticalLayoutGroup>();
  // The order is left, right, top, bottom, so the children are 600 - 30 - 10 = 560 wide.
  group->padding = {30, 10, 10, 20};
  group->spacing = 5;
  group->childForceExpandHeight = false;
  auto* fitter = panel->gameObject()->AddComponent<ContentSizeFitter>();
  fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  auto* a = Child(panel, "A", {0, 0});
  auto* b = Child(panel, "B", {0, 0});
  auto* hidden = Child(panel, "Hidden", {0, 0});
  Element(a, -1, 100);
  Element(b, -1, 50);
  Element(hidden, -1, 400);
  // An inactive child must add neither its height nor a gap; counted, it would make the column 185
  // + 5 + 400 = 590 high.
  hidden->gameObject()->SetActive(false);

  tw.Step();  // the canvas lays out after the frame's late updates
  EXPECT_NEAR(panel->rect().height, 185, 1e-3);
  ExpectRect(Screen(a), {30, 10, 560, 100});
  ExpectRect(Screen(b), {30, 115, 560, 50});

  // With no child laid out only the padding remains.
  a->gameObject()->SetActive(false);
  // B is still active and prefers 50, so the column would be 10 + 50 + 20 = 80 high if
  // ignoreLayout did not take it out.
  b->gameObject()->AddComponent<LayoutElement>()->ignoreLayout = true;
  ui::LayoutNow();
  EXPECT_NEAR(panel->rect().height, 30, 1e-3);
}

TEST_F(LayoutGroupsTest, ARowSharesSurplusByFlexibilityAndAlignsWhatItDoesNotControl) {
  auto* row = Panel({1000, 200});
  auto* group = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
  group->padding = {10, 10, 0, 0};
  group->spacing = 20;
  group->childForceExpandWidth = false;
  group->childForceExpandHeight = false;
  // The children keep their own heights of 40, 60 and 80, and the middle alignment centres each in
  // the 200 high row: (200 - 40) / 2 = 80 for the first, then 70 and 60.
  group->childControlHeight = false;
  group->childAlignment = TextAnchor::MiddleCenter;
  auto* fixed = Child(row, "Fixed", {0, 40});
  auto* wide = Child(row, "Wide", {0, 60});
  auto* wider = Child(row, "Wider", {0, 80});
  Element(fixed, 100, -1);
  Element(wide, 100, -1)->flexibleWidth = 1;
  Element(wider, 100, -1)->flexibleWidth = 3;

  ui::LayoutNow();
  // 1000 - 20 padding - 40 spacing - 300 preferred = 640 spread 1 : 3.
  ExpectRect(Screen(fixed), {10, 80, 100, 40});
  // Wide gets 100 + 640 / 4 = 260 and starts at 10 + 100 + 20 = 130. Wider gets 100 + 480 = 580
  // from 410, which ends at 990, just inside the right padding.
  ExpectRect(Screen(wide), {130, 70, 260, 60});
  ExpectRect(Screen(wider), {410, 60, 580, 80});

  // Without flexible children the row is centred as a block.
  for (auto* r : {wide, wider}) r->gameObject()->GetComponent<LayoutElement>()->flexibleWidth = -1;
  ui::LayoutNow();
  // 340 is the three widths of 100 plus two gaps of 20. Half of the 640 left over goes before the
  // block, so it starts at 330.
  EXPECT_NEAR(Screen(fixed).x, 10 + (1000 - 20 - 340) * 0.5f, 1e-3);
}

TEST_F(LayoutGroupsTest, ForceExpandFillsTheColumnAndSqueezesTowardMinimumSizes) {
  auto* column = Panel({300, 400});
  auto* group = column->gameObject()->AddComponent<VerticalLayoutGroup>();
  auto* a = Child(column, "A", {0, 0});
  auto* b = Child(column, "B", {0, 0});
  Element(a, -1, 100);
  Element(b, -1, 100);
  ui::LayoutNow();
  // The expand and control flags keep their defaults here. The 200 left over from 400 is split
  // evenly, so each child grows from 100 to 200.
  ExpectRect(Screen(a), {0, 0, 300, 200});
  ExpectRect(Screen(b), {0, 200, 300, 200});

  // Too small for the preferred sizes: each child moves between its minimum and preference.
  column->sizeDelta = {300, 150};
  a->gameObject()->GetComponent<LayoutElement>()->minHeight = 50;
  b->gameObject()->GetComponent<LayoutElement>()->minHeight = 50;
  ui::LayoutNow();
  // The minimums add up to 100 and the preferences to 200, so a height of 150 lies halfway and
  // each child gets 50 + 0.5 * 50 = 75.
  EXPECT_NEAR(Screen(a).height, 75, 1e-3);
  EXPECT_NEAR(Screen(b).y, 75, 1e-3);

  // Only the order of placement turns round: B now comes first, at the top.
  group->reverseArrangement = true;
  ui::LayoutNow();
  EXPECT_NEAR(Screen(b).y, 0, 1e-3);
}

TEST_F(LayoutGroupsTest, AGridFillsRowsFromItsStartCorner) {
  auto* grid = Panel({500, 500});
  auto* g = grid->gameObject()->AddComponent<GridLayoutGroup>();
  g->cellSize = {100, 50};
  g->spacing = {10, 20};
  g->padding = {5, 0, 7, 0};
  g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  g->constraintCount = 2;
  std::vector<RectTransform*> cells;
  // The children's own size of 1 by 1 must not show in the result, because the grid imposes
  // cellSize.
  for (int i = 0; i < 5; ++i) cells.push_back(Child(grid, "Cell" + std::to_string(i), {1, 1}));
  ui::LayoutNow();
  ExpectRect(Screen(cells[0]), {5, 7, 100, 50});
  // One column further is 5 + 100 + 10 = 115. The fifth cell opens the third row, at 7 + 2 * (50 +
  // 20) = 147.
  ExpectRect(Screen(cells[1]), {115, 7, 100, 50});
  ExpectRect(Screen(cells[4]), {5, 147, 100, 50});
  // Axis 1 is the height. Five cells in two columns need three rows, and the last row has no
  // spacing after it, hence the 20 taken off.
  EXPECT_NEAR(g->preferredSize(1), 7 + 3 * 70 - 20, 1e-3);

  // The first cell moves to the right one of the two columns, at 115. The columns stay where they
  // were and are not pushed to the panel's right edge.
  g->startCorner = GridLayoutGroup::Corner::UpperRight;
  ui::LayoutNow();
  ExpectRect(Screen(cells[0]), {115, 7, 100, 50});

  // Flexible: as many columns as fit the width.
  g->constraint = GridLayoutGroup::Constraint::Flexible;
  g->startCorner = GridLayoutGroup::Corner::UpperLeft;
  g->padding = {};
  ui::LayoutNow();
  // (500 + 10) / 110: four columns, the fifth cell starts the second row.
  ExpectRect(Screen(cells[3]), {330, 0, 100, 50});
  ExpectRect(Screen(cells[4]), {0, 70, 100, 50});
}

TEST_F(LayoutGroupsTest, PriorityDecidesBetweenLayoutElementsAndContentSizes) {
  auto* label = Panel({10, 10});
  auto* text = label->gameObject()->AddComponent<Text>();
  // The tags must not count: all twelve characters at 20 each would give a width of 240 instead of
  // 100.
  text->text = "<b>Hello</b>";
  text->fontSize = 40;
  auto* fitter = label->gameObject()->AddComponent<ContentSizeFitter>();
  fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  ui::LayoutNow();
  // Five shown characters of 20 each, one line of 48.
  EXPECT_NEAR(label->rect().width, 100, 1e-3);
  EXPECT_NEAR(label->rect().height, 48, 1e-3);

  auto* element = label->gameObject()->AddComponent<LayoutElement>();
  // The text would still ask for 100, so a width of 30 shows that the layout element takes
  // precedence over the content.
  element->preferredWidth = 30;
  ui::LayoutNow();
  EXPECT_NEAR(label->rect().width, 30, 1e-3);
  // A disabled element must drop out of the choice, which lets the text's own width return.
  element->SetEnabled(false);
  ui::LayoutNow();
  EXPECT_NEAR(label->rect().width, 100, 1e-3);

  auto* picture = Panel({1, 1});
  picture->gameObject()->AddComponent<Image>()->sprite = MakeSprite("p", 64, 32);
  // Asked directly, with no pass in between. The answer comes from the 64x32 sprite, not from the
  // 1x1 rectangle; axis 0 is the width.
  EXPECT_NEAR(LayoutUtility::GetPreferredSize(*picture, 0), 64, 1e-3);
  EXPECT_NEAR(LayoutUtility::GetPreferredSize(*picture, 1), 32, 1e-3);
}

TEST_F(LayoutGroupsTest, AspectRatioFitterFollowsOneSideOrTheParent) {
  auto* frame = Panel({400, 300});
  auto* picture = Child(frame, "Picture", {200, 10});
  auto* fitter = picture->gameObject()->AddComponent<AspectRatioFitter>();
  fitter->aspectRatio = 2;
  fitter->aspectMode = AspectRatioFitter::AspectMode::WidthControlsHeight;
  ui::LayoutNow();
  // The width of 200 divided by the ratio 2 replaces the height of 10.
  EXPECT_NEAR(picture->rect().height, 100, 1e-3);

  fitter->aspectMode = AspectRatioFitter::AspectMode::FitInParent;
  ui::LayoutNow();
  // The largest 2:1 box inside 400x300 is 400x200, centred with (300 - 200) / 2 = 50 above it.
  ExpectRect(Screen(picture), {0, 50, 400, 200});
  fitter->aspectMode = AspectRatioFitter::AspectMode::EnvelopeParent;
  ui::LayoutNow();
  // Covering the parent takes the full height of 300 and so a width of 600, which overhangs by 100
  // on each side.
  ExpectRect(Screen(picture), {-100, 0, 600, 300});
}

TEST_F(LayoutGroupsTest, NestedGroupsSizeParentsFromTheirChildren) {
  auto* column = Panel({500, 10});
  auto* v = column->gameObject()->AddComponent<VerticalLayoutGroup>();
  v->childForceExpandHeight = false;
  v->spacing = 10;
  column->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  std::vector<RectTransform*> rows;
  for (int r = 0; r < 3; ++r) {
    auto* row = Child(column, "Row" + std::to_string(r), {0, 0});
    auto* h = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
    h->childForceExpandHeight = false;
    h->padding = {0, 0, 5, 5};
    // Items are 40, 50 and 60 high by row; the row's vertical padding of 5 + 5 brings the rows to
    // 50, 60 and 70.
    for (int i = 0; i < 2; ++i) Element(Child(row, "Item" + std::to_string(i), {0, 0}), 50, 40 + r * 10);
    rows.push_back(row);
  }
  ui::LayoutNow();
  // Rows of 50, 60 and 70 with 10 between them.
  EXPECT_NEAR(column->rect().height, 50 + 60 + 70 + 20, 1e-3);
  ExpectRect(Screen(rows[2]), {0, 50 + 10 + 60 + 10, 500, 70});
  // Row 2 starts at 130 and its top padding puts the item at 135. The two items share the row's
  // 500 evenly, so the second starts at 250.
  ExpectRect(Screen(rows[2]->gameObject()->GetChild(1)->GetComponent<RectTransform>()), {250, 135, 250, 60});
}

}  // namespace
}  // namespace layouttest

namespace layouttest {
namespace {

// A fitted column of an element, a label and a picture, on a root canvas of its own.
struct Column {
  GameObject* canvas = nullptr;
  RectTransform* column = nullptr;
  VerticalLayoutGroup* group = nullptr;
  ContentSizeFitter* fitter = nullptr;
  LayoutElement* element = nullptr;
  Text* label = nullptr;
  RectTransform* picture = nullptr;

  // Each call builds the same objects in the same order, which lets two trees be compared index by
  // index.
  Column() {
    canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    auto* c = GameObject::Create("Column", canvas);
    column = c->AddComponent<RectTransform>();
    column->anchorMin = column->anchorMax = column->pivot = {0, 1};
    column->sizeDelta = {500, 0};
    group = c->AddComponent<VerticalLayoutGroup>();
    group->spacing = 10;
    group->childForceExpandHeight = false;
    fitter = c->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    auto* a = GameObject::Create("A", c);
    a->AddComponent<RectTransform>();
    element = a->AddComponent<LayoutElement>();
    element->preferredHeight = 100;
    auto* b = GameObject::Create("B", c);
    b->AddComponent<RectTransform>();
    label = b->AddComponent<Text>();
    label->text = "Привет";
    // The picture hangs from the canvas, beside the column, so no group places it and a change to
    // its own anchors shows in its rectangle.
    auto* p = GameObject::Create("P", canvas);
    picture = p->AddComponent<RectTransform>();
    picture->sizeDelta = {50, 50};
  }
  std::vector<Rect> Rects() const {
    std::vector<Rect> out;
    for (auto* r : canvas->GetComponentsInChildren<RectTransform>(true))
      out.push_back(ui::ScreenRectOf(*r->gameObject()));
    return out;
  }
};

// A pass that finds the values it left skips the work; after any change it must give what a
// tree built with that change from the start gives.
TEST_F(LayoutGroupsTest, APassAfterAChangeGivesWhatAFreshTreeGives) {
  // The fixture's own canvas is switched off, leaving the trees built here to be laid out.
  canvasObject->SetActive(false);
  // Each change must act through the Column it is given, because it is applied to two trees.
  const std::pair<const char*, std::function<void(Column&)>> changes[] = {
      {"preferred height", [](Column& c) { c.element->preferredHeight = 160; }},
      {"spacing", [](Column& c) { c.group->spacing = 35; }},
      {"padding", [](Column& c) { c.group->padding.top = 40; }},
      {"text", [](Column& c) { c.label->text = std::string(400, 'w'); }},
      {"font size", [](Column& c) { c.label->fontSize = 90; }},
      {"element disabled", [](Column& c) { c.element->SetEnabled(false); }},
      {"fitter mode", [](Column& c) { c.fitter->verticalFit = ContentSizeFitter::FitMode::MinSize; }},
      {"size", [](Column& c) { c.column->sizeDelta.x = 300; }},
      {"anchors",
       [](Column& c) {
         c.picture->anchorMin = {0, 0};
       }},
  };
  for (auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    Column laidOut;
    ui::LayoutNow();
    ui::LayoutNow();  // a pass that finds nothing new
    // Apart from disabling the element, the changes are plain assignments with no layout call
    // beside them, so the next pass has to notice them itself.
    change(laidOut);
    ui::LayoutNow();
    const std::vector<Rect> after = laidOut.Rects();
    // The rectangles are already copied, so the first tree can be switched off before the second
    // is laid out.
    laidOut.canvas->SetActive(false);

    Column fresh;
    // The change comes before this tree's first pass, so no earlier result can influence it.
    change(fresh);
    ui::LayoutNow();
    const std::vector<Rect> expected = fresh.Rects();
    // The loop below indexes both lists, so unequal lengths must stop the test here.
    ASSERT_EQ(after.size(), expected.size());
    for (size_t i = 0; i < after.size(); ++i) ExpectRect(after[i], expected[i], std::to_string(i));
    // Column has no destructor, so its objects would outlive it and pile up from one change to the
    // next.
    Object::Destroy(laidOut.canvas);
    Object::Destroy(fresh.canvas);
    tw.Step();
  }
  // Code that moves a laid-out object moves its rect, and a new screen size reaches a tree that
  // was left alone.
  Column column;
  ui::LayoutNow();
  const float pictureX = ui::ScreenRectOf(*column.picture->gameObject()).x;
  // This moves the object itself and leaves anchoredPosition alone; the pass must keep the move
  // instead of restoring the old place.
  column.picture->gameObject()->localPosition.x += 70;
  ui::LayoutNow();
  EXPECT_NEAR(ui::ScreenRectOf(*column.picture->gameObject()).x, pictureX + 70, 1e-3);
  const Rect before = ui::ScreenRectOf(*column.column->gameObject());
  // Both sides halve, so the canvas scale halves whichever side the scaler matches, and the 500
  // wide column covers 250 pixels.
  runtime::SetScreenSize(540, 960);
  ui::LayoutNow();
  EXPECT_NEAR(ui::ScreenRectOf(*column.column->gameObject()).width, before.width / 2, 1e-3);
}

}  // namespace
}  // namespace layouttest

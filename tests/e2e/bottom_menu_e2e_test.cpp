// The bottom menu of the signed-in main view: a button sends its menu event once and shows its
// view; pressing it again while that view is shown sends nothing. On screen the menu is a band
// along the bottom that the shown view's controls stay clear of.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "e2e/companion_run.h"

namespace {

class BottomMenu : public e2e::CompanionRun {};

size_t Count(const std::vector<e2e::json>& trace, const std::string& kind, const std::string& name) {
  return static_cast<size_t>(std::count_if(trace.begin(), trace.end(), [&](const e2e::json& r) {
    return r.value("kind", "") == kind && r.value("name", "") == name;
  }));
}

TEST_F(BottomMenu, ShowsTheTalesOnceAndIgnoresASecondPress) {
  StartServer();
  const e2e::RunResult run = RunScript(std::string(e2e::kSignUp) + R"(until view BottomMenu
event Open_Settings
until view Settings
press Canvas/BottomMenu/Tale
until view TaleCollection
expect Коллекция сказок
press Canvas/BottomMenu/Tale
wait 0.5
press Canvas/BottomMenu/Main
until view Sunflower
quit
)");
  ASSERT_EQ(run.code, 0) << run.err << run.traceText;
  EXPECT_EQ(Count(run.trace, "event", "Menu_Tale"), 1u);
  EXPECT_EQ(Count(run.trace, "event", "Menu_Main"), 1u);
  EXPECT_TRUE(e2e::Has(run.trace, "view", "TaleCollection", "show"));
  EXPECT_TRUE(e2e::Has(run.trace, "view", "Settings", "hide")) << "the menu leaves any screen of the main area";
  EXPECT_TRUE(e2e::Has(run.trace, "view", "Sunflower", "hide"));
  EXPECT_TRUE(e2e::Has(run.trace, "view", "TaleCollection", "hide"));
  EXPECT_TRUE(std::any_of(run.trace.begin(), run.trace.end(), [](const e2e::json& r) {
    return r.value("kind", "") == "log" && r.value("text", "") == "Again view";
  })) << run.traceText;
}

// A finger reaches the menu as soon as it begins to show: the tap needs no wait for the
// animation, and lands on the button at its place on the screen.
TEST_F(BottomMenu, ATapReachesTheMenuWhileItIsStillShowing) {
  StartServer();
  const e2e::RunResult run = RunScript(std::string(e2e::kSignUp) + R"(until view BottomMenu
tap Canvas/BottomMenu/Toy
until view ToysCollection 5
quit
)");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Count(run.trace, "event", "Menu_Toy"), 1u);
}

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
  double right() const { return x + w; }
  double bottom() const { return y + h; }
  bool Overlaps(const Box& o) const { return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom(); }
};

Box BoxOf(const e2e::json& control) {
  const auto& r = control.at("rect");
  return {r.at(0).get<double>(), r.at(1).get<double>(), r.at(2).get<double>(), r.at(3).get<double>()};
}

bool Under(const std::string& path, const std::string& prefix) { return path.rfind(prefix + "/", 0) == 0; }

constexpr const char* kMenu = "Canvas/BottomMenu";
constexpr std::array<const char*, 5> kMenuButtons = {"Main", "Tale", "Toy", "Game", "Mission"};

// Each menu view with the button that shows it; "Sunflower" is shown at sign-in.
struct Shown {
  const char* view;
  const char* button;
};
constexpr std::array<Shown, 5> kMenuViews = {{{"TaleCollection", "Tale"},
                                              {"ToysCollection", "Toy"},
                                              {"Entertainment", "Game"},
                                              {"Missions", "Mission"},
                                              {"Sunflower", "Main"}}};

// The tale screen's bottom player slides below its list when no tale plays: behind the menu.
constexpr const char* kParkedBehindMenu = "Canvas/TaleCollection/AudioTales/BottomPlayer";

// The menu's band on a dumped screen, after checking that it spans the bottom with its five buttons.
Box CheckedMenuBand(const e2e::json& screen, const Box& whole) {
  const e2e::json* band = nullptr;
  std::vector<Box> buttons;
  for (const char* name : kMenuButtons)
    for (const e2e::json& c : screen.at("controls")) {
      const std::string path = c.at("path");
      if (path == kMenu) band = &c;
      if (path == std::string(kMenu) + "/" + name) buttons.push_back(BoxOf(c));
    }
  EXPECT_NE(band, nullptr) << "the menu has a picture of its own across its band";
  if (!band) return {};
  const Box menu = BoxOf(*band);
  // Across the whole width at the very bottom, and a small part of the screen.
  EXPECT_DOUBLE_EQ(menu.x, 0);
  EXPECT_DOUBLE_EQ(menu.w, whole.w);
  EXPECT_DOUBLE_EQ(menu.bottom(), whole.h);
  EXPECT_GE(menu.h, 150) << "tall enough for a child's finger";
  EXPECT_LE(menu.h, whole.h / 6);

  EXPECT_EQ(buttons.size(), kMenuButtons.size());
  for (size_t b = 0; b < buttons.size(); ++b) {
    SCOPED_TRACE(kMenuButtons[b]);
    EXPECT_GE(buttons[b].x, menu.x);
    EXPECT_LE(buttons[b].right(), menu.right());
    EXPECT_GE(buttons[b].y, menu.y);
    EXPECT_LE(buttons[b].bottom(), menu.bottom());
    EXPECT_GE(buttons[b].h, 130);
    EXPECT_NEAR(buttons[b].w, buttons[0].w, 1) << "five equal buttons";
    if (b > 0) { EXPECT_GE(buttons[b].x, buttons[b - 1].right()) << "left to right, without overlapping"; }
  }
  return menu;
}

// Every control of `view` on the screen stays on it and clear of the band. A control inside one of
// `scrolls` (a scroll area that clips its content to its own rect) only shows through that area,
// so the area is checked in its place; the area itself must be on the screen's dump.
void ExpectViewAboveMenu(const e2e::json& screen, const std::string& view,
                         const std::vector<std::string>& scrolls = {}) {
  SCOPED_TRACE(view);
  const Box whole{0, 0, screen.at("width").get<double>(), screen.at("height").get<double>()};
  ASSERT_GT(whole.w, 0);
  ASSERT_GT(whole.h, 0);
  const Box menu = CheckedMenuBand(screen, whole);

  size_t ownControls = 0;
  std::vector<std::string> scrollsSeen;
  for (const e2e::json& c : screen.at("controls")) {
    const std::string path = c.at("path");
    if (!Under(path, view)) continue;
    ++ownControls;
    if (std::find(scrolls.begin(), scrolls.end(), path) != scrolls.end()) scrollsSeen.push_back(path);
    if (std::any_of(scrolls.begin(), scrolls.end(), [&](const std::string& s) { return Under(path, s); })) continue;
    const Box box = BoxOf(c);
    if (path == kParkedBehindMenu || Under(path, kParkedBehindMenu)) {
      // Hidden behind the menu (drawn after the views) or below the screen, never above the band.
      EXPECT_GE(box.y, menu.y) << path << " peeks out from behind the menu";
      continue;
    }
    EXPECT_TRUE(box.x >= 0 && box.y >= 0 && box.right() <= whole.w && box.bottom() <= whole.h)
        << path << " leaves the screen";
    EXPECT_FALSE(box.Overlaps(menu)) << path << " lies under the menu";
  }
  EXPECT_GT(ownControls, 0u) << "the view shows something of its own";
  EXPECT_EQ(scrollsSeen.size(), scrolls.size()) << "each scroll area is on the screen";
}

TEST_F(BottomMenu, IsABandAtTheBottomThatEveryMenuViewStaysAbove) {
  StartServer();
  std::string script = std::string(e2e::kSignUp) + "until view BottomMenu\nwait 0.5\ndump\n";
  for (const Shown& s : kMenuViews)
    script += std::string("press ") + kMenu + "/" + s.button + "\nuntil view " + s.view + "\nwait 0.5\ndump\n";
  const e2e::RunResult run = RunScript(script + "quit\n");
  ASSERT_EQ(run.code, 0) << run.err;
  const std::vector<e2e::json> screens = e2e::All(run.trace, "screen");
  ASSERT_EQ(screens.size(), kMenuViews.size() + 1);
  for (size_t i = 0; i < screens.size(); ++i)
    ExpectViewAboveMenu(screens[i], std::string("Canvas/") + (i == 0 ? "Sunflower" : kMenuViews[i - 1].view));
}

// The views opened from the main view and from the lists: the collections with their long lists,
// which scroll, a collection's item, and the detail of a tale's chapter and of a toy.
TEST_F(BottomMenu, CollectionsAndDetailViewsStayAboveTheBand) {
  StartServer();
  const e2e::RunResult run = RunScript(std::string(e2e::kSignUp) + R"(until view BottomMenu
event Open_Collections
expect Морские друзья
wait 1
dump
press Canvas/Collections/List/Content/CollectionElement/Open
expect Подробнее
wait 1
dump
press Canvas/CollectionOpen/List/Content/CollectionOpenElement_3/Open
expect Весёлый гном
wait 1
dump
press Canvas/CollectionItem/Favorite
until log favorite
event Close_CollectionItem
event Close_CollectionOpen
wait 1
event Close_Collections
wait 1
event Open_Favorites
expect Подробнее
wait 1
dump
event Close_Favorites
wait 1
press Canvas/BottomMenu/Tale
until view TaleCollection
wait 0.5
press Canvas/TaleCollection/Chapters/TaleCollectionElement
until view TaleInfo
wait 0.5
dump
press Canvas/BottomMenu/Toy
until view ToysCollection
wait 0.5
press Canvas/ToysCollection/Toys/ToyCollectionElement
until view ToyInfo
wait 0.5
dump
quit
)");
  ASSERT_EQ(run.code, 0) << run.err << run.traceText;
  const std::vector<e2e::json> screens = e2e::All(run.trace, "screen");
  ASSERT_EQ(screens.size(), 6u);
  ExpectViewAboveMenu(screens[0], "Canvas/Collections", {"Canvas/Collections/List"});
  ExpectViewAboveMenu(screens[1], "Canvas/CollectionOpen", {"Canvas/CollectionOpen/List"});
  ExpectViewAboveMenu(screens[2], "Canvas/CollectionItem");
  ExpectViewAboveMenu(screens[3], "Canvas/Favorites", {"Canvas/Favorites/List"});
  ExpectViewAboveMenu(screens[4], "Canvas/TaleInfo");
  ExpectViewAboveMenu(screens[5], "Canvas/ToyInfo");
}

// The toys are cards in a row under the title, each with its picture inside it.
TEST_F(BottomMenu, TheToysAreCardsSideBySideWithTheirPictures) {
  StartServer();
  const e2e::RunResult run = RunScript(std::string(e2e::kSignUp) +
                                       "until view BottomMenu\npress Canvas/BottomMenu/Toy\nuntil view ToysCollection\n"
                                       "wait 0.5\ndump\nquit\n");
  ASSERT_EQ(run.code, 0) << run.err;
  const std::vector<e2e::json> screens = e2e::All(run.trace, "screen");
  ASSERT_EQ(screens.size(), 1u);
  std::map<std::string, Box> rects;
  for (const e2e::json& c : screens[0].at("controls")) rects[c.at("path")] = BoxOf(c);
  const std::string list = "Canvas/ToysCollection/Toys/";
  const std::vector<std::string> cards = {list + "ToyCollectionElement", list + "ToyCollectionElement_2",
                                          list + "ToyCollectionElement_3"};
  for (size_t i = 0; i < cards.size(); ++i) {
    SCOPED_TRACE(cards[i]);
    ASSERT_TRUE(rects.count(cards[i]) && rects.count(cards[i] + "/Preview"));
    const Box card = rects[cards[i]], picture = rects[cards[i] + "/Preview"];
    EXPECT_GT(card.h, card.w) << "a card, taller than wide";
    EXPECT_TRUE(picture.x >= card.x && picture.right() <= card.right() && picture.y >= card.y &&
                picture.bottom() <= card.bottom());
    if (i == 0) continue;
    const Box before = rects[cards[i - 1]];
    EXPECT_DOUBLE_EQ(card.y, before.y) << "in one row";
    EXPECT_DOUBLE_EQ(card.w, before.w);
    EXPECT_GT(card.x, before.right()) << "left to right, apart";
  }
}

// Each game is a card: everything it shows lies inside it, side by side, nothing over anything else.
TEST_F(BottomMenu, EachGameIsACardWhosePartsDoNotOverlap) {
  StartServer();
  const e2e::RunResult run = RunScript(std::string(e2e::kSignUp) +
                                       "until view BottomMenu\npress Canvas/BottomMenu/Game\nuntil view Entertainment\n"
                                       "expect Ловец звёзд\nwait 0.5\ndump\nquit\n");
  ASSERT_EQ(run.code, 0) << run.err;
  const std::vector<e2e::json> screens = e2e::All(run.trace, "screen");
  ASSERT_EQ(screens.size(), 1u);
  std::map<std::string, Box> rects;
  for (const e2e::json& c : screens[0].at("controls")) rects[c.at("path")] = BoxOf(c);
  for (const std::string game : {"OstrelRunner", "StarCatcher"}) {
    SCOPED_TRACE(game);
    const std::string card = "Canvas/Entertainment/List/" + game;
    ASSERT_TRUE(rects.count(card));
    const Box whole = rects[card];
    std::vector<std::pair<std::string, Box>> parts;
    for (const auto& [path, box] : rects)
      if (Under(path, card)) parts.emplace_back(path, box);
    EXPECT_GE(parts.size(), 5u) << "picture, name, description, record and a button";
    // The picture at the left with the name and description beside it, not stacked over them.
    ASSERT_TRUE(rects.count(card + "/Picture") && rects.count(card + "/Name") && rects.count(card + "/Description"));
    const Box picture = rects[card + "/Picture"];
    for (const char* part : {"/Name", "/Description"}) {
      EXPECT_GE(rects[card + part].x, picture.right()) << part;
      EXPECT_LT(rects[card + part].y, picture.bottom()) << part;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
      const Box& b = parts[i].second;
      EXPECT_TRUE(b.x >= whole.x && b.right() <= whole.right() && b.y >= whole.y && b.bottom() <= whole.bottom())
          << parts[i].first << " leaves its card";
      for (size_t j = i + 1; j < parts.size(); ++j)
        EXPECT_FALSE(b.Overlaps(parts[j].second)) << parts[i].first << " overlaps " << parts[j].first;
    }
  }
  const Box first = rects["Canvas/Entertainment/List/OstrelRunner"],
            second = rects["Canvas/Entertainment/List/StarCatcher"];
  EXPECT_GT(second.y, first.bottom()) << "one card under the other";
}

}  // namespace

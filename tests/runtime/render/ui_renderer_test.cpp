/*
 * Draws small UI and world scenes into an offscreen surface and judges them by reading pixels
 * back. The fixture builds a canvas in an empty scene. A test adds controls to it, calls Draw to
 * step the world and render a frame, asks ui::ScreenRectOf where a control landed, then measures
 * that area with Mean or Differing. Pixels stay those of the last Draw, so a state change shows in
 * a measurement after the next one. The last two tests need no scene: they cover PNG output and
 * the font lookup.
 */
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/engine.h"
#include "platform/engine/camera.h"
#include "platform/engine/resources.h"
#include "platform/engine/ui_controls.h"
#include "platform/screen_rects.h"
#include "platform/ui_views.h"
#include "runtime/content/content_archive.h"
#include "runtime/content/content_loader.h"
#include "runtime/layout/screen_size.h"
#include "runtime/render/font_locator.h"
#include "runtime/render/offscreen_renderer.h"
#include "tests/support/world/test_world.h"
#include "tests/support/zip/zip_writer.h"

namespace {

using namespace engine;

// A screen of half the reference size: every rect below is in canvas units, drawn at 0.5.
constexpr int kWidth = 540, kHeight = 960;

// Channel means on the 0 to 255 scale of Color32, not the 0 to 1 scale of Color, which is why
// expected values below are multiplied by 255.
struct Average {
  float r = 0, g = 0, b = 0;
};

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The screen and the renderer get the same size, so a rect from ui::ScreenRectOf can be used
    // directly as pixel coordinates of the surface.
    runtime::SetScreenSize(kWidth, kHeight);
    tw.LoadEmptyScene();
    canvas = GameObject::Create("Canvas");
    canvas->layer = Canvas::UILayer;
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    screen = std::make_unique<runtime::OffscreenRenderer>(kWidth, kHeight, runtime::FindCyrillicFont());
  }
  void TearDown() override {
    screen.reset();
    // The screen size is set through a free function and is not part of the fixture, so it is put
    // back to the full reference size for tests that run later in the same process.
    runtime::SetScreenSize(1080, 1920);
  }

  // A control centred at `center` (canvas units from the canvas's centre, y up).
  GameObject* Control(const std::string& name, GameObject* parent, Vector2 center, Vector2 size) {
    auto* go = GameObject::Create(name, parent);
    auto* r = go->AddComponent<RectTransform>();
    // With the anchors left as they are, the position counts from the parent's centre. On screen,
    // (0, -400) lies 200 pixels below the middle: row 480 + 200 = 680.
    r->anchoredPosition = center;
    r->sizeDelta = size;
    return go;
  }
  Image* Picture(const std::string& name, GameObject* parent, Vector2 center, Vector2 size, Color color) {
    auto* image = Control(name, parent, center, size)->AddComponent<Image>();
    image->color = color;
    return image;
  }
  void Draw() {
    tw.Step();
    screen->DrawFrame();
  }

  // The mean colour of a screen rect's inner part (edges excluded against rounding).
  Average Mean(Rect r) const {
    Average a;
    int n = 0;
    // Two pixels are dropped on every side. A 20 by 6 rect at whole coordinates is thus averaged
    // over 16 by 2 = 32 pixels; one of 4 pixels or less in either direction has none left and
    // yields zeros, which reads as black.
    for (int y = static_cast<int>(r.y) + 2; y < static_cast<int>(r.yMax()) - 2; ++y)
      for (int x = static_cast<int>(r.x) + 2; x < static_cast<int>(r.xMax()) - 2; ++x, ++n) {
        const Color32 c = screen->Pixel(x, y);
        a.r += c.r, a.g += c.g, a.b += c.b;
      }
    if (n) a = {a.r / n, a.g / n, a.b / n};
    return a;
  }
  // Pixels of the rect that differ from `reference` by more than `tolerance` in some channel.
  int Differing(Rect r, Color32 reference, int tolerance = 24) const {
    // Unlike Mean, this counts right up to the rect's edges, so callers that want an empty area
    // leave their own gap next to a drawn shape. Alpha is not compared, and a difference of
    // exactly the tolerance still counts as equal.
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x) {
        const Color32 c = screen->Pixel(x, y);
        if (std::abs(c.r - reference.r) > tolerance || std::abs(c.g - reference.g) > tolerance ||
            std::abs(c.b - reference.b) > tolerance)
          ++n;
      }
    return n;
  }
  static void ExpectColor(Average a, float r, float g, float b, float tolerance = 6, const std::string& what = {}) {
    EXPECT_NEAR(a.r, r, tolerance) << what;
    EXPECT_NEAR(a.g, g, tolerance) << what;
    EXPECT_NEAR(a.b, b, tolerance) << what;
  }
  // Samples the top left corner, so it gives the background just while nothing is drawn there. The
  // popup test covers that corner with a backdrop and takes its reference from elsewhere.
  Color32 Background() const { return screen->Pixel(1, 1); }

  testkit::TestWorld tw;
  GameObject* canvas = nullptr;
  std::unique_ptr<runtime::OffscreenRenderer> screen;
};

TEST_F(RenderTest, ButtonRectCarriesItsImageColourByState) {
  auto* image = Picture("Play", canvas, {0, 0}, {400, 200}, {0.9f, 0.1f, 0.2f, 1});
  auto* button = image->gameObject()->AddComponent<Button>();
  Draw();
  // The 400 by 200 button is halved to 200 by 100 pixels and spans x 170 to 370. The strip tested
  // for background is 10 wide and starts 20 to the left, at x 150 to 160, clear of the edge.
  const Rect r = ui::ScreenRectOf(*image->gameObject());

  EXPECT_NEAR(r.width, 200, 0.5);
  EXPECT_NEAR(r.height, 100, 0.5);
  ExpectColor(Mean(r), 0.9f * 255, 0.1f * 255, 0.2f * 255, 3, "normal");
  // Outside the rect the background shows.
  EXPECT_EQ(Differing({r.x - 20, r.y, 10, r.height}, Background()), 0);

  button->interactable = false;
  Draw();
  // The expected red is 0.9 * 0.78 * 255, about 179, averaged with the background's red because
  // half alpha weighs both equally.
  const Color32 bg = Background();
  // The disabled tint is 0.78 of the colour at half its alpha over the background.
  ExpectColor(Mean(r), (0.9f * 0.78f * 255 + bg.r) / 2, (0.1f * 0.78f * 255 + bg.g) / 2,
              (0.2f * 0.78f * 255 + bg.b) / 2, 4, "disabled");
}

TEST_F(RenderTest, ImageTextureAppearsUprightInItsRectAndFillAmountCutsIt) {
  // Red on the top half, blue on the bottom: rows of a texture count from the bottom.
  auto texture = std::make_shared<Texture2D>(8, 8, "flag");
  // Rows 4 to 7 are the upper half of the picture. Screen rects run the other way, with y growing
  // downwards, so red is expected in the half that starts at r.y.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) texture->SetPixel(x, y, y >= 4 ? Color32{255, 0, 0, 255} : Color32{0, 0, 255, 255});
  texture->Apply();
  auto sprite = std::make_shared<Sprite>(Sprite{"flag", {0, 0, 8, 8}, {0.5f, 0.5f}, texture});
  auto* image = Picture("Flag", canvas, {-200, 300}, {400, 400}, {1, 1, 1, 1});
  image->sprite = sprite;
  auto* bar = Picture("Bar", canvas, {0, -400}, {800, 100}, {0, 1, 0, 1});
  bar->type = Image::Type::Filled;
  bar->fillAmount = 0.25f;
  Draw();

  const Rect r = ui::ScreenRectOf(*image->gameObject());
  ExpectColor(Mean({r.x, r.y, r.width, r.height / 2}), 255, 0, 0, 3, "top half");
  ExpectColor(Mean({r.x, r.y + r.height / 2, r.width, r.height / 2}), 0, 0, 255, 3, "bottom half");

  // The bar is 400 pixels wide, from x 70 to 470, and a fill of 0.25 colours 70 to 170. The empty
  // part is tested from 0.3, x 190, which leaves 20 pixels of slack at the cut.
  const Rect b = ui::ScreenRectOf(*bar->gameObject());
  ExpectColor(Mean({b.x, b.y, b.width / 4, b.height}), 0, 255, 0, 3, "filled part");
  EXPECT_EQ(Differing({b.x + b.width * 0.3f, b.y, b.width * 0.7f, b.height}, Background()), 0);

  // New pixels reach the screen after Apply, not before.
  texture->SetPixels32(std::vector<Color32>(64, Color32{0, 255, 0, 255}));
  Draw();
  // The old picture is half red and half blue, so its mean is about (127, 0, 127). That is within
  // 130 of the blue given here, while an early green of 255 would fail. The next check makes sure
  // that the red half is still there.
  ExpectColor(Mean(r), 0, 0, 255, 130, "not applied yet");
  EXPECT_GT(Mean(r).r, 100);
  texture->Apply();
  Draw();
  ExpectColor(Mean(r), 0, 255, 0, 3, "applied");
}

TEST_F(RenderTest, PreserveAspectKeepsThePictureShapeCentredInItsRect) {
  // A picture twice as wide as it is high: stretched over a square, kept in a square (bands above
  // and below) and kept in a rect four times as wide as high (bands left and right).
  auto texture = std::make_shared<Texture2D>(16, 8, "wide");
  texture->SetPixels32(std::vector<Color32>(16 * 8, Color32{255, 0, 0, 255}));
  texture->Apply();
  auto sprite = std::make_shared<Sprite>(Sprite{"wide", {0, 0, 16, 8}, {0.5f, 0.5f}, texture});
  auto* stretched = Picture("Stretched", canvas, {-250, 400}, {400, 400}, {1, 1, 1, 1});
  stretched->sprite = sprite;
  auto* kept = Picture("Kept", canvas, {250, 400}, {400, 400}, {1, 1, 1, 1});
  kept->sprite = sprite;
  kept->preserveAspect = true;
  auto* wide = Picture("Wide", canvas, {0, -300}, {800, 200}, {1, 1, 1, 1});
  wide->sprite = sprite;
  wide->preserveAspect = true;
  Draw();
  const Color32 bg = Background();

  const Rect s = ui::ScreenRectOf(*stretched->gameObject());
  ExpectColor(Mean(s), 255, 0, 0, 3, "stretched fills its rect");

  // The 2:1 picture in a 200 pixel square becomes 200 by 100, leaving bands of 50 above and below.
  // They are measured 48 high, 2 short of the picture, so that a blended edge row does not count.
  const Rect k = ui::ScreenRectOf(*kept->gameObject());
  EXPECT_EQ(Differing({k.x, k.y, k.width, k.height / 4 - 2}, bg), 0) << "band above";
  EXPECT_EQ(Differing({k.x, k.y + k.height * 3 / 4 + 2, k.width, k.height / 4 - 2}, bg), 0) << "band below";
  ExpectColor(Mean({k.x, k.y + k.height / 4, k.width, k.height / 2}), 255, 0, 0, 3, "square: the middle");

  // Here the height limits: a 400 by 100 pixel rect holds a 200 by 100 picture, with bands of 100
  // on the left and right, again measured 2 pixels short.
  const Rect w = ui::ScreenRectOf(*wide->gameObject());
  EXPECT_EQ(Differing({w.x, w.y, w.width / 4 - 2, w.height}, bg), 0) << "band left";
  EXPECT_EQ(Differing({w.x + w.width * 3 / 4 + 2, w.y, w.width / 4 - 2, w.height}, bg), 0) << "band right";
  ExpectColor(Mean({w.x + w.width / 4, w.y, w.width / 2, w.height}), 255, 0, 0, 3, "wide: the middle");
}

// A PNG file's bytes: `top` over the upper half, `bottom` under it.
std::string TwoColourPng(Color32 top, Color32 bottom) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ABGR8888);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // Surface rows run from the top, so y < 4 is the upper half, the opposite of Texture2D in
      // the flag test above.
      const Color32 c = y < 4 ? top : bottom;
      // The pitch is in bytes and the index in 32-bit pixels, hence the division by 4; rows may be
      // padded, so the width of 8 cannot stand in for it.
      static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] =
          SDL_MapRGBA(surface->format, c.r, c.g, c.b, c.a);
    }
  // The process id in the name keeps test processes running side by side from overwriting each
  // other's file.
  const auto file = std::filesystem::temp_directory_path() / ("render-picture-" + std::to_string(::getpid()) + ".png");
  // A fatal ASSERT cannot be used in a function that returns a value, so a failed save is reported
  // and the code goes on. If the file cannot be opened afterwards, the result is an empty string.
  EXPECT_EQ(IMG_SavePNG(surface, file.string().c_str()), 0) << IMG_GetError();
  SDL_FreeSurface(surface);
  std::string bytes;
  if (FILE* f = std::fopen(file.string().c_str(), "rb")) {
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, n);
    std::fclose(f);
  }
  std::filesystem::remove(file);
  return bytes;
}

TEST_F(RenderTest, PicturesOfPackagedContentAndOfABundleDrawTheirPixels) {
  // The packaged folder's picture, named by a data asset's content path.
  const auto folder = std::filesystem::temp_directory_path() / ("render-content-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "sprites");
  {
    const std::string png = TwoColourPng({255, 0, 0, 255}, {0, 0, 255, 255});
    FILE* f = std::fopen((folder / "sprites/flag.png").string().c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
  }
  ASSERT_TRUE(runtime::LoadPackagedContent(folder.string())) << folder;
  // The folder is deleted before any sprite is looked up or drawn, so the test also demands that
  // the pictures no longer depend on their files once the content is loaded.
  std::filesystem::remove_all(folder);
  // A bundle's picture, registered by its entry's path.
  auto bundle = runtime::ContentArchive::OpenBytes(
      testkit::MakeZip({{"sprites/bundle/leaf.png", TwoColourPng({0, 255, 0, 255}, {255, 255, 0, 255})}}), "leaf");
  ASSERT_TRUE(bundle) << bundle.Error();
  ASSERT_TRUE(bundle->LoadContent("leaf"));

  struct Case {
    const char* path;
    Vector2 at;
    Color32 top, bottom;
  };
  const Case cases[] = {{"sprites/flag.png", {-250, 300}, {255, 0, 0, 255}, {0, 0, 255, 255}},
                        {"sprites/bundle/leaf.png", {250, -300}, {0, 255, 0, 255}, {255, 255, 0, 255}}};
  std::vector<Image*> images;
  // images is filled in the order of cases, and the checking loop below pairs the two by index. A
  // sprite that was not found is reported without ending the loop, so one run covers both sources.
  for (const Case& c : cases) {
    images.push_back(Picture(c.path, canvas, c.at, {400, 400}, {1, 1, 1, 1}));
    images.back()->sprite = Resources::LoadSprite(c.path);
    const SpritePtr& sprite = images.back()->sprite;
    EXPECT_TRUE(sprite) << c.path;
    if (sprite) {
      EXPECT_EQ(sprite->rect.width, 8) << c.path;  // its size is known before it is drawn
    }
  }
  Draw();
  for (size_t i = 0; i < images.size(); ++i) {
    const Case& c = cases[i];
    const Rect r = ui::ScreenRectOf(*images[i]->gameObject());
    ExpectColor(Mean({r.x, r.y, r.width, r.height / 2}), c.top.r, c.top.g, c.top.b, 3, c.path);
    ExpectColor(Mean({r.x, r.y + r.height / 2, r.width, r.height / 2}), c.bottom.r, c.bottom.g, c.bottom.b, 3, c.path);
  }
  // One decoded copy per picture, however often it is drawn.
  Draw();
  EXPECT_EQ(screen->ui().target().pictureCount(), 2u);
}

TEST_F(RenderTest, ASpriteNamedByAPictureFileDrawsItsPixelsAndABrokenOneItsOutline) {
  const auto folder = tw.dataDir();
  const std::string png = TwoColourPng({255, 0, 0, 255}, {0, 0, 255, 255});
  const auto good = folder / "flag.png", broken = folder / "broken.png";
  {
    // The good file holds the whole PNG. The broken one gets just the first half of its bytes, so
    // it exists and opens but cannot be decoded in full.
    FILE* f = std::fopen(good.string().c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
    f = std::fopen(broken.string().c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(png.data(), 1, png.size() / 2, f);
    std::fclose(f);
  }
  std::vector<std::string> warnings;
  // The listener writes to a local vector by reference, so it is removed before the test can
  // return. No ASSERT stands between adding and removing it, as a failing one would leave the
  // function early.
  const int listener = engine::Debug::AddListener([&](engine::LogLevel level, const std::string& text) {
    if (level == engine::LogLevel::Warning) warnings.push_back(text);
  });
  Image* picture = Picture("Flag", canvas, {-250, 300}, {400, 400}, {1, 1, 1, 1});
  // There is no texture: the sprite's name is the file path, and the pixels have to be found
  // through it while drawing.
  picture->sprite = std::make_shared<Sprite>(Sprite{good.string(), {0, 0, 8, 8}, {0.5f, 0.5f}, nullptr});
  Image* outline = Picture("Broken", canvas, {250, -300}, {400, 400}, {1, 1, 1, 1});
  outline->sprite = std::make_shared<Sprite>(Sprite{broken.string(), {0, 0, 8, 8}, {0.5f, 0.5f}, nullptr});
  Draw();
  // The second frame is there for the warning count: a broken picture that was tried and reported
  // again on each frame would give two warnings.
  Draw();
  engine::Debug::RemoveListener(listener);
  const Rect r = ui::ScreenRectOf(*picture->gameObject());
  ExpectColor(Mean({r.x, r.y, r.width, r.height / 2}), 255, 0, 0, 3, "top");
  ExpectColor(Mean({r.x, r.y + r.height / 2, r.width, r.height / 2}), 0, 0, 255, 3, "bottom");
  // The broken file: its place outlined, its centre left as it was, said once.
  const Rect b = ui::ScreenRectOf(*outline->gameObject());
  EXPECT_EQ(Differing({b.x + b.width / 4, b.y + b.height / 4, b.width / 2, b.height / 2}, Background()), 0);
  EXPECT_GT(Differing(b, Background()), 0);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("Cannot read the picture " + broken.string()), std::string::npos) << warnings[0];
}

TEST_F(RenderTest, CyrillicLabelDrawsGlyphsInsideItsRectOnly) {
  auto* go = Control("Title", canvas, {0, 0}, {900, 200});
  auto* label = go->AddComponent<Text>();
  label->text = "Добро пожаловать!";
  label->fontSize = 80;
  label->alignment = TextAnchor::MiddleCenter;
  label->color = {0, 0, 0, 1};
  Draw();
  const Rect r = ui::ScreenRectOf(*go);
  // The rect is 450 by 100 pixels, 45000 in all, so the count must lie between 500 and 27000: more
  // than stray pixels, less than a solid box.
  const int inside = Differing(r, Background());
  EXPECT_GT(inside, 500) << "no glyphs drawn";
  EXPECT_LT(inside, static_cast<int>(r.width * r.height * 0.6f)) << "a filled box, not glyphs";
  EXPECT_EQ(Differing({0, 0, kWidth, r.y - 1}, Background()), 0);
  EXPECT_EQ(Differing({0, r.yMax() + 1, kWidth, kHeight - r.yMax() - 1}, Background()), 0);

  // Centred: ink on both halves, about as much on each.
  const int left = Differing({r.x, r.y, r.width / 2, r.height}, Background());
  const int right = inside - left;
  EXPECT_GT(left, inside / 4);
  EXPECT_GT(right, inside / 4);

  // Left-aligned: the right part of the rect stays empty.
  label->alignment = TextAnchor::MiddleLeft;
  label->text = "Да";
  Draw();
  EXPECT_GT(Differing({r.x, r.y, r.width / 4, r.height}, Background()), 50);
  EXPECT_EQ(Differing({r.x + r.width / 2, r.y, r.width / 2, r.height}, Background()), 0);
}

TEST_F(RenderTest, LongLabelWrapsInsideItsWidth) {
  auto* go = Control("Text", canvas, {0, 0}, {500, 800});
  auto* label = go->AddComponent<Text>();
  label->text = "Наводи камеру на картинки, и они оживут. Собирай игрушки и выполняй задания.";
  label->fontSize = 40;
  Draw();
  // The label is 250 pixels wide, from x 145 to 395. The strip from 396 to the screen's right edge
  // is checked over the full height, so a line that runs over is caught wherever it stands. Size
  // 40 is 20 pixels on this screen, which puts the band tested at 80 well past one line.
  const Rect r = ui::ScreenRectOf(*go);
  EXPECT_EQ(Differing({r.xMax() + 1, 0, kWidth - r.xMax() - 1, static_cast<float>(kHeight)}, Background()), 0);
  // Several lines: ink well below the first line's height.
  EXPECT_GT(Differing({r.x, r.y + 80, r.width, 40}, Background()), 20);
}

TEST_F(RenderTest, PopupOverlayDarkensWhatIsBehindAndItsPanelIsOnTop) {
  auto* view = GameObject::Create("View", canvas);
  auto* full = view->AddComponent<RectTransform>();
  // Anchors at opposite corners with no extra size make the view fill the canvas, and the white
  // backdrop of 1080 by 1920 units covers every pixel of the screen.
  full->anchorMin = {0, 0};
  full->anchorMax = {1, 1};
  full->sizeDelta = {0, 0};
  Picture("Backdrop", view, {0, 0}, {1080, 1920}, {1, 1, 1, 1});
  Draw();
  ExpectColor(Mean({10, 10, 100, 100}), 255, 255, 255, 1, "before");

  ui::PopupTemplate t;
  t.name = "Note";
  t.labels = {"Нет подключения к интернету"};
  // With no animation time the popup does not have to be sampled halfway through a fade. The
  // template must be registered before GetPopup can find it by name.
  t.showDuration = t.hideDuration = 0;
  ui::PopupDatabase::Register(t);
  ui::UIPopup* popup = ui::UIPopup::GetPopup("Note");
  ASSERT_NE(popup, nullptr);
  auto* container = popup->gameObject()->Find("Container");
  auto* panel = container->AddComponent<RectTransform>();
  panel->sizeDelta = {800, 400};
  popup->Show(true);
  ASSERT_TRUE(tw.StepUntil([&] { return popup->isVisible(); }, 60));
  Draw();

  // The corner square lies outside the panel, so it shows the white view through the overlay. Red
  // has to land between 20 and 153: darker than the view, yet not opaque.
  const Average behind = Mean({10, 10, 100, 100});
  EXPECT_LT(behind.r, 255 * 0.6f) << "the overlay does not darken the view";
  EXPECT_GT(behind.r, 20) << "the view no longer shows through the overlay";
  const Rect p = ui::ScreenRectOf(*container);
  const Average body = Mean({p.x, p.y, 40, 40});
  EXPECT_GT(std::abs(body.r - behind.r) + std::abs(body.b - behind.b), 30) << "no panel over the overlay";
  // The reference is the panel's own colour, taken 3 pixels inside its corner, because the
  // screen's background is not visible here. What differs from it inside the panel is the label's
  // ink.
  EXPECT_GT(Differing(p, screen->Pixel(static_cast<int>(p.x) + 3, static_cast<int>(p.y) + 3)), 200)
      << "the popup's label is not drawn";

  // A hidden popup is destroyed: only a handle sees that.
  Handle<ui::UIPopup> shown(popup);
  popup->Hide();
  // The empty handle is tested first, so isHidden is not called on a destroyed popup. The raw
  // pointer must not be used from here on.
  ASSERT_TRUE(tw.StepUntil([&] { return !shown || shown->isHidden(); }, 60));
  Draw();
  ExpectColor(Mean({10, 10, 100, 100}), 255, 255, 255, 1, "after hiding");
}

TEST_F(RenderTest, CanvasGroupAlphaFadesItsTree) {
  auto* group = Control("Group", canvas, {0, 0}, {600, 600});
  group->AddComponent<CanvasGroup>()->alpha = 0.5f;
  auto* image = Picture("Red", group, {0, 0}, {400, 400}, {1, 0, 0, 1});
  Draw();
  const Color32 bg = Background();
  // The image's own colour is opaque; the half alpha comes from its parent's group. Red is
  // therefore midway between 255 and the background, and green and blue are half the background's.
  ExpectColor(Mean(ui::ScreenRectOf(*image->gameObject())), (255 + bg.r) / 2.0f, bg.g / 2.0f, bg.b / 2.0f, 3);
  group->GetComponent<CanvasGroup>()->alpha = 0;
  Draw();
  EXPECT_EQ(Differing(ui::ScreenRectOf(*image->gameObject()), bg), 0);
}

TEST_F(RenderTest, ScrollAreaClipsItsContentToTheViewport) {
  auto* area = Control("Scroll", canvas, {0, 0}, {400, 400});
  auto* scroll = area->AddComponent<ScrollRect>();
  // Centred at -300 and 1000 high, the content runs from 200 down to -800, while the area ends at
  // -200. Its top edges match, so the viewport is filled and 600 units, 300 pixels, hang out
  // below.
  auto* content = Picture("Content", area, {0, -300}, {400, 1000}, {0, 0, 1, 1});
  scroll->content = content->gameObject()->GetComponent<RectTransform>();
  Draw();
  const Rect v = ui::ScreenRectOf(*area);
  ExpectColor(Mean(v), 0, 0, 255, 2);
  // The content reaches far below the viewport; nothing of it shows there.
  EXPECT_EQ(Differing({v.x, v.yMax() + 1, v.width, 100}, Background()), 0);
}

TEST_F(RenderTest, ControlsShowTheirState) {
  auto* toggle = Control("Tick", canvas, {0, 400}, {400, 100})->AddComponent<Toggle>();
  auto* slider = Control("Volume", canvas, {0, 0}, {800, 80})->AddComponent<Slider>();
  auto* field = Control("Name", canvas, {0, -400}, {800, 140})->AddComponent<InputField>();
  Draw();
  const Rect t = ui::ScreenRectOf(*toggle->gameObject());
  // The toggle is 50 pixels high, and the box is a 15 pixel square 17.5 in from its left and top
  // edges: the middle of the square at its left end.
  const Rect box{t.x + t.height * 0.35f, t.y + t.height * 0.35f, t.height * 0.3f, t.height * 0.3f};
  const Average off = Mean(box);
  toggle->SetIsOnWithoutNotify(true);
  slider->SetValueWithoutNotify(1);
  const Rect s = ui::ScreenRectOf(*slider->gameObject());
  // The slider already has its new value, but no frame has been drawn since, so these are still
  // the pixels of the old state. Moving this line below the Draw would compare the full track with
  // itself.
  const Average emptyTrack = Mean({s.x + s.width * 0.25f, s.y + s.height * 0.45f, 20, 6});
  Draw();
  const Average on = Mean(box);
  EXPECT_GT(std::abs(on.r - off.r) + std::abs(on.b - off.b), 60) << "the tick does not show";
  const Average fullTrack = Mean({s.x + s.width * 0.25f, s.y + s.height * 0.45f, 20, 6});
  EXPECT_GT(std::abs(fullTrack.r - emptyTrack.r) + std::abs(fullTrack.b - emptyTrack.b), 60);

  const Rect f = ui::ScreenRectOf(*field->gameObject());
  // Counts whatever the empty field already shows, measured against one of its own inner pixels.
  // The typed name must then add more than 100 pixels to that count, so a decoration of the field
  // alone cannot pass.
  const int blank = Differing({f.x + 10, f.y + 10, f.width - 20, f.height - 20}, screen->Pixel(f.x + 12, f.y + 12));
  field->SetTextWithoutNotify("Маша");
  Draw();
  EXPECT_GT(Differing({f.x + 10, f.y + 10, f.width - 20, f.height - 20}, screen->Pixel(f.x + 12, f.y + 12)),
            blank + 100);
}

TEST_F(RenderTest, WorldSpritesShowThroughTheOrthographicCamera) {
  auto* eye = GameObject::Create("Camera");
  auto* camera = eye->AddComponent<Camera>();
  camera->orthographicSize = 5;  // 10 units over 960 pixels: 96 pixels per unit
  camera->backgroundColor = {0, 0, 0, 1};
  EXPECT_FLOAT_EQ(camera->aspect(), 540.0f / 960.0f);
  auto* runner = GameObject::Create("Runner");
  runner->SetPosition({2, 1, 0});
  auto* s = runner->AddComponent<SpriteRenderer>();
  // At 100 texture pixels to the unit, the sprite should come out 96 pixels square. The texture is
  // white, so the yellow on screen comes from the renderer's colour.
  auto texture = std::make_shared<Texture2D>(100, 100, "runner");  // one unit square
  texture->SetPixels32(std::vector<Color32>(100 * 100, Color32{255, 255, 255, 255}));
  texture->Apply();
  s->sprite = std::make_shared<Sprite>(Sprite{"runner", {0, 0, 100, 100}, {0.5f, 0.5f}, texture});
  s->color = {1, 1, 0, 1};
  Draw();
  // The sprite's centre is 2 units right and 1 up from the screen's centre.
  const Vector3 at = camera->WorldToScreenPoint(runner->position());
  EXPECT_NEAR(at.x, 270 + 192, 1e-3);
  EXPECT_NEAR(at.y, 480 + 96, 1e-3);
  // Screen points count y from the bottom and surface rects from the top. The centre at (462, 576)
  // is therefore row 960 - 576 = 384, and the rect starts at (414, 336).
  const Rect expected{at.x - 48, kHeight - at.y - 48, 96, 96};
  ExpectColor(Mean(expected), 255, 255, 0, 2);
  EXPECT_EQ(Differing({0, 0, 300, 300}, {0, 0, 0, 255}), 0);
  const Vector3 back = camera->ScreenToWorldPoint(at);
  EXPECT_NEAR(back.x, 2, 1e-4);
  EXPECT_NEAR(back.y, 1, 1e-4);
}

TEST_F(RenderTest, TextureCopiesGoWithTheirOwners) {
  auto texture = std::make_shared<Texture2D>(4, 4);
  auto* raw = Control("Raw", canvas, {0, 0}, {200, 200})->AddComponent<RawImage>();
  raw->texture = texture;
  Draw();
  EXPECT_EQ(screen->ui().target().pictureCount(), 1u);
  // The texture has two owners, the control and the local pointer, and both must let go. The copy
  // is then expected to be gone after the next frame.
  raw->texture.reset();
  texture.reset();
  Draw();
  EXPECT_EQ(screen->ui().target().pictureCount(), 0u);
}

TEST(Screenshot, WritesAPngOfTheSurface) {
  runtime::OffscreenRenderer screen(64, 32, runtime::FindCyrillicFont());
  screen.canvas().Clear({10, 200, 30, 255});
  const auto file = std::filesystem::temp_directory_path() / ("render-test-" + std::to_string(::getpid()) + ".png");
  runtime::SavePng(screen.pixels(), file.string());
  SDL_Surface* back = IMG_Load(file.c_str());
  ASSERT_NE(back, nullptr) << IMG_GetError();
  EXPECT_EQ(back->w, 64);
  EXPECT_EQ(back->h, 32);
  // The loaded surface may have another pixel layout, so it is converted to three bytes per pixel
  // before bytes are read.
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_RGB24, 0);
  ASSERT_NE(rgb, nullptr);
  // The last pixel of the last row: 31 rows of pitch bytes, then 63 pixels of 3 bytes. Reading the
  // far corner also shows that the whole surface was written.
  const auto* corner = static_cast<const uint8_t*>(rgb->pixels) + 31 * rgb->pitch + 63 * 3;
  EXPECT_EQ((std::array<int, 3>{corner[0], corner[1], corner[2]}), (std::array<int, 3>{10, 200, 30}));
  SDL_FreeSurface(rgb);
  std::filesystem::remove(file);
  SDL_FreeSurface(back);
  // No directory can be made under /proc, so this path fails even for a user with full rights.
  EXPECT_THROW(runtime::SavePng(screen.pixels(), "/proc/no-such-dir/x.png"), std::runtime_error);
}

TEST(FontLocator, ANamedFontThatIsMissingIsAClearError) {
  ::setenv("COMPANION_FONT", "/nonexistent/font.ttf", 1);
  try {
    // A variable that names a missing file must raise an error that gives the path, not fall back
    // to another font. It is unset before the last call, which checks the ordinary search and
    // would otherwise fail the same way.
    runtime::FindCyrillicFont();
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/font.ttf"), std::string::npos);
  }
  ::unsetenv("COMPANION_FONT");
  EXPECT_FALSE(runtime::FindCyrillicFont().empty());
}

}  // namespace

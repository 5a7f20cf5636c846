// The screen capture of a drawing host: pixels read back as the renderer draws the frame, once a
// frame, upright in the engine's bottom-up rows.
#include "runtime/render/rendered_screen.h"

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "runtime/devices/image_encoding.h"
#include "runtime/layout/screen_size.h"
#include "runtime/render/offscreen_renderer.h"
#include "runtime/render/render_module.h"
#include "tests/support/world/test_world.h"

namespace {

using namespace engine;

class RenderedScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime::SetScreenSize(108, 192);
    tw.LoadEmptyScene();
    auto* canvas = GameObject::Create("Canvas");
    canvas->layer = Canvas::UILayer;
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    // A red band over the top tenth of the reference screen.
    auto* band = GameObject::Create("Band", canvas);
    auto* r = band->AddComponent<RectTransform>();
    r->anchorMin = {0, 0.9f};
    r->anchorMax = {1, 1};
    r->sizeDelta = {0, 0};
    band->AddComponent<Image>()->color = {1, 0, 0, 1};
    tw.Step();
  }
  void TearDown() override { runtime::SetScreenSize(1080, 1920); }

  testkit::TestWorld tw;
};

TEST_F(RenderedScreenTest, PixelsAreTheDrawnFrameWithRowsFromTheBottom) {
  int prepared = 0;
  runtime::RenderedScreen screen([&prepared] { ++prepared; });
  EXPECT_EQ(screen.screenWidth(), 108);
  EXPECT_EQ(screen.screenHeight(), 192);
  auto pixels = screen.ReadScreenPixels(0, 0, 108, 192);
  ASSERT_EQ(pixels.width, 108);
  ASSERT_EQ(pixels.height, 192);
  auto at = [&](int x, int y) {
    const size_t i = (static_cast<size_t>(y) * 108 + static_cast<size_t>(x)) * 3;
    return std::array<int, 3>{pixels.pixels[i], pixels.pixels[i + 1], pixels.pixels[i + 2]};
  };
  EXPECT_EQ(at(50, 190), (std::array<int, 3>{255, 0, 0}));  // the top rows are the last ones
  EXPECT_NE(at(50, 5), (std::array<int, 3>{255, 0, 0}));

  // The same frame is drawn once, whoever asks; the next frame is drawn again.
  screen.ReadScreenPixels(10, 10, 5, 5);
  EXPECT_EQ(screen.framesDrawn(), 1);
  EXPECT_EQ(prepared, 1);
  tw.Step();
  ASSERT_NE(screen.DrawnFrame(), nullptr);
  EXPECT_EQ(screen.framesDrawn(), 2);

  // A rectangle past the edge is clipped; the encodings read back.
  auto part = screen.ReadScreenPixels(100, 180, 50, 50);
  EXPECT_EQ(part.width, 8);
  EXPECT_EQ(part.height, 12);
  auto jpg = screen.EncodeToJPG(pixels, 100);
  ASSERT_GT(jpg.size(), 2u);
  EXPECT_EQ(jpg[0], 0xFF);
  EXPECT_EQ(jpg[1], 0xD8);
  EXPECT_FALSE(screen.CaptureScreenshot("../out.png").ok());
  auto png = screen.CaptureScreenshot("shot.png");
  EXPECT_TRUE(png.ok()) << png.error;
}

// No drawing module lies beside a test program: without the linked back-end nothing draws, which
// is said once, and captures fail while the frames go on.
TEST_F(RenderedScreenTest, WithoutTheDrawingModuleCapturesFailWithTheReason) {
  std::vector<std::string> errors;
  const int listener = engine::Debug::AddListener([&](engine::LogLevel level, const std::string& text) {
    if (level == engine::LogLevel::Error) errors.push_back(text);
  });
  runtime::ICanvasFactory* linked = runtime::InstallCanvasFactory(nullptr);
  try {
    runtime::OffscreenRenderer renderer(108, 192, "");
    ADD_FAILURE() << "drawn without a drawing module";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("the drawing module cannot be loaded"), std::string::npos) << e.what();
  }
  runtime::RenderedScreen screen;
  EXPECT_EQ(screen.DrawnFrame(), nullptr);
  tw.Step();
  EXPECT_EQ(screen.ReadScreenPixels(0, 0, 108, 192).width, 0);
  EXPECT_FALSE(screen.CaptureScreenshot("shot.png").ok());
  runtime::InstallCanvasFactory(linked);
  engine::Debug::RemoveListener(listener);
  size_t said = 0;
  for (const auto& e : errors) said += e.find("The drawing module cannot be loaded") != std::string::npos;
  EXPECT_EQ(said, 1u);
  // The module's file, when it is not the drawing module, is refused with the reason.
  std::string error;
  EXPECT_EQ(runtime::OpenRenderModule("/proc/self/exe", error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(runtime::OpenRenderModule("companion-render.so", error), nullptr);
  EXPECT_NE(error.find("absolute"), std::string::npos) << error;
}

}  // namespace

// The window's events as a person makes them, on SDL's window-less video driver: clicks reach
// buttons at their rects through the scaled window, typed text (Cyrillic too) goes into the
// focused field, Escape is the back button, closing the window ends the run.
#include "hosts/companion/desktop_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "hosts/companion/scenario.h"
#include "hosts/companion/trace.h"
#include "platform/engine.h"
#include "platform/engine/ui_controls.h"
#include "platform/screen_rects.h"
#include "platform/ui_views.h"
#include "runtime/audio/headless_audio_output.h"
#include "runtime/audio/sdl_audio_output.h"
#include "runtime/devices/recording_url_opener.h"
#include "runtime/input/input_source.h"
#include "tests/runtime/audio/audio_fixtures.h"
#include "tests/support/world/test_world.h"

namespace {

using namespace engine;

class DesktopWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    tw.LoadEmptyScene();
    canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    host = std::make_unique<companion::HostContext>(
        companion::HostContext{tw.world(), input, trace, runner, options, nullptr, &urlOpener});
    ASSERT_EQ(window.Start(*host), "");
  }
  void TearDown() override {
    window.Stop();
    ::unsetenv("SDL_VIDEODRIVER");
  }

  GameObject* Control(const std::string& name, Vector2 center, Vector2 size) {
    auto* go = GameObject::Create(name, canvas);
    auto* r = go->AddComponent<RectTransform>();
    r->anchoredPosition = center;
    r->sizeDelta = size;
    return go;
  }
  // Window pixels: the 540 x 960 window shows the 1080 x 1920 screen at half size.
  void Push(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = window.windowId();
      e.motion.x = x;
      e.motion.y = y;
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.windowID = window.windowId();
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
  }
  static void Key(SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    e.key.state = SDL_PRESSED;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
  }
  static void Text(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    SDL_PushEvent(&e);
  }
  // A window frame, then an engine frame (events take effect in the frame after they came).
  bool Frame() {
    const bool open = window.Frame();
    tw.Step();
    return open;
  }
  void Click(Rect screen) {
    const Vector2 c = screen.center();
    Push(SDL_MOUSEBUTTONDOWN, static_cast<int>(c.x / 2), static_cast<int>(c.y / 2));
    Frame();
    Push(SDL_MOUSEBUTTONUP, static_cast<int>(c.x / 2), static_cast<int>(c.y / 2));
    Frame();
    Frame();
  }

  testkit::TestWorld tw;
  runtime::InputSource input{tw.world()};
  companion::Trace trace{""};
  companion::ScenarioRunner runner{trace, [](const companion::Command&) { return std::string(); }, [] { return 0.0; }};
  companion::HostOptions options;
  runtime::RecordingUrlOpener urlOpener;
  std::unique_ptr<companion::HostContext> host;
  companion::DesktopWindow window;
  GameObject* canvas = nullptr;
};

TEST_F(DesktopWindowTest, AClickPressesTheButtonUnderItAndNoOther) {
  int top = 0, bottom = 0;
  auto* a = Control("Top", {0, 400}, {600, 200});
  a->AddComponent<Image>();
  a->AddComponent<Button>()->onClick.AddListener([&] { ++top; });
  auto* b = Control("Bottom", {0, -400}, {600, 200});
  b->AddComponent<Image>();
  b->AddComponent<Button>()->onClick.AddListener([&] { ++bottom; });
  Frame();
  ui::LayoutNow();
  Click(ui::ScreenRectOf(*b));
  EXPECT_EQ(top, 0);
  EXPECT_EQ(bottom, 1);
  Click({0, 0, 100, 100});  // nothing there
  EXPECT_EQ(top + bottom, 1);
}

TEST_F(DesktopWindowTest, TypedTextGoesIntoTheClickedFieldAndBackspaceTakesWholeLetters) {
  auto* name = Control("Name", {0, 400}, {800, 140})->AddComponent<InputField>();
  auto* mail = Control("Mail", {0, 0}, {800, 140})->AddComponent<InputField>();
  std::string ended;
  name->onEndEdit.AddListener([&](const std::string& text) { ended = text; });
  Frame();
  ui::LayoutNow();
  Text("ignored");  // no field has the focus yet
  Frame();
  EXPECT_EQ(name->text(), "");
  Click(ui::ScreenRectOf(*name->gameObject()));
  ASSERT_TRUE(name->isFocused());
  Text("Маш");
  Text("а!");
  Frame();
  EXPECT_EQ(name->text(), "Маша!");
  Key(SDLK_BACKSPACE);
  Key(SDLK_BACKSPACE);
  Frame();
  EXPECT_EQ(name->text(), "Маш");
  // Another field takes the focus; the first one's editing ends.
  Click(ui::ScreenRectOf(*mail->gameObject()));
  EXPECT_FALSE(name->isFocused());
  EXPECT_EQ(ended, "Маш");
  Text("a@b.ru");
  Key(SDLK_RETURN);
  Frame();
  EXPECT_EQ(mail->text(), "a@b.ru");
  EXPECT_FALSE(mail->isFocused());
}

TEST_F(DesktopWindowTest, TheWheelScrollsTheAreaUnderThePointer) {
  auto* area = Control("List", {0, 0}, {800, 400});
  auto* scroll = area->AddComponent<ScrollRect>();
  scroll->horizontal = false;
  auto* content = GameObject::Create("Content", area)->AddComponent<RectTransform>();
  content->anchorMin = {0, 1};
  content->anchorMax = {1, 1};
  content->pivot = {0.5f, 1};
  content->sizeDelta = {0, 2000};
  scroll->content = content;
  Frame();
  ui::LayoutNow();
  ASSERT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
  auto wheel = [&](float y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = window.windowId();
    e.wheel.y = static_cast<Sint32>(y);
    e.wheel.preciseY = y;
    SDL_PushEvent(&e);
    Frame();
  };
  Push(SDL_MOUSEMOTION, 10, 10);  // outside the area
  wheel(-3);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
  const Vector2 c = ui::ScreenRectOf(*area).center();
  Push(SDL_MOUSEMOTION, static_cast<int>(c.x / 2), static_cast<int>(c.y / 2));
  wheel(-3);  // towards the end of the list
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.7f, 1e-4);
  wheel(10);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
}

TEST_F(DesktopWindowTest, F1ShowsAndHidesTheDeveloperOverlay) {
  EXPECT_FALSE(window.overlayVisible());
  Frame();
  Key(SDLK_F1);
  Frame();
  ASSERT_TRUE(window.overlayVisible());
  Frame();  // ImGui lays out its window in the first frame it shows
  EXPECT_TRUE(window.overlayVisible());
  Key(SDLK_F1);
  Frame();
  EXPECT_FALSE(window.overlayVisible());
}

TEST_F(DesktopWindowTest, EscapeIsTheBackButtonAndClosingEndsTheRun) {
  std::vector<std::string> sent;
  ui::GameEvents::Sent().Subscribe([&](const std::string& name) { sent.push_back(name); });
  Key(SDLK_ESCAPE);
  EXPECT_TRUE(Frame());
  EXPECT_EQ(sent, std::vector<std::string>{"Back"});
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(Frame());
}

TEST_F(DesktopWindowTest, F12AndTheControlKeysReachTheApplication) {
  for (auto [sdl, key] : {std::pair{SDLK_F12, KeyCode::F12}, std::pair{SDLK_RCTRL, KeyCode::RightControl}}) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sdl;
    e.key.state = SDL_PRESSED;
    SDL_PushEvent(&e);
    Frame();
    EXPECT_TRUE(engine::Input::GetKey(key));
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    Frame();
    EXPECT_FALSE(engine::Input::GetKey(key));
  }
}

}  // namespace

namespace {

// A window on SDL's device-less drivers over an audio world; the host options may ask for a WAV.
class DesktopWindowSound : public ::testing::Test {
 protected:
  DesktopWindowSound() {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  ~DesktopWindowSound() override {
    window.Stop();
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_VIDEODRIVER");
  }
  std::string Start() {
    host = std::make_unique<companion::HostContext>(world.tw.world(), input, trace, runner, options, world.system);
    return window.Start(*host);
  }

  audiotest::AudioWorld world;
  runtime::InputSource input{world.tw.world()};
  companion::Trace trace{""};
  companion::ScenarioRunner runner{trace, [](const companion::Command&) { return std::string(); }, [] { return 0.0; }};
  companion::HostOptions options;
  std::unique_ptr<companion::HostContext> host;
  companion::DesktopWindow window;
};

// The run's mix moves onto the sound device while the window is open (SDL's device-less audio
// driver here), sources advance by what the device takes, and the mix moves back before SDL goes.
TEST_F(DesktopWindowSound, TheMixPlaysOnTheSoundDeviceWhileTheWindowIsOpen) {
  ASSERT_EQ(Start(), "");
  auto* device = dynamic_cast<runtime::SdlAudioOutput*>(world.system->output());
  ASSERT_NE(device, nullptr);

  auto* source = world.NewSource(audiotest::ConstantClip(5, 22050, 1, 0.3f, "tale"));
  source->Play();
  // The device's thread may first run a little after the mix has moved on.
  EXPECT_TRUE(world.tw.StepUntilAnswered([&] { return source->time() > 0.05 && device->callbacks() > 0; }, 2000,
                                         std::chrono::microseconds(2000)))
      << "time " << source->time() << ", callbacks " << device->callbacks();

  window.Stop();
  EXPECT_NE(dynamic_cast<runtime::HeadlessAudioOutput*>(world.system->output()), nullptr);
}

// A WAV asked for keeps the headless output that writes it.
TEST_F(DesktopWindowSound, AWavAskedForKeepsTheHeadlessOutput) {
  options.audioOut = "heard.wav";
  ASSERT_EQ(Start(), "");
  EXPECT_EQ(world.system->output(), world.output);
}

}  // namespace

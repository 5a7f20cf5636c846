/*
 * Shows the running application in an SDL window and turns window events into engine input. Start
 * builds a chain where later parts need the earlier ones (SDL, window, renderer, canvas, UI
 * renderer, overlay), then tries for sound; Stop takes it down from the other end. Frame drains
 * the event queue, letting the overlay claim events before Handle sees them, then places controls
 * and draws. Between events, _mouse and _fingers hold the pointer state. Mouse y grows downward
 * and finger y upward, so fingers are flipped by the screen height while hit tests use the
 * unflipped point.
 */
#include "hosts/companion/desktop_window.h"

#include <algorithm>
#include <functional>

#include "hosts/companion/default_placement.h"
#include "hosts/companion/developer_overlay.h"
#include "platform/engine.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/ui_controls.h"
#include "platform/screen_rects.h"
#include "platform/ui_views.h"
#include "runtime/audio/audio_system.h"
#include "runtime/audio/headless_audio_output.h"
#include "runtime/audio/sdl_audio_output.h"
#include "runtime/devices/recording_url_opener.h"
#include "runtime/input/input_source.h"
#include "runtime/render/font_locator.h"

namespace companion {

namespace {

// Only the starting size, half of the default 1080 x 1920 screen; the window can be resized and
// the canvas scales with it.
constexpr int kWindowWidth = 540, kWindowHeight = 960;
constexpr float kFingerGap = 80;  // pixels between the emulated fingers

// Active, and not on a view or popup that is hiding or hidden.
bool Shown(const engine::GameObject& go) {
  if (!go.activeInHierarchy()) return false;
  // Starts at the object itself, so a hiding container counts as not shown along with everything
  // below it, at any depth.
  for (const engine::GameObject* g = &go; g; g = g->parent())
    if (auto* c = g->GetComponent<ui::UIContainer>(); c && (c->isHiding() || c->isHidden())) return false;
  return true;
}

// Every shown component of type T in drawing order (the last is on top).
template <class T>
std::vector<T*> ShownInDrawingOrder() {
  std::vector<std::pair<int, T*>> found;
  std::function<void(const engine::GameObject&, int)> visit = [&](const engine::GameObject& go, int order) {
    // An inactive object ends the walk for its whole subtree. A hiding container does not, but
    // Shown rejects each object under it.
    if (!go.activeSelf()) return;
    if (auto* t = go.GetComponent<T>(); t && Shown(go)) found.emplace_back(order, t);
    for (auto& child : go.children()) visit(*child, order);
  };
  for (engine::Scene* scene : engine::SceneManager::loadedScenes())
    for (auto& root : scene->rootObjects()) {
      auto* canvas = root->GetComponent<engine::Canvas>();
      // The root's canvas sets the order for its whole tree; a canvas further down is not
      // consulted.
      visit(*root, canvas ? canvas->effectiveSortingOrder() : 0);
    }
  // Must be stable: equal orders keep tree order, parents before children and earlier siblings
  // before later ones. Roots with orders 0, 5, 0 come out as first, third, second. Callers that
  // want the topmost hit rely on this and keep the last match.
  std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<T*> out;
  for (auto& [_, t] : found) out.push_back(t);
  return out;
}

engine::KeyCode KeyOf(SDL_Keycode k) {
  // SDL's letter and digit codes are consecutive, so the offset gives the name: SDLK_c is 'A' + 2,
  // "C"; SDLK_7 becomes "Alpha7".
  if (k >= SDLK_a && k <= SDLK_z) return engine::KeyCodeFromName(std::string(1, static_cast<char>('A' + (k - SDLK_a))));
  if (k >= SDLK_0 && k <= SDLK_9) return engine::KeyCodeFromName("Alpha" + std::to_string(k - SDLK_0));
  switch (k) {
    case SDLK_ESCAPE: return engine::KeyCode::Escape;
    case SDLK_RETURN: return engine::KeyCode::Return;
    case SDLK_SPACE: return engine::KeyCode::Space;
    case SDLK_BACKSPACE: return engine::KeyCode::Backspace;
    case SDLK_TAB: return engine::KeyCode::Tab;
    case SDLK_LEFT: return engine::KeyCode::LeftArrow;
    case SDLK_RIGHT: return engine::KeyCode::RightArrow;
    case SDLK_UP: return engine::KeyCode::UpArrow;
    case SDLK_DOWN: return engine::KeyCode::DownArrow;
    case SDLK_RCTRL: return engine::KeyCode::RightControl;
    case SDLK_LCTRL: return engine::KeyCode::LeftControl;
    case SDLK_F12: return engine::KeyCode::F12;
    default: return engine::KeyCode::None;
  }
}

// The text without its last UTF-8 character.
std::string WithoutLastCharacter(std::string text) {
  while (!text.empty()) {
    const unsigned char c = static_cast<unsigned char>(text.back());
    text.pop_back();
    // Continuation bytes look like 10xxxxxx, so popping goes on until a lead or ASCII byte is
    // gone. For C3 A9, A9 masks to 80 and the loop continues; C3 masks to C0 and it stops. Empty
    // text comes back empty.
    if ((c & 0xC0) != 0x80) break;
  }
  return text;
}

}  // namespace

DesktopWindow::DesktopWindow() = default;
bool DesktopWindow::overlayVisible() const { return _overlay && _overlay->visible(); }
DesktopWindow::~DesktopWindow() { Stop(); }

std::string DesktopWindow::Start(HostContext& host) {
  _host = &host;
  if (host.urlOpener)
    _openerSub = host.urlOpener->AddListener([this](const runtime::OpenedAddress& a) { _systemOpener.OpenURL(a.url); });
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return std::string("cannot open a window: ") + SDL_GetError();
  // Set only once SDL_Init has succeeded, so that Stop knows whether SDL_Quit is due when Start
  // returned early.
  _sdl = true;
  _window = SDL_CreateWindow("Companion", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowWidth, kWindowHeight,
                             SDL_WINDOW_RESIZABLE);
  if (!_window) return std::string("cannot open a window: ") + SDL_GetError();
  _renderer = SDL_CreateRenderer(_window, -1, 0);  // the best one there is; software on a virtual display
  if (!_renderer) return std::string("cannot draw in the window: ") + SDL_GetError();
  // The whole screen canvas, scaled to the window with bars where the shapes differ; mouse
  // positions come in the canvas's pixels.
  SDL_RenderSetLogicalSize(_renderer, host.options.screenWidth, host.options.screenHeight);
  // Exceptions from building the canvas or the UI renderer become the error text that Start's
  // callers expect.
  try {
    runtime::DrawLog log{[](const std::string& text) { engine::Debug::LogWarning(text); },
                         [](const std::string& text) { engine::Debug::LogError(text); }};
    _canvas = std::make_unique<runtime::SdlDrawTarget>(_renderer, runtime::FindCyrillicFont(), std::move(log));
    _ui = std::make_unique<runtime::UiRenderer>(*_canvas);
  } catch (const std::exception& e) { return e.what(); }
  _overlay = std::make_unique<DeveloperOverlay>(_window, _renderer, host);
  OpenSoundDevice(host);
  // Typed characters reach Handle as SDL_TEXTINPUT events, which SDL sends only while text input
  // is on.
  SDL_StartTextInput();
  engine::Debug::Log("Window open: " + std::to_string(kWindowWidth) + "x" + std::to_string(kWindowHeight));
  return {};
}

// The run's mix goes to the sound device; without one it stays headless, mixed but not heard.
// A WAV asked for on the command line keeps the headless output that writes it.
void DesktopWindow::OpenSoundDevice(HostContext& host) {
  if (!host.audio || !host.options.audioOut.empty()) return;
  // Start initialised video and events only. A failure here is logged and the run goes on without
  // a device.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine::Debug::LogWarning(std::string("No sound device: ") + SDL_GetError());
    return;
  }
  std::string error;
  auto device = runtime::SdlAudioOutput::Open({}, error);
  if (!device) {
    engine::Debug::LogWarning("No sound device: " + error);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  // Taken before the move, which leaves `device` empty; the output belongs to the audio system
  // afterwards.
  runtime::SdlAudioOutput* opened = device.get();
  host.audio->SetOutput(std::move(device));
  opened->Start();
  _soundDevice = true;
  engine::Debug::Log("Sound device open at " + std::to_string(opened->sampleRate()) + " Hz");
}

void DesktopWindow::Stop() {
  // The device closes before SDL does; the rest of the run (its quit hooks) is mixed headless.
  if (_soundDevice && _host && _host->audio)
    _host->audio->SetOutput(std::make_unique<runtime::HeadlessAudioOutput>(44100, false));
  _soundDevice = false;
  if (_host && _host->urlOpener && _openerSub >= 0) _host->urlOpener->RemoveListener(_openerSub);
  _openerSub = -1;
  // Reverse order of creation: the overlay and the UI renderer go before the canvas, renderer and
  // window they draw with.
  _overlay.reset();
  _ui.reset();
  _canvas.reset();  // its textures belong to the renderer
  if (_renderer) SDL_DestroyRenderer(_renderer);
  if (_window) SDL_DestroyWindow(_window);
  _renderer = nullptr;
  _window = nullptr;
  // Also ends the audio subsystem that OpenSoundDevice started, so it needs no call of its own.
  if (_sdl) SDL_Quit();
  _sdl = false;
}

engine::Vector2 DesktopWindow::Mouse(int x, int y) const { return {static_cast<float>(x), static_cast<float>(y)}; }

engine::InputField* DesktopWindow::Focused() const {
  for (auto* field : ShownInDrawingOrder<engine::InputField>())
    if (field->isFocused()) return field;
  return nullptr;
}

// Gives focus to the topmost interactable field under the point and ends editing in the others. A
// press outside every field leaves `hit` null, so it simply ends the current edit.
void DesktopWindow::Focus(engine::Vector2 at) {
  engine::InputField* hit = nullptr;
  for (auto* field : ShownInDrawingOrder<engine::InputField>())
    if (field->interactable && ui::ScreenRectOf(*field->gameObject()).Contains(at)) hit = field;
  for (auto* field : ShownInDrawingOrder<engine::InputField>())
    if (field != hit && field->isFocused()) {
      field->DeactivateInputField();
      field->EndEdit();
    }
  if (hit) hit->ActivateInputField();
}

// The finger count is fixed at the press and kept until release, so letting go of Shift or Ctrl
// during a drag changes nothing. Shift wins when both are held.
void DesktopWindow::PointerDown(engine::Vector2 at, SDL_Keymod mods) {
  // Ctrl adds a second finger beside the pointer, Shift a second and a third.
  _fingers = (mods & KMOD_SHIFT) ? 3 : (mods & KMOD_CTRL) ? 2 : 1;
  const float h = static_cast<float>(engine::Screen::height());
  // With Shift at (300, 200) on a 1920-high screen, the fingers land at x 300, 380 and 460, all at
  // y 1720.
  for (int i = 0; i < _fingers; ++i) _host->input.FingerDown(i, {at.x + i * kFingerGap, h - at.y});
  Focus(at);
}

void DesktopWindow::Scroll(float wheel) {
  engine::ScrollRect* top = nullptr;
  for (auto* scroll : ShownInDrawingOrder<engine::ScrollRect>())
    if (ui::ScreenRectOf(*scroll->gameObject()).Contains(_mouse)) top = scroll;
  if (!top) return;
  // One wheel step moves a tenth of the range, clamped: 0.95 plus 0.1 stops at 1. A rect that
  // scrolls both ways moves only vertically.
  if (top->vertical)
    top->set_verticalNormalizedPosition(std::clamp(top->verticalNormalizedPosition() + wheel * 0.1f, 0.0f, 1.0f));
  else if (top->horizontal)
    top->set_horizontalNormalizedPosition(std::clamp(top->horizontalNormalizedPosition() - wheel * 0.1f, 0.0f, 1.0f));
}

void DesktopWindow::Handle(const SDL_Event& e) {
  auto& input = _host->input;
  const float h = static_cast<float>(engine::Screen::height());
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      // A press while fingers are still down is ignored, so their count cannot change before they
      // are lifted.
      if (e.button.button == SDL_BUTTON_LEFT && _fingers == 0) {
        _mouse = Mouse(e.button.x, e.button.y);
        PointerDown(_mouse, SDL_GetModState());
      }
      break;
    case SDL_MOUSEMOTION:
      // Recorded even with no finger down, because Scroll looks up what lies under the pointer.
      _mouse = Mouse(e.motion.x, e.motion.y);
      for (int i = 0; i < _fingers; ++i) input.FingerMove(i, {_mouse.x + i * kFingerGap, h - _mouse.y});
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT) {
        // Does nothing when the matching press never got here, for instance because the overlay
        // claimed it.
        for (int i = 0; i < _fingers; ++i) input.FingerUp(i);
        _fingers = 0;
      }
      break;
    case SDL_MOUSEWHEEL: Scroll(e.wheel.preciseY); break;
    case SDL_TEXTINPUT:
      if (auto* field = Focused()) field->SetTextWithEvent(field->text() + e.text.text);
      break;
    case SDL_KEYDOWN: {
      const SDL_Keycode k = e.key.keysym.sym;
      auto* field = Focused();
      if (k == SDLK_ESCAPE) {
        // Not followed by a break: with no field focused, Escape also goes on to the key state
        // below.
        if (!e.key.repeat) ui::Input::BackButton();
      } else if (field && k == SDLK_BACKSPACE) {
        // Key repeat is let through here, so holding Backspace keeps deleting.
        field->SetTextWithEvent(WithoutLastCharacter(field->text()));
        break;
      } else if (field && (k == SDLK_RETURN || k == SDLK_KP_ENTER)) {
        field->DeactivateInputField();
        field->EndEdit();
        break;
      }
      if (field) break;  // typing goes to the field, not to the key state
      if (auto key = KeyOf(k); key != engine::KeyCode::None && !e.key.repeat) input.KeyDown(key);
      break;
    }
    case SDL_KEYUP:
      // Sent even while a field has focus; otherwise a key held down when the field gained focus
      // would stay pressed.
      if (auto key = KeyOf(e.key.keysym.sym); key != engine::KeyCode::None) input.KeyUp(key);
      break;
    default: break;
  }
}

bool DesktopWindow::Frame() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) return false;
    // Checked ahead of the overlay, so F1 can close it as well as open it; repeats are swallowed
    // to keep a held key from flickering it.
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F1) {
      if (!e.key.repeat) _overlay->Toggle();
      continue;
    }
    if (_overlay->Handle(e)) continue;
    Handle(e);
  }
  // After the events, so that a label they changed is placed before it is drawn.
  PlaceUnplacedControls();
  _ui->DrawFrame();
  if (_overlay->visible()) {
    // The overlay draws in window pixels, over the scaled screen.
    SDL_RenderSetLogicalSize(_renderer, 0, 0);
    _overlay->Draw();
    // Restored before the next poll as well as the next drawing, since SDL uses the logical size
    // to scale mouse positions too.
    SDL_RenderSetLogicalSize(_renderer, _host->options.screenWidth, _host->options.screenHeight);
  }
  SDL_RenderPresent(_renderer);
  return true;
}

}  // namespace companion

#pragma once
// The companion in a window: a phone-shaped, resizable window showing the screen canvas scaled
// to fit; the mouse is a finger (Ctrl and Shift with a drag: two and three fingers), the wheel
// scrolls, typed text goes into the focused field, Escape is the back button, F1 shows and
// hides the developer overlay.
#include <SDL.h>

#include <memory>
#include <string>

#include "hosts/companion/companion_host.h"
#include "runtime/devices/system_url_opener.h"
#include "runtime/render/sdl/sdl_draw_target.h"
#include "runtime/render/ui_renderer.h"

namespace engine {
class InputField;
}

namespace companion {

class DeveloperOverlay;

class DesktopWindow final : public FrontEnd {
 public:
  DesktopWindow();
  ~DesktopWindow() override;

  std::string Start(HostContext& host) override;
  bool Frame() override;
  void Stop() override;
  bool overlayVisible() const;
  SDL_Renderer* renderer() const { return _renderer; }
  // What SDL's events name the window by.
  Uint32 windowId() const { return _window ? SDL_GetWindowID(_window) : 0; }

 private:
  void OpenSoundDevice(HostContext& host);
  void Handle(const SDL_Event& e);
  void PointerDown(engine::Vector2 topLeft, SDL_Keymod mods);
  void Scroll(float wheel);
  engine::InputField* Focused() const;
  void Focus(engine::Vector2 topLeft);
  engine::Vector2 Mouse(int x, int y) const;  // window to screen pixels, from the top-left

  HostContext* _host = nullptr;
  SDL_Window* _window = nullptr;
  SDL_Renderer* _renderer = nullptr;
  std::unique_ptr<runtime::SdlDrawTarget> _canvas;
  std::unique_ptr<runtime::UiRenderer> _ui;
  std::unique_ptr<DeveloperOverlay> _overlay;
  bool _sdl = false;
  bool _soundDevice = false;
  // The addresses the application opens go on to the system.
  runtime::SystemUrlOpener _systemOpener;
  int _openerSub = -1;
  int _fingers = 0;  // held by the mouse
  engine::Vector2 _mouse;
};

}  // namespace companion

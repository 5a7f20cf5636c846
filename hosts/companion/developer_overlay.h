#pragma once
// The testers' overlay over the window (Dear ImGui), hidden until F1: the scene tree with each
// object's components and rect, the last trace records, the settings stored during the run (as
// the trace shows them: encrypted ones stay hidden), reachability on and off, and a line for
// scenario commands.
#include <SDL.h>

#include <deque>
#include <functional>
#include <string>

#include "hosts/companion/companion_host.h"

namespace companion {

class DeveloperOverlay {
 public:
  DeveloperOverlay(SDL_Window* window, SDL_Renderer* renderer, HostContext& host);
  ~DeveloperOverlay();
  DeveloperOverlay(const DeveloperOverlay&) = delete;
  DeveloperOverlay& operator=(const DeveloperOverlay&) = delete;

  bool visible() const { return _visible; }
  void Toggle() { _visible = !_visible; }
  // Whether the overlay took the event (the application does not see it then).
  bool Handle(const SDL_Event& e);
  // Over the frame already drawn, before it is presented.
  void Draw();

 private:
  void SceneTree();
  void TraceRecords();
  void Settings();
  void Commands();

  HostContext& _host;
  bool _visible = false;
  char _command[512] = {};
  std::deque<std::string> _messages;  // what the typed commands answered
  std::function<void(const std::string&)> _previousOnFailure;
};

}  // namespace companion

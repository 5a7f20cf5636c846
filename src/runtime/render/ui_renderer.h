#pragma once
// Draws what the user sees into a drawing back-end (a window's or an offscreen canvas): the
// world's sprites through the main camera, then every UI tree at the rects the layout computes,
// canvases in their sorting order (popups last, over their overlay).
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/ui_controls.h"
#include "runtime/render/draw_target.h"

namespace runtime {

class UiRenderer {
 public:
  // The target outlives the renderer.
  explicit UiRenderer(DrawTarget& target) : _target(target) {}

  // Lays out this frame's changes and draws a whole frame (not presented).
  void DrawFrame();

  DrawTarget& target() { return _target; }

 private:
  struct Clip {
    bool on = false;
    draw::PixelRect rect{};
  };
  // A texture handed to the back-end, known by an id of its own: an address can be reused.
  struct Handed {
    std::weak_ptr<engine::Texture2D> owner;
    uint64_t id = 0;
  };
  void DrawWorld();
  void DrawNode(const engine::GameObject& go, float alpha, Clip clip);
  void SetClip(const Clip& clip);
  void Fill(draw::Box r, engine::Color c, float alpha);
  void Frame(draw::Box r, engine::Color c, float alpha, float thickness);
  void DrawSprite(const engine::SpritePtr& sprite, draw::Box dst, engine::Color c, float alpha, float fill);
  void DrawLabel(const engine::GameObject& go, draw::Box r, float alpha);
  draw::Picture PictureOf(const engine::TexturePtr& texture);

  DrawTarget& _target;
  std::map<const engine::Texture2D*, Handed> _handed;
  std::vector<uint64_t> _gone;
  uint64_t _nextId = 1;
};

}  // namespace runtime

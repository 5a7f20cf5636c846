/*
 * Paints one frame into the draw target: world sprites first, then the UI trees over them.
 * DrawFrame runs the layout, lets DrawWorld clear the target and draw the sorted sprites, and then
 * walks each root with DrawNode, which hands alpha and clip down to the children. Pictures go
 * through DrawSprite, or straight to the target for raw images and flipped sprites, and PictureOf
 * gives their textures ids that the back-end can keep between frames. Ids of textures that have
 * died collect in _gone and are passed on when the frame ends, so that step must come after the
 * drawing.
 */
#include "runtime/render/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/engine/camera.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/scene.h"
#include "platform/engine/ui_controls.h"
#include "platform/screen_rects.h"
#include "platform/ui_views.h"

namespace runtime {

namespace {

using engine::Color;

// A label's look in the engine's terms, passed on as plain values.
struct TextLook {
  Color color;
  float pixelSize = 36;
  // Screen pixels per canvas unit. pixelSize is already multiplied by it in DrawLabel and
  // DrawNode, so it must not be applied to the size again.
  float unitScale = 1;
  engine::TextAnchor alignment = engine::TextAnchor::UpperLeft;
  bool richText = true;
  bool wrap = true;
};

// The look of controls that bring no picture of their own.
constexpr Color kBackground{0.12f, 0.18f, 0.32f, 1};
constexpr Color kButtonFace{0.95f, 0.52f, 0.13f, 1};
constexpr Color kFieldFace{1, 1, 1, 1};
constexpr Color kFieldBorder{0.55f, 0.58f, 0.64f, 1};
constexpr Color kFocusBorder{0.20f, 0.52f, 0.90f, 1};
constexpr Color kFieldText{0.13f, 0.13f, 0.16f, 1};
constexpr Color kPlaceholderText{0.55f, 0.56f, 0.60f, 1};
constexpr Color kTrack{0.80f, 0.82f, 0.86f, 1};
constexpr Color kOverlay{0, 0, 0, 0.6f};
constexpr Color kPanel{0.22f, 0.31f, 0.52f, 1};
constexpr Color kKnob{1, 1, 1, 1};
// A button's tint by state, as the engine's default colour block gives it.
constexpr float kPressedTint = 0.78f;
// The colour is darkened and the alpha halved for a disabled button; other disabled controls use
// just the alpha.
constexpr float kDisabledTint = 0.78f, kDisabledAlpha = 0.5f;

// Clamps before scaling, so values out of range cannot wrap in the byte. 0.5 gives 127.5, which
// rounds to 128.
uint8_t Channel(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// Alpha is left as it is, so a tint darkens without making anything more transparent.
Color Tint(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

draw::Box ToBox(engine::Rect r) { return {r.x, r.y, r.width, r.height}; }

// The node's alpha multiplies the colour's own: 0.5 under a node at 0.5 gives 0.25, stored as 64.
draw::Rgba ToRgba(Color c, float alpha) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a * alpha)}; }

// Where two clips overlap; empty (at `b`) when they do not.
draw::PixelRect Intersect(const draw::PixelRect& a, const draw::PixelRect& b) {
  const draw::PixelRect none{b.x, b.y, 0, 0};
  // An empty clip must stay empty: nested scroll areas intersect again, and a size of 0 here keeps
  // everything below them cut off.
  if (a.w <= 0 || a.h <= 0 || b.w <= 0 || b.h <= 0) return none;
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  if (x1 <= x0 || y1 <= y0) return none;
  return {x0, y0, x1 - x0, y1 - y0};
}

draw::TextStyle PlainStyle(const TextLook& look) {
  draw::TextStyle s;
  s.r = look.color.r;
  s.g = look.color.g;
  s.b = look.color.b;
  s.a = look.color.a;
  s.pixelSize = look.pixelSize;
  s.unitScale = look.unitScale;
  s.alignment = static_cast<int>(look.alignment);
  s.richText = look.richText;
  s.wrap = look.wrap;
  return s;
}

// Screen pixels per canvas unit for a label's size.
float UnitScale(const engine::GameObject& go) {
  // Takes the canvas found from this object upwards; without one, a unit counts as one pixel.
  if (auto* canvas = go.GetComponentInParent<engine::Canvas>()) return canvas->scaleFactor();
  return 1;
}

bool HasPictureOrControl(const engine::GameObject& go) {
  return go.GetComponent<engine::Image>() || go.GetComponent<engine::RawImage>();
}

// The sprite's own width to height, 0 when it has no size to keep.
float AspectOf(const engine::SpritePtr& sprite) {
  // The sprite's rect goes before the pixel size, because a sprite may be just a part of its
  // texture.
  if (!sprite) return 0;
  if (sprite->rect.width > 0 && sprite->rect.height > 0) return sprite->rect.width / sprite->rect.height;
  if (const auto& pixels = sprite->pixels(); pixels && pixels->width() > 0 && pixels->height() > 0)
    return static_cast<float>(pixels->width()) / static_cast<float>(pixels->height());
  return 0;
}

// The largest rect of that aspect inside `r`, centred in it.
draw::Box FitInside(draw::Box r, float aspect) {
  // With no aspect to keep, the rect is used whole. Otherwise one side stays full and the other
  // shrinks: aspect 1 in a 200 by 100 box gives a width of 100, moved right by 50.
  if (aspect <= 0 || r.w <= 0 || r.h <= 0) return r;
  if (r.w / r.h > aspect) {
    const float w = r.h * aspect;
    return {r.x + (r.w - w) / 2, r.y, w, r.h};
  }
  const float h = r.w / aspect;
  return {r.x, r.y + (r.h - h) / 2, r.w, h};
}

// A UI tree with its sorting key. The pointer is borrowed from the scene and used within one
// DrawFrame.
struct Root {
  const engine::GameObject* go;
  int order;
};

}  // namespace

// Finds or makes the texture's entry in _handed, keyed by address, and fills in what the back-end
// needs. A null texture gives a picture with id 0, which DrawSprite takes as having no pixels.
draw::Picture UiRenderer::PictureOf(const engine::TexturePtr& texture) {
  draw::Picture p;
  if (!texture) return p;
  auto& handed = _handed[texture.get()];
  if (handed.id != 0 && handed.owner.expired()) {  // another texture at the same address
    _gone.push_back(handed.id);
    // Clearing the entry sets the id back to 0, so the next step gives the new texture a fresh id
    // and the back-end cannot mix it up with the old one.
    handed = {};
  }
  // Ids start at 1, which leaves 0 free to mean "not handed out yet".
  if (handed.id == 0) handed = {texture, _nextId++};
  // The pixels go out as a bare pointer, so each one must be exactly four bytes with no padding.
  static_assert(sizeof(engine::Color32) == 4);
  p.id = handed.id;
  // The id stays the same while the texture lives; the apply count is what tells one state of its
  // pixels from the next.
  p.version = texture->applyCount();
  p.width = texture->width();
  p.height = texture->height();
  p.pixels = texture->GetPixels32().data();
  return p;
}

void UiRenderer::SetClip(const Clip& clip) {
  if (clip.on) {
    _target.SetClip(clip.rect);
  } else {
    _target.ClearClip();
  }
}

void UiRenderer::Fill(draw::Box r, Color c, float alpha) {
  const draw::Rgba color = ToRgba(c, alpha);
  // Alpha is tested after rounding to a byte, so colours too faint to show cost no draw call.
  if (color.a == 0) return;
  _target.FillRect(r, color);
}

void UiRenderer::Frame(draw::Box r, Color c, float alpha, float t) {
  // The border is at most half the box, or opposite strips would overlap: a thickness of 5 in a 10
  // by 4 box becomes 2.
  t = std::min({t, r.w / 2, r.h / 2});
  if (t <= 0) return;
  Fill({r.x, r.y, r.w, t}, c, alpha);
  Fill({r.x, r.y + r.h - t, r.w, t}, c, alpha);
  // The side strips leave out the rows of the top and bottom strips. Painted twice, the corners
  // would look darker in a translucent frame.
  Fill({r.x, r.y + t, t, r.h - 2 * t}, c, alpha);
  Fill({r.x + r.w - t, r.y + t, t, r.h - 2 * t}, c, alpha);
}

// Tries the sprite's pixels, then its name as a file path. If neither can be drawn, a named sprite
// without pixels becomes an outline and anything else a flat fill, so a control without a sprite
// still shows its colour.
void UiRenderer::DrawSprite(const engine::SpritePtr& sprite, draw::Box dst, Color c, float alpha, float fill) {
  fill = std::clamp(fill, 0.0f, 1.0f);
  if (fill <= 0 || dst.w <= 0 || dst.h <= 0) return;
  draw::Picture picture;
  draw::PixelRect src{};
  bool whole = true;
  const engine::TexturePtr pixels = sprite ? sprite->pixels() : nullptr;
  if (pixels) {
    picture = PictureOf(pixels);
    const auto& r = sprite->rect;
    // The source rect's rows count from the top, so y is turned over: in a texture 100 high, a
    // sprite at y 10 with height 30 starts at row 60.
    if (r.width > 0 && r.height > 0) {
      // Sprite rects count from the texture's bottom-left corner.
      src = {static_cast<int>(r.x), static_cast<int>(pixels->height() - r.y - r.height), static_cast<int>(r.width),
             static_cast<int>(r.height)};
      whole = false;
    }
  } else if (sprite && !sprite->name.empty()) {
    std::error_code ec;
    // The error code keeps a bad path from throwing; it then simply counts as no file.
    if (std::filesystem::is_regular_file(sprite->name, ec)) picture.path = sprite->name;
  }
  int w = 0, h = 0;
  // PictureSize is asked only when there is an id or a path, and its w and h serve below as the
  // source rect of a whole picture.
  const bool drawable = (picture.id != 0 || !picture.path.empty()) && _target.PictureSize(picture, w, h);
  // Filled images show their left part: a progress bar grows to the right.
  dst.w *= fill;
  if (!drawable && sprite && !pixels && !sprite->name.empty()) {
    // A picture known by name only (no pixels, no file here): its place, outlined.
    Frame(dst, c, alpha * 0.5f, std::max(2.0f, std::min(dst.w, dst.h) * 0.04f));
    return;
  }
  if (!drawable) {
    Fill(dst, c, alpha);
    return;
  }
  if (whole) src = {0, 0, w, h};
  // The source is cut by the same share as the target, so the picture is cropped and not squeezed:
  // 200 columns at a fill of 0.25 give 50. One column at least remains.
  src.w = std::max(1, static_cast<int>(std::lround(src.w * fill)));
  _target.DrawPicture(picture, &src, dst, ToRgba(c, alpha), draw::Flip::None);
}

// Draws the object's own text. The parent decides the placing: a label under an input field,
// button or toggle gets that control's alignment, and any other keeps its own.
void UiRenderer::DrawLabel(const engine::GameObject& go, draw::Box r, float alpha) {
  auto* label = go.GetComponent<engine::Text>();
  if (!label || !label->enabled() || label->text.empty()) return;
  const engine::GameObject* parent = go.parent();
  TextLook style;
  style.color = label->color;
  style.unitScale = UnitScale(go);
  style.pixelSize = label->fontSize * style.unitScale;
  style.alignment = label->alignment;
  style.richText = label->richText;
  if (parent) {
    if (auto* field = parent->GetComponent<engine::InputField>()) {
      // A field's hint shows only while nothing is typed.
      if (go.name() == "Placeholder" && !field->text().empty()) return;
      style.alignment = engine::TextAnchor::MiddleLeft;
      // Insets a quarter of the height on each side, 10 pixels for a field 40 high. DrawNode
      // insets the typed text equally, so hint and text start at the same place.
      r = {r.x + r.h * 0.25f, r.y, r.w - r.h * 0.5f, r.h};
      style.color = Multiply(style.color, kPlaceholderText);
    } else if (parent->GetComponent<engine::Button>() && !go.GetComponent<engine::RectTransform>()) {
      // A caption that was not placed sits in the middle of its button.
      style.alignment = engine::TextAnchor::MiddleCenter;
    } else if (parent->GetComponent<engine::Toggle>() && !go.GetComponent<engine::RectTransform>()) {
      // The toggle's box ends at 0.85 of the height at most (0.15 margin plus 0.7 side), so a
      // caption starting at 1.1 clears it.
      r = {r.x + r.h * 1.1f, r.y, r.w - r.h * 1.1f, r.h};
      style.alignment = engine::TextAnchor::MiddleLeft;
    }
  }
  _target.DrawText(label->text, PlainStyle(style), r, alpha);
}

// Draws a node and then its children, so children lie over their parent and later siblings over
// earlier ones. Alpha and clip are passed by value: what a node changes reaches its subtree and
// not its siblings.
void UiRenderer::DrawNode(const engine::GameObject& go, float alpha, Clip clip) {
  if (!go.activeSelf()) return;
  if (auto* container = go.GetComponent<ui::UIContainer>(); container && container->isHidden()) return;
  // Group alphas multiply down the tree: 0.5 inside 0.5 shows at 0.25.
  if (auto* group = go.GetComponent<engine::CanvasGroup>()) alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
  // At about this alpha even a full colour rounds to 0 or 1 of 255, so the whole subtree is
  // skipped.
  if (alpha <= 0.002f) return;
  const draw::Box r = ToBox(ui::ScreenRectOf(go));
  // Set anew for each node, since a scroll area drawn earlier may have left its own clip on the
  // target.
  SetClip(clip);
  const engine::GameObject* parent = go.parent();
  // True for direct children of a popup only; deeper descendants are drawn like any other node.
  const bool inPopup = parent && parent->GetComponent<ui::UIPopup>();

  // A view without a picture of its own has the background: the view shown last covers the rest.
  if (go.GetComponent<ui::UIView>() && !HasPictureOrControl(go)) Fill(r, kBackground, alpha);
  // A popup without pictures of its own: a dark overlay over the screen and a plain panel.
  if (inPopup && !HasPictureOrControl(go) && go.name() == "Overlay") Fill(r, kOverlay, alpha);
  if (inPopup && !HasPictureOrControl(go) && go.name() == "Container") Fill(r, kPanel, alpha);

  // Looked up before the image, because a button's state tints the image on the same object.
  auto* button = go.GetComponent<engine::Button>();
  if (auto* image = go.GetComponent<engine::Image>(); image && image->enabled()) {
    Color c = image->color;
    float a = alpha;
    if (button && !button->interactable) {
      c = Tint(c, kDisabledTint);
      a *= kDisabledAlpha;
    } else if (button && button->isPressed()) {
      c = Tint(c, kPressedTint);
    }
    const draw::Box place = image->preserveAspect ? FitInside(r, AspectOf(image->sprite)) : r;
    // The fill amount counts for the Filled type; other images are drawn in full whatever it
    // holds.
    DrawSprite(image->sprite, place, c, a, image->type == engine::Image::Type::Filled ? image->fillAmount : 1);
  } else if (button && !inPopup) {
    // Reached when the button has no enabled image. Disabled is tested before pressed, as in the
    // image case above.
    const Color face = !button->interactable ? Tint(kButtonFace, kDisabledTint)
                       : button->isPressed() ? Tint(kButtonFace, kPressedTint)
                                             : kButtonFace;
    Fill(r, face, button->interactable ? alpha : alpha * kDisabledAlpha);
  }
  if (auto* raw = go.GetComponent<engine::RawImage>(); raw && raw->enabled()) {
    bool drawn = false;
    if (raw->texture) {
      const int w = raw->texture->width(), h = raw->texture->height();
      const auto& uv = raw->uvRect;
      // The uv rect counts from the bottom, the source rect from the top: y 0.5 with height 0.5 on
      // a texture 100 high starts at row 0, the upper half. Sizes are at least one pixel.
      const draw::PixelRect src{static_cast<int>(uv.x * w), static_cast<int>((1 - uv.y - uv.height) * h),
                                std::max(1, static_cast<int>(uv.width * w)),
                                std::max(1, static_cast<int>(uv.height * h))};
      drawn = _target.DrawPicture(PictureOf(raw->texture), &src, r, ToRgba(raw->color, alpha), draw::Flip::None);
    }
    // Without a texture, or when the back-end cannot draw it, the colour alone marks the place.
    if (!drawn) Fill(r, raw->color, alpha);
  }
  if (auto* field = go.GetComponent<engine::InputField>()) {
    const float a = field->interactable ? alpha : alpha * kDisabledAlpha;
    Fill(r, kFieldFace, a);
    const float border = std::max(2.0f, r.h * 0.03f);
    // Focus doubles the border as well as changing its colour: a field 100 high has 3 pixels, or 6
    // with focus.
    Frame(r, field->isFocused() ? kFocusBorder : kFieldBorder, a, field->isFocused() ? border * 2 : border);
    TextLook style;
    style.color = kFieldText;
    style.unitScale = UnitScale(go);
    style.pixelSize = 36 * style.unitScale;
    style.alignment = engine::TextAnchor::MiddleLeft;
    // Typed text is shown literally on one line, so markup a user enters does not change its look.
    style.richText = false;
    style.wrap = false;
    // The bar stands in for a caret and sits at the end of the text.
    const std::string shown = field->displayText() + (field->isFocused() ? "|" : "");
    _target.DrawText(shown, PlainStyle(style), {r.x + r.h * 0.25f, r.y, r.w - r.h * 0.5f, r.h}, a);
  }
  if (auto* toggle = go.GetComponent<engine::Toggle>()) {
    // The box takes 0.7 of the shorter side, and its left margin equals its top margin: in a row
    // 100 high and wider than that, it is 70 wide and starts at 15.
    const float side = std::min(r.h, r.w) * 0.7f;
    const draw::Box box{r.x + (r.h - side) / 2, r.y + (r.h - side) / 2, side, side};
    const float a = toggle->interactable ? alpha : alpha * kDisabledAlpha;
    // An image on the same object has already been painted here, and a filled box would cover it.
    if (!go.GetComponent<engine::Image>()) Fill(box, kFieldFace, a);
    Frame(box, kFieldBorder, a, std::max(2.0f, side * 0.08f));
    // The mark is centred: 0.22 on each side and 0.56 between them make up the whole side.
    if (toggle->isOn()) Fill({box.x + side * 0.22f, box.y + side * 0.22f, side * 0.56f, side * 0.56f}, kFocusBorder, a);
  }
  if (auto* slider = go.GetComponent<engine::Slider>()) {
    const float v = std::clamp(slider->normalizedValue(), 0.0f, 1.0f);
    const float h = std::max(4.0f, r.h * 0.25f);
    const draw::Box track{r.x, r.y + (r.h - h) / 2, r.w, h};
    Fill(track, kTrack, alpha);
    Fill({track.x, track.y, track.w * v, track.h}, kButtonFace, alpha);
    // For a slider 40 high the track is 10 and the knob 32. The knob is centred on the value, so
    // at either end half of it reaches past the track.
    const float knob = std::max(h * 2, r.h * 0.8f);
    Fill({r.x + r.w * v - knob / 2, r.y + (r.h - knob) / 2, knob, knob}, kKnob, alpha);
    Frame({r.x + r.w * v - knob / 2, r.y + (r.h - knob) / 2, knob, knob}, kFieldBorder, alpha, 2);
  }
  // Comes after the control's own drawing, so a caption on the same object lies on top.
  DrawLabel(go, r, alpha);

  // A scroll area shows its content only inside its viewport.
  if (auto* scroll = go.GetComponent<engine::ScrollRect>()) {
    engine::Rect view = scroll->viewport ? ui::ScreenRectOf(*scroll->viewport->gameObject()) : ui::ScreenRectOf(go);
    draw::PixelRect v{static_cast<int>(std::floor(view.x)), static_cast<int>(std::floor(view.y)),
                      static_cast<int>(std::ceil(view.width)), static_cast<int>(std::ceil(view.height))};
    // A scroll area inside another must not show anything outside the outer one, so the clips are
    // intersected.
    if (clip.on) v = Intersect(clip.rect, v);
    clip = {true, v};
  }
  // The narrowed clip applies from here down; the scroll area's own picture was drawn with the
  // clip it was given.
  for (const auto& child : go.children()) DrawNode(*child, alpha, clip);
}

// Clears the target and draws the active sprites in sorting order. With no main camera it stops
// after clearing to the default background.
void UiRenderer::DrawWorld() {
  engine::Camera* camera = engine::Camera::main();
  const Color bg = camera ? camera->backgroundColor : kBackground;
  _target.Clear({Channel(bg.r), Channel(bg.g), Channel(bg.b), 255});
  if (!camera) return;
  std::vector<const engine::SpriteRenderer*> sprites;
  // A std::function, because the lambda has to call itself by name for the children.
  std::function<void(const engine::GameObject&)> collect = [&](const engine::GameObject& go) {
    if (!go.activeInHierarchy()) return;
    if (auto* s = go.GetComponent<engine::SpriteRenderer>(); s && s->enabled() && s->sprite) sprites.push_back(s);
    for (auto& child : go.children()) collect(*child);
  };
  for (engine::Scene* scene : engine::SceneManager::loadedScenes())
    for (auto& root : scene->rootObjects()) collect(*root);
  // The stable sort keeps sprites of equal order in the sequence in which the scenes were walked.
  std::stable_sort(sprites.begin(), sprites.end(), [](auto* a, auto* b) { return a->sortingOrder < b->sortingOrder; });
  const float screenH = static_cast<float>(engine::Screen::height());
  // Pixels per world unit along each axis (they differ when the camera's aspect is set).
  const engine::Vector3 origin = camera->WorldToScreenPoint(camera->gameObject()->position());
  const engine::Vector3 unitX = camera->WorldToScreenPoint(camera->gameObject()->position() + engine::Vector3{1, 0, 0});
  const engine::Vector3 unitY = camera->WorldToScreenPoint(camera->gameObject()->position() + engine::Vector3{0, 1, 0});
  // Measured once, one unit away from the camera's position along each axis, and used for every
  // sprite in the frame.
  const float perUnitX = unitX.x - origin.x, perUnitY = unitY.y - origin.y;
  for (auto* s : sprites) {
    const auto& sprite = *s->sprite;
    const engine::Vector3 scale = s->gameObject()->lossyScale();
    // A size of 200 at 100 pixels per unit is 2 world units; at 50 screen pixels per unit that is
    // 100 pixels wide. The fallback avoids dividing by zero.
    const float ppu = sprite.pixelsPerUnit > 0 ? sprite.pixelsPerUnit : 100;
    const float w = sprite.rect.width / ppu * scale.x * perUnitX;
    const float h = sprite.rect.height / ppu * scale.y * perUnitY;
    // This is where the pivot lands. On a screen 600 high, a sprite 50 high with pivot y 0 at
    // screen y 100 has its top at 600 - 100 - 50 = 450.
    const engine::Vector3 at = camera->WorldToScreenPoint(s->gameObject()->position());
    // Screen points count from the bottom; the renderer's rows from the top.
    const draw::Box dst{at.x - w * sprite.pivot.x, screenH - at.y - h * (1 - sprite.pivot.y), w, h};
    // Bit 1 flips along x and bit 2 along y, so both together give 3; the values must match
    // draw::Flip.
    const auto flip = static_cast<draw::Flip>((s->flipX ? 1 : 0) | (s->flipY ? 2 : 0));
    if (flip == draw::Flip::None) {
      DrawSprite(s->sprite, dst, s->color, 1, 1);
    } else if (!_target.DrawPicture(PictureOf(sprite.pixels()), nullptr, dst, ToRgba(s->color, 1), flip)) {
      Fill(dst, s->color, 1);
    }
  }
}

void UiRenderer::DrawFrame() {
  ui::LayoutNow();
  DrawWorld();
  // UI trees: root objects with a canvas in their order; others (trees without one) at 0.
  std::vector<Root> roots;
  for (engine::Scene* scene : engine::SceneManager::loadedScenes())
    for (auto& root : scene->rootObjects()) {
      auto* canvas = root->GetComponent<engine::Canvas>();
      // Only the canvas on the root object itself sets the order; canvases deeper in the tree do
      // not take part in this sort.
      roots.push_back({root.get(), canvas ? canvas->effectiveSortingOrder() : 0});
    }
  std::stable_sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) { return a.order < b.order; });
  // Each tree starts fully opaque and without a clip.
  for (const Root& root : roots) DrawNode(*root.go, 1, {});
  // Textures whose owners are gone leave the back-end with this frame.
  for (auto it = _handed.begin(); it != _handed.end();) {
    // Runs after all drawing, when the textures used in this frame are in the map. The id is saved
    // before the erase, which also yields the next iterator.
    if (it->second.owner.expired()) {
      _gone.push_back(it->second.id);
      it = _handed.erase(it);
    } else {
      ++it;
    }
  }
  _target.EndFrame(_gone);
  // Emptied so that no id is reported again with the next frame.
  _gone.clear();
}

}  // namespace runtime

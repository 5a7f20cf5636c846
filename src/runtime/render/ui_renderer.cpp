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
constexpr float kDisabledTint = 0.78f, kDisabledAlpha = 0.5f;

uint8_t Channel(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

Color Tint(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

SDL_FRect ToSdl(engine::Rect r) { return {r.x, r.y, r.width, r.height}; }

// Screen pixels per canvas unit for a label's size.
float UnitScale(const engine::GameObject& go) {
  if (auto* canvas = go.GetComponentInParent<engine::Canvas>()) return canvas->scaleFactor();
  return 1;
}

bool HasPictureOrControl(const engine::GameObject& go) {
  return go.GetComponent<engine::Image>() || go.GetComponent<engine::RawImage>();
}

// The sprite's own width to height, 0 when it has no size to keep.
float AspectOf(const engine::SpritePtr& sprite) {
  if (!sprite) return 0;
  if (sprite->rect.width > 0 && sprite->rect.height > 0) return sprite->rect.width / sprite->rect.height;
  if (const auto& pixels = sprite->pixels(); pixels && pixels->width() > 0 && pixels->height() > 0)
    return static_cast<float>(pixels->width()) / static_cast<float>(pixels->height());
  return 0;
}

// The largest rect of that aspect inside `r`, centred in it.
SDL_FRect FitInside(SDL_FRect r, float aspect) {
  if (aspect <= 0 || r.w <= 0 || r.h <= 0) return r;
  if (r.w / r.h > aspect) {
    const float w = r.h * aspect;
    return {r.x + (r.w - w) / 2, r.y, w, r.h};
  }
  const float h = r.w / aspect;
  return {r.x, r.y + (r.h - h) / 2, r.w, h};
}

struct Root {
  const engine::GameObject* go;
  int order;
};

}  // namespace

UiRenderer::UiRenderer(SDL_Renderer* renderer, std::string fontPath)
    : _renderer(renderer), _textures(renderer), _text(renderer, _textures, std::move(fontPath)) {}

void UiRenderer::SetClip(const Clip& clip) { SDL_RenderSetClipRect(_renderer, clip.on ? &clip.rect : nullptr); }

void UiRenderer::Fill(SDL_FRect r, Color c, float alpha) {
  // Opaque fills skip blending: the software renderer then writes the pixels straight.
  const uint8_t a = Channel(c.a * alpha);
  if (a == 0) return;
  SDL_SetRenderDrawBlendMode(_renderer, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(_renderer, Channel(c.r), Channel(c.g), Channel(c.b), a);
  SDL_RenderFillRectF(_renderer, &r);
}

void UiRenderer::Frame(SDL_FRect r, Color c, float alpha, float t) {
  t = std::min({t, r.w / 2, r.h / 2});
  if (t <= 0) return;
  Fill({r.x, r.y, r.w, t}, c, alpha);
  Fill({r.x, r.y + r.h - t, r.w, t}, c, alpha);
  Fill({r.x, r.y + t, t, r.h - 2 * t}, c, alpha);
  Fill({r.x + r.w - t, r.y + t, t, r.h - 2 * t}, c, alpha);
}

void UiRenderer::DrawSprite(const engine::SpritePtr& sprite, SDL_FRect dst, Color c, float alpha, float fill) {
  fill = std::clamp(fill, 0.0f, 1.0f);
  if (fill <= 0 || dst.w <= 0 || dst.h <= 0) return;
  SDL_Texture* t = nullptr;
  SDL_Rect src{};
  bool whole = true;
  const engine::TexturePtr pixels = sprite ? sprite->pixels() : nullptr;
  if (pixels) {
    t = _textures.Of(pixels);
    const auto& r = sprite->rect;
    if (r.width > 0 && r.height > 0) {
      // Sprite rects count from the texture's bottom-left corner.
      src = {static_cast<int>(r.x), static_cast<int>(pixels->height() - r.y - r.height), static_cast<int>(r.width),
             static_cast<int>(r.height)};
      whole = false;
    }
  } else if (sprite && !sprite->name.empty()) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(sprite->name, ec)) t = _textures.OfFile(sprite->name);
  }
  // Filled images show their left part: a progress bar grows to the right.
  dst.w *= fill;
  if (!t && sprite && !pixels && !sprite->name.empty()) {
    // A picture known by name only (no pixels, no file here): its place, outlined.
    Frame(dst, c, alpha * 0.5f, std::max(2.0f, std::min(dst.w, dst.h) * 0.04f));
    return;
  }
  if (!t) {
    Fill(dst, c, alpha);
    return;
  }
  if (whole) {
    int w = 0, h = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    src = {0, 0, w, h};
  }
  src.w = std::max(1, static_cast<int>(std::lround(src.w * fill)));
  SDL_SetTextureColorMod(t, Channel(c.r), Channel(c.g), Channel(c.b));
  SDL_SetTextureAlphaMod(t, Channel(c.a * alpha));
  SDL_RenderCopyF(_renderer, t, &src, &dst);
}

void UiRenderer::DrawLabel(const engine::GameObject& go, SDL_FRect r, float alpha) {
  auto* label = go.GetComponent<engine::Text>();
  if (!label || !label->enabled() || label->text.empty()) return;
  const engine::GameObject* parent = go.parent();
  TextStyle style;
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
      r = {r.x + r.h * 0.25f, r.y, r.w - r.h * 0.5f, r.h};
      style.color = Multiply(style.color, kPlaceholderText);
    } else if (parent->GetComponent<engine::Button>() && !go.GetComponent<engine::RectTransform>()) {
      // A caption that was not placed sits in the middle of its button.
      style.alignment = engine::TextAnchor::MiddleCenter;
    } else if (parent->GetComponent<engine::Toggle>() && !go.GetComponent<engine::RectTransform>()) {
      r = {r.x + r.h * 1.1f, r.y, r.w - r.h * 1.1f, r.h};
      style.alignment = engine::TextAnchor::MiddleLeft;
    }
  }
  _text.Draw(label->text, style, r, alpha);
}

void UiRenderer::DrawNode(const engine::GameObject& go, float alpha, Clip clip) {
  if (!go.activeSelf()) return;
  if (auto* container = go.GetComponent<ui::UIContainer>(); container && container->isHidden()) return;
  if (auto* group = go.GetComponent<engine::CanvasGroup>()) alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
  if (alpha <= 0.002f) return;
  const SDL_FRect r = ToSdl(ui::ScreenRectOf(go));
  SetClip(clip);
  const engine::GameObject* parent = go.parent();
  const bool inPopup = parent && parent->GetComponent<ui::UIPopup>();

  // A view without a picture of its own has the background: the view shown last covers the rest.
  if (go.GetComponent<ui::UIView>() && !HasPictureOrControl(go)) Fill(r, kBackground, alpha);
  // A popup without pictures of its own: a dark overlay over the screen and a plain panel.
  if (inPopup && !HasPictureOrControl(go) && go.name() == "Overlay") Fill(r, kOverlay, alpha);
  if (inPopup && !HasPictureOrControl(go) && go.name() == "Container") Fill(r, kPanel, alpha);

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
    const SDL_FRect place = image->preserveAspect ? FitInside(r, AspectOf(image->sprite)) : r;
    DrawSprite(image->sprite, place, c, a, image->type == engine::Image::Type::Filled ? image->fillAmount : 1);
  } else if (button && !inPopup) {
    const Color face = !button->interactable ? Tint(kButtonFace, kDisabledTint)
                       : button->isPressed() ? Tint(kButtonFace, kPressedTint)
                                             : kButtonFace;
    Fill(r, face, button->interactable ? alpha : alpha * kDisabledAlpha);
  }
  if (auto* raw = go.GetComponent<engine::RawImage>(); raw && raw->enabled()) {
    if (SDL_Texture* t = _textures.Of(raw->texture)) {
      const int w = raw->texture->width(), h = raw->texture->height();
      const auto& uv = raw->uvRect;
      const SDL_Rect src{static_cast<int>(uv.x * w), static_cast<int>((1 - uv.y - uv.height) * h),
                         std::max(1, static_cast<int>(uv.width * w)), std::max(1, static_cast<int>(uv.height * h))};
      SDL_SetTextureColorMod(t, Channel(raw->color.r), Channel(raw->color.g), Channel(raw->color.b));
      SDL_SetTextureAlphaMod(t, Channel(raw->color.a * alpha));
      SDL_RenderCopyF(_renderer, t, &src, &r);
    } else {
      Fill(r, raw->color, alpha);
    }
  }
  if (auto* field = go.GetComponent<engine::InputField>()) {
    const float a = field->interactable ? alpha : alpha * kDisabledAlpha;
    Fill(r, kFieldFace, a);
    const float border = std::max(2.0f, r.h * 0.03f);
    Frame(r, field->isFocused() ? kFocusBorder : kFieldBorder, a, field->isFocused() ? border * 2 : border);
    TextStyle style;
    style.color = kFieldText;
    style.unitScale = UnitScale(go);
    style.pixelSize = 36 * style.unitScale;
    style.alignment = engine::TextAnchor::MiddleLeft;
    style.richText = false;
    style.wrap = false;
    const std::string shown = field->displayText() + (field->isFocused() ? "|" : "");
    _text.Draw(shown, style, {r.x + r.h * 0.25f, r.y, r.w - r.h * 0.5f, r.h}, a);
  }
  if (auto* toggle = go.GetComponent<engine::Toggle>()) {
    const float side = std::min(r.h, r.w) * 0.7f;
    const SDL_FRect box{r.x + (r.h - side) / 2, r.y + (r.h - side) / 2, side, side};
    const float a = toggle->interactable ? alpha : alpha * kDisabledAlpha;
    if (!go.GetComponent<engine::Image>()) Fill(box, kFieldFace, a);
    Frame(box, kFieldBorder, a, std::max(2.0f, side * 0.08f));
    if (toggle->isOn()) Fill({box.x + side * 0.22f, box.y + side * 0.22f, side * 0.56f, side * 0.56f}, kFocusBorder, a);
  }
  if (auto* slider = go.GetComponent<engine::Slider>()) {
    const float v = std::clamp(slider->normalizedValue(), 0.0f, 1.0f);
    const float h = std::max(4.0f, r.h * 0.25f);
    const SDL_FRect track{r.x, r.y + (r.h - h) / 2, r.w, h};
    Fill(track, kTrack, alpha);
    Fill({track.x, track.y, track.w * v, track.h}, kButtonFace, alpha);
    const float knob = std::max(h * 2, r.h * 0.8f);
    Fill({r.x + r.w * v - knob / 2, r.y + (r.h - knob) / 2, knob, knob}, kKnob, alpha);
    Frame({r.x + r.w * v - knob / 2, r.y + (r.h - knob) / 2, knob, knob}, kFieldBorder, alpha, 2);
  }
  DrawLabel(go, r, alpha);

  // A scroll area shows its content only inside its viewport.
  if (auto* scroll = go.GetComponent<engine::ScrollRect>()) {
    engine::Rect view = scroll->viewport ? ui::ScreenRectOf(*scroll->viewport->gameObject()) : ui::ScreenRectOf(go);
    SDL_Rect v{static_cast<int>(std::floor(view.x)), static_cast<int>(std::floor(view.y)),
               static_cast<int>(std::ceil(view.width)), static_cast<int>(std::ceil(view.height))};
    if (clip.on) {
      SDL_Rect both{};
      if (!SDL_IntersectRect(&clip.rect, &v, &both)) both = {v.x, v.y, 0, 0};
      v = both;
    }
    clip = {true, v};
  }
  for (const auto& child : go.children()) DrawNode(*child, alpha, clip);
}

void UiRenderer::DrawWorld() {
  engine::Camera* camera = engine::Camera::main();
  const Color bg = camera ? camera->backgroundColor : kBackground;
  SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(_renderer, Channel(bg.r), Channel(bg.g), Channel(bg.b), 255);
  SDL_RenderSetClipRect(_renderer, nullptr);
  SDL_RenderClear(_renderer);
  if (!camera) return;
  std::vector<const engine::SpriteRenderer*> sprites;
  std::function<void(const engine::GameObject&)> collect = [&](const engine::GameObject& go) {
    if (!go.activeInHierarchy()) return;
    if (auto* s = go.GetComponent<engine::SpriteRenderer>(); s && s->enabled() && s->sprite) sprites.push_back(s);
    for (auto& child : go.children()) collect(*child);
  };
  for (engine::Scene* scene : engine::SceneManager::loadedScenes())
    for (auto& root : scene->rootObjects()) collect(*root);
  std::stable_sort(sprites.begin(), sprites.end(), [](auto* a, auto* b) { return a->sortingOrder < b->sortingOrder; });
  const float screenH = static_cast<float>(engine::Screen::height());
  // Pixels per world unit along each axis (they differ when the camera's aspect is set).
  const engine::Vector3 origin = camera->WorldToScreenPoint(camera->gameObject()->position());
  const engine::Vector3 unitX = camera->WorldToScreenPoint(camera->gameObject()->position() + engine::Vector3{1, 0, 0});
  const engine::Vector3 unitY = camera->WorldToScreenPoint(camera->gameObject()->position() + engine::Vector3{0, 1, 0});
  const float perUnitX = unitX.x - origin.x, perUnitY = unitY.y - origin.y;
  for (auto* s : sprites) {
    const auto& sprite = *s->sprite;
    const engine::Vector3 scale = s->gameObject()->lossyScale();
    const float ppu = sprite.pixelsPerUnit > 0 ? sprite.pixelsPerUnit : 100;
    const float w = sprite.rect.width / ppu * scale.x * perUnitX;
    const float h = sprite.rect.height / ppu * scale.y * perUnitY;
    const engine::Vector3 at = camera->WorldToScreenPoint(s->gameObject()->position());
    // Screen points count from the bottom; the renderer's rows from the top.
    SDL_FRect dst{at.x - w * sprite.pivot.x, screenH - at.y - h * (1 - sprite.pivot.y), w, h};
    const SDL_RendererFlip flip =
        static_cast<SDL_RendererFlip>((s->flipX ? SDL_FLIP_HORIZONTAL : 0) | (s->flipY ? SDL_FLIP_VERTICAL : 0));
    if (flip == SDL_FLIP_NONE) {
      DrawSprite(s->sprite, dst, s->color, 1, 1);
    } else if (SDL_Texture* t = _textures.Of(sprite.pixels())) {
      SDL_SetTextureColorMod(t, Channel(s->color.r), Channel(s->color.g), Channel(s->color.b));
      SDL_SetTextureAlphaMod(t, Channel(s->color.a));
      SDL_RenderCopyExF(_renderer, t, nullptr, &dst, 0, nullptr, flip);
    } else {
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
      roots.push_back({root.get(), canvas ? canvas->effectiveSortingOrder() : 0});
    }
  std::stable_sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) { return a.order < b.order; });
  for (const Root& root : roots) DrawNode(*root.go, 1, {});
  SDL_RenderSetClipRect(_renderer, nullptr);
  _textures.EndFrame();
}

}  // namespace runtime

/*
 * Carries out drawing calls on one SDL renderer, translating the draw types into SDL's. Pictures
 * are looked up as textures in the texture cache, and text goes to the text painter, which keeps
 * its rendered words in that same cache. SDL holds the clip, colours and tints between calls: a
 * clip lasts until it is changed, while colours and tints are set again for each draw. EndFrame
 * closes a frame and lets the cache drop what is no longer needed.
 */
#include "runtime/render/sdl/sdl_draw_target.h"

namespace runtime {

namespace {

// DrawPicture casts the flip straight to SDL's type, so the build must stop if the values ever
// differ.
static_assert(static_cast<int>(draw::Flip::Horizontal) == SDL_FLIP_HORIZONTAL &&
              static_cast<int>(draw::Flip::Vertical) == SDL_FLIP_VERTICAL);

SDL_FRect ToSdl(draw::Box b) { return {b.x, b.y, b.w, b.h}; }

}  // namespace

// The painter keeps a reference to `_textures`, so that member has to be declared first: it is
// then built before the painter and destroyed after it.
SdlDrawTarget::SdlDrawTarget(SDL_Renderer* renderer, std::string fontPath, DrawLog log)
    : _renderer(renderer), _textures(renderer, std::move(log)), _text(renderer, _textures, std::move(fontPath)) {}

void SdlDrawTarget::Clear(draw::Rgba color) {
  SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
  // The colour's own alpha is ignored, so a frame starts out opaque.
  SDL_SetRenderDrawColor(_renderer, color.r, color.g, color.b, 255);
  SDL_RenderSetClipRect(_renderer, nullptr);
  SDL_RenderClear(_renderer);
}

void SdlDrawTarget::SetClip(const draw::PixelRect& clip) {
  const SDL_Rect r{clip.x, clip.y, clip.w, clip.h};
  SDL_RenderSetClipRect(_renderer, &r);
}

void SdlDrawTarget::ClearClip() { SDL_RenderSetClipRect(_renderer, nullptr); }

void SdlDrawTarget::FillRect(draw::Box box, draw::Rgba color) {
  // Opaque fills skip blending: the software renderer then writes the pixels straight.
  SDL_SetRenderDrawBlendMode(_renderer, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(_renderer, color.r, color.g, color.b, color.a);
  const SDL_FRect r = ToSdl(box);
  SDL_RenderFillRectF(_renderer, &r);
}

void SdlDrawTarget::DrawText(const std::string& text, const draw::TextStyle& style, draw::Box box, float alpha) {
  TextStyle painted;
  painted.color = {style.r, style.g, style.b, style.a};
  painted.pixelSize = style.pixelSize;
  painted.unitScale = style.unitScale;
  // The alignment crosses over by number alone, so both sides must keep the same order of values.
  painted.alignment = static_cast<engine::TextAnchor>(style.alignment);
  painted.richText = style.richText;
  painted.wrap = style.wrap;
  _text.Draw(text, painted, ToSdl(box), alpha);
}

SDL_Texture* SdlDrawTarget::TextureOf(const draw::Picture& picture) {
  // An id takes precedence over a path. A picture with neither has no texture, and the callers
  // return false.
  if (picture.id != 0) return _textures.Of(picture);
  if (!picture.path.empty()) return _textures.OfFile(picture.path);
  return nullptr;
}

bool SdlDrawTarget::DrawPicture(const draw::Picture& picture, const draw::PixelRect* source, draw::Box destination,
                                draw::Rgba tint, draw::Flip flip) {
  SDL_Texture* t = TextureOf(picture);
  if (!t) return false;
  // The tint stays on the cached texture, which other draws share, so it is set each time, even
  // when it is plain white.
  SDL_SetTextureColorMod(t, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(t, tint.a);
  SDL_Rect src{};
  if (source) src = {source->x, source->y, source->w, source->h};
  const SDL_FRect dst = ToSdl(destination);
  if (flip == draw::Flip::None) {
    SDL_RenderCopyF(_renderer, t, source ? &src : nullptr, &dst);
  } else {
    SDL_RenderCopyExF(_renderer, t, source ? &src : nullptr, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
  }
  return true;
}

bool SdlDrawTarget::PictureSize(const draw::Picture& picture, int& width, int& height) {
  SDL_Texture* t = TextureOf(picture);
  // On failure width and height are left as the caller had them.
  if (!t) return false;
  SDL_QueryTexture(t, nullptr, nullptr, &width, &height);
  return true;
}

void SdlDrawTarget::EndFrame(std::span<const uint64_t> gone) {
  SDL_RenderSetClipRect(_renderer, nullptr);
  _textures.Release(gone);
  _textures.EndFrame();
}

}  // namespace runtime

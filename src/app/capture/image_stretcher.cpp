/*
 * Sizes images to their content and scales them uniformly against the screen or a given width. The
 * Adapt methods first give the rect the size of the sprite or texture, then derive the scale from
 * that rect, so the order matters. Start does this for the object's own Image when AdaptOnStart is
 * set, and Update keeps adding scale when UseAnimation is set.
 */
#include "app/capture/image_stretcher.h"

#include <algorithm>

#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"
#include "platform/engine/rect_transform.h"

namespace {

engine::RectTransform* RectOf(engine::Component& c) { return c.GetComponent<engine::RectTransform>(); }

void SetSize(engine::Component& c, float width, float height) {
  if (auto* rect = RectOf(c)) {
    rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, width);
    rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, height);
  }
}

void SetUniformScale(engine::Component& c, float s) { c.gameObject()->localScale = {s, s, s}; }

// The screen over the image's size, per axis, at its current world scale: the factors that make
// each side match the screen.
bool Factors(engine::Component& c, float& sx, float& sy) {
  auto* rect = RectOf(c);
  if (!rect) return false;
  const engine::Rect r = rect->rect();
  const engine::Vector3 lossy = c.gameObject()->lossyScale();
  // Guards the divisions below; on false the callers leave the scale alone.
  if (r.width <= 0 || r.height <= 0 || lossy.x == 0 || lossy.y == 0) return false;
  // On a 1080x1920 screen, a 1000x1000 rect at scale 1 gives sx = 1.08 and sy = 1.92.
  sx = static_cast<float>(engine::Screen::width()) / r.width / lossy.x;
  sy = static_cast<float>(engine::Screen::height()) / r.height / lossy.y;
  return true;
}

void Cover(engine::Component& c) {
  float sx = 0, sy = 0;
  // The larger factor leaves neither side short: with 1.08 and 1.92 the image grows by 1.92 and
  // overflows sideways.
  if (Factors(c, sx, sy)) SetUniformScale(c, std::max(sx, sy));
}

}  // namespace

void ImageStretcher::ResizeImage(engine::Image& image) {
  if (image.sprite) SetSize(image, image.sprite->rect.width, image.sprite->rect.height);
}

void ImageStretcher::ResizeImage(engine::RawImage& rawImage) {
  if (rawImage.texture)
    SetSize(rawImage, static_cast<float>(rawImage.texture->width()), static_cast<float>(rawImage.texture->height()));
}

void ImageStretcher::StretchImage(engine::Image& image) { Cover(image); }
void ImageStretcher::StretchImage(engine::RawImage& rawImage) { Cover(rawImage); }

void ImageStretcher::StretchImage(engine::Image& image, float newWidth) {
  auto* rect = RectOf(image);
  if (!rect || rect->rect().width <= 0) return;
  // Relative to the rect's own width, without the parents' scale: a rect 500 wide and a newWidth
  // of 750 give 1.5.
  SetUniformScale(image, newWidth / rect->rect().width);
}

void ImageStretcher::InnerStretchImage(engine::Image& image) {
  float sx = 0, sy = 0;
  // The smaller factor keeps both sides within the screen: with 1.08 and 1.92 it is 1.08.
  if (Factors(image, sx, sy)) SetUniformScale(image, std::min(sx, sy));
}

void ImageStretcher::AdaptImage(engine::Image& image) {
  ResizeImage(image);
  StretchImage(image);
}

void ImageStretcher::AdaptImage(engine::Image& image, float newWidth) {
  ResizeImage(image);
  StretchImage(image, newWidth);
}

void ImageStretcher::AdaptImage(engine::RawImage& rawImage) {
  ResizeImage(rawImage);
  StretchImage(rawImage);
}

void ImageStretcher::InnerAdaptImage(engine::Image& image) {
  ResizeImage(image);
  // lossyScale includes the object's own scale, so a leftover 2 would halve both factors.
  SetUniformScale(image, 1);
  InnerStretchImage(image);
}

void ImageStretcher::Start() {
  BgImage = GetComponent<engine::Image>();
  if (AdaptOnStart) {
    auto* image = BgImage.Get();
    if (!image) {
      engine::Debug::LogWarning("No attached image found");
      // Leaves before _enlarging is set, so the animation stays off as well.
      return;
    }
    ResizeImage(*image);
    StretchImage(*image);
  }
  _enlarging = UseAnimation;
}

void ImageStretcher::Update() {
  if (!_enlarging) return;
  // Added per frame, not per second: a speed of 10 adds 0.001 a frame, about 0.06 a second at 60
  // frames per second.
  const float grow = static_cast<float>(EnlargeSpeed) * 0.0001f;
  gameObject()->localScale.x += grow;
  gameObject()->localScale.y += grow;
}

namespace {
const engine::ComponentType& kImageStretcher = engine::RegisterComponent<ImageStretcher>("ImageStretcher")
                                                   .Field("AdaptOnStart", &ImageStretcher::AdaptOnStart)
                                                   .Field("UseAnimation", &ImageStretcher::UseAnimation)
                                                   .Field("EnlargeSpeed", &ImageStretcher::EnlargeSpeed);
}  // namespace

#pragma once
// Scales an image to cover the screen (or fit inside it), at start or on demand, and can enlarge
// it slowly for as long as it lives. Scales are uniform; "cover" measures with the image's
// current world scale, only InnerAdaptImage starts again from a scale of 1.
#include "platform/engine/component.h"
#include "platform/engine/ui_controls.h"

class ImageStretcher : public engine::Component {
 public:
  bool AdaptOnStart = false;
  bool UseAnimation = false;
  int EnlargeSpeed = 0;
  engine::Handle<engine::Image> BgImage;

  void Start() override;
  void Update() override;

  static void AdaptImage(engine::Image& image);
  static void AdaptImage(engine::Image& image, float newWidth);
  static void AdaptImage(engine::RawImage& rawImage);
  static void InnerAdaptImage(engine::Image& image);
  static void ResizeImage(engine::Image& image);
  static void ResizeImage(engine::RawImage& rawImage);
  static void StretchImage(engine::Image& image);
  static void StretchImage(engine::Image& image, float newWidth);
  static void StretchImage(engine::RawImage& rawImage);
  static void InnerStretchImage(engine::Image& image);

 private:
  bool _enlarging = false;
};

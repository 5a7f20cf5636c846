#pragma once
// The image targets the camera looks for: their pictures' sizes are kept here, the matching
// itself (ORB features and RANSAC homographies, see orb_target_matcher.h) is the media
// module's, made when the first picture is added. Found/lost debouncing and poses belong to
// the caller.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/vision/pixel_image.h"
#include "runtime/vision/target_detection.h"
#include "runtime/vision/target_matcher.h"

namespace runtime::vision {

class ImageTargetRecognizer {
 public:
  using Options = TargetMatchOptions;

  ImageTargetRecognizer();
  explicit ImageTargetRecognizer(Options options);
  ~ImageTargetRecognizer();
  ImageTargetRecognizer(const ImageTargetRecognizer&) = delete;
  ImageTargetRecognizer& operator=(const ImageTargetRecognizer&) = delete;

  // Describes `picture` (grey, BGR or BGRA) under `name`; an error text, empty on success.
  // A name added again replaces its picture. Without the media module nothing can be added.
  std::string AddTarget(const std::string& name, const PixelImage& picture);
  std::string AddTargetFile(const std::string& name, const std::string& path);
  // From the bytes of a PNG or JPEG file (as a content bundle holds them).
  std::string AddTargetEncoded(const std::string& name, const std::vector<uint8_t>& bytes);
  size_t targetCount() const { return _sizes.size(); }
  // The picture's size in its own pixels (0 x 0 for an unknown name).
  PixelSize TargetSize(const std::string& name) const;

  // Every target found in `frame` (grey, BGR or BGRA), at most one detection each.
  std::vector<TargetDetection> Recognize(const PixelImage& frame) const;

 private:
  Options _options;
  std::unique_ptr<ITargetMatcher> _matcher;
  std::vector<std::pair<std::string, PixelSize>> _sizes;
};

}  // namespace runtime::vision

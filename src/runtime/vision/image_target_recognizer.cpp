/*
 * Keeps a matcher that is made on demand and, beside it, the original size of each accepted
 * picture. The file and encoded variants decode to BGR and end in AddTarget. A caller of Recognize
 * can look up TargetSize by the returned name to get the picture's aspect.
 */
#include "runtime/vision/image_target_recognizer.h"

#include <algorithm>

#include "runtime/media/media_module.h"
#include "runtime/vision/picture_file.h"

namespace runtime::vision {

ImageTargetRecognizer::ImageTargetRecognizer() : ImageTargetRecognizer(Options{}) {}

ImageTargetRecognizer::ImageTargetRecognizer(Options options) : _options(options) {}

ImageTargetRecognizer::~ImageTargetRecognizer() = default;

std::string ImageTargetRecognizer::AddTarget(const std::string& name, const PixelImage& picture) {
  if (name.empty()) return "an image target needs a name";
  if (!picture.valid()) return "the picture of \"" + name + "\" is empty or not 8-bit grey, BGR or BGRA";
  // Made once and then kept, because it holds the pictures described so far; if making it fails,
  // the next call tries again.
  if (!_matcher) {
    media::IMediaCodecs* codecs = media::Codecs();
    if (codecs) _matcher = codecs->CreateTargetMatcher(_options);
    if (!_matcher) return "no picture can be recognised without the media module";
  }
  // The size changes only after the matcher accepts the picture, so a refused replacement leaves
  // the former size in place.
  if (std::string why = _matcher->AddTarget(name, picture); !why.empty()) return why;
  std::erase_if(_sizes, [&](const auto& s) { return s.first == name; });
  _sizes.emplace_back(name, picture.size());
  return {};
}

std::string ImageTargetRecognizer::AddTargetFile(const std::string& name, const std::string& path) {
  std::string why;
  const PixelImage picture = ReadBgrPicture(path, why);
  if (picture.empty()) return "the picture file " + path + " could not be read";
  return AddTarget(name, picture);
}

std::string ImageTargetRecognizer::AddTargetEncoded(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string why;
  const PixelImage picture = DecodeBgrPicture(bytes, why);
  if (picture.empty()) return "the picture of \"" + name + "\" is not a PNG or JPEG file";
  return AddTarget(name, picture);
}

PixelSize ImageTargetRecognizer::TargetSize(const std::string& name) const {
  for (const auto& [targetName, size] : _sizes)
    if (targetName == name) return size;
  return {};
}

std::vector<TargetDetection> ImageTargetRecognizer::Recognize(const PixelImage& frame) const {
  // The matcher can exist while _sizes is empty, namely when the pictures offered so far were
  // refused.
  if (!_matcher || _sizes.empty()) return {};
  return _matcher->Recognize(frame);
}

}  // namespace runtime::vision

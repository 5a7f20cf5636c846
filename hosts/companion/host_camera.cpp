/*
 * Links a camera source to the simulated image tracking. A permission check wraps the source, and
 * a feed reads through it with the recogniser and the kit at hand. A second world pump loads the
 * target pictures once and copies new frames into the background texture. The world and the kit
 * are held by reference and must outlive this object.
 */
#include "hosts/companion/host_camera.h"

#include <filesystem>
#include <vector>

#include "platform/android.h"
#include "platform/engine/debug.h"
#include "runtime/content/content_archive.h"
#include "runtime/core/world.h"

namespace companion {

std::unique_ptr<HostCamera> HostCamera::Open(const std::string& deviceOrFile, engine::World& world,
                                             runtime::SimulatedImageTracking& kit, std::string& error) {
  auto source = runtime::vision::CameraSource::Open(deviceOrFile, error);
  if (!source) return nullptr;
  return std::unique_ptr<HostCamera>(new HostCamera(world, kit, std::move(source)));
}

// Member order matters: _source comes before _permitted, which binds to the object it points to,
// and _feed after the members it is given, so that it is destroyed before them.
HostCamera::HostCamera(engine::World& world, runtime::SimulatedImageTracking& kit,
                       std::unique_ptr<runtime::vision::CameraSource> source)
    : _world(world), _kit(kit), _source(std::move(source)) {
  // The feed's own pump runs first; this one shows what it read and finds the pictures.
  _feed = std::make_unique<runtime::vision::CameraTargetFeed>(_kit, _permitted, _recognizer,
                                                              runtime::vision::CameraTargetFeed::Options{}, &_world);
  _pump = _world.AddPump([this] { Pump(); });
}

HostCamera::~HostCamera() {
  // The pump captures this object, so it is removed before any member goes.
  _world.RemovePump(_pump);
  _kit.SetCameraTexture(nullptr);
}

bool HostCamera::PermittedSource::Read(runtime::vision::PixelImage& bgr) {
  // Asked on each read, so a grant or refusal takes effect with the next frame. A refused read
  // still reports success, with 640 by 480 as the size until a real frame has set it.
  if (android::AndroidServices::Get().HasUserAuthorizedPermission(android::Permission::Camera)) {
    if (!_camera.Read(bgr)) return false;
    _size = bgr.size();
    return true;
  }
  bgr = runtime::vision::PixelImage(_size.width, _size.height, 3);
  return true;
}

void HostCamera::Pump() {
  if (!_picturesLoaded && _kit.targetCount() > 0) LoadTargetPictures();
  ShowFrame();
}

void HostCamera::LoadTargetPictures() {
  // Tried again while targets are placed and the bundle cannot be read yet.
  auto archive = runtime::OpenCachedBundle(kTargetBundle);
  if (!archive) return;
  // Set before the entries are read: a picture that fails is passed over, not tried again on the
  // next frame.
  _picturesLoaded = true;
  for (const std::string& entry : archive->entries()) {
    const std::filesystem::path path(entry);
    // "pictures/a.png" passes and names the target "a"; "pictures/old/a.png" does not, as its
    // parent is "pictures/old".
    if (path.parent_path() != "pictures" || path.extension() != ".png") continue;
    auto bytes = archive->Read(entry);
    if (!bytes) continue;
    const std::string name = path.stem().string();
    const std::vector<uint8_t> data(bytes->begin(), bytes->end());
    if (std::string why = _recognizer.AddTargetEncoded(name, data); !why.empty())
      engine::Debug::LogWarning("The camera cannot look for the target " + name + ": " + why);
  }
  engine::Debug::Log("The camera looks for " + std::to_string(_recognizer.targetCount()) + " targets");
}

void HostCamera::ShowFrame() {
  const runtime::vision::RgbaFrame& frame = _feed->latestFrame();
  // An unchanged count means this frame is already in the texture, so the copy is skipped.
  if (frame.width <= 0 || frame.height <= 0 || _feed->framesRead() == _shownFrame) return;
  _shownFrame = _feed->framesRead();
  if (!_texture || _texture->width() != frame.width || _texture->height() != frame.height) {
    _texture = std::make_shared<engine::Texture2D>(frame.width, frame.height, "camera");
    _kit.SetCameraTexture(_texture);
  }
  // The frame's rows run from the top, the texture's from the bottom.
  std::vector<engine::Color32> pixels(static_cast<size_t>(frame.width) * frame.height);
  for (int y = 0; y < frame.height; ++y) {
    // In a 480-row frame, texture row 0 takes frame row 479; a pixel is 4 bytes.
    const uint8_t* row = frame.pixels.data() + static_cast<size_t>(frame.height - 1 - y) * frame.width * 4;
    engine::Color32* out = pixels.data() + static_cast<size_t>(y) * frame.width;
    for (int x = 0; x < frame.width; ++x) out[x] = {row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]};
  }
  _texture->SetPixels32(std::move(pixels));
  _texture->Apply();
}

}  // namespace companion

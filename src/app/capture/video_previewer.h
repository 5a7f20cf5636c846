#pragma once
// Plays the last recorded video on the AR view: into a texture of the screen's size shown by a
// raw image; the first picture stands as its thumbnail.
#include <memory>

#include "app/capture/video_recorder.h"
#include "platform/capture.h"
#include "platform/engine/component.h"
#include "platform/engine/ui_controls.h"

class VideoPreviewer : public engine::Component {
 public:
  engine::Handle<VideoRecorder> videoRecorder;
  engine::Handle<engine::RawImage> previewImage;  // shows renderTexture
  engine::TexturePtr renderTexture;

  void Awake() override;

  void Play();
  void Prepare();
  void ShowThumbnail();
  void ShowThumbnail(capture::IVideoPlayer& player);

  capture::IVideoPlayer* videoPlayer() { return _player.get(); }

 private:
  void Prepare(std::function<void(bool)> then);
  std::unique_ptr<capture::IVideoPlayer> _player;
};

/*
 * Plays the recorder's video into a texture shown by the preview image. Awake creates the texture
 * and the player, and Prepare gives the player the recorder's path and shows the image. Play, when
 * the player is not ready, and ShowThumbnail continue in a callback after preparation. Without a
 * player these calls return at once.
 */
#include "app/capture/video_previewer.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"

void VideoPreviewer::Awake() {
  auto& screen = capture::ScreenCapture::Get();
  renderTexture = std::make_shared<engine::Texture2D>(screen.screenWidth(), screen.screenHeight(), "VideoPreview");
  _player = capture::VideoPlayback::Get().CreatePlayer();
  if (!_player) {
    engine::Debug::LogWarning("No video player on this device: videos have no preview");
    return;
  }
  _player->SetTargetTexture(renderTexture);
  capture::IVideoPlayer* player = _player.get();
  _player->SetLoopPointReached([player] { player->Stop(); });
  if (auto* image = previewImage.Get()) image->texture = renderTexture;
}

// `then` is dropped uncalled when there is no player or no recorded path, so callers must not
// count on it running.
void VideoPreviewer::Prepare(std::function<void(bool)> then) {
  if (!_player) return;
  auto* recorder = videoRecorder.Get();
  if (!recorder || recorder->FilePath.empty()) {
    engine::Debug::LogWarning("No video to preview");
    return;
  }
  _player->SetUrl(recorder->FilePath);
  if (auto* image = previewImage.Get()) image->gameObject()->SetActive(true);
  _player->Prepare(std::move(then));
}

void VideoPreviewer::Prepare() { Prepare(std::function<void(bool)>{}); }

void VideoPreviewer::Play() {
  if (!_player) return;
  // Plays what the player already holds; only Prepare hands it the recorder's current FilePath.
  if (_player->isPrepared()) {
    _player->Play();
    return;
  }
  // The component may be gone when preparation ends, so the callback resolves the handle before
  // touching _player.
  engine::Handle<VideoPreviewer> self(this);
  Prepare([self](bool ok) {
    if (auto* previewer = self.Get(); previewer && ok && previewer->_player) previewer->_player->Play();
  });
}

void VideoPreviewer::ShowThumbnail(capture::IVideoPlayer& player) {
  engine::Debug::Log("Setting thumbnail...");
  // Going to 0, playing and pausing at once holds the video at its beginning.
  player.SetTime(0);
  player.Play();
  player.Pause();
}

void VideoPreviewer::ShowThumbnail() {
  if (!_player) return;
  engine::Handle<VideoPreviewer> self(this);
  Prepare([self](bool ok) {
    if (auto* previewer = self.Get(); previewer && ok && previewer->_player)
      previewer->ShowThumbnail(*previewer->_player);
  });
}

namespace {
// Prepare and ShowThumbnail are overloaded, so the casts select the forms without arguments.
const engine::ComponentType& kVideoPreviewer =
    engine::RegisterComponent<VideoPreviewer>("VideoPreviewer")
        .Field("videoRecorder", &VideoPreviewer::videoRecorder)
        .Field("previewImage", &VideoPreviewer::previewImage)
        .Operation("Play", &VideoPreviewer::Play)
        .Operation("Prepare", static_cast<void (VideoPreviewer::*)()>(&VideoPreviewer::Prepare))
        .Operation("ShowThumbnail", static_cast<void (VideoPreviewer::*)()>(&VideoPreviewer::ShowThumbnail));
}  // namespace

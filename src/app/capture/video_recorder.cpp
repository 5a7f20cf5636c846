/*
 * Turns the driver's finished notice into the current video and passes that file on to the gallery
 * or to sharing. StartRecording and StopRecording only forward to the driver. FilePath changes
 * when the driver reports a written file, when SaveVideo is given a path, or when the file is
 * removed, so a recording that gives no notice leaves the earlier video current. The driver has to
 * be assigned before Awake, because the subscription is made there alone.
 */
#include "app/capture/video_recorder.h"

#include "app/capture/capture_names.h"
#include "app/capture/share_mission.h"
#include "platform/capture.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"

const std::string& VideoRecorder::AlbumName() { return capture_files::AlbumName(); }

void VideoRecorder::Awake() {
  if (auto* driver = recordingDriver.Get())
    driver->Finished.Subscribe(this, [this](const std::string& path) { OnFinished(path); });
  else
    engine::Debug::LogError("VideoRecorder has no recording driver");
}

void VideoRecorder::OnFinished(const std::string& path) {
  // Only one video is kept: the new file replaces the previous one.
  if (path != FilePath) RemovePreviousFile();
  // Set before onRecordFinished goes out, so its listeners already read the new path.
  FilePath = path;
  capture::MediaShare::Get().CaptureWritten("video", FilePath);
  capture::Haptics::Get().Vibrate();
  onRecordFinished.Invoke();
}

void VideoRecorder::StartRecording() {
  onRecordPreparing.Invoke();
  fileName = capture_files::NextName("Video_", ".mp4");
  if (auto* driver = recordingDriver.Get()) driver->StartRecording();
}

void VideoRecorder::StopRecording() {
  if (auto* driver = recordingDriver.Get()) driver->StopRecording();
}

void VideoRecorder::SaveVideo() {
  if (FilePath.empty()) {
    engine::Debug::LogWarning("No video to save");
    return;
  }
  // A failed save is only logged and FilePath stays, so the same video can be saved again.
  auto saved = capture::MediaShare::Get().SaveVideoToGallery(FilePath, AlbumName(), fileName);
  if (!saved.ok()) engine::Debug::LogError("The video could not be saved to the gallery: " + saved.error);
}

void VideoRecorder::SaveVideo(const std::string& path) {
  // Deleting the file that is about to be saved would lose it.
  if (path != FilePath) RemovePreviousFile();
  FilePath = path;
  SaveVideo();
}

void VideoRecorder::Share() { ShareCapture(FilePath, shareText); }

// Clearing the path makes a later SaveVideo stop at its warning instead of passing on a deleted
// file. Before the first video FilePath is empty, and RemoveFile is then called with an empty
// path.
void VideoRecorder::RemovePreviousFile() {
  capture_files::RemoveFile(FilePath);
  FilePath.clear();
}

namespace {
const engine::ComponentType& kVideoRecorder =
    engine::RegisterComponent<VideoRecorder>("VideoRecorder")
        .Field("recordingDriver", &VideoRecorder::recordingDriver)
        .Field("onRecordPreparing", &VideoRecorder::onRecordPreparing)
        .Field("onRecordFinished", &VideoRecorder::onRecordFinished)
        .Field("shareText", &VideoRecorder::shareText)
        .Operation("StartRecording", &VideoRecorder::StartRecording)
        .Operation("StopRecording", &VideoRecorder::StopRecording)
        .Operation("SaveVideo", static_cast<void (VideoRecorder::*)()>(&VideoRecorder::SaveVideo))
        .Operation("Share", &VideoRecorder::Share)
        .Operation("RemovePreviousFile", &VideoRecorder::RemovePreviousFile);
}  // namespace

#pragma once
// Videos of the AR view: starts and stops the recording driver, keeps the last finished file
// (the one before it is deleted), saves it to the gallery's album and shares it.
#include <string>

#include "app/capture/video_recorder_driver.h"
#include "platform/engine/component.h"
#include "platform/engine/events.h"

class VideoRecorder : public engine::Component {
 public:
  engine::Handle<VideoRecorderDriver> recordingDriver;
  engine::UnityEvent<> onRecordPreparing;
  engine::UnityEvent<> onRecordFinished;
  std::string shareText;  // the message beside the shared video
  std::string fileName;   // the gallery's name of the current video
  std::string FilePath;   // the last finished video file

  static const std::string& AlbumName();

  void Awake() override;
  void OnApplicationQuit() override { RemovePreviousFile(); }

  void StartRecording();
  void StopRecording();
  void SaveVideo();
  // Takes `path` as the current video (deleting the previous one if it is another file) and
  // saves it to the gallery.
  void SaveVideo(const std::string& path);
  void Share();
  void RemovePreviousFile();

 private:
  void OnFinished(const std::string& path);
};

#pragma once
// The trace of a run: one JSON object per line for everything a scenario may wait for or a
// person may want to read afterwards (views, popups, UI game events, scenes, analytics events,
// requests, account status, log lines, stored-settings changes). Every record is also kept in
// memory so that the scenario runner can wait for it.
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/debug.h"
#include "platform/engine/object.h"
#include "platform/engine/player_prefs.h"

namespace engine {
class World;
}
namespace runtime {
class AudioSystem;
class HeadlessHaptics;
class HeadlessMediaShare;
class RecordingAnalytics;
class RecordingUrlOpener;
}  // namespace runtime

namespace companion {

class Trace {
 public:
  // `target`: a file path, "-" for standard output, empty for records in memory only.
  explicit Trace(const std::string& target);
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  // Subscribes to the runtime's notifications; Detach ends every subscription.
  void Attach(engine::World& world, runtime::RecordingAnalytics& analytics);
  void Detach();
  // Also records `audio`: each change of a source's state (clip, action "play", "pause", "stop",
  // "seek" or "end", position and length in seconds) and each mixer change (action "mixer",
  // parameter, db). Ended by Detach, the next call, or the audio system going away.
  void AttachAudio(runtime::AudioSystem& audio);
  // Also records `haptic` for each haptic played (name: its kind, e.g. "SoftImpact") and each
  // plain vibration (name "Vibrate"). Ended by Detach; `haptics` must outlive the attachment.
  void AttachHaptics(runtime::HeadlessHaptics& haptics);
  // Also records `open_url` for each address opened: `url`, `target` ("web", "store", "mail"
  // or "other") and, for a mail, its `recipient`, `subject` and `body`. Ended by Detach.
  void AttachUrlOpener(runtime::RecordingUrlOpener& opener);
  // Also records `capture` for each screenshot or video the application keeps (name
  // "screenshot" or "video", file: its absolute path) and `share` for each file handed to the
  // share sheet (name: the file's name, file, text). Ended by Detach; `share` must outlive it.
  void AttachMediaShare(runtime::HeadlessMediaShare& share);

  // Adds "frame" and "time", keeps and writes the record.
  void Write(const std::string& kind, nlohmann::json fields);

  const std::vector<nlohmann::json>& records() const { return _records; }
  // Called after each record (the terminal redraws on some of them).
  std::function<void(const nlohmann::json&)> onRecord;

  // Stored settings whose values are written encrypted; the trace shows only that they changed.
  static bool IsEncryptedKey(const std::string& key);
  // The account status as the trace names it.
  static const char* StatusName(int status);
  // What a record is matched by in `until`: "name", or "value" for status records (and the
  // text of a log record, the key of a prefs record, the url of a request record).
  static std::optional<std::string> MatchKey(const nlohmann::json& record);
  // Every text `until` accepts: the match key, and for an audio record both its clip and its
  // action ("play", "end", ...), so a script can wait for a tale or for any end.
  static std::vector<std::string> MatchKeys(const nlohmann::json& record);

 private:
  void OnPopup(const std::string& kind, const std::string& name, const std::vector<std::string>& texts);
  void OnStatusChange();
  void OnLog(engine::LogLevel level, const std::string& text);

  std::ofstream _file;
  std::ostream* _out = nullptr;
  std::vector<nlohmann::json> _records;
  bool _writing = false;  // a log line written while writing a record is not traced again
  // Lines logged on other threads are posted to the main thread; they are dropped once detached.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(false);

  engine::World* _world = nullptr;
  runtime::RecordingAnalytics* _analytics = nullptr;
  int _viewSub = 0, _popupSub = 0, _eventSub = 0, _statusSub = 0;
  int _sceneSub = -1, _analyticsSub = -1, _logSub = -1, _prefsSub = -1, _requestSub = -1;
  int _templateSceneSub = -1, _loadingSub = 0, _runnerSub = 0;
  std::optional<int> _lastStatus;
  bool _attached = false;
  void DetachAudio();
  engine::Handle<runtime::AudioSystem> _audio;
  int _audioSourceSub = -1, _audioMixerSub = -1;
  runtime::HeadlessHaptics* _haptics = nullptr;
  runtime::RecordingUrlOpener* _opener = nullptr;
  int _openerSub = -1;
  runtime::HeadlessMediaShare* _share = nullptr;
};

}  // namespace companion

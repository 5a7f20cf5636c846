#pragma once
// Captures every log line of the run but warnings, as the engine delivers it (already
// redacted), with its time of day. The last MaxLogs records are kept.
#include <deque>
#include <memory>
#include <string>

#include "TesmarGroup.Console/consol_scroll_view.h"
#include "TesmarGroup.Console/log.h"
#include "platform/engine/component.h"
#include "platform/engine/debug.h"
#include "platform/engine/object.h"

namespace TesmarGroup::Console {

class ConsoleLogger : public engine::Component {
 public:
  static constexpr size_t MaxLogs = 5000;

  engine::Handle<ConsolScrollView> consol;
  std::deque<Log> logs;

  void Awake() override;
  void OnDestroy() override;

  void ClearLogs();
  // Exporting the log to share is not provided.
  void Share() {}

  void HandleLog(engine::LogLevel level, const std::string& message, const std::string& stackTrace = {});

 private:
  int _listener = -1;
  std::shared_ptr<bool> _alive;
};

}  // namespace TesmarGroup::Console

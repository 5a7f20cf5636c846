/*
 * Takes each log line through redaction, then the spdlog sinks, then the registered listeners, so
 * neither sinks nor listeners see the unredacted text. Settings, sinks, secrets and listeners live
 * in one shared state, which every entry point looks up afresh: the running engine's, or a
 * process-wide fallback. Listeners are called with no lock held, so they may log, add or remove
 * listeners themselves. Per-thread depth and queue variables keep such nested logging finite, and
 * a count of running calls lets removal and engine shutdown wait for deliveries on other threads.
 */
#include "platform/engine/debug.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <vector>

#include "platform/engine/process_state.h"
#include "runtime/log/log_setup.h"
#include "runtime/log/redactor.h"

namespace engine {
namespace {

// Held by shared pointer, so a delivery that copied the list can still use an entry that has since
// been erased from it.
struct ListenerEntry {
  int id = 0;
  LogListener fn;
  int active = 0;  // deliveries in progress, guarded by State::listenersMutex
  bool removed = false;
};

// Three independent locks guard the sinks, the secrets and the listeners. No function here holds
// two of them at once; keep it so, and no lock order is needed.
struct State {
  std::mutex sinksMutex;
  runtime::LogSettings settings;
  // Null until the first line or flush needs it, or ConfigureLog sets it.
  std::shared_ptr<spdlog::logger> logger;

  std::shared_mutex secretsMutex;
  std::vector<std::string> secrets;  // longest first

  std::mutex listenersMutex;
  std::condition_variable listenerDone;
  std::vector<std::shared_ptr<ListenerEntry>> listeners;
  // Ids count from 1 within each state, so an id means nothing in another engine's log, where the
  // same number may belong to a different listener.
  int nextId = 1;
};

// Each engine has its own log state; outside any engine lines go to a fallback that is never
// destroyed, as threads may log during exit. Writers hold the state they took, so one that
// ends with its engine stays whole until they are done.
std::mutex g_publishMutex;
std::shared_ptr<State>& Published() {
  static auto* published = new std::shared_ptr<State>();  // never destroyed
  return *published;
}
const std::shared_ptr<State>& Fallback() {
  static const auto* fallback = new std::shared_ptr<State>(std::make_shared<State>());  // never destroyed
  return *fallback;
}

// Returns a copy taken under the lock, so the state outlives an engine that unpublishes it a
// moment later.
std::shared_ptr<State> GetStateShared() {
  std::lock_guard lock(g_publishMutex);
  return Published() ? Published() : Fallback();
}

// Lines logged by a listener while it handles a line are delivered after it returns;
// lines logged while delivering those reach the sinks only, so a listener that logs
// every line it sees cannot loop.
thread_local int t_depth = 0;
thread_local std::deque<std::pair<LogLevel, std::string>> t_pending;
// The listeners this thread is inside right now. Code that waits for a listener to finish
// subtracts these, as it would otherwise wait for itself.
thread_local std::vector<const ListenerEntry*> t_calling;

// The engine's log: published while the engine runs; at its end no listener of it runs again.
struct EngineLog {
  std::shared_ptr<State> state = std::make_shared<State>();
  EngineLog() {
    std::lock_guard lock(g_publishMutex);
    Published() = state;
  }
  // The order matters: unpublishing first sends new lines to the fallback, then marking the
  // entries stops deliveries that already copied the list, and only then does waiting for running
  // calls come to an end.
  ~EngineLog() {
    {
      std::lock_guard lock(g_publishMutex);
      // A newer engine may have published its own state already; that one must stay.
      if (Published() == state) Published().reset();
    }
    std::unique_lock lock(state->listenersMutex);
    for (auto& e : state->listeners) e->removed = true;
    auto idle = [&] {
      for (auto& e : state->listeners)
        if (e->active > static_cast<int>(std::count(t_calling.begin(), t_calling.end(), e.get()))) return false;
      return true;
    };
    state->listenerDone.wait(lock, idle);
    state->listeners.clear();
    lock.unlock();
    std::lock_guard sinks(state->sinksMutex);
    if (state->logger) state->logger->flush();
  }
};

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
  }
  return spdlog::level::info;
}

// Builds a logger without touching any shared state. With the console off and no file it has no
// sinks and drops its lines, while listeners still get them.
std::shared_ptr<spdlog::logger> MakeLogger(const runtime::LogSettings& s) {
  std::vector<spdlog::sink_ptr> sinks;
  if (s.console) {
    auto console = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    console->set_level(ToSpd(s.console_level));
    console->set_pattern("[%H:%M:%S.%e] [%l] %v");
    sinks.push_back(console);
  }
  if (!s.file.empty()) {
    std::error_code ec;
    // A failure here is not reported by itself; opening the file just below then fails and throws.
    if (s.file.has_parent_path()) std::filesystem::create_directories(s.file.parent_path(), ec);
    std::shared_ptr<spdlog::sinks::basic_file_sink_mt> file;
    try {
      // False means append: earlier runs' lines are kept.
      file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(s.file.string(), false);
    } catch (const std::exception& e) {
      throw std::runtime_error("cannot open log file " + s.file.string() + ": " + e.what());
    }
    file->set_level(ToSpd(s.file_level));
    file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
    sinks.push_back(file);
  }
  auto logger = std::make_shared<spdlog::logger>("companion", sinks.begin(), sinks.end());
  // The logger lets everything through, so that each sink's own level decides.
  logger->set_level(spdlog::level::trace);
  // Warnings and errors reach the file at once; Info lines may stay buffered until a later flush.
  logger->flush_on(spdlog::level::warn);
  return logger;
}

// Builds the logger on first use. ConfigureLog stores settings and logger together, so this only
// ever builds from the default settings. The returned pointer keeps the logger alive if it is
// replaced during a write.
std::shared_ptr<spdlog::logger> LoggerOf(State& s) {
  std::lock_guard lock(s.sinksMutex);
  if (!s.logger) s.logger = MakeLogger(s.settings);
  return s.logger;
}

std::string RedactWith(State& s, std::string_view text) {
  std::shared_lock lock(s.secretsMutex);
  return runtime::RedactText(text, s.secrets);
}

// Calls the listeners from a copy of the list, so one added during delivery first sees a later
// line.
void Deliver(State& s, LogLevel level, const std::string& line) {
  std::vector<std::shared_ptr<ListenerEntry>> snapshot;
  {
    std::lock_guard lock(s.listenersMutex);
    if (s.listeners.empty()) return;
    snapshot = s.listeners;
  }
  for (const auto& entry : snapshot) {
    {
      std::lock_guard lock(s.listenersMutex);
      // Checked under the same lock that raises the count: a remover either sees this call as
      // active and waits, or this call sees the flag and skips.
      if (entry->removed) continue;
      ++entry->active;
    }
    t_calling.push_back(entry.get());
    try {
      entry->fn(level, line);
    } catch (const std::exception& e) {
      // The error may quote the line it failed on.
      LoggerOf(s)->log(spdlog::level::err, RedactWith(s, std::string("log listener failed: ") + e.what()));
    } catch (...) { LoggerOf(s)->log(spdlog::level::err, "log listener failed"); }
    t_calling.pop_back();
    {
      std::lock_guard lock(s.listenersMutex);
      --entry->active;
    }
    s.listenerDone.notify_all();
  }
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "Info";
    case LogLevel::Warning: return "Warning";
    case LogLevel::Error: return "Error";
  }
  return "Info";
}

void Debug::Log(std::string_view text) { Write(LogLevel::Info, text); }
void Debug::LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }
void Debug::LogError(std::string_view text) { Write(LogLevel::Error, text); }

// The depth is 0 outside any delivery, 1 while listeners handle the original line and 2 while they
// handle queued ones. If a listener logs B on seeing A, B is queued and delivered after A; if it
// logs C on seeing B, C stops at the sinks.
void Debug::Write(LogLevel level, std::string_view text) {
  const std::shared_ptr<State> state = GetStateShared();  // held: the engine may end meanwhile
  State& s = *state;
  std::string line = RedactWith(s, text);
  LoggerOf(s)->log(ToSpd(level), spdlog::string_view_t(line.data(), line.size()));
  if (t_depth == 1) {
    // The sinks already have the line, so its text can be moved into the queue.
    t_pending.emplace_back(level, std::move(line));
    return;
  }
  if (t_depth > 1) return;
  t_depth = 1;
  Deliver(s, level, line);
  // Depth 2 adds nothing to the queue, so this loop ends once the lines logged at depth 1 are
  // delivered.
  while (!t_pending.empty()) {
    auto [pendingLevel, pendingLine] = std::move(t_pending.front());
    t_pending.pop_front();
    t_depth = 2;
    Deliver(s, pendingLevel, pendingLine);
  }
  t_depth = 0;
}

int Debug::AddListener(LogListener listener) {
  const std::shared_ptr<State> state = GetStateShared();
  State& s = *state;
  auto entry = std::make_shared<ListenerEntry>();
  entry->fn = std::move(listener);
  std::lock_guard lock(s.listenersMutex);
  entry->id = s.nextId++;
  s.listeners.push_back(entry);
  return entry->id;
}

// Once this returns, the listener is not running on any other thread and is never called again
// (a listener may remove itself).
void Debug::RemoveListener(int id) {
  const std::shared_ptr<State> state = GetStateShared();
  State& s = *state;
  std::unique_lock lock(s.listenersMutex);
  auto it = std::find_if(s.listeners.begin(), s.listeners.end(), [&](const auto& e) { return e->id == id; });
  // An unknown or already removed id is ignored.
  if (it == s.listeners.end()) return;
  std::shared_ptr<ListenerEntry> entry = *it;
  s.listeners.erase(it);
  // Erasing hides the entry from new deliveries; the flag stops those that copied the list
  // earlier.
  entry->removed = true;
  // A listener removing itself has one active call and one own call, so 1 <= 1 and it does not
  // wait. If another thread is also inside it, 2 <= 1 fails until that call returns.
  const int own = static_cast<int>(std::count(t_calling.begin(), t_calling.end(), entry.get()));
  s.listenerDone.wait(lock, [&] { return entry->active <= own; });
}

// Values under four characters are ignored, as they would match too much ordinary text. A value
// goes before the first shorter one: adding length 8 to lengths 10 and 6 gives 10, 8, 6. Were
// "abcd" replaced before "abcdef", the "ef" would stay visible.
void Debug::AddSecret(std::string value) {
  if (value.size() < 4) return;
  const std::shared_ptr<State> state = GetStateShared();
  State& s = *state;
  std::unique_lock lock(s.secretsMutex);
  if (std::find(s.secrets.begin(), s.secrets.end(), value) != s.secrets.end()) return;
  auto at =
      std::find_if(s.secrets.begin(), s.secrets.end(), [&](const std::string& v) { return v.size() < value.size(); });
  s.secrets.insert(at, std::move(value));
}

std::string Debug::Redact(std::string_view text) { return RedactWith(*GetStateShared(), text); }

}  // namespace engine

namespace runtime {

void ConfigureLog(const LogSettings& settings) {
  auto logger = engine::MakeLogger(settings);  // may throw: keep the old sinks then
  const std::shared_ptr<engine::State> state = engine::GetStateShared();
  engine::State& s = *state;
  std::lock_guard lock(s.sinksMutex);
  // Writers that already took the old logger may still finish their line on it.
  if (s.logger) s.logger->flush();
  s.settings = settings;
  s.logger = std::move(logger);
}

LogSettings CurrentLogSettings() {
  const std::shared_ptr<engine::State> state = engine::GetStateShared();
  engine::State& s = *state;
  std::lock_guard lock(s.sinksMutex);
  return s.settings;
}

void SetConsoleLogEnabled(bool enabled) {
  LogSettings settings = CurrentLogSettings();
  // No change, so the log file is not reopened for nothing.
  if (settings.console == enabled) return;
  settings.console = enabled;
  ConfigureLog(settings);
}

std::filesystem::path DefaultLogFile(const std::filesystem::path& dataDir) { return dataDir / "companion.log"; }

// Creates the logger if nothing has been logged yet.
void FlushLog() { engine::LoggerOf(*engine::GetStateShared())->flush(); }

void StartEngineLog() { engine::ProcessState::Of<engine::EngineLog>(); }

}  // namespace runtime

/*
 * Subscribes to events of the application and the runtime and turns them into JSON records. The
 * listeners build the fields and pass them to Write, which stamps, prints, stores and announces
 * the record; MatchKeys gives the names by which `until` finds it. Attach begins with Detach,
 * which drops the device listeners as well, so AttachAudio, AttachHaptics, AttachUrlOpener and
 * AttachMediaShare have to follow it. Write takes no lock, so records are to be written on the
 * main thread alone.
 */
#include "hosts/companion/trace.h"

#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "TesmarGroup.LoadingScreen/loading_screen_manager.h"
#include "TesmarGroup.Runner/runner_events.h"
#include "app/account/account.h"
#include "app/account/user_information.h"
#include "app/network/bearer_token.h"
#include "platform/engine/debug.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/time.h"
#include "platform/ui_views.h"
#include "runtime/audio/audio_system.h"
#include "runtime/core/world.h"
#include "runtime/devices/headless_haptics.h"
#include "runtime/devices/headless_media_share.h"
#include "runtime/devices/recording_analytics.h"
#include "runtime/devices/recording_url_opener.h"
#include "runtime/web/web_transport.h"

namespace companion {

using nlohmann::json;

// With an empty target no output is chosen, and Write only keeps the records in memory, which is
// enough for `until`. An existing file is emptied; one that cannot be opened throws.
Trace::Trace(const std::string& target) {
  if (target == "-") {
    _out = &std::cout;
  } else if (!target.empty()) {
    _file.open(target, std::ios::out | std::ios::trunc);
    if (!_file) throw std::runtime_error("cannot write the trace file " + target);
    _out = &_file;
  }
}

// The listeners capture `this`, so they must be gone before the object is.
Trace::~Trace() { Detach(); }

bool Trace::IsEncryptedKey(const std::string& key) {
  return key == TesmarGroup::Network::UserInformation::Key || key == TesmarGroup::Network::BearerToken::Key;
}

const char* Trace::StatusName(int status) {
  switch (static_cast<AccountStatus>(status)) {
    case AccountStatus::None: return "None";
    case AccountStatus::NonAuthorize: return "NonAuthorize";
    case AccountStatus::Authorize: return "Authorize";
    case AccountStatus::NonConfirmedAuthorize: return "NonConfirmedAuthorize";
    case AccountStatus::Onboarding: return "Onboarding";
  }
  return "Unknown";
}

// Picks the member that names a record of its kind: {"kind":"prefs","key":"volume"} gives
// "volume". Kinds without a case here fall back to "name". An absent or non-string member gives
// nullopt, as with a mixer change, which has no clip.
std::optional<std::string> Trace::MatchKey(const json& record) {
  const std::string kind = record.value("kind", "");
  const char* member = kind == "status"     ? "value"
                       : kind == "audio"    ? "clip"
                       : kind == "log"      ? "text"
                       : kind == "prefs"    ? "key"
                       : kind == "request"  ? "url"
                       : kind == "loading"  ? "action"
                       : kind == "open_url" ? "url"
                                            : "name";
  auto it = record.find(member);
  if (it == record.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// An audio record answers to its clip and to its action, so a mixer change is found as "mixer". A
// runner's value matches only when it is a string; numbers and flags are not compared.
std::vector<std::string> Trace::MatchKeys(const json& record) {
  std::vector<std::string> keys;
  if (auto key = MatchKey(record)) keys.push_back(std::move(*key));
  if (record.value("kind", "") == "audio")
    if (auto it = record.find("action"); it != record.end() && it->is_string()) keys.push_back(it->get<std::string>());
  // A runner's state by its value: `until runner gameover`.
  if (record.value("kind", "") == "runner")
    if (auto it = record.find("value"); it != record.end() && it->is_string()) keys.push_back(it->get<std::string>());
  return keys;
}

// Stores the record even without an output, and before `onRecord` runs, so the callback is handed
// the stored copy. The fields go in after the stamp: one called "frame", "time" or "kind" would
// replace it.
void Trace::Write(const std::string& kind, json fields) {
  json record = json::object();
  record["frame"] = engine::Time::frameCount();
  record["time"] = engine::Time::realtimeSinceStartup();
  record["kind"] = kind;
  for (auto& [key, value] : fields.items()) record[key] = std::move(value);
  if (_out) {
    // Replacement characters keep a line valid JSON when a text carries broken UTF-8.
    *_out << record.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
    // Flushing each line keeps the output complete up to the last record if the process dies.
    _out->flush();
  }
  _records.push_back(record);
  if (onRecord) onRecord(_records.back());
}

void Trace::OnPopup(const std::string& kind, const std::string& name, const std::vector<std::string>& texts) {
  // Which texts the caller placed: a label that still holds its template text counts as not placed.
  const ui::PopupTemplate* t = ui::PopupDatabase::Find(name);
  auto placed = [&](size_t i) -> json {
    if (i >= texts.size()) return nullptr;
    if (t && i < t->labels.size() && t->labels[i] == texts[i]) return nullptr;
    return texts[i];
  };
  json title = nullptr, message = nullptr;
  // A single text is the message, not the title. With the template labels "Title" and "Text", the
  // texts "Title" and "Saved" give a null title and the message "Saved". Texts after the second
  // are not recorded.
  if (texts.size() == 1) message = placed(0);
  if (texts.size() >= 2) {
    title = placed(0);
    message = placed(1);
  }
  Write("popup", {{"name", name}, {"title", title}, {"message", message}, {"action", kind}});
}

void Trace::OnLog(engine::LogLevel level, const std::string& text) {
  // Write calls `onRecord`, and a callback that logs would come back here and recurse without end.
  // Lines logged meanwhile are dropped, not queued.
  if (_writing) return;
  _writing = true;
  Write("log", {{"level", engine::LogLevelName(level)}, {"text", text}});
  _writing = false;
}

void Trace::OnStatusChange() {
  // The notification carries no status, so it is read from the live account; a repeat of the last
  // one writes nothing.
  auto* account = TesmarGroup::Network::Account::Live();
  if (!account) return;
  const int status = static_cast<int>(account->GetAccountStatus());
  if (_lastStatus == status) return;
  _lastStatus = status;
  Write("status", {{"value", StatusName(status)}});
}

void Trace::Attach(engine::World& world, runtime::RecordingAnalytics& analytics) {
  // A second Attach would otherwise leave the earlier listeners registered, and each event would
  // be recorded twice.
  Detach();
  _world = &world;
  _analytics = &analytics;
  _viewSub = ui::Views::Messages().Subscribe([this](const ui::ViewMessage& m) {
    if (m.kind == ui::kShow || m.kind == ui::kHide)
      Write("view", {{"category", m.category}, {"name", m.name}, {"action", m.kind}});
  });
  _popupSub = ui::Popups::Notifications().Subscribe([this](const ui::PopupNotification& n) {
    if (n.kind == ui::kShow || n.kind == ui::kHide) OnPopup(n.kind, n.name, n.texts);
  });
  _eventSub = ui::GameEvents::Sent().Subscribe([this](const std::string& name) { Write("event", {{"name", name}}); });
  _statusSub = TesmarGroup::Network::Account::OnUpdateAccountStatus.Subscribe([this] { OnStatusChange(); });
  _sceneSub = world.AddSceneListener([this](const std::string& name, const std::string& action) {
    Write("scene", {{"name", name}, {"action", action}});
  });
  _templateSceneSub = world.AddTemplateSceneListener([this](const std::string& name, const std::string& action) {
    Write("scene", {{"name", name}, {"action", action}, {"template", true}});
  });
  // The service's listeners may be called from other threads; the application reports from
  // the main thread, which is the only one writing records.
  _analyticsSub = analytics.AddListener([this](const analytics::AnalyticsEvent& e) {
    json fields = {{"name", e.name}};
    // Only the parameter's value is recorded, and only if the event has a parameter.
    if (e.parameter) fields["value"] = e.parameter->value;
    Write("analytics", std::move(fields));
  });
  _runnerSub = TesmarGroup::Runner::RunnerEvents::Changed.Subscribe(
      [this](const std::string& name, const TesmarGroup::Runner::RunnerValue& value) {
        json v;
        // Keeps the value's own type in the JSON, so a number stays a number.
        std::visit([&](const auto& x) { v = x; }, value);
        Write("runner", {{"name", name}, {"value", v}});
      });
  _loadingSub = TesmarGroup::LoadingScreen::LoadingScreenManager::OnLoadingChanged.Subscribe(
      [this](const std::string& action, float progress) {
        Write("loading", {{"action", action}, {"progress", progress}});
      });
  // Each Attach makes a new flag, and a posted line holds the one it was logged under. Detach sets
  // that flag to false, so a line still queued is dropped even if the Trace is gone or attached
  // anew by the time it runs.
  _alive = std::make_shared<bool>(true);
  _logSub = engine::Debug::AddListener([this, alive = _alive](engine::LogLevel level, const std::string& text) {
    // The records are kept and written on the main thread only (the scenario reads them there);
    // a line from another thread (the push service's) follows in the next frame.
    if (!engine::MainThread::IsMainThread()) {
      // The text is copied into the task, because the reference need not outlive this call.
      engine::MainThread::Post([this, alive, level, text] {
        if (*alive) OnLog(level, text);
      });
      return;
    }
    OnLog(level, text);
  });
  _prefsSub = engine::PlayerPrefs::AddChangeListener(
      [this](const std::string& key, const std::optional<engine::PrefValue>& value) {
        // Null stands for a change without a value. The keys of IsEncryptedKey show only that they
        // were set; other strings pass through Redact, and the remaining types are kept as they
        // are.
        json v = nullptr;
        if (value) {
          if (IsEncryptedKey(key))
            v = "<encrypted>";
          else if (auto* text = std::get_if<std::string>(&*value))
            v = engine::Debug::Redact(*text);  // the push token
          else
            std::visit([&](const auto& x) { v = x; }, *value);
        }
        Write("prefs", {{"key", key}, {"value", v}});
      });
  _requestSub = runtime::WebTransport::AddCompletionListener(
      [this](const std::string& method, const std::string& url, int64_t status, const std::string&) {
        // `until request` compares with the redacted address, so a script has to name that form.
        Write("request", {{"method", method}, {"url", engine::Debug::Redact(url)}, {"status", status}});
      });
  _attached = true;
}

void Trace::AttachAudio(runtime::AudioSystem& audio) {
  DetachAudio();
  _audio = &audio;
  _audioSourceSub = audio.AddSourceListener([this](const engine::AudioSourceEvent& e) {
    Write("audio", {{"clip", e.clip},
                    {"action", engine::AudioActionName(e.action)},
                    {"position", e.position},
                    {"length", e.length}});
  });
  _audioMixerSub = audio.runtimeMixer().AddChangeListener([this](const std::string& parameter, float db) {
    Write("audio", {{"action", "mixer"}, {"parameter", parameter}, {"db", db}});
  });
}

void Trace::DetachAudio() {
  // Get may yield null, and then there is nothing to unregister from.
  if (runtime::AudioSystem* audio = _audio.Get()) {
    audio->RemoveSourceListener(_audioSourceSub);
    audio->runtimeMixer().RemoveChangeListener(_audioMixerSub);
  }
  _audio.Reset();
}

void Trace::AttachHaptics(runtime::HeadlessHaptics& haptics) {
  // An empty listener replaces the old one, so a device attached earlier no longer calls in here.
  if (_haptics) _haptics->SetListener({});
  _haptics = &haptics;
  haptics.SetListener([this](const std::string& name) { Write("haptic", {{"name", name}}); });
}

void Trace::AttachUrlOpener(runtime::RecordingUrlOpener& opener) {
  if (_opener) _opener->RemoveListener(_openerSub);
  _opener = &opener;
  _openerSub = opener.AddListener([this](const runtime::OpenedAddress& a) {
    using runtime::AddressKind;
    const char* target = a.kind == AddressKind::WebPage     ? "web"
                         : a.kind == AddressKind::StorePage ? "store"
                         : a.kind == AddressKind::Mail      ? "mail"
                                                            : "other";
    json fields = {{"url", engine::Debug::Redact(a.url)}, {"target", target}};
    if (a.kind == AddressKind::Mail) {
      fields["recipient"] = a.recipient;
      fields["subject"] = a.subject;
      fields["body"] = a.body;
    }
    Write("open_url", std::move(fields));
  });
}

void Trace::AttachMediaShare(runtime::HeadlessMediaShare& share) {
  if (_share) _share->SetListener({});
  _share = &share;
  share.SetListener(
      {[this](const runtime::HeadlessMediaShare::Shared& s) {
         // The name is the file name alone, so `until share clip.mp4` matches whatever the folder.
         Write("share",
               {{"name", std::filesystem::path(s.path).filename().string()}, {"file", s.path}, {"text", s.text}});
       },
       [this](const runtime::HeadlessMediaShare::Capture& c) {
         Write("capture", {{"name", c.kind}, {"file", c.path}});
       }});
}

void Trace::Detach() {
  // The devices come before the `_attached` test because they can be attached without Attach.
  // Their pointers are cleared, so a second Detach, such as the one from the destructor, finds
  // nothing left to remove.
  DetachAudio();
  if (_opener) _opener->RemoveListener(_openerSub);
  _opener = nullptr;
  if (_share) _share->SetListener({});
  _share = nullptr;
  if (_haptics) _haptics->SetListener({});
  _haptics = nullptr;
  if (!_attached) return;
  _attached = false;
  *_alive = false;
  ui::Views::Messages().Unsubscribe(_viewSub);
  ui::Popups::Notifications().Unsubscribe(_popupSub);
  ui::GameEvents::Sent().Unsubscribe(_eventSub);
  TesmarGroup::Network::Account::OnUpdateAccountStatus.Unsubscribe(_statusSub);
  TesmarGroup::LoadingScreen::LoadingScreenManager::OnLoadingChanged.Unsubscribe(_loadingSub);
  TesmarGroup::Runner::RunnerEvents::Changed.Unsubscribe(_runnerSub);
  if (_world) _world->RemoveSceneListener(_sceneSub);
  if (_world) _world->RemoveTemplateSceneListener(_templateSceneSub);
  if (_analytics) _analytics->RemoveListener(_analyticsSub);
  engine::Debug::RemoveListener(_logSub);
  engine::PlayerPrefs::RemoveChangeListener(_prefsSub);
  runtime::WebTransport::RemoveCompletionListener(_requestSub);
  _world = nullptr;
  _analytics = nullptr;
}

}  // namespace companion

/*
 * Plays the part of the Android system for permission questions, activity starts and notification
 * channels. Each permission request becomes a Question in _open, and nothing is answered inside
 * the request itself. Update, run by the world's pump, picks the questions that have an answer,
 * changes the permission state and then calls back. Questions without an answer wait for a later
 * Update.
 */
#include "runtime/devices/simulated_android.h"

#include <memory>

#include "runtime/core/world.h"

namespace runtime {

using android::PermissionAnswer;

SimulatedAndroid::SimulatedAndroid(engine::World& world) : _world(&world) {
  _pump = world.AddPump([this] { Update(); });
}

SimulatedAndroid::~SimulatedAndroid() {
  android::AndroidServices::Reset(this);
  // The pump's callback holds this object's address, so it must be removed here; the world must
  // therefore outlive this object.
  _world->RemovePump(_pump);
}

void SimulatedAndroid::SetAnswer(const std::string& permission, PermissionAnswer answer) {
  _answers[permission] = answer;
}
void SimulatedAndroid::ClearAnswer(const std::string& permission) { _answers.erase(permission); }

void SimulatedAndroid::Grant(const std::string& permission) {
  _granted.insert(permission);
  // A permission is never left both granted and refused for good, so Grant clears the refusal as
  // well.
  _dontAsk.erase(permission);
}

void SimulatedAndroid::Revoke(const std::string& permission) {
  _granted.erase(permission);
  _dontAsk.erase(permission);
}

bool SimulatedAndroid::HasUserAuthorizedPermission(const std::string& permission) {
  return _granted.contains(permission);
}

void SimulatedAndroid::Ask(const std::string& permission, std::function<void(PermissionAnswer)> answer) {
  Question q{permission, std::move(answer), false};
  // The system shows no dialog for a permission already granted or refused for good.
  if (!_granted.contains(permission) && !_dontAsk.contains(permission)) {
    q.shown = true;
    _questions.push_back(permission);
  }
  // Questions that need no dialog are queued too, so their callers also hear back from Update and
  // never from within the request.
  _open.push_back(std::move(q));
}

void SimulatedAndroid::RequestUserPermission(const std::string& permission, android::PermissionCallbacks callbacks) {
  Ask(permission, [permission, cb = std::move(callbacks)](PermissionAnswer a) {
    const auto& f = a == PermissionAnswer::Granted  ? cb.PermissionGranted
                    : a == PermissionAnswer::Denied ? cb.PermissionDenied
                                                    : cb.PermissionDeniedAndDontAskAgain;
    if (f) f(permission);
  });
}

void SimulatedAndroid::RequestUserPermissions(std::vector<std::string> permissions,
                                              std::function<void(const std::vector<android::PermissionResult>&)> done) {
  struct Group {
    std::vector<android::PermissionResult> results;
    size_t remaining = 0;
    std::function<void(const std::vector<android::PermissionResult>&)> done;
  };
  // The callbacks for all the permissions share this group, and it lives until the last of them is
  // destroyed.
  auto group = std::make_shared<Group>();
  group->remaining = permissions.size();
  group->done = std::move(done);
  // Creates one slot for each permission in the order asked; Denied is a placeholder until the
  // answer arrives.
  for (auto& p : permissions) group->results.push_back({p, PermissionAnswer::Denied});
  if (permissions.empty()) {
    // An empty list has no answers to count down, so a question with an empty permission carries
    // the callback. AnswerFor treats it as granted, and done gets an empty result in the next
    // Update.
    _open.push_back({{},
                     [group](PermissionAnswer) {
                       if (group->done) group->done(group->results);
                     },
                     false});
    return;
  }
  for (size_t i = 0; i < permissions.size(); ++i)
    Ask(permissions[i], [group, i](PermissionAnswer a) {
      group->results[i].answer = a;
      // Only the last answer brings the count to zero, so done runs once with all the results.
      if (--group->remaining == 0 && group->done) group->done(group->results);
    });
}

std::optional<PermissionAnswer> SimulatedAndroid::AnswerFor(const Question& q) const {
  // The recorded state outranks the scripted answer: after a grant, a scripted Denied has no
  // effect until Revoke is called.
  if (q.permission.empty() || _granted.contains(q.permission)) return PermissionAnswer::Granted;
  if (_dontAsk.contains(q.permission)) return PermissionAnswer::DeniedDontAskAgain;
  auto it = _answers.find(q.permission);
  if (it == _answers.end()) return std::nullopt;
  return it->second;
}

void SimulatedAndroid::Update() {
  // Due questions are moved out of _open before any callback runs. A callback may ask again, which
  // appends to _open and would invalidate the iterators of the loop below; the new question waits
  // for the next Update.
  std::vector<std::pair<Question, PermissionAnswer>> due;
  for (auto it = _open.begin(); it != _open.end();) {
    if (auto a = AnswerFor(*it)) {
      // The answer changes the permission's state before anyone hears of it.
      if (*a == PermissionAnswer::Granted && !it->permission.empty()) _granted.insert(it->permission);
      if (*a == PermissionAnswer::DeniedDontAskAgain) _dontAsk.insert(it->permission);
      due.emplace_back(std::move(*it), *a);
      it = _open.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [q, a] : due)
    if (q.answer) q.answer(a);
}

android::BridgeResult SimulatedAndroid::TakeFailure() {
  android::BridgeResult r{std::move(_failNext)};
  // A moved-from string has an unspecified value, so it is cleared to make sure the failure
  // strikes only one call.
  _failNext.clear();
  return r;
}

android::BridgeResult SimulatedAndroid::StartActivity(const android::Intent& intent) {
  auto r = TakeFailure();
  if (r.ok()) _activities.push_back(intent);
  return r;
}

android::BridgeResult SimulatedAndroid::CreateNotificationChannel(const android::NotificationChannel& channel) {
  auto r = TakeFailure();
  if (!r.ok()) return r;
  // Channels exist from Android 8 (SDK 26) on; below it the class is missing.
  if (!_sdk || *_sdk < 26) return {"java.lang.ClassNotFoundException: android.app.NotificationChannel"};
  _channels.push_back(channel);
  return {};
}

}  // namespace runtime

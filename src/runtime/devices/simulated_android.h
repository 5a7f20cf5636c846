#pragma once
// Headless Android services. Hosts and tests decide what the user answers to each
// permission question (granted, denied, denied with "don't ask again", or no answer yet:
// the question stays open); answers arrive one frame later through a world pump, as the
// system's dialog would. Started activities and created channels are recorded; the SDK
// level can be set. Main thread only.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/android.h"

namespace engine {
class World;
}

namespace runtime {

class SimulatedAndroid final : public android::IAndroidServices {
 public:
  explicit SimulatedAndroid(engine::World& world);
  ~SimulatedAndroid() override;
  SimulatedAndroid(const SimulatedAndroid&) = delete;
  SimulatedAndroid& operator=(const SimulatedAndroid&) = delete;

  // What the user answers to questions about `permission` from now on.
  void SetAnswer(const std::string& permission, android::PermissionAnswer answer);
  // Questions about `permission` stay open until an answer is set.
  void ClearAnswer(const std::string& permission);
  void Grant(const std::string& permission);   // as if granted in the system settings
  void Revoke(const std::string& permission);  // back to never asked
  int openQuestions() const { return static_cast<int>(_open.size()); }
  // Every question the system showed to the user, in order.
  const std::vector<std::string>& questions() const { return _questions; }

  void SetSdkLevel(std::optional<int> level) { _sdk = level; }
  void SetPackageName(std::string name) { _package = std::move(name); }
  // The next bridge call (activity start, channel creation) fails with `error`.
  void FailNextBridgeCall(std::string error) { _failNext = std::move(error); }
  const std::vector<android::Intent>& startedActivities() const { return _activities; }
  const std::vector<android::NotificationChannel>& channels() const { return _channels; }

  // Delivers the answers that are due; public for owners without a world pump.
  void Update();

  bool HasUserAuthorizedPermission(const std::string& permission) override;
  void RequestUserPermission(const std::string& permission, android::PermissionCallbacks callbacks) override;
  void RequestUserPermissions(std::vector<std::string> permissions,
                              std::function<void(const std::vector<android::PermissionResult>&)> done) override;
  std::string PackageName() override { return _package; }
  android::BridgeResult StartActivity(const android::Intent& intent) override;
  std::optional<int> SdkLevel() override { return _sdk; }
  android::BridgeResult CreateNotificationChannel(const android::NotificationChannel& channel) override;

 private:
  struct Question {
    std::string permission;
    std::function<void(android::PermissionAnswer)> answer;
    bool shown = false;  // false: the system answers without asking (already decided)
  };
  void Ask(const std::string& permission, std::function<void(android::PermissionAnswer)> answer);
  std::optional<android::PermissionAnswer> AnswerFor(const Question& q) const;
  android::BridgeResult TakeFailure();

  engine::World* _world;
  int _pump = -1;
  std::set<std::string> _granted;
  std::set<std::string> _dontAsk;
  std::map<std::string, android::PermissionAnswer> _answers;
  std::vector<Question> _open;
  std::vector<std::string> _questions;
  std::optional<int> _sdk = 33;
  std::string _package = "com.companion.app";
  std::string _failNext;
  std::vector<android::Intent> _activities;
  std::vector<android::NotificationChannel> _channels;
};

}  // namespace runtime

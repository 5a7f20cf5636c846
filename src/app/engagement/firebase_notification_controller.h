#pragma once
// Push messages: subscribes the device to the application's topic, hands every new
// registration token to the account, creates the Android notification channel and reads
// the data of incoming messages.
//
// The push service calls back on a thread of its own; the token and message handlers,
// and attaching or detaching them, always run on the main thread.
#include <string>

#include "platform/engine/component.h"
#include "platform/push_analytics.h"

namespace TesmarGroup::FirebaseServices {

class FirebaseNotificationController : public engine::Component {
 public:
  static constexpr const char* Topic = "VeryCoolTopic";
  static constexpr const char* ChannelDescription = "";
  static constexpr int ChannelImportance = 1;  // the platform's minimum importance

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Does nothing below SDK level 26 (no channels there) or when the level cannot be read.
  static void CreateChannel(const std::string& id, const std::string& name, const std::string& desc, int importance);

  // Both check the service's dependencies first and do nothing but log when they fail.
  static void InitFirebaseMessaging();
  static void DisableFirebaseMessaging();

  // Main thread.
  static void OnTokenReceived(const std::string& token);
  static void OnMessageReceived(const push::PushMessage& e);

  // What the token line shows of a token: enough to match it, not enough to use it.
  static std::string ShortToken(const std::string& token);

 private:
  static void AttachHandlers();
  static void DetachHandlers();
  static void LogDependencyFailure(push::DependencyStatus status);
};

}  // namespace TesmarGroup::FirebaseServices

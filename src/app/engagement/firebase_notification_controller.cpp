/*
 * Links the push messaging service with the account and the analytics. Awake subscribes to the
 * topic once the dependencies are available; Start attaches the handlers and creates the
 * notification channel. Tokens and messages are posted to the main thread, where tokens go to the
 * account and analytics entries are sent on as events. The listener ids are kept outside the
 * controller, so callbacks that hold no controller can attach and detach too.
 */
#include "app/engagement/firebase_notification_controller.h"

#include "app/account/account.h"
#include "app/engagement/catch_dynamic_links.h"
#include "app/shared/analytics_event_manager.h"
#include "platform/android.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/process_state.h"

namespace TesmarGroup::FirebaseServices {

namespace {

// Android has notification channels from API level 26 on.
constexpr int kFirstSdkWithChannels = 26;

// Listener ids at the service they were added to; touched on the main thread only.
struct Attached {
  // Null means that no handlers are attached; the two ids count only together with this pointer.
  push::IPushMessaging* service = nullptr;
  int token = 0;
  int message = 0;
};
// Returns a reference, so assignments through it change the shared record itself.
Attached& AttachedNow() { return engine::ProcessState::Of<Attached>(); }

}  // namespace

void FirebaseNotificationController::Awake() {
  push::IPushMessaging& service = push::PushMessaging::Get();
  service.SetTokenRegistrationOnInitEnabled(true);
  service.CheckAndFixDependencies([&service](push::DependencyStatus status) {
    if (status == push::DependencyStatus::Available)
      service.SubscribeToTopic(Topic);
    else
      LogDependencyFailure(status);
  });
}

// Attaching does nothing if InitFirebaseMessaging has already done it for the same service. The
// topic's name serves as both the id and the visible name of the channel.
void FirebaseNotificationController::Start() {
  AttachHandlers();
  CreateChannel(Topic, Topic, ChannelDescription, ChannelImportance);
}

void FirebaseNotificationController::OnDestroy() {
  // Handlers must not outlive the controller that attached them.
  DetachHandlers();
}

void FirebaseNotificationController::CreateChannel(const std::string& id, const std::string& name,
                                                   const std::string& desc, int importance) {
  android::IAndroidServices& bridge = android::AndroidServices::Get();
  // An unknown level counts as 0 and so skips the channel, just as level 25 does.
  const int sdk = bridge.SdkLevel().value_or(0);
  if (sdk < kFirstSdkWithChannels) return;
  android::BridgeResult result = bridge.CreateNotificationChannel({id, name, desc, importance});
  if (!result.ok()) engine::Debug::LogError("Notification channel " + id + " not created: " + result.error);
}

void FirebaseNotificationController::InitFirebaseMessaging() {
  push::PushMessaging::Get().CheckAndFixDependencies([](push::DependencyStatus status) {
    if (status != push::DependencyStatus::Available) {
      LogDependencyFailure(status);
      return;
    }
    // The listener record belongs to the main thread, so the work is posted there. Handlers are
    // attached before the token is requested, so that its arrival finds a listener.
    engine::MainThread::Post([] {
      AttachHandlers();
      push::PushMessaging::Get().RequestToken();
      engine::Debug::Log("Firebase messaging enable");
    });
  });
}

void FirebaseNotificationController::DisableFirebaseMessaging() {
  push::PushMessaging::Get().CheckAndFixDependencies([](push::DependencyStatus status) {
    if (status != push::DependencyStatus::Available) {
      LogDependencyFailure(status);
      return;
    }
    // Posted for the same reason as in InitFirebaseMessaging. DetachHandlers leaves the record
    // empty, so enabling messaging later attaches the handlers anew.
    engine::MainThread::Post([] {
      push::IPushMessaging& service = push::PushMessaging::Get();
      service.DeleteToken();
      DetachHandlers();
      service.UnsubscribeFromTopic(Topic);
      engine::Debug::Log("Firebase messaging unsunscribe");
    });
  });
}

// The token is registered as a secret before the account or the log line gets it. An empty token
// leaves the account's token unchanged and is only logged.
void FirebaseNotificationController::OnTokenReceived(const std::string& token) {
  if (!token.empty()) {
    engine::Debug::AddSecret(token);
    Network::Account::Instance()->SetFirebaseToken(token);
  }
  engine::Debug::Log("Received Registration Token: " + ShortToken(token));
}

void FirebaseNotificationController::OnMessageReceived(const push::PushMessage& e) {
  engine::Debug::Log("Received a message from: " + e.from + ", collapse key: " + e.collapseKey);
  // Entries are handled one by one: "Analytics" with the value "open" sends the event "open" and
  // then logs "Analytics open". An unknown key is reported, and the loop goes on with the next
  // entry.
  for (const auto& [key, value] : e.data) {
    if (key == "Analytics") {
      Analytics::AnalyticsEventManager::SendAnalyticsEvent(value);
    } else if (key == "UIView") {
      // Carried by the messages, but nothing reacts to it yet.
    } else {
      engine::Debug::Log("Key " + key + " is not assigned.");
    }
    engine::Debug::Log(key + " " + value);
  }
}

// Gives a form of the token fit for the log. The limit is 4 * 6 = 24: 23 characters give "*** (23
// characters)", while 30 give the first six, "..." and " (30 characters)".
std::string FirebaseNotificationController::ShortToken(const std::string& token) {
  if (token.empty()) return {};
  constexpr size_t kShown = 6;
  const std::string count = " (" + std::to_string(token.size()) + " characters)";
  // A short token would be mostly shown: hide it whole.
  if (token.size() < 4 * kShown) return "***" + count;
  return token.substr(0, kShown) + "..." + count;
}

// Can be called repeatedly: the same service keeps its handlers and gets no second pair. If the
// service was replaced, DetachHandlers just empties the old record before the new ids are stored.
void FirebaseNotificationController::AttachHandlers() {
  push::IPushMessaging& service = push::PushMessaging::Get();
  if (AttachedNow().service == &service) return;
  DetachHandlers();
  AttachedNow().service = &service;
  // Both listeners capture their argument by value in the posted task, because the reference they
  // receive need not last until the main thread runs it.
  AttachedNow().token = service.AddTokenReceived(
      [](const std::string& token) { engine::MainThread::Post([token] { OnTokenReceived(token); }); });
  AttachedNow().message = service.AddMessageReceived(
      [](const push::PushMessage& message) { engine::MainThread::Post([message] { OnMessageReceived(message); }); });
}

void FirebaseNotificationController::DetachHandlers() {
  // Taking the record and emptying it in one step makes a second call stop at the null check
  // below, so ids are not removed twice.
  Attached was = std::exchange(AttachedNow(), {});
  // A service that was replaced meanwhile is gone: its ids mean nothing to the current one.
  if (!was.service || was.service != &push::PushMessaging::Get()) return;
  was.service->RemoveTokenReceived(was.token);
  was.service->RemoveMessageReceived(was.message);
}

void FirebaseNotificationController::LogDependencyFailure(push::DependencyStatus status) {
  engine::Debug::LogError(std::string("Could not resolve all Firebase dependencies: ") +
                          push::DependencyStatusName(status));
}

}  // namespace TesmarGroup::FirebaseServices

namespace {

const engine::ComponentType& kFirebaseNotificationController =
    engine::RegisterComponent<TesmarGroup::FirebaseServices::FirebaseNotificationController>(
        "TesmarGroup.FirebaseServices.FirebaseNotificationController");
// The dynamic-link placeholders live in a header; scenes may hold them.
const engine::ComponentType& kCatchDynamicLinks =
    engine::RegisterComponent<TesmarGroup::FirebaseServices::DynamicLink::CatchDynamicLinks>(
        "TesmarGroup.FirebaseServices.DynamicLink.CatchDynamicLinks");
// The pure virtual destructor makes this class abstract: its name is registered, but only a
// derived class can be instantiated.
const engine::ComponentType& kCreateShortDynamicLinks =
    engine::RegisterComponent<TesmarGroup::FirebaseServices::DynamicLink::CreateShortDynamicLinks>(
        "TesmarGroup.FirebaseServices.DynamicLink.CreateShortDynamicLinks");

}  // namespace

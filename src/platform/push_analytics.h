#pragma once
// The push-messaging service (registration token, topics, incoming messages) and the
// analytics service (named events with an optional integer parameter).
//
// The push service calls its listeners and the dependency check's continuation on a
// thread of its own, never the main thread: whatever touches application state must be
// handed to the main thread (engine::MainThread::Post).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/locator.h"

namespace push {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdaterequired,
  UnavailableUpdating,
  UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus status);

struct PushMessage {
  std::string from;
  std::string collapseKey;
  std::string messageId;
  std::vector<std::pair<std::string, std::string>> data;  // in the service's order
};

using TokenListener = std::function<void(const std::string& token)>;
using MessageListener = std::function<void(const PushMessage& message)>;

class IPushMessaging {
 public:
  virtual ~IPushMessaging() = default;
  virtual void SetTokenRegistrationOnInitEnabled(bool enabled) = 0;
  virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
  virtual void SubscribeToTopic(const std::string& topic) = 0;
  virtual void UnsubscribeFromTopic(const std::string& topic) = 0;
  // Listeners may be added and removed from any thread. Returns an id for removal.
  virtual int AddTokenReceived(TokenListener listener) = 0;
  virtual void RemoveTokenReceived(int id) = 0;
  virtual int AddMessageReceived(MessageListener listener) = 0;
  virtual void RemoveMessageReceived(int id) = 0;
  // The current token (made if there is none) arrives through the token listeners.
  virtual void RequestToken() = 0;
  virtual void DeleteToken() = 0;
};

class NullPushMessaging final : public IPushMessaging {
 public:
  void SetTokenRegistrationOnInitEnabled(bool) override {}
  void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override {
    if (done) done(DependencyStatus::UnavailableMissing);
  }
  void SubscribeToTopic(const std::string&) override {}
  void UnsubscribeFromTopic(const std::string&) override {}
  int AddTokenReceived(TokenListener) override { return 0; }
  void RemoveTokenReceived(int) override {}
  int AddMessageReceived(MessageListener) override { return 0; }
  void RemoveMessageReceived(int) override {}
  void RequestToken() override {}
  void DeleteToken() override {}
};

using PushMessaging = platform::Locator<IPushMessaging, NullPushMessaging>;

inline const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "UnavailableOther";
}

}  // namespace push

namespace analytics {

struct Parameter {
  std::string name;
  int64_t value = 0;
};

struct AnalyticsEvent {
  std::string name;
  std::optional<Parameter> parameter;
};

class IAnalytics {
 public:
  virtual ~IAnalytics() = default;
  virtual void LogEvent(const std::string& name) = 0;
  virtual void LogEvent(const std::string& name, const std::string& parameterName, int64_t value) = 0;
};

class NullAnalytics final : public IAnalytics {
 public:
  void LogEvent(const std::string&) override {}
  void LogEvent(const std::string&, const std::string&, int64_t) override {}
};

using Analytics = platform::Locator<IAnalytics, NullAnalytics>;

}  // namespace analytics

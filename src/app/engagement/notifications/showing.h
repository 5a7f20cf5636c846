#pragma once
// How often a notification may show.
#include <string>

#include "platform/json.h"

namespace TesmarGroup::Notifications {

class Showing {
 public:
  virtual ~Showing() = default;
  virtual bool CanShow() = 0;
  // The notification's popup was queued: a policy that counts shows records it here.
  virtual void Shown() {}
};

class AlwaysShowing : public Showing {
 public:
  bool CanShow() override { return true; }
};

// Both fields travel with the list and are not used.
class IntervalShowing : public Showing {
 public:
  int CountOfShowing = 0;
  std::string TimeOffset;
  bool CanShow() override { return true; }
};

// Once per device and name. The stored mark "ShowingKey_<Name>" = "Showed" is written when the
// popup is queued, so a notification that fails to show is not used up; until then the name
// is held for this run, so that a second entry of the same name does not show as well.
class OnceShowing : public Showing {
 public:
  static constexpr const char* KeyPrefix = "ShowingKey_";
  static constexpr const char* ShowedValue = "Showed";

  std::string Name;

  bool CanShow() override;
  void Shown() override;
  std::string Key() const { return KeyPrefix + Name; }
};

constexpr auto JsonMembers(json::For<AlwaysShowing>) { return std::tuple{}; }
constexpr auto JsonMembers(json::For<IntervalShowing>) {
  return std::tuple{json::Member("CountOfShowing", &IntervalShowing::CountOfShowing),
                    json::Member("TimeOffset", &IntervalShowing::TimeOffset)};
}
constexpr auto JsonMembers(json::For<OnceShowing>) { return std::tuple{json::Member("Name", &OnceShowing::Name)}; }

}  // namespace TesmarGroup::Notifications

#pragma once
// Whether a notification applies.
#include "platform/json.h"

namespace TesmarGroup::Notifications {

class Criteria {
 public:
  virtual ~Criteria() = default;
  virtual bool IsMetCriteria() const = 0;
};

// Met exactly when the list says so; the user's real sign-in state is not looked at.
class AuthCriteria : public Criteria {
 public:
  bool isAuth = false;
  bool IsMetCriteria() const override { return isAuth; }
};

constexpr auto JsonMembers(json::For<AuthCriteria>) {
  return std::tuple{json::Member("isAuth", &AuthCriteria::isAuth)};
}

}  // namespace TesmarGroup::Notifications

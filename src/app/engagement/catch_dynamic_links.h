#pragma once
// Placeholders for dynamic links: the singleton that will receive incoming links and the
// base of link builders. Neither handles links yet; they exist so scenes can hold them.
#include "TesmarGroup.Utility/singleton.h"
#include "platform/engine/component.h"

namespace TesmarGroup::FirebaseServices::DynamicLink {

class CatchDynamicLinks : public TesmarGroup::Utiles::Singleton<CatchDynamicLinks> {
 public:
  static constexpr const char* FullName = "TesmarGroup.FirebaseServices.DynamicLink.CatchDynamicLinks";
};

class CreateShortDynamicLinks : public engine::Component {
 public:
  ~CreateShortDynamicLinks() override = 0;

 protected:
  CreateShortDynamicLinks() = default;
};

inline CreateShortDynamicLinks::~CreateShortDynamicLinks() = default;

}  // namespace TesmarGroup::FirebaseServices::DynamicLink

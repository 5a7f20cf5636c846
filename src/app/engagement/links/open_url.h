#pragma once
// Opens a design-time address; the Android address serves this build, the iOS ones the iOS build.
#include <string>

#include "platform/engine/component.h"

namespace TesmarGroup::Utiles {

class OpenUrl : public engine::Component {
 public:
  std::string url;
  std::string iosUrl;
  std::string androidUrl;

  void OpenUrlAdr();
  void OpenUrlByPlatform();
  static void OpenUrlAdr(const std::string& url);
  static void OpenUrlByPlatform(const std::string& iosUrl, const std::string& androidUrl);
};

}  // namespace TesmarGroup::Utiles

// Opens `urlForAndroid` (the iOS address serves the iOS build).
class OpenLink : public engine::Component {
 public:
  std::string urlForiOS;
  std::string urlForAndroid;

  void OpenUrl();
};

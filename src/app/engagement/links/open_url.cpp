/*
 * Hands addresses from component fields, or from a caller, to the platform's URL opener. In
 * OpenUrl the methods without parameters read the fields and forward to the static overloads,
 * which do the opening; OpenLink calls the opener directly.
 */
#include "app/engagement/links/open_url.h"

#include "platform/engine/component_registry.h"
#include "platform/open_url.h"

namespace TesmarGroup::Utiles {

void OpenUrl::OpenUrlAdr() { OpenUrlAdr(url); }
void OpenUrl::OpenUrlByPlatform() { OpenUrlByPlatform(iosUrl, androidUrl); }
void OpenUrl::OpenUrlAdr(const std::string& address) { links::UrlOpener::Get().OpenURL(address); }
// The first address stays unnamed because this build opens only the Android one.
void OpenUrl::OpenUrlByPlatform(const std::string&, const std::string& android) {
  links::UrlOpener::Get().OpenURL(android);
}

}  // namespace TesmarGroup::Utiles

void OpenLink::OpenUrl() { links::UrlOpener::Get().OpenURL(urlForAndroid); }

namespace {
using TesmarGroup::Utiles::OpenUrl;
// Both operation names are overloaded with a static function, so the casts are needed to select
// the member version without parameters.
const engine::ComponentType& kOpenUrl =
    engine::RegisterComponent<OpenUrl>("TesmarGroup.Utiles.OpenUrl")
        .Field("url", &OpenUrl::url)
        .Field("iosUrl", &OpenUrl::iosUrl)
        .Field("androidUrl", &OpenUrl::androidUrl)
        .Operation("OpenUrlAdr", static_cast<void (OpenUrl::*)()>(&OpenUrl::OpenUrlAdr))
        .Operation("OpenUrlByPlatform", static_cast<void (OpenUrl::*)()>(&OpenUrl::OpenUrlByPlatform));
const engine::ComponentType& kOpenLink = engine::RegisterComponent<OpenLink>("OpenLink")
                                             .Field("urlForiOS", &OpenLink::urlForiOS)
                                             .Field("urlForAndroid", &OpenLink::urlForAndroid)
                                             .Operation("OpenUrl", &OpenLink::OpenUrl);
}  // namespace

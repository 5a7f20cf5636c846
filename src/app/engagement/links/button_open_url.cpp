/*
 * Ties a click on the game object's own button to opening one address. Awake attaches the
 * listener, and a click runs OpenUrl, which picks the address at that moment, so a field assigned
 * after Awake still counts.
 */
#include "app/engagement/links/button_open_url.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ui_controls.h"
#include "platform/open_url.h"

void ButtonOpenUrl::Awake() {
  auto* button = gameObject()->GetComponent<engine::Button>();
  if (!button || _listening) return;
  _listening = true;
  // The listener holds a handle and tests it, since the button may outlive this component and a
  // captured `this` would then dangle.
  engine::Handle<ButtonOpenUrl> self(this);
  button->onClick.AddListener([self] {
    if (self) self->OpenUrl();
  });
}

void ButtonOpenUrl::OpenUrl() {
  const std::string& address = AndroidUrl.empty() ? Url : AndroidUrl;
  if (!address.empty()) links::UrlOpener::Get().OpenURL(address);
}

namespace {
const engine::ComponentType& kButtonOpenUrl = engine::RegisterComponent<ButtonOpenUrl>("ButtonOpenUrl")
                                                  .Field("AndroidUrl", &ButtonOpenUrl::AndroidUrl)
                                                  .Field("IosUrl", &ButtonOpenUrl::IosUrl)
                                                  .Field("Url", &ButtonOpenUrl::Url)
                                                  .Operation("OpenUrl", &ButtonOpenUrl::OpenUrl);
}  // namespace

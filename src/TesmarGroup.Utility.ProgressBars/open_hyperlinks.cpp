#include "TesmarGroup.Utility.ProgressBars/open_hyperlinks.h"

#include "platform/engine/text_links.h"
#include "platform/open_url.h"

namespace TesmarGroup::Utiles::UI {

void OpenHyperlinks::OnPointerClick(engine::PointerEventData& eventData) {
  if (!textMessage) return;
  // UI canvases are drawn over the screen, so the pressing camera is the screen itself.
  const int index = engine::TextLinks::FindIntersectingLink(*textMessage, eventData.position);
  if (index < 0) return;
  const auto links = engine::TextLinks::Links(*textMessage);
  links::UrlOpener::Get().OpenURL(links[static_cast<std::size_t>(index)].id);
}

}  // namespace TesmarGroup::Utiles::UI

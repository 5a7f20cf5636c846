#pragma once
// Pieces the account screens share: their two label colours, showing and hiding labels and
// scene objects that may be unset, and the popups they raise.
#include <functional>
#include <string>

#include "platform/engine/game_object.h"
#include "platform/engine/ui_controls.h"

namespace AccountScreens {

inline constexpr engine::Color DefaultColor{1, 1, 1, 1};
inline constexpr engine::Color RedErrorColor{248 / 255.0f, 51 / 255.0f, 51 / 255.0f, 1};
inline constexpr engine::Color BlackErrorColor{0, 0, 0, 1};

void SetActive(const engine::Handle<engine::GameObject>& object, bool active);
void SetActive(const engine::Handle<engine::Text>& label, bool active);
void SetText(const engine::Handle<engine::Text>& label, const std::string& text);
void SetText(const engine::Handle<engine::Text>& label, const std::string& text, engine::Color color);
void Clear(const engine::Handle<engine::InputField>& field);
std::string TextOf(const engine::Handle<engine::InputField>& field);

// "TextOkeyPopup" with a title and a message, closable with the back button.
void ShowTextOkeyPopup(const std::string& title, const std::string& message);
// A named popup with one message, closable with the back button.
void ShowMessagePopup(const std::string& popupName, const std::string& message);
// A waiting popup the user cannot hide, closed by Close() or at the latest when the guard goes
// (a routine stopped mid-request destroys its frame, and with it the guard). It is shown at once
// rather than queued, so that closing it always takes it away.
class WaitingPopup {
 public:
  WaitingPopup(const std::string& popupName, const std::string& message);
  ~WaitingPopup() { Close(); }
  WaitingPopup(const WaitingPopup&) = delete;
  WaitingPopup& operator=(const WaitingPopup&) = delete;
  void Close();

 private:
  std::function<void()> _close;
};

// Escaped for a form body (the request layer unescapes every piece after splitting).
std::string FormPair(const std::string& name, const std::string& value);

}  // namespace AccountScreens

#pragma once
// The UI-views framework: named views (category and name) that show and hide with a short
// animation, view messages about them, popups built from a popup database by name with
// label and image slots, a popup queue that shows one popup at a time, and named UI game
// events whose reaction (which views hide and show) is navigation content.
//
// Show and hide are never instant unless asked: a call starts the animation, which runs over
// the following frames in unscaled time. Views and popups are found through the loaded scenes,
// so a view whose object is inactive (hidden) is still found by its name.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ui_controls.h"

namespace ui {

// Kinds of view messages and popup notifications.
inline constexpr std::string_view kShow = "show";      // a show started
inline constexpr std::string_view kShown = "shown";    // the show animation finished
inline constexpr std::string_view kHide = "hide";      // a hide started
inline constexpr std::string_view kHidden = "hidden";  // the hide animation finished

enum class VisibilityState { Hidden, Showing, Visible, Hiding };

// Shared show/hide behaviour of views and popups.
class UIContainer : public engine::Component {
 public:
  double showDuration = 0.25;  // unscaled seconds
  double hideDuration = 0.25;
  // A hidden container deactivates its scene object; showing activates it first.
  bool disableGameObjectWhenHidden = true;

  void Show(bool instant = false);
  void Hide(bool instant = false);

  VisibilityState visibility() const { return _state; }
  bool isVisible() const { return _state == VisibilityState::Visible; }
  bool isHidden() const { return _state == VisibilityState::Hidden; }
  bool isShowing() const { return _state == VisibilityState::Showing; }
  bool isHiding() const { return _state == VisibilityState::Hiding; }
  // 0 hidden .. 1 visible; also the alpha of a CanvasGroup on the same object.
  float progress() const { return _progress; }

 protected:
  virtual void OnShowStarted() {}
  virtual void OnShowFinished() {}
  virtual void OnHideStarted() {}
  virtual void OnHideFinished() {}
  void SetInitialState(VisibilityState state, float progress);

 private:
  friend struct ContainerAccess;
  void Finish(bool show);
  void Apply();
  VisibilityState _state = VisibilityState::Hidden;
  float _progress = 0;
  int _generation = 0;  // a new show or hide supersedes the running animation
};

struct ViewMessage {
  std::string category;
  std::string name;
  std::string kind;  // kShow, kShown, kHide, kHidden
  engine::GameObject* view = nullptr;
};

// A named panel. Starts visible when its object is active, hidden when it is not.
class UIView : public UIContainer {
 public:
  std::string viewCategory = "General";
  std::string viewName;
  bool startHidden = false;  // hide at once when the view first wakes up

  void Awake() override;

 protected:
  void OnShowStarted() override;
  void OnShowFinished() override;
  void OnHideStarted() override;
  void OnHideFinished() override;

 private:
  void Notify(std::string_view kind);
};

struct PopupNotification {
  std::string kind;  // kShow, kShown, kHide, kHidden
  std::string name;
  std::vector<std::string> texts;  // the texts in its labels, in order
  engine::GameObject* popup = nullptr;
};

struct PopupTemplate;

class UIPopup : public UIContainer {
 public:
  std::string popupName;
  // Content references, in slot order.
  std::vector<engine::Handle<engine::Text>> labels;
  std::vector<engine::Handle<engine::Image>> images;
  std::vector<engine::Handle<engine::Button>> buttons;

  bool hideOnBackButton = false;
  bool hideOnClickAnywhere = false;
  bool hideOnClickOverlay = false;
  bool hideOnClickContainer = false;
  bool autoHideAfterShow = false;
  double autoHideAfterShowDelay = 3;  // seconds after the show finished
  bool destroyAfterHide = true;
  // Called with the popup's scene object when the hide animation has finished.
  engine::UnityEvent<engine::GameObject*> hideFinished;

  // A new hidden instance of the database template `name` under the popup canvas, or null.
  static UIPopup* GetPopup(const std::string& name);

  int labelCount() const { return static_cast<int>(labels.size()); }
  int imageCount() const { return static_cast<int>(images.size()); }
  void SetLabelTexts(const std::vector<std::string>& texts);  // extra texts are dropped
  void SetImageSprites(const std::vector<engine::SpritePtr>& sprites);
  std::vector<std::string> labelTexts() const;

  // Taps on the dimmed background and on the popup body.
  void ClickOverlay();
  void ClickContainer();

  // Hides the popup (not instant). One still waiting in the popup queue leaves it instead and
  // ends as a hidden popup does: its hide-finished action runs once, then it goes.
  void Dismiss();

  int showCount() const { return _shows; }
  void OnDestroy() override;

 protected:
  void OnShowStarted() override;
  void OnShowFinished() override;
  void OnHideStarted() override;
  void OnHideFinished() override;

 private:
  void Notify(std::string_view kind);
  static UIPopup* FromContent(const PopupTemplate& t);
  int _shows = 0;
};

// One template of the popup database.
struct PopupButtonTemplate {
  std::string name;
  std::string text;
  bool hide = true;       // a press hides the popup
  std::string gameEvent;  // and sends this UI game event when not empty
};

struct PopupTemplate {
  std::string name;
  std::vector<std::string> labels;  // template texts; their count is the label count
  std::vector<std::string> images;  // pictures by content path; their count is the image count
  std::vector<PopupButtonTemplate> buttons;
  // A content template (engine::Resources path) whose root carries the popup's own UIPopup,
  // with its slots and buttons, for popups with components of their own; the lists above
  // are then unused.
  std::string content;
  double autoHideDelay = 3;
  double showDuration = 0.25;
  double hideDuration = 0.25;
};

class PopupDatabase {
 public:
  // {"popups": [{"name", "labels": [..], "images": [..] or a count, "buttons": [..], "template",
  //   "autoHideDelay", "showDuration", "hideDuration"}]}. Entries add to (or replace
  // same-named entries of) the database. A malformed text changes nothing and is logged.
  static bool LoadJson(std::string_view json);
  static bool LoadFile(const std::string& path);
  static void Register(PopupTemplate popup);
  static const PopupTemplate* Find(const std::string& name);
  static std::vector<std::string> names();
  static void Clear();
};

// Shows queued popups one at a time; the next one shows when the current one has hidden.
// Popups shown directly (not queued) do not hold the queue up.
class PopupQueue {
 public:
  static void Add(UIPopup* popup);
  static int count();  // waiting, not counting the one showing
  static UIPopup* current();
  static void Clear();
};

// The canvas popups are created under; it survives scene loads.
engine::GameObject* PopupCanvas();

class Views {
 public:
  static std::vector<UIView*> Find(const std::string& category, const std::string& name);
  // Shows or hides every view of that category and name; a missing view is logged.
  static void Show(const std::string& category, const std::string& name, bool instant = false);
  static void Hide(const std::string& category, const std::string& name, bool instant = false);
  static engine::Event<const ViewMessage&>& Messages();
};

// Navigation content: what a UI game event hides and shows, as "Category/Name" texts.
struct GameEventReaction {
  std::vector<std::string> hide;
  std::vector<std::string> show;
};

class GameEvents {
 public:
  // Listeners first, then the reaction: views hide, then views show.
  static void Send(const std::string& eventName);
  static engine::Event<const std::string&>& Sent();

  // {"gameEvents": {"Name": {"hide": ["Cat/View", ..], "show": [..]}}}; a malformed text
  // changes nothing and is logged.
  static bool LoadNavigationJson(std::string_view json);
  static bool LoadNavigationFile(const std::string& path);
  static void SetReaction(const std::string& eventName, GameEventReaction reaction);
  static const GameEventReaction* FindReaction(const std::string& eventName);
  static void ClearNavigation();
};

// Sends a UI game event when a design-time event calls it: the views' navigation buttons.
class GameEventSender : public engine::Component {
 public:
  void Send(const std::string& eventName) { GameEvents::Send(eventName); }
};

// Touch and keys, as hosts and tests deliver them; they act on the topmost popup that is
// showing or visible. Each returns whether a popup took the input.
class Input {
 public:
  // A popup takes the back key (hiding when it allows); without one the game event "Back" is sent.
  static bool BackButton();
  static bool TapAnywhere();
  static bool TapOverlay();
  static bool TapContainer();
  static UIPopup* topmostPopup();
};

class Popups {
 public:
  static engine::Event<const PopupNotification&>& Notifications();
  static std::vector<UIPopup*> visible();  // showing or visible, oldest first
};

// Reads "popups.json" and "navigation.json" from a content folder (each optional).
bool LoadContentFolder(const std::string& folder);

}  // namespace ui

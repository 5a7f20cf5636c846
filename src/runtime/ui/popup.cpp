/*
 * Builds popups from database templates, follows each one through show and hide, queues them, and
 * sends taps and the back key to the one in front. GetPopup makes an inactive object under a
 * shared canvas, from a content template or from parts made in code. When the popup is shown,
 * OnShowStarted enters it in the shown list; OnHideFinished later tells the listeners and lets the
 * queue move on. The queue, the shown list and the canvas live in detail::state() as handles,
 * which read as empty once their object is destroyed. Input acts on the last entry of
 * Popups::visible().
 */
#include <algorithm>

#include "platform/engine/debug.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/task.h"
#include "runtime/ui/ui_state.h"

namespace ui {

namespace {

// The wait belongs to one show: a popup hidden and shown again meanwhile has its own wait.
engine::Task<void> AutoHide(engine::Handle<UIPopup> popup, int show, double delay) {
  co_await engine::WaitForSecondsRealtime(delay);
  // The handle is tested first because the popup may be destroyed during the wait. If the wait
  // began at show 1 and the popup was shown again since, the count is 2 and this wait ends without
  // hiding it.
  if (popup && popup->isVisible() && popup->showCount() == show) popup->Hide();
}

engine::Text* AddLabel(engine::GameObject* parent, const std::string& name, const std::string& text) {
  auto* go = engine::GameObject::Create(name, parent);
  auto* label = go->AddComponent<engine::Text>();
  label->text = text;
  return label;
}

constexpr int PopupSortingOrder = 100;

// The database names its pictures by content path; one that is not packaged keeps its place by
// name, drawn as an outline, so the popup still shows.
engine::SpritePtr DatabasePicture(const std::string& popup, const std::string& path) {
  if (engine::SpritePtr sprite = engine::Resources::LoadSprite(path)) return sprite;
  engine::Debug::LogWarning("Popup '" + popup + "': no picture " + path);
  return engine::MakeSprite(path, 0, 0);
}

}  // namespace

// Returns null when the content cannot be loaded or has no UIPopup on its root, so callers must
// test the result. The record's labels, images and buttons are not read here; the content brings
// its own.
UIPopup* UIPopup::FromContent(const PopupTemplate& t) {
  engine::TemplatePtr content = engine::Resources::Load(t.content);
  if (!content) {
    engine::Debug::LogError("Popup '" + t.name + "': no template " + t.content);
    return nullptr;
  }
  engine::GameObject* root = content->Instantiate(PopupCanvas(), false);  // wakes when shown
  auto* popup = root->GetComponent<UIPopup>();
  // The rejected instance is destroyed, or it would stay under the canvas, inactive and with no
  // owner.
  if (!popup) {
    engine::Debug::LogError("Popup '" + t.name + "': the template " + t.content + " holds no UIPopup");
    engine::Object::Destroy(root);
    return nullptr;
  }
  if (!root->GetComponent<engine::CanvasGroup>()) root->AddComponent<engine::CanvasGroup>();
  popup->popupName = t.name;
  popup->autoHideAfterShowDelay = t.autoHideDelay;
  popup->showDuration = t.showDuration;
  popup->hideDuration = t.hideDuration;
  return popup;
}

engine::GameObject* PopupCanvas() {
  auto& s = detail::state();
  if (!s.canvas) {
    auto* canvas = engine::GameObject::Create("PopupCanvas");
    engine::DontDestroyOnLoad(canvas);
    // A screen canvas drawn over the views, so popups take the pointer first.
    canvas->layer = engine::Canvas::UILayer;
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>()->sortingOrder = PopupSortingOrder;
    canvas->AddComponent<engine::CanvasScaler>();
    s.canvas = canvas;
  }
  return s.canvas.Get();
}

UIPopup* UIPopup::GetPopup(const std::string& name) {
  const PopupTemplate* t = PopupDatabase::Find(name);
  if (!t) return nullptr;
  if (!t->content.empty()) return FromContent(*t);
  auto* root = engine::GameObject::Create(name, PopupCanvas());
  // Must come before the components are added: on an active object the popup would wake at once,
  // before its name and delays are set.
  root->SetActive(false);  // wakes when shown
  root->AddComponent<engine::CanvasGroup>();
  auto* popup = root->AddComponent<UIPopup>();
  popup->popupName = name;
  popup->autoHideAfterShowDelay = t->autoHideDelay;
  popup->showDuration = t->showDuration;
  popup->hideDuration = t->hideDuration;
  engine::Handle<UIPopup> self(popup);

  auto* overlay = engine::GameObject::Create("Overlay", root);
  overlay->AddComponent<engine::Button>()->onClick.AddListener([self] {
    if (self) self->ClickOverlay();
  });
  auto* container = engine::GameObject::Create("Container", root);
  container->AddComponent<engine::Button>()->onClick.AddListener([self] {
    if (self) self->ClickContainer();
  });
  for (size_t i = 0; i < t->labels.size(); ++i)
    popup->labels.emplace_back(AddLabel(container, "Label" + std::to_string(i), t->labels[i]));
  for (size_t i = 0; i < t->images.size(); ++i) {
    auto* image = engine::GameObject::Create("Image" + std::to_string(i), container)->AddComponent<engine::Image>();
    if (!t->images[i].empty()) image->sprite = DatabasePicture(name, t->images[i]);
    image->preserveAspect = true;  // an icon of any shape sits in the panel's row undistorted
    popup->images.emplace_back(image);
  }
  if (!t->buttons.empty()) {
    auto* row = engine::GameObject::Create("Buttons", container);
    for (const auto& b : t->buttons) {
      auto* go = engine::GameObject::Create(b.name, row);
      AddLabel(go, "Text", b.text);
      auto* button = go->AddComponent<engine::Button>();
      // The flag and event name are copied into the listener, as the database record behind b may
      // be replaced or cleared while the popup lives. The event goes out first and its listeners
      // may destroy the popup, so self is tested afterwards.
      button->onClick.AddListener([self, hide = b.hide, event = b.gameEvent] {
        if (!event.empty()) GameEvents::Send(event);
        if (hide && self) self->Hide();
      });
      popup->buttons.emplace_back(button);
    }
  }
  return popup;
}

// Fills by index and stops at the shorter list: two texts for three labels leave the third label
// as it was.
void UIPopup::SetLabelTexts(const std::vector<std::string>& texts) {
  for (size_t i = 0; i < labels.size() && i < texts.size(); ++i)
    if (labels[i]) labels[i]->text = texts[i];
}

void UIPopup::SetImageSprites(const std::vector<engine::SpritePtr>& sprites) {
  for (size_t i = 0; i < images.size() && i < sprites.size(); ++i)
    if (images[i]) images[i]->sprite = sprites[i];
}

std::vector<std::string> UIPopup::labelTexts() const {
  std::vector<std::string> out;
  for (auto& l : labels) out.push_back(l ? l->text : std::string());
  return out;
}

void UIPopup::ClickOverlay() {
  if (!isVisible() && !isShowing()) return;
  if (hideOnClickOverlay || hideOnClickAnywhere) Hide();
}

void UIPopup::ClickContainer() {
  if (!isVisible() && !isShowing()) return;
  if (hideOnClickContainer || hideOnClickAnywhere) Hide();
}

// A popup still waiting in the queue is not on screen, so there is nothing to hide. It is taken
// out and goes straight to OnHideFinished, which still gives listeners kHidden, runs the hide
// action and destroys the object if asked; kHide is not sent.
void UIPopup::Dismiss() {
  if (isHidden() && detail::QueueRemove(this)) {
    OnHideFinished();
    return;
  }
  Hide();
}

void UIPopup::Notify(std::string_view kind) {
  PopupNotification n{std::string(kind), popupName, labelTexts(), gameObject()};
  Popups::Notifications().Invoke(n);
}

void UIPopup::OnShowStarted() {
  ++_shows;
  detail::OnPopupShowStarted(this);
  Notify(kShow);
}

void UIPopup::OnShowFinished() {
  Notify(kShown);
  // The wait starts once the show has finished: with a show of 0.25 seconds and a delay of 3,
  // hiding begins about 3.25 seconds after the show began.
  if (autoHideAfterShow)
    AutoHide(engine::Handle<UIPopup>(this), _shows, autoHideAfterShowDelay).Forget("auto-hide " + popupName);
}

void UIPopup::OnHideStarted() { Notify(kHide); }

void UIPopup::OnHideFinished() {
  engine::Handle<UIPopup> self(this);
  engine::GameObject* object = gameObject();
  Notify(kHidden);
  // A hide action that throws is logged and stopped here, so the popup is still destroyed and the
  // queue still moves on.
  try {
    hideFinished.Invoke(object);
  } catch (const std::exception& e) {
    engine::Debug::LogError("Popup '" + popupName + "' hide action failed: " + e.what());
  }
  // If outside code has destroyed the popup by now, its members must not be touched; OnDestroy
  // advances the queue in that case.
  if (!self) return;
  // Destruction is requested before the queue moves on, so Pump skips this popup if it stands in
  // the queue a second time.
  if (destroyAfterHide) engine::Object::Destroy(object);
  detail::OnPopupHidden(this);
}

void UIPopup::OnDestroy() {
  // A queued popup that goes away without hiding must not hold the queue up.
  auto& s = detail::state();
  if (s.queueCurrent == this) detail::OnPopupHidden(this);
}

// ---------------------------------------------------------------- queue

namespace detail {

namespace {
// Shows the next waiting popup unless the current one is still up. With A and B added in turn, A
// shows at once and B waits until OnPopupHidden calls here for A. Entries destroyed while waiting
// are dropped.
void Pump() {
  auto& s = state();
  if (s.queueCurrent && !s.queueCurrent->isHidden()) return;
  s.queueCurrent.Reset();
  while (!s.queue.empty()) {
    engine::Handle<UIPopup> next = s.queue.front();
    s.queue.pop_front();
    if (!next || next->IsDestroyRequested()) continue;
    // Set before Show, so a popup that hides again within that call is recognised by OnPopupHidden
    // and the next one gets its turn.
    s.queueCurrent = next;
    next->Show();
    return;
  }
}
}  // namespace

void OnPopupHidden(UIPopup* popup) {
  auto& s = state();
  if (s.queueCurrent.Get() != popup) return;
  s.queueCurrent.Reset();
  Pump();
}

void OnPopupShowStarted(UIPopup* popup) {
  auto& s = state();
  // A popup shown again moves to the end of the list, because Input takes the last entry as the
  // topmost.
  std::erase_if(s.shown, [popup](const engine::Handle<UIPopup>& h) { return !h || h.Get() == popup; });
  s.shown.emplace_back(popup);
}

bool QueueRemove(UIPopup* popup) {
  auto& q = state().queue;
  const auto before = q.size();
  std::erase_if(q, [popup](const engine::Handle<UIPopup>& h) { return h.Get() == popup; });
  return q.size() != before;
}

void QueueAdd(UIPopup* popup) {
  state().queue.emplace_back(popup);
  Pump();
}

}  // namespace detail

void PopupQueue::Add(UIPopup* popup) {
  if (popup) detail::QueueAdd(popup);
}

int PopupQueue::count() {
  auto& q = detail::state().queue;
  return static_cast<int>(std::count_if(q.begin(), q.end(), [](auto& h) { return static_cast<bool>(h); }));
}

UIPopup* PopupQueue::current() {
  auto& s = detail::state();
  return s.queueCurrent && !s.queueCurrent->isHidden() ? s.queueCurrent.Get() : nullptr;
}

// Forgets the popups without hiding or destroying them. The one on screen stays, and its later
// hide no longer advances the queue.
void PopupQueue::Clear() {
  auto& s = detail::state();
  s.queue.clear();
  s.queueCurrent.Reset();
}

// ---------------------------------------------------------------- input

std::vector<UIPopup*> Popups::visible() {
  auto& s = detail::state();
  std::erase_if(s.shown, [](const engine::Handle<UIPopup>& h) { return !h || h->isHidden(); });
  std::vector<UIPopup*> out;
  for (auto& h : s.shown)
    if (h->isShowing() || h->isVisible()) out.push_back(h.Get());
  return out;
}

engine::Event<const PopupNotification&>& Popups::Notifications() { return detail::state().popupNotifications; }

UIPopup* Input::topmostPopup() {
  auto v = Popups::visible();
  return v.empty() ? nullptr : v.back();
}

bool Input::BackButton() {
  if (UIPopup* p = topmostPopup()) {
    if (p->hideOnBackButton) p->Hide();
    return true;  // a popup in front keeps the key from the views behind it
  }
  GameEvents::Send("Back");
  return false;
}

bool Input::TapAnywhere() {
  UIPopup* p = topmostPopup();
  if (!p) return false;
  if (p->hideOnClickAnywhere) p->Hide();
  return true;
}

bool Input::TapOverlay() {
  UIPopup* p = topmostPopup();
  if (!p) return false;
  p->ClickOverlay();
  return true;
}

bool Input::TapContainer() {
  UIPopup* p = topmostPopup();
  if (!p) return false;
  p->ClickContainer();
  return true;
}

}  // namespace ui

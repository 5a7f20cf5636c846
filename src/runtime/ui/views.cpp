/*
 * Loads popup templates and navigation from JSON, finds and switches views, and turns game events
 * into views hidden and shown. JSON is decoded into record structs first and then moved into the
 * tables of detail::state(), which the lookups read. GameEvents::Send calls its listeners, then
 * looks up the reaction stored under the event's name and passes its paths to Views::Hide and
 * after that to Views::Show. Views come from a list cached in the same state and rebuilt when the
 * engine's hierarchy generation changes. The registrations at the end tie component names to their
 * types, fields and operations.
 */
#include <fstream>
#include <sstream>

#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/process_state.h"
#include "platform/engine/scene.h"
#include "platform/json.h"
#include "runtime/ui/ui_state.h"

namespace ui {

namespace detail {
State& state() { return engine::ProcessState::Of<State>(); }
}  // namespace detail

namespace {

// False means the file could not be opened, and out is then left untouched. An empty file gives
// true with an empty text, so it is the JSON reader that has to deal with it.
bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// "Category/Name": the name is everything after the first slash.
std::pair<std::string, std::string> SplitView(const std::string& path) {
  // "Menu/Main/Top" gives "Menu" and "Main/Top". A path without a slash, such as "Main", gets an
  // empty category and so matches only views whose own category is empty.
  auto slash = path.find('/');
  if (slash == std::string::npos) return {std::string(), path};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

// The data assets as records of the JSON records layer.

// A popup's label or image slots: their template values, or only how many there are.
struct Slots {
  std::vector<std::string> values;
};

// Members not marked Required in the json::Record tables keep these initial values when the JSON
// leaves them out: a button without "hide" closes its popup, and a popup without "autoHideDelay"
// gets 3.
struct PopupButtonRecord {
  std::string name;
  std::string text;
  bool hide = true;
  std::string gameEvent;
};

struct PopupRecord {
  std::string name;
  Slots labels;
  Slots images;
  std::vector<PopupButtonRecord> buttons;
  std::string content;
  double autoHideDelay = 3;
  double showDuration = 0.25;
  double hideDuration = 0.25;
};

struct PopupDatabaseRecord {
  std::vector<PopupRecord> popups;
};

struct ReactionRecord {
  std::vector<std::string> hide;
  std::vector<std::string> show;
};

struct NavigationRecord {
  std::map<std::string, ReactionRecord> gameEvents;
};

}  // namespace

}  // namespace ui

// These specialisations cannot be declared inside namespace ui, so it is closed here and reopened
// below. They must stay ahead of the Deserialize calls that use them.
template <>
struct json::Codec<ui::Slots> {
  // Takes two forms, so the kind is looked at before anything is read. A list of strings gives the
  // values themselves; the number 3 gives three empty strings, slots to be filled later by index.
  static Status Read(ValueReader& reader, ui::Slots& out) {
    ValueKind kind = ValueKind::Null;
    if (Status status = reader.GetKind(kind); !status) return status;
    if (kind != ValueKind::Number) return Codec<std::vector<std::string>>::Read(reader, out.values);
    std::uint64_t count = 0;
    if (Status status = reader.ReadUInt64(count); !status) return status;
    // Checked before the vector is sized, so a huge count fails instead of being allocated: 64
    // passes, 65 does not. The list form has no such limit.
    if (count > 64) return Status::Failure("too many slots");
    out.values.assign(count, std::string());
    return {};
  }
  // Writes the list form even if a number was read: a count of 2 becomes two empty strings, which
  // read back as the same slots.
  static void Write(Writer& writer, const ui::Slots& value, const WriteOptions& options) {
    Codec<std::vector<std::string>>::Write(writer, value.values, options);
  }
  static bool IsNull(const ui::Slots&) { return false; }
};

template <>
struct json::Record<ui::PopupButtonRecord> {
  using R = ui::PopupButtonRecord;
  static constexpr auto members =
      std::tuple{json::Member("name", &R::name, json::Required), json::Member("text", &R::text),
                 json::Member("hide", &R::hide), json::Member("gameEvent", &R::gameEvent)};
};

template <>
struct json::Record<ui::PopupRecord> {
  using R = ui::PopupRecord;
  // The JSON key "template" fills a member called content, since template is a reserved word in
  // C++.
  static constexpr auto members = std::tuple{json::Member("name", &R::name, json::Required),
                                             json::Member("labels", &R::labels),
                                             json::Member("images", &R::images),
                                             json::Member("buttons", &R::buttons),
                                             json::Member("template", &R::content),
                                             json::Member("autoHideDelay", &R::autoHideDelay),
                                             json::Member("showDuration", &R::showDuration),
                                             json::Member("hideDuration", &R::hideDuration)};
};

template <>
struct json::Record<ui::PopupDatabaseRecord> {
  // Required makes a document without "popups" an error; an empty list is accepted and registers
  // nothing.
  static constexpr auto members = std::tuple{json::Member("popups", &ui::PopupDatabaseRecord::popups, json::Required)};
};

template <>
struct json::Record<ui::ReactionRecord> {
  static constexpr auto members =
      std::tuple{json::Member("hide", &ui::ReactionRecord::hide), json::Member("show", &ui::ReactionRecord::show)};
};

template <>
struct json::Record<ui::NavigationRecord> {
  static constexpr auto members =
      std::tuple{json::Member("gameEvents", &ui::NavigationRecord::gameEvents, json::Required)};
};

namespace ui {

// ---------------------------------------------------------------- popup database

bool PopupDatabase::LoadJson(std::string_view text) {
  auto database = json::Deserialize<PopupDatabaseRecord>(text);
  std::string error = database ? std::string() : database.Error();
  // Templates are collected here and registered only after the whole document has passed. If the
  // third of five popups has no name, none of the five is registered and the database stays as it
  // was.
  std::vector<PopupTemplate> parsed;
  if (database)
    for (PopupRecord& p : database->popups) {
      if (p.name.empty()) {
        error = "a popup without a name";
        break;
      }
      PopupTemplate t;
      t.name = std::move(p.name);
      t.labels = std::move(p.labels.values);
      t.images = std::move(p.images.values);
      t.content = std::move(p.content);
      t.autoHideDelay = p.autoHideDelay;
      t.showDuration = p.showDuration;
      t.hideDuration = p.hideDuration;
      for (PopupButtonRecord& b : p.buttons)
        t.buttons.push_back({std::move(b.name), std::move(b.text), b.hide, std::move(b.gameEvent)});
      parsed.push_back(std::move(t));
    }
  if (!error.empty()) {
    engine::Debug::LogError("Popup database could not be read: " + error);
    return false;
  }
  // Loading adds to the database: templates under other names stay, one under the same name is
  // replaced, and of two equal names in a document the later wins.
  for (auto& t : parsed) Register(std::move(t));
  return true;
}

bool PopupDatabase::LoadFile(const std::string& path) {
  std::string text;
  if (!ReadFile(path, text)) {
    engine::Debug::LogError("Popup database file '" + path + "' could not be opened");
    return false;
  }
  return LoadJson(text);
}

void PopupDatabase::Register(PopupTemplate popup) {
  auto name = popup.name;
  detail::state().popups[name] = std::move(popup);
}

// The pointer leads into the map. It stays valid while other names are registered, shows the new
// content if the same name is registered again, and dangles after Clear.
const PopupTemplate* PopupDatabase::Find(const std::string& name) {
  auto& m = detail::state().popups;
  auto it = m.find(name);
  return it == m.end() ? nullptr : &it->second;
}

std::vector<std::string> PopupDatabase::names() {
  std::vector<std::string> out;
  for (auto& [name, t] : detail::state().popups) out.push_back(name);
  return out;
}

void PopupDatabase::Clear() { detail::state().popups.clear(); }

// ---------------------------------------------------------------- views

namespace {

// The views of the loaded scenes in scene order, walked again only once the hierarchy changed
// (an object or component made, moved, activated or destroyed; a scene loaded or unloaded).
const std::vector<engine::Handle<UIView>>& LoadedViews() {
  detail::State& s = detail::state();
  const uint64_t generation = engine::HierarchyGeneration();
  // The separate flag covers the first call, when the initial generation of 0 could equal the
  // engine's own count although no scene has been walked.
  if (s.viewsKnown && s.viewsGeneration == generation) return s.views;
  s.views.clear();
  // The true passed in the walk includes inactive objects, so a view whose object was disabled on
  // hiding can still be found and shown.
  for (engine::Scene* scene : engine::SceneManager::loadedScenes())
    for (auto& root : scene->rootObjects())
      for (UIView* v : root->GetComponentsInChildren<UIView>(true)) s.views.emplace_back(v);
  s.viewsGeneration = generation;
  s.viewsKnown = true;
  return s.views;
}

}  // namespace

std::vector<UIView*> Views::Find(const std::string& category, const std::string& name) {
  // Category and name are compared on each call and not cached, so a view renamed at run time is
  // found under its new name without another walk. Several views may share one name, and all of
  // them are returned.
  std::vector<UIView*> out;
  for (const engine::Handle<UIView>& view : LoadedViews())
    if (UIView* v = view.Get(); v && v->viewCategory == category && v->viewName == name) out.push_back(v);
  return out;
}

void Views::Show(const std::string& category, const std::string& name, bool instant) {
  auto views = Find(category, name);
  if (views.empty()) engine::Debug::LogWarning("View '" + category + "/" + name + "' not found");
  // Showing one view can run code that destroys another further down the list. The handles are
  // therefore tested again just before each call, which raw pointers would not allow.
  std::vector<engine::Handle<UIView>> handles(views.begin(), views.end());
  for (auto& v : handles)
    if (v) v->Show(instant);
}

void Views::Hide(const std::string& category, const std::string& name, bool instant) {
  auto views = Find(category, name);
  if (views.empty()) engine::Debug::LogWarning("View '" + category + "/" + name + "' not found");
  std::vector<engine::Handle<UIView>> handles(views.begin(), views.end());
  for (auto& v : handles)
    if (v) v->Hide(instant);
}

engine::Event<const ViewMessage&>& Views::Messages() { return ui::detail::state().viewMessages; }

// ---------------------------------------------------------------- game events

engine::Event<const std::string&>& GameEvents::Sent() { return ui::detail::state().gameEvents; }

void GameEvents::Send(const std::string& eventName) {
  // Listeners run before the reaction is looked up, so one that sets or loads a reaction for this
  // event sees it applied at once.
  Sent().Invoke(eventName);
  const GameEventReaction* found = FindReaction(eventName);
  if (!found) return;
  GameEventReaction reaction = *found;  // a reaction may load other navigation
  // Hiding comes before showing: a view named in both lists gets Hide and then Show, so Show has
  // the last word.
  for (auto& v : reaction.hide) {
    auto [category, name] = SplitView(v);
    Views::Hide(category, name);
  }
  for (auto& v : reaction.show) {
    auto [category, name] = SplitView(v);
    Views::Show(category, name);
  }
}

bool GameEvents::LoadNavigationJson(std::string_view text) {
  auto navigation = json::Deserialize<NavigationRecord>(text);
  if (!navigation) {
    engine::Debug::LogError("Navigation could not be read: " + navigation.Error());
    return false;
  }
  // An event that already has a reaction gets both lists replaced, not merged: new data with only
  // "show" drops the old "hide" entries. Reactions to other events stay.
  for (auto& [name, r] : navigation->gameEvents) SetReaction(name, {std::move(r.hide), std::move(r.show)});
  return true;
}

bool GameEvents::LoadNavigationFile(const std::string& path) {
  std::string text;
  if (!ReadFile(path, text)) {
    engine::Debug::LogError("Navigation file '" + path + "' could not be opened");
    return false;
  }
  return LoadNavigationJson(text);
}

void GameEvents::SetReaction(const std::string& eventName, GameEventReaction reaction) {
  detail::state().navigation[eventName] = std::move(reaction);
}

// As with PopupDatabase::Find, the pointer leads into the map and ClearNavigation invalidates it;
// Send copies the reaction before acting on it.
const GameEventReaction* GameEvents::FindReaction(const std::string& eventName) {
  auto& m = detail::state().navigation;
  auto it = m.find(eventName);
  return it == m.end() ? nullptr : &it->second;
}

void GameEvents::ClearNavigation() { detail::state().navigation.clear(); }

// ---------------------------------------------------------------- content

bool LoadContentFolder(const std::string& folder) {
  // Both files are optional: a folder with neither returns true. Only a file that opens but cannot
  // be read as its data makes the result false.
  bool ok = true;
  std::string text;
  // The load stands to the left of &&, so it runs whatever ok holds; with the order turned round,
  // a failed popup file would keep the navigation from loading.
  if (ReadFile(folder + "/popups.json", text)) ok = PopupDatabase::LoadJson(text) && ok;
  if (ReadFile(folder + "/navigation.json", text)) ok = GameEvents::LoadNavigationJson(text) && ok;
  return ok;
}

}  // namespace ui

namespace ui {

namespace {

// The reference is here for its initialiser, which registers the component during static
// initialisation. The strings are lookup names, separate from the C++ members, so renaming a
// member need not change them.
const engine::ComponentType& kUIView = engine::RegisterComponent<UIView>("UIView")
                                           .Field("viewCategory", &UIView::viewCategory)
                                           .Field("viewName", &UIView::viewName)
                                           .Field("startHidden", &UIView::startHidden)
                                           .Field("showDuration", &UIView::showDuration)
                                           .Field("hideDuration", &UIView::hideDuration)
                                           .Field("disableGameObjectWhenHidden", &UIView::disableGameObjectWhenHidden)
                                           .Operation("Show", &UIView::Show)
                                           .Operation("Hide", &UIView::Hide);

const engine::ComponentType& kGameEventSender =
    engine::RegisterComponent<GameEventSender>("GameEventSender").Operation("Send", &GameEventSender::Send);

}  // namespace

}  // namespace ui

namespace ui {

namespace {

// The auto-hide delay and the click flags are not registered as fields; UIPopup::FromContent sets
// the delay from the database. The labels, images and buttons are registered, which lets a content
// template supply the slots that GetPopup otherwise builds in code.
const engine::ComponentType& kUIPopup = engine::RegisterComponent<UIPopup>("UIPopup")
                                            .Field("popupName", &UIPopup::popupName)
                                            .Field("showDuration", &UIPopup::showDuration)
                                            .Field("hideDuration", &UIPopup::hideDuration)
                                            .Field("destroyAfterHide", &UIPopup::destroyAfterHide)
                                            .Field("labels", &UIPopup::labels)
                                            .Field("images", &UIPopup::images)
                                            .Field("buttons", &UIPopup::buttons)
                                            .Operation("Show", &UIPopup::Show)
                                            .Operation("Hide", &UIPopup::Hide);

}  // namespace

}  // namespace ui

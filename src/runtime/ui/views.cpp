#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/process_state.h"
#include "platform/engine/scene.h"
#include "runtime/ui/ui_state.h"

namespace ui {

namespace detail {
State& state() { return engine::ProcessState::Of<State>(); }
}  // namespace detail

namespace {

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
  auto slash = path.find('/');
  if (slash == std::string::npos) return {std::string(), path};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

std::vector<std::string> StringsOrCount(const nlohmann::json& j, const char* key) {
  std::vector<std::string> out;
  if (!j.contains(key)) return out;
  const auto& v = j.at(key);
  if (v.is_number_unsigned())
    out.resize(v.get<size_t>());
  else
    out = v.get<std::vector<std::string>>();
  return out;
}

}  // namespace

// ---------------------------------------------------------------- popup database

bool PopupDatabase::LoadJson(std::string_view json) {
  std::vector<PopupTemplate> parsed;
  try {
    auto root = nlohmann::json::parse(json);
    for (const auto& p : root.at("popups")) {
      PopupTemplate t;
      t.name = p.at("name").get<std::string>();
      if (t.name.empty()) throw std::invalid_argument("a popup without a name");
      t.labels = StringsOrCount(p, "labels");
      t.images = StringsOrCount(p, "images");
      t.autoHideDelay = p.value("autoHideDelay", t.autoHideDelay);
      t.showDuration = p.value("showDuration", t.showDuration);
      t.hideDuration = p.value("hideDuration", t.hideDuration);
      if (p.contains("buttons"))
        for (const auto& b : p.at("buttons")) {
          PopupButtonTemplate bt;
          bt.name = b.at("name").get<std::string>();
          bt.text = b.value("text", std::string());
          bt.hide = b.value("hide", true);
          bt.gameEvent = b.value("gameEvent", std::string());
          t.buttons.push_back(std::move(bt));
        }
      parsed.push_back(std::move(t));
    }
  } catch (const std::exception& e) {
    engine::Debug::LogError(std::string("Popup database could not be read: ") + e.what());
    return false;
  }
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

std::vector<UIView*> Views::Find(const std::string& category, const std::string& name) {
  std::vector<UIView*> out;
  for (engine::Scene* scene : engine::SceneManager::loadedScenes())
    for (auto& root : scene->rootObjects())
      for (UIView* v : root->GetComponentsInChildren<UIView>(true))
        if (v->viewCategory == category && v->viewName == name) out.push_back(v);
  return out;
}

void Views::Show(const std::string& category, const std::string& name, bool instant) {
  auto views = Find(category, name);
  if (views.empty()) engine::Debug::LogWarning("View '" + category + "/" + name + "' not found");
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
  Sent().Invoke(eventName);
  const GameEventReaction* found = FindReaction(eventName);
  if (!found) return;
  GameEventReaction reaction = *found;  // a reaction may load other navigation
  for (auto& v : reaction.hide) {
    auto [category, name] = SplitView(v);
    Views::Hide(category, name);
  }
  for (auto& v : reaction.show) {
    auto [category, name] = SplitView(v);
    Views::Show(category, name);
  }
}

bool GameEvents::LoadNavigationJson(std::string_view json) {
  std::map<std::string, GameEventReaction> parsed;
  try {
    auto root = nlohmann::json::parse(json);
    for (const auto& [name, r] : root.at("gameEvents").items()) {
      GameEventReaction reaction;
      reaction.hide = r.value("hide", std::vector<std::string>{});
      reaction.show = r.value("show", std::vector<std::string>{});
      parsed[name] = std::move(reaction);
    }
  } catch (const std::exception& e) {
    engine::Debug::LogError(std::string("Navigation could not be read: ") + e.what());
    return false;
  }
  for (auto& [name, r] : parsed) SetReaction(name, std::move(r));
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

const GameEventReaction* GameEvents::FindReaction(const std::string& eventName) {
  auto& m = detail::state().navigation;
  auto it = m.find(eventName);
  return it == m.end() ? nullptr : &it->second;
}

void GameEvents::ClearNavigation() { detail::state().navigation.clear(); }

// ---------------------------------------------------------------- content

bool LoadContentFolder(const std::string& folder) {
  bool ok = true;
  std::string text;
  if (ReadFile(folder + "/popups.json", text)) ok = PopupDatabase::LoadJson(text) && ok;
  if (ReadFile(folder + "/navigation.json", text)) ok = GameEvents::LoadNavigationJson(text) && ok;
  return ok;
}

}  // namespace ui

namespace ui {

namespace {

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

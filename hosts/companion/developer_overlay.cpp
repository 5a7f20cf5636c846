/*
 * Builds a Dear ImGui panel afresh on each visible frame from the loaded scenes, the trace and the
 * engine's reachability. Handle passes events to ImGui before Draw builds the widgets that react
 * to them. Typed commands are parsed and queued on the host's runner, and their errors share one
 * message list with the failures the runner reports. The ImGui context lives as long as the
 * overlay object, visible or not.
 */
#include "hosts/companion/developer_overlay.h"

#include <cxxabi.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <typeinfo>

#include "hosts/companion/scenario.h"
#include "hosts/companion/trace.h"
#include "platform/engine.h"
#include "platform/screen_rects.h"

namespace companion {

namespace {

constexpr size_t kShownRecords = 60;
constexpr size_t kShownMessages = 8;

// The demangled buffer comes from malloc, hence std::free as its deleter; the text is copied into
// the returned string before the buffer goes. A name that cannot be demangled is shown raw.
std::string TypeName(const engine::Component& c) {
  const char* mangled = typeid(c).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && name ? name.get() : mangled;
}

void ObjectNode(const engine::GameObject& go) {
  const bool leaf = go.childCount() == 0;
  ImGui::PushStyleColor(ImGuiCol_Text, go.activeInHierarchy() ? ImVec4(1, 1, 1, 1) : ImVec4(0.55f, 0.55f, 0.55f, 1));
  // The object's address is the node's ID, so siblings with the same name open and close
  // separately. A leaf counts as open, so its rect and components show without a click.
  const bool open = ImGui::TreeNodeEx(&go, leaf ? ImGuiTreeNodeFlags_Leaf : 0, "%s", go.name().c_str());
  ImGui::PopStyleColor();
  if (!open) return;
  const engine::Rect r = ui::ScreenRectOf(go);
  ImGui::TextDisabled("rect %.0f,%.0f %.0fx%.0f%s", r.x, r.y, r.width, r.height, go.activeSelf() ? "" : "  (inactive)");
  for (auto* c : go.GetComponents<engine::Component>())
    ImGui::BulletText("%s%s", TypeName(*c).c_str(), c->enabled() ? "" : " (disabled)");
  for (auto& child : go.children()) ObjectNode(*child);
  ImGui::TreePop();
}

}  // namespace

DeveloperOverlay::DeveloperOverlay(SDL_Window* window, SDL_Renderer* renderer, HostContext& host) : _host(host) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // nothing written beside the application
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForSDLRenderer(window);
  ImGui_ImplSDLRenderer_Init(renderer);
  // The earlier handler is kept and called after the failure is noted, so whoever listened before
  // still hears it.
  _previousOnFailure = host.runner.onFailure;
  host.runner.onFailure = [this](const std::string& why) {
    _messages.push_back("! " + why);
    if (_previousOnFailure) _previousOnFailure(why);
  };
}

DeveloperOverlay::~DeveloperOverlay() {
  // The installed handler captures this overlay, so it must be gone before the members are. The
  // backends then shut down before the context they live in.
  _host.runner.onFailure = _previousOnFailure;
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

// While hidden, ImGui sees no events and the application gets them. While visible, ImGui takes the
// event before its capture flags are read; other kinds, such as window events, reach both.
bool DeveloperOverlay::Handle(const SDL_Event& e) {
  if (!_visible) return false;
  ImGui_ImplSDL2_ProcessEvent(&e);
  const ImGuiIO& io = ImGui::GetIO();
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_MOUSEMOTION: return io.WantCaptureMouse;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT: return io.WantCaptureKeyboard;
    default: return false;
  }
}

void DeveloperOverlay::SceneTree() {
  for (engine::Scene* scene : engine::SceneManager::loadedScenes()) {
    if (!ImGui::TreeNode(scene, "scene %s", scene->name().c_str())) continue;
    for (auto& root : scene->rootObjects()) ObjectNode(*root);
    ImGui::TreePop();
  }
}

void DeveloperOverlay::TraceRecords() {
  const auto& records = _host.trace.records();
  // With 75 records this starts at index 15 and shows 15 to 74; the comparison keeps the unsigned
  // subtraction from wrapping when there are fewer than 60.
  const size_t from = records.size() > kShownRecords ? records.size() - kShownRecords : 0;
  ImGui::BeginChild("records", ImVec2(0, 220), true, ImGuiWindowFlags_HorizontalScrollbar);
  for (size_t i = from; i < records.size(); ++i) ImGui::TextUnformatted(records[i].dump().c_str());
  // Follows new records while the list is at its bottom; a tester who has scrolled up stays where
  // they are.
  if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
  ImGui::EndChild();
}

void DeveloperOverlay::Settings() {
  // The trace's records of each change, already redacted: the latest per key.
  std::map<std::string, std::string> latest;
  for (const auto& r : _host.trace.records())
    if (r.value("kind", "") == "prefs") {
      const std::string key = r.value("key", "");
      // Later records overwrite earlier ones; one without a value marks a deletion, so the key
      // stays listed.
      latest[key] = r.contains("value") ? r["value"].dump() : "(deleted)";
    }
  if (latest.empty()) ImGui::TextDisabled("nothing stored during this run");
  for (auto& [key, value] : latest) ImGui::Text("%s = %s", key.c_str(), value.c_str());
}

void DeveloperOverlay::Commands() {
  bool reachable = engine::Application::internetReachability() != engine::NetworkReachability::NotReachable;
  if (ImGui::Checkbox("internet reachable", &reachable))
    engine::Application::SetInternetReachability(reachable ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                                           : engine::NetworkReachability::NotReachable);
  if (ImGui::InputText("command", _command, sizeof _command, ImGuiInputTextFlags_EnterReturnsTrue)) {
    std::string error;
    auto c = ParseLine(_command, 0, error);
    if (!error.empty())
      _messages.push_back(error);
    else if (c) {
      _host.runner.Add(std::move(*c));
      _messages.push_back(std::string("> ") + _command);
    }
    _command[0] = 0;
    // Enter takes the focus from the field; -1 gives it back to the widget just submitted, ready
    // for the next command.
    ImGui::SetKeyboardFocusHere(-1);
  }
  while (_messages.size() > kShownMessages) _messages.pop_front();
  for (auto& m : _messages) ImGui::TextUnformatted(m.c_str());
}

void DeveloperOverlay::Draw() {
  if (!_visible) return;
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(520, 700), ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Developer (F1)")) {
    if (ImGui::CollapsingHeader("Scene tree")) SceneTree();
    if (ImGui::CollapsingHeader("Trace", ImGuiTreeNodeFlags_DefaultOpen)) TraceRecords();
    if (ImGui::CollapsingHeader("Stored settings")) Settings();
    if (ImGui::CollapsingHeader("Reachability and commands", ImGuiTreeNodeFlags_DefaultOpen)) Commands();
  }
  // ImGui needs End even when Begin returns false for a collapsed window.
  ImGui::End();
  ImGui::Render();
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace companion

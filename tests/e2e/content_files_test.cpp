// The application's design-time content as the host links it: every packaged file loads, the
// scenes (packaged and downloadable) hold the objects scenarios act on, and every component type of the application's
// modules is registered (a type the linker dropped would leave content unable to name it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "TesmarGroup.PrefabScenes.ViewListeners/view_listener_controller.h"
#include "TesmarGroup.PrefabScenes/prefab_scene_manager.h"
#include "app/games/downloader_list_of_games.h"
#include "app/ui/bottom_menu.h"
#include "platform/engine.h"
#include "platform/engine/component_registry.h"
#include "platform/ui_views.h"
#include "runtime/content/content_loader.h"
#include "tests/support/world/test_world.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = COMPANION_SOURCE_DIR;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every scene and template file of a folder checked, the templates registered (scenes place
// them); the scenes built (not loaded, so nothing starts) under `holder`, and, when `instances` is
// given, one instance of every template under it (named as its instances are: the last part of
// its path).
void BuildScenes(const fs::path& folder, engine::GameObject* holder, engine::GameObject* instances = nullptr) {
  runtime::FolderAssets assets(folder.string());
  std::vector<fs::path> scenes, templates;
  for (auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".scene.json")) scenes.push_back(entry.path());
    if (name.ends_with(".template.json")) templates.push_back(entry.path());
  }
  // A template may place another one: each round loads those whose templates are loaded.
  for (bool progress = true; progress && !templates.empty();) {
    progress = false;
    std::vector<fs::path> waiting;
    for (const fs::path& path : templates) {
      auto loaded = runtime::LoadTemplateFile(path.filename().string(), ReadText(path), &assets);
      if (!loaded) {
        waiting.push_back(path);
        continue;
      }
      progress = true;
      if (instances) engine::Resources::Instantiate(*loaded, instances);
    }
    templates = std::move(waiting);
  }
  for (const fs::path& path : templates) {
    auto loaded = runtime::LoadTemplateFile(path.filename().string(), ReadText(path), &assets);
    EXPECT_TRUE(loaded) << loaded.Error();
    if (loaded && instances) engine::Resources::Instantiate(*loaded, instances);
  }
  for (const fs::path& path : scenes) {
    auto file = runtime::ReadContentFile(path.filename().string(), ReadText(path), &assets);
    EXPECT_TRUE(file) << file.Error();
    if (!file) continue;
    json::Status uses = runtime::CheckTemplateUses(path.filename().string(), *file);
    EXPECT_TRUE(uses) << uses.Error();
    file->BuildUnder(*engine::GameObject::Create(file->name, holder));
  }
}

// The object at `path` in the built scenes; a part of the path that names no object there may
// be an element a list makes at run time from a template ("GameElement" or "GameElement_3"),
// and the rest of the path is then looked up in that template.
engine::GameObject* FindInContent(const engine::GameObject* scenes, const engine::GameObject* templates,
                                  const std::string& path) {
  for (auto& scene : scenes->children())
    if (auto* go = scene->Find(path)) return go;
  for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string rest = path.substr(slash + 1);
    std::string element = rest.substr(0, rest.find('/'));
    if (const auto place = element.find('_'); place != std::string::npos) element.resize(place);
    const engine::GameObject* root = templates->Find(element);
    if (!root) continue;
    const bool parentExists = [&] {
      for (auto& scene : scenes->children())
        if (scene->Find(path.substr(0, slash))) return true;
      return false;
    }();
    if (!parentExists) continue;
    if (rest.find('/') == std::string::npos) return const_cast<engine::GameObject*>(root);
    if (auto* found = root->Find(rest.substr(rest.find('/') + 1))) return found;
  }
  return nullptr;
}

TEST(ContentFiles, EveryPackagedFileLoadsAndTheScenesHoldWhatScenariosUse) {
  testkit::TestWorld world;
  json::Status loaded = runtime::LoadPackagedContent((kSource / "content").string());
  ASSERT_TRUE(loaded) << loaded.Error();
  EXPECT_TRUE(engine::SceneManager::HasScene("Loading"));
  EXPECT_NE(ui::PopupDatabase::Find("TextOkeyPopup"), nullptr);

  world.LoadEmptyScene("Check");
  // The packaged scenes, and those of the downloadable bundles' source folders.
  engine::GameObject* scenes = engine::GameObject::Create("Scenes");
  scenes->SetActive(false);
  BuildScenes(kSource / "content", scenes);
  engine::GameObject* templates = engine::GameObject::Create("Templates");
  templates->SetActive(false);
  for (auto& bundle : fs::directory_iterator(kSource / "devserver/seed/bundles"))
    BuildScenes(bundle.path(), scenes, templates);
  EXPECT_NE(scenes->Find("Loading"), nullptr);
  EXPECT_NE(scenes->Find("Main"), nullptr);
  // The template-scene catalogue reads, and every view a listener waits for is a view of the content.
  EXPECT_NE(PrefabSceneManager::Instance(), nullptr);
  std::set<std::string> views;
  for (auto* view : scenes->GetComponentsInChildren<ui::UIView>(true))
    views.insert(view->viewCategory + "/" + view->viewName);
  size_t listeners = 0;
  for (auto* controller : scenes->GetComponentsInChildren<TesmarGroup::PrefabScenes::ViewListenerController>(true))
    for (auto& listener : controller->listeners) {
      ++listeners;
      EXPECT_TRUE(views.count(listener.ToString())) << listener.ToString() << " is no view of the content";
    }
  EXPECT_GE(listeners, 6u);
  // The bottom menu's five buttons each light up for a view of the content.
  const auto buttons = scenes->GetComponentsInChildren<BottomMenuButton>(true);
  EXPECT_EQ(buttons.size(), 5u);
  for (auto* button : buttons)
    for (auto& view : button->listeners) EXPECT_TRUE(views.count(view.ToString())) << view.ToString();

  // The paths that scenario scripts and end-to-end tests press and type into.
  static const std::regex command(R"((press|type) (Canvas/[A-Za-z0-9_/]+))");
  std::set<std::pair<std::string, std::string>> used;
  for (const char* folder : {"tests/e2e", "scripts"})
    for (auto& entry : fs::recursive_directory_iterator(kSource / folder)) {
      if (!entry.is_regular_file()) continue;
      const std::string text = ReadText(entry.path());
      for (std::sregex_iterator it(text.begin(), text.end(), command), end; it != end; ++it)
        used.emplace((*it)[1], (*it)[2]);
    }
  ASSERT_FALSE(used.empty());
  // A path into a list element (LIST/CODE/REST) names REST in the list's element template.
  std::vector<engine::GameObject*> elements;
  for (auto* list : scenes->GetComponentsInChildren<TesmarGroup::GameModule::DownloaderListOfGames>(true)) {
    engine::GameObject* parent = list->contentParent ? list->contentParent.Get() : list->gameObject();
    engine::TemplatePtr element = engine::Resources::Load(list->prefab);
    ASSERT_TRUE(element) << list->prefab;
    engine::GameObject* made = element->Instantiate(parent, false);
    made->set_name("OstrelRunner");  // elements take their game's code as their name
    elements.push_back(made);
  }
  for (auto& [verb, path] : used) {
    engine::GameObject* go = FindInContent(scenes, templates, path);
    ASSERT_NE(go, nullptr) << path;
    if (verb == "type")
      EXPECT_NE(go->GetComponent<engine::InputField>(), nullptr) << path;
    else
      EXPECT_TRUE(go->GetComponent<engine::Button>() || go->GetComponent<engine::Toggle>()) << path;
  }

  // Every input field shows a Russian hint.
  for (auto* field : scenes->GetComponentsInChildren<engine::InputField>(true)) {
    engine::GameObject* hint = field->gameObject()->Find("Placeholder");
    ASSERT_NE(hint, nullptr) << field->gameObject()->path();
    const std::string text = hint->GetComponent<engine::Text>()->text;
    const bool cyrillic = text.find('\xD0') != std::string::npos || text.find('\xD1') != std::string::npos;
    const bool latin =
        std::any_of(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
    EXPECT_TRUE(cyrillic && !latin) << field->gameObject()->path() << ": " << text;
  }
}

// The pictures of list elements and detail views keep their shape: a preview, a toy or a cover
// drawn stretched to its rect looks broken. The database popups' pictures are packaged ones.
TEST(ContentFiles, ListAndDetailPicturesKeepTheirShapeAndPopupPicturesArePackaged) {
  testkit::TestWorld world;
  json::Status loaded = runtime::LoadPackagedContent((kSource / "content").string());
  ASSERT_TRUE(loaded) << loaded.Error();
  world.LoadEmptyScene("Check");
  engine::GameObject* scenes = engine::GameObject::Create("Scenes");
  scenes->SetActive(false);
  BuildScenes(kSource / "devserver/seed/bundles/main", scenes);

  struct Picture {
    const char* templatePath;
    const char* object;
  };
  static constexpr Picture kPictures[] = {{"Collections/CollectionElement", "Preview"},
                                          {"Collections/CollectionElement", "Icon"},
                                          {"Collections/CollectionOpenElement", "Preview"},
                                          {"Collections/TaleCollectionElement", "Preview"},
                                          {"Collections/ToyCollectionElement", "Preview"},
                                          {"Missions/MissionElement", "Preview"},
                                          {"Games/GameElement", "Picture"},
                                          {"Tales/TaleEntry", "Preview"},
                                          {"Views/CollectionItem", "Preview"},
                                          {"Views/TaleInfo", "Picture"},
                                          {"Views/ToyInfo", "Toy"},
                                          {"Views/ToyInfo", "Extra"},
                                          {"Views/TaleCollection", "AudioTales/BigPlayer/Cover"},
                                          {"Views/Profile", "Avatar"},
                                          {"Views/AvatarChoice", "Preview"},
                                          {"Popups/MissionInfo", "Container/Picture"},
                                          {"Popups/MissionWin", "Container/Picture"}};
  engine::GameObject* holder = engine::GameObject::Create("Instances");
  holder->SetActive(false);
  for (const Picture& p : kPictures) {
    SCOPED_TRACE(std::string(p.templatePath) + " " + p.object);
    engine::TemplatePtr t = engine::Resources::Load(p.templatePath);
    ASSERT_TRUE(t);
    engine::GameObject* made = t->Instantiate(holder, false);
    engine::GameObject* go = made->Find(p.object);
    ASSERT_NE(go, nullptr);
    auto* image = go->GetComponent<engine::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->preserveAspect);
  }

  size_t pictures = 0;
  for (const std::string& name : ui::PopupDatabase::names()) {
    const ui::PopupTemplate* popup = ui::PopupDatabase::Find(name);
    ASSERT_NE(popup, nullptr) << name;
    for (const std::string& path : popup->images) {
      ++pictures;
      EXPECT_NE(engine::Resources::LoadSprite(path), nullptr) << name << ": " << path << " is no packaged picture";
    }
  }
  EXPECT_GT(pictures, 0u) << "\"OpenToy\" has a picture";
}

// A button's caption that the content placed itself is drawn as its alignment says (only an
// unplaced one is centred for it): each says where it sits, never the upper-left default.
TEST(ContentFiles, EveryPlacedButtonCaptionIsAligned) {
  testkit::TestWorld world;
  ASSERT_TRUE(runtime::LoadPackagedContent((kSource / "content").string()));
  world.LoadEmptyScene("Check");
  engine::GameObject* scenes = engine::GameObject::Create("Scenes");
  scenes->SetActive(false);
  engine::GameObject* templates = engine::GameObject::Create("Templates");
  templates->SetActive(false);
  BuildScenes(kSource / "content", scenes, templates);
  for (auto& bundle : fs::directory_iterator(kSource / "devserver/seed/bundles"))
    BuildScenes(bundle.path(), scenes, templates);
  size_t captions = 0;
  for (engine::GameObject* root : {scenes, templates})
    for (auto* text : root->GetComponentsInChildren<engine::Text>(true)) {
      const engine::GameObject* go = text->gameObject();
      if (!go->parent() || !go->parent()->GetComponent<engine::Button>() || !go->GetComponent<engine::RectTransform>())
        continue;
      ++captions;
      EXPECT_NE(text->alignment, engine::TextAnchor::UpperLeft) << go->path() << ": \"" << text->text << "\"";
    }
  EXPECT_GT(captions, 20u);
}

// Every popup of the database dims what is behind it and shows its parts on a panel: a template
// popup as the database builds its own, an "Overlay" under a "Container" that holds the rest.
TEST(ContentFiles, EveryPopupTemplateHasAnOverlayAndAPanel) {
  testkit::TestWorld world;
  ASSERT_TRUE(runtime::LoadPackagedContent((kSource / "content").string()));
  world.LoadEmptyScene("Check");
  engine::GameObject* holder = engine::GameObject::Create("Instances");
  holder->SetActive(false);
  size_t templates = 0;
  for (const std::string& name : ui::PopupDatabase::names()) {
    const ui::PopupTemplate* popup = ui::PopupDatabase::Find(name);
    if (!popup || popup->content.empty()) continue;
    SCOPED_TRACE(name);
    ++templates;
    engine::TemplatePtr t = engine::Resources::Load(popup->content);
    ASSERT_TRUE(t);
    engine::GameObject* made = t->Instantiate(holder, false);
    std::vector<std::string> children;
    for (auto& child : made->children()) children.push_back(child->name());
    EXPECT_EQ(children, (std::vector<std::string>{"Overlay", "Container"}));
  }
  EXPECT_GE(templates, 3u);
}

// Classes of the application's modules that are components: derived from engine::Component,
// a singleton base or another component class of the modules. Class templates (the generic
// list bases) are bases only: their concrete classes are what content names.
std::set<std::string> ApplicationComponentClasses() {
  static const std::regex declaration(R"((template\s*<[^;{]*>\s*)?class\s+(\w+)\s*(?:final\s*)?:\s*public\s+([\w:]+))");
  std::map<std::string, std::string> bases;
  std::set<std::string> templates;
  std::vector<fs::path> folders = {kSource / "src/app"};
  for (auto& entry : fs::directory_iterator(kSource / "src"))
    if (entry.path().filename().string().rfind("TesmarGroup.", 0) == 0) folders.push_back(entry.path());
  for (const fs::path& folder : folders) {
    for (auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.path().extension() != ".h") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string s = text.str();
      for (std::sregex_iterator it(s.begin(), s.end(), declaration), end; it != end; ++it) {
        bases[(*it)[2]] = (*it)[3];
        if ((*it)[1].matched) templates.insert((*it)[2]);
      }
    }
  }
  std::set<std::string> components;
  auto isComponent = [&](const std::string& name, auto& self, int depth) -> bool {
    if (depth > 8) return false;
    auto it = bases.find(name);
    if (it == bases.end()) return false;
    const std::string& base = it->second;
    if (base == "engine::Component" || base.find("Singleton") != std::string::npos) return true;
    const std::string last = base.substr(base.rfind(':') == std::string::npos ? 0 : base.rfind(':') + 1);
    return self(last, self, depth + 1);
  };
  for (auto& [name, base] : bases)
    if (name != "SingletonBase" && name != "Singleton" && !templates.count(name) && isComponent(name, isComponent, 0))
      components.insert(name);
  return components;
}

TEST(ContentFiles, EveryApplicationComponentIsRegisteredInTheHostBuild) {
  std::set<std::string> registered;
  for (const std::string& name : engine::ComponentTypes::names())
    registered.insert(name.substr(name.rfind('.') == std::string::npos ? 0 : name.rfind('.') + 1));
  const std::set<std::string> classes = ApplicationComponentClasses();
  ASSERT_GT(classes.size(), 20u) << "the source scan found too few classes to be right";
  for (const std::string& name : classes) EXPECT_TRUE(registered.count(name)) << name << " is not registered";
}

}  // namespace

#include "runtime/content/content_loader.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/ui_views.h"
#include "runtime/json/dom_element.h"
#include "runtime/web/image_decoder.h"

namespace fs = std::filesystem;

namespace runtime {

namespace {

namespace dom = simdjson::dom;

// A fault at a JSON pointer of the file being read.
struct FileFault {
  std::string pointer;
  std::string message;
};

std::string Escape(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

// A component of the file; its checked fields are setters[firstSetter, firstSetter + setterCount).
struct ComponentEntry {
  const engine::ComponentType* type = nullptr;
  uint32_t firstSetter = 0;
  uint32_t setterCount = 0;
};

struct ObjectEntry {
  std::string name;
  int parent = -1;
  int place = 0;  // among its parent's children, or the scene's objects
  bool active = true;
  int layer = 0;
  std::string tag;
  engine::Vector3 position;
  engine::Quaternion rotation;
  engine::Vector3 scale{1, 1, 1};
  uint32_t firstComponent = 0;  // its components are components[firstComponent, + componentCount)
  uint32_t componentCount = 0;
  // Views into the parsed document, for as long as the file is being read.
  dom::array componentsJson;
  bool hasComponents = false;
  dom::object rectJson;  // the object's rect values, read as its RectTransform
  bool hasRect = false;
  std::string templatePath;  // an instance of this template stands here
  uint64_t pathHash = 0;     // of its path, see ContentTree::Find
};

// PNG's signature and header chunk give the picture's size.
std::optional<std::pair<int, int>> PngSize(const std::string& bytes) {
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() < 24 ||
      !std::equal(signature, signature + 8, reinterpret_cast<const unsigned char*>(bytes.data())) ||
      bytes.compare(12, 4, "IHDR") != 0)
    return std::nullopt;
  auto be32 = [&](size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
  };
  const uint32_t w = be32(16), h = be32(20);
  if (w == 0 || h == 0 || w > 16384 || h > 16384) return std::nullopt;
  return std::pair<int, int>(static_cast<int>(w), static_cast<int>(h));
}

// The names the field readers give the kinds of values.
std::string KindName(dom::element v) {
  switch (v.type()) {
    case dom::element_type::NULL_VALUE: return "null";
    case dom::element_type::BOOL: return "a bool";
    case dom::element_type::STRING: return "a text";
    case dom::element_type::ARRAY: return "a list";
    case dom::element_type::OBJECT: return "an object";
    case dom::element_type::DOUBLE: return "a number";
    default: return "an integer";
  }
}

// One parser per thread: its buffers serve the next file.
dom::parser& Parser() {
  thread_local dom::parser parser;
  return parser;
}

// Parses `bytes` with this thread's parser. simdjson reads a little past the end of its input:
// the bytes go to a padded buffer that, like the parser, serves the next file, instead of one
// made and freed per file.
simdjson::simdjson_result<dom::element> ParseDocument(std::string_view bytes) {
  thread_local std::unique_ptr<char[]> padded;
  thread_local size_t capacity = 0;
  if (capacity < bytes.size() + simdjson::SIMDJSON_PADDING) {
    capacity = std::max(bytes.size() + simdjson::SIMDJSON_PADDING, 2 * capacity);
    padded = std::make_unique_for_overwrite<char[]>(capacity);
  }
  std::copy(bytes.begin(), bytes.end(), padded.get());
  std::fill_n(padded.get() + bytes.size(), simdjson::SIMDJSON_PADDING, '\0');
  return Parser().parse(padded.get(), bytes.size(), false);
}

// Paths are hashed as they are spelled ("Panel/Button"): FNV-1a, which continues from a parent's
// hash, so that no object's path is ever spelled out to be found.
constexpr uint64_t kPathHashStart = 14695981039346656037ull;
uint64_t HashMore(uint64_t hash, std::string_view text) {
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

}  // namespace

class ContentTree {
 public:
  std::vector<ObjectEntry> objects;
  std::vector<ComponentEntry> components;
  std::vector<engine::FieldSetter> setters;
  bool isTemplate = false;

  // A copy of `text` that lasts as long as the tree: texts of the file's values, kept together.
  std::string_view Keep(std::string_view text) {
    if (text.size() > _textRoom) {
      const size_t size = std::max(text.size(), kTextBlock);
      _textBlocks.push_back(std::make_unique_for_overwrite<char[]>(size));
      _textNext = _textBlocks.back().get();
      _textRoom = size;
    }
    char* kept = _textNext;
    std::copy(text.begin(), text.end(), kept);
    _textNext += text.size();
    _textRoom -= text.size();
    return {kept, text.size()};
  }
  std::vector<ContentFile::TemplateUse> templateUses;

  bool IsTemplateRoot(int object) const { return isTemplate && object == 0; }
  // The object its path continues from, or -1 when its path is its name alone.
  int PathParent(int object) const {
    const int parent = objects[object].parent;
    return parent < 0 || IsTemplateRoot(parent) ? -1 : parent;
  }
  // From a scene root, or from a template's root ("" for the root itself).
  std::string PathOf(int object) const {
    if (IsTemplateRoot(object)) return "";
    const int parent = PathParent(object);
    return parent < 0 ? objects[object].name : PathOf(parent) + "/" + objects[object].name;
  }
  // The JSON pointer of the object at `place` under `parent`.
  std::string PointerAt(int parent, int place) const {
    if (parent < 0) return isTemplate ? "/root" : "/objects/" + std::to_string(place);
    return PointerOf(parent) + "/children/" + std::to_string(place);
  }
  std::string PointerOf(int object) const { return PointerAt(objects[object].parent, objects[object].place); }

  // Each object's path hash, and a table of the first object of each path, once every object
  // is collected.
  void IndexPaths() {
    for (size_t i = 0; i < objects.size(); ++i) {
      const int object = static_cast<int>(i);
      const int parent = PathParent(object);
      objects[i].pathHash = IsTemplateRoot(object) ? kPathHashStart
                            : parent < 0           ? HashMore(kPathHashStart, objects[i].name)
                                                   : HashMore(HashMore(objects[parent].pathHash, "/"), objects[i].name);
    }
    size_t capacity = 16;
    while (capacity < objects.size() * 2) capacity *= 2;
    _slots.assign(capacity, -1);
    for (size_t i = 0; i < objects.size(); ++i) {
      for (size_t slot = objects[i].pathHash & (capacity - 1);; slot = (slot + 1) & (capacity - 1)) {
        const int held = _slots[slot];
        if (held < 0) {
          _slots[slot] = static_cast<int>(i);
          break;
        }
        if (objects[held].pathHash == objects[i].pathHash && SamePath(held, static_cast<int>(i))) break;
      }
    }
  }
  // The first object whose path is `path`, or -1.
  int Find(std::string_view path) const {
    if (_slots.empty()) return -1;
    const uint64_t hash = HashMore(kPathHashStart, path);
    const size_t mask = _slots.size() - 1;
    for (size_t slot = hash & mask; _slots[slot] >= 0; slot = (slot + 1) & mask) {
      const int held = _slots[slot];
      if (objects[held].pathHash == hash && PathIs(held, path)) return held;
    }
    return -1;
  }

 private:
  bool PathIs(int object, std::string_view path) const {
    if (IsTemplateRoot(object)) return path.empty();
    const std::string_view name = objects[object].name;
    const int parent = PathParent(object);
    if (parent < 0) return path == name;
    if (path.size() < name.size() + 1 || !path.ends_with(name) || path[path.size() - name.size() - 1] != '/')
      return false;
    return PathIs(parent, path.substr(0, path.size() - name.size() - 1));
  }
  bool SamePath(int a, int b) const {
    if (a == b) return true;
    if (IsTemplateRoot(a) || IsTemplateRoot(b)) return IsTemplateRoot(a) && IsTemplateRoot(b);
    const int pa = PathParent(a), pb = PathParent(b);
    if (objects[a].name != objects[b].name || (pa < 0) != (pb < 0)) return false;
    return pa < 0 || SamePath(pa, pb);
  }

  std::vector<int> _slots;  // object indices by path hash, open addressing; -1 is free
  static constexpr size_t kTextBlock = 16 * 1024;
  std::vector<std::unique_ptr<char[]>> _textBlocks;
  char* _textNext = nullptr;
  size_t _textRoom = 0;
};

namespace {

class Scope final : public engine::FieldScope {
 public:
  Scope(ContentTree& tree, const AssetSource* assets) : _tree(tree), _assets(assets) {}
  int FindObject(std::string_view path) const override { return _tree.Find(path); }
  int FindComponent(int object, const std::function<bool(const engine::ComponentType&)>& accepts) const override {
    if (object < 0 || object >= static_cast<int>(_tree.objects.size())) return -1;
    const ObjectEntry& o = _tree.objects[object];
    for (uint32_t i = 0; i < o.componentCount; ++i)
      if (accepts(*_tree.components[o.firstComponent + i].type)) return static_cast<int>(i);
    return -1;
  }
  engine::SpritePtr FindSprite(std::string_view contentPath) const override {
    return _assets ? _assets->Picture(contentPath) : nullptr;
  }
  std::string_view Keep(std::string_view text) const override { return _tree.Keep(text); }

 private:
  ContentTree& _tree;
  const AssetSource* _assets;
};

class Built final : public engine::BuiltObjects {
 public:
  explicit Built(const ContentTree& tree)
      : _tree(tree), objects(tree.objects.size()), components(tree.components.size()) {}
  engine::GameObject* ObjectAt(int object) const override { return objects.at(object); }
  engine::Component* ComponentAt(int object, int component) const override {
    const ObjectEntry& o = _tree.objects.at(object);
    if (component < 0 || static_cast<uint32_t>(component) >= o.componentCount)
      throw std::out_of_range("no such component of the built object");
    return components[o.firstComponent + component];
  }

 private:
  const ContentTree& _tree;

 public:
  std::vector<engine::GameObject*> objects;
  std::vector<engine::Component*> components;  // in the tree's order
};

// `n` numbers of a list, or a fault at `pointer`.
template <class Pointer>
void ReadNumbers(dom::element v, size_t n, float* out, const Pointer& pointer, const char* expected) {
  if (!v.is_array() || dom::array(v).size() != n) throw FileFault{pointer(), expected};
  size_t i = 0;
  for (dom::element e : dom::array(v)) {
    if (!e.is_number()) throw FileFault{pointer() + "/" + std::to_string(i), "expected a number"};
    out[i++] = static_cast<float>(double(e.get_double()));
  }
}

// Gathers the object at `place` under `parent` and its children, parents before children.
void CollectObject(ContentTree& tree, dom::element value, int parent, int place) {
  // Pointers are spelled out for faults only.
  auto pointer = [&] { return tree.PointerAt(parent, place); };
  if (!value.is_object()) throw FileFault{pointer(), "expected an object, found " + KindName(value)};
  const dom::object object(value);
  // Filled where it stays: a refused file is dropped whole, so a half-read entry never counts.
  ObjectEntry& node = tree.objects.emplace_back();
  node.parent = parent;
  node.place = place;
  dom::array children;
  bool hasChildren = false;
  for (dom::key_value_pair member : object) {
    const std::string_view key = member.key;
    const dom::element v = member.value;
    auto at = [&] { return pointer() + "/" + Escape(key); };
    if (key == "name") {
      if (!v.is_string() || std::string_view(v).empty() || std::string_view(v).find('/') != std::string_view::npos)
        throw FileFault{at(), "expected a name without \"/\""};
      node.name = std::string(std::string_view(v));
    } else if (key == "active") {
      if (!v.is_bool()) throw FileFault{at(), "expected a bool, found " + KindName(v)};
      node.active = bool(v);
    } else if (key == "layer") {
      int64_t layer = 0;
      if (v.get_int64().get(layer) || layer < 0 || layer > 31) throw FileFault{at(), "expected a layer number 0..31"};
      node.layer = static_cast<int>(layer);
    } else if (key == "tag") {
      if (!v.is_string()) throw FileFault{at(), "expected a text, found " + KindName(v)};
      node.tag = std::string(std::string_view(v));
    } else if (key == "position") {
      float c[3];
      ReadNumbers(v, 3, c, at, "expected [x, y, z]");
      node.position = {c[0], c[1], c[2]};
    } else if (key == "rotation") {
      float c[4];
      ReadNumbers(v, 4, c, at, "expected a quaternion [x, y, z, w]");
      node.rotation = {c[0], c[1], c[2], c[3]};
    } else if (key == "scale") {
      float c[3];
      ReadNumbers(v, 3, c, at, "expected [x, y, z]");
      node.scale = {c[0], c[1], c[2]};
    } else if (key == "rect") {
      if (!v.is_object()) throw FileFault{at(), "expected the rect values as an object"};
      node.rectJson = dom::object(v);
      node.hasRect = true;
    } else if (key == "components") {
      if (!v.is_array()) throw FileFault{at(), "expected a list of components"};
      node.componentsJson = dom::array(v);
      node.hasComponents = true;
    } else if (key == "children") {
      if (!v.is_array()) throw FileFault{at(), "expected a list of objects"};
      children = dom::array(v);
      hasChildren = true;
    } else if (key == "template") {
      if (!v.is_string() || std::string_view(v).empty()) throw FileFault{at(), "expected a template path"};
      node.templatePath = std::string(std::string_view(v));
    } else {
      throw FileFault{at(), "unknown object member " + std::string(key)};
    }
  }
  const bool templateRoot = parent < 0 && tree.isTemplate;
  if (node.name.empty() && !templateRoot) throw FileFault{pointer(), "an object needs a name"};
  if (!node.templatePath.empty()) {
    // The template brings the object's components and children; the file names and places it.
    for (dom::key_value_pair member : object)
      if (member.key != "name" && member.key != "active" && member.key != "template")
        throw FileFault{pointer() + "/" + Escape(member.key),
                        "an instance of a template takes only name, active and template"};
    if (templateRoot) throw FileFault{pointer() + "/template", "a template's root cannot be another template"};
    tree.templateUses.push_back({node.templatePath, pointer() + "/template"});
  }
  const int self = static_cast<int>(tree.objects.size()) - 1;
  if (!hasChildren) return;
  // Every child is gathered next: room for them at once, still growing geometrically.
  if (const size_t needed = tree.objects.size() + dom::array(children).size(); needed > tree.objects.capacity())
    tree.objects.reserve(std::max(needed, 2 * tree.objects.capacity()));
  int i = 0;
  for (dom::element child : children) CollectObject(tree, child, self, i++);
}

// A file names few types, each many times: the last ones found are asked first.
const engine::ComponentType* FindType(std::string_view name) {
  thread_local std::array<const engine::ComponentType*, 4> recent{};
  thread_local size_t next = 0;
  for (const engine::ComponentType* type : recent)
    if (type && type->name == name) return type;
  const engine::ComponentType* type = engine::ComponentTypes::Find(name);
  if (type) recent[next++ % recent.size()] = type;
  return type;
}

void CollectComponentTypes(ContentTree& tree) {
  const engine::ComponentType* rect = nullptr;
  size_t count = 0;
  for (const ObjectEntry& object : tree.objects)
    count += (object.hasRect ? 1 : 0) + (object.hasComponents ? object.componentsJson.size() : 0);
  tree.components.reserve(count);
  for (size_t o = 0; o < tree.objects.size(); ++o) {
    ObjectEntry& object = tree.objects[o];
    object.firstComponent = static_cast<uint32_t>(tree.components.size());
    if (object.hasRect) {
      if (!rect) rect = engine::ComponentTypes::Find("RectTransform");
      if (!rect)
        throw FileFault{tree.PointerOf(static_cast<int>(o)) + "/rect", "rect values need the RectTransform type"};
      tree.components.push_back({rect});
    }
    if (object.hasComponents) {
      size_t i = 0;
      for (dom::element c : object.componentsJson) {
        auto at = [&, index = i++] {
          return tree.PointerOf(static_cast<int>(o)) + "/components/" + std::to_string(index);
        };
        if (!c.is_object()) throw FileFault{at(), "expected a component object"};
        auto typeValue = dom::object(c).at_key("type");
        if (typeValue.error() || !typeValue.value_unsafe().is_string())
          throw FileFault{at(), "a component needs a \"type\" text"};
        const std::string_view name = typeValue.value_unsafe();
        const engine::ComponentType* type = FindType(name);
        if (!type) throw FileFault{at() + "/type", "unknown component type " + std::string(name)};
        if (!type->add)
          throw FileFault{at() + "/type", "the component type " + std::string(name) + " cannot be placed"};
        tree.components.push_back({type});
      }
    }
    object.componentCount = static_cast<uint32_t>(tree.components.size()) - object.firstComponent;
  }
}

// One component entry's design-time fields, `at` its pointer; `skip` a member that is not a field.
template <class Pointer>
void ReadComponentFields(ContentTree& tree, ComponentEntry& component, dom::object entry, const Pointer& at,
                         const Scope& scope, const char* skip) {
  const std::vector<engine::FieldInfo>& fields = component.type->fields;
  // The entry's fields by their place in the type's table; a repeated key counts once, its first
  // value. An entry names a few: they are kept on the stack, in table order as they come.
  using Found = std::pair<uint32_t, dom::element>;
  constexpr size_t kFew = 16;
  std::array<Found, kFew> few;
  std::vector<Found> many;
  const size_t members = entry.size();
  Found* found = few.data();
  if (members > kFew) {
    many.resize(members);
    found = many.data();
  }
  size_t count = 0;
  for (dom::key_value_pair member : entry) {
    if (skip && member.key == skip) continue;
    const engine::FieldInfo* field = component.type->FindField(member.key);
    if (!field)
      throw FileFault{at() + "/" + Escape(member.key),
                      component.type->name + " has no design-time field " + std::string(member.key)};
    const auto index = static_cast<uint32_t>(field - fields.data());
    // In the type's table order, so that dependent values (a slider's range, then its value) apply in turn.
    size_t place = count;
    while (place > 0 && found[place - 1].first > index) --place;
    if (place > 0 && found[place - 1].first == index) continue;
    std::move_backward(found + place, found + count, found + count + 1);
    found[place] = {index, member.value};
    ++count;
  }
  component.firstSetter = static_cast<uint32_t>(tree.setters.size());
  for (size_t i = 0; i < count; ++i) {
    const engine::FieldInfo& field = fields[found[i].first];
    try {
      tree.setters.emplace_back(field, field.read(json::ElementAccess::Wrap(found[i].second), scope));
    } catch (const engine::FieldError& e) { throw FileFault{at() + "/" + Escape(field.name) + e.pointer, e.what()}; }
  }
  component.setterCount = static_cast<uint32_t>(tree.setters.size()) - component.firstSetter;
}

void ReadFields(ContentTree& tree, const AssetSource* assets) {
  Scope scope(tree, assets);
  tree.setters.reserve(tree.components.size() * 2);
  for (size_t o = 0; o < tree.objects.size(); ++o) {
    ObjectEntry& object = tree.objects[o];
    const int self = static_cast<int>(o);
    uint32_t next = object.firstComponent;
    if (object.hasRect)
      ReadComponentFields(
          tree, tree.components[next++], object.rectJson, [&] { return tree.PointerOf(self) + "/rect"; }, scope,
          nullptr);
    if (!object.hasComponents) continue;
    size_t index = 0;
    for (dom::element entry : object.componentsJson) {
      ReadComponentFields(
          tree, tree.components[next++], dom::object(entry),
          [&] { return tree.PointerOf(self) + "/components/" + std::to_string(index); }, scope, "type");
      ++index;
    }
  }
}

json::Result<ContentFile> Fail(const std::string& fileName, const FileFault& fault) {
  return json::Result<ContentFile>::Failure(fileName + ": " + (fault.pointer.empty() ? "/" : fault.pointer) + ": " +
                                            fault.message);
}

// Templates that use templates nest this deep at most: a cycle between files stops here.
constexpr int kMaxTemplateNesting = 16;
thread_local int templateNesting = 0;

// The template's tree onto `go`, which keeps the name the file gave it.
void BuildInstance(const ContentTree& tree, int object, engine::GameObject& go) {
  const ObjectEntry& node = tree.objects[object];
  const engine::TemplatePtr source = engine::Resources::Load(node.templatePath);
  if (!source) {
    engine::Debug::LogError("The template " + node.templatePath + " of " + tree.PathOf(object) + " is not loaded");
    return;
  }
  if (templateNesting >= kMaxTemplateNesting) {
    engine::Debug::LogError("The template " + node.templatePath + " of " + tree.PathOf(object) + " nests too deep");
    return;
  }
  ++templateNesting;
  source->builder()(go);
  --templateNesting;
  go.set_name(node.name);
}

void Build(const ContentTree& tree, engine::GameObject* templateRoot, engine::GameObject* sceneParent = nullptr) {
  Built built(tree);
  for (size_t i = 0; i < tree.objects.size(); ++i) {
    const ObjectEntry& node = tree.objects[i];
    engine::GameObject* go = nullptr;
    if (templateRoot && i == 0) {
      go = templateRoot;
      if (!node.name.empty()) go->set_name(node.name);
    } else {
      go = engine::GameObject::Create(node.name, node.parent >= 0 ? built.objects[node.parent] : sceneParent);
      go->SetActive(node.active);
    }
    built.objects[i] = go;
    if (!node.templatePath.empty()) {
      BuildInstance(tree, static_cast<int>(i), *go);
      continue;
    }
    go->layer = node.layer;
    go->tag = node.tag;
    go->localPosition = node.position;
    go->localRotation = node.rotation;
    go->localScale = node.scale;
  }
  for (size_t i = 0; i < tree.objects.size(); ++i) {
    const ObjectEntry& node = tree.objects[i];
    for (uint32_t c = node.firstComponent; c < node.firstComponent + node.componentCount; ++c)
      built.components[c] = tree.components[c].type->add(*built.objects[i]);
  }
  for (size_t c = 0; c < tree.components.size(); ++c) {
    const ComponentEntry& component = tree.components[c];
    for (uint32_t f = component.firstSetter; f < component.firstSetter + component.setterCount; ++f)
      tree.setters[f](*built.components[c], built);
  }
}

bool ReadWhole(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return static_cast<bool>(in) || in.eof();
}

}  // namespace

bool IsSafeContentPath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos)
    return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view part = path.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = slash + 1;
  }
  return true;
}

std::optional<std::string> FolderAssets::Read(std::string_view contentPath) const {
  if (!IsSafeContentPath(contentPath)) return std::nullopt;
  const fs::path path = fs::path(_folder) / std::string(contentPath);
  std::error_code ec;
  if (fs::is_symlink(path, ec) || !fs::is_regular_file(path, ec)) return std::nullopt;
  std::string out;
  if (!ReadWhole(path, out)) return std::nullopt;
  return out;
}

void ContentFile::BuildScene() const { Build(*tree, nullptr); }

void ContentFile::BuildTemplate(engine::GameObject& root) const { Build(*tree, &root); }

void ContentFile::BuildUnder(engine::GameObject& parent) const { Build(*tree, nullptr, &parent); }

json::Result<ContentFile> ReadContentFile(const std::string& fileName, std::string_view bytes,
                                          const AssetSource* assets) {
  dom::element root;
  if (auto error = ParseDocument(bytes).get(root))
    return Fail(fileName, {"", std::string("not JSON: ") + simdjson::error_message(error)});
  try {
    if (!root.is_object()) throw FileFault{"", "expected an object"};
    const dom::object document(root);
    auto tree = std::make_shared<ContentTree>();
    ContentFile file;
    for (dom::key_value_pair member : document)
      if (member.key != "scene" && member.key != "template" && member.key != "objects" && member.key != "root" &&
          member.key != "format")
        throw FileFault{"/" + Escape(member.key), "unknown member " + std::string(member.key)};
    auto member = [&](const char* key) -> std::optional<dom::element> {
      auto v = document.at_key(key);
      if (v.error()) return std::nullopt;
      return v.value_unsafe();
    };
    if (auto format = member("format");
        format && (!format->is_string() || std::string_view(*format) != "companion-content/1"))
      throw FileFault{"/format", "unknown format"};
    const auto scene = member("scene"), templ = member("template");
    if (scene.has_value() == templ.has_value())
      throw FileFault{"", "a content file is either a \"scene\" or a \"template\""};
    const char* nameKey = scene ? "scene" : "template";
    const dom::element name = scene ? *scene : *templ;
    if (!name.is_string() || std::string_view(name).empty())
      throw FileFault{std::string("/") + nameKey, "expected a name"};
    file.name = std::string(std::string_view(name));
    const auto objects = member("objects"), rootObject = member("root");
    if (scene) {
      file.kind = ContentFile::Kind::Scene;
      if (rootObject) throw FileFault{"/root", "a scene lists its \"objects\""};
      if (!objects || !objects->is_array()) throw FileFault{"/objects", "expected a list"};
      size_t i = 0;
      for (dom::element object : dom::array(*objects)) CollectObject(*tree, object, -1, static_cast<int>(i++));
    } else {
      file.kind = ContentFile::Kind::Template;
      tree->isTemplate = true;
      if (objects) throw FileFault{"/objects", "a template has one \"root\""};
      if (!rootObject) throw FileFault{"/root", "expected the template's root object"};
      CollectObject(*tree, *rootObject, -1, 0);
      file.rootActive = tree->objects[0].active;
    }
    tree->IndexPaths();
    CollectComponentTypes(*tree);
    ReadFields(*tree, assets);
    // Components keep no views into the document, which the next file reuses.
    for (auto& o : tree->objects) o.hasComponents = o.hasRect = false;
    file.templateUses = tree->templateUses;
    file.tree = std::move(tree);
    return file;
  } catch (const FileFault& fault) { return Fail(fileName, fault); }
}

json::Status CheckTemplateUses(const std::string& fileName, const ContentFile& file,
                               const std::vector<ContentFile>& batch) {
  for (const ContentFile::TemplateUse& use : file.templateUses) {
    if (file.kind == ContentFile::Kind::Template && use.path == file.name)
      return json::Status::Failure(fileName + ": " + use.pointer + ": the template " + use.path + " uses itself");
    const bool inBatch = std::any_of(batch.begin(), batch.end(), [&](const ContentFile& other) {
      return other.kind == ContentFile::Kind::Template && other.name == use.path;
    });
    if (!inBatch && !engine::Resources::Has(use.path))
      return json::Status::Failure(fileName + ": " + use.pointer + ": no template " + use.path);
  }
  return {};
}

namespace {

std::string Register(const ContentFile& checked) {
  if (checked.kind == ContentFile::Kind::Scene)
    engine::SceneManager::RegisterScene(checked.name, [checked](engine::Scene&) { checked.BuildScene(); });
  else
    engine::Resources::Register(
        checked.name, [checked](engine::GameObject& root) { checked.BuildTemplate(root); }, checked.rootActive);
  return checked.name;
}

json::Result<std::string> LoadKind(const std::string& fileName, std::string_view bytes, const AssetSource* assets,
                                   const ContentFile::Kind* kind) {
  auto file = ReadContentFile(fileName, bytes, assets);
  if (!file) return json::Status::Failure(file.Error());
  if (kind && file->kind != *kind)
    return json::Status::Failure(fileName + ": /: expected a " +
                                 (*kind == ContentFile::Kind::Scene ? "scene" : "template") + " file");
  if (auto uses = CheckTemplateUses(fileName, *file); !uses) return json::Status::Failure(uses.Error());
  return Register(*file);
}

}  // namespace

engine::SpritePtr LazyPngSprite(std::string name, std::string png) {
  auto size = PngSize(png);
  if (!size) return nullptr;
  auto sprite = std::make_shared<engine::Sprite>();
  sprite->rect = {0, 0, static_cast<float>(size->first), static_cast<float>(size->second)};
  // Decoded when drawn: a bundle's pictures have no file to be drawn from, and loading stays fast.
  sprite->lazyTexture = std::make_shared<engine::LazyTexture>([name, png = std::move(png)] {
    std::string error;
    auto texture = runtime::web::DecodeImage({reinterpret_cast<const uint8_t*>(png.data()), png.size()}, error);
    if (!texture) engine::Debug::LogWarning("Cannot decode the picture " + name + ": " + error);
    return texture;
  });
  sprite->name = std::move(name);
  return sprite;
}

engine::SpritePtr AssetSource::Picture(std::string_view contentPath) const {
  if (!IsSafeContentPath(contentPath)) return nullptr;
  std::lock_guard lock(_pictures->lock);
  if (auto it = _pictures->byPath.find(contentPath); it != _pictures->byPath.end()) return it->second;
  auto bytes = Read(contentPath);
  engine::SpritePtr sprite = bytes ? LazyPngSprite(std::string(contentPath), std::move(*bytes)) : nullptr;
  _pictures->byPath.emplace(std::string(contentPath), sprite);
  return sprite;
}

json::Result<std::string> LoadContentFile(const std::string& fileName, std::string_view bytes,
                                          const AssetSource* assets) {
  return LoadKind(fileName, bytes, assets, nullptr);
}

json::Result<std::string> LoadSceneFile(const std::string& fileName, std::string_view bytes,
                                        const AssetSource* assets) {
  const auto kind = ContentFile::Kind::Scene;
  return LoadKind(fileName, bytes, assets, &kind);
}

json::Result<std::string> LoadTemplateFile(const std::string& fileName, std::string_view bytes,
                                           const AssetSource* assets) {
  const auto kind = ContentFile::Kind::Template;
  return LoadKind(fileName, bytes, assets, &kind);
}

json::Status LoadPackagedContent(const std::string& folder) {
  static constexpr std::string_view kDataAsset = ".asset.json";
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return json::Status::Failure(folder + ": not a content folder");
  if (!ui::LoadContentFolder(folder))
    return json::Status::Failure(folder + ": the popup database or navigation is unreadable");
  std::vector<fs::path> files, pictures;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    auto endsWith = [&](std::string_view s) {
      return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
    };
    if (it->is_regular_file() && (endsWith(".scene.json") || endsWith(".template.json") || endsWith(kDataAsset)))
      files.push_back(it->path());
    if (it->is_regular_file() && endsWith(".png")) pictures.push_back(it->path());
  }
  if (ec) return json::Status::Failure(folder + ": " + ec.message());
  std::sort(files.begin(), files.end());
  FolderAssets assets(folder);
  // Data assets name pictures by content path; a file that is no PNG is left out. The scene and
  // template files below share these sprites, so each picture decodes once.
  for (const fs::path& path : pictures) {
    const std::string relative = path.lexically_relative(folder).generic_string();
    if (engine::SpritePtr sprite = assets.Picture(relative)) engine::Resources::RegisterSprite(relative, sprite);
  }
  // Every file is checked before any registers, so that scenes may use templates of any folder.
  std::vector<ContentFile> checked;
  std::vector<std::string> checkedNames;
  std::vector<std::pair<std::string, std::string>> texts;
  for (const fs::path& path : files) {
    std::string bytes;
    const std::string relative = path.lexically_relative(folder).string();
    if (!ReadWhole(path, bytes)) return json::Status::Failure(relative + ": unreadable");
    if (const std::string name = path.filename().string(); name.ends_with(kDataAsset)) {
      // Its readers take it as text by name; only well-formed JSON is kept.
      dom::element parsed;
      if (ParseDocument(bytes).get(parsed) || !parsed.is_object())
        return json::Status::Failure(relative + ": /: not a JSON object");
      texts.emplace_back(name.substr(0, name.size() - kDataAsset.size()), std::move(bytes));
      continue;
    }
    auto file = ReadContentFile(relative, bytes, &assets);
    if (!file) return json::Status::Failure(file.Error());
    checked.push_back(std::move(file.Value()));
    checkedNames.push_back(relative);
  }
  for (size_t i = 0; i < checked.size(); ++i)
    if (auto uses = CheckTemplateUses(checkedNames[i], checked[i], checked); !uses)
      return json::Status::Failure(uses.Error());
  for (auto& [name, text] : texts) engine::Resources::RegisterText(name, std::move(text));
  for (const ContentFile& file : checked) Register(file);
  return {};
}

}  // namespace runtime

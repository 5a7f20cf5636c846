// Checking a scene or template file into a content tree. One walk over the parsed file gathers
// the objects, their paths and their components' types; a second reads the components' fields,
// once every path is known, since a reference may point forwards. A file with several faults is
// refused for the first in this order: the objects' own members, then the components' types,
// then the fields, each in file order.
#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/component_registry.h"
#include "runtime/content/content_document.h"
#include "runtime/content/content_loader.h"
#include "runtime/content/content_tree.h"
#include "runtime/json/dom_element.h"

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
  int FindComponentOf(int object, const engine::ComponentType& type) const override {
    if (object < 0 || object >= static_cast<int>(_tree.objects.size())) return -1;
    const ObjectEntry& o = _tree.objects[object];
    for (uint32_t i = 0; i < o.componentCount; ++i)
      if (_tree.components[o.firstComponent + i].type == &type) return static_cast<int>(i);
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

enum class ObjectMember {
  Name,
  Active,
  Layer,
  Tag,
  Position,
  Rotation,
  Scale,
  Rect,
  Components,
  Children,
  Template,
  Unknown
};

// Whether `key` is `name`, compared as words of a known length rather than through a call.
template <size_t N>
bool Is(std::string_view key, const char (&name)[N]) {
  return key.size() == N - 1 && std::memcmp(key.data(), name, N - 1) == 0;
}

ObjectMember MemberOf(std::string_view key) {
  // Told apart by length first: every object of a file is read through here.
  using enum ObjectMember;
  switch (key.size()) {
    case 3: return Is(key, "tag") ? Tag : Unknown;
    case 4: return Is(key, "name") ? Name : Is(key, "rect") ? Rect : Unknown;
    case 5: return Is(key, "layer") ? Layer : Is(key, "scale") ? Scale : Unknown;
    case 6: return Is(key, "active") ? Active : Unknown;
    case 8:
      return Is(key, "position")   ? Position
             : Is(key, "children") ? Children
             : Is(key, "rotation") ? Rotation
             : Is(key, "template") ? Template
                                   : Unknown;
    case 10: return Is(key, "components") ? Components : Unknown;
  }
  return Unknown;
}

// Where a component's fields stand in the parsed file, for the walk that reads them.
struct ComponentJson {
  dom::object entry;
  int object = 0;
  int index = -1;  // in the object's "components", or -1 for its rect values
};

class FileCheck {
 public:
  FileCheck(ContentTree& tree, const AssetSource* assets) : _tree(tree), _assets(assets) {
    // Kept between files: a thread checks one file at a time.
    thread_local std::vector<ComponentJson> json;
    json.clear();
    _json = &json;
  }

  // Gathers the object at `place` under `parent` and its children, parents before children.
  // Throws at the first fault of the objects' own members; the first fault of a component's
  // type is kept for Finish().
  void Object(dom::element value, int parent, int place);

  // Reads every component's fields, unless a type was refused; throws at the first fault.
  void Finish();

 private:
  void Components(int self, dom::object rect, bool hasRect, dom::array components, bool hasComponents);
  template <class Pointer>
  void Fields(ComponentEntry& component, dom::object entry, const Pointer& at, const Scope& scope, bool hasType);

  ContentTree& _tree;
  const AssetSource* _assets;
  std::vector<ComponentJson>* _json;
  std::optional<FileFault> _typeFault;
  const engine::ComponentType* _rect = nullptr;
  size_t _members = 0;  // of every component entry: room for their fields
};

void FileCheck::Object(dom::element value, int parent, int place) {
  ContentTree& tree = _tree;
  // Pointers are spelled out for faults only.
  auto pointer = [&] { return tree.PointerAt(parent, place); };
  if (!value.is_object()) throw FileFault{pointer(), "expected an object, found " + KindName(value)};
  const dom::object object(value);
  // Filled where it stays: a refused file is dropped whole, so a half-read entry never counts.
  const int self = static_cast<int>(tree.objects.size());
  ObjectEntry& node = tree.objects.emplace_back();
  node.parent = parent;
  node.place = place;
  dom::array children, components;
  dom::object rect;
  bool hasChildren = false, hasComponents = false, hasRect = false;
  for (dom::key_value_pair member : object) {
    const std::string_view key = member.key;
    const dom::element v = member.value;
    auto at = [&] { return pointer() + "/" + Escape(key); };
    switch (MemberOf(key)) {
      case ObjectMember::Name: {
        std::string_view name;
        if (v.get_string().get(name) || name.empty() || name.find('/') != std::string_view::npos)
          throw FileFault{at(), "expected a name without \"/\""};
        node.name = tree.Keep(name);
        break;
      }
      case ObjectMember::Active:
        if (!v.is_bool()) throw FileFault{at(), "expected a bool, found " + KindName(v)};
        node.active = bool(v);
        break;
      case ObjectMember::Layer: {
        int64_t layer = 0;
        if (v.get_int64().get(layer) || layer < 0 || layer > 31) throw FileFault{at(), "expected a layer number 0..31"};
        node.layer = static_cast<int>(layer);
        break;
      }
      case ObjectMember::Tag: {
        std::string_view tag;
        if (v.get_string().get(tag)) throw FileFault{at(), "expected a text, found " + KindName(v)};
        node.tag = tree.Keep(tag);
        break;
      }
      case ObjectMember::Position: {
        float c[3];
        ReadNumbers(v, 3, c, at, "expected [x, y, z]");
        node.position = {c[0], c[1], c[2]};
        break;
      }
      case ObjectMember::Rotation: {
        float c[4];
        ReadNumbers(v, 4, c, at, "expected a quaternion [x, y, z, w]");
        node.rotation = {c[0], c[1], c[2], c[3]};
        break;
      }
      case ObjectMember::Scale: {
        float c[3];
        ReadNumbers(v, 3, c, at, "expected [x, y, z]");
        node.scale = {c[0], c[1], c[2]};
        break;
      }
      case ObjectMember::Rect:
        if (!v.is_object()) throw FileFault{at(), "expected the rect values as an object"};
        rect = dom::object(v);
        hasRect = true;
        break;
      case ObjectMember::Components:
        if (!v.is_array()) throw FileFault{at(), "expected a list of components"};
        components = dom::array(v);
        hasComponents = true;
        break;
      case ObjectMember::Children:
        if (!v.is_array()) throw FileFault{at(), "expected a list of objects"};
        children = dom::array(v);
        hasChildren = true;
        break;
      case ObjectMember::Template: {
        std::string_view path;
        if (v.get_string().get(path) || path.empty()) throw FileFault{at(), "expected a template path"};
        node.templatePath = tree.Keep(path);
        break;
      }
      case ObjectMember::Unknown: throw FileFault{at(), "unknown object member " + std::string(key)};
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
    tree.templateUses.push_back({std::string(node.templatePath), pointer() + "/template"});
  }
  tree.IndexPath(self);
  if (!_typeFault) Components(self, rect, hasRect, components, hasComponents);
  if (!hasChildren) return;
  // Every child is gathered next: room for them at once, still growing geometrically.
  if (const size_t needed = tree.objects.size() + children.size(); needed > tree.objects.capacity())
    tree.objects.reserve(std::max(needed, 2 * tree.objects.capacity()));
  int i = 0;
  for (dom::element child : children) Object(child, self, i++);
}

void FileCheck::Components(int self, dom::object rect, bool hasRect, dom::array components, bool hasComponents) {
  ContentTree& tree = _tree;
  const auto first = static_cast<uint32_t>(tree.components.size());
  tree.objects[self].firstComponent = first;
  auto keep = [&](const engine::ComponentType* type, dom::object entry, int index) {
    tree.components.push_back({type});
    _json->push_back({entry, self, index});
    _members += entry.size();
  };
  try {
    if (hasRect) {
      if (!_rect) _rect = engine::ComponentTypes::Find("RectTransform");
      if (!_rect) throw FileFault{tree.PointerOf(self) + "/rect", "rect values need the RectTransform type"};
      keep(_rect, rect, -1);
    }
    if (hasComponents) {
      int i = 0;
      for (dom::element c : components) {
        auto at = [&, index = i] { return tree.PointerOf(self) + "/components/" + std::to_string(index); };
        if (!c.is_object()) throw FileFault{at(), "expected a component object"};
        // Its first "type" names it.
        std::string_view name;
        bool named = false;
        for (dom::key_value_pair member : dom::object(c))
          if (Is(member.key, "type")) {
            named = !member.value.get_string().get(name);
            break;
          }
        if (!named) throw FileFault{at(), "a component needs a \"type\" text"};
        const engine::ComponentType* type = engine::ComponentTypes::Find(name);
        if (!type) throw FileFault{at() + "/type", "unknown component type " + std::string(name)};
        if (!type->add)
          throw FileFault{at() + "/type", "the component type " + std::string(name) + " cannot be placed"};
        keep(type, dom::object(c), i++);
      }
    }
  } catch (FileFault& fault) {
    // The objects' own members are still checked to the end: a fault there is reported first.
    _typeFault = std::move(fault);
  }
  tree.objects[self].componentCount = static_cast<uint32_t>(tree.components.size()) - first;
}

// One component entry's design-time fields, `at` its pointer; `hasType` when its "type" members
// name the type rather than a field.
template <class Pointer>
void FileCheck::Fields(ComponentEntry& component, dom::object entry, const Pointer& at, const Scope& scope,
                       bool hasType) {
  const std::vector<engine::FieldInfo>& fields = component.type->fields;
  // The entry's fields by their place in the type's table; a repeated key counts once, its first
  // value. An entry names a few: they are kept on the stack, in table order as they come.
  using Found = std::pair<uint32_t, dom::element>;
  constexpr size_t kFew = 8;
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
    if (hasType && Is(member.key, "type")) continue;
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
  std::vector<engine::FieldSetter>& setters = _tree.setters;
  component.firstSetter = static_cast<uint32_t>(setters.size());
  for (size_t i = 0; i < count; ++i) {
    const engine::FieldInfo& field = fields[found[i].first];
    try {
      setters.emplace_back(field, json::ElementAccess::Wrap(found[i].second), scope);
    } catch (const engine::FieldError& e) { throw FileFault{at() + "/" + Escape(field.name) + e.pointer, e.what()}; }
  }
  component.setterCount = static_cast<uint32_t>(setters.size()) - component.firstSetter;
}

void FileCheck::Finish() {
  if (_typeFault) throw *_typeFault;
  const Scope scope(_tree, _assets);
  _tree.setters.reserve(_members);
  for (size_t c = 0; c < _json->size(); ++c) {
    const ComponentJson& json = (*_json)[c];
    auto at = [&] {
      const std::string object = _tree.PointerOf(json.object);
      return json.index < 0 ? object + "/rect" : object + "/components/" + std::to_string(json.index);
    };
    Fields(_tree.components[c], json.entry, at, scope, json.index >= 0);
  }
}

json::Result<ContentFile> Fail(const std::string& fileName, const FileFault& fault) {
  return json::Result<ContentFile>::Failure(fileName + ": " + (fault.pointer.empty() ? "/" : fault.pointer) + ": " +
                                            fault.message);
}

}  // namespace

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
    FileCheck check(*tree, assets);
    if (scene) {
      file.kind = ContentFile::Kind::Scene;
      if (rootObject) throw FileFault{"/root", "a scene lists its \"objects\""};
      if (!objects || !objects->is_array()) throw FileFault{"/objects", "expected a list"};
      size_t i = 0;
      for (dom::element object : dom::array(*objects)) check.Object(object, -1, static_cast<int>(i++));
    } else {
      file.kind = ContentFile::Kind::Template;
      tree->isTemplate = true;
      if (objects) throw FileFault{"/objects", "a template has one \"root\""};
      if (!rootObject) throw FileFault{"/root", "expected the template's root object"};
      check.Object(*rootObject, -1, 0);
      file.rootActive = tree->objects[0].active;
    }
    check.Finish();
    file.templateUses = tree->templateUses;
    file.tree = std::move(tree);
    return file;
  } catch (const FileFault& fault) { return Fail(fileName, fault); }
}

}  // namespace runtime

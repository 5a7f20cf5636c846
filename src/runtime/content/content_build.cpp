// Building a checked file's objects: every object first, then their components, then the
// checked values, so that references find the objects and components they name.
#include <stdexcept>
#include <vector>

#include "platform/engine/debug.h"
#include "platform/engine/resources.h"
#include "runtime/content/content_loader.h"
#include "runtime/content/content_tree.h"

namespace runtime {

namespace {

// Gives the field setters the built objects by their index in the tree. It keeps a reference to
// the tree, which must outlive it, and its slots stay null until Build fills them.
class Built final : public engine::BuiltObjects {
 public:
  explicit Built(const ContentTree& tree)
      : _tree(tree), objects(tree.objects.size()), components(tree.components.size()) {}
  engine::GameObject* ObjectAt(int object) const override { return objects.at(object); }
  // `component` counts within the object, with rect values first if it has them. With
  // firstComponent 5 and componentCount 3, component 2 is slot 7, and 3 throws instead of reaching
  // the next object's components.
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

// Templates that use templates nest this deep at most: a cycle between files stops here.
constexpr int kMaxTemplateNesting = 16;
// Counts template builders running inside one another on this thread: a builder can come back to
// BuildInstance through Build.
thread_local int templateNesting = 0;

// The template's tree onto `go`, which keeps the name the file gave it.
void BuildInstance(const ContentTree& tree, int object, engine::GameObject& go) {
  const ObjectEntry& node = tree.objects[object];
  const std::string path(node.templatePath);
  const engine::TemplatePtr source = engine::Resources::Load(path);
  // A template that is missing or nested too deep is logged and leaves `go` as a bare object; the
  // rest of the tree is still built.
  if (!source) {
    engine::Debug::LogError("The template " + path + " of " + tree.PathOf(object) + " is not loaded");
    return;
  }
  if (templateNesting >= kMaxTemplateNesting) {
    engine::Debug::LogError("The template " + path + " of " + tree.PathOf(object) + " nests too deep");
    return;
  }
  ++templateNesting;
  source->builder()(go);
  --templateNesting;
  // The template's root may have set its own name on `go`, so the file's name is put back
  // afterwards.
  go.set_name(std::string(node.name));
}

void Build(const ContentTree& tree, engine::GameObject* templateRoot, engine::GameObject* sceneParent = nullptr) {
  Built built(tree);
  for (size_t i = 0; i < tree.objects.size(); ++i) {
    const ObjectEntry& node = tree.objects[i];
    engine::GameObject* go = nullptr;
    // The caller's object stands in for the tree's root and its active state is left alone.
    if (templateRoot && i == 0) {
      go = templateRoot;
      if (!node.name.empty()) go->set_name(std::string(node.name));
    } else {
      // The check adds parents before their children, so the parent's slot is already filled here.
      go = engine::GameObject::Create(std::string(node.name),
                                      node.parent >= 0 ? built.objects[node.parent] : sceneParent);
      go->SetActive(node.active);
    }
    built.objects[i] = go;
    // Skipping the rest keeps the node's default layer, tag and transform from overwriting what
    // the template set. Instances have no components of their own, so the next loop adds none.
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
  // Setters run in tree order, and within a component in its type's field order: firstSetter 4
  // with setterCount 2 applies setters 4 and 5.
  for (size_t c = 0; c < tree.components.size(); ++c) {
    const ComponentEntry& component = tree.components[c];
    for (uint32_t f = component.firstSetter; f < component.firstSetter + component.setterCount; ++f)
      tree.setters[f](*built.components[c], built);
  }
}

}  // namespace

void ContentFile::BuildScene() const { Build(*tree, nullptr); }

void ContentFile::BuildTemplate(engine::GameObject& root) const { Build(*tree, &root); }

// Objects without a parent in the tree are created under `parent`; BuildScene passes none for
// them.
void ContentFile::BuildUnder(engine::GameObject& parent) const { Build(*tree, nullptr, &parent); }

}  // namespace runtime

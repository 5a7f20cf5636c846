#pragma once
// The catalogue of template scenes: a set of records, unique by name, kept in insertion order.
// It is stored as the list `_scenesList`.
#include <string>
#include <vector>

#include "TesmarGroup.PrefabScenes/custom_scene.h"

class ApplicationScenes {
 public:
  std::vector<CustomScenePtr> scenes;
  std::vector<CustomScene> _scenesList;

  void OnBeforeSerialize();
  void OnAfterDeserialize();

  // The first record of that name, or null.
  CustomScenePtr Item(const std::string& name) const;
  CustomScenePtr operator[](const std::string& name) const { return Item(name); }
  bool Contains(const std::string& name) const { return Item(name) != nullptr; }
  // False (and no change) when a record of that name is there already.
  bool Add(CustomScenePtr record);
  bool Remove(const CustomScene& record);

  // New records with the same names, paths and templates, without instances.
  ApplicationScenes Copy() const;
};

constexpr auto JsonMembers(json::For<ApplicationScenes>) {
  return std::tuple{json::Member("_scenesList", &ApplicationScenes::_scenesList)};
}

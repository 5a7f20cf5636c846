/*
 * Two components form the list: the factory holds the elements and gives each its number and task,
 * and the element turns them into events, so what is drawn depends on the listeners. Elements keep
 * no copy of the task.
 */
#pragma once
// The tasks of a status: one element per task, numbered from 1.
#include <string>
#include <vector>

#include "app/profile/level_data.h"
#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

namespace TesmarGroup::LevelStatistic::Description {

class LevelDescriptionElement : public engine::Component {
 public:
  std::string numberStringFormat = "{0}.";
  engine::UnityEvent<const std::string&> onNumberChanged;
  engine::UnityEvent<const std::string&> onDescriptionChanged;
  engine::UnityEvent<bool> onStatusChanged;

  void SetData(int number, const Data::LevelDescriptionData& data);
  void SetActive(bool value) { gameObject()->SetActive(value); }
};

class LevelDescriptionFactory : public engine::Component {
 public:
  std::string prefab;
  engine::Handle<engine::GameObject> parentToInstances;
  // The instance at index i shows task i. The list grows when tasks outnumber it and does not
  // shrink.
  std::vector<engine::Handle<LevelDescriptionElement>> elementInstances;

  void SetDescriptions(const std::vector<Data::LevelDescriptionData>& tasks);
};

}  // namespace TesmarGroup::LevelStatistic::Description

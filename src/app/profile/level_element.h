#pragma once
// One status of the ladder, and the factory that shows the ladder for a score.
#include <memory>
#include <string>
#include <vector>

#include "app/profile/level_data.h"
#include "app/profile/level_description.h"
#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

namespace TesmarGroup::LevelStatistic::UI {

class LevelElement : public engine::Component {
 public:
  engine::UnityEvent<int> requiredScoreChanged;
  engine::UnityEvent<const std::string&> statusNameChanged;
  engine::UnityEvent<engine::SpritePtr> statusIconChanged;
  engine::UnityEvent<const std::vector<Data::LevelDescriptionData>&> descriptionsChanged;
  engine::UnityEvent<bool> onUpdateContent;
  engine::UnityEvent<float> onProgressChanged;
  engine::UnityEvent<bool> onProgressStateChanged;
  // The task list inside the element's template, fed with the descriptions.
  engine::Handle<Description::LevelDescriptionFactory> descriptionFactory;

  // Null data is an error and changes nothing.
  void SetData(std::shared_ptr<const Data::LevelData> data);
  void SetProgressValue(float value, bool active);
  void SetActive(bool value) { gameObject()->SetActive(value); }
  const std::shared_ptr<const Data::LevelData>& Data() const { return _data; }

 private:
  std::shared_ptr<const Data::LevelData> _data;
};

class LevelElementFactory : public engine::Component {
 public:
  std::string prefab;
  engine::Handle<engine::GameObject> parentToInstances;
  std::vector<engine::Handle<LevelElement>> awardsInstances;

  void SetStatuses(const std::vector<std::shared_ptr<const Data::LevelData>>& statuses, int currentScore);

  // 0 for equal bounds, else (score - lower) / (upper - lower) within 0..1.
  static float InverseLerp(int lower, int upper, int score);
};

}  // namespace TesmarGroup::LevelStatistic::UI

/*
 * Shows the status ladder for a score. SetStatuses walks the statuses, gives each element its
 * record and then its progress towards the next status; the element passes both on as events and
 * feeds its own task list. Progress is worked out in the factory, because an element does not know
 * its neighbour.
 */
#include "app/profile/level_element.h"

#include <algorithm>

#include "app/profile/instance_walk.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"

namespace TesmarGroup::LevelStatistic::UI {

void LevelElement::SetData(std::shared_ptr<const Data::LevelData> data) {
  if (!data) {
    engine::Debug::LogError("A status element was given no data");
    return;
  }
  // The element shares ownership, so the references handed to the listeners below stay valid while
  // it holds the record.
  _data = std::move(data);
  requiredScoreChanged.Invoke(_data->requiredScore());
  statusNameChanged.Invoke(_data->statusScoreName());
  statusIconChanged.Invoke(_data->icon());
  descriptionsChanged.Invoke(_data->descriptions());
  if (descriptionFactory) descriptionFactory->SetDescriptions(_data->descriptions());
  // False for a status without tasks, so listeners can tell an empty list apart.
  onUpdateContent.Invoke(!_data->descriptions().empty());
}

void LevelElement::SetProgressValue(float value, bool active) {
  onProgressChanged.Invoke(value);
  onProgressStateChanged.Invoke(active);
}

float LevelElementFactory::InverseLerp(int lower, int upper, int score) {
  // Equal bounds would divide by zero below.
  if (lower == upper) return 0;
  // Both differences are taken in double, so bounds far apart cannot overflow int.
  const double t = (static_cast<double>(score) - lower) / (static_cast<double>(upper) - lower);
  return static_cast<float>(std::clamp(t, 0.0, 1.0));
}

void LevelElementFactory::SetStatuses(const std::vector<std::shared_ptr<const Data::LevelData>>& statuses,
                                      int currentScore) {
  WalkInstances<LevelElement>(
      awardsInstances, statuses.size(), prefab, parentToInstances ? parentToInstances.Get() : gameObject(),
      [&](LevelElement& element, size_t i) {
        element.SetData(statuses[i]);
        const bool last = i + 1 == statuses.size();
        // The last status has no next one and is its own upper bound, which gives progress 0. For
        // required scores 100 and 300 and a score of 150, the first gets (150 - 100) / 200 = 0.25;
        // at 350 it is clamped to 1.
        const auto& upper = statuses[last ? i : i + 1];
        // A null status counts as score 0 here; SetData has already logged it and left the
        // element's content as it was. A null next status gives equal bounds, so 0.
        const int lower = statuses[i] ? statuses[i]->requiredScore() : 0;
        const float p = InverseLerp(lower, upper ? upper->requiredScore() : lower, currentScore);
        // The progress state is off for the last status, which has nothing to progress to.
        element.SetProgressValue(p, !last);
      });
}

namespace {

const engine::ComponentType& kLevelElement =
    engine::RegisterComponent<LevelElement>("TesmarGroup.LevelStatistic.UI.LevelElement")
        .Field("requiredScoreChanged", &LevelElement::requiredScoreChanged)
        .Field("statusNameChanged", &LevelElement::statusNameChanged)
        .Field("statusIconChanged", &LevelElement::statusIconChanged)
        .Field("onUpdateContent", &LevelElement::onUpdateContent)
        .Field("onProgressChanged", &LevelElement::onProgressChanged)
        .Field("onProgressStateChanged", &LevelElement::onProgressStateChanged)
        .Field("descriptionFactory", &LevelElement::descriptionFactory)
        .Operation("SetActive", &LevelElement::SetActive);

const engine::ComponentType& kLevelElementFactory =
    engine::RegisterComponent<LevelElementFactory>("TesmarGroup.LevelStatistic.UI.LevelElementFactory")
        .Field("prefab", &LevelElementFactory::prefab)
        .Field("parentToInstances", &LevelElementFactory::parentToInstances)
        .Field("awardsInstances", &LevelElementFactory::awardsInstances);

}  // namespace

}  // namespace TesmarGroup::LevelStatistic::UI

/*
 * Shows a status's tasks as a numbered list. The factory hands its instances and the task count to
 * WalkInstances, which makes or hides elements and calls SetData for each task; the element then
 * passes number, text and state on through its events.
 */
#include "app/profile/level_description.h"

#include "TesmarGroup.Utility/composite_format.h"
#include "app/profile/instance_walk.h"
#include "platform/engine/component_registry.h"

namespace TesmarGroup::LevelStatistic::Description {

void LevelDescriptionElement::SetData(int number, const Data::LevelDescriptionData& data) {
  const TesmarGroup::Utility::FormatValue args[] = {static_cast<int64_t>(number)};
  std::string text;
  try {
    // The format is a component field and may be malformed. The error is caught and logged here,
    // so the element still shows the bare number and the rest of the list is still filled. With
    // the default "{0}.", task 3 reads "3."; after an error it reads "3".
    text = TesmarGroup::Utility::FormatComposite(numberStringFormat, args);
  } catch (const TesmarGroup::Utility::FormatError& e) {
    engine::Debug::LogError("Task number format '" + numberStringFormat + "': " + e.what());
    text = std::to_string(number);
  }
  onNumberChanged.Invoke(text);
  onDescriptionChanged.Invoke(data.description());
  onStatusChanged.Invoke(data.status());
}

void LevelDescriptionFactory::SetDescriptions(const std::vector<Data::LevelDescriptionData>& tasks) {
  // Without a parent set, new elements go under the factory's own object. Given 2 tasks and 3
  // instances, the first two are filled and the third is hidden; the index starts at 0, hence the
  // + 1 for the number.
  UI::WalkInstances<LevelDescriptionElement>(
      elementInstances, tasks.size(), prefab, parentToInstances ? parentToInstances.Get() : gameObject(),
      [&](LevelDescriptionElement& e, size_t i) { e.SetData(static_cast<int>(i) + 1, tasks[i]); });
}

namespace {

const engine::ComponentType& kLevelDescriptionElement =
    engine::RegisterComponent<LevelDescriptionElement>("TesmarGroup.LevelStatistic.Description.LevelDescriptionElement")
        .Field("numberStringFormat", &LevelDescriptionElement::numberStringFormat)
        .Field("onNumberChanged", &LevelDescriptionElement::onNumberChanged)
        .Field("onDescriptionChanged", &LevelDescriptionElement::onDescriptionChanged)
        .Field("onStatusChanged", &LevelDescriptionElement::onStatusChanged)
        .Operation("SetActive", &LevelDescriptionElement::SetActive);

const engine::ComponentType& kLevelDescriptionFactory =
    engine::RegisterComponent<LevelDescriptionFactory>("TesmarGroup.LevelStatistic.Description.LevelDescriptionFactory")
        .Field("prefab", &LevelDescriptionFactory::prefab)
        .Field("parentToInstances", &LevelDescriptionFactory::parentToInstances)
        .Field("elementInstances", &LevelDescriptionFactory::elementInstances);

}  // namespace

}  // namespace TesmarGroup::LevelStatistic::Description

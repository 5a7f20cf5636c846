/*
 * Value records that are filled by their constructors and have no setters, so one record can be
 * shared by several holders without changing under them. A LevelData owns its tasks and hands them
 * out by reference.
 */
#pragma once
// The status ladder's records: a status with its required score, name, icon and tasks.
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/ui_controls.h"

namespace TesmarGroup::LevelStatistic::Data {

class LevelDescriptionData {
 public:
  // Not explicit: a std::string alone converts to a task that is not done.
  LevelDescriptionData(std::string description = {}, bool status = false)
      : _description(std::move(description)), _status(status) {}
  const std::string& description() const { return _description; }
  bool status() const { return _status; }  // the task is done

 private:
  std::string _description;
  bool _status;
};

class LevelData {
 public:
  // Strings, icon and tasks are taken by value and moved in. A caller giving only score and name
  // gets a null icon and an empty task list.
  LevelData(int requiredScore = 100, std::string statusScoreName = "Default status", engine::SpritePtr icon = nullptr,
            std::vector<LevelDescriptionData> descriptions = {})
      : _requiredScore(requiredScore),
        _statusScoreName(std::move(statusScoreName)),
        _icon(std::move(icon)),
        _descriptions(std::move(descriptions)) {}
  int requiredScore() const { return _requiredScore; }
  const std::string& statusScoreName() const { return _statusScoreName; }
  const engine::SpritePtr& icon() const { return _icon; }
  // The reference is valid only while this record lives.
  const std::vector<LevelDescriptionData>& descriptions() const { return _descriptions; }

 private:
  int _requiredScore;
  std::string _statusScoreName;
  engine::SpritePtr _icon;
  std::vector<LevelDescriptionData> _descriptions;
};

}  // namespace TesmarGroup::LevelStatistic::Data

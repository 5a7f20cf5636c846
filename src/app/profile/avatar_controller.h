#pragma once
// The avatar choice: a grid of avatar elements, the id on show (process-wide, may differ from the
// stored choice until it is saved or reset) and the stored choice "AvatarKey".
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

class AvatarController;

class AvatarElement : public engine::Component {
 public:
  int id = 0;
  engine::Handle<engine::Image> avatarImg;
  std::string avatars = "AvatarCollection";  // the data asset of the pictures
  engine::Handle<AvatarController> avatarController;

  // The chosen look when `state` is true, the normal look otherwise.
  void ChooseAvatar(bool state);
  // The element's button: show this avatar (nothing is stored yet).
  void ChooseAvatar();
};

class AvatarController : public engine::Component {
 public:
  static constexpr const char* Key = "AvatarKey";
  static constexpr int DefaultAvatar = 1;
  static constexpr const char* MissionKey = "AvatarEdit";

  static inline engine::Static<int> currentAvatar{DefaultAvatar};
  static inline engine::Static<engine::Event<>> updateAvatar;

  std::vector<engine::Handle<AvatarElement>> avatarPrefabs;  // index = avatar id

  void Awake() override { currentAvatar = StoredAvatar(); }
  void OnEnable() override;

  void SelectDefaultAvatar();
  void UpdateCurrentAvatar(int id);
  void ResetState();
  void SaveAvatar();

  // The stored choice; the default when none is stored or when the grid has no such element.
  int StoredAvatar() const;

 private:
  AvatarElement* ElementOf(int id) const;
};

#pragma once
// Shows one profile value through two design-time events, refreshed whenever the account's
// information changes.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/events.h"

enum class UserInfo : int {
  UserName = 0,
  Points = 1,
  Regards = 2,
  Email = 3,
  Lvl = 4,
  LvlProgress = 5,
  Mood = 6,
  LvlProgressBar = 7,
  MoodProgressBar = 8,
  NumberInLeaderboard = 9,
  FirebaseToken = 10,
  Stickers = 11,
  Collections = 12,
  LvlStatus = 13,
};

class FetchUserInformation : public engine::Component {
 public:
  // Design time.
  engine::UnityEvent<const std::string&> OnUpdateString;
  engine::UnityEvent<float> OnUpdateFloat;
  UserInfo userInfo = UserInfo::UserName;
  std::string additionalText;

  void FetchInformation();

  void Awake() override;
  void OnDestroy() override;

 private:
  bool _authorize = false;  // set once signed in; never cleared
  int _subscription = 0;
};

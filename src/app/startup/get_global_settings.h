#pragma once
// Fetches the global settings when it starts, again every 5 s until that succeeds, and shows
// "UpdateApp" when a newer application version is published. Offline, it waits for the
// connection.
#include "platform/engine/component.h"
#include "platform/engine/task.h"

class GetGlobalSettings : public engine::Component {
 public:
  static constexpr int RetryMilliseconds = 5000;

  void Start() override { GetData(); }

  // Fire and forget.
  static void GetData();

 private:
  static engine::Task<void> GetDataAsync();
};

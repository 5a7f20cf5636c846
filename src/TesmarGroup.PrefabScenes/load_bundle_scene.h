#pragma once
// Opens the first engine scene of a bundle downloaded through the legacy cached download.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/task.h"

class LoadBundleScene : public engine::Component {
 public:
  std::string url;

  // The routine outlives this component: the scene it opens replaces this one.
  void LoadAndOpen();

 private:
  static engine::Task<void> Open(std::string url);
};

#pragma once
// The tale and toy lists report mission stages from how many chapters and toys are open.
#include <memory>
#include <optional>
#include <vector>

#include "app/collections/tale_data.h"
#include "app/collections/toy_data.h"
#include "platform/engine/process_state.h"

// The stages of "TaleScanning" reported, in order, for n opened chapters.
std::vector<int> TaleScanningStages(int opened);
// The one stage of "ToyCollecion" for exactly n opened toys, if any.
std::optional<int> ToyCollecionStage(int opened);

class TaleController {
 public:
  static constexpr const char* kMission = "TaleScanning";
  // The chapters of the list made last (the packaged asset until a list is made).
  static inline engine::Static<std::shared_ptr<TaleCollectionData>> collectionListData;

  static void UpdateCollectionProgress();
};

class ToyController {
 public:
  static constexpr const char* kMission = "ToyCollecion";
  static inline engine::Static<std::shared_ptr<ToyCollectionData>> collctionListData;

  static void UpdateCollectionProgress();
};

/*
 * Turns the counts of opened chapters and toys into completed mission stages. Each controller uses
 * its stored list, or loads and stores one when none is there, then maps the list's count to
 * stages. The two maps differ: chapters report every stage reached, toys a single stage at an
 * exact count.
 */
#include "app/collections/collection_progress.h"

#include "app/missions/mission_controller.h"
#include "platform/engine/debug.h"

// Stages begin at 1, 3, 5 and 10 chapters, so five opened chapters give 1, 2 and 3.
std::vector<int> TaleScanningStages(int opened) {
  if (opened <= 0) return {};
  if (opened <= 2) return {1};
  if (opened <= 4) return {1, 2};
  if (opened <= 9) return {1, 2, 3};
  return {1, 2, 3, 4};
}

// Three toys give stage 2, while 4 to 6 give none.
std::optional<int> ToyCollecionStage(int opened) {
  switch (opened) {
    case 1: return 1;
    case 3: return 2;
    case 7: return 3;
    case 8: return 4;
    default: return std::nullopt;
  }
}

void TaleController::UpdateCollectionProgress() {
  std::shared_ptr<TaleCollectionData> tales = collectionListData.get();
  if (!tales) {
    collectionListData = TaleCollectionData::Load();
    tales = collectionListData.get();
  }
  if (!tales) return;
  for (int stage : TaleScanningStages(tales->CheckAvailableTales()))
    MissionController::CompleteMission(kMission, stage);
}

void ToyController::UpdateCollectionProgress() {
  std::shared_ptr<ToyCollectionData> toys = collctionListData.get();
  if (!toys) {
    collctionListData = ToyCollectionData::Load();
    toys = collctionListData.get();
  }
  if (!toys) return;
  if (auto stage = ToyCollecionStage(toys->CheckAvailableToys())) MissionController::CompleteMission(kMission, *stage);
}

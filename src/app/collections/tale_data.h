#pragma once
// The chapters of the tale: packaged with the application as the data asset
// "TaleCollectionData". A chapter is open when its opened mark (the stored integer under its
// `name`) is non-zero; its pictures are named by content path.
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/process_state.h"
#include "platform/json/record.h"

struct TaleData {
  std::string name;        // the opened-mark key (the chapter's image target)
  std::string nameOfTale;  // the title shown
  std::string enableSpite;
  std::string disableSpite;

  bool IsOpened() const;
};

constexpr auto JsonMembers(json::For<TaleData>) {
  return std::tuple{json::Member("name", &TaleData::name), json::Member("nameOfTale", &TaleData::nameOfTale),
                    json::Member("enableSpite", &TaleData::enableSpite),
                    json::Member("disableSpite", &TaleData::disableSpite)};
}

class TaleCollectionData {
 public:
  static constexpr const char* kDefaultAsset = "TaleCollectionData";

  std::vector<std::shared_ptr<TaleData>> collectionData;  // in display order
  // The last count of opened chapters.
  static inline engine::Static<int> taleAvailable{0};

  // Counts the opened chapters, keeps and logs the count.
  int CheckAvailableTales() const;

  // The data asset `name`; null (logged) when it is missing or does not read.
  static std::shared_ptr<TaleCollectionData> Load(const std::string& name = kDefaultAsset);
};

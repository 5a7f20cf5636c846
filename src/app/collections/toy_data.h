#pragma once
// The toys to find: packaged as the data asset "ToyCollectionData". A toy is open once it has
// been seen in AR (its opened mark, the stored integer under `nameOfToy`).
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/process_state.h"
#include "platform/engine/ui_controls.h"
#include "platform/json/record.h"

struct ToyData {
  std::string nameOfToy;    // the opened-mark key and the name shown
  std::string nameOfARToy;  // the name in the AR texts
  std::string toyPreviewSprite;
  std::string toySprite;
  std::string additionalToySprite;            // also the icon of the "OpenToy" popup
  std::string toyModel;                       // the template of the model shown in AR
  std::string backgroundColor = "#ffffffff";  // RGBA of the detail's background, "#rrggbbaa"

  bool IsOpened() const;
  // The background colour; white when the text is not "#rrggbb" or "#rrggbbaa".
  engine::Color Background() const;
};

constexpr auto JsonMembers(json::For<ToyData>) {
  return std::tuple{json::Member("nameOfToy", &ToyData::nameOfToy),
                    json::Member("nameOfARToy", &ToyData::nameOfARToy),
                    json::Member("toyPreviewSprite", &ToyData::toyPreviewSprite),
                    json::Member("toySprite", &ToyData::toySprite),
                    json::Member("additionalToySprite", &ToyData::additionalToySprite),
                    json::Member("toyModel", &ToyData::toyModel),
                    json::Member("backgroundColor", &ToyData::backgroundColor)};
}

class ToyCollectionData {
 public:
  static constexpr const char* kDefaultAsset = "ToyCollectionData";

  std::vector<std::shared_ptr<ToyData>> collectionData;
  static inline engine::Static<int> toyAvailable{0};

  // Counts the opened toys, keeps the count and logs it as "Toy available {0}".
  int CheckAvailableToys() const;

  static std::shared_ptr<ToyCollectionData> Load(const std::string& name = kDefaultAsset);
};

// A picture of the packaged content by its content path; null (logged when a path was given) otherwise.
engine::SpritePtr ContentSprite(const std::string& path);

#pragma once
// The subjects of the chosen collection, or, with `isFavorite`, the user's favourites at the
// design-time endpoint.
#include "app/collections/collection_open_element.h"
#include "app/collections/collection_open_element_data.h"
#include "app/content/online_adapter_list.h"

class DownloaderListOfCollectionOpenElements
    : public OnlineAdapterList<CollectionOpenElement, CollectionOpenElementData> {
 public:
  static constexpr const char* SubjectsPath = "/api/subjects?sets_id=";

  bool isFavorite = false;

  void UpdateURL() override;
};

/*
 * Points the list at the subjects of the chosen collection and registers it with its isFavorite
 * switch.
 */
#include "app/collections/downloader_list_of_collection_open_elements.h"

#include "app/collections/collection_controller.h"

void DownloaderListOfCollectionOpenElements::UpdateURL() {
  // For collection ID 12 the endpoint becomes /api/subjects?sets_id=12; a favourites list keeps
  // the endpoint it has.
  if (!isFavorite) endpoint = SubjectsPath + *CollectionController::IDCollection;
}

namespace {
const engine::ComponentType& kDownloaderListOfCollectionOpenElements =
    RegisterOnlineAdapterList<DownloaderListOfCollectionOpenElements>("DownloaderListOfCollectionOpenElements")
        .Field("isFavorite", &DownloaderListOfCollectionOpenElements::isFavorite);
}  // namespace

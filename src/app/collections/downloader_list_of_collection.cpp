/*
 * Registers the collections list as a component through the helper shared by online lists.
 */
#include "app/collections/downloader_list_of_collection.h"

namespace {
const engine::ComponentType& kDownloaderListOfCollection =
    RegisterOnlineAdapterList<DownloaderListOfCollection>("DownloaderListOfCollection");
}  // namespace

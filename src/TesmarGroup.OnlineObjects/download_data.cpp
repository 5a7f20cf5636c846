/*
 * Builds the catalogue of bundle URLs from a base URL at construction and looks them up by name.
 */
#include "TesmarGroup.OnlineObjects/download_data.h"

#include "app/network/network_constant.h"

DownloadData::DownloadData() : DownloadData(TesmarGroup::Network::NetworkConstant::CONTENT_BASE_URL + "/plinto") {}

DownloadData::DownloadData(std::string assetBundlesURL) : _assetBundlesURL(std::move(assetBundlesURL)) { Fill(); }

// Path() reads _assetBundlesURL and _platformAndroid, so this runs in the constructor body, once
// the members are set.
void DownloadData::Fill() {
  AllObjects = {{"IsometricZelk", Path() + "/isometriczelk"},
                {"PlintoWorld", Path() + "/plintoworld"},
                {"Posters", Path() + "/posters_arscan"}};
}

std::string DownloadData::UrlOf(const std::string& objectName) const {
  for (auto& [name, url] : AllObjects)
    if (name == objectName) return url;
  return {};
}

#pragma once
// Where each online object lives: object name to bundle URL, in catalogue order.
#include <string>
#include <utility>
#include <vector>

class DownloadData {
 public:
  // The content storage base URL + "/plinto".
  DownloadData();
  explicit DownloadData(std::string assetBundlesURL);

  std::string _assetBundlesURL;
  std::string _platformAndroid = "Android";
  std::string _platformIos = "iOS";
  std::vector<std::pair<std::string, std::string>> AllObjects;

  const std::string& CurrentPlatform() const { return _platformAndroid; }
  std::string Path() const { return _assetBundlesURL + "/MobileApp/AssetBundles/" + _platformAndroid + "/Scenes"; }
  // Empty when the name is not in the catalogue.
  std::string UrlOf(const std::string& objectName) const;

 private:
  void Fill();
};

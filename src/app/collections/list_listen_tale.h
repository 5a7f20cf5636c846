#pragma once
// The songs marked as listened in this run: the packaged data asset "ListListenTale", read once
// and kept in memory for the rest of the run.
#include <string>
#include <tuple>
#include <vector>

#include "platform/json/record.h"

class ListListenTale {
 public:
  static constexpr const char* kDefaultAsset = "ListListenTale";

  std::vector<std::string> listenSong;

  const std::vector<std::string>& ListenSongList() const { return listenSong; }
  void ListenSong(std::vector<std::string> songs) { listenSong = std::move(songs); }

  // The run's list of the asset `name`: its design-time content the first time, then as changed.
  static ListListenTale& Instance(const std::string& name = kDefaultAsset);
};

constexpr auto JsonMembers(json::For<ListListenTale>) {
  return std::tuple{json::Member("listenSong", &ListListenTale::listenSong)};
}

#pragma once
// Zip archives for tests, made in memory: bundles with chosen entries, including the hostile
// ones (climbing names, links) that the bundle reader must refuse.
#include <string>
#include <vector>

namespace testkit {

struct ZipEntry {
  std::string name;
  std::string bytes;
  bool link = false;  // stored as a Unix symbolic link to `bytes`
};

std::string MakeZip(const std::vector<ZipEntry>& entries);

}  // namespace testkit

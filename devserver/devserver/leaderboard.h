#pragma once
// Leaderboard places without counting the users table on every profile read: the points of the
// players who count (neither banned nor administrators) are read once per change of the database.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "devserver/database.h"

namespace devserver {

class Leaderboard {
 public:
  // 1 + the number of counted players with more points.
  std::int64_t Position(Database& db, Database::Reader& reader, std::int64_t points);

 private:
  std::mutex _mutex;
  std::uint64_t _version = 0;                                // the database version _points was read at
  std::shared_ptr<const std::vector<std::int64_t>> _points;  // descending
};

// The same place counted directly, for callers holding the write lock (their own change may not
// have reached the cache yet).
std::int64_t CountPosition(Database& db, std::int64_t points);

}  // namespace devserver

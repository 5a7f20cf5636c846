#include "devserver/leaderboard.h"

#include <algorithm>
#include <functional>

namespace devserver {

namespace {
constexpr const char* kCounted = "banned = 0 AND is_admin = 0";
}

std::int64_t Leaderboard::Position(Database& db, Database::Reader& reader, std::int64_t points) {
  // Read before the table: a change committed after this is caught by the next version.
  const auto version = db.Version();
  std::shared_ptr<const std::vector<std::int64_t>> sorted;
  {
    std::lock_guard lock(_mutex);
    if (_version == version) sorted = _points;
  }
  if (!sorted) {
    auto list = std::make_shared<std::vector<std::int64_t>>();
    auto rows = reader.Prepare(std::string("SELECT points FROM users WHERE ") + kCounted + " ORDER BY points DESC");
    while (rows.Step()) list->push_back(rows.Int(0));
    sorted = list;
    std::lock_guard lock(_mutex);
    // A slower reader of an older version must not replace a newer list.
    if (version >= _version) {
      _version = version;
      _points = sorted;
    }
  }
  const auto ahead = std::lower_bound(sorted->begin(), sorted->end(), points, std::greater<>()) - sorted->begin();
  return ahead + 1;
}

std::int64_t CountPosition(Database& db, std::int64_t points) {
  auto rank = db.Prepare(std::string("SELECT COUNT(*) FROM users WHERE ") + kCounted + " AND points > ?");
  rank.BindAll(points);
  rank.Step();
  return rank.Int(0) + 1;
}

}  // namespace devserver

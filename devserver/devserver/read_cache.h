#pragma once
// What the frequent bearer calls read, kept between changes of the data it comes from: the caller
// behind an access token and a user's profile answer. Entries belong to one database version and
// are all dropped once it moves.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace devserver {

struct TokenOwner {
  std::int64_t userId = 0;
  bool isAdmin = false;
  std::int64_t expiresAt = 0;
};

class ReadCache {
 public:
  // `version` is the database version read before the data was: a value read later may be newer
  // than its label, never older.
  std::optional<TokenOwner> Owner(std::uint64_t version, const std::string& tokenHash);
  void PutOwner(std::uint64_t version, const std::string& tokenHash, TokenOwner owner);
  std::optional<std::string> Profile(std::uint64_t version, std::int64_t userId);
  void PutProfile(std::uint64_t version, std::int64_t userId, std::string body);

 private:
  // Moves the cache to `version` when that is newer; false when `version` is older than the cache.
  bool MoveTo(std::uint64_t version);

  static constexpr std::size_t kMaxEntries = 10000;
  std::mutex _mutex;
  std::uint64_t _version = 0;
  std::unordered_map<std::string, TokenOwner> _owners;
  std::unordered_map<std::int64_t, std::string> _profiles;
};

}  // namespace devserver

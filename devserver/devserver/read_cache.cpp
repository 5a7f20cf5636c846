/*
 * Keeps token owners and profile bodies for a single database version, with one mutex over both
 * maps. Callers look up with the version they read and, on a miss, store what they loaded under
 * that same version.
 */
#include "devserver/read_cache.h"

namespace devserver {

// Call with _mutex held.
bool ReadCache::MoveTo(std::uint64_t version) {
  if (version < _version) return false;
  if (version > _version) {
    _version = version;
    _owners.clear();
    _profiles.clear();
  }
  return true;
}

std::optional<TokenOwner> ReadCache::Owner(std::uint64_t version, const std::string& tokenHash) {
  std::lock_guard lock(_mutex);
  // A lookup never moves the cache; a newer version simply misses until a Put brings it in.
  if (version != _version) return std::nullopt;
  const auto it = _owners.find(tokenHash);
  if (it == _owners.end()) return std::nullopt;
  return it->second;
}

void ReadCache::PutOwner(std::uint64_t version, const std::string& tokenHash, TokenOwner owner) {
  std::lock_guard lock(_mutex);
  if (!MoveTo(version)) return;
  // A full map is emptied rather than evicted one by one, which bounds memory without tracking
  // use.
  if (_owners.size() >= kMaxEntries) _owners.clear();
  _owners.insert_or_assign(tokenHash, owner);
}

std::optional<std::string> ReadCache::Profile(std::uint64_t version, std::int64_t userId) {
  std::lock_guard lock(_mutex);
  if (version != _version) return std::nullopt;
  const auto it = _profiles.find(userId);
  if (it == _profiles.end()) return std::nullopt;
  return it->second;
}

void ReadCache::PutProfile(std::uint64_t version, std::int64_t userId, std::string body) {
  std::lock_guard lock(_mutex);
  if (!MoveTo(version)) return;
  if (_profiles.size() >= kMaxEntries) _profiles.clear();
  _profiles.insert_or_assign(userId, std::move(body));
}

}  // namespace devserver

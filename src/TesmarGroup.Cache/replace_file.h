#pragma once
// Whole-file replacement that a crash at any moment leaves either old or new: the bytes go
// to a temporary file in the same folder, are flushed to disk, and the file is renamed over
// the target.
#include <cstdint>
#include <span>
#include <string>

namespace TesmarGroup::Cache {

// The prefix of the temporary files; one left behind by a killed process is never a cached file.
inline constexpr const char* kTempPrefix = ".replacing-";

// Throws std::system_error when the file cannot be written.
void ReplaceFile(const std::string& path, std::span<const uint8_t> bytes);
void ReplaceFile(const std::string& path, std::string_view text);
// Makes renames done in `folder` durable (they live in the folder's own entry).
void SyncFolder(const std::string& folder);

}  // namespace TesmarGroup::Cache

#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace devserver {

// Writes to a temporary file beside `path`, flushes it to disk and renames it over `path`, so a
// crash leaves either the old or the new content. `mode` is applied before any byte is written.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view content, unsigned mode = 0644);

std::optional<std::string> ReadFile(const std::filesystem::path& path);

}  // namespace devserver

#pragma once
// Whole-file writes that survive a crash at any point: a temporary file beside the
// target, flushed to disk, then renamed over it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

// Returns an error text, empty on success. Missing parent folders are created.
std::string WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);
std::string WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
// Appends one line (a newline is added) with a single write, then flushes it to disk.
std::string AppendLine(const std::filesystem::path& path, std::string_view line);
// A plain file name: not empty, no folder separators, not "." or "..".
bool IsPlainFileName(std::string_view name);

}  // namespace runtime

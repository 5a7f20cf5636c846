#pragma once
// The lines typed at the terminal, kept in a file of the data folder between runs (only what
// HistoryEntry lets through: never the text of a password or pin field).
#include <filesystem>
#include <string>
#include <vector>

namespace companion {

class CommandHistory {
 public:
  static constexpr size_t DefaultLimit = 1000;

  explicit CommandHistory(std::filesystem::path file, size_t limit = DefaultLimit);
  // The file's entries, oldest first, at most `limit`; a longer file is cut to its newest.
  std::vector<std::string> Load();
  // Appends one entry, unless it is blank or repeats the last one. Failures go to the log.
  void Append(const std::string& entry);

  static std::filesystem::path DefaultFile(const std::filesystem::path& dataDir);

 private:
  void Rewrite(const std::vector<std::string>& entries);

  std::filesystem::path _file;
  size_t _limit;
  std::string _last;
};

}  // namespace companion

/*
 * Keeps one entry per line in a text file. Load cuts a file over the limit through Rewrite and
 * remembers the newest entry, which Append compares with, so a repeat is dropped across runs too
 * once Load has run. Append never trims, so the file can outgrow the limit until the next Load.
 */
#include "hosts/companion/command_history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/engine.h"

namespace companion {

namespace fs = std::filesystem;

namespace {

// The file may hold e-mail addresses and user names: only its owner reads it.
bool WriteAll(const fs::path& file, const std::string& text, int flags) {
  const int fd = ::open(file.c_str(), flags | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  // A write may take only part of the text; the next one goes on from there.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return ::close(fd) == 0 && done == text.size();
}

}  // namespace

CommandHistory::CommandHistory(fs::path file, size_t limit) : _file(std::move(file)), _limit(limit) {}

fs::path CommandHistory::DefaultFile(const fs::path& dataDir) { return dataDir / ".companion_history"; }

std::vector<std::string> CommandHistory::Load() {
  std::vector<std::string> entries;
  std::ifstream in(_file);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) entries.push_back(line);
  if (entries.size() > _limit) {
    // With 1003 entries and a limit of 1000, the first 3 go.
    entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(_limit));
    Rewrite(entries);
  }
  _last = entries.empty() ? std::string() : entries.back();
  return entries;
}

void CommandHistory::Append(const std::string& entry) {
  if (entry.find_first_not_of(" \t") == std::string::npos || entry == _last) return;
  // A line break would make Load read one entry back as several.
  if (entry.find('\n') != std::string::npos) return;
  _last = entry;
  if (!WriteAll(_file, entry + "\n", O_CREAT | O_APPEND))
    engine::Debug::LogError("cannot write the command history " + _file.string());
}

void CommandHistory::Rewrite(const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& e : entries) text += e + "\n";
  const fs::path temp = _file.string() + ".tmp";
  std::error_code ec;
  // Only the rename touches the history, so a failed write leaves the old file whole; the comma
  // makes the rename's error the condition.
  if (!WriteAll(temp, text, O_CREAT | O_TRUNC) || (fs::rename(temp, _file, ec), ec)) {
    fs::remove(temp, ec);
    engine::Debug::LogError("cannot shorten the command history " + _file.string());
  }
}

}  // namespace companion

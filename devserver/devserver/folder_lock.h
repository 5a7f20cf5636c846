#pragma once
// An exclusive lock on the data folder for as long as the server runs, so that a second server
// started on the same folder stops instead of sharing its database and files.

#include <filesystem>
#include <stdexcept>

namespace devserver {

// Another server holds the data folder.
class DataFolderInUse : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FolderLock {
 public:
  // Throws DataFolderInUse when another holder has it, std::runtime_error when the lock file
  // cannot be opened. The kernel drops the lock with the process, so a crash leaves none behind.
  explicit FolderLock(const std::filesystem::path& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int _fd = -1;
};

}  // namespace devserver

#pragma once
// An exclusive lock on a data folder while the object lives (flock on a file inside it), so that
// a second instance started on the same folder stops instead of sharing its stores. The kernel
// drops the lock with the process: a crash leaves none behind.
#include <filesystem>
#include <string>
#include <string_view>

namespace runtime {

class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Returns an error text naming the folder, empty once the lock is held. `owner` names the
  // program in the text ("in use by another OWNER").
  std::string Take(const std::filesystem::path& folder, std::string_view owner);
  bool held() const { return _fd >= 0; }

 private:
  int _fd = -1;
};

}  // namespace runtime

#include "runtime/devices/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace runtime {

FolderLock::~FolderLock() {
  if (_fd >= 0) ::close(_fd);
}

std::string FolderLock::Take(const std::filesystem::path& folder, std::string_view owner) {
  if (_fd >= 0) return {};
  const auto file = folder / (std::string(owner) + ".lock");
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return "cannot open " + file.string() + ": " + std::strerror(errno);
  // The lock belongs to this open file: a second taker in the same process is refused as well.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK)
      return "the data folder " + folder.string() + " is in use by another " + std::string(owner);
    return "cannot lock " + file.string() + ": " + std::strerror(error);
  }
  _fd = fd;
  return {};
}

}  // namespace runtime

#include "devserver/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace devserver {

FolderLock::FolderLock(const std::filesystem::path& folder) {
  const auto file = folder / "server.lock";
  _fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (_fd < 0) throw std::runtime_error("cannot open " + file.string() + ": " + std::strerror(errno));
  // flock belongs to the open file, so a second server in the same process is refused as well.
  if (::flock(_fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(_fd);
    if (error == EWOULDBLOCK)
      throw DataFolderInUse("the data folder " + folder.string() + " is in use by another companion-server");
    throw std::runtime_error("cannot lock " + file.string() + ": " + std::strerror(error));
  }
}

FolderLock::~FolderLock() { ::close(_fd); }

}  // namespace devserver

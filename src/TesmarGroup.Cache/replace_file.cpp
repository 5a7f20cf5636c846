/*
 * Writes bytes to a uniquely named temporary file and renames it over the target, so readers of
 * the path see a complete file. Errors become std::system_error after the temporary file is
 * unlinked. The rename itself becomes durable with SyncFolder, which callers run afterwards when
 * they need that.
 */
#include "TesmarGroup.Cache/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace TesmarGroup::Cache {

namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

std::string TempPathFor(const std::string& path) {
  static std::atomic<uint64_t> counter{0};
  const std::filesystem::path p(path);
  // Process id and counter keep concurrent writers apart: the first call in process 12 for
  // "a.json" gives ".replacing-a.json-12-1". Staying in the target's folder keeps the rename
  // within one file system.
  const std::string name =
      kTempPrefix + p.filename().string() + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
  return (p.parent_path() / name).string();
}

}  // namespace

void ReplaceFile(const std::string& path, std::span<const uint8_t> bytes) {
  const std::string temp = TempPathFor(path);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("cannot create " + temp);
  const uint8_t* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    // A write may take fewer bytes than asked: if 6 of 10 are accepted, the next pass offers the
    // remaining 4. An interrupted call is repeated unchanged.
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The cleanup calls may overwrite errno, which Fail reads for the exception's code.
      const int saved = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      errno = saved;
      Fail("cannot write " + temp);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    Fail("cannot flush " + temp);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    Fail("cannot rename " + temp + " to " + path);
  }
}

void ReplaceFile(const std::string& path, std::string_view text) {
  ReplaceFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail("cannot open " + folder);
  const int result = ::fsync(fd);
  const int saved = errno;
  ::close(fd);
  // Restored after the close so that a failed flush is reported with its own error code.
  errno = saved;
  if (result != 0) Fail("cannot flush " + folder);
}

}  // namespace TesmarGroup::Cache

/*
 * Writes files through POSIX calls so that data reaches the disk before success is reported, and
 * checks file names. Both writers share WriteAll and return an error text that is empty on
 * success. Replacing a file goes through a temporary file and a rename; appending writes to the
 * target directly.
 */
#include "runtime/devices/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace runtime {

namespace {
std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

std::string WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      // A signal arrived before anything was written, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return Errno("write");
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return {};
}
}  // namespace

std::string WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return "cannot create " + path.parent_path().string() + ": " + ec.message();
  std::random_device rd;
  auto temp = path;
  // The random suffix keeps writers of the same target apart, and staying in the same folder lets
  // rename replace the target in one step.
  temp += ".tmp" + std::to_string(rd());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Errno("open " + temp.string());
  std::string error = WriteAll(fd, bytes);
  // The flush must come before the rename, or a crash could leave the final name on incomplete
  // data.
  if (error.empty() && ::fsync(fd) != 0) error = Errno("fsync");
  // Close runs even after a failure to free the descriptor, but the first error is the one
  // reported.
  if (::close(fd) != 0 && error.empty()) error = Errno("close");
  if (error.empty() && ::rename(temp.c_str(), path.c_str()) != 0) error = Errno("rename");
  if (!error.empty()) std::filesystem::remove(temp, ec);
  return error;
}

std::string WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  return WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string AppendLine(const std::filesystem::path& path, std::string_view line) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  // A folder that could not be created shows up here as a failed open.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return Errno("open " + path.string());
  std::string withNewline(line);
  withNewline.push_back('\n');
  // Text and newline go out in one buffer, so another appender's line does not land between them.
  std::string error = WriteAll(fd, withNewline);
  if (error.empty() && ::fdatasync(fd) != 0) error = Errno("fdatasync");
  ::close(fd);
  return error;
}

// A NUL is refused too, since it would cut the name short in C path calls.
bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace runtime

/*
 * Keeps a gallery as folders on disk and remembers in memory what was saved, shared and captured.
 * Both save methods turn their input into a run of bytes and meet in Save, which checks the names,
 * writes the file and only then records its path. Shares and capture reports copy no file: each
 * adds an entry to its list and passes it to the matching listener, if one is set.
 */
#include "runtime/devices/headless_media_share.h"

#include <fstream>
#include <sstream>

#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "runtime/devices/files.h"

namespace runtime {

HeadlessMediaShare::~HeadlessMediaShare() { capture::MediaShare::Reset(this); }

std::filesystem::path HeadlessMediaShare::GalleryFolder() {
  return std::filesystem::path(engine::Application::persistentDataPath()) / "Gallery";
}

capture::FileResult HeadlessMediaShare::Save(std::string_view bytes, const std::string& album,
                                             const std::string& fileName) {
  if (!IsPlainFileName(album) || !IsPlainFileName(fileName)) return {{}, "not a plain album or file name"};
  const auto path = GalleryFolder() / album / fileName;
  // An empty error string means success, so a failed write returns here and its path never reaches
  // _saved.
  if (auto error = WriteFileAtomically(path, bytes); !error.empty()) return {{}, error};
  _saved.push_back(path.string());
  engine::Debug::Log("Saved to gallery: " + album + "/" + fileName);
  return {path.string(), {}};
}

capture::FileResult HeadlessMediaShare::SaveImageToGallery(const std::vector<uint8_t>& bytes, const std::string& album,
                                                           const std::string& fileName) {
  return Save(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), album, fileName);
}

capture::FileResult HeadlessMediaShare::SaveVideoToGallery(const std::string& existingPath, const std::string& album,
                                                           const std::string& fileName) {
  // Binary mode keeps the bytes unchanged on platforms that translate line ends in text files. The
  // whole video is held in memory until Save returns.
  std::ifstream in(existingPath, std::ios::binary);
  if (!in) return {{}, "no such file: " + existingPath};
  std::ostringstream content;
  content << in.rdbuf();
  return Save(content.str(), album, fileName);
}

bool HeadlessMediaShare::GalleryContains(const std::string& album, const std::string& fileName) {
  if (!IsPlainFileName(album) || !IsPlainFileName(fileName)) return false;
  std::error_code ec;
  // The error_code overload turns a file system error into false instead of an exception.
  return std::filesystem::exists(GalleryFolder() / album / fileName, ec);
}

bool HeadlessMediaShare::ShareFile(const std::string& path, const std::string& text) {
  std::error_code ec;
  // A folder or a missing file is refused before anything is recorded or the listener is told.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
    engine::Debug::LogWarning("Nothing to share at " + path);
    return false;
  }
  _shared.push_back({path, text});
  if (_listener.shared) _listener.shared(_shared.back());
  return true;
}

void HeadlessMediaShare::CaptureWritten(const std::string& kind, const std::string& path) {
  _captures.push_back({kind, path});
  if (_listener.captured) _listener.captured(_captures.back());
}

}  // namespace runtime

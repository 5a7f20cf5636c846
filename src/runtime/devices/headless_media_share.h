#pragma once
// The headless gallery and share sheet. The gallery is the folder
// <data folder>/Gallery/<album>/; saving copies the bytes or the file there (replacing a
// file of the same name safely). The share sheet records what it was handed; every share and
// every capture the application reports is told to a listener (the trace) as it happens.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/capture.h"

namespace runtime {

class HeadlessMediaShare final : public capture::IMediaShare {
 public:
  struct Shared {
    std::string path;
    std::string text;
  };
  struct Capture {
    std::string kind;
    std::string path;
  };
  struct Listener {
    std::function<void(const Shared&)> shared;
    std::function<void(const Capture&)> captured;
  };

  HeadlessMediaShare() = default;
  ~HeadlessMediaShare() override;

  capture::FileResult SaveImageToGallery(const std::vector<uint8_t>& bytes, const std::string& album,
                                         const std::string& fileName) override;
  capture::FileResult SaveVideoToGallery(const std::string& existingPath, const std::string& album,
                                         const std::string& fileName) override;
  bool GalleryContains(const std::string& album, const std::string& fileName) override;
  bool ShareFile(const std::string& path, const std::string& text) override;
  void CaptureWritten(const std::string& kind, const std::string& path) override;

  void SetListener(Listener listener) { _listener = std::move(listener); }

  static std::filesystem::path GalleryFolder();
  const std::vector<Shared>& shared() const { return _shared; }
  const std::vector<std::string>& saved() const { return _saved; }
  const std::vector<Capture>& captures() const { return _captures; }

 private:
  capture::FileResult Save(std::string_view bytes, const std::string& album, const std::string& fileName);
  std::vector<Shared> _shared;
  std::vector<std::string> _saved;
  std::vector<Capture> _captures;
  Listener _listener;
};

}  // namespace runtime

#pragma once
// The headless gallery and share sheet. The gallery is the folder
// <data folder>/Gallery/<album>/; saving copies the bytes or the file there (replacing a
// file of the same name safely). The share sheet records what it was handed.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/capture.h"

namespace runtime {

class HeadlessMediaShare final : public capture::IMediaShare {
 public:
  HeadlessMediaShare() = default;
  ~HeadlessMediaShare() override;

  capture::FileResult SaveImageToGallery(const std::vector<uint8_t>& bytes, const std::string& album,
                                         const std::string& fileName) override;
  capture::FileResult SaveVideoToGallery(const std::string& existingPath, const std::string& album,
                                         const std::string& fileName) override;
  bool ShareFile(const std::string& path) override;

  static std::filesystem::path GalleryFolder();
  const std::vector<std::string>& shared() const { return _shared; }
  const std::vector<std::string>& saved() const { return _saved; }

 private:
  capture::FileResult Save(std::string_view bytes, const std::string& album, const std::string& fileName);
  std::vector<std::string> _shared;
  std::vector<std::string> _saved;
};

}  // namespace runtime

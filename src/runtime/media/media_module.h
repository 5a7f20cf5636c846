#pragma once
// The media module: a shared library built beside the executables that carries the codecs
// (see media_codecs.h). It is opened with dlopen the first time a video, a camera or an image
// target is asked for, so that the executables' start does not load FFmpeg and OpenCV. Without
// it videos and cameras fail as they do without a device or a readable file, and no image
// target is recognised.
#include <filesystem>
#include <memory>
#include <string>

#include "runtime/media/media_codecs.h"

namespace runtime::media {

inline constexpr const char* kModuleFileName = "companion-media.so";

class MediaModule {
 public:
  // Null with `error` set when `file` (an absolute path) cannot be loaded or serves other
  // interfaces.
  static std::unique_ptr<MediaModule> Open(const std::filesystem::path& file, std::string& error);
  // Lets the module go; its code stays mapped until the process ends.
  MediaModule(const MediaModule&) = delete;
  MediaModule& operator=(const MediaModule&) = delete;

  IMediaCodecs& codecs() { return *_codecs; }

 private:
  explicit MediaModule(IMediaCodecs* codecs) : _codecs(codecs) {}
  IMediaCodecs* _codecs;
};

// kModuleFileName in the folder of the running executable (/proc/self/exe's); empty when
// that folder cannot be found.
std::filesystem::path ModuleBesideExecutable();

// The codecs in use: the installed ones, else those of the module beside the executable, loaded
// on the first call and kept until the process ends. Null when it cannot be loaded, which is
// logged once.
IMediaCodecs* Codecs();

// Codecs that serve instead of the module from now on, for the whole process (programs that
// link them in); null goes back to the module. Returns the ones installed before.
IMediaCodecs* InstallCodecs(IMediaCodecs* codecs);

}  // namespace runtime::media

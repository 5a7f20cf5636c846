#include "runtime/media/media_module.h"

#include <dlfcn.h>

#include <atomic>
#include <system_error>

#include "platform/engine/debug.h"

namespace runtime::media {

namespace {

// Like the module, codecs linked into a program serve the whole process, across engines.
std::atomic<IMediaCodecs*>& InstalledCodecs() {
  static std::atomic<IMediaCodecs*> codecs{nullptr};
  return codecs;
}

// The module beside the executable, loaded once for the whole process.
MediaModule* ProcessModule() {
  static MediaModule* module = [] {
    const std::filesystem::path file = ModuleBesideExecutable();
    std::string error;
    auto opened = MediaModule::Open(file, error);
    if (!opened) {
      engine::Debug::LogError("The media module cannot be loaded (" + error +
                              "): no video can be recorded or played, only a still picture can be the camera, "
                              "and no image target is recognised");
      return static_cast<MediaModule*>(nullptr);
    }
    engine::Debug::Log("Loaded the media module " + file.string());
    return opened.release();
  }();
  return module;
}

}  // namespace

std::unique_ptr<MediaModule> MediaModule::Open(const std::filesystem::path& file, std::string& error) {
  // A bare name would make dlopen search the library path for something of that name.
  if (!file.is_absolute()) {
    error = "no absolute path to the media module";
    return nullptr;
  }
  // Never unmapped again: what the codecs made, and what the libraries under them keep for the
  // process (FFmpeg's and OpenCV's registries), cannot outlive their code.
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    const char* why = ::dlerror();
    error = why ? why : file.string() + ": cannot be loaded";
    return nullptr;
  }
  using Entry = IMediaCodecs* (*)(int);
  auto entry = reinterpret_cast<Entry>(::dlsym(handle, "CompanionMediaCodecs"));
  IMediaCodecs* codecs = entry ? entry(kMediaInterfaceVersion) : nullptr;
  if (!codecs) {
    error = file.string() + (entry ? " was built from other sources" : " is not the media module");
    ::dlclose(handle);
    return nullptr;
  }
  return std::unique_ptr<MediaModule>(new MediaModule(handle, codecs));
}

MediaModule::~MediaModule() { ::dlclose(_handle); }

std::filesystem::path ModuleBesideExecutable() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !exe.is_absolute()) return {};
  return exe.parent_path() / kModuleFileName;
}

IMediaCodecs* Codecs() {
  if (IMediaCodecs* installed = InstalledCodecs().load(std::memory_order_acquire)) return installed;
  MediaModule* module = ProcessModule();
  return module ? &module->codecs() : nullptr;
}

IMediaCodecs* InstallCodecs(IMediaCodecs* codecs) {
  return InstalledCodecs().exchange(codecs, std::memory_order_acq_rel);
}

}  // namespace runtime::media

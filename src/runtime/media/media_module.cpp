/*
 * Decides which codecs the process uses: installed ones come first, otherwise a shared library
 * opened on the first request. Both choices are process-wide, and callers get plain pointers they
 * do not own.
 */
#include "runtime/media/media_module.h"

#include <atomic>

#include "platform/engine/debug.h"
#include "runtime/modules/loadable_module.h"

namespace runtime::media {

namespace {

// Like the module, codecs linked into a program serve the whole process, across engines.
std::atomic<IMediaCodecs*>& InstalledCodecs() {
  static std::atomic<IMediaCodecs*> codecs{nullptr};
  return codecs;
}

// The module beside the executable, loaded once for the whole process.
MediaModule* ProcessModule() {
  // The static initialiser runs once, and other threads calling meanwhile wait for it. A failure
  // is remembered as null too, so loading is not tried again.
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
    // Released on purpose: the module is never deleted, so pointers handed out stay valid.
    return opened.release();
  }();
  return module;
}

}  // namespace

std::unique_ptr<MediaModule> MediaModule::Open(const std::filesystem::path& file, std::string& error) {
  using Entry = IMediaCodecs* (*)(int);
  auto entry = reinterpret_cast<Entry>(OpenModuleEntry(file, "CompanionMediaCodecs", "media module", error));
  if (!entry) return nullptr;
  // The entry point compares this number with its own and returns null on a mismatch, before any
  // codec is used through an incompatible interface.
  IMediaCodecs* codecs = entry(kMediaInterfaceVersion);
  if (!codecs) {
    error = file.string() + " was built from other sources";
    return nullptr;
  }
  return std::unique_ptr<MediaModule>(new MediaModule(codecs));
}

std::filesystem::path ModuleBesideExecutable() { return BesideExecutable(kModuleFileName); }

IMediaCodecs* Codecs() {
  // Checked before the module, so a program with installed codecs never loads it here.
  if (IMediaCodecs* installed = InstalledCodecs().load(std::memory_order_acquire)) return installed;
  MediaModule* module = ProcessModule();
  return module ? &module->codecs() : nullptr;
}

IMediaCodecs* InstallCodecs(IMediaCodecs* codecs) {
  // Ownership does not move: the caller keeps the codecs alive while they are installed.
  return InstalledCodecs().exchange(codecs, std::memory_order_acq_rel);
}

}  // namespace runtime::media

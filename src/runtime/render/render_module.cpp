#include "runtime/render/render_module.h"

#include <dlfcn.h>

#include <atomic>
#include <system_error>

#include "platform/engine/debug.h"

namespace runtime {

namespace {

std::atomic<ICanvasFactory*>& Installed() {
  static std::atomic<ICanvasFactory*> factory{nullptr};
  return factory;
}

struct Loaded {
  ICanvasFactory* factory = nullptr;
  std::string error;
};

// The module beside the executable, loaded once for the whole process.
const Loaded& ProcessModule() {
  static const Loaded loaded = [] {
    Loaded l;
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.is_absolute()) {
      l.error = "the executable's folder is unknown";
    } else {
      const std::filesystem::path file = exe.parent_path() / kRenderModuleFileName;
      l.factory = OpenRenderModule(file, l.error);
      if (l.factory) engine::Debug::Log("Loaded the drawing module " + file.string());
    }
    if (!l.factory)
      engine::Debug::LogError("The drawing module cannot be loaded (" + l.error +
                              "): no screenshot can be taken and no video frame drawn");
    return l;
  }();
  return loaded;
}

}  // namespace

ICanvasFactory* OpenRenderModule(const std::filesystem::path& file, std::string& error) {
  // A bare name would make dlopen search the library path for something of that name.
  if (!file.is_absolute()) {
    error = "no absolute path to the drawing module";
    return nullptr;
  }
  // Never unmapped: SDL keeps state for the process.
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    const char* why = ::dlerror();
    error = why ? why : file.string() + ": cannot be loaded";
    return nullptr;
  }
  using Entry = ICanvasFactory* (*)(int);
  auto entry = reinterpret_cast<Entry>(::dlsym(handle, "CompanionCanvasFactory"));
  ICanvasFactory* factory = entry ? entry(kCanvasInterfaceVersion) : nullptr;
  if (!factory) {
    error = file.string() + (entry ? " was built from other sources" : " is not the drawing module");
    ::dlclose(handle);
  }
  return factory;
}

ICanvasFactory* CanvasFactory(std::string* error) {
  if (ICanvasFactory* installed = Installed().load(std::memory_order_acquire)) return installed;
  const Loaded& loaded = ProcessModule();
  if (!loaded.factory && error) *error = "the drawing module cannot be loaded (" + loaded.error + ")";
  return loaded.factory;
}

ICanvasFactory* InstallCanvasFactory(ICanvasFactory* factory) {
  return Installed().exchange(factory, std::memory_order_acq_rel);
}

}  // namespace runtime

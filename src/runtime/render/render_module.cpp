/*
 * Decides which canvas factory serves the process: an installed one if there is one, else the one
 * from the module beside the executable. An installed factory is looked at first on each call, so
 * while one is set CanvasFactory does not load the module.
 */
#include "runtime/render/render_module.h"

#include <atomic>

#include "platform/engine/debug.h"
#include "runtime/modules/loadable_module.h"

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
  // Initialising a local static runs once even when threads race to it. A failure is kept as well,
  // so loading is not tried again and the log gets one line.
  static const Loaded loaded = [] {
    Loaded l;
    const std::filesystem::path file = BesideExecutable(kRenderModuleFileName);
    if (file.empty()) {
      l.error = "the executable's folder is unknown";
    } else {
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
  using Entry = ICanvasFactory* (*)(int);
  auto entry = reinterpret_cast<Entry>(OpenModuleEntry(file, "CompanionCanvasFactory", "drawing module", error));
  if (!entry) return nullptr;
  // The module is told which interface version the caller was built with; null is taken as its
  // refusal.
  ICanvasFactory* factory = entry(kCanvasInterfaceVersion);
  if (!factory) error = file.string() + " was built from other sources";
  return factory;
}

ICanvasFactory* CanvasFactory(std::string* error) {
  // Pairs with the exchange in InstallCanvasFactory, so a thread that sees the pointer also sees
  // the factory fully built.
  if (ICanvasFactory* installed = Installed().load(std::memory_order_acquire)) return installed;
  const Loaded& loaded = ProcessModule();
  if (!loaded.factory && error) *error = "the drawing module cannot be loaded (" + loaded.error + ")";
  return loaded.factory;
}

ICanvasFactory* InstallCanvasFactory(ICanvasFactory* factory) {
  // Only the pointer is kept, so the caller must keep the factory alive while it is installed; the
  // returned one can be put back later.
  return Installed().exchange(factory, std::memory_order_acq_rel);
}

}  // namespace runtime

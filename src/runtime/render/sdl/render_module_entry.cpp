// The drawing module's only export (see runtime/render/render_module.h).
#include "runtime/render/sdl/sdl_offscreen_canvas.h"

extern "C" __attribute__((visibility("default"))) runtime::ICanvasFactory* CompanionCanvasFactory(int version) {
  return version == runtime::kCanvasInterfaceVersion ? &runtime::LinkedCanvasFactory() : nullptr;
}

#pragma once
// The drawing module: a shared library built beside the executables with SDL's software
// renderer and SDL_ttf behind ICanvasFactory. A headless host opens it with dlopen when it first
// draws (a screenshot, a video frame); without it nothing can be drawn and everything else works.
#include <filesystem>
#include <string>

#include "runtime/render/offscreen_canvas.h"

namespace runtime {

inline constexpr const char* kRenderModuleFileName = "companion-render.so";

// The factory in use: the installed one, else the module's beside the executable, loaded on the
// first call and kept until the process ends. Null when it cannot be loaded (`error` says why,
// and the log once).
ICanvasFactory* CanvasFactory(std::string* error = nullptr);

// A factory that serves instead of the module from now on (programs that link the back-end in);
// null goes back to the module. Returns the one installed before.
ICanvasFactory* InstallCanvasFactory(ICanvasFactory* factory);

// Loads the module at `file` (an absolute path); null with `error` set when it cannot be loaded
// or serves other interfaces. Its code stays mapped until the process ends.
ICanvasFactory* OpenRenderModule(const std::filesystem::path& file, std::string& error);

}  // namespace runtime

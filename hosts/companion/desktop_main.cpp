// companion-desktop: the application in a window, with the options of companion.
#include <iostream>

#include "hosts/companion/command_line.h"
#include "hosts/companion/desktop_window.h"
#include "hosts/companion/process_exit.h"
#include "runtime/render/render_module.h"
#include "runtime/render/sdl/sdl_offscreen_canvas.h"

int main(int argc, char** argv) {
  companion::HostOptions options;
  const int stop = companion::ParseCommandLine(
      argc, argv, "companion-desktop", "The companion application in a window (or driven by a scenario)", options);
  if (stop >= 0) return stop;
  // The window links SDL in: its screenshots need no drawing module.
  runtime::InstallCanvasFactory(&runtime::LinkedCanvasFactory());
  int code = 0;
  {
    companion::DesktopWindow window;  // closed, with its sound device, before the process leaves
    code = companion::RunCompanion(options, std::cout, std::cerr, &window);
  }
  return companion::LeaveProcess(code);
}

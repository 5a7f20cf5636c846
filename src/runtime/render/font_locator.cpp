/*
 * Picks the label font's path: the environment's choice first, then a fixed list of usual Linux
 * locations. It checks only that a regular file is there and does not open the font.
 */
#include "runtime/render/font_locator.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace runtime {

std::string FindCyrillicFont() {
  namespace fs = std::filesystem;
  std::error_code ec;
  // An empty variable counts as unset. A wrong path throws instead of falling back to the list, so
  // the mistake shows.
  if (const char* chosen = std::getenv("COMPANION_FONT"); chosen && *chosen) {
    if (fs::is_regular_file(chosen, ec)) return chosen;
    throw std::runtime_error(std::string("COMPANION_FONT names ") + chosen + ", which is not a font file");
  }
  static const char* const known[] = {
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
      "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
      "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
  };
  // The list's order is the order of preference; a path that cannot be examined counts as absent.
  for (const char* path : known)
    if (fs::is_regular_file(path, ec)) return path;
  throw std::runtime_error(
      "no font with Cyrillic letters is installed (looked for DejaVu Sans, Noto Sans, Liberation Sans and FreeSans "
      "under /usr/share/fonts/truetype); install fonts-dejavu-core or set COMPANION_FONT to a .ttf file");
}

}  // namespace runtime

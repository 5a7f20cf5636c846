// What the executables load when they start: neither video codecs nor any of OpenCV (hundreds
// of libraries among them, LAPACK and TBB under OpenCV's core), which come with the media module
// beside them when a video, a camera or an image target is first asked for; and for the headless
// one not SDL either (with X11, Wayland and the sound servers under it), which comes with the
// drawing module when it first draws.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "e2e/companion_run.h"

namespace {

// The shared libraries the dynamic loader maps for `program`, one line each.
std::string LoadedAtStart(const std::string& program) {
  std::string text;
  if (FILE* pipe = ::popen(("ldd " + e2e::Quote(program) + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0) << text;
  }
  return text;
}

TEST(StartupLibraries, TheExecutablesStartWithoutTheMediaAndDrawingLibrariesWhichTheModulesBesideThemHave) {
  const char* const onDemand[] = {"libavcodec", "libavformat", "libavutil", "libswscale",
                                  "libopencv_", "libtbb",      "liblapack", "libSDL2_image"};
  for (const char* program : {e2e::kCompanionExe, e2e::kDesktopExe}) {
    SCOPED_TRACE(program);
    const std::string loaded = LoadedAtStart(program);
    ASSERT_NE(loaded.find("libc.so"), std::string::npos) << loaded;
    for (const char* library : onDemand) EXPECT_EQ(loaded.find(library), std::string::npos) << library;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(program).parent_path() / "companion-media.so"));
  }
  const std::string headless = LoadedAtStart(e2e::kCompanionExe);
  for (const char* library : {"libSDL2", "libX11", "libwayland", "libpulse"})
    EXPECT_EQ(headless.find(library), std::string::npos) << library;
  EXPECT_NE(LoadedAtStart(e2e::kDesktopExe).find("libSDL2-2.0"), std::string::npos);

  const auto folder = std::filesystem::path(e2e::kCompanionExe).parent_path();
  const std::string drawing = LoadedAtStart((folder / "companion-render.so").string());
  for (const char* library : {"libSDL2-2.0", "libSDL2_ttf"})
    EXPECT_NE(drawing.find(library), std::string::npos) << library;
  const std::string module = LoadedAtStart((folder / "companion-media.so").string());
  EXPECT_NE(module.find("libavcodec"), std::string::npos) << module;
  for (const char* library : {"libopencv_videoio", "libopencv_features2d", "libopencv_calib3d"})
    EXPECT_NE(module.find(library), std::string::npos) << library;
}

}  // namespace

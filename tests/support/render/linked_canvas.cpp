// Tests draw with the SDL back-end linked in: no drawing module lies beside a test program.
#include <gtest/gtest.h>

#include "runtime/render/render_module.h"
#include "runtime/render/sdl/sdl_offscreen_canvas.h"

namespace {

class LinkedCanvas : public ::testing::Environment {
 public:
  void SetUp() override { runtime::InstallCanvasFactory(&runtime::LinkedCanvasFactory()); }
  void TearDown() override { runtime::InstallCanvasFactory(nullptr); }
};

[[maybe_unused]] const auto* const kLinkedCanvas = ::testing::AddGlobalTestEnvironment(new LinkedCanvas);

}  // namespace

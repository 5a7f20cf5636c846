#pragma once
// The screen size the host gives the runtime (a window's, a device's, or the default
// 1080 x 1920 of a headless run).
namespace runtime {

void SetScreenSize(int width, int height);

}  // namespace runtime

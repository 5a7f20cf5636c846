#pragma once
// A world with a web transport trusting a loopback HTTPS server, a captured log, and pictures
// encoded by the headless screen's encoders.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TesmarGroup.Cache/cache_data.h"
#include "platform/engine/debug.h"
#include "runtime/devices/headless_screen.h"
#include "runtime/web/web_transport.h"
#include "tests/support/https/https_server.h"
#include "tests/support/world/test_world.h"

namespace cachetest {

// A picture whose pixel (x, y), rows numbered from the bottom, is (x * 40, y * 40, seed).
inline capture::RgbImage Picture(int width, int height, uint8_t seed) {
  capture::RgbImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      auto* p = &image.pixels[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = static_cast<uint8_t>(x * 40);
      p[1] = static_cast<uint8_t>(y * 40);
      p[2] = seed;
    }
  return image;
}

inline std::string Png(int width = 4, int height = 3, uint8_t seed = 7) {
  runtime::HeadlessScreen screen;
  auto bytes = screen.EncodeToPNG(Picture(width, height, seed));
  return {bytes.begin(), bytes.end()};
}

inline std::string Jpeg(int width = 16, int height = 8) {
  runtime::HeadlessScreen screen;
  auto bytes = screen.EncodeToJPG(Picture(width, height, 9), 90);
  return {bytes.begin(), bytes.end()};
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// One engine: a run of the application. Tests that need a second run make a second one.
struct AppRun {
  explicit AppRun(const testkit::HttpsServer& server, const std::filesystem::path& cacheFolder = {})
      : transport({.caFile = server.caFile()}) {
    runtime::WebTransport::SetCurrent(&transport);
    tw.world().AddPump([this] { transport.Pump(); });
    tw.LoadEmptyScene("Test");
    engine::Debug::AddListener([this](engine::LogLevel, const std::string& text) { log.push_back(text); });
    if (!cacheFolder.empty()) CacheData::CachePath = cacheFolder.string();
  }
  bool Logged(const std::string& needle) const {
    for (auto& l : log)
      if (l.find(needle) != std::string::npos) return true;
    return false;
  }
  int CountLogged(const std::string& needle) const {
    int n = 0;
    for (auto& l : log) n += l.find(needle) != std::string::npos;
    return n;
  }
  bool Until(const std::function<bool()>& done) { return tw.StepUntilAnswered(done, 3000); }

  std::vector<std::string> log;
  testkit::TestWorld tw;
  runtime::WebTransport transport;
};

}  // namespace cachetest

// Texture downloads: decoding of PNG and JPEG answers and files, and what is never decoded.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/engine/ui_controls.h"
#include "platform/web.h"
#include "runtime/devices/headless_screen.h"
#include "runtime/web/web_transport.h"
#include "tests/support/https/https_server.h"

namespace {

using namespace std::chrono_literals;
using engine::WebRequest;
using engine::WebRequestResult;
using testkit::ScriptedResponse;

// Red encodes the column and green the row, 30 per step, so a pixel tells where it came from: (3,
// 2) is 90, 60, 200.
capture::RgbImage Gradient(int width, int height) {
  capture::RgbImage image{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The cast wraps above 255, so red is unique only up to column 8 (240); column 9 gives 270 -
      // 256 = 14.
      image.pixels.push_back(static_cast<uint8_t>(x * 30));
      image.pixels.push_back(static_cast<uint8_t>(y * 30));
      image.pixels.push_back(200);
    }
  return image;
}

// Built from a range, so zero bytes inside the picture are kept.
std::string AsText(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

class TextureRequestTest : public ::testing::Test {
 protected:
  // Requests are not given a transport, they use the current one, so it must be set before a test
  // sends anything. The server is declared before the transport because its CA file is read here.
  TextureRequestTest() : transport({.caFile = server.caFile()}) { runtime::WebTransport::SetCurrent(&transport); }

  // A request advances only while the transport is pumped, so this loop has to pump as well as
  // wait.
  bool Finish(const WebRequest& request) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!request.isDone() && std::chrono::steady_clock::now() < until) {
      transport.Pump();
      std::this_thread::sleep_for(1ms);
    }
    return request.isDone();
  }

  testkit::HttpsServer server;
  runtime::WebTransport transport;
  runtime::HeadlessScreen screen;
};

TEST_F(TextureRequestTest, PngDecodesWithRowsFromTheBottomAndKeepsItsBytes) {
  const std::string png = AsText(screen.EncodeToPNG(Gradient(4, 3)));
  server.Route("GET", "/p.png", {.status = 200, .body = png, .contentType = "image/png"});
  auto request = WebRequest::GetTexture(server.Url("/p.png"));
  request.SendWebRequest();
  ASSERT_TRUE(Finish(request));
  EXPECT_EQ(request.result(), WebRequestResult::Success) << request.error();
  auto texture = request.downloadHandler()->texture();
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width(), 4);
  EXPECT_EQ(texture->height(), 3);
  // PNG is lossless, so exact values can be compared. The source has no alpha channel, and
  // decoding fills in 255.
  EXPECT_EQ(texture->GetPixel(3, 2), (engine::Color32{90, 60, 200, 255}));
  EXPECT_EQ(texture->GetPixel(0, 0), (engine::Color32{0, 0, 200, 255}));
  EXPECT_EQ(request.downloadHandler()->text(), png);
  EXPECT_FLOAT_EQ(request.downloadProgress(), 1.0f);
}

TEST_F(TextureRequestTest, JpegDecodesFromAFileUrl) {
  // The process id keeps test runs going on at the same time from sharing a file.
  const auto path = std::filesystem::temp_directory_path() / ("texture-" + std::to_string(::getpid()) + ".jpg");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the request reads it.
  std::ofstream(path, std::ios::binary) << AsText(screen.EncodeToJPG(Gradient(16, 8), 95));
  auto request = WebRequest::GetTexture("file://" + path.string());
  request.SendWebRequest();
  ASSERT_TRUE(Finish(request));
  std::filesystem::remove(path);
  EXPECT_EQ(request.result(), WebRequestResult::Success) << request.error();
  EXPECT_EQ(request.responseCode(), 200);
  auto texture = request.downloadHandler()->texture();
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width(), 16);
  EXPECT_EQ(texture->height(), 8);
  // Row 7 holds 7 * 30 = 210, so 198 to 222 passes. A picture turned upside down would give about
  // 0 here and fail.
  EXPECT_NEAR(texture->GetPixel(0, 7).g, 7 * 30, 12);
  EXPECT_NEAR(texture->GetPixel(0, 0).g, 0, 12);  // lossy: close, not equal
}

TEST_F(TextureRequestTest, WhatIsNotAWholePictureIsNeverDecoded) {
  const std::string png = AsText(screen.EncodeToPNG(Gradient(8, 8)));
  const std::string jpeg = AsText(screen.EncodeToJPG(Gradient(32, 32), 90));
  struct Case {
    const char* name;
    int status;
    std::string body;
    WebRequestResult result;
  } cases[] = {
      {"html", 200, "<html>not here</html>", WebRequestResult::DataProcessingError},
      {"torn png", 200, png.substr(0, png.size() / 2), WebRequestResult::DataProcessingError},
      {"torn jpeg", 200, jpeg.substr(0, jpeg.size() / 2), WebRequestResult::DataProcessingError},
      {"empty", 200, "", WebRequestResult::DataProcessingError},
      {"png behind 404", 404, png, WebRequestResult::ProtocolError},
      {"png behind 500", 500, png, WebRequestResult::ProtocolError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is labelled image/png, so the header cannot be what tells a whole picture from a
    // broken one. The two error statuses carry a valid PNG, which shows that the status alone is
    // enough to prevent decoding.
    server.Route("GET", "/x", {.status = c.status, .body = c.body, .contentType = "image/png"});
    auto request = WebRequest::GetTexture(server.Url("/x"));
    request.SendWebRequest();
    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(request.result(), c.result);
    EXPECT_FALSE(request.error().empty());
    EXPECT_EQ(request.downloadHandler()->texture(), nullptr);
    EXPECT_EQ(request.downloadHandler()->text(), c.body);  // the raw bytes stay readable
  }
}

TEST_F(TextureRequestTest, AnOrdinaryGetDoesNotDecode) {
  server.Route("GET", "/p.png", {.status = 200, .body = AsText(screen.EncodeToPNG(Gradient(2, 2)))});
  auto request = WebRequest::Get(server.Url("/p.png"));
  request.SendWebRequest();
  ASSERT_TRUE(Finish(request));
  EXPECT_EQ(request.result(), WebRequestResult::Success);
  // The body is the same kind of PNG as above; only GetTexture asks for it to be decoded.
  EXPECT_EQ(request.downloadHandler()->texture(), nullptr);
}

}  // namespace

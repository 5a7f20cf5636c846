/*
 * Fetches MP3 data from a local HTTPS server or a file URL through AudioClipRequest and checks
 * when it becomes a clip. A request is sent, world frames pump the transport until it is done, and
 * only GetContent decodes the bytes. The status decides whether the request succeeded; whether the
 * bytes are audio shows later, as a null clip and a line in the log.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio.h"
#include "platform/engine/debug.h"
#include "runtime/web/web_transport.h"
#include "tests/runtime/audio/audio_fixtures.h"
#include "tests/support/https/https_server.h"

namespace {

using engine::AudioClipRequest;
using engine::AudioType;
using testkit::ScriptedResponse;

class AudioClipRequestTest : public ::testing::Test {
 protected:
  // The transport is given the server's own CA file, without which its certificate would not be
  // accepted.
  AudioClipRequestTest() : transport({.caFile = server.caFile()}) {
    runtime::WebTransport::SetCurrent(&transport);
    // Transfers advance only when pumped, so each frame of the world has to do it; otherwise Run
    // would never see a request finish.
    world.tw.world().AddPump([this] { transport.Pump(); });
    mp3 = audiotest::ReadBytes(audiotest::EncodeToneMp3(folder.path(), "kolobok", {.seconds = 1.0, .rate = 22050}));
    engine::Debug::AddListener([this](engine::LogLevel, const std::string& text) { log.push_back(text); });
  }

  std::string Body() const { return {mp3.begin(), mp3.end()}; }
  // Sends and steps frames until done; the progress seen on each frame.
  std::vector<float> Run(AudioClipRequest& request) {
    std::vector<float> progress;
    request.SendWebRequest();
    EXPECT_TRUE(world.tw.StepUntilAnswered([&] {
      // Read before isDone, so the last entry is the progress at completion.
      progress.push_back(request.downloadProgress());
      return request.isDone();
    }));
    return progress;
  }

  audiotest::TempFolder folder;
  testkit::HttpsServer server;
  std::vector<std::string> log;  // outlives the engine whose listener writes it
  runtime::WebTransport transport;
  audiotest::AudioWorld world;  // ends first: the transport closes its connections before the server goes
  std::vector<uint8_t> mp3;
};

TEST_F(AudioClipRequestTest, ADownloadBecomesAClipWithProgress) {
  // One second at 64 kbit/s is about 8000 bytes, so chunks of 2000 with a pause between them let
  // some frame see a partly finished download.
  server.Route("GET", "/audio/tales/kolobok.mp3",
               {.status = 200,
                .body = Body(),
                .contentType = "audio/mpeg",
                .chunkSize = 2000,
                .chunkDelay = std::chrono::milliseconds(5)});
  auto request = AudioClipRequest::GetAudioClip(server.Url("/audio/tales/kolobok.mp3"), AudioType::MPEG);
  EXPECT_FALSE(request.GetContent());  // not sent yet
  const auto progress = Run(request);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](float p) { return p > 0 && p < 1; }));
  EXPECT_EQ(progress.back(), 1.0f);

  ASSERT_TRUE(request.succeeded());
  auto clip = request.GetContent();
  ASSERT_TRUE(clip);
  // The name is the last part of the URL without its extension.
  EXPECT_EQ(clip->name(), "kolobok");
  // The tolerance is wide because MP3 encoding pads the sound to whole frames.
  EXPECT_NEAR(clip->length(), 1.0, 0.1);
  EXPECT_EQ(request.GetContent(), clip);                 // decoded once
  EXPECT_TRUE(std::ranges::equal(request.data(), mp3));  // what the cache keeps
}

TEST_F(AudioClipRequestTest, AnErrorStatusIsNeverDecoded) {
  // Even a body that is real MPEG audio: the status decides.
  for (int status : {404, 500, 403}) {
    SCOPED_TRACE(status);
    // Setting the route again replaces the answer of the previous round.
    server.Route("GET", "/audio/missing.mp3", {.status = status, .body = Body(), .contentType = "audio/mpeg"});
    auto request = AudioClipRequest::GetAudioClip(server.Url("/audio/missing.mp3"), AudioType::MPEG);
    Run(request);
    EXPECT_EQ(request.request().responseCode(), status);
    EXPECT_FALSE(request.succeeded());
    EXPECT_FALSE(request.GetContent());
    // The body did arrive, but it is withheld, so an error page cannot be stored as audio.
    EXPECT_TRUE(request.data().empty());
  }
  EXPECT_TRUE(log.empty());  // nothing was decoded, so nothing failed to decode
}

TEST_F(AudioClipRequestTest, ASuccessThatIsNotAudioGivesNoClip) {
  server.Route("GET", "/portal",
               {.status = 200, .body = "<html><body>Sign in to the Wi-Fi</body></html>", .contentType = "text/html"});
  auto request = AudioClipRequest::GetAudioClip(server.Url("/portal"), AudioType::MPEG);
  Run(request);
  // Success speaks of the transfer alone; the HTML is found out by GetContent, which logs once and
  // returns null.
  EXPECT_TRUE(request.succeeded());
  EXPECT_FALSE(request.GetContent());
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("Cannot decode the audio"), std::string::npos);
}

TEST_F(AudioClipRequestTest, ACachedFileIsReadThroughAFileUrl) {
  const auto path = folder.path() / "cached.mp3";
  // The copy has a name of its own, so the clip's name below proves which file was read.
  std::filesystem::copy_file(folder.path() / "kolobok.mp3", path);
  auto request = AudioClipRequest::GetAudioClip("file://" + path.string(), AudioType::MPEG);
  Run(request);
  auto clip = request.GetContent();
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name(), "cached");
  EXPECT_EQ(server.RequestCount(), 0u);

  // A file that does not exist fails the request itself, as an error status does.
  auto missing = AudioClipRequest::GetAudioClip("file://" + (folder.path() / "gone.mp3").string(), AudioType::MPEG);
  Run(missing);
  EXPECT_FALSE(missing.succeeded());
  EXPECT_FALSE(missing.GetContent());
}

}  // namespace

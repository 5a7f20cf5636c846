#include "runtime/audio/sdl_audio_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "platform/engine/game_object.h"
#include "tests/runtime/audio/audio_fixtures.h"

// Every allocation of this test program is counted while the calling thread is inside a
// counted region: the device callback must make none.
namespace {
thread_local bool g_counting = false;
std::atomic<int> g_allocations{0};

struct CountedRegion {
  CountedRegion() { g_counting = true; }
  ~CountedRegion() { g_counting = false; }
};
}  // namespace

// The replacements pair malloc with free, which the compiler cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  if (g_counting) g_allocations.fetch_add(1);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace std::chrono_literals;

class SdlAudioOutputTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(SdlAudioOutputTest, TheCallbackCopiesTheRingAndAllocatesNothing) {
  std::string error;
  auto out = runtime::SdlAudioOutput::Open({.sampleRate = 44100, .deviceFrames = 256, .leadFrames = 1024}, error);
  ASSERT_TRUE(out) << error;
  // Paused until started, so this thread is the only reader.
  EXPECT_EQ(out->FramesDue(1.0 / 60.0), 1024);
  std::vector<float> mixed(2 * 1024);
  for (size_t i = 0; i < mixed.size(); ++i) mixed[i] = static_cast<float>(i % 97) / 97.0f;
  out->Write(mixed);
  EXPECT_EQ(out->FramesDue(1.0 / 60.0), 0);

  std::vector<float> device(2 * 768, -9.0f);
  {
    CountedRegion counted;
    for (int i = 0; i < 3; ++i)
      runtime::SdlAudioOutput::Callback(out.get(), reinterpret_cast<Uint8*>(device.data() + 2 * 256 * i),
                                        256 * 2 * sizeof(float));
  }
  EXPECT_EQ(g_allocations.load(), 0);
  EXPECT_TRUE(std::equal(device.begin(), device.end(), mixed.begin()));
  EXPECT_EQ(out->FramesDue(0), 768);

  // Past what was mixed the device hears silence, and the shortfall is counted.
  std::vector<float> dry(2 * 512, -9.0f);
  {
    CountedRegion counted;
    runtime::SdlAudioOutput::Callback(out.get(), reinterpret_cast<Uint8*>(dry.data()), 512 * 2 * sizeof(float));
  }
  EXPECT_EQ(g_allocations.load(), 0);
  EXPECT_TRUE(std::equal(dry.begin(), dry.begin() + 512, mixed.begin() + 2 * 768));
  EXPECT_TRUE(std::all_of(dry.begin() + 512, dry.end(), [](float v) { return v == 0.0f; }));
  EXPECT_EQ(out->silentFrames(), 256u);
  EXPECT_EQ(out->callbacks(), 4u);
}

TEST_F(SdlAudioOutputTest, TheCountingCatchesAnAllocation) {
  // The counter itself works: an allocation inside the region is seen.
  const int before = g_allocations.load();
  {
    CountedRegion counted;
    std::vector<int> numbers(10);
    EXPECT_EQ(numbers.size(), 10u);
  }
  EXPECT_GE(g_allocations.load() - before, 1);
  g_allocations = before;
}

TEST_F(SdlAudioOutputTest, TheDeviceDrainsWhatTheFrameLoopMixes) {
  std::string error;
  auto opened = runtime::SdlAudioOutput::Open({.sampleRate = 44100, .deviceFrames = 512, .leadFrames = 2048}, error);
  ASSERT_TRUE(opened) << error;
  audiotest::AudioWorld world;
  auto* out = opened.get();
  world.system->SetOutput(std::move(opened));
  auto* source = world.NewSource(audiotest::ConstantClip(10.0, 22050, 1, 0.2f));
  source->Play();
  world.tw.Step();
  EXPECT_EQ(out->queuedFrames(), 2048u);  // the lead is mixed at once
  out->Start();
  // The device consumes in real time; the frame loop keeps the ring topped up.
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (out->callbacks() < 8 && std::chrono::steady_clock::now() < until) {
    world.tw.Step();
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_GE(out->callbacks(), 8u);
  world.tw.Step();
  // What the source advanced is what was mixed: the device's share plus the lead still queued.
  const double mixed = source->time() * 44100.0;
  EXPECT_GE(mixed, 2048 + 8 * 512 - 1);
  EXPECT_TRUE(source->isPlaying());
}

}  // namespace

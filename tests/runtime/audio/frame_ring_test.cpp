/*
 * These tests check a ring of stereo float frames, first on one thread with counts small enough to
 * follow by hand, then with a writer and a reader running at once. Push and Pop return how many
 * frames they really moved, which may be fewer than asked, so callers have to go on from there.
 */
#include "runtime/audio/frame_ring.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(FrameRingTest, WrapsAroundAndRefusesWhatDoesNotFit) {
  runtime::FrameRing ring(6);  // rounded up to 8 frames
  EXPECT_EQ(ring.capacity(), 8u);
  std::vector<float> in(2 * 20), out(2 * 20);
  for (size_t i = 0; i < in.size(); ++i) in[i] = float(i);
  EXPECT_EQ(ring.Push(in.data(), 6), 6u);
  EXPECT_EQ(ring.Pop(out.data(), 5), 5u);
  // Offset 12 is frame 6, the first not yet pushed. Ten are offered, but only seven fit.
  EXPECT_EQ(ring.Push(in.data() + 12, 10), 7u);  // 1 waiting + 7 = full
  EXPECT_EQ(ring.size(), 8u);
  EXPECT_EQ(ring.Pop(out.data() + 10, 10), 8u);
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + 12, in.begin()));
  // The second Pop gives the waiting frame 5 and then frames 6 to 12, across the wrap.
  EXPECT_TRUE(std::equal(out.begin() + 12, out.begin() + 26, in.begin() + 12));
  EXPECT_EQ(ring.Pop(out.data(), 1), 0u);
}

TEST(FrameRingTest, OneWriterAndOneReaderOnTwoThreadsKeepTheOrder) {
  runtime::FrameRing ring(64);
  constexpr size_t kFrames = 200000;
  std::thread reader([&] {
    // Reading 37 frames and writing up to 50 in a ring of 64 makes the wrap fall at changing
    // places.
    std::vector<float> buf(2 * 37);
    size_t next = 0;
    while (next < kFrames) {
      const size_t n = ring.Pop(buf.data(), 37);
      for (size_t i = 0; i < n; ++i, ++next) {
        ASSERT_EQ(buf[2 * i], float(next % 100000));
        ASSERT_EQ(buf[2 * i + 1], -float(next % 100000));
      }
      if (n == 0) std::this_thread::yield();
    }
  });
  std::vector<float> chunk(2 * 50);
  for (size_t sent = 0; sent < kFrames;) {
    const size_t want = std::min<size_t>(50, kFrames - sent);
    for (size_t i = 0; i < want; ++i) {
      chunk[2 * i] = float((sent + i) % 100000);
      chunk[2 * i + 1] = -float((sent + i) % 100000);
    }
    size_t pushed = 0;
    while (pushed < want) {
      // A partial push resumes behind the frames already taken; restarting the chunk would repeat
      // them.
      const size_t n = ring.Push(chunk.data() + 2 * pushed, want - pushed);
      if (n == 0) std::this_thread::yield();
      pushed += n;
    }
    sent += want;
  }
  reader.join();
  EXPECT_EQ(ring.size(), 0u);
}

}  // namespace

/*
 * These tests encode tones and speech to MP3, decode them from a file or from memory, and compare
 * length, layout and loudness with what went in. A decoding carries either a clip or an error
 * text, so the tests look at the clip before using it. Lengths are compared with a tolerance
 * because MP3 works in whole frames and encoders add padding. For speech, whose length is not
 * known beforehand, a small header parser in this file supplies a second, independent measure.
 */
#include "runtime/audio/mp3_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/runtime/audio/audio_fixtures.h"

namespace {

using audiotest::EncodeToneMp3;
using audiotest::ReadBytes;
using audiotest::Tone;

class Mp3DecoderTest : public ::testing::Test {
 protected:
  audiotest::TempFolder folder;
};

// The layouts the content uses: speech as mono 22.05 kHz, music as stereo 44.1 kHz.
TEST_F(Mp3DecoderTest, LengthIsKnownAtOnceAndMatchesTheEncodedDuration) {
  struct Case {
    Tone tone;
  } cases[] = {{{.seconds = 2.0, .rate = 22050, .channels = 1}},
               {{.seconds = 3.5, .rate = 44100, .channels = 2}},
               {{.seconds = 0.3, .rate = 48000, .channels = 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tone.seconds << " s at " << c.tone.rate << " Hz, " << c.tone.channels
                                    << " ch");
    const auto mp3 = EncodeToneMp3(folder.path(), "tone", c.tone);
    auto decoding = runtime::DecodeMp3(ReadBytes(mp3), "tone");
    ASSERT_TRUE(decoding.clip) << decoding.error;
    const auto& clip = *decoding.clip;
    EXPECT_EQ(clip.name(), "tone");
    EXPECT_EQ(clip.frequency(), c.tone.rate);
    EXPECT_EQ(clip.channels(), c.tone.channels);
    // A frame lasts about 26 ms at 22.05 and 44.1 kHz and 24 ms at 48 kHz, so 0.1 s leaves room
    // for a few frames of padding.
    EXPECT_NEAR(clip.length(), c.tone.seconds, 0.1);
    // The scan before decoding already knew the length the decoding produced.
    EXPECT_EQ(decoding.scannedSamples, clip.samples());
    // samples() counts per channel while pcm() holds the channels interleaved, so a stereo clip
    // has twice as many values.
    EXPECT_EQ(clip.pcm().size(), static_cast<size_t>(clip.samples() * clip.channels()));
  }
}

TEST_F(Mp3DecoderTest, DecodesTheToneNotSilence) {
  const auto mp3 = EncodeToneMp3(folder.path(), "tone", {.seconds = 1.0, .amplitude = 0.5});
  auto decoding = runtime::DecodeMp3File(mp3, "tone");
  ASSERT_TRUE(decoding.clip) << decoding.error;
  // Copied because the level is measured on a vector. Only the middle half is used, which keeps
  // the padding and edges of the encoded tone out of the result.
  std::vector<int16_t> pcm(decoding.clip->pcm().begin(), decoding.clip->pcm().end());
  // A sine of amplitude 0.5 has an RMS of 0.354; the codec keeps it close.
  EXPECT_NEAR(audiotest::Rms(pcm, pcm.size() / 4, pcm.size() * 3 / 4), 0.354, 0.03);

  std::vector<float> head(8);
  EXPECT_EQ(decoding.clip->GetData(head, decoding.clip->samples() - 4), 4u);  // fewer at the end
  // Starting right at the end is allowed and gives nothing.
  EXPECT_EQ(decoding.clip->GetData(head, decoding.clip->samples()), 0u);
}

TEST_F(Mp3DecoderTest, FileAndBytesGiveTheSameClip) {
  const auto mp3 = EncodeToneMp3(folder.path(), "tone", {.seconds = 0.5});
  auto fromFile = runtime::DecodeMp3File(mp3, "a");
  auto fromBytes = runtime::DecodeMp3(ReadBytes(mp3), "b");
  ASSERT_TRUE(fromFile.clip && fromBytes.clip);
  // The two names differ on purpose; only the decoded values have to agree.
  EXPECT_TRUE(std::ranges::equal(fromFile.clip->pcm(), fromBytes.clip->pcm()));
}

TEST_F(Mp3DecoderTest, RefusesWhatIsNotMpegAudio) {
  const auto mp3 = ReadBytes(EncodeToneMp3(folder.path(), "tone", {.seconds = 0.5}));
  // An error page in place of the sound, as a server may answer a download.
  const std::string html = "<!DOCTYPE html><html><body><h1>404 Not Found</h1><p>nginx</p></body></html>";
  std::vector<uint8_t> noise(20000);
  // Computed rather than random, so the bytes are the same on each run and a failure can be
  // repeated.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
  // Nothing at all, text, noise, and the first three bytes of a real MP3, which are too few for a
  // four-byte frame header.
  const std::vector<std::vector<uint8_t>> bodies = {
      {}, {html.begin(), html.end()}, noise, {mp3.begin(), mp3.begin() + 3}};
  for (const auto& body : bodies) {
    SCOPED_TRACE(body.size());
    auto decoding = runtime::DecodeMp3(body, "bad");
    EXPECT_FALSE(decoding.clip);
    // A refusal has to come with a reason as well as without a clip.
    EXPECT_FALSE(decoding.error.empty());
  }
  EXPECT_FALSE(runtime::DecodeMp3File(folder.path() / "missing.mp3", "x").clip);
}

TEST_F(Mp3DecoderTest, ATruncatedDownloadDecodesWhatArrived) {
  const auto mp3 = ReadBytes(EncodeToneMp3(folder.path(), "tone", {.seconds = 2.0}));
  // The cut will usually fall inside a frame. The whole frames before it must still decode, and
  // the tolerance covers the lost piece.
  std::vector<uint8_t> half(mp3.begin(), mp3.begin() + mp3.size() / 2);
  auto decoding = runtime::DecodeMp3(half, "half");
  ASSERT_TRUE(decoding.clip) << decoding.error;
  EXPECT_NEAR(decoding.clip->length(), 1.0, 0.15);
}

// Seconds of audio in an MP3 counted from its frame headers alone (Layer III), the way a
// player that trusts the file would: frames times samples per frame over the rate.
double FrameDuration(const std::vector<uint8_t>& b) {
  size_t at = 0;
  // An ID3v2 tag may stand before the first frame. Its size is stored in four bytes of seven bits
  // each and leaves out the ten-byte header: size bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so the
  // frames start at 267.
  if (b.size() > 10 && b[0] == 'I' && b[1] == 'D' && b[2] == '3')
    at = 10 + ((b[6] & 0x7f) << 21 | (b[7] & 0x7f) << 14 | (b[8] & 0x7f) << 7 | (b[9] & 0x7f));
  // In kbit/s, picked by the upper four bits of the third header byte. The first row is for
  // MPEG-1; MPEG-2 and 2.5 share the second.
  static const int kBitrates[2][16] = {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
                                       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
  static const int kRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
  long frames = 0;
  int rate = 0, perFrame = 0;
  // A frame header starts with eleven set bits. The walk ends at the first place without them,
  // such as a tag after the sound, or when fewer than four bytes remain.
  while (at + 4 <= b.size() && b[at] == 0xff && (b[at + 1] & 0xe0) == 0xe0) {
    const int version = (b[at + 1] >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int v = version == 3 ? 0 : version == 2 ? 1 : 2;
    const int kbps = kBitrates[v == 0 ? 0 : 1][b[at + 2] >> 4];
    rate = kRates[v][(b[at + 2] >> 2) & 3];
    perFrame = v == 0 ? 1152 : 576;
    const int padding = (b[at + 2] >> 1) & 1;
    // The frame's size in bytes leads to the next header. For MPEG-2 at 48 kbit/s and 22050 Hz it
    // is 72 * 48000 / 22050 = 156 after rounding down, plus one if the padding bit is set. An
    // error of one byte would miss the next header and end the count early.
    at += static_cast<size_t>(perFrame / 8 * kbps * 1000 / rate + padding);
    ++frames;
  }
  // The rate and frame size of the last header stand for the whole file, so this holds for files
  // that keep both throughout. Without a single frame the result is 0.
  return rate ? double(frames) * perFrame / rate : 0.0;
}

// Spoken Russian made the way the seed content makes its tales.
TEST_F(Mp3DecoderTest, SpeechLengthMatchesTheDurationOfItsFrames) {
  const auto wav = folder.path() / "speech.wav";
  const auto mp3 = folder.path() / "speech.mp3";
  const std::string speak = "espeak-ng -v ru -s 150 -w '" + wav.string() +
                            "' 'Жили-были дед да баба. Испекла баба колобок.' && lame --quiet -m m -b 48 '" +
                            wav.string() + "' '" + mp3.string() + "'";
  // Needs espeak-ng and lame on the machine. The && makes a failure of either one show in the exit
  // status.
  ASSERT_EQ(std::system(speak.c_str()), 0) << speak;
  const auto bytes = ReadBytes(mp3);
  const double frames = FrameDuration(bytes);
  // Guards the comparison below: a parser that found no frames would return 0 here.
  ASSERT_GT(frames, 1.0);
  auto decoding = runtime::DecodeMp3(bytes, "speech");
  ASSERT_TRUE(decoding.clip) << decoding.error;
  EXPECT_EQ(decoding.clip->frequency(), 22050);
  EXPECT_NEAR(decoding.clip->length(), frames, 0.1);
  // And it is speech, not silence.
  std::vector<int16_t> pcm(decoding.clip->pcm().begin(), decoding.clip->pcm().end());
  EXPECT_GT(audiotest::Rms(pcm), 0.02);
}

}  // namespace

// The audio tales as a signed-in child meets them: the list on the tale screen, downloads, the
// bottom and full players, what was heard (the headless output's WAV), the cache on a second run,
// the kept list when the storage answers garbage, and a favourite across a restart.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "e2e/companion_run.h"

namespace {

using e2e::json;

const std::string kList = "Canvas/TaleCollection/AudioTales/List";
const std::string kBottom = "Canvas/TaleCollection/AudioTales/BottomPlayer";
const std::string kFull = "Canvas/TaleCollection/AudioTales/BigPlayer";
// Every frame is 1/120 s of the clock.
const std::string kFixedClock = "--seed 1";
constexpr double kFrame = 1.0 / 120;

std::string Entry(const std::string& tale, const std::string& part) { return kList + "/" + tale + "/Buttons/" + part; }

// Signed in, the tale screen open with its three tales listed.
std::string OpenTales() {
  return std::string(e2e::kSignUp) +
         "event Menu_Tale\n"
         "until view TaleCollection\n"
         "expect Колобок\nexpect Репка\nexpect Теремок\n";
}

// A second run of the same install: signed in already.
const std::string kOpenTalesAgain =
    "until view Sunflower\n"
    "event Menu_Tale\n"
    "until view TaleCollection\n"
    "expect Колобок\n";

std::string Download(const std::string& tale) { return "press " + Entry(tale, "Download") + "\n"; }
std::string Play(const std::string& tale) { return "press " + Entry(tale, "Player/Play") + "\nuntil audio play\n"; }

std::vector<json> AudioOf(const std::vector<json>& trace, const std::string& clip) {
  std::vector<json> found;
  for (const json& r : e2e::All(trace, "audio"))
    if (r.value("clip", "") == clip) found.push_back(r);
  return found;
}

// The playing time of an MP3 from its frame headers alone (MPEG-1, 2 and 2.5 Layer III).
double Mp3FramesSeconds(const std::string& bytes) {
  static const int kBitrates[2][16] = {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
                                       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
  static const int kRates[3] = {44100, 48000, 32000};
  size_t at = 0;
  if (bytes.size() > 10 && bytes.compare(0, 3, "ID3") == 0)
    at = 10 + ((bytes[6] & 0x7f) << 21 | (bytes[7] & 0x7f) << 14 | (bytes[8] & 0x7f) << 7 | (bytes[9] & 0x7f));
  double seconds = 0;
  while (at + 4 <= bytes.size()) {
    const auto b1 = static_cast<uint8_t>(bytes[at + 1]), b2 = static_cast<uint8_t>(bytes[at + 2]);
    if (static_cast<uint8_t>(bytes[at]) != 0xff || (b1 & 0xe0) != 0xe0 || ((b1 >> 1) & 3) != 1) break;
    const int version = (b1 >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const bool mpeg1 = version == 3;
    const int bitrate = kBitrates[mpeg1 ? 0 : 1][b2 >> 4] * 1000;
    const int rateIndex = (b2 >> 2) & 3;
    if (bitrate == 0 || rateIndex == 3 || version == 1) break;
    const int rate = kRates[rateIndex] / (mpeg1 ? 1 : version == 2 ? 2 : 4);
    const int samples = mpeg1 ? 1152 : 576;
    at += static_cast<size_t>(samples / 8 * bitrate / rate + ((b2 >> 1) & 1));
    seconds += static_cast<double>(samples) / rate;
  }
  return seconds;
}

// The 16-bit stereo samples of a WAV the headless output wrote, and its rate.
struct Wav {
  int rate = 0;
  std::vector<int16_t> samples;  // interleaved

  explicit Wav(const std::string& bytes) {
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) return;
    uint32_t r = 0, size = 0;
    std::memcpy(&r, bytes.data() + 24, 4);
    std::memcpy(&size, bytes.data() + 40, 4);
    rate = static_cast<int>(r);
    samples.resize(std::min<size_t>(size, bytes.size() - 44) / 2);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  }
  double seconds() const { return rate ? samples.size() / 2.0 / rate : 0; }
  size_t At(double t) const { return std::min(samples.size(), 2 * static_cast<size_t>(std::max(0.0, t) * rate)); }
  // Root mean square over [from, to) seconds, as -1..1.
  double Rms(double from, double to) const {
    double sum = 0;
    const size_t a = At(from), b = At(to);
    for (size_t i = a; i < b; ++i) sum += double(samples[i]) * samples[i];
    return b > a ? std::sqrt(sum / (b - a)) / 32768.0 : 0;
  }
  // How far the sound from `b` differs from the sound from `a` over `seconds`, at the best
  // alignment within two frames of the clock: 0 for the same sound, about 1 or more for other speech.
  double Difference(double a, double b, double seconds) const {
    double best = 1e9;
    const long reach = 2 * static_cast<long>(2 * kFrame * rate);
    for (long shift = -reach; shift <= reach; shift += 2) {
      if (static_cast<long>(At(b)) + shift < 0) continue;
      const size_t from = At(a), to = At(b) + shift, n = At(seconds);
      if (to + n > samples.size() || from + n > samples.size()) continue;
      double diff = 0, level = 0;
      for (size_t i = 0; i < n; ++i) {
        diff += std::abs(double(samples[from + i]) - samples[to + i]);
        level += std::abs(double(samples[from + i]));
      }
      if (level > 0) best = std::min(best, diff / level);
    }
    return best;
  }
};

// The stored-settings records of `key`, in order.
std::vector<json> PrefsOf(const std::vector<json>& trace, const std::string& key) {
  std::vector<json> found;
  for (const json& r : e2e::All(trace, "prefs"))
    if (r.value("key", "") == key) found.push_back(r);
  return found;
}

// The records of `clip` from its first "play" on (selecting a song first rewinds its source).
std::vector<json> PlayedOf(const std::vector<json>& trace, const std::string& clip) {
  auto records = AudioOf(trace, clip);
  while (!records.empty() && records.front().value("action", "") != "play") records.erase(records.begin());
  return records;
}

// When a record came, on the clock of the mixed sound (the fixed clock makes it exact).
double TimeOf(const json& record) { return record.at("time").get<double>(); }

class Tales : public e2e::CompanionRun {
 protected:
  void SetUp() override { StartServer(); }
};

TEST_F(Tales, KolobokPlaysPausesSeeksAndTheNextTaleFollows) {
  const std::string wavFile = (Folder() / "heard.wav").string();
  const auto run = RunScript(OpenTales() + Download("Колобок") + Download("Репка") + Download("Теремок") + "wait 2\n" +
                                 Play("Колобок") +
                                 "wait 1\n"
                                 "press " +
                                 kBottom +
                                 "/Pause\nuntil audio pause\n"
                                 "wait 0.5\n"
                                 "press " +
                                 kBottom +
                                 "/Play\nuntil audio play\n"
                                 // A tap on the bottom player opens the full one; its slider seeks.
                                 "tap " +
                                 kBottom +
                                 "\nwait 0.5\n"
                                 "drag " +
                                 kFull +
                                 "/Slider -1000 0\nuntil audio seek\n"
                                 "wait 1\n"
                                 "tap " +
                                 kFull +
                                 "/Slider\nuntil audio seek\n"
                                 "until audio end\nuntil audio Репка\nwait 0.5\nquit\n",
                             kFixedClock + " --audio-out " + e2e::Quote(wavFile));
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(e2e::Requests(run.trace, "/lists/tales.json").size(), 1u);

  // play, pause, play, seek to the start, seek to the middle, end; then the next tale.
  const auto kolobok = PlayedOf(run.trace, "Колобок");
  std::vector<std::string> actions;
  for (const json& r : kolobok) actions.push_back(r.value("action", ""));
  ASSERT_EQ(actions, (std::vector<std::string>{"play", "pause", "play", "seek", "seek", "end"})) << run.traceText;
  const json &play = kolobok[0], &pause = kolobok[1], &resume = kolobok[2], &toStart = kolobok[3],
             &toMiddle = kolobok[4], &end = kolobok[5];

  const double length = play.at("length").get<double>();
  EXPECT_NEAR(length, Mp3FramesSeconds(e2e::ReadAll(SeedContent() / "audio/tales/1.mp3")), 0.1);
  // Positions advance with the clock, hold while paused and jump where the slider was let go.
  EXPECT_EQ(play.at("position").get<double>(), 0.0);
  EXPECT_NEAR(pause.at("position").get<double>(), TimeOf(pause) - TimeOf(play), 1e-6);
  EXPECT_EQ(resume.at("position").get<double>(), pause.at("position").get<double>());
  EXPECT_EQ(toStart.at("position").get<double>(), 0.0);
  EXPECT_NEAR(toMiddle.at("position").get<double>(), length / 2, length / 50);
  EXPECT_EQ(end.at("position").get<double>(), length);
  EXPECT_NEAR(TimeOf(end) - TimeOf(toMiddle), length - toMiddle.at("position").get<double>(), 2 * kFrame);

  const auto repka = PlayedOf(run.trace, "Репка");
  ASSERT_FALSE(repka.empty()) << run.traceText;
  const json& next = repka.front();
  EXPECT_EQ(next.at("position").get<double>(), 0.0);
  EXPECT_GE(TimeOf(next), TimeOf(end));

  // What was heard: the run's whole clock of 16-bit stereo, speech while playing, silence while
  // paused, and after the seek to the start the very sound that began the tale.
  const Wav wav(e2e::ReadAll(wavFile));
  ASSERT_EQ(wav.rate, 44100);
  const double last = TimeOf(run.trace.back());
  EXPECT_GE(wav.seconds(), last - 0.1);
  EXPECT_LE(wav.seconds(), last + 1.0);
  EXPECT_LT(wav.Rms(0, TimeOf(play) - 0.2), 1e-4);
  EXPECT_GT(wav.Rms(TimeOf(play), TimeOf(pause) - 0.2), 0.02);
  EXPECT_LT(wav.Rms(TimeOf(pause) + 2 * kFrame, TimeOf(resume) - 2 * kFrame), 1e-4);
  EXPECT_GT(wav.Rms(TimeOf(resume) + 0.05, TimeOf(toStart)), 0.02);
  EXPECT_LT(wav.Difference(TimeOf(play), TimeOf(toStart), 0.5), 0.05);
  EXPECT_GT(wav.Difference(TimeOf(play), TimeOf(toMiddle), 0.5), 0.3);  // the middle is other speech
  EXPECT_GT(wav.Rms(TimeOf(next), TimeOf(next) + 0.5), 0.0);
}

TEST_F(Tales, ADownloadedTalePlaysFromTheCacheWithoutARequest) {
  const auto first = RunScript(OpenTales() + Download("Колобок") + "wait 2\nquit\n");
  ASSERT_EQ(first.code, 0) << first.err;
  ASSERT_EQ(e2e::Requests(first.trace, "/audio/tales/1.mp3").size(), 1u);

  // The storage's sound is out of reach from now on: any request for it fails.
  auto faults = Server().Faults();
  faults.errorRate = 1;
  faults.pathPrefix = "/storage/audio";
  Server().SetFaults(faults);
  const auto second =
      RunScript(kOpenTalesAgain + "offline\nwait 1\n" + Play("Колобок") + "wait 1\nquit\n", kFixedClock);
  ASSERT_EQ(second.code, 0) << second.err << second.traceText;
  EXPECT_TRUE(e2e::RequestsContaining(second.trace, "/audio/").empty()) << second.traceText;
  const auto played = PlayedOf(second.trace, "Колобок");
  ASSERT_FALSE(played.empty()) << second.traceText;
  EXPECT_NEAR(played.front().at("length").get<double>(),
              Mp3FramesSeconds(e2e::ReadAll(SeedContent() / "audio/tales/1.mp3")), 0.1);
}

TEST_F(Tales, TheKeptListIsShownWhenTheStorageAnswersGarbage) {
  const auto first = RunScript(OpenTales() + "quit\n");
  ASSERT_EQ(first.code, 0) << first.err;
  ASSERT_EQ(PrefsOf(first.trace, "TalesListJson").size(), 1u);

  auto faults = Server().Faults();
  faults.unparsableRate = 1;
  faults.pathPrefix = "/storage/lists/";
  Server().SetFaults(faults);
  const auto second = RunScript(kOpenTalesAgain + "expect Репка\nexpect Теремок\nquit\n");
  ASSERT_EQ(second.code, 0) << second.err << second.traceText;
  const auto requests = e2e::Requests(second.trace, "/lists/tales.json");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].value("status", 0), 200);
  EXPECT_TRUE(PrefsOf(second.trace, "TalesListJson").empty()) << "the garbage replaced the kept list";
  EXPECT_NE(second.traceText.find("is not a list of songs"), std::string::npos);
}

TEST_F(Tales, AFavouriteSurvivesARestart) {
  const std::string openFull = "tap " + kBottom + "\nwait 0.5\n";
  const auto first = RunScript(OpenTales() + Download("Колобок") + "wait 2\n" + Play("Колобок") + openFull + "press " +
                               kFull + "/Favorite\nuntil prefs Колобок_favorite\nquit\n");
  ASSERT_EQ(first.code, 0) << first.err << first.traceText;
  const auto marks = PrefsOf(first.trace, "Колобок_favorite");
  ASSERT_EQ(marks.size(), 1u) << first.traceText;
  EXPECT_EQ(marks[0].at("value"), 1);

  const auto second = RunScript(kOpenTalesAgain + "wait 1\n" + Play("Колобок") + openFull + "dump\nquit\n");
  ASSERT_EQ(second.code, 0) << second.err << second.traceText;
  const auto screens = e2e::All(second.trace, "screen");
  ASSERT_EQ(screens.size(), 1u);
  const json* screen = &screens[0];
  const json* heart = nullptr;
  for (const json& c : screen->at("controls"))
    if (c.value("path", "") == kFull + "/Favorite") heart = &c;
  ASSERT_NE(heart, nullptr) << screen->dump();
  EXPECT_TRUE(heart->value("value", false));
  EXPECT_EQ(heart->value("text", ""), "♥");  // the full heart shown, the empty one hidden
  EXPECT_TRUE(PrefsOf(second.trace, "Колобок_favorite").empty()) << "showing the mark must not write it";
}

}  // namespace

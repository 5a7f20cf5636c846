/*
 * Checks the steps from a camera frame to a steady, placed target, each on its own. The recogniser
 * is taught pictures and must name them and give their corners in made-up photos, or find nothing.
 * Corners are then turned into a pose and projected back, which tests the two directions against
 * each other. Last, strings of seen and missed frames go through the debounce that decides when a
 * target counts as found or lost.
 */
#include "runtime/vision/image_target_recognizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "runtime/vision/target_debounce.h"
#include "runtime/vision/target_pose.h"
#include "tests/runtime/vision/target_pictures.h"

namespace {

using runtime::vision::CameraModel;
using runtime::vision::ImageTargetRecognizer;
using runtime::vision::PixelImage;
using runtime::vision::PixelSize;
using testkit::vision::Clutter;
using testkit::vision::CornerError;
using testkit::vision::Photo;
using testkit::vision::Pixels;
using testkit::vision::TargetPicture;
using Quad = runtime::vision::TargetCorners;

const PixelSize kFrame{1280, 720};
// Three hundredths of the frame's width, 38.4 pixels, is the most that the worst corner may be
// off.
const double kTolerance = 0.03 * kFrame.width;

// Each test gets a new recogniser that already knows Chapter1 to Chapter5, so nothing a test does
// to it carries over to the next.
class Recognition : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 1; i <= 5; ++i)
      ASSERT_EQ(recognizer.AddTarget("Chapter" + std::to_string(i), Pixels(TargetPicture(i))), "");
  }
  ImageTargetRecognizer recognizer;
};

struct PhotoCase {
  const char* what;
  int chapter;
  // Corners run top left, top right, bottom right, bottom left as seen on the picture itself, the
  // order in which Photo maps them.
  Quad quad;
};

TEST_F(Recognition, FindsTheRightPictureAndItsCornersInAPhoto) {
  // The quads carry the view in their numbers. Tilted away, the top edge spans 280 pixels and the
  // bottom 420; from the side, the left edge is 520 high and the right 360; in the turned one the
  // top edge rises 144 over 250, which is 29.9 degrees.
  const PhotoCase cases[] = {
      {"upright, a third of the frame", 2, {{{500, 150}, {780, 150}, {780, 523}, {500, 523}}}},
      {"tilted away at the top", 4, {{{560, 120}, {840, 140}, {900, 600}, {480, 580}}}},
      {"turned by about 30 degrees", 1, {{{400, 250}, {650, 106}, {837, 430}, {587, 574}}}},
      {"small, near a corner", 5, {{{60, 60}, {230, 70}, {225, 300}, {55, 290}}}},
      {"seen from the side", 3, {{{300, 120}, {520, 200}, {520, 560}, {300, 640}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PixelImage photo = Pixels(Photo(TargetPicture(c.chapter), Clutter(c.chapter), c.quad));
    const auto found = recognizer.Recognize(photo);
    // Exactly one result also means that none of the other four targets was matched by mistake,
    // and it guards the index below.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "Chapter" + std::to_string(c.chapter));
    // Corners are compared by index, so the right outline with its corners numbered from another
    // one would fail.
    EXPECT_LT(CornerError(found[0].corners, c.quad), kTolerance);
    EXPECT_GE(found[0].inliers, 20);
  }
}

TEST_F(Recognition, FindsTwoPicturesInOneFrameAndAcceptsGreyAndBgra) {
  const Quad left{{{100, 100}, {400, 100}, {400, 500}, {100, 500}}};
  const Quad right{{{750, 150}, {1050, 170}, {1040, 560}, {760, 570}}};
  cv::Mat photo = Photo(TargetPicture(1), Clutter(9), left);
  // The first photo serves as the scene for the second, so both targets end up in one frame and
  // the first is blurred twice.
  photo = Photo(TargetPicture(3), photo, right);
  cv::Mat grey, bgra;
  cv::cvtColor(photo, grey, cv::COLOR_BGR2GRAY);
  cv::cvtColor(photo, bgra, cv::COLOR_BGR2BGRA);
  // The same view with three, one and four channels must give the same two targets.
  for (const cv::Mat& frame : {photo, grey, bgra}) {
    auto found = recognizer.Recognize(Pixels(frame));
    ASSERT_EQ(found.size(), 2u);
    // Sorted by name because the test does not depend on the order in which targets are reported.
    std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.name < b.name; });
    EXPECT_EQ(found[0].name, "Chapter1");
    EXPECT_LT(CornerError(found[0].corners, left), kTolerance);
    EXPECT_EQ(found[1].name, "Chapter3");
    EXPECT_LT(CornerError(found[1].corners, right), kTolerance);
  }
}

TEST_F(Recognition, UnrelatedPicturesFindNothing) {
  const Quad quad{{{500, 150}, {780, 150}, {780, 523}, {500, 523}}};
  // Seeds 20 to 23 lie outside the taught 1 to 5, so these pictures share the style of the targets
  // but not their content.
  for (int seed = 20; seed < 24; ++seed) {
    SCOPED_TRACE(seed);
    EXPECT_TRUE(recognizer.Recognize(Pixels(Clutter(seed))).empty());
    // A picture like the targets, but none of them.
    EXPECT_TRUE(recognizer.Recognize(Pixels(Photo(TargetPicture(seed), Clutter(seed), quad))).empty());
  }
  // A frame of one colour has no detail to match; like the empty and the torn image below, it must
  // give an empty result.
  PixelImage flat(kFrame.width, kFrame.height, 3);
  std::fill(flat.pixels.begin(), flat.pixels.end(), uint8_t(90));
  EXPECT_TRUE(recognizer.Recognize(flat).empty());
  EXPECT_TRUE(recognizer.Recognize(PixelImage()).empty());
  PixelImage torn = Pixels(Photo(TargetPicture(2), Clutter(2), quad));
  torn.pixels.resize(torn.pixels.size() / 2);  // fewer bytes than its size needs
  EXPECT_TRUE(recognizer.Recognize(torn).empty());
}

// AddTarget and its variants return an empty string on success and a message on refusal, which is
// why refusals are tested with EXPECT_NE.
TEST(RecognizerTargets, RefusesWhatCannotBeRecognisedAndReplacesByName) {
  ImageTargetRecognizer recognizer;
  EXPECT_NE(recognizer.AddTarget("", Pixels(TargetPicture(1))), "");
  EXPECT_NE(recognizer.AddTarget("Empty", PixelImage()), "");
  // The pixels are well formed here, but a single colour offers nothing to recognise the picture
  // by.
  EXPECT_NE(recognizer.AddTarget("Flat", Pixels(cv::Mat(400, 300, CV_8UC3, cv::Scalar(200, 30, 30)))), "");
  PixelImage twoChannels = Pixels(TargetPicture(1));
  twoChannels.channels = 2;
  EXPECT_NE(recognizer.AddTarget("TwoChannels", twoChannels), "");
  PixelImage torn = Pixels(TargetPicture(1));
  // One missing byte is enough for a refusal.
  torn.pixels.pop_back();
  EXPECT_NE(recognizer.AddTarget("Torn", torn), "");
  EXPECT_NE(recognizer.AddTargetFile("Missing", "/nonexistent/picture.png"), "");
  EXPECT_NE(recognizer.AddTargetEncoded("Garbage", {0x89, 'P', 'N', 'G', 1, 2, 3}), "");
  EXPECT_NE(recognizer.AddTargetEncoded("Nothing", {}), "");
  // A refused picture must leave no entry behind under its name.
  EXPECT_EQ(recognizer.targetCount(), 0u);

  // A large picture is described smaller, but its corners stay in its own pixels.
  ASSERT_EQ(recognizer.AddTarget("Chapter1", Pixels(TargetPicture(7, {1200, 1600}))), "");
  // The second picture goes in under the name already taken. The count stays at 1, the size
  // becomes that of the new picture, and a photo of the old one no longer matches.
  std::vector<uint8_t> png;
  ASSERT_TRUE(cv::imencode(".png", TargetPicture(1), png));
  ASSERT_EQ(recognizer.AddTargetEncoded("Chapter1", png), "");
  EXPECT_EQ(recognizer.targetCount(), 1u);
  EXPECT_EQ(recognizer.TargetSize("Chapter1"), (PixelSize{480, 640}));
  // An unknown name gives a size of zero by zero.
  EXPECT_EQ(recognizer.TargetSize("Chapter2"), (PixelSize{0, 0}));
  const Quad quad{{{500, 150}, {780, 150}, {780, 523}, {500, 523}}};
  EXPECT_TRUE(recognizer.Recognize(Pixels(Photo(TargetPicture(7, {1200, 1600}), Clutter(3), quad))).empty());
  EXPECT_EQ(recognizer.Recognize(Pixels(Photo(TargetPicture(1), Clutter(3), quad))).size(), 1u);

  // Taught alone, the 1200 by 1600 picture must be found with its corners on the quad; mixing up
  // its own size with the smaller one used to describe it would throw them far off.
  ImageTargetRecognizer big;
  ASSERT_EQ(big.AddTarget("Poster", Pixels(TargetPicture(7, {1200, 1600}))), "");
  const auto found = big.Recognize(Pixels(Photo(TargetPicture(7, {1200, 1600}), Clutter(3), quad)));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_LT(CornerError(found[0].corners, quad), kTolerance);
}

TEST(TargetPose, CornersGiveAPoseThatProjectsBackOntoThem) {
  const CameraModel camera = CameraModel::ForFrame(kFrame);
  // Height over width. The target counts as one unit wide, so it is 1.333 units high, and the
  // frontal quad has the same shape: 266.67 by 200 pixels.
  const double aspect = 640.0 / 480.0;
  const Quad frontal{{{540, 200}, {740, 200}, {740, 466.67f}, {540, 466.67f}}};  // centred, upright
  tracking::Pose pose;
  ASSERT_TRUE(runtime::vision::PoseFromCorners(frontal, aspect, camera, pose));
  // One unit wide over 200 of 1280 focal pixels: 6.4 units away, straight ahead, facing us.
  EXPECT_NEAR(pose.position.x, 0, 1e-3);
  EXPECT_NEAR(pose.position.y, 0.1333, 1e-3);  // its centre is 26.7 pixels (0.13 units) above the frame's
  EXPECT_NEAR(pose.position.z, 6.4, 1e-3);
  // A quaternion and its negative are the same rotation, so only the size of w matters.
  EXPECT_NEAR(std::abs(pose.rotation.w), 1, 1e-3);

  // The frontal quad moved up by 180 pixels. Its centre is now 206.67 pixels above the frame's,
  // which at 6.4 units away is about 1.03 units.
  const Quad high{{{540, 20}, {740, 20}, {740, 286.67f}, {540, 286.67f}}};
  ASSERT_TRUE(runtime::vision::PoseFromCorners(high, aspect, camera, pose));
  EXPECT_GT(pose.position.y, 0.5);  // the engine's y is up

  // Leaning back by 30 degrees, down and to the right: its picture gives the same pose back.
  const tracking::Pose leaning{{0.3f, -0.2f, 5.0f}, {0.258819f, 0, 0, 0.965926f}};
  // The rotation is the sine and cosine of 15 degrees, half of the 30 about the x axis. Projecting
  // it first gives corners whose true pose is known.
  const Quad seen = runtime::vision::ProjectCorners(leaning, aspect, camera);
  EXPECT_LT(seen[0].y, seen[3].y);                          // the top stays on top
  EXPECT_LT(seen[1].x - seen[0].x, seen[2].x - seen[3].x);  // and is farther away
  ASSERT_TRUE(runtime::vision::PoseFromCorners(seen, aspect, camera, pose));
  EXPECT_NEAR(pose.position.x, 0.3, 1e-3);
  EXPECT_NEAR(pose.position.y, -0.2, 1e-3);
  EXPECT_NEAR(pose.position.z, 5.0, 1e-3);
  // The dot product of two unit quaternions is the cosine of half the angle between them, so a
  // tolerance of 1e-4 allows about 1.6 degrees.
  const double dot =
      pose.rotation.x * 0.258819 + pose.rotation.w * 0.965926 + pose.rotation.y * 0 + pose.rotation.z * 0;
  EXPECT_NEAR(std::abs(dot), 1, 1e-4);
  EXPECT_LT(CornerError(runtime::vision::ProjectCorners(pose, aspect, camera), seen), 0.05);

  // A target without height has no shape to fit, so the call must report failure.
  EXPECT_FALSE(runtime::vision::PoseFromCorners(frontal, 0, camera, pose));
}

TEST(TargetDebounce, FoundAfterConsecutiveSightingsLostAfterConsecutiveMisses) {
  using Change = runtime::vision::TargetDebounce::Change;
  struct Case {
    const char* what;
    // How many sightings or misses in a row it takes to change the state.
    int find, lose;
    const char* frames;    // 1 seen, 0 missed
    const char* expected;  // F found, L lost, . nothing
  };
  // In 110010001 the second sighting finds the target. Two misses follow, the sighting on frame 5
  // clears them, and only the misses on frames 6, 7 and 8 make three, so L stands in eighth place.
  const Case cases[] = {
      {"found on the second sighting", 2, 3, "0110", "..F."},
      {"a single sighting is not enough", 2, 3, "1010101", "......."},
      {"lost after three misses", 2, 3, "11000", ".F..L"},
      {"a sighting among misses starts the count again", 2, 3, "110010001", ".F.....L."},
      {"found again after losing", 1, 1, "1010", "FLFL"},
      {"counts below one are one", 0, 0, "101", "FLF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    runtime::vision::TargetDebounce debounce(c.find, c.lose);
    std::string got;
    // Each frame adds exactly one letter, so a change that comes a frame early or late shows up as
    // a different string.
    for (const char* f = c.frames; *f; ++f) {
      const Change change = debounce.Observe(*f == '1');
      got += change == Change::Found ? 'F' : change == Change::Lost ? 'L' : '.';
    }
    EXPECT_EQ(got, c.expected);
  }
}

}  // namespace

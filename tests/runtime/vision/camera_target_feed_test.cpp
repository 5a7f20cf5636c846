/*
 * Drives a camera feed with scripted frames and checks what reaches the game world, then checks
 * the sources that open pictures and videos from disk. Frames pass from a source into the feed,
 * which keeps the latest one as RGBA and has targets looked for in it; sightings and misses in a
 * row decide when a target's found or lost event fires. In the first test the world's steps pull
 * the frames, while in the second the test steps the feed itself.
 */
#include "runtime/vision/camera_target_feed.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "platform/engine/game_object.h"
#include "platform/image_tracking.h"
#include "tests/runtime/vision/target_pictures.h"
#include "tests/support/world/test_world.h"

namespace {

using runtime::vision::CameraSource;
using runtime::vision::CameraTargetFeed;
using runtime::vision::PixelImage;
using testkit::vision::Clutter;
using testkit::vision::Photo;
using testkit::vision::Pixels;
using testkit::vision::TargetPicture;
using Quad = runtime::vision::TargetCorners;

// Frames handed out in order; nothing once they are used up.
class FrameList final : public runtime::vision::IFrameSource {
 public:
  std::deque<PixelImage> frames;
  // With the list empty it returns false and leaves the caller's image as it was.
  bool Read(PixelImage& bgr) override {
    if (frames.empty()) return false;
    bgr = frames.front();
    frames.pop_front();
    return true;
  }
};

TEST(CameraTargetFeed, ATargetIsFoundPlacedAndLostAsThePictureComesAndGoes) {
  testkit::TestWorld world;
  runtime::SimulatedImageTracking kit(world.world());
  tracking::ImageTracking::Set(&kit);
  runtime::vision::ImageTargetRecognizer recognizer;
  ASSERT_EQ(recognizer.AddTarget("Chapter1", Pixels(TargetPicture(1))), "");
  ASSERT_EQ(recognizer.AddTarget("Chapter2", Pixels(TargetPicture(2))), "");
  FrameList camera;
  CameraTargetFeed feed(kit, camera, recognizer, {.framesToFind = 2, .framesToLose = 3}, &world.world());

  world.LoadEmptyScene();
  auto* go = engine::GameObject::Create("Chapter2");
  auto* target = go->AddComponent<tracking::ImageTargetBehaviour>();
  target->imageName = "Chapter2";
  auto* other = engine::GameObject::Create("Chapter1")->AddComponent<tracking::ImageTargetBehaviour>();
  other->imageName = "Chapter1";
  std::string events;
  // The number is the feed's frame count when the event fires, so one string checks both order and
  // timing: F2 is found on the second frame.
  target->OnTargetFound.Subscribe([&] { events += "F" + std::to_string(int(feed.framesRead())); });
  target->OnTargetLost.Subscribe([&] { events += "L" + std::to_string(int(feed.framesRead())); });
  // Chapter1 is in none of the frames, so a false match would add this word and break the next
  // comparison.
  other->OnTargetFound.Subscribe([&] { events += "other"; });

  // Held up left of centre, moved right, then taken away; a blurred frame in the middle misses.
  const Quad left{{{300, 150}, {580, 150}, {580, 523}, {300, 523}}};
  // Both quads are 280 by 373 pixels, the 3:4 shape of the target, so only the place changes:
  // their centres lie at x = 440 and 840, 200 pixels to either side of 640.
  const Quad right{{{700, 150}, {980, 150}, {980, 523}, {700, 523}}};
  const cv::Mat table = Clutter(4);
  for (const Quad* q : {&left, &left, &left, &right})
    camera.frames.push_back(Pixels(Photo(TargetPicture(2), table, *q)));
  camera.frames.push_back(Pixels(cv::Mat(table.size(), CV_8UC3, cv::Scalar(128, 128, 128))));
  camera.frames.push_back(Pixels(Photo(TargetPicture(2), table, right)));
  // Three misses in a row lose the target on frame 9; the fourth bare table checks that the loss
  // is not reported twice.
  for (int i = 0; i < 4; ++i) camera.frames.push_back(Pixels(table));

  world.Step();
  EXPECT_EQ(events, "");  // one sighting is not enough
  world.Step();
  EXPECT_EQ(events, "F2");
  EXPECT_TRUE(target->isTracked());
  EXPECT_LT(go->position().x, -0.2f);  // left of the camera's axis
  EXPECT_GT(go->position().z, 1.0f);
  // Reads frames 3 and 4, and only the second of them shows the target on the right.
  world.Step(2);
  EXPECT_GT(go->position().x, 0.2f);  // followed it to the right
  const float placed = go->position().x;
  world.Step();  // the grey frame: missed, the pose stays
  EXPECT_FLOAT_EQ(go->position().x, placed);
  EXPECT_TRUE(target->isTracked());
  // The sighting on frame 6 clears the miss of frame 5. Without that, frames 5, 7 and 8 would make
  // three misses and lose the target here.
  world.Step(3);  // seen again, then two misses
  EXPECT_EQ(events, "F2");
  world.Step();
  EXPECT_EQ(events, "F2L9");
  EXPECT_FALSE(target->isTracked());
  EXPECT_FALSE(other->isTracked());
  EXPECT_FALSE(feed.IsTracked("Chapter2"));

  // The first of these steps still reads the tenth frame; the other two find the list empty, so
  // the count rests at 10.
  world.Step(3);  // the camera gives nothing: nothing happens
  EXPECT_EQ(feed.framesRead(), 10);
  EXPECT_EQ(events, "F2L9");
}

TEST(CameraTargetFeed, KeepsTheLatestFrameAsRgba) {
  testkit::TestWorld world;
  runtime::SimulatedImageTracking kit(world.world());
  runtime::vision::ImageTargetRecognizer recognizer;
  FrameList camera;
  CameraTargetFeed feed(kit, camera, recognizer, {});
  cv::Mat frame(4, 6, CV_8UC3, cv::Scalar(10, 20, 30));  // BGR
  frame.at<cv::Vec3b>(3, 5) = {1, 2, 3};
  cv::Mat grey(2, 3, CV_8UC1, cv::Scalar(7));
  grey.at<uint8_t>(1, 2) = 200;
  PixelImage broken(5, 5, 3);
  broken.pixels.resize(10);  // fewer bytes than its size needs
  // The broken frame sits between two good ones, so skipping it shows as an unchanged picture and
  // count, and the feed must still take the grey one after it.
  for (const PixelImage& f : {Pixels(frame), broken, Pixels(grey)}) camera.frames.push_back(f);
  auto first = [](const auto& rgba) { return std::vector<uint8_t>(rgba.pixels.begin(), rgba.pixels.begin() + 4); };
  auto last = [](const auto& rgba) { return std::vector<uint8_t>(rgba.pixels.end() - 4, rgba.pixels.end()); };

  feed.Step();
  // This reference is kept across the later steps: the checks on the grey frame read through it,
  // so they need the feed to update the same image object in place.
  const auto& rgba = feed.latestFrame();
  ASSERT_EQ(rgba.width, 6);
  ASSERT_EQ(rgba.height, 4);
  ASSERT_EQ(rgba.pixels.size(), 6u * 4 * 4);
  EXPECT_EQ(first(rgba), (std::vector<uint8_t>{30, 20, 10, 255}));
  EXPECT_EQ(last(rgba), (std::vector<uint8_t>{3, 2, 1, 255}));
  feed.Step();  // a frame that does not hold together is skipped: the last one stays
  EXPECT_EQ(feed.latestFrame().width, 6);
  EXPECT_EQ(feed.framesRead(), 1);
  feed.Step();
  ASSERT_EQ(rgba.width, 3);
  ASSERT_EQ(rgba.pixels.size(), 3u * 2 * 4);
  EXPECT_EQ(first(rgba), (std::vector<uint8_t>{7, 7, 7, 255}));
  EXPECT_EQ(last(rgba), (std::vector<uint8_t>{200, 200, 200, 255}));
  feed.Step();  // no frame: the last one stays
  EXPECT_EQ(feed.latestFrame().width, 3);
}

TEST(CameraSource, OpensPicturesAndVideosAndRefusesTheRest) {
  testkit::TestWorld world;
  const auto dir = world.dataDir();
  std::string error;
  EXPECT_EQ(CameraSource::Open((dir / "missing.png").string(), error), nullptr);
  EXPECT_NE(error, "");
  // Cleared so that the message of the first failure cannot pass for one from the second.
  error.clear();
  // The stream lives in its own block below, so the file is closed before it is opened as a video.
  const auto junk = dir / "junk.mp4";
  { std::ofstream(junk) << "not a video"; }
  EXPECT_EQ(CameraSource::Open(junk.string(), error), nullptr);
  EXPECT_NE(error, "");

  const cv::Mat picture =
      Photo(TargetPicture(1), Clutter(1, {320, 240}), {{{10, 10}, {100, 10}, {100, 130}, {10, 130}}});
  ASSERT_TRUE(cv::imwrite((dir / "photo.png").string(), picture));
  auto still = CameraSource::Open((dir / "photo.png").string(), error);
  ASSERT_NE(still, nullptr) << error;
  EXPECT_TRUE(still->isStill());
  PixelImage frame;
  // A still picture gives the same frame on each read. PNG loses nothing, so the bytes can be
  // compared exactly.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(still->Read(frame));
    EXPECT_EQ(frame.channels, 3);
    EXPECT_TRUE(frame.pixels == Pixels(picture).pixels);
  }

  // A three-frame video plays in a loop, as a camera never runs out.
  const auto video = (dir / "clip.avi").string();
  {
    // The file is complete only once the writer is destroyed, so it has a scope that ends before
    // the clip is opened.
    cv::VideoWriter writer(video, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10, {320, 240});
    ASSERT_TRUE(writer.isOpened());
    // Motion JPEG shifts colours a little. The blues 40, 120 and 200 lie in the middle of bands 80
    // wide, so dividing by 80 still tells the frames apart.
    for (int i = 0; i < 3; ++i) writer.write(cv::Mat(240, 320, CV_8UC3, cv::Scalar(40 + 80 * i, 40, 40)));
  }
  auto clip = CameraSource::Open(video, error);
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_FALSE(clip->isStill());
  std::vector<int> blues;
  // Five reads of three frames pass the end once, so the first two frames must come round again.
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(clip->Read(frame));
    ASSERT_EQ(frame.size(), (runtime::vision::PixelSize{320, 240}));
    ASSERT_TRUE(frame.valid());
    blues.push_back(frame.at(160, 120)[0] / 80);  // 0, 1, 2 from 40, 120, 200
  }
  EXPECT_EQ(blues, (std::vector<int>{0, 1, 2, 0, 1}));
}

}  // namespace

// The AR view of the companion executable against the seed: scanning opens a chapter once, a
// refused camera shows its popup, and a camera file is recognised against the AR bundle's own
// pictures.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>
#include <string>
#include <vector>

#include "e2e/companion_run.h"
#include "runtime/content/content_archive.h"
#include "tests/runtime/vision/target_pictures.h"

namespace {

using e2e::json;

// The stored values of `key` the run wrote, in order.
std::vector<json> Writes(const std::vector<json>& trace, const std::string& key) {
  // A repeated write keeps its own entry, so comparing the result with a one-element vector checks
  // both the value and that the run did not write the key twice. An empty result means the run
  // never wrote the key.
  std::vector<json> values;
  for (const json& r : e2e::All(trace, "prefs"))
    if (r.value("key", "") == key) values.push_back(r.value("value", json()));
  return values;
}

// Matches a part of the text in any log record of the run, so it says that a line was logged, not
// when or how often.
bool Logged(const std::vector<json>& trace, const std::string& part) {
  for (const json& r : e2e::All(trace, "log"))
    if (r.value("text", "").find(part) != std::string::npos) return true;
  return false;
}

class ArView : public e2e::CompanionRun {
 protected:
  // The seed's picture of a chapter, as the AR bundle carries it.
  cv::Mat SeedPicture(const std::string& chapter) {
    // Failures here use EXPECT and return an empty Mat, because ASSERT cannot leave a function
    // that returns a value. Callers must therefore assert that the picture is not empty before
    // they warp it.
    auto archive = runtime::ContentArchive::Open((SeedContent() / "addressables/Android/ar").string());
    EXPECT_TRUE(archive) << archive.Error();
    if (!archive) return {};
    auto bytes = archive->Read("pictures/" + chapter + ".png");
    EXPECT_TRUE(bytes);
    if (!bytes) return {};
    return cv::imdecode(std::vector<uchar>(bytes->begin(), bytes->end()), cv::IMREAD_COLOR);
  }
};

// The target is lost between the two scans, so the second scan is a new find and not a continued
// one. The single write shows that the stored mark, not continuous tracking, keeps the chapter
// from opening again.
TEST_F(ArView, AScanOpensItsChapterOnceAndARefusedCameraShowsThePopup) {
  StartServer();
  e2e::RunResult run = RunScript(std::string(e2e::kSignUp) +
                                 "event Open_AR\nuntil view AR\nwait 0.5\n"
                                 "scan Chapter1\nuntil prefs Chapter1\nlose Chapter1\nwait 0.3\n"
                                 "scan Chapter1\nwait 0.5\nquit\n");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Writes(run.trace, "Chapter1"), std::vector<json>{1});
  EXPECT_FALSE(e2e::Has(run.trace, "popup", "PermissionCamera"));

  // This script has no sign-up: it waits for the Sunflower view on the account that the first run
  // stored, so the two runs cannot be swapped. The permission is denied before Open_AR, since the
  // popup is the answer to opening the view.
  e2e::RunResult refused = RunScript(
      "permission camera deny\nuntil view Sunflower\nevent Open_AR\nuntil popup PermissionCamera\n"
      "press PopupCanvas/PermissionCamera/Container/Settings\nwait 0.5\n"
      "quit\n");
  EXPECT_EQ(refused.code, 0) << refused.err;
  const json* popup = e2e::Find(refused.trace, "popup", "PermissionCamera", "show");
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->value("message", ""), "Разреши доступ к камере в настройках телефона");
  EXPECT_TRUE(Logged(refused.trace, "Opened the application settings of com.companion.app"));
}

// The hint over the camera's picture reads on any picture: white on a dark band. Without a
// camera the picture is blank white, which hid the white hint entirely.
TEST_F(ArView, TheHintReadsOverABrightCameraPicture) {
  StartServer();
  const std::string shot = (Folder() / "ar.png").string();
  // The dump yields the one "screen" record that gives the hint's rectangle, and the screenshot
  // follows it directly, so the rectangle and the pixels describe the same settled screen.
  e2e::RunResult run = RunScript(std::string(e2e::kSignUp) + "event Open_AR\nuntil view AR\nwait 1\ndump\nscreenshot " +
                                 shot + "\nquit\n");
  ASSERT_EQ(run.code, 0) << run.err;
  const std::vector<json> screens = e2e::All(run.trace, "screen");
  ASSERT_EQ(screens.size(), 1u);
  // Stays empty if no control carries the hint's text; the area check after the loop then fails
  // before any pixel is read.
  cv::Rect hint;
  for (const json& c : screens[0].at("controls"))
    if (c.value("text", "") == "Наведи камеру на картинку из сказки") {
      const json& r = c.at("rect");
      hint = cv::Rect(r.at(0).get<int>(), r.at(1).get<int>(), r.at(2).get<int>(), r.at(3).get<int>());
    }
  ASSERT_GT(hint.area(), 0) << "the hint is on the screen";
  const cv::Mat screen = cv::imread(shot, cv::IMREAD_GRAYSCALE);
  ASSERT_FALSE(screen.empty());
  // The intersection with the screen is needed because OpenCV throws when a region reaches outside
  // its image, which a control's rectangle may do.
  const cv::Mat area = screen(hint & cv::Rect(0, 0, screen.cols, screen.rows));
  // Samples the middle of the camera's picture: half the width from one quarter in, and a fifth of
  // the height from two fifths down. On a 1000 x 2000 screen that is x 250 to 750 and y 800 to
  // 1200.
  const cv::Mat camera = screen(cv::Rect(screen.cols / 4, screen.rows * 2 / 5, screen.cols / 2, screen.rows / 5));
  EXPECT_GT(cv::mean(camera)[0], 200) << "no camera here: a bright, blank picture";
  double darkest = 0, brightest = 0;
  cv::minMaxLoc(area, &darkest, &brightest);
  // The mean and the spread are both needed. A dark band without letters would pass the mean
  // alone, and dark letters straight on the white picture could pass the spread alone.
  EXPECT_LT(cv::mean(area)[0], 150) << "a dark band behind the hint";
  EXPECT_GT(brightest - darkest, 100) << "the letters stand out of it";
}

TEST_F(ArView, TheCameraFindsAWarpedChapterPictureAndNothingInAnUnrelatedOne) {
  StartServer();
  const cv::Mat picture = SeedPicture("Chapter1");
  ASSERT_FALSE(picture.empty());
  // The four corners make an uneven quadrilateral: the upper edge spans 400 pixels across and the
  // lower 360, the left side 395 down and the right 385. The recogniser thus has to cope with
  // perspective, not just with a moved or scaled picture.
  const cv::Mat photo =
      testkit::vision::Photo(picture, testkit::vision::Clutter(7), {{{430, 150}, {830, 185}, {805, 570}, {445, 545}}});
  const auto photoFile = Folder() / "photo.png";
  ASSERT_TRUE(cv::imwrite(photoFile.string(), photo));
  const auto clutterFile = Folder() / "clutter.png";
  ASSERT_TRUE(cv::imwrite(clutterFile.string(), testkit::vision::Clutter(11)));

  // Nothing in the clutter: no chapter opens, though the camera knows every picture.
  e2e::RunResult nothing = RunScript(std::string(e2e::kSignUp) + "event Open_AR\nuntil view AR\nwait 3\nquit\n",
                                     "--camera " + e2e::Quote(clutterFile));
  ASSERT_EQ(nothing.code, 0) << nothing.err;
  // Guards the negative result below: without this line, a camera that never started would also
  // leave every chapter unwritten and the test would still pass.
  EXPECT_TRUE(Logged(nothing.trace, "The camera looks for 5 targets"));
  for (const char* chapter : {"Chapter1", "Chapter2", "Chapter3", "Chapter4", "Chapter5"})
    EXPECT_TRUE(Writes(nothing.trace, chapter).empty()) << chapter;

  // With the camera refused it sees nothing, the picture before it neither.
  e2e::RunResult refused = RunScript("permission camera deny\nuntil view Sunflower\nevent Open_AR\nwait 2\nquit\n",
                                     "--camera " + e2e::Quote(photoFile));
  // The camera is given the very photo that opens Chapter1 in the next run, so the missing write
  // comes from the refusal and not from the picture. This run has to come first, because a chapter
  // already marked as opened is not written again.
  ASSERT_EQ(refused.code, 0) << refused.err;
  EXPECT_TRUE(e2e::Has(refused.trace, "popup", "PermissionCamera", "show"));
  EXPECT_TRUE(Writes(refused.trace, "Chapter1").empty());

  // The warped picture of the first chapter opens it, and only it.
  e2e::RunResult found = RunScript("until view Sunflower\nevent Open_AR\nuntil prefs Chapter1 20\nquit\n",
                                   "--camera " + e2e::Quote(photoFile));
  ASSERT_EQ(found.code, 0) << found.err;
  EXPECT_EQ(Writes(found.trace, "Chapter1"), std::vector<json>{1});
  for (const char* other : {"Chapter2", "Chapter3", "Chapter4", "Chapter5"})
    EXPECT_TRUE(Writes(found.trace, other).empty()) << other;

  // The script does nothing but quit, so the exit code 2 can only come from the camera file that
  // does not exist.
  e2e::RunResult missing = RunScript("quit\n", "--camera " + e2e::Quote(Folder() / "no-such-camera.png"));
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("cannot open the camera"), std::string::npos) << missing.err;
}

// A video is read by the media module, which the executable loads from its own folder when
// the camera opens.
TEST_F(ArView, AVideoAsTheCameraIsReadThroughTheMediaModule) {
  StartServer();
  const cv::Mat picture = SeedPicture("Chapter1");
  ASSERT_FALSE(picture.empty());
  const cv::Mat photo =
      testkit::vision::Photo(picture, testkit::vision::Clutter(7), {{{430, 150}, {830, 185}, {805, 570}, {445, 545}}});
  const auto clipFile = Folder() / "clip.avi";
  {
    // The writer lives in its own block so that its destructor finishes the file before the
    // executable opens it. Five equal frames at 10 per second make a clip of half a second.
    cv::VideoWriter writer(clipFile.string(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10, photo.size());
    ASSERT_TRUE(writer.isOpened());
    for (int i = 0; i < 5; ++i) writer.write(photo);
  }
  e2e::RunResult found = RunScript(std::string(e2e::kSignUp) + "event Open_AR\nuntil prefs Chapter1 20\nquit\n",
                                   "--camera " + e2e::Quote(clipFile));
  ASSERT_EQ(found.code, 0) << found.err;
  // Read from the log file in the data folder and not from the trace. It shows that the clip went
  // through the module, which the opened chapter alone would not prove.
  EXPECT_NE(e2e::ReadAll(DataDir() / "companion.log").find("Loaded the media module"), std::string::npos);
  EXPECT_EQ(Writes(found.trace, "Chapter1"), std::vector<json>{1});
}

TEST_F(ArView, FourScannedChaptersWinTheirStagesAndTheChapterListShowsThemOpened) {
  StartServer();
  // The four scans follow each other without waits, and the script goes on once the last chapter
  // is stored. Two stages are won, so two MissionWin popups have to be hidden, one after the
  // other, before the chapter list can be pressed.
  e2e::RunResult run = RunScript(std::string(e2e::kSignUp) +
                                 "event Open_AR\nuntil view AR\nwait 0.5\n"
                                 "scan Chapter1\nscan Chapter2\nscan Chapter3\nscan Chapter4\n"
                                 "until prefs Chapter4\nevent Close_AR\nuntil view Sunflower\n"
                                 "event Menu_Tale\nuntil popup MissionWin\nwait 0.5\npopup hide\nwait 0.8\n"
                                 "popup hide\nwait 0.5\n"
                                 "press Canvas/TaleCollection/Chapters/TaleCollectionElement\nuntil view TaleInfo\n"
                                 "expect Ты открыл главу «Семечко»\ndump\nquit\n");
  ASSERT_EQ(run.code, 0) << run.err;
  for (const char* chapter : {"Chapter1", "Chapter2", "Chapter3", "Chapter4"})
    EXPECT_EQ(Writes(run.trace, chapter), std::vector<json>{1}) << chapter;
  // Four chapters: stages 1 and 2, each won once.
  EXPECT_EQ(Writes(run.trace, "TaleScanning"), (std::vector<json>{1, 2}));
  EXPECT_TRUE(e2e::Has(run.trace, "analytics", "Android_TaleScanning 1"));
  EXPECT_TRUE(e2e::Has(run.trace, "analytics", "Android_TaleScanning 2"));
  EXPECT_FALSE(e2e::Has(run.trace, "analytics", "Android_TaleScanning 3"));
  // Each comparison adds 0 or 1. Counting the "show" actions alone keeps the hiding of the same
  // popups out of the sum.
  int wins = 0;
  for (const json& r : e2e::All(run.trace, "popup"))
    wins += r.value("name", "") == "MissionWin" && r.value("action", "") == "show";
  EXPECT_EQ(wins, 2);
  // The list: the four scanned chapters opened, the fifth still locked.
  const auto screens = e2e::All(run.trace, "screen");
  // Needed before back(), which is undefined on an empty vector.
  ASSERT_FALSE(screens.empty());
  std::vector<std::string> pictures;
  // Elements after the first carry their place in the name: TaleCollectionElement_2, _3, ...
  const std::string prefix = "Canvas/TaleCollection/Chapters/TaleCollectionElement";
  // The prefix has no slash at its end, so it takes in the first element as well as those with a
  // numbered suffix, and the "/Preview" ending picks the picture control out of each element's
  // controls. The sprites are then compared in the order of the dump, so a chapter in the wrong
  // place fails too.
  for (const json& c : screens.back()["controls"]) {
    const std::string path = c.value("path", "");
    if (path.starts_with(prefix) && path.ends_with("/Preview")) pictures.push_back(c.value("sprite", ""));
  }
  EXPECT_EQ(pictures, (std::vector<std::string>{"sprites/tales/chapter1.png", "sprites/tales/chapter2.png",
                                                "sprites/tales/chapter3.png", "sprites/tales/chapter4.png",
                                                "sprites/tales/chapter-locked.png"}));
}

TEST_F(ArView, AToysARViewOpensItOnceWithItsPopup) {
  StartServer();
  // Both runs take this same route to the toy, so whatever differs between them comes from the
  // mark that the first run stored.
  const std::string openBear =
      "event Menu_Toy\nuntil view ToysCollection\nwait 0.3\n"
      "press Canvas/ToysCollection/Toys/ToyCollectionElement\nuntil view ToyInfo\n"
      "expect Открой игрушку «Медвежонок Топа»\npress Canvas/ToyInfo/OpenAR\nuntil view ToyAR\nwait 1\n";
  e2e::RunResult first = RunScript(std::string(e2e::kSignUp) + openBear + "quit\n");
  ASSERT_EQ(first.code, 0) << first.err;
  const json* popup = e2e::Find(first.trace, "popup", "OpenToy", "show");
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->value("message", ""), "Ты открыл игрушку «Медвежонок Топа»!");
  // The mark's key is the short "Медвежонок", not the title that the popup shows. The collection's
  // key below is stored with exactly this spelling, so correcting it here would make the check
  // find no writes.
  EXPECT_EQ(Writes(first.trace, "Медвежонок"), std::vector<json>{1});
  EXPECT_EQ(Writes(first.trace, "ToyCollecion"), std::vector<json>{1});

  // Reaching ToyAR again is part of the script, so a clean exit shows that the view did open and
  // that the popup and the write were left out on purpose.
  e2e::RunResult again = RunScript("until view Sunflower\n" + openBear + "quit\n");
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_FALSE(e2e::Has(again.trace, "popup", "OpenToy"));
  EXPECT_TRUE(Writes(again.trace, "Медвежонок").empty());
}

// Losing the account (signed out, or its token refused) leaves no signed-in screen over the form.
TEST_F(ArView, LosingTheAccountHidesTheARView) {
  StartServer();
  // The events only move the screens: the second run starts signed in from the stored account.
  std::string start = e2e::kSignUp;
  // The order of the two events does not matter to the check, but the first round has to sign up,
  // because the second relies on the account it stored.
  for (const char* lost : {"NoAuthorize", "Logout"}) {
    SCOPED_TRACE(lost);
    e2e::RunResult run = RunScript(start + "until view Sunflower\nevent Open_AR\nuntil view AR\nwait 0.3\nevent " +
                                   lost + "\nuntil view Registrate\nwait 0.3\nquit\n");
    ASSERT_EQ(run.code, 0) << run.err;
    const json* shown = e2e::Find(run.trace, "view", "AR", "show");
    const json* hidden = e2e::Find(run.trace, "view", "AR", "hide");
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(hidden, nullptr);
    // A record without a frame counts as frame 0, so if both lacked one, 0 > 0 would fail the test
    // instead of passing it.
    EXPECT_GT(hidden->value("frame", 0), shown->value("frame", 0));
    start = "until status Authorize\n";
  }
}

TEST_F(ArView, AnAudioTaleCountsAsListenedOnceATenthHasPlayed) {
  StartServer();
  const std::string entry = "Canvas/TaleCollection/AudioTales/List/Колобок/Buttons/";
  e2e::RunResult run = RunScript(std::string(e2e::kSignUp) +
                                 "event Menu_Tale\nuntil view TaleCollection\nexpect Колобок\n"
                                 "press " +
                                 entry +
                                 "Download\nwait 2\n"
                                 "press " +
                                 entry +
                                 "Player/Play\nuntil audio play\n"
                                 "until prefs Колобок 20\nwait 0.5\nquit\n");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Writes(run.trace, "Колобок"), std::vector<json>{1});
  EXPECT_EQ(Writes(run.trace, "TaleListen"), std::vector<json>{1});
  EXPECT_TRUE(e2e::Has(run.trace, "analytics", "Android_TaleListen 1"));
  // Marked at a tenth of the clip, not before.
  double marked = -1, length = 0, played = -1;
  for (const json& r : run.trace) {
    if (r.value("kind", "") == "audio" && r.value("clip", "").find("Колобок") != std::string::npos &&
        r.value("action", "") == "play" && played < 0) {
      played = r.value("time", 0.0);
      length = r.value("length", 0.0);
    }
    if (r.value("kind", "") == "prefs" && r.value("key", "") == "Колобок") marked = r.value("time", 0.0);
  }
  // Without a play record, length would be 0 and played -1, and the comparison below would hold
  // for nothing. This check stops that.
  ASSERT_GT(length, 0);
  // A lower bound with 0.05 s of slack: for a clip of 30 s the mark may not come earlier than 2.95
  // s after the start. How much later it comes is not checked here.
  EXPECT_GE(marked - played, 0.1 * length - 0.05);
}

}  // namespace

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/android.h"
#include "platform/capture.h"
#include "platform/engine/debug.h"
#include "platform/image_tracking.h"
#include "platform/open_url.h"
#include "platform/push_analytics.h"
#include "runtime/devices/files.h"
#include "runtime/devices/headless_haptics.h"
#include "runtime/devices/headless_media_share.h"
#include "runtime/devices/headless_screen.h"
#include "runtime/devices/recording_analytics.h"
#include "runtime/devices/recording_url_opener.h"
#include "runtime/devices/simulated_android.h"
#include "runtime/devices/simulated_image_tracking.h"
#include "runtime/devices/simulated_push_messaging.h"
#include "runtime/devices/system_url_opener.h"
#include "tests/support/world/test_world.h"

namespace {

using android::PermissionAnswer;

// Binary mode keeps image bytes unchanged. A file that cannot be opened reads as an empty string
// rather than an error, so callers check first that the write succeeded.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ImageTracking, FoundMovesTheTargetAndLostIsReportedOnce) {
  testkit::TestWorld world;
  runtime::SimulatedImageTracking kit(world.world());
  tracking::ImageTracking::Set(&kit);
  world.LoadEmptyScene();
  auto* go = engine::GameObject::Create("Chapter1");
  auto* target = go->AddComponent<tracking::ImageTargetBehaviour>();
  target->imageName = "tale_01";
  auto* other = engine::GameObject::Create("Other")->AddComponent<tracking::ImageTargetBehaviour>();
  other->imageName = "tale_02";
  // Targets are counted as soon as they are added, without a frame in between; the service was
  // installed before them.
  ASSERT_EQ(kit.targetCount(), 2);

  std::vector<std::string> events;
  // The position is read when the notice runs, not when it is subscribed, so the text records
  // where the object stood at that moment. std::to_string prints six decimals, hence 5.000000.
  target->OnTargetFound.Subscribe([&] { events.push_back("found@" + std::to_string(go->position().x)); });
  target->OnTargetLost.Subscribe([&] { events.push_back("lost"); });
  other->OnTargetFound.Subscribe([&] { events.push_back("other found"); });

  // The second part is a quaternion in x, y, z, w order: a quarter turn about z. The name selects
  // the target, so the one for tale_02 stays silent.
  kit.Found("tale_01", {{5, 0, 1}, {0, 0, 0.7071f, 0.7071f}});
  world.Step();
  ASSERT_EQ(events, std::vector<std::string>{"found@5.000000"});  // pose placed before the notice
  EXPECT_TRUE(target->isTracked());
  EXPECT_FLOAT_EQ(target->rotation.z, 0.7071f);

  // Moving an image already in view updates the pose but raises no second found event.
  kit.Move("tale_01", {{15, 0, 1}, {}});
  world.Step(2);
  EXPECT_FLOAT_EQ(go->position().x, 15.f);
  EXPECT_EQ(events.size(), 1u);

  kit.Lost("tale_01");
  // Extra frames leave room for a repeated notice, which would lengthen the event list.
  world.Step(3);
  EXPECT_EQ(events, (std::vector<std::string>{"found@5.000000", "lost"}));
  EXPECT_FALSE(target->isTracked());

  // Destruction is deferred within the frame, so the count is read after stepping. It drops to the
  // one remaining target.
  engine::Object::Destroy(go);
  world.Step(2);
  EXPECT_EQ(kit.targetCount(), 1);
  tracking::ImageTracking::Get().RequestCameraPermission();
  EXPECT_EQ(kit.cameraPermissionRequests(), 1);
}

TEST(Android, PermissionAnswersArriveAFrameLaterAndChangeTheState) {
  testkit::TestWorld world;
  runtime::SimulatedAndroid device(world.world());
  android::AndroidServices::Set(&device);
  auto& services = android::AndroidServices::Get();
  std::vector<std::string> heard;
  // Builds a set of callbacks that label their answers with a tag. The inner lambdas copy the tag,
  // because the parameter is gone once this returns, and refer to the shared list, which outlives
  // them.
  auto callbacks = [&heard](const char* tag) {
    android::PermissionCallbacks cb;
    cb.PermissionGranted = [&heard, tag](const std::string& p) { heard.push_back(std::string(tag) + " granted " + p); };
    cb.PermissionDenied = [&heard, tag](const std::string& p) { heard.push_back(std::string(tag) + " denied " + p); };
    cb.PermissionDeniedAndDontAskAgain = [&heard, tag](const std::string& p) {
      heard.push_back(std::string(tag) + " never " + p);
    };
    return cb;
  };

  device.SetAnswer(android::Permission::Camera, PermissionAnswer::Granted);
  device.SetAnswer(android::Permission::RecordAudio, PermissionAnswer::Denied);
  device.SetAnswer(android::Permission::ReadExternalStorage, PermissionAnswer::DeniedDontAskAgain);
  services.RequestUserPermission(android::Permission::Camera, callbacks("1"));
  services.RequestUserPermission(android::Permission::RecordAudio, callbacks("2"));
  services.RequestUserPermission(android::Permission::ReadExternalStorage, callbacks("3"));
  // Without a prepared answer the question stays open. It is the one counted by openQuestions
  // below, and it is settled near the end of the test.
  services.RequestUserPermission(android::Permission::ReadPhoneState, callbacks("4"));  // no answer yet
  // Requesting calls nothing back and grants nothing by itself, even with answers prepared. Both
  // happen in the next frame.
  EXPECT_TRUE(heard.empty());
  EXPECT_FALSE(services.HasUserAuthorizedPermission(android::Permission::Camera));
  world.Step();
  EXPECT_EQ(heard,
            (std::vector<std::string>{"1 granted android.permission.CAMERA", "2 denied android.permission.RECORD_AUDIO",
                                      "3 never android.permission.READ_EXTERNAL_STORAGE"}));
  EXPECT_TRUE(services.HasUserAuthorizedPermission(android::Permission::Camera));
  EXPECT_FALSE(services.HasUserAuthorizedPermission(android::Permission::RecordAudio));
  EXPECT_EQ(device.openQuestions(), 1);

  // Refused for good: no dialog any more, even if the user would now say yes.
  heard.clear();
  device.SetAnswer(android::Permission::ReadExternalStorage, PermissionAnswer::Granted);
  std::vector<android::PermissionResult> results;
  // One callback receives the whole batch in the order asked. Camera is already granted and
  // storage was refused for good, so neither opens a dialog; microphone was refused once and may
  // be asked again. That is why the question list below grows from four entries to five.
  services.RequestUserPermissions(
      {android::Permission::Camera, android::Permission::ReadExternalStorage, android::Permission::RecordAudio},
      [&](const std::vector<android::PermissionResult>& r) { results = r; });
  world.Step();
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].answer, PermissionAnswer::Granted);
  EXPECT_EQ(results[1].answer, PermissionAnswer::DeniedDontAskAgain);
  EXPECT_EQ(results[2].answer, PermissionAnswer::Denied);
  EXPECT_EQ(device.questions(),
            (std::vector<std::string>{android::Permission::Camera, android::Permission::RecordAudio,
                                      android::Permission::ReadExternalStorage, android::Permission::ReadPhoneState,
                                      android::Permission::RecordAudio}));

  // Supplying the answer later settles the waiting request on the next frame, through the
  // callbacks given with it. The list was cleared before the batch, so this also shows that the
  // batch did not reach the earlier callbacks.
  device.SetAnswer(android::Permission::ReadPhoneState, PermissionAnswer::Granted);
  world.Step();
  EXPECT_EQ(heard, std::vector<std::string>{"4 granted android.permission.READ_PHONE_STATE"});
  // The device is local to this test, so the global pointer is cleared before it goes out of
  // scope. The next test relies on nothing being installed.
  android::AndroidServices::Set(nullptr);
}

TEST(Android, SettingsIntentChannelsAndSdkLevel) {
  testkit::TestWorld world;
  runtime::SimulatedAndroid device(world.world());
  android::Intent intent{"android.settings.APPLICATION_DETAILS_SETTINGS",
                         "package:" + device.PackageName(),
                         {"android.intent.category.DEFAULT"},
                         android::FLAG_ACTIVITY_NEW_TASK};
  EXPECT_TRUE(device.StartActivity(intent).ok());
  // The prepared failure applies to one call and comes back as an error value, not an exception.
  // The failed start is not recorded, so the list keeps its single entry.
  device.FailNextBridgeCall("java.lang.SecurityException");
  EXPECT_EQ(device.StartActivity(intent).error, "java.lang.SecurityException");
  ASSERT_EQ(device.startedActivities().size(), 1u);
  EXPECT_EQ(device.startedActivities()[0].data, "package:com.companion.app");

  android::NotificationChannel channel{"VeryCoolTopic", "VeryCoolTopic", "", 1};
  // Notification channels exist from Android API level 26, so 25 is the last level that must
  // refuse. An empty level is reported back as empty, not as zero.
  device.SetSdkLevel(25);
  EXPECT_FALSE(device.CreateNotificationChannel(channel).ok());
  device.SetSdkLevel(std::nullopt);
  EXPECT_EQ(device.SdkLevel(), std::nullopt);
  device.SetSdkLevel(26);
  EXPECT_TRUE(device.CreateNotificationChannel(channel).ok());
  ASSERT_EQ(device.channels().size(), 1u);
  EXPECT_EQ(device.channels()[0].importance, 1);
  // Nothing installed: the null services refuse, they do not crash.
  EXPECT_FALSE(android::AndroidServices::Get().StartActivity(intent).ok());
}

TEST(PushMessaging, TokenAndMessagesArriveOnTheServiceThread) {
  runtime::SimulatedPushMessaging service;
  // Guards the two lists, which the service thread fills while the test thread reads. The counters
  // are atomic and need no lock.
  std::mutex m;
  std::vector<std::string> tokens;
  std::vector<push::PushMessage> messages;
  std::atomic<int> offMainThread{0};
  const auto testThread = std::this_thread::get_id();
  // Counts a callback when it runs on the service's own thread and not on the test's, so a direct
  // call from the test thread would leave the total short of three.
  auto note = [&] {
    if (std::this_thread::get_id() != testThread && std::this_thread::get_id() == service.serviceThread())
      ++offMainThread;
  };

  service.SetTokenRegistrationOnInitEnabled(true);
  std::atomic<int> status{-1};
  service.CheckAndFixDependencies([&](push::DependencyStatus s) {
    note();
    status = static_cast<int>(s);
  });
  const int tokenId = service.AddTokenReceived([&](const std::string& t) {
    note();
    std::lock_guard l(m);
    tokens.push_back(t);
  });
  service.AddMessageReceived([&](const push::PushMessage& msg) {
    note();
    std::lock_guard l(m);
    messages.push_back(msg);
  });
  service.SubscribeToTopic("VeryCoolTopic");
  service.InjectMessage({"sender", "key", "id1", {{"Analytics", "Promo"}, {"UIView", "Main"}}});
  // Waits until queued deliveries have run. Checking earlier would race with the service thread.
  ASSERT_TRUE(service.WaitIdle());

  EXPECT_EQ(status, static_cast<int>(push::DependencyStatus::Available));
  {
    // The lock is confined to this block. The listeners take the same mutex, so holding it across
    // the next WaitIdle would keep the service thread from finishing.
    std::lock_guard l(m);
    ASSERT_EQ(tokens.size(), 1u);  // the token made at start-up reaches the late listener
    EXPECT_EQ(tokens[0], service.token());
    EXPECT_FALSE(tokens[0].empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].data[1].first, "UIView");
  }
  EXPECT_EQ(offMainThread, 3);  // the check, the token, the message
  EXPECT_EQ(service.topics(), std::set<std::string>{"VeryCoolTopic"});

  // A deleted token is replaced by a new one on request.
  const std::string first = service.token();
  service.DeleteToken();
  EXPECT_TRUE(service.token().empty());
  service.RequestToken();
  ASSERT_TRUE(service.WaitIdle());
  {
    std::lock_guard l(m);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_NE(tokens[1], first);
  }
  // After removal by its id, the listener misses the further token and the list stays at two.
  service.RemoveTokenReceived(tokenId);
  service.RequestToken();
  ASSERT_TRUE(service.WaitIdle());
  std::lock_guard l(m);
  EXPECT_EQ(tokens.size(), 2u);
}

TEST(PushMessaging, UnavailableDependenciesMakeNoToken) {
  runtime::SimulatedPushMessaging service;
  service.SetDependencyStatus(push::DependencyStatus::UnavailableMissing);
  // The value starts outside the expected result, so a callback that does not run fails the check
  // instead of passing unnoticed.
  std::atomic<int> status{-1};
  service.CheckAndFixDependencies([&](push::DependencyStatus s) { status = static_cast<int>(s); });
  ASSERT_TRUE(service.WaitIdle());
  EXPECT_EQ(status, static_cast<int>(push::DependencyStatus::UnavailableMissing));
  EXPECT_TRUE(service.token().empty());
  EXPECT_STREQ(push::DependencyStatusName(push::DependencyStatus::UnavailableMissing), "UnavailableMissing");
}

TEST(Analytics, EventsGoToTheLogTheFileAndListeners) {
  testkit::TestWorld world;
  runtime::RecordingAnalytics service;
  analytics::Analytics::Set(&service);
  std::vector<std::string> heard;
  service.AddListener([&](const analytics::AnalyticsEvent& e) { heard.push_back(e.name); });
  std::vector<std::string> log;
  // The id is kept so that this listener can be removed while its list still exists. Messages of
  // any level are collected, and the checks below look at the first two.
  const int logId = engine::Debug::AddListener([&](engine::LogLevel, const std::string& t) { log.push_back(t); });

  analytics::Analytics::Get().LogEvent("Android_User_Login");
  analytics::Analytics::Get().LogEvent("TaleScanning 2", "stage", 2);
  // Quotes and a line break inside a name must be escaped in the file. Written raw, the break
  // would split the record and the loop below would not read three valid lines.
  analytics::Analytics::Get().LogEvent("Android_\"quoted\"\nname");
  engine::Debug::RemoveListener(logId);

  std::istringstream lines(ReadFile(world.dataDir() / "analytics.jsonl"));
  std::vector<nlohmann::json> parsed;
  for (std::string line; std::getline(lines, line);) parsed.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(parsed.size(), 3u);
  EXPECT_EQ(parsed[0]["event"], "Android_User_Login");
  // An event without a parameter leaves the key out altogether instead of writing an empty one.
  EXPECT_FALSE(parsed[0].contains("parameter"));
  EXPECT_EQ(parsed[1]["parameter"], "stage");
  EXPECT_EQ(parsed[1]["value"], 2);
  EXPECT_EQ(parsed[2]["event"], "Android_\"quoted\"\nname");
  EXPECT_EQ(heard.size(), 3u);
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "Analytics event: Android_User_Login");
  EXPECT_EQ(log[1], "Analytics event: TaleScanning 2 (stage = 2)");
  analytics::Analytics::Set(nullptr);
}

TEST(Capture, ScreenshotIsAValidPngAndJpegEncodes) {
  testkit::TestWorld world;
  runtime::HeadlessScreen screen(40, 30);
  // Gives each pixel its own coordinates as colour, so a cropped read reveals where it began. Both
  // sides are below 256 and fit in a byte.
  screen.Paint([](int x, int y, uint8_t rgb[3]) {
    rgb[0] = static_cast<uint8_t>(x);
    rgb[1] = static_cast<uint8_t>(y);
    rgb[2] = 7;
  });
  auto result = screen.CaptureScreenshot("Screenshot_test.png");
  ASSERT_TRUE(result.ok()) << result.error;
  const std::string png = ReadFile(result.path);
  // The 8-byte PNG signature and the first chunk take 33 bytes: 4 for its length, 4 for its type,
  // 13 of data and 4 of checksum. The offsets read below need at least these.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  // PNG stores numbers with the highest byte first. Each char becomes unsigned before widening,
  // since a negative one would fill the upper bits; bytes 0, 0, 0, 40 give 40.
  auto be32 = [&](size_t at) {
    return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
           (uint32_t(uint8_t(png[at + 2])) << 8) | uint8_t(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 40u);
  EXPECT_EQ(be32(20), 30u);
  // The closing chunk ends with its type and a 4-byte checksum, so the type begins eight bytes
  // from the end.
  EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
  EXPECT_FALSE(screen.CaptureScreenshot("../escape.png").ok());

  // From column 10, a width of 100 reaches past the 40-pixel screen, leaving 30. The first red and
  // green values confirm the corner at 10, 5.
  auto part = screen.ReadScreenPixels(10, 5, 100, 2);  // clipped to the screen
  ASSERT_EQ(part.width, 30);
  ASSERT_EQ(part.height, 2);
  EXPECT_EQ(part.pixels[0], 10);
  EXPECT_EQ(part.pixels[1], 5);
  auto jpg = screen.EncodeToJPG(screen.ReadScreenPixels(0, 0, 40, 30), 100);
  // A JPEG stream opens with FF D8 and closes with FF D9.
  ASSERT_GT(jpg.size(), 4u);
  EXPECT_EQ(jpg[0], 0xFF);
  EXPECT_EQ(jpg[1], 0xD8);
  EXPECT_EQ(jpg[jpg.size() - 2], 0xFF);
  EXPECT_EQ(jpg[jpg.size() - 1], 0xD9);
}

TEST(Capture, GalleryShareAndHaptics) {
  testkit::TestWorld world(0.5);
  runtime::HeadlessMediaShare share;
  const std::string video = (world.dataDir() / "Recordings" / "recording-1.mp4").string();
  // Success is an empty string; otherwise the text is the error.
  ASSERT_EQ(runtime::WriteFileAtomically(video, std::string("video bytes")), "");

  auto saved = share.SaveVideoToGallery(video, "Companion", "Video_01-02-03_04-05-24.mp4");
  ASSERT_TRUE(saved.ok()) << saved.error;
  // The source is read after saving, so equality shows that the video was copied and not moved
  // away.
  EXPECT_EQ(ReadFile(saved.path), ReadFile(video));
  EXPECT_EQ(std::filesystem::path(saved.path).parent_path(),
            runtime::HeadlessMediaShare::GalleryFolder() / "Companion");
  EXPECT_TRUE(share.SaveImageToGallery({1, 2, 3}, "Companion", "a.jpg").ok());
  // An album name that climbs out of the gallery is refused, as is a source file that does not
  // exist.
  EXPECT_FALSE(share.SaveImageToGallery({1}, "../up", "a.jpg").ok());
  EXPECT_FALSE(share.SaveVideoToGallery(world.dataDir() / "missing.json", "Companion", "b.mp4").ok());
  EXPECT_TRUE(share.GalleryContains("Companion", "a.jpg"));
  EXPECT_FALSE(share.GalleryContains("Companion", "b.jpg"));
  EXPECT_FALSE(share.GalleryContains("..", "a.jpg"));
  std::vector<std::string> heard;
  // The first callback hears shares and the second hears written captures. A share of a missing
  // file reaches neither the callback nor the record, and a capture is announced without counting
  // as shared.
  share.SetListener({[&](const auto& s) { heard.push_back("share " + s.path + " " + s.text); },
                     [&](const auto& c) { heard.push_back(c.kind + " " + c.path); }});
  EXPECT_TRUE(share.ShareFile(video, "look"));
  EXPECT_FALSE(share.ShareFile((world.dataDir() / "missing").string(), "look"));
  share.CaptureWritten("video", video);
  ASSERT_EQ(share.shared().size(), 1u);
  EXPECT_EQ(share.shared()[0].path, video);
  EXPECT_EQ(share.shared()[0].text, "look");
  EXPECT_EQ(heard, (std::vector<std::string>{"share " + video + " look", "video " + video}));

  runtime::HeadlessHaptics haptics;
  capture::Haptics::Set(&haptics);
  capture::Haptics::Get().Vibrate();
  capture::Haptics::Get().PlayHaptic(capture::HapticType::SoftImpact);
  // Switching haptics off drops later effects from the record, so the heavy impact is absent.
  // Vibrations are counted apart from effects.
  capture::Haptics::Get().SetHapticsActive(false);
  capture::Haptics::Get().PlayHaptic(capture::HapticType::HeavyImpact);
  EXPECT_EQ(haptics.vibrations(), 1);
  EXPECT_EQ(haptics.played(), std::vector<capture::HapticType>{capture::HapticType::SoftImpact});
}

TEST(OpenUrl, AddressesAreRecordedByKindWithTheMailDecoded) {
  runtime::RecordingUrlOpener opener;
  links::UrlOpener::Set(&opener);
  int heard = 0;
  opener.AddListener([&](const runtime::OpenedAddress&) { ++heard; });
  links::UrlOpener::Get().OpenURL("https://example.org/tales");
  links::UrlOpener::Get().OpenURL("market://details?id=com.companion.app");
  // The subject mixes percent-encoded UTF-8 with plain Cyrillic, so decoding must join bytes:
  // %D0%9F is one letter. In the body %20 becomes a space, while + stays a plus, unlike in web
  // forms.
  links::UrlOpener::Get().OpenURL(
      "mailto:help@example.org?subject=%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82%20мир&body=a%20b+c");
  // With the recorder removed, the next address is neither stored nor announced, so both counts
  // stay at three.
  links::UrlOpener::Set(nullptr);
  links::UrlOpener::Get().OpenURL("https://not-recorded.example");
  ASSERT_EQ(opener.opened().size(), 3u);
  EXPECT_EQ(heard, 3);
  EXPECT_EQ(opener.opened()[0].kind, runtime::AddressKind::WebPage);
  EXPECT_EQ(opener.opened()[1].kind, runtime::AddressKind::StorePage);
  const auto& mail = opener.opened()[2];
  EXPECT_EQ(mail.kind, runtime::AddressKind::Mail);
  EXPECT_EQ(mail.recipient, "help@example.org");
  EXPECT_EQ(mail.subject, "Привет мир");
  EXPECT_EQ(mail.body, "a b+c");
}

}  // namespace

TEST(SystemUrlOpener, HandsOnlyWebAndMailAddressesToXdgOpen) {
  testkit::TestWorld tw;
  std::vector<std::vector<std::string>> started;
  // The launcher is injected, so nothing is started here and the exact argument list can be
  // examined. Returning true reports a successful start.
  runtime::SystemUrlOpener opener([&](const std::vector<std::string>& argv) {
    started.push_back(argv);
    return true;
  });
  std::vector<std::string> errors;
  engine::Debug::AddListener([&](engine::LogLevel level, const std::string& text) {
    if (level == engine::LogLevel::Error) errors.push_back(text);
  });
  // The upper-case scheme is accepted too. An address stays one argument, with its query and
  // escapes untouched.
  for (const char* url : {"https://example.org/a?b=1", "HTTP://example.org", "mailto:help@example.org?subject=a%20b"})
    opener.OpenURL(url);
  // Refused are other schemes, a leading dash that a program could take for an option, an embedded
  // line break, and a web address without a host. Each logs one error and launches nothing.
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "market://details?id=x", "-https://x",
                          "https://example.org/\nrm", "https://", "smb://host/share"})
    opener.OpenURL(url);
  ASSERT_EQ(started.size(), 3u);
  EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", "https://example.org/a?b=1"}));
  EXPECT_EQ(started[2][1], "mailto:help@example.org?subject=a%20b");
  EXPECT_EQ(errors.size(), 7u);
}

TEST(SystemUrlOpener, AProgramThatCannotStartIsReported) {
  // Failure to run the program must come back to the caller although the child is detached. The
  // second name has no path, so it is looked up among the installed programs.
  EXPECT_FALSE(runtime::SystemUrlOpener::SpawnDetached({"/nonexistent/companion-no-such-program"}));
  EXPECT_TRUE(runtime::SystemUrlOpener::SpawnDetached({"true"}));
}

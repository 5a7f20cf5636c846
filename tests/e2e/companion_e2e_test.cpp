// The companion executable against the reference server: scenario scripts (and, where a run
// needs what the server mailed, a driven interactive session) from a fresh install to sign-up,
// restart, offline start, password recovery and a published newer version; and no secret in
// any trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/companion_run.h"

namespace {

namespace fs = std::filesystem;
using e2e::Find;
using e2e::Has;
using e2e::json;
using e2e::Quote;
using e2e::ReadAll;
using e2e::RunResult;

class CompanionEndToEnd : public e2e::CompanionRun {
 protected:
  // The whole seed, its notification popups included, as a real install meets it.
  CompanionEndToEnd() { withNotifications = true; }

  void ExpectNoSecrets(const std::string& text, const std::vector<std::string>& passwords) {
    for (const char* key : {"client_secret", "admin_password", "pass_phrase"}) {
      const std::string value = Config().value(key, "");
      ASSERT_FALSE(value.empty()) << key;
      EXPECT_EQ(text.find(value), std::string::npos) << key << " appears in the trace";
    }
    for (auto& p : passwords) EXPECT_EQ(text.find(p), std::string::npos) << "a password appears in the trace";
  }
};

// Width and height from a PNG's header chunk.
std::pair<int, int> PngSize(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char header[24] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof header) || header[1] != 'P' || header[12] != 'I') return {0, 0};
  auto be = [&](int at) {
    return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
  };
  return {be(16), be(20)};
}

const std::string kSignUp = std::string(e2e::kSignUp) + "quit\n";

TEST_F(CompanionEndToEnd, FreshInstallSignsUpAndARestartRestoresTheAccount) {
  StartServer();
  RunResult first = RunScript(kSignUp);
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_TRUE(Has(first.trace, "scene", "Main", "load"));
  EXPECT_TRUE(Has(first.trace, "view", "Onboarding", "show"));
  EXPECT_TRUE(Has(first.trace, "popup", "LoaderPopup", "show"));
  EXPECT_TRUE(Has(first.trace, "analytics", "Android_User_Registrate"));
  bool tokenStoredEncrypted = false;
  for (auto& r : first.trace)
    if (r.value("kind", "") == "prefs" && r.value("key", "") == "BearTokenInformation")
      tokenStoredEncrypted = r["value"] == "<encrypted>";
  EXPECT_TRUE(tokenStoredEncrypted);
  bool signInRequest = false, profileRequest = false;
  for (auto& r : first.trace) {
    if (r.value("kind", "") != "request" || r.value("status", 0) != 200) continue;
    const std::string url = r.value("url", "");
    signInRequest |= r.value("method", "") == "POST" && url.ends_with("/oauth/token");
    profileRequest |= r.value("method", "") == "GET" && url.ends_with("/api/users/current");
  }
  EXPECT_TRUE(signInRequest) << "the password grant appears as a request record";
  EXPECT_TRUE(profileRequest);
  ExpectNoSecrets(first.traceText, {"Zv3zdочка-42"});

  // The second start goes straight to the main view with the stored account.
  RunResult second = RunScript("until status Authorize\nuntil view Sunflower\nquit\n");
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_FALSE(Has(second.trace, "view", "Onboarding", "show"));
  EXPECT_FALSE(Has(second.trace, "view", "Registrate", "show"));
  EXPECT_FALSE(Has(second.trace, "status", "NonAuthorize"));
}

// The first view only routes: it leaves with the first screen it sends the user to, so its title
// never shows under that screen or a later one, and a sign-out still routes to the sign-up form.
TEST_F(CompanionEndToEnd, TheStartViewLeavesWithTheFirstScreenAndRoutingGoesOn) {
  StartServer();
  RunResult run = RunScript(R"(until view Onboarding
wait 0.5
dump
)" + std::string(e2e::kSignUp).substr(std::string("until view Onboarding\n").size()) +
                            R"(until view Sunflower
wait 0.5
dump
press Canvas/Sunflower/Logout
until view Registrate
wait 0.5
dump
quit
)");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(Has(run.trace, "view", "Start", "hide"));
  const std::vector<json> screens = e2e::All(run.trace, "screen");
  ASSERT_EQ(screens.size(), 3u);
  for (const json& screen : screens)
    for (const json& c : screen.at("controls"))
      EXPECT_NE(c.value("path", "").rfind("Canvas/Start/", 0), 0u) << c.value("path", "") << " shows under the screen";
}

TEST_F(CompanionEndToEnd, AScreenshotAfterOnboardingReadsAsTheGreeting) {
  StartServer();
  const fs::path shot = Folder() / "onboarding.png";
  RunResult r = RunScript("until view Onboarding\nwait 0.5\nscreenshot " + shot.string() + "\nquit\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(PngSize(shot), std::make_pair(1080, 1920));

  // The host's screen size is the screenshot's; a folder that cannot be written fails the line.
  const fs::path small = Folder() / "small.png";
  RunResult sized = RunScript("until scene Main\nscreenshot " + small.string() + "\nquit\n", "--screen 540x960");
  ASSERT_EQ(sized.code, 0) << sized.err;
  EXPECT_EQ(PngSize(small), std::make_pair(540, 960));
  RunResult bad = RunScript("until scene Main\nscreenshot /proc/none/x.png\nquit\n");
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("line 2: screenshot /proc/none/x.png: cannot write"), std::string::npos) << bad.err;

  if (std::system("command -v tesseract >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "tesseract is not installed: the greeting is not read back from the screenshot";
  const fs::path text = Folder() / "ocr.txt";
  ASSERT_EQ(std::system(("tesseract " + Quote(shot) + " - -l rus >" + Quote(text) + " 2>/dev/null").c_str()), 0);
  EXPECT_NE(ReadAll(text).find("Добро пожаловать!"), std::string::npos) << ReadAll(text);
}

TEST_F(CompanionEndToEnd, TheDesktopWindowSignsUpAFreshInstallOnAVirtualDisplay) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb): the desktop window is not tried";
  StartServer();
  const fs::path shot = Folder() / "main.png";
  // The buttons are tapped through the pointer at their rects in the window's layout, as soon as
  // their view begins to show.
  const std::string script = R"(
until view Onboarding
tap Canvas/Onboarding/Next
until view Registrate
type Canvas/Registrate/Username ivan_petrov
type Canvas/Registrate/Email ivan.petrov@mail.ru
type Canvas/Registrate/Password Zv3zdочка-42
tap Canvas/Registrate/SignUp
until event RegistrationSuccess
until view Sunflower
screenshot )" + shot.string() +
                             "\nquit\n";
  // A plain time-out: xvfb-run stops its display server when it is asked to end. Leak checking
  // (sanitizer builds) is off for the window alone: the system libraries SDL loads for a display
  // (D-Bus, the X client, unloaded again at exit) leave allocations it cannot attribute; the
  // headless runs check the host's own code.
  RunResult r = RunScriptWith(script, {.env = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1",
                                       .launcher = "timeout 90 xvfb-run -a",
                                       .exe = e2e::kDesktopExe});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(Has(r.trace, "view", "Sunflower", "show"));
  EXPECT_EQ(PngSize(shot), std::make_pair(1080, 1920));
}

TEST_F(CompanionEndToEnd, AnOfflineStartShowsThePopupAndFinishesOnceOnline) {
  StartServer();
  RunResult r = RunScript(R"(
offline                 # before the first frame
until popup TextOkeyPopup
wait 0.5
online
press PopupCanvas/TextOkeyPopup/Container/Buttons/OK
until scene Main
until view Onboarding
)");
  ASSERT_EQ(r.code, 0) << r.err;
  const json* popup = Find(r.trace, "popup", "TextOkeyPopup", "show");
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ((*popup)["title"], "Устройство не подключено к интернету");
  EXPECT_EQ((*popup)["message"], "Обновить соединение");
  // Nothing of the content was asked for while offline: the main scene came after the popup.
  const json* main = Find(r.trace, "scene", "Main", "load");
  ASSERT_NE(main, nullptr);
  EXPECT_GT((*main)["frame"].get<int64_t>(), (*popup)["frame"].get<int64_t>());
}

TEST_F(CompanionEndToEnd, APublishedNewerVersionShowsUpdateApp) {
  StartServer([](devserver::ServerOptions& o) { o.androidVersion = "9.0.0"; });
  // Both waits look at everything since the start; after `back` only new records count.
  RunResult r = RunScript("until view Onboarding\nuntil popup UpdateApp\nback\nuntil popup UpdateApp 2\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const json* shown = Find(r.trace, "popup", "UpdateApp", "show");
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE((*shown)["title"].is_null() && (*shown)["message"].is_null()) << "its texts are the template's";
  EXPECT_TRUE(Has(r.trace, "popup", "UpdateApp", "hide")) << "the settings check's popup closes with the back button";
}

// A seeded run steps exactly 1/fps of game time per frame, however long a frame takes for real.
TEST_F(CompanionEndToEnd, ASeededRunStepsAFixedFrameTime) {
  StartServer();
  const RunResult run = RunScript("until scene Main\nwait 0.25\nevent AfterTheWait\nquit\n", "--seed 7");
  ASSERT_EQ(run.code, 0) << run.err;
  const auto& records = run.trace;
  ASSERT_GT(records.size(), 3u);
  for (const auto& r : records) {
    const int64_t frame = r["frame"].get<int64_t>();
    EXPECT_DOUBLE_EQ(r["time"].get<double>(), static_cast<double>(std::max<int64_t>(frame - 1, 0)) / 120) << r.dump();
  }
  // The wait counted frames of game time: 0.25 s at 120 frames per second.
  const json* main = Find(records, "scene", "Main", "load");
  const json* after = Find(records, "event", "AfterTheWait");
  ASSERT_TRUE(main && after);
  const int64_t frames = (*after)["frame"].get<int64_t>() - (*main)["frame"].get<int64_t>();
  EXPECT_GE(frames, 30);
  EXPECT_LE(frames, 32);
}

TEST_F(CompanionEndToEnd, AFailedWaitEndsTheScenarioWithItsLine) {
  StartServer();
  RunResult r =
      RunScript("until scene Main\n# the main view is never called this\nuntil view Nowhere 0.5\nevent Never\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("line 3: until view Nowhere 0.5"), std::string::npos) << r.err;
  EXPECT_FALSE(Has(r.trace, "event", "Never")) << "nothing after the failed line runs";

  RunResult bad = RunScript("until scene Main\njump 3\n");
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("line 2: jump 3: unknown command"), std::string::npos) << bad.err;
  EXPECT_TRUE(bad.trace.empty()) << "a scenario that does not parse does not start";

  // Lines after a quit never run: the scenario did not reach its end.
  RunResult quit = RunScript("until scene Main\nquit\nuntil view Onboarding\n");
  EXPECT_EQ(quit.code, 1);
  EXPECT_NE(quit.err.find("line 3: until view Onboarding"), std::string::npos) << quit.err;
}

// Recovery needs the pin the server mails, so the test drives an interactive session and types
// the pin once it is in the outbox.
TEST_F(CompanionEndToEnd, PasswordRecoveryWithThePinFromTheOutbox) {
  StartServer();
  ASSERT_EQ(RunScript(kSignUp).code, 0);

  auto session = StartSession();
  ASSERT_TRUE(session->started());
  session->Send(
      "until view Sunflower\npress Canvas/Sunflower/Logout\nuntil view Registrate\n"
      "press Canvas/Registrate/ToLogin\npress Canvas/Login/Forgot\n"
      "type Canvas/RequireRestorePassword/Email ivan.petrov@mail.ru\npress Canvas/RequireRestorePassword/Send\n");
  ASSERT_TRUE(session->WaitFor("event", "RequireRestoreSuccess"));
  const std::string pin = OutboxPin();
  ASSERT_EQ(pin.size(), 6u);
  session->Send("type Canvas/ConfirmRestorePassword/Pin " + pin + "\npress Canvas/ConfirmRestorePassword/Confirm\n");
  ASSERT_TRUE(session->WaitFor("event", "ConfirmRestore"));
  session->Send(
      "type Canvas/RestorePassword/Password Nov0e-parol\ntype Canvas/RestorePassword/PasswordConfirm Nov0e-parol\n"
      "press Canvas/RestorePassword/Save\n");
  ASSERT_TRUE(session->WaitFor("event", "RestoreSuc"));
  session->Send(
      "type Canvas/Login/Username ivan_petrov\ntype Canvas/Login/Password Nov0e-parol\npress Canvas/Login/SignIn\n");
  EXPECT_TRUE(session->WaitFor("event", "LoginSuccess"));
  EXPECT_TRUE(session->WaitFor("status", "Authorize"));
  session->Send("quit\n");
  EXPECT_EQ(session->Close(), 0) << session->Err();

  const std::string text = session->TraceText();
  ExpectNoSecrets(text, {"Zv3zdочка-42", "Nov0e-parol"});
  EXPECT_EQ(text.find("\"" + pin + "\""), std::string::npos) << "the pin appears in the trace";
}

// Starts that cannot work stop at once with one line naming the cause, before any frame.
TEST_F(CompanionEndToEnd, BadStartsStopWithOneLine) {
  StartServer();
  fs::create_directories(Folder() / "empty-content");
  std::ofstream(Folder() / "not-a-ca.pem") << "-----BEGIN CERTIFICATE-----\nnot base64\n-----END CERTIFICATE-----\n";
  json badCa = Config();
  badCa["ca_file"] = (Folder() / "not-a-ca.pem").string();
  std::ofstream(Folder() / "bad-ca.json") << badCa.dump();
  std::ofstream(Folder() / "quit.txt") << "quit\n";

  struct Case {
    std::string name, prefix, arguments, message;
  };
  const std::string app = Quote(Folder() / "app.json");
  const std::vector<Case> cases = {
      {"missing content folder", "", "--config " + app + " --content " + Quote(Folder() / "no-such-folder"),
       "companion: the content folder " + (Folder() / "no-such-folder").string() + " does not exist"},
      {"content folder without content", "", "--config " + app + " --content " + Quote(Folder() / "empty-content"),
       "companion: the content folder " + (Folder() / "empty-content").string() +
           " holds neither popups.json nor navigation.json"},
      {"CA file without a certificate", "", "--config " + Quote(Folder() / "bad-ca.json"),
       "companion: ca_file " + (Folder() / "not-a-ca.pem").string() + " holds no PEM certificate"},
      {"negative --fps", "", "--config " + app + " --fps -5",
       "companion: --fps: frames per second must be 0 or more, not -5"},
      {"negative COMPANION_FPS", "COMPANION_FPS=-5 ", "--config " + app,
       "companion: --fps: frames per second must be 0 or more, not -5"},
      {"unknown option", "", "--config " + app + " --fsp 5", "companion: The following arguments were not expected: "},
  };
  for (const Case& c : cases) {
    const fs::path err = Folder() / "stderr-bad-start.txt";
    const std::string command = c.prefix + "timeout -s KILL 30 " + Quote(e2e::kCompanionExe) + " " + c.arguments +
                                " --data-dir " + Quote(DataDir()) + " --script " + Quote(Folder() / "quit.txt") +
                                " >/dev/null 2>" + Quote(err);
    EXPECT_EQ(e2e::Shell(command), 2) << c.name;
    const std::string text = ReadAll(err);
    EXPECT_EQ(text.find(c.message), 0u) << c.name << ": " << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << c.name << ": " << text;
  }
  EXPECT_FALSE(fs::exists(DataDir() / "companion.log")) << "nothing of the run started";
}

// Piped lines act as typed ones: the numbers of the last printed screen name its controls.
TEST_F(CompanionEndToEnd, NumbersOfTheShownScreenPressItsButtons) {
  StartServer();
  auto session = StartSession();
  ASSERT_TRUE(session->started());
  ASSERT_TRUE(session->WaitForOutput("1) [Начать]   Canvas/Onboarding/Next")) << session->Output();
  session->Send("press 1\n");
  ASSERT_TRUE(session->WaitForOutput("=== Main/Registrate ===")) << session->Output();
  EXPECT_TRUE(Has(session->Trace(), "view", "Registrate", "show"));
  ASSERT_TRUE(session->WaitForOutput("8) [У меня уже есть аккаунт]   Canvas/Registrate/ToLogin")) << session->Output();
  session->Send("press 1\npress 99\ntype 8 text\npress 8\n");
  EXPECT_TRUE(e2e::WaitUntil([&] { return session->TraceText().find("\"Login\"") != std::string::npos; }))
      << session->Output();
  session->Send("quit\n");
  EXPECT_EQ(session->Close(), 0) << session->Err();
  const std::string text = session->Output();
  for (const char* error : {"! control 1 is an input field: type 1 TEXT", "! no control number 99 on the screen",
                            "! control 8 is not an input field"})
    EXPECT_NE(text.find(error), std::string::npos) << error;
}

// The texts a control showed in the `screen` records of `dump`, in order, repeats left out.
std::vector<std::string> DumpedTexts(const std::vector<json>& trace, const std::string& path) {
  std::vector<std::string> texts;
  for (auto& r : trace) {
    if (r.value("kind", "") != "screen") continue;
    for (auto& control : r["controls"])
      if (control.value("path", "") == path && control.contains("text") &&
          (texts.empty() || texts.back() != control["text"].get<std::string>()))
        texts.push_back(control["text"]);
  }
  return texts;
}

TEST_F(CompanionEndToEnd, AFreshStartOnASlowLineShowsTheDownloadInMegabytes) {
  StartServer();
  devserver::FaultConfig slow;
  slow.bandwidthBytesPerSecond = 700000;
  slow.bandwidthPathPrefix = "/storage/addressables/Android/";
  Server().SetFaults(slow);
  RunResult r = RunScript(R"(
expect мб из 2.00мб
dump
wait 0.4
dump
wait 0.4
dump
wait 0.4
dump
until scene Main 40
dump
quit
)");
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<std::string> progress;
  for (auto& t : DumpedTexts(r.trace, "Canvas/Loading/ProgressText"))
    if (t.find("мб из 2.00мб") != std::string::npos) progress.push_back(t);
  EXPECT_GE(progress.size(), 3u) << "the text moves while the bytes come";
  const json* screen = nullptr;
  for (auto& rec : r.trace)
    if (rec.value("kind", "") == "screen") screen = &rec;
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ((*screen)["width"], 1080);
  EXPECT_EQ((*screen)["height"], 1920);
  // The progress bar's fill amount is part of the dump.
  bool bar = false;
  for (auto& rec : r.trace)
    if (rec.value("kind", "") == "screen")
      for (auto& control : rec["controls"])
        bar |= control.value("path", "") == "Canvas/Loading/Progress" && control.value("type", "") == "Image" &&
               control.value("value", -1.0) > 0 && control.value("value", 2.0) < 1;
  EXPECT_TRUE(bar);
}

TEST_F(CompanionEndToEnd, ACorruptedBundleIsRefusedAndTheRetryOpensTheFirstScene) {
  StartServer();
  // The first answer for the first scene's bundle comes cut; the next ones whole.
  devserver::FaultConfig cut;
  cut.unparsableNext = 1;
  cut.pathPrefix = "/storage/addressables/Android/main";
  Server().SetFaults(cut);
  RunResult r = RunScript(R"(
until popup TextOkeyPopup 30
expect Не удалось загрузить ресурсы
dump
popup hide
until scene Main 30
quit
)");
  ASSERT_EQ(r.code, 0) << r.err;
  size_t popupAt = 0, mainAt = 0, bundleRequests = 0;
  for (size_t i = 0; i < r.trace.size(); ++i) {
    const json& rec = r.trace[i];
    if (!popupAt && rec.value("kind", "") == "popup" && rec.value("name", "") == "TextOkeyPopup") popupAt = i;
    if (!mainAt && rec.value("kind", "") == "scene" && rec.value("name", "") == "Main") mainAt = i;
    if (rec.value("kind", "") == "request" && rec.value("url", "").ends_with("/addressables/Android/main"))
      ++bundleRequests;
  }
  ASSERT_GT(popupAt, 0u);
  EXPECT_GT(mainAt, popupAt) << "nothing of the first scene before the refusal";
  EXPECT_EQ(bundleRequests, 2u) << "the refused download, then the retry";
  EXPECT_NE(r.traceText.find("Bundle main has"), std::string::npos) << "the size check refused it";
}

}  // namespace

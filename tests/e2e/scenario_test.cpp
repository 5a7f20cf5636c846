// Scenario scripts: what a line means, and how waiting for trace records holds the commands
// after it.
#include "hosts/companion/scenario.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "hosts/companion/trace.h"
#include "platform/engine/debug.h"
#include "runtime/devices/recording_analytics.h"
#include "tests/support/world/test_world.h"

namespace {

using companion::Command;
using companion::ParseLine;
using companion::ParseScenario;

// Comment and blank lines give no command but still count as lines: "wait" is the first command,
// yet its line is 3, so failures point at the script as written.
TEST(ScenarioParse, LinesCommentsAndTexts) {
  auto parsed = ParseScenario(
      "# a comment line\n"
      "\n"
      "   wait 0.5   # after a command\n"
      "type Canvas/Login/Password  p#ss  word  \n"
      "until status Authorize 3\n"
      "popup hide\n");
  ASSERT_TRUE(parsed.errors.empty()) << parsed.errors.front();
  ASSERT_EQ(parsed.commands.size(), 4u);
  EXPECT_EQ(parsed.commands[0].verb, "wait");
  EXPECT_EQ(parsed.commands[0].line, 3);
  // The text keeps its inner spaces and a "#" inside a word.
  EXPECT_EQ(parsed.commands[1].args, (std::vector<std::string>{"Canvas/Login/Password", "p#ss  word"}));
  EXPECT_EQ(parsed.commands[2].args, (std::vector<std::string>{"status", "Authorize", "3"}));
  // text holds the line without its line break, and the runner's failure messages quote it.
  EXPECT_EQ(parsed.commands[3].text, "popup hide");
  std::string error;
  // 2028 is a leap year, so February 29 is accepted; the table of invalid lines below has February
  // 30 refused.
  auto date = ParseLine("date 2028-02-29", 1, error);
  ASSERT_TRUE(date) << error;
  EXPECT_EQ(date->args, (std::vector<std::string>{"2028-02-29"}));
}

// Arguments stay strings after the check. The seconds of a drag are optional, so both the three-
// and the four-argument form parse, and its offsets may be negative, unlike the seconds of wait
// and hold.
TEST(ScenarioParse, PointerFingerAndKeyCommands) {
  auto parsed = ParseScenario(
      "tap Canvas/Menu/Tale\n"
      "hold Canvas/Capture 1.5\n"
      "drag Canvas/List 0 -300\n"
      "drag Canvas/List 0 -300 0.5\n"
      "touch 3 100 0 0.02\n"
      "key escape\n"
      "permission microphone deny\n");
  ASSERT_TRUE(parsed.errors.empty()) << parsed.errors.front();
  ASSERT_EQ(parsed.commands.size(), 7u);
  EXPECT_EQ(parsed.commands[6].args, (std::vector<std::string>{"microphone", "deny"}));
  EXPECT_EQ(parsed.commands[2].args, (std::vector<std::string>{"Canvas/List", "0", "-300"}));
  EXPECT_EQ(parsed.commands[4].args, (std::vector<std::string>{"3", "100", "0", "0.02"}));
}

TEST(ScenarioParse, InvalidLinesNameTheirLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"jump 3", "unknown command"},
      {"wait soon", "expected: wait SECONDS"},
      {"wait -1", "expected: wait SECONDS"},
      {"until screen Login", "unknown record kind screen"},
      {"until view", "expected: until KIND NAME [SECONDS]"},
      {"until view Login x", "not a number"},
      {"popup show", "expected: popup hide"},
      {"swipe left 3", "expected: swipe DX DY"},
      {"back now", "takes no arguments"},
      {"press", "expected one argument"},
      {"tap", "expected: tap PATH"},
      {"hold Canvas/Button", "expected: hold PATH SECONDS"},
      {"hold Canvas/Button -2", "expected: hold PATH SECONDS"},
      {"drag Canvas/List 0", "expected: drag PATH DX DY [SECONDS]"},
      {"drag Canvas/List 0 -300 soon", "expected: drag PATH DX DY [SECONDS]"},
      {"touch 2.5 100 0", "FINGERS is a whole number from 1 to 10"},
      {"touch 11 100 0", "FINGERS is a whole number from 1 to 10"},
      {"key", "expected: key NAME"},
      {"key Hyper", "unknown key Hyper"},
      {"permission camera", "expected: permission NAME grant|deny"},
      {"permission camera allow", "expected: permission NAME grant|deny"},
      {"permission gps grant", "unknown permission gps"},
      {"date", "expected: date YYYY-MM-DD"},
      {"date 2026-02-30", "expected: date YYYY-MM-DD"},
      {"date 24.12.2026", "expected: date YYYY-MM-DD"},
      {"expect", "expected: expect TEXT..."},
      {"dump now", "takes no arguments"},
      {"screenshot", "expected: screenshot FILE"},
      {"screenshot a.png b.png", "expected: screenshot FILE"},
  };
  for (auto& [line, why] : cases) {
    std::string error;
    auto c = ParseLine(line, 7, error);
    EXPECT_FALSE(c.has_value()) << line;
    EXPECT_NE(error.find("line 7: " + line + ": "), std::string::npos) << error;
    EXPECT_NE(error.find(why), std::string::npos) << line << " -> " << error;
  }
}

// Drives a ScenarioRunner without an application: Act stands in for the host that performs
// commands, the trace is what the waits read, and now is a clock the tests set by hand, so no test
// sleeps.
class ScenarioRun : public ::testing::Test {
 protected:
  // An empty result means success and other text is the failure reason. The command is noted
  // before the outcome is known, so a failed press is in acted too. An event also writes a record,
  // as a command that leaves a trace would.
  std::string Act(const Command& c) {
    acted.push_back(c.text);
    if (c.verb == "event") trace.Write("event", {{"name", c.args[0]}});
    if (c.verb == "press") return "no object at this path";
    return {};
  }
  // The callbacks capture the fixture, so later changes to now reach a runner that already exists,
  // and two runners in one test share acted and the trace.
  companion::ScenarioRunner Runner(const std::string& script) {
    companion::ScenarioRunner r(
        trace, [this](const Command& c) { return Act(c); }, [this] { return now; });
    auto parsed = ParseScenario(script);
    EXPECT_TRUE(parsed.errors.empty());
    r.Add(parsed.commands);
    return r;
  }

  testkit::TestWorld world;
  companion::Trace trace{""};
  std::vector<std::string> acted;
  double now = 0;
};

TEST_F(ScenarioRun, CommandsBeforeTheFirstWaitActAtOnceAndUntilHoldsTheRest) {
  auto runner = Runner("offline\nevent A\nuntil status Authorize 2\nevent B\n");
  // Advance returns true while the scenario is merely waiting; false is kept for a failure that
  // stops it.
  EXPECT_TRUE(runner.Advance());
  EXPECT_EQ(acted, (std::vector<std::string>{"offline", "event A"}));
  EXPECT_TRUE(runner.reachedWait());

  // One second is inside the two-second limit, so only the record's value decides whether the wait
  // ends.
  now = 1;
  trace.Write("status", {{"value", "NonAuthorize"}});
  EXPECT_TRUE(runner.Advance());
  EXPECT_EQ(acted.size(), 2u) << "a record of another value does not release the wait";

  trace.Write("status", {{"value", "Authorize"}});
  EXPECT_TRUE(runner.Advance());
  EXPECT_EQ(acted.back(), "event B");
  EXPECT_FALSE(runner.pending());
  runner.Abandon("the application quit before this command");
  EXPECT_FALSE(runner.failed()) << "a finished scenario has nothing left to abandon";

  // A run that ends during a wait fails on the waiting line.
  auto cut = Runner("event C\nwait 5\nevent D\n");
  // The clock stands still after event C, so the five-second wait is open when Abandon comes, and
  // the failure names that line rather than event D behind it.
  EXPECT_TRUE(cut.Advance());
  cut.Abandon("the application quit before this command");
  EXPECT_EQ(cut.failure(), "line 2: wait 5: the application quit before this command");
}

TEST_F(ScenarioRun, UntilSeesOnlyRecordsSinceTheLastActingCommand) {
  trace.Write("view", {{"name", "Login"}, {"action", "show"}});
  auto runner = Runner("until view Login\nevent Go\nuntil view Login 1\nevent After\n");
  EXPECT_TRUE(runner.Advance());  // the first wait sees the record from before
  EXPECT_EQ(acted, (std::vector<std::string>{"event Go"}));
  // The wait began at 0 with a limit of 1 second: at 0.5 it still holds, at 1.5 it has failed. The
  // Login record written before event Go no longer counts, because an acting command moves the
  // starting point.
  now = 0.5;
  EXPECT_TRUE(runner.Advance());
  now = 1.5;
  EXPECT_FALSE(runner.Advance());
  EXPECT_EQ(runner.failure(), "line 3: until view Login 1: no view record named \"Login\" appeared in time");
  EXPECT_EQ(acted.size(), 1u) << "nothing after the failed line runs";
}

// A wait reads each record once, yet the next wait still looks at every record since the last
// acting command, the ones the previous wait passed over among them.
TEST_F(ScenarioRun, ConsecutiveWaitsEachSeeEveryRecordSinceTheLastAction) {
  auto runner = Runner("event Go\nuntil view A\nuntil view B\nevent Done\n");
  EXPECT_TRUE(runner.Advance());
  // B arrives while the runner still waits for A, so the first wait reads past it. Once A comes, a
  // single Advance ends both waits and acts Done.
  trace.Write("view", {{"name", "B"}, {"action", "show"}});
  EXPECT_TRUE(runner.Advance());
  EXPECT_EQ(acted, (std::vector<std::string>{"event Go"}));
  trace.Write("view", {{"name", "A"}, {"action", "show"}});
  EXPECT_TRUE(runner.Advance());
  EXPECT_EQ(acted, (std::vector<std::string>{"event Go", "event Done"}));
}

TEST_F(ScenarioRun, ExpectHoldsUntilAShownTextContainsItsWholeTextOrFailsInFifteenSeconds) {
  std::string shown;
  std::vector<std::string> asked;
  auto runner = Runner("expect 1.50мб из  2.00мб\nevent Next\nexpect Нет такого\nevent Never\n");
  // The callback reads shown by reference, so the test changes the screen by assigning to it. It
  // has to be set before the first Advance, which already asks for the text.
  runner.textShown = [&](const std::string& text) {
    asked.push_back(text);
    return shown.find(text) != std::string::npos;
  };
  EXPECT_TRUE(runner.Advance());
  EXPECT_TRUE(acted.empty());
  EXPECT_EQ(asked.front(), "1.50мб из  2.00мб") << "the text keeps its inner spaces";
  shown = "Загружено 1.50мб из  2.00мб";
  now = 3;
  EXPECT_TRUE(runner.Advance());
  EXPECT_EQ(acted, std::vector<std::string>{"event Next"});
  // The second expect began at 3, when the first was met, so its limit runs from there and not
  // from the start of the script.
  now = 3 + companion::DefaultUntilSeconds + 0.1;
  EXPECT_FALSE(runner.Advance());
  EXPECT_EQ(runner.failure(), "line 3: expect Нет такого: no shown control's text contains \"Нет такого\" in time");
  EXPECT_EQ(acted.size(), 1u);
}

TEST_F(ScenarioRun, WaitCountsTimeAndAFailedActionStopsAScriptButNotASession) {
  auto runner = Runner("wait 2\npress Nowhere\nevent Later\n");
  EXPECT_TRUE(runner.Advance());
  now = 1.9;
  EXPECT_TRUE(runner.Advance());
  EXPECT_TRUE(acted.empty());
  // The limit is inclusive: 1.9 still waits, 2.0 ends it. The press then runs in the same Advance,
  // and its failure is what makes the call return false.
  now = 2.0;
  EXPECT_FALSE(runner.Advance());
  EXPECT_EQ(runner.failure(), "line 2: press Nowhere: no object at this path");

  std::vector<std::string> reported;
  auto session = Runner("press Nowhere\nevent Later\n");
  // With stopOnFailure off, a failure goes to onFailure and the next command still runs, so
  // Advance stays true.
  session.stopOnFailure = false;
  session.onFailure = [&](const std::string& why) { reported.push_back(why); };
  EXPECT_TRUE(session.Advance());
  EXPECT_EQ(reported.size(), 1u);
  EXPECT_EQ(acted.back(), "event Later");
}

TEST(TraceRecords, LogLinesFromOtherThreadsAreRecordedOnTheMainThread) {
  testkit::TestWorld world;
  runtime::RecordingAnalytics analytics;
  companion::Trace trace("");
  trace.Attach(world.world(), analytics);
  auto has = [&] {
    for (auto& r : trace.records())
      if (r.value("kind", "") == "log" && r.value("text", "") == "from a worker") return true;
    return false;
  };
  // Joining first means the line has certainly been logged before the check, so its absence from
  // the records is no matter of timing. The world's next step brings it in.
  std::thread([] { engine::Debug::Log("from a worker"); }).join();
  EXPECT_FALSE(has()) << "a worker thread appended to the records the scenario reads on the main thread";
  world.Step();
  EXPECT_TRUE(has());
  trace.Detach();
}

TEST(TraceRecords, TemplateSceneSwitchesAreSceneRecordsMarkedAsTemplates) {
  testkit::TestWorld world;
  runtime::RecordingAnalytics analytics;
  companion::Trace trace("");
  trace.Attach(world.world(), analytics);
  world.LoadEmptyScene("Main");
  engine::SceneManager::NotifyTemplateScene("Posters", "activate");
  // These point into the trace's own records, so nothing may be written to the trace between the
  // loop and the last check.
  const nlohmann::json* engineScene = nullptr;
  const nlohmann::json* templateScene = nullptr;
  for (auto& r : trace.records()) {
    if (r.value("kind", "") != "scene") continue;
    if (r.value("name", "") == "Main") engineScene = &r;
    if (r.value("name", "") == "Posters") templateScene = &r;
  }
  ASSERT_TRUE(engineScene && templateScene);
  // An engine scene has no "template" key at all, so readers should ask with a default of false.
  EXPECT_FALSE(engineScene->contains("template"));
  EXPECT_EQ(templateScene->value("action", ""), "activate");
  EXPECT_EQ(templateScene->value("template", false), true);
  trace.Detach();
}

}  // namespace

/*
 * These tests cover actions held back until the device is online. Adding one while offline starts
 * a waiting loop that runs the list when the network returns; an empty list or a quit ends that
 * loop. Time moves only as the fixture steps frames, and the actions leave letters in a local
 * vector that is checked afterwards.
 */
#include "app/network/internet_connection.h"

#include <gtest/gtest.h>

#include "platform/engine/application.h"
#include "runtime/core/application_state.h"
#include "tests/app/network/net_test_kit.h"

using TesmarGroup::Utiles::InternetConnection;

namespace {

class InternetConnectionTest : public nettest::NetFixture {};

// RecordA is a plain function and cannot capture, so it reaches the test's local vector through
// this pointer. A test that adds RecordA sets it first and clears it before the vector goes away.
std::vector<std::string>* g_runs = nullptr;
void RecordA() { g_runs->push_back("A"); }

TEST_F(InternetConnectionTest, WaitingActionsRunInOrderOnceWhenOnline) {
  std::vector<std::string> runs;
  g_runs = &runs;
  tw.SetOnline(false);
  InternetConnection::OnConnectToInternet += &RecordA;
  // The throwing action stands between A and B, so B in the result shows that a failure is logged
  // and does not stop the later actions.
  InternetConnection::OnConnectToInternet += [&] { throw std::runtime_error("action failed"); };
  InternetConnection::OnConnectToInternet += [&] { runs.push_back("B"); };
  EXPECT_TRUE(InternetConnection::IsWaiting());
  RunFor(7);
  EXPECT_TRUE(runs.empty());
  EXPECT_TRUE(LogContains("waiting"));
  tw.SetOnline(true);
  RunFor(3.5);
  EXPECT_EQ(runs, (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(LogContains("action failed"));
  EXPECT_FALSE(InternetConnection::IsWaiting());
  EXPECT_EQ(InternetConnection::ActionCount(), 0u);
  RunFor(4);
  EXPECT_EQ(runs.size(), 2u);

  // Online, an action runs during the addition.
  InternetConnection::OnConnectToInternet += [&] { runs.push_back("C"); };
  EXPECT_EQ(runs.back(), "C");
  EXPECT_EQ(InternetConnection::ActionCount(), 0u);
  g_runs = nullptr;
}

TEST_F(InternetConnectionTest, RemovedActionsDoNotRunAndQuitCancelsTheLoop) {
  std::vector<std::string> runs;
  g_runs = &runs;
  tw.SetOnline(false);
  InternetConnection::OnConnectToInternet += &RecordA;
  InternetConnection::OnConnectToInternet -= &RecordA;
  RunFor(3.5);
  EXPECT_FALSE(InternetConnection::IsWaiting()) << "an empty list ends the loop";

  InternetConnection::OnConnectToInternet += &RecordA;
  tw.world().RunQuit();
  RunFor(3.5);
  EXPECT_FALSE(InternetConnection::IsWaiting());
  // Going online after the quit would let a surviving loop run A, so the empty vector shows that
  // the loop is gone.
  tw.SetOnline(true);
  RunFor(3.5);
  EXPECT_TRUE(runs.empty()) << "actions of a cancelled loop never run";
  g_runs = nullptr;
}

TEST_F(InternetConnectionTest, OfflinePopupVariant) {
  EXPECT_TRUE(InternetConnection::IsNetworkAvailableWithPopup());
  tw.SetOnline(false);
  EXPECT_FALSE(InternetConnection::IsNetworkAvailable());
  EXPECT_FALSE(InternetConnection::IsNetworkAvailableWithPopup());
  Run([&] { return !popups.empty(); }, 10);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0], "TextOkeyPopup|Устройство не подключено к интернету|Обновить соединение");
}

}  // namespace

// The shared sign-up scenario that screen tests start from: it must leave a signed-in account
// with the main view shown, and a second run must start signed in.
#include <gtest/gtest.h>

#include "e2e/companion_run.h"

namespace {

class SignUpKit : public e2e::CompanionRun {};

TEST_F(SignUpKit, LeavesASignedInAccountThatTheNextRunRestores) {
  StartServer();
  const e2e::RunResult first = RunScript(std::string(e2e::kSignUp) + "until view Sunflower\nquit\n");
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_TRUE(e2e::Has(first.trace, "status", "Authorize"));
  EXPECT_EQ(e2e::Requests(first.trace, "/api/users/current").empty(), false);

  const e2e::RunResult second = RunScript("until status Authorize\nuntil view Sunflower\nquit\n");
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_FALSE(e2e::Has(second.trace, "view", "Registrate", "show"));
}

}  // namespace

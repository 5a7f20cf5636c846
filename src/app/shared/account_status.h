#pragma once
// The account's sign-in state. Views treat Authorize and NonConfirmedAuthorize as signed in;
// the request layer sends the bearer token only in Authorize.

enum class AccountStatus : int {
  None = 0,
  NonAuthorize = 1,
  Authorize = 2,
  NonConfirmedAuthorize = 3,
  Onboarding = 4,
};

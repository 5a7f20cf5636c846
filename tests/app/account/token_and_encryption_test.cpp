/*
 * Checks how a bearer token is encrypted, stored and renewed. BearerToken saves its JSON through
 * PlayerPrefsEncrypter with the user's name as the salt, so the cipher's exact output is fixed
 * first and the stored token is tested on top of it. The last test scripts the token endpoint and
 * counts requests, popups and results to show which answers are tried again and which end the
 * refresh.
 */
#include <gtest/gtest.h>

#include "app/network/bearer_token.h"
#include "tests/app/account/account_test_kit.h"

using namespace TesmarGroup::Network;
using accounttest::AccountFixture;
using Encrypter = TesmarGroup::Utiles::PlayerPrefsEncrypter;

namespace {

class TokenTest : public AccountFixture {};

TEST_F(TokenTest, EncryptionKeepsTheStoredFormat) {
  // Cipher texts made with the openssl command line from the same pass phrase, salt and IV:
  // key = SHA-256(SHA-256(pass phrase || salt)), AES-256-CBC, PKCS #7, Base64.
  const std::string plain = "Привет, {\"a\":1}";
  // The plain text is 21 bytes in UTF-8 (12 for the Cyrillic word, 9 for the rest). Padding takes
  // it to 32, which Base64 writes as 44 characters. A change in key derivation, IV or padding
  // alters this text and would leave values already stored unreadable.
  EXPECT_EQ(Encrypter::Encrypt(plain, accounttest::kSalt), "JWwWnTAr1Zkd73IOiSS6mtN1eISSCdkNiP/yItJsqCg=");
  EXPECT_EQ(Encrypter::Encrypt(plain, "ivan"), "Hh3Te5kE6OJCUUmymVvNoYbi3hqDQj/wCk7a5yrpGJw=");
  EXPECT_EQ(Encrypter::Encrypt(plain, "ivan"), Encrypter::Encrypt(plain, "ivan"));
  EXPECT_EQ(Encrypter::Decrypt(Encrypter::Encrypt(plain, "ivan"), "ivan"), plain);
  // Empty text still gets a full padding block, so it has a cipher text of its own and comes back
  // as empty rather than as an error.
  EXPECT_EQ(Encrypter::Decrypt(Encrypter::Encrypt("", "ivan"), "ivan"), "");

  // Another salt cannot read it back; damaged text is refused rather than returned.
  EXPECT_THROW(Encrypter::Decrypt("Hh3Te5kE6OJCUUmymVvNoYbi3hqDQj/wCk7a5yrpGJw=", "petr"), std::runtime_error);
  EXPECT_THROW(Encrypter::Decrypt("not base64!", "ivan"), std::runtime_error);

  // Stored values are the cipher text, saved at once.
  Encrypter::SetString("k", plain, "ivan");
  // Reads the raw preference, past the encrypter, to show that the plain text is not what gets
  // stored.
  EXPECT_EQ(engine::PlayerPrefs::GetString("k"), "Hh3Te5kE6OJCUUmymVvNoYbi3hqDQj/wCk7a5yrpGJw=");
  EXPECT_EQ(Encrypter::GetString("k", "ivan"), plain);

  // Without the build settings nothing is encrypted with a made-up key.
  Encrypter::passPhrase.clear();
  // Comes last because the checks above need the pass phrase.
  EXPECT_THROW(Encrypter::Encrypt(plain, "ivan"), std::runtime_error);
}

TEST_F(TokenTest, StoredTokenRoundTripAndFailures) {
  // Absent: empty, whatever the name.
  EXPECT_FALSE(BearerToken::GetBearerTokenFromCache("ivan").has_value());

  BearerToken("acc", "Bearer", 3600, "ref").SaveInformation("ivan");
  // The comparison is on the exact text, so renaming or reordering a field fails here.
  EXPECT_EQ(Encrypter::GetString(BearerToken::Key, "ivan"),
            R"({"Access_token":"acc","Token_type":"Bearer","Expires_in":3600,"Refresh_token":"ref"})");
  auto token = BearerToken::GetBearerTokenFromCache("ivan");
  ASSERT_TRUE(token.has_value());
  EXPECT_EQ(token->Access_token(), "acc");
  EXPECT_EQ(token->Refresh_token(), "ref");
  EXPECT_EQ(token->Expires_in(), 3600);

  // Another user's name does not decrypt it; a stored text that is no token fails too.
  EXPECT_THROW(BearerToken::GetBearerTokenFromCache("petr"), std::runtime_error);
  // Encrypted with the right name, so decryption succeeds and the failure comes from the content:
  // valid JSON, but an array instead of an object.
  Encrypter::SetString(BearerToken::Key, "[1,2]", "ivan");
  EXPECT_THROW(BearerToken::GetBearerTokenFromCache("ivan"), std::runtime_error);

  // Takes no name: users share one key, and the name only serves as the salt.
  BearerToken::DeleteInformation();
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(BearerToken::Key));
}

TEST_F(TokenTest, RefreshRetriesUpToThreeTimes) {
  using testkit::ScriptedResponse;
  struct Case {
    const char* name;
    // May hold fewer answers than attempts: "500 three times" scripts a single 500 and expects
    // three requests. The 401 row works the other way round, as its second answer is a good token
    // that a wrong retry would pick up.
    std::vector<ScriptedResponse> answers;
    bool record;
    size_t attempts;
    bool popup;
  } cases[] = {
      {"500, 500, 200",
       {{.status = 500}, {.status = 500}, {.status = 200, .body = accounttest::TokenJson("a3", "r3")}},
       true,
       3,
       false},
      {"200 unreadable, then 200",
       {{.status = 200, .body = "<html>"}, {.status = 200, .body = accounttest::TokenJson("a2", "r2")}},
       true,
       2,
       false},
      {"500 three times", {{.status = 500}}, false, 3, true},
      {"401", {{.status = 401}, {.status = 200, .body = accounttest::TokenJson("never", "never")}}, false, 1, false},
      {"400 invalid_grant",
       {{.status = 400, .body = R"({"error":"invalid_grant"})"}, {.status = 200, .body = "{}"}},
       false,
       1,
       false},
      {"400 other", {{.status = 400, .body = R"({"error":"invalid_request"})"}}, false, 3, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    popups.clear();
    // Recorded requests pile up over the rows, so a row is judged by the difference.
    const size_t before = RequestsTo("POST", "/oauth/token").size();
    Script("POST", "/oauth/token", c.answers);
    auto task = BearerToken::RefreshToken("my-refresh");
    std::optional<BearerToken> result = Await(task);
    auto sent = RequestsTo("POST", "/oauth/token");
    EXPECT_EQ(sent.size() - before, c.attempts);
    EXPECT_EQ(result.has_value(), c.record);
    // Just two rows expect a record, and the first character of the name tells them apart: "500,
    // 500, 200" ends with a3, "200 unreadable, then 200" with a2.
    if (c.record) { EXPECT_EQ(result->Access_token(), c.name[0] == '5' ? "a3" : "a2"); }
    // Gives a popup time to appear, also in the rows that must not show one.
    RunFor(0.2);
    EXPECT_EQ(PopupCount("TextOkeyPopup|Ошибка|Неудалось восстановить прошлую сессию, попробовать ещё раз"),
              c.popup ? 1u : 0u);
    if (c.popup) {
      // Closing the popup (with the back button) starts the account's refresh again.
      const int refreshes = account.refreshes;
      EXPECT_TRUE(ui::Input::BackButton());
      EXPECT_TRUE(Run([&] { return account.refreshes == refreshes + 1; }));
    }
    // Looks at the row's last request, so after retries it proves that the form is still sent
    // complete.
    EXPECT_EQ(nettest::DecodeForm(sent.back().body),
              (std::vector<std::pair<std::string, std::string>>{{"grant_type", "refresh_token"},
                                                                {"client_id", nettest::kClientId},
                                                                {"client_secret", nettest::kClientSecret},
                                                                {"refresh_token", "my-refresh"}}));
  }
  EXPECT_TRUE(LogContains("Refresh token success"));
}

}  // namespace

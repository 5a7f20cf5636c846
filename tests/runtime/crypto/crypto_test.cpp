/*
 * Checks hashing, Base64, AES-256-CBC and key derivation against fixed known answers, and checks
 * by round trip that the reverse operations undo the forward ones. Inputs go in as raw bytes and
 * come back as hex, encoded text or bytes for comparison. The tests devoted to AES share one key,
 * initialisation vector and message, which they copy before altering. Results that can fail are
 * tested with Ok() before use, or taken with Value() where the input is expected to work. The last
 * test chains derivation, encryption and Base64, then walks the chain back.
 */
#include "platform/crypto.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes two digits per byte, so "0f10" becomes 0x0f, 0x10. The bound i + 1 drops a lone last
// digit, and empty text gives no bytes. std::stoi throws on a pair such as "zz"; for the constants
// below that would happen before any test runs.
crypto::Bytes FromHex(std::string_view hex) {
  crypto::Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

std::string Hex(const crypto::Bytes& bytes) { return crypto::ToHex(bytes); }

TEST(Crypto, Sha256PublishedVectors) {
  EXPECT_EQ(Hex(crypto::Sha256(crypto::AsBytes("abc"))),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Hex(crypto::Sha256(crypto::AsBytes(""))),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Crypto, Md5VectorsOfRfc1321AndHashText) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, digest] : cases) EXPECT_EQ(crypto::HashText(text), digest) << text;
  EXPECT_EQ(crypto::HashText("Привет"), "8a669e9418750c81ab90ae159a8ec410");  // UTF-8 bytes
}

TEST(Crypto, Base64VectorsOfRfc4648) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(crypto::Base64Encode(crypto::AsBytes(plain)), encoded);
    auto decoded = crypto::Base64Decode(encoded);
    ASSERT_TRUE(decoded.Ok()) << encoded << ": " << decoded.Error();
    EXPECT_EQ(crypto::ToText(*decoded), plain);
  }
  // Covers every byte value, including zero and those above 0x7F that plain text would miss. 256
  // is 85 groups of three plus one byte, so the padded ending is exercised too.
  crypto::Bytes all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(crypto::Base64Decode(crypto::Base64Encode(all)).Value(), all);
}

TEST(Crypto, Base64RejectsInvalidText) {
  // The cases break different rules: missing or excess padding, data after padding, white space,
  // the URL alphabet's - and _, padding inside a group, and a non-ASCII letter.
  for (const char* bad : {"Zg=", "Zg", "Z===", "====", "Zg==Zg==", "Zm9v\n", "Zm 9", "Zm9-", "Zm9_", "Zm=v", "é"})
    EXPECT_FALSE(crypto::Base64Decode(bad).Ok()) << bad;
}

const auto kNistKey = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const auto kNistIv = FromHex("000102030405060708090a0b0c0d0e0f");
const auto kNistPlain = FromHex(
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
const std::string kNistCipherHex =
    "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
    "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b";

TEST(Crypto, Aes256CbcNistVectorsWithPadding) {
  // The message is 64 bytes, exactly four blocks, so padding adds a fifth: 64 + 16 = 80.
  auto cipher = crypto::Aes256CbcEncrypt(kNistKey, kNistIv, kNistPlain);
  ASSERT_TRUE(cipher.Ok()) << cipher.Error();
  // Whole blocks of input get one more block of padding after the published ones.
  ASSERT_EQ(cipher->size(), 80u);
  // In CBC a block depends on the blocks before it, not after, so the added padding leaves the
  // first 64 bytes equal to the published ones.
  EXPECT_EQ(Hex(crypto::Bytes(cipher->begin(), cipher->begin() + 64)), kNistCipherHex);
  auto plain = crypto::Aes256CbcDecrypt(kNistKey, kNistIv, *cipher);
  ASSERT_TRUE(plain.Ok()) << plain.Error();
  EXPECT_EQ(*plain, kNistPlain);
  // The published cipher text alone ends in a block whose plain text is not valid padding.
  EXPECT_FALSE(crypto::Aes256CbcDecrypt(kNistKey, kNistIv, FromHex(kNistCipherHex)).Ok());
}

TEST(Crypto, AesPaddingLengthsRoundTrip) {
  for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 100u}) {
    crypto::Bytes plain(length, 0x5A);
    auto cipher = crypto::Aes256CbcEncrypt(kNistKey, kNistIv, plain);
    ASSERT_TRUE(cipher.Ok());
    // Padding is at least one byte: 15 bytes give 16, 16 give 32, 100 give 112, and empty input
    // still gives one block.
    EXPECT_EQ(cipher->size(), (length / 16 + 1) * 16) << length;
    auto back = crypto::Aes256CbcDecrypt(kNistKey, kNistIv, *cipher);
    ASSERT_TRUE(back.Ok()) << length;
    EXPECT_EQ(*back, plain);
  }
}

TEST(Crypto, AesFailuresAreValues) {
  auto cipher = crypto::Aes256CbcEncrypt(kNistKey, kNistIv, crypto::AsBytes("{\"Username\":\"masha\"}"));
  ASSERT_TRUE(cipher.Ok());
  crypto::Bytes wrongKey = kNistKey;
  // A wrong key shows up as bad padding, which random bytes can match by chance. Key, vector and
  // text are fixed, so the outcome repeats; recheck it when changing one of them.
  wrongKey[0] ^= 1;
  EXPECT_FALSE(crypto::Aes256CbcDecrypt(wrongKey, kNistIv, *cipher).Ok());
  crypto::Bytes damaged = *cipher;
  damaged.back() ^= 0x80;
  EXPECT_FALSE(crypto::Aes256CbcDecrypt(kNistKey, kNistIv, damaged).Ok());
  // The 20-byte text encrypts to 32 bytes; 31 is no longer a whole number of blocks.
  crypto::Bytes truncated(cipher->begin(), cipher->end() - 1);
  EXPECT_FALSE(crypto::Aes256CbcDecrypt(kNistKey, kNistIv, truncated).Ok());
  EXPECT_FALSE(crypto::Aes256CbcDecrypt(kNistKey, kNistIv, crypto::Bytes{}).Ok());
  EXPECT_FALSE(crypto::Aes256CbcEncrypt(crypto::Bytes(31), kNistIv, *cipher).Ok());
  EXPECT_FALSE(crypto::Aes256CbcEncrypt(kNistKey, crypto::Bytes(15), *cipher).Ok());
}

TEST(Crypto, Pbkdf1Sha256) {
  auto password = crypto::AsBytes("Pa55phrase");
  auto salt = crypto::AsBytes("c2FsdHZhbHVlMTIzNDU2Nzg5");
  // SHA-256 of "Pa55phrase" || salt, then SHA-256 of that, computed independently.
  EXPECT_EQ(Hex(crypto::Pbkdf1Sha256(password, salt, 1).Value()),
            "0132133f386ced617351cb188487126ef850bc59ddd4d21f2356a057de85f4a5");
  EXPECT_EQ(Hex(crypto::Pbkdf1Sha256(password, salt, 2).Value()),
            "54f80121b265db7cf990aabb8c1402902f8b74659bc28c193e7e3800bba06a01");
  // A shorter key is the front of the full one: these 16 bytes open the 32-byte result above. One
  // digest holds 32 bytes, so 33 is refused.
  EXPECT_EQ(Hex(crypto::Pbkdf1Sha256(password, salt, 2, 16).Value()), "54f80121b265db7cf990aabb8c140290");
  EXPECT_FALSE(crypto::Pbkdf1Sha256(password, salt, 2, 33).Ok());
  EXPECT_FALSE(crypto::Pbkdf1Sha256(password, salt, 0).Ok());

  // Key from the derivation, AES with a fixed IV, Base64: deterministic per salt.
  auto encrypt = [&](std::string_view text, std::string_view saltText) {
    auto key = crypto::Pbkdf1Sha256(password, crypto::AsBytes(saltText), 2).Value();
    return crypto::Base64Encode(
        crypto::Aes256CbcEncrypt(key, crypto::AsBytes("1234567890abcdef"), crypto::AsBytes(text)).Value());
  };
  EXPECT_EQ(encrypt("токен", "masha"), encrypt("токен", "masha"));
  EXPECT_NE(encrypt("токен", "masha"), encrypt("токен", "sasha"));
  auto key = crypto::Pbkdf1Sha256(password, crypto::AsBytes("masha"), 2).Value();
  auto back = crypto::Aes256CbcDecrypt(key, crypto::AsBytes("1234567890abcdef"),
                                       crypto::Base64Decode(encrypt("токен", "masha")).Value());
  ASSERT_TRUE(back.Ok());
  EXPECT_EQ(crypto::ToText(*back), "токен");
}

}  // namespace

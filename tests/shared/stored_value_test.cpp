#include "shared/stored_value.h"

#include <gtest/gtest.h>

#include "platform/registry/memory_registry.h"
#include "platform/registry/services.h"

namespace orv::shared {
namespace {

bool IsStoredForm(const std::string& s) {
  if (s.size() != 50) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

TEST(StoredValueTest, Rc4MatchesThePublishedCipher) {
  const std::string key = "Key";
  const std::string out =
      Rc4("Plaintext", reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
  EXPECT_EQ(out, std::string("\xBB\xF3\x16\xE8\xD9\x40\xAF\x0A\xD3", 9));
}

TEST(StoredValueTest, RoundTripsAndKeepsTheFiftyDigitForm) {
  struct Case {
    const char* name;
    std::string text;
    std::string decoded;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"plain", "s3cret Pass!", "s3cret Pass!"},
      {"exactly 25", std::string(25, 'x'), std::string(25, 'x')},
      {"30 characters keep their first 25", std::string(25, 'a') + "bcdef", std::string(25, 'a')},
      {"cut at a control character",
       "ab\x10"
       "cd",
       "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stored = EncryptHexPassword(c.text);
    EXPECT_TRUE(IsStoredForm(stored)) << stored;
    EXPECT_EQ(DecryptHexPassword(stored), c.decoded);
  }
  EXPECT_EQ(EncryptHexPassword("same"), EncryptHexPassword("same"))
      << "the encoding is a fixed function";
}

TEST(StoredValueTest, DecodingNeverFails) {
  const std::string stored = EncryptHexPassword("abcdef");
  EXPECT_EQ(DecryptHexPassword(stored + "FFFF"), "abcdef") << "pairs after the 25th are ignored";
  EXPECT_EQ(DecryptHexPassword(stored.substr(0, 8) + "Z"), "abcd")
      << "a last single character is ignored";
  std::string bad = stored;
  bad[4] =
      'x';  // the third pair is no hexadecimal number: it counts as 0, which deciphers to noise
  EXPECT_EQ(DecryptHexPassword(bad).substr(0, 2), "ab");
  EXPECT_NO_THROW(static_cast<void>(DecryptHexPassword("nonsense")));
}

TEST(StoredValueTest, KeyComesFromTheSettingWithTheBuiltInDefault) {
  reg::MemoryRegistry settings;
  auto key = StoredValueKeyFromSettings(settings);
  ASSERT_TRUE(key.ok());
  EXPECT_EQ(key->bytes, DefaultStoredValueKey().bytes);

  const std::string other_hex = "00112233445566778899AABBCCDDEEFF";
  ASSERT_TRUE(
      settings.Write(reg::SectionKey(reg::kControl), kStoredValueKeySetting, other_hex).ok());
  key = StoredValueKeyFromSettings(settings);
  ASSERT_TRUE(key.ok());
  EXPECT_EQ(key->bytes, StoredValueKeyFromHex(other_hex)->bytes);
  const std::string stored = EncryptHexPassword("pw", *key);
  EXPECT_NE(stored, EncryptHexPassword("pw"));
  EXPECT_EQ(DecryptHexPassword(stored, *key), "pw");

  ASSERT_TRUE(settings.Write(reg::SectionKey(reg::kControl), kStoredValueKeySetting, "12345").ok());
  EXPECT_EQ(StoredValueKeyFromSettings(settings).status().code(), Code::kInvalid)
      << "a broken key is never replaced silently";
}

TEST(StoredValueTest, InputChecksRefuseWhatCouldNeverLogIn) {
  EXPECT_TRUE(CheckSecretLength(std::string(25, 'p')).ok());
  const Status too_long = CheckSecretLength(std::string(26, 'p'));
  EXPECT_EQ(too_long.code(), Code::kInvalid);
  EXPECT_EQ(too_long.message().find("ppp"), std::string::npos)
      << "the secret is never in the message";
  EXPECT_EQ(CheckSecretLength("caf\xc3\xa9").code(), Code::kInvalid);
  EXPECT_TRUE(CheckLoginLength("admin", 15).ok());
  EXPECT_EQ(CheckLoginLength(std::string(16, 'a'), 15).code(), Code::kInvalid);
}

}  // namespace
}  // namespace orv::shared

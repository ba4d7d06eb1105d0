#pragma once
// Encoding of the short secrets kept in the system tables (group and profile passwords, the mail
// and MAPI passwords, the log-collection password).
//
// Stored form: the first 25 bytes of the text, padded with bytes of value 0 to 25, enciphered with
// RC4 under a 16-byte key and written as 50 upper-case hexadecimal digits. The key is a setting
// ("StoredValueKey" in the Control section, 32 hexadecimal digits) whose default is the key every
// program of the system has always used, so stored values and backups stay readable.
//
// Secrets never go to a log or a page in clear; these routines only turn one form into the other.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/status.h"

namespace orv::reg {
class Registry;
}

namespace orv::shared {

inline constexpr int kSecretMaxChars = 25;     // characters a stored secret keeps
inline constexpr int kStoredSecretChars = 50;  // length of the stored form
inline constexpr std::string_view kStoredValueKeySetting = "StoredValueKey";

struct StoredValueKey {
  std::array<std::uint8_t, 16> bytes{};
};

// The built-in key (the setting's default).
StoredValueKey DefaultStoredValueKey();
// A key from 32 hexadecimal digits; Invalid otherwise.
Result<StoredValueKey> StoredValueKeyFromHex(std::string_view hex);
// The key of the installation: the Control setting when present, the built-in key when it is
// missing or blank; Invalid when the setting is present but not 32 hexadecimal digits (a wrong
// key would make every stored secret unreadable, so it is never replaced silently).
Result<StoredValueKey> StoredValueKeyFromSettings(const reg::Registry& settings);

// EncryptHexPassword: always 50 characters. Texts longer than 25 characters keep their first 25;
// callers that take a secret from a user refuse longer ones first (CheckSecretLength).
std::string EncryptHexPassword(std::string_view text,
                               const StoredValueKey& key = DefaultStoredValueKey());
// DecryptHexPassword: the first 25 pairs read as bytes (a pair that is no hexadecimal number is 0;
// a last single character is ignored), deciphered; the characters up to the first byte below 20
// or above 130, at most 25. Never fails.
std::string DecryptHexPassword(std::string_view stored,
                               const StoredValueKey& key = DefaultStoredValueKey());

// RC4 of `data` under `key` (the same call enciphers and deciphers).
std::string Rc4(std::string_view data, const std::uint8_t* key, std::size_t key_size);

// Refuses (Code::kInvalid) a secret longer than 25 characters, or holding a character the stored
// form cannot keep (below 20 or above 130), with a message naming `what` ("password"), never the
// secret. A cut password could never be used to log in.
Status CheckSecretLength(std::string_view secret, std::string_view what = "password");
// Refuses (Code::kInvalid) a login longer than `width`, naming `what`.
Status CheckLoginLength(std::string_view login, int width, std::string_view what = "login");

}  // namespace orv::shared

#include "shared/stored_value.h"

#include <utility>

#include "base/ascii.h"
#include "platform/registry/services.h"

namespace orv::shared {
namespace {

// The key every program of the system has used for stored secrets.
constexpr std::array<std::uint8_t, 16> kBuiltInKey = {
    0x4F, 0x72, 0x76, 0x61, 0x6E, 0x74, 0x61, 0x33, 0x9C, 0x2E, 0x71, 0xD4, 0x05, 0xB8, 0x6A, 0xE3};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

StoredValueKey DefaultStoredValueKey() { return StoredValueKey{kBuiltInKey}; }

Result<StoredValueKey> StoredValueKeyFromHex(std::string_view hex) {
  hex = ascii::Trim(hex);
  if (hex.size() != 32)
    return Status::Invalid("the stored-value key must be 32 hexadecimal digits");
  StoredValueKey key;
  for (std::size_t i = 0; i < 16; ++i) {
    const int hi = HexDigit(hex[2 * i]);
    const int lo = HexDigit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0)
      return Status::Invalid("the stored-value key must be 32 hexadecimal digits");
    key.bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return key;
}

Result<StoredValueKey> StoredValueKeyFromSettings(const reg::Registry& settings) {
  const std::string value = reg::ReadSetting(settings, reg::kControl, kStoredValueKeySetting, "");
  if (ascii::Trim(value).empty()) return DefaultStoredValueKey();
  auto key = StoredValueKeyFromHex(value);
  if (!key.ok())
    return Status::Invalid("the setting " + std::string(kStoredValueKeySetting) +
                           " is not 32 hexadecimal digits");
  return key;
}

std::string Rc4(std::string_view data, const std::uint8_t* key, std::size_t key_size) {
  std::array<std::uint8_t, 256> s{};
  for (int i = 0; i < 256; ++i) s[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  std::size_t j = 0;
  for (std::size_t i = 0; i < 256; ++i) {
    j = (j + s[i] + key[i % key_size]) & 0xFF;
    std::swap(s[i], s[j]);
  }
  std::string out(data);
  std::size_t a = 0;
  std::size_t b = 0;
  for (char& c : out) {
    a = (a + 1) & 0xFF;
    b = (b + s[a]) & 0xFF;
    std::swap(s[a], s[b]);
    c = static_cast<char>(static_cast<std::uint8_t>(c) ^ s[(s[a] + s[b]) & 0xFF]);
  }
  return out;
}

std::string EncryptHexPassword(std::string_view text, const StoredValueKey& key) {
  std::string plain(text.substr(0, std::min<std::size_t>(text.size(), kSecretMaxChars)));
  plain.resize(kSecretMaxChars, '\0');
  const std::string cipher = Rc4(plain, key.bytes.data(), key.bytes.size());
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(kStoredSecretChars);
  for (char c : cipher) {
    const auto b = static_cast<std::uint8_t>(c);
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
  return out;
}

std::string DecryptHexPassword(std::string_view stored, const StoredValueKey& key) {
  std::string cipher(kSecretMaxChars, '\0');
  for (std::size_t i = 0;
       i < static_cast<std::size_t>(kSecretMaxChars) && 2 * i + 1 < stored.size(); ++i) {
    const int hi = HexDigit(stored[2 * i]);
    const int lo = HexDigit(stored[2 * i + 1]);
    cipher[i] = hi < 0 || lo < 0 ? '\0' : static_cast<char>(hi * 16 + lo);
  }
  const std::string plain = Rc4(cipher, key.bytes.data(), key.bytes.size());
  std::string out;
  for (char c : plain) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b < 20 || b > 130) break;
    out += c;
  }
  return out;
}

Status CheckSecretLength(std::string_view secret, std::string_view what) {
  if (secret.size() > static_cast<std::size_t>(kSecretMaxChars))
    return Status::Invalid("The " + std::string(what) + " is too long: at most " +
                           std::to_string(kSecretMaxChars) + " characters are allowed.");
  // The stored form ends a secret at the first character below 20 or above 130, so such a
  // character would make the secret unusable; refuse it now rather than store a different one.
  for (char c : secret) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 20 || b > 130)
      return Status::Invalid(
          "The " + std::string(what) +
          " may hold only plain letters, digits, blanks and punctuation (no accented "
          "letters or control characters).");
  }
  return Status::Ok();
}

Status CheckLoginLength(std::string_view login, int width, std::string_view what) {
  if (login.size() > static_cast<std::size_t>(width))
    return Status::Invalid("The " + std::string(what) + " is too long: at most " +
                           std::to_string(width) + " characters are allowed.");
  return Status::Ok();
}

}  // namespace orv::shared

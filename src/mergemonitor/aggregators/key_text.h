#pragma once
// Key texts of the aggregators: several key parts in one byte text, hashed and compared the way
// the system's CompareText compares (only the letters a..z folded to upper case; other bytes by
// value; a text that is a prefix of the other sorts first), part by part.
//
// Encoding: for each part one length byte and then the part's bytes. The length byte is the length
// itself below 'a' and the length plus 26 from there on, so it is never a letter a..z and case
// folding never changes it (EncodeKeyLength / DecodeKeyLength). A part is cut to its capacity when
// it is added, the way a key field of the system cuts a longer value (never inside a UTF-8
// sequence).
//
// KeyBuilder writes into a fixed buffer on the stack: building a key never allocates.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/ascii.h"
#include "mergemonitor/aggregators/fixed_text.h"

namespace orv::agg {

// Widest key part (a file name of the file catalogue is 160 wide).
inline constexpr std::size_t kMaxKeyPartWidth = 200;
inline constexpr std::size_t kMaxKeyParts = 6;
inline constexpr std::size_t kMaxKeyBytes = kMaxKeyParts * (kMaxKeyPartWidth + 1);

// The length byte of a part: never one of the letters a..z (see the encoding above).
constexpr unsigned char EncodeKeyLength(std::size_t n) noexcept {
  return static_cast<unsigned char>(n < 'a' ? n : n + 26);
}
constexpr std::size_t DecodeKeyLength(unsigned char b) noexcept {
  return b < 'a' ? b : static_cast<std::size_t>(b) - 26;
}
static_assert(kMaxKeyPartWidth + 26 <= 255 && EncodeKeyLength('a' - 1) < 'a' &&
              EncodeKeyLength('a') > 'z');

class KeyBuilder {
 public:
  // Adds a part cut at `width` characters (width must be at most kMaxKeyPartWidth).
  KeyBuilder& Add(std::string_view part, std::size_t width) noexcept {
    part = CutText(part, width < kMaxKeyPartWidth ? width : kMaxKeyPartWidth);
    if (size_ + 1 + part.size() > buf_.size() || n_parts_ == kMaxKeyParts) return *this;
    buf_[size_++] = static_cast<char>(EncodeKeyLength(part.size()));
    if (!part.empty()) std::memcpy(buf_.data() + size_, part.data(), part.size());
    size_ += part.size();
    ++n_parts_;
    return *this;
  }
  // Adds a non-negative number as 16 characters '0'..'?' (one per 4 bits, highest first): no
  // letters, so folding leaves it alone, and text order is number order. Read back: NumberPart.
  KeyBuilder& AddNumber(double value) noexcept {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char text[16];
    for (int i = 15; i >= 0; --i) {
      text[i] = static_cast<char>('0' + (bits & 0xF));
      bits >>= 4;
    }
    return Add(std::string_view(text, 16), 16);
  }
  std::string_view view() const noexcept { return std::string_view(buf_.data(), size_); }
  void Reset() noexcept {
    size_ = 0;
    n_parts_ = 0;
  }

 private:
  std::array<char, kMaxKeyBytes> buf_;
  std::size_t size_ = 0;
  std::size_t n_parts_ = 0;
};

// Walks the parts of an encoded key text.
class KeyParts {
 public:
  explicit KeyParts(std::string_view key) noexcept : key_(key) {}
  // The next part, or false at the end.
  bool Next(std::string_view* part) noexcept {
    if (pos_ >= key_.size()) return false;
    const std::size_t n = DecodeKeyLength(static_cast<unsigned char>(key_[pos_]));
    const std::size_t avail = key_.size() - pos_ - 1;
    *part = key_.substr(pos_ + 1, n < avail ? n : avail);
    pos_ += 1 + part->size();
    return true;
  }
  // Part number idx (0-based), or an empty view when there are fewer parts.
  static std::string_view At(std::string_view key, std::size_t idx) noexcept {
    KeyParts parts(key);
    std::string_view p;
    for (std::size_t i = 0; parts.Next(&p); ++i)
      if (i == idx) return p;
    return {};
  }

 private:
  std::string_view key_;
  std::size_t pos_ = 0;
};

// The number written by KeyBuilder::AddNumber; 0 for a part of another form.
inline double NumberPart(std::string_view part) noexcept {
  if (part.size() != 16) return 0;
  std::uint64_t bits = 0;
  for (char c : part) bits = (bits << 4) | static_cast<std::uint64_t>((c - '0') & 0xF);
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Eight bytes with the letters a..z made A..Z (every other byte as it is), all at once: a byte
// below 0x80 whose low seven bits lie in 'a'..'z' loses its 0x20 bit. No byte carries into the
// next (seven bits plus 0x1F stay below 0x100).
inline std::uint64_t FoldLetters8(std::uint64_t w) noexcept {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  const std::uint64_t low7 = w & (0x7F * kOnes);
  const std::uint64_t from_a = low7 + (0x80 - 'a') * kOnes;       // high bit: at least 'a'
  const std::uint64_t above_z = low7 + (0x80 - 'z' - 1) * kOnes;  // high bit: above 'z'
  const std::uint64_t letters = from_a & ~above_z & ~w & (0x80 * kOnes);
  return w ^ (letters >> 2);
}

// Eight bytes of `at` as one little-endian word.
inline std::uint64_t LoadWord8(const char* at) noexcept {
  std::uint64_t w;
  std::memcpy(&w, at, sizeof w);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

// True when the n bytes at a and b are the same: texts up to 32 bytes (most keys' parts, many
// whole keys) compared in words (the last ones overlapping), longer ones by memcmp.
inline bool SameBytes(const char* a, const char* b, std::size_t n) noexcept {
  if (n >= 8) {
    if (n > 32) return std::memcmp(a, b, n) == 0;
    if (n > 16 && (LoadWord8(a) != LoadWord8(b) || LoadWord8(a + 8) != LoadWord8(b + 8) ||
                   LoadWord8(a + n - 16) != LoadWord8(b + n - 16)))
      return false;
    return LoadWord8(a) == LoadWord8(b) && LoadWord8(a + n - 8) == LoadWord8(b + n - 8);
  }
  if (n >= 4) {
    std::uint32_t x1, y1, x2, y2;
    std::memcpy(&x1, a, 4);
    std::memcpy(&y1, b, 4);
    std::memcpy(&x2, a + n - 4, 4);
    std::memcpy(&y2, b + n - 4, 4);
    return x1 == y1 && x2 == y2;
  }
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

inline bool SameText(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() && SameBytes(a.data(), b.data(), a.size());
}

// 64-bit hash of the key with letters folded; equal for keys that KeyTextEqualFolded calls equal.
// The bytes are taken eight at a time as little-endian words, the last 1..7 as a word whose
// missing high bytes are zero.
inline std::uint64_t HashKeyTextFolded(std::string_view key) noexcept {
  const char* p = key.data();
  const std::size_t size = key.size();
  std::size_t n = size;
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ (n * 0xC2B2AE3D27D4EB4Full);
  while (n >= 8) {
    h = (h ^ FoldLetters8(LoadWord8(p))) * 0x100000001B3ull;
    h ^= h >> 29;
    p += 8;
    n -= 8;
  }
  std::uint64_t tail = 0;
  if (n != 0 && size >= 8) {
    // The last eight bytes of the key, the ones already taken shifted out.
    tail = LoadWord8(p + n - 8) >> (8 * (8 - n));
  } else if (n != 0) {
    unsigned char b[8] = {};
    std::memcpy(b, p, n);
    for (std::size_t i = n; i-- > 0;) tail = (tail << 8) | b[i];
  }
  h = (h ^ FoldLetters8(tail)) * 0x9FB21C651E98DF25ull;
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93ull;
  h ^= h >> 32;
  return h;
}

// True when the keys are equal with letters folded (the same part lengths are implied).
inline bool KeyTextEqualFolded(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  if (SameBytes(a.data(), b.data(), a.size())) return true;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii::detail::kUpper[static_cast<unsigned char>(a[i])] !=
        ascii::detail::kUpper[static_cast<unsigned char>(b[i])])
      return false;
  return true;
}

// CompareText of two texts: <0, 0, >0.
inline int CompareText(std::string_view a, std::string_view b) noexcept {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char ca = ascii::detail::kUpper[static_cast<unsigned char>(a[i])];
    const unsigned char cb = ascii::detail::kUpper[static_cast<unsigned char>(b[i])];
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// The first 16 bytes of a key's order text, as two numbers read highest byte first. The order
// text holds each part's bytes with the letters folded (a byte 0 or 1 written as 1 and the byte
// plus 1), then a 0: texts compared byte by byte (the shorter first where one is the other's start)
// order as CompareKeyText orders the keys. Keys whose numbers differ compare as the numbers; equal
// numbers say nothing.
struct KeyOrderPrefix {
  std::uint64_t high = 0, low = 0;
  explicit KeyOrderPrefix(std::string_view key) noexcept {
    unsigned char out[16] = {};
    std::size_t n = 0;
    KeyParts parts(key);
    std::string_view part;
    while (n < sizeof out && parts.Next(&part)) {
      for (std::size_t i = 0; i < part.size() && n < sizeof out; ++i) {
        const unsigned char b = ascii::detail::kUpper[static_cast<unsigned char>(part[i])];
        if (b <= 1) {
          out[n++] = 1;
          if (n < sizeof out) out[n++] = static_cast<unsigned char>(b + 1);
        } else {
          out[n++] = b;
        }
      }
      if (n < sizeof out) out[n++] = 0;
    }
    for (std::size_t i = 0; i < 8; ++i) high = (high << 8) | out[i];
    for (std::size_t i = 8; i < 16; ++i) low = (low << 8) | out[i];
  }
};

// Compares two encoded keys part by part with CompareText.
inline int CompareKeyText(std::string_view a, std::string_view b) noexcept {
  KeyParts pa(a), pb(b);
  std::string_view x, y;
  for (;;) {
    const bool more_a = pa.Next(&x);
    const bool more_b = pb.Next(&y);
    if (!more_a || !more_b) return more_a == more_b ? 0 : (more_a ? 1 : -1);
    const int c = CompareText(x, y);
    if (c != 0) return c;
  }
}

}  // namespace orv::agg

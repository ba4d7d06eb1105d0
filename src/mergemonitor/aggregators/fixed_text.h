#pragma once
// FixedText<N>: a short text of at most N bytes held inline, the way the records of the
// aggregators hold their short strings (a longer value is cut at N when assigned, never inside a
// UTF-8 sequence; never padded).
// Trivially copyable and destructible, so records can live in an arena.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace orv::agg {

// `s` cut at `n` bytes, backed off to the start of a UTF-8 sequence the cut would split, so a cut
// text is still valid text.
constexpr std::string_view CutText(std::string_view s, std::size_t n) noexcept {
  if (s.size() <= n) return s;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

template <std::size_t N>
class FixedText {
  static_assert(N > 0 && N < 256);

 public:
  constexpr FixedText() = default;
  void Set(std::string_view s) noexcept {
    s = CutText(s, N);
    if (!s.empty()) std::memcpy(buf_, s.data(), s.size());
    len_ = static_cast<std::uint8_t>(s.size());
  }
  // Takes a text held in a buffer of at most N bytes (a parsed line's fixed string): it always
  // fits, so the whole buffer is copied as one block of a size known at compile time.
  template <typename Fixed>
  requires(Fixed::capacity() <= N) void SetWhole(const Fixed& s) noexcept {
    std::memcpy(buf_, s.data(), Fixed::capacity());
    len_ = static_cast<std::uint8_t>(s.size());
  }
  std::string_view view() const noexcept { return std::string_view(buf_, len_); }
  bool empty() const noexcept { return len_ == 0; }
  static constexpr std::size_t capacity() noexcept { return N; }

 private:
  char buf_[N] = {};
  std::uint8_t len_ = 0;
};

}  // namespace orv::agg

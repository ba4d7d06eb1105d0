#pragma once
// FixedString<N>: a short text of at most N characters stored inline (no heap), the way the
// parsed-line record keeps its short values. A longer value is cut at N when it is stored, never
// rejected. Bytes are kept as they are (no terminator, embedded NULs allowed).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace orv::merge {

template <std::size_t N>
class FixedString {
  static_assert(N > 0 && N <= 255, "a fixed string holds 1 to 255 characters");

 public:
  constexpr FixedString() noexcept = default;
  FixedString(std::string_view s) noexcept { assign(s); }  // NOLINT: implicit on purpose

  FixedString& operator=(std::string_view s) noexcept {
    assign(s);
    return *this;
  }

  // Stores s, cut at N characters.
  void assign(std::string_view s) noexcept {
    size_ = static_cast<std::uint8_t>(std::min(N, s.size()));
    if (size_ != 0) std::memcpy(data_, s.data(), size_);
  }
  // Appends s; what does not fit is cut.
  void append(std::string_view s) noexcept {
    const std::size_t room = N - size_;
    const std::size_t n = std::min(room, s.size());
    if (n != 0) std::memcpy(data_ + size_, s.data(), n);
    size_ = static_cast<std::uint8_t>(size_ + n);
  }
  void push_back(char c) noexcept {
    if (size_ < N) data_[size_++] = c;
  }
  void clear() noexcept { size_ = 0; }
  // Keeps the first n characters (nothing happens when n is not below the size).
  void resize_down(std::size_t n) noexcept {
    if (n < size_) size_ = static_cast<std::uint8_t>(n);
  }

  static constexpr std::size_t capacity() noexcept { return N; }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  const char* data() const noexcept { return data_; }
  char* data() noexcept { return data_; }
  char operator[](std::size_t i) const noexcept { return data_[i]; }
  char& operator[](std::size_t i) noexcept { return data_[i]; }

  std::string_view view() const noexcept { return {data_, size_}; }
  operator std::string_view() const noexcept { return view(); }  // NOLINT: implicit on purpose
  std::string str() const { return std::string(view()); }

  friend bool operator==(const FixedString& a, std::string_view b) noexcept {
    return a.view() == b;
  }
  template <std::size_t M>
  friend bool operator==(const FixedString& a, const FixedString<M>& b) noexcept {
    return a.view() == b.view();
  }

 private:
  std::uint8_t size_ = 0;
  char data_[N]{};
};

}  // namespace orv::merge

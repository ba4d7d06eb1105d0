#pragma once
// Looking ahead at the lines to come: the engine's thread counts each line through look-ups in
// tables far larger than its cache, so the aggregators that hold the biggest ones ask for what a
// line will read a few lines before it is counted (AggregatorSet::LookAhead). Hints only: nothing
// is read or changed, and a guess that misses costs a cache line.

#include <cstddef>
#include <cstdint>

namespace orv::agg {

// Asks for the cache lines of [p, p + size) (p may be null).
inline void PrefetchBytes(const void* p, std::size_t size) noexcept {
  if (p == nullptr) return;
  const char* at = static_cast<const char*>(p);
  const char* end = at + size;
  for (; at < end; at += 64) __builtin_prefetch(at);
  __builtin_prefetch(end - 1);
}

// The key hashes of the last N lines looked ahead at: a line's slot is asked for first, its entry
// a few lines later (once the slot is in the cache), what the entry points to later still.
template <std::size_t N>
class AheadRing {
  static_assert(N > 0 && (N & (N - 1)) == 0, "a power of two");

 public:
  void Push(std::uint32_t hash) noexcept {
    next_ = (next_ + 1) & (N - 1);
    hashes_[next_] = hash;
  }
  // The hash pushed `back` pushes ago (0 = the last one); back below N.
  std::uint32_t Back(std::size_t back) const noexcept { return hashes_[(next_ - back) & (N - 1)]; }

 private:
  std::uint32_t hashes_[N] = {};
  std::size_t next_ = 0;
};

}  // namespace orv::agg

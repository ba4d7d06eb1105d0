#include "mergemonitor/aggregators/key_table.h"

namespace orv::agg {

// Blocks come from new char[] (left unset: every record and key is written when it is made),
// aligned for any fundamental type, so an offset aligned within a
// block is an aligned address (records need at most alignof(std::max_align_t)).
void* Arena::AllocateSlow(std::size_t size_bytes, std::size_t align) {
  // A request larger than a quarter block gets a block of its own, so little is wasted.
  if (size_bytes > kBlockBytes / 4) {
    auto mem = std::make_unique_for_overwrite<char[]>(size_bytes);
    char* base = mem.get();
    bytes_reserved_ += size_bytes;
    // Kept in front of the bump block, which stays last.
    blocks_.insert(blocks_.empty() ? blocks_.end() : blocks_.end() - 1, std::move(mem));
    if (blocks_.size() == 1) {
      // No bump block yet: start one so the fast path has a last block to use.
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
      bytes_reserved_ += kBlockBytes;
      block_size_ = kBlockBytes;
      used_ = 0;
    }
    return base;
  }
  blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
  bytes_reserved_ += kBlockBytes;
  block_size_ = kBlockBytes;
  (void)align;  // offset 0 of a new block is aligned for every record type
  used_ = size_bytes;
  return blocks_.back().get();
}

}  // namespace orv::agg

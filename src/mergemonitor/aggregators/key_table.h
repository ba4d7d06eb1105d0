#pragma once
// KeyTable: the in-memory "tree" of an aggregator, as a hash table on a case-blind key.
//
// A key is a byte text built by KeyBuilder (key_text.h): each key part is stored as one length
// byte followed by the part's bytes, so parts never run into each other. Look-ups hash the key
// with ASCII letters folded (a..z as A..Z, the way the system's CompareText compares) and compare
// it the same way, so keys that differ only in the case of letters share one record. Length bytes
// are never letters (key_text.h), so folding never touches them.
//
// Records live in an arena owned by the table, each followed by its key's length and text (copied
// when the key is new; the text begins in the entry's tail padding), and Find/FindOrInsert on a key
// already present allocate nothing. Clear() drops every record at once. Record pointers stay valid
// until Clear() or destruction. A slot of the hash table is eight bytes: 32 bits of the key's hash
// and the place of its entry in the arena (a table of a million distinct keys holds some two
// million slots, so they are kept small).
//
// Rec must be default-constructible and trivially destructible (sums, fixed texts); it is
// value-initialised (all zero) when its key is inserted.
//
// Not thread-safe; one table belongs to one aggregator of one run.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "mergemonitor/aggregators/key_text.h"

namespace orv::agg {

// How keys are hashed. kFolded is the real one; kZero makes every key collide (tests run the
// aggregators once that way, so probing and equality are exercised on every look-up).
enum class HashMode : std::uint8_t { kFolded, kZero };

// Bump allocator: large blocks, freed all at once.
class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  void* Allocate(std::size_t size_bytes, std::size_t align) {
    std::size_t pos = (used_ + align - 1) & ~(align - 1);
    if (blocks_.empty() || pos + size_bytes > block_size_) return AllocateSlow(size_bytes, align);
    used_ = pos + size_bytes;
    return blocks_.back().get() + pos;
  }
  void Clear() {
    blocks_.clear();
    used_ = 0;
    block_size_ = 0;
    bytes_reserved_ = 0;
  }
  std::size_t bytes_reserved() const noexcept { return bytes_reserved_; }

 private:
  void* AllocateSlow(std::size_t size_bytes, std::size_t align);

  static constexpr std::size_t kBlockBytes = 256 * 1024;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = 0;
  std::size_t block_size_ = 0;
  std::size_t bytes_reserved_ = 0;
};

template <typename Rec>
class KeyTable {
  static_assert(std::is_trivially_destructible_v<Rec>, "records are dropped without destructors");

 public:
  struct Entry {
    Rec rec;
    std::uint16_t key_size;
    // The encoded key text, as first seen (case kept): it lies right after key_size, in the
    // entry's own tail padding and on (an entry is never copied whole, so nothing writes there).
    const char* key_data() const noexcept {
      return reinterpret_cast<const char*>(&key_size) + sizeof key_size;
    }
    std::string_view key() const noexcept { return std::string_view(key_data(), key_size); }
  };
  static_assert(kMaxKeyBytes <= 0xFFFF, "a key's size fits its entry's count");

  // The key text of a record this table holds (its entry starts with the record).
  static std::string_view KeyOf(const Rec& rec) noexcept {
    return reinterpret_cast<const Entry*>(&rec)->key();
  }

  explicit KeyTable(HashMode mode = HashMode::kFolded) : mode_(mode) {}
  KeyTable(const KeyTable&) = delete;
  KeyTable& operator=(const KeyTable&) = delete;

  // The record of `key`, or nullptr. Never allocates.
  Rec* Find(std::string_view key) const noexcept {
    if (IsLast(key)) return &last_->rec;
    if (slots_.empty()) return nullptr;
    const std::uint32_t h = Hash(key);
    for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.ref == 0) return nullptr;
      if (s.hash == h) {
        Entry* e = entries_.At(s.ref);
        if (KeyTextEqualFolded(e->key(), key)) {
          last_ = e;
          return &e->rec;
        }
      }
    }
  }

  // The record of `key`; a new zero record when the key is new (then *inserted is set to true).
  Rec& FindOrInsert(std::string_view key, bool* inserted = nullptr) {
    if (IsLast(key)) {
      if (inserted) *inserted = false;
      return last_->rec;
    }
    if (slots_.empty()) Grow();
    const std::uint32_t h = Hash(key);
    for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.ref == 0) {
        if (inserted) *inserted = true;
        return InsertAt(i, h, key);
      }
      if (s.hash == h) {
        Entry* e = entries_.At(s.ref);
        if (KeyTextEqualFolded(e->key(), key)) {
          if (inserted) *inserted = false;
          last_ = e;
          return e->rec;
        }
      }
    }
  }

  // Looking ahead: a caller that will look a key up a few lines later asks for the key's slot
  // now (SlotAhead, with HashOf's hash), for the entry there once the slot is in the cache
  // (EntryAhead), and so on. Nothing changes: a guess that misses costs a cache line.
  std::uint32_t HashOf(std::string_view key) const noexcept { return Hash(key); }
  const void* SlotAhead(std::uint32_t hash) const noexcept {
    return slots_.empty() ? nullptr : &slots_[hash & mask_];
  }
  // The entry in the first slot `hash` probes, or nullptr; its key is not compared.
  const Entry* EntryAhead(std::uint32_t hash) const noexcept {
    if (slots_.empty()) return nullptr;
    const std::uint32_t ref = slots_[hash & mask_].ref;
    return ref == 0 ? nullptr : entries_.At(ref);
  }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }

  // Drops every record and the arena.
  void Clear() {
    slots_.clear();
    slots_.shrink_to_fit();
    entries_.Clear();
    prepared_.clear();
    prepared_.shrink_to_fit();
    size_ = 0;
    mask_ = 0;
    last_ = nullptr;
  }

  class Order;

  // Every entry, in no particular order.
  Order Entries() const {
    std::vector<std::uint32_t> refs;
    refs.reserve(size_);
    for (const Slot& s : slots_)
      if (s.ref != 0) refs.push_back(s.ref);
    return Order(&entries_, std::move(refs));
  }

  // Every entry in ascending key order (CompareKeyText: part by part, letters without case).
  // The order PrepareSorted worked out is handed over once, when no key was added since. Most
  // pairs are told apart by the first 16 bytes of their order texts (KeyOrderPrefix), made once
  // per entry; only pairs alike there are compared whole.
  Order SortedEntries() const {
    std::vector<std::uint32_t> refs = std::move(prepared_);
    prepared_.clear();
    if (refs.size() == size_) return Order(&entries_, std::move(refs));  // no key added since
    // 20 bytes an entry while it sorts: the prefix as four 32-bit words, highest first.
    struct Ordered {
      std::uint32_t prefix[4];
      std::uint32_t ref;
      std::uint64_t High() const noexcept { return std::uint64_t{prefix[0]} << 32 | prefix[1]; }
      std::uint64_t Low() const noexcept { return std::uint64_t{prefix[2]} << 32 | prefix[3]; }
    };
    std::vector<Ordered> tmp;
    tmp.reserve(size_);
    for (const Slot& s : slots_)
      if (s.ref != 0) {
        const KeyOrderPrefix p(entries_.At(s.ref)->key());
        tmp.push_back(
            {{static_cast<std::uint32_t>(p.high >> 32), static_cast<std::uint32_t>(p.high),
              static_cast<std::uint32_t>(p.low >> 32), static_cast<std::uint32_t>(p.low)},
             s.ref});
      }
    std::sort(tmp.begin(), tmp.end(), [this](const Ordered& a, const Ordered& b) {
      if (a.High() != b.High()) return a.High() < b.High();
      if (a.Low() != b.Low()) return a.Low() < b.Low();
      return CompareKeyText(entries_.At(a.ref)->key(), entries_.At(b.ref)->key()) < 0;
    });
    refs.clear();
    refs.reserve(tmp.size());
    for (const Ordered& o : tmp) refs.push_back(o.ref);
    return Order(&entries_, std::move(refs));
  }

  // Works out the order of SortedEntries ahead, for its next call (on another thread while this
  // one adds no key: the save's flushes prepare their orders side by side).
  void PrepareSorted() {
    prepared_.clear();
    prepared_ = SortedEntries().TakePlaces();
  }

  // Every entry ordered by the numbers of a single-number key (KeyBuilder::AddNumber), the
  // number decoded once per entry.
  Order SortedByNumber() const {
    std::vector<std::pair<double, std::uint32_t>> tmp;
    tmp.reserve(size_);
    for (const Slot& s : slots_)
      if (s.ref != 0) {
        KeyParts parts(entries_.At(s.ref)->key());
        std::string_view p;
        tmp.emplace_back(parts.Next(&p) ? NumberPart(p) : 0.0, s.ref);
      }
    std::sort(tmp.begin(), tmp.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::uint32_t> refs;
    refs.reserve(tmp.size());
    for (const auto& t : tmp) refs.push_back(t.second);
    return Order(&entries_, std::move(refs));
  }

  std::size_t bytes_reserved() const noexcept {
    return entries_.bytes_reserved() + slots_.capacity() * sizeof(Slot);
  }

 private:
  // An empty slot has ref 0 (no entry is ever placed there, see EntryArena).
  struct Slot {
    std::uint32_t hash;
    std::uint32_t ref;
  };

  // The entries with their keys, in blocks that are only ever added, so that the place of an
  // entry is a 32-bit number: its block and its offset in eight-byte units.
  class EntryArena {
   public:
    static constexpr std::size_t kBlockBytes = 256 * 1024;
    static constexpr unsigned kOffsetBits = 15;  // kBlockBytes / 8 places in a block
    static_assert((std::size_t{1} << kOffsetBits) * 8 == kBlockBytes);

    // Room for `size_bytes` (at most a block) at an eight-byte boundary; *ref gets its place.
    void* Allocate(std::size_t size_bytes, std::uint32_t* ref) {
      const std::size_t size = (size_bytes + 7) & ~std::size_t{7};
      if (blocks_.empty() || used_ + size > kBlockBytes) {
        if (blocks_.size() >= (std::size_t{1} << (32 - kOffsetBits))) throw std::bad_alloc();
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
        // Place 0 of the first block stays unused: ref 0 marks an empty slot.
        used_ = blocks_.size() == 1 ? 8 : 0;
      }
      const std::size_t block = blocks_.size() - 1;
      *ref = static_cast<std::uint32_t>((block << kOffsetBits) | (used_ >> 3));
      void* at = blocks_.back().get() + used_;
      used_ += size;
      return at;
    }
    Entry* At(std::uint32_t ref) const noexcept {
      return reinterpret_cast<Entry*>(blocks_[ref >> kOffsetBits].get() +
                                      (std::size_t{ref & ((1u << kOffsetBits) - 1)} << 3));
    }
    void Clear() {
      blocks_.clear();
      blocks_.shrink_to_fit();
      used_ = 0;
    }
    std::size_t bytes_reserved() const noexcept { return blocks_.size() * kBlockBytes; }

   private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0;
  };

 public:
  // Entries in an order made once, each held as its four-byte place in the arena (a table of a
  // million keys orders in 4 MB, where pointers took 8). Iterating gives the Entry*; it is valid
  // while the table is, until Clear().
  class Order {
   public:
    class iterator {
     public:
      using iterator_category = std::forward_iterator_tag;
      using value_type = Entry*;
      using difference_type = std::ptrdiff_t;
      using pointer = void;
      using reference = Entry*;
      iterator() = default;
      Entry* operator*() const noexcept { return arena_->At(*at_); }
      iterator& operator++() noexcept {
        ++at_;
        return *this;
      }
      iterator operator++(int) noexcept {
        iterator old = *this;
        ++at_;
        return old;
      }
      bool operator==(const iterator& o) const noexcept { return at_ == o.at_; }

     private:
      friend class Order;
      iterator(const EntryArena* arena, const std::uint32_t* at) : arena_(arena), at_(at) {}
      const EntryArena* arena_ = nullptr;
      const std::uint32_t* at_ = nullptr;
    };

    iterator begin() const noexcept { return iterator(arena_, refs_.data()); }
    iterator end() const noexcept { return iterator(arena_, refs_.data() + refs_.size()); }
    std::size_t size() const noexcept { return refs_.size(); }
    bool empty() const noexcept { return refs_.empty(); }
    Entry* operator[](std::size_t i) const noexcept { return arena_->At(refs_[i]); }

   private:
    friend class KeyTable;
    Order(const EntryArena* arena, std::vector<std::uint32_t> refs)
        : arena_(arena), refs_(std::move(refs)) {}
    std::vector<std::uint32_t> TakePlaces() && { return std::move(refs_); }
    const EntryArena* arena_;
    std::vector<std::uint32_t> refs_;
  };

 private:
  static_assert(alignof(Entry) <= 8, "entries lie at eight-byte boundaries");
  static_assert(std::is_standard_layout_v<Entry>, "a record is the start of its entry");
  // Where an entry's key begins, and the room an entry with a key of `key_size` bytes takes.
  static constexpr std::size_t kKeyAt = offsetof(Entry, key_size) + sizeof(std::uint16_t);
  static constexpr std::size_t EntryBytes(std::size_t key_size) noexcept {
    return std::max(sizeof(Entry), kKeyAt + key_size);
  }
  static_assert(EntryBytes(kMaxKeyBytes) <= EntryArena::kBlockBytes);

  std::uint32_t Hash(std::string_view key) const noexcept {
    return mode_ == HashMode::kZero ? 0 : static_cast<std::uint32_t>(HashKeyTextFolded(key));
  }

  // The key of the entry found or made last, byte for byte: lines of one key often come in runs,
  // and a byte compare is cheaper than hashing the key with its letters folded.
  bool IsLast(std::string_view key) const noexcept {
    return last_ != nullptr && last_->key_size == key.size() &&
           SameBytes(last_->key_data(), key.data(), key.size());
  }

  Rec& InsertAt(std::size_t slot_idx, std::uint32_t h, std::string_view key) {
    std::uint32_t ref = 0;
    void* mem = entries_.Allocate(EntryBytes(key.size()), &ref);
    Entry* e = new (mem) Entry{Rec{}, static_cast<std::uint16_t>(key.size())};
    if (!key.empty()) std::memcpy(const_cast<char*>(e->key_data()), key.data(), key.size());
    slots_[slot_idx] = Slot{h, ref};
    last_ = e;
    ++size_;
    if (size_ * 10 > slots_.size() * 7) Grow();
    return e->rec;
  }

  void Grow() {
    const std::size_t n = slots_.empty() ? 64 : slots_.size() * 2;
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(n, Slot{0, 0});
    mask_ = n - 1;
    for (const Slot& s : old) {
      if (s.ref == 0) continue;
      std::size_t i = s.hash & mask_;
      while (slots_[i].ref != 0) i = (i + 1) & mask_;
      slots_[i] = s;
    }
  }

  HashMode mode_;
  mutable Entry* last_ = nullptr;
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
  mutable std::vector<std::uint32_t>
      prepared_;  // PrepareSorted's order, until SortedEntries takes it
  EntryArena entries_;
};

}  // namespace orv::agg

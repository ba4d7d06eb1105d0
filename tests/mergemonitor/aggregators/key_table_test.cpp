#include "mergemonitor/aggregators/key_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "mergemonitor/aggregators/agg_text.h"
#include "mergemonitor/aggregators/key_text.h"
#include "mergemonitor/aggregators/look_ahead.h"
#include "mergemonitor/parser/fixed_string.h"
#include "support/alloc_counter.h"

namespace orv::agg {
namespace {

struct Sum {
  std::int64_t hits;
};

std::string Key(std::string_view a, std::string_view b, std::size_t width_a = 5,
                std::size_t width_b = 10) {
  KeyBuilder kb;
  kb.Add(a, width_a).Add(b, width_b);
  return std::string(kb.view());
}

class KeyTableTest : public ::testing::TestWithParam<HashMode> {};

TEST_P(KeyTableTest, KeysDifferingInCaseOrBeyondTheirCapacityShareARecord) {
  KeyTable<Sum> t(GetParam());
  t.FindOrInsert(Key("45355", "Alice")).hits += 1;
  t.FindOrInsert(Key("45355", "ALICE")).hits += 1;
  t.FindOrInsert(Key("45355", "alice-and-more-text")).hits += 1;  // cut at 10: "alice-and-"
  t.FindOrInsert(Key("45355", "alice-and-other")).hits += 1;
  t.FindOrInsert(Key("45356", "alice")).hits += 1;
  // Parts never run into each other: "ab"+"c" is not "a"+"bc".
  t.FindOrInsert(Key("ab", "c")).hits += 1;
  t.FindOrInsert(Key("a", "bc")).hits += 1;
  EXPECT_EQ(t.size(), 5u);
  EXPECT_EQ(t.Find(Key("45355", "alice"))->hits, 2);
  EXPECT_EQ(t.Find(Key("45355", "ALICE-AND-"))->hits, 2);
  EXPECT_EQ(t.Find(Key("45356", "Alice"))->hits, 1);
  EXPECT_EQ(t.Find(Key("45357", "alice")), nullptr);
}

TEST_P(KeyTableTest, SortedEntriesFollowCompareText) {
  KeyTable<Sum> t(GetParam());
  for (const char* name : {"b", "_x", "A", "ab", "a"}) t.FindOrInsert(Key("1", name));
  std::string order;
  for (const auto* e : t.SortedEntries()) order += std::string(KeyParts::At(e->key(), 1)) + ",";
  // Letters compare as upper case, so "_" (0x5F) sorts after "A" and "B".
  EXPECT_EQ(order, "A,ab,b,_x,") << "first spelling kept, ascending CompareText order";
}

TEST_P(KeyTableTest, ManyKeysSurviveGrowthAndClear) {
  KeyTable<Sum> t(GetParam());
  const int n = GetParam() == HashMode::kZero ? 300 : 20000;
  for (int i = 0; i < n; ++i) t.FindOrInsert(Key(std::to_string(i % 7), std::to_string(i))).hits++;
  EXPECT_EQ(t.size(), static_cast<std::size_t>(n));
  for (int i = 0; i < n; i += 97)
    ASSERT_NE(t.Find(Key(std::to_string(i % 7), std::to_string(i))), nullptr) << i;
  t.Clear();
  EXPECT_TRUE(t.empty());
  EXPECT_EQ(t.Find(Key("0", "0")), nullptr);
}

// An entry's key begins right after its length, in the entry's tail padding: records of several
// sizes and alignments, keys of every length from none to past a padding, each record written
// after the keys beside it were made, and every key and record read back as made.
template <typename Rec>
void KeysLieBesideTheirRecords(HashMode mode) {
  KeyTable<Rec> t(mode);
  std::vector<std::string> keys;
  for (std::size_t n = 0; n <= 40; ++n) {
    KeyBuilder kb;
    kb.Add(std::string(n, static_cast<char>('A' + n % 26)), 200);
    keys.emplace_back(kb.view());
  }
  for (std::size_t i = 0; i < keys.size(); ++i) t.FindOrInsert(keys[i]);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    Rec& r = *t.Find(keys[i]);
    std::memset(&r, static_cast<int>(0x80 + i), sizeof r);
  }
  ASSERT_EQ(t.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(i);
    const Rec* r = t.Find(keys[i]);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(KeyTable<Rec>::KeyOf(*r), keys[i]);
    const auto* bytes = reinterpret_cast<const unsigned char*>(r);
    for (std::size_t b = 0; b < sizeof(Rec); ++b) ASSERT_EQ(bytes[b], 0x80 + i) << b;
  }
  std::size_t seen = 0;
  for (const auto* e : t.SortedEntries()) seen += e->key() == keys[e->key().size() - 1] ? 1 : 0;
  EXPECT_EQ(seen, keys.size());
}

struct OddRecord {
  std::int32_t count;
  char mark;
};

TEST_P(KeyTableTest, KeysOfEveryLengthLieBesideTheirRecordsUntouched) {
  KeysLieBesideTheirRecords<Sum>(GetParam());
  KeysLieBesideTheirRecords<OddRecord>(GetParam());
  KeysLieBesideTheirRecords<char>(GetParam());
}

TEST(KeyTableAllocationTest, KeysAlreadyPresentAllocateNothing) {
  KeyTable<Sum> t;
  std::vector<std::string> keys;
  for (int i = 0; i < 1000; ++i) keys.push_back(Key("45355", "client" + std::to_string(i)));
  for (const auto& k : keys) t.FindOrInsert(k);
  const long before = orv::test::AllocationCount();
  for (int round = 0; round < 5; ++round)
    for (const auto& k : keys) {
      KeyBuilder kb;
      kb.Add(KeyParts::At(k, 0), 5).Add(KeyParts::At(k, 1), 10);
      t.FindOrInsert(kb.view()).hits++;
    }
  EXPECT_EQ(orv::test::AllocationCount(), before);
}

TEST(KeyTextTest, NumbersKeepTheirOrderAndValue) {
  const double values[] = {45355.5, 45355.25, 1.0, 45356.0};
  KeyTable<Sum> t;
  for (double v : values) {
    KeyBuilder kb;
    kb.AddNumber(v);
    t.FindOrInsert(kb.view());
  }
  std::vector<double> got;
  for (const auto* e : t.SortedEntries()) got.push_back(NumberPart(KeyParts::At(e->key(), 0)));
  EXPECT_EQ(got, (std::vector<double>{1.0, 45355.25, 45355.5, 45356.0}));
}

// The eight-at-once fold must be the byte table's fold for every byte in every position: a byte
// with the high bit set ('a' | 0x80 = 0xE1) or next to a letter ('`', '{', '@', '[') stays.
TEST(KeyTextTest, EightBytesFoldAsEachByteDoes) {
  for (int pos = 0; pos < 8; ++pos)
    for (int b = 0; b < 256; ++b)
      for (const unsigned char filler : {0x00, 0x61, 0x7A, 0xE1, 0xFF}) {
        unsigned char bytes[8];
        std::uint64_t w = 0, want = 0;
        for (int i = 7; i >= 0; --i) {
          bytes[i] = i == pos ? static_cast<unsigned char>(b) : filler;
          w = (w << 8) | bytes[i];
          want = (want << 8) | ascii::detail::kUpper[bytes[i]];
        }
        ASSERT_EQ(FoldLetters8(w), want) << "byte " << b << " at " << pos << " among " << +filler;
      }
}

// Keys of every length around the eight-byte steps hash alike in any case, and a letter's
// neighbours do not hash as the letter.
TEST(KeyTextTest, FoldedHashIgnoresTheCaseOfLettersOnly) {
  const std::string mixed = "aBcDeFgHiJkLmNoPqRsTuVwXyZ";
  for (std::size_t n = 0; n <= mixed.size(); ++n) {
    std::string lower = mixed.substr(0, n), upper = lower;
    for (char& c : lower) c = ascii::ToLower(c);
    for (char& c : upper) c = ascii::ToUpper(c);
    EXPECT_EQ(HashKeyTextFolded(lower), HashKeyTextFolded(upper)) << n;
    EXPECT_EQ(HashKeyTextFolded(lower), HashKeyTextFolded(mixed.substr(0, n))) << n;
  }
  // Every byte counts, the last ones of a key too (they are read with bytes already taken).
  for (std::size_t n = 1; n <= 20; ++n)
    for (std::size_t at = 0; at < n; ++at) {
      std::string a(n, 'x'), b = a;
      b[at] = 'y';
      EXPECT_NE(HashKeyTextFolded(a), HashKeyTextFolded(b)) << n << " " << at;
    }
  EXPECT_NE(HashKeyTextFolded("/index.htm`"), HashKeyTextFolded("/index.htm@"));
  EXPECT_NE(HashKeyTextFolded("\xE1\xE1\xE1\xE1\xE1\xE1\xE1\xE1"),
            HashKeyTextFolded("\xC1\xC1\xC1\xC1\xC1\xC1\xC1\xC1"));
}

// Texts of every length around the word sizes differ in any one byte, also a byte only the
// second (overlapping) word of a compare holds, and agree otherwise.
TEST(KeyTextTest, SameBytesFindsADifferenceAnywhere) {
  for (std::size_t n = 0; n <= 40; ++n) {
    std::string a(n, 'k'), b = a;
    for (std::size_t i = 0; i < n; ++i) a[i] = static_cast<char>('a' + i % 26);
    b = a;
    EXPECT_TRUE(SameBytes(a.data(), b.data(), n)) << n;
    for (std::size_t at = 0; at < n; ++at) {
      std::string c = a;
      c[at] = static_cast<char>(c[at] ^ 0x80);
      EXPECT_FALSE(SameBytes(a.data(), c.data(), n)) << n << " " << at;
    }
  }
}

// A parsed line's fixed string taken whole is the text Set takes from it, whatever length it has
// and whatever longer text the field held before.
TEST(FixedTextTest, AFixedStringTakenWholeIsItsText) {
  FixedText<10> set, whole;
  const std::string_view kTexts[] = {"        12", "",           "7",
                                     ".html",      "         1", "\xC3\xA9t\xC3\xA9"};
  for (const std::string_view text : kTexts) {
    const merge::FixedString<10> line_text(text);
    set.Set(line_text.view());
    whole.SetWhole(line_text);
    EXPECT_EQ(whole.view(), set.view()) << text;
    EXPECT_EQ(whole.view(), text);
  }
  FixedText<12> wider;
  wider.SetWhole(merge::FixedString<8>("Reloaded"));
  EXPECT_EQ(wider.view(), "Reloaded");
}

// Texts compare as their bytes do one by one with the letters folded, the shorter first where
// one is the other's start: texts of every length from a few bytes that letters, their neighbours
// and high bytes are made of, the first difference anywhere.
TEST(KeyTextTest, CompareTextOrdersAsByteByByte) {
  const auto reference = [](std::string_view a, std::string_view b) {
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
      const unsigned char ca = ascii::detail::kUpper[static_cast<unsigned char>(a[i])];
      const unsigned char cb = ascii::detail::kUpper[static_cast<unsigned char>(b[i])];
      if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  };
  const char kBytes[] = {'a', 'A', 'z', '[', '`', '0', '\x80', '\xE1', '\xFF', '\0', '.'};
  std::uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 20000; ++round) {
    std::string a(next() % 20, 'a');
    for (char& c : a) c = kBytes[next() % sizeof kBytes];
    std::string b = a.substr(0, next() % (a.size() + 1));
    if (next() % 2 == 0) b += std::string(next() % 6, kBytes[next() % sizeof kBytes]);
    if (!b.empty() && next() % 2 == 0) b[next() % b.size()] = kBytes[next() % sizeof kBytes];
    ASSERT_EQ(CompareText(a, b), reference(a, b)) << "\"" << a << "\" \"" << b << "\"";
    ASSERT_EQ(CompareText(b, a), reference(b, a));
  }
}

// Keys of several parts, alike in their first 16 order bytes or not, with bytes 0 and 1 (written
// as two bytes in the order text), letters in both cases, empty parts and parts that are the start
// of another: the table sorts them as CompareKeyText does.
TEST_P(KeyTableTest, SortedEntriesMatchCompareKeyTextOnAnyKeys) {
  const char kBytes[] = {'\0', '\1', '\2', 'a', 'A', 'b', '~', '\x7F', '\xE9', '5'};
  std::uint32_t seed = 99;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  KeyTable<Sum> t(GetParam());
  std::vector<std::string> keys;
  const int n = GetParam() == HashMode::kZero ? 300 : 4000;
  for (int i = 0; i < n; ++i) {
    KeyBuilder kb;
    const std::size_t parts = 1 + next() % 3;
    for (std::size_t p = 0; p < parts; ++p) {
      std::string part(next() % 12, 'a');
      for (char& c : part) c = kBytes[next() % (next() % 4 == 0 ? sizeof kBytes : 4)];
      kb.Add(part, 20);
    }
    bool inserted = false;
    t.FindOrInsert(kb.view(), &inserted);
    if (inserted) keys.emplace_back(kb.view());
  }
  std::sort(keys.begin(), keys.end(),
            [](const std::string& a, const std::string& b) { return CompareKeyText(a, b) < 0; });
  std::vector<std::string> got;
  for (const auto* e : t.SortedEntries()) got.emplace_back(e->key());
  EXPECT_EQ(got, keys);
}

// An order holds each entry by its place in the arena: over many blocks of entries, every order
// (in no order, sorted, sorted ahead and handed over, sorted again after a key was added, by
// number) gives each entry once, the very record its key finds, in the order asked for.
TEST_P(KeyTableTest, OrdersGiveEachEntryOfEveryBlockOnce) {
  KeyTable<Sum> t(GetParam());
  const int n = GetParam() == HashMode::kZero ? 2500 : 30000;
  std::vector<std::string> keys;
  for (int i = 0; i < n; ++i) {
    KeyBuilder kb;
    kb.AddNumber(static_cast<double>((i * 7919) % n)).Add(std::string(100 + i % 50, 'k'), 200);
    keys.emplace_back(kb.view());
    t.FindOrInsert(keys.back()).hits = i;
  }
  ASSERT_GT(t.bytes_reserved(), 2u * 256 * 1024) << "the entries span several blocks";
  const auto each_once = [&](const auto& order, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(order.size(), t.size());
    std::vector<int> seen(t.size());
    for (const auto* e : order) {
      ASSERT_EQ(t.Find(e->key()), &e->rec);
      ASSERT_EQ(keys[static_cast<std::size_t>(e->rec.hits)], e->key());
      ++seen[static_cast<std::size_t>(e->rec.hits)];
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(t.size()));
  };
  const auto ascending = [](const auto& order) {
    std::string_view before;
    for (const auto* e : order) {
      if (CompareKeyText(before, e->key()) >= 0 && !before.empty()) return false;
      before = e->key();
    }
    return true;
  };
  each_once(t.Entries(), "entries");
  const auto sorted = t.SortedEntries();
  each_once(sorted, "sorted");
  EXPECT_TRUE(ascending(sorted));
  t.PrepareSorted();
  const auto handed = t.SortedEntries();
  each_once(handed, "sorted ahead");
  EXPECT_TRUE(std::equal(handed.begin(), handed.end(), sorted.begin(), sorted.end()));
  t.PrepareSorted();
  KeyBuilder extra;
  extra.AddNumber(static_cast<double>(n)).Add("last", 200);
  keys.emplace_back(extra.view());
  t.FindOrInsert(keys.back()).hits = n;
  const auto again = t.SortedEntries();
  each_once(again, "sorted ahead, then a key added");
  EXPECT_TRUE(ascending(again));
  EXPECT_EQ(again[t.size() - 1]->key(), keys.back());
  double last = -1;
  for (const auto* e : t.SortedByNumber()) {
    const double v = NumberPart(KeyParts::At(e->key(), 0));
    ASSERT_LT(last, v);
    last = v;
  }
  each_once(t.SortedByNumber(), "by number");
}

// The day text of a date-time is the day it lies in, whatever the memo met before.
TEST(DayMemoTest, EachDateTimeGetsItsOwnDay) {
  DayMemo memo;
  const std::pair<double, std::string_view> kCases[] = {
      {0.0, "0"},          {45355.5, "45355"}, {45355.75, "45355"}, {45356.0, "45356"},
      {45355.25, "45355"}, {45356.0, "45356"}, {0.0, "0"},          {45355.5, "45355"}};
  for (const auto& [when, day] : kCases) EXPECT_EQ(memo.Of(when), day) << when;
}

// The look-ahead of a key is told the slot and entry its look-up will meet: the hash is the one
// the table files the key under, whatever the case of its letters.
TEST_P(KeyTableTest, ALookAheadMeetsTheEntryTheLookUpFinds) {
  KeyTable<Sum> t(GetParam());
  EXPECT_EQ(t.SlotAhead(t.HashOf(Key("0", "10.0.0.1"))), nullptr) << "no slots yet";
  EXPECT_EQ(t.EntryAhead(t.HashOf(Key("0", "10.0.0.1"))), nullptr);
  t.FindOrInsert(Key("0", "Crawler.Example")).hits = 7;
  for (const char* spelling : {"Crawler.Example", "crawler.example", "CRAWLER.EXAMPLE"}) {
    const auto* e = t.EntryAhead(t.HashOf(Key("0", spelling)));
    ASSERT_NE(e, nullptr) << spelling;
    EXPECT_EQ(&e->rec, t.Find(Key("0", spelling))) << spelling;
    EXPECT_NE(t.SlotAhead(t.HashOf(Key("0", spelling))), nullptr);
  }
}

// The ring gives back the hashes of the last pushes, newest first, as it wraps.
TEST(AheadRingTest, EachHashComesBackAsManyPushesLater) {
  AheadRing<8> ring;
  for (std::uint64_t h = 1; h <= 21; ++h) {
    ring.Push(h * 1000);
    for (std::uint64_t back = 0; back < 8 && back < h; ++back)
      ASSERT_EQ(ring.Back(back), (h - back) * 1000) << h << " " << back;
  }
}

INSTANTIATE_TEST_SUITE_P(Hash, KeyTableTest, ::testing::Values(HashMode::kFolded, HashMode::kZero),
                         [](const ::testing::TestParamInfo<HashMode>& p) {
                           return p.param == HashMode::kFolded ? "folded" : "colliding";
                         });

}  // namespace
}  // namespace orv::agg

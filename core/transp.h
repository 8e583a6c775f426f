// Transposition table and pawn hash. Sized once at start-up.
//
// From 7.51 on the table is a depth-preferred primary table of n = 2^k - 1
// entries plus an always-replace secondary table of 2n - 1, with a search
// generation in every entry. The releases before 7.51 have one table of any
// entry count without generations (secondaryCount stays 0 there): a slot
// keeps its entry against a shallower result, and against one of the same
// depth when it holds an exact score.
//
// In the parallel releases the root workers share both tables: every slot is
// then read and written under the spin lock of its stripe (one lock held at
// a time), and a probe hands out a copy taken under that lock, so that no
// worker acts on an entry another one is writing. The other releases search
// on one thread and take no lock.
#pragma once

#include <cstdint>
#include <limits>

#include "core/move.h"
#include "core/release.h"
#include "core/shared_value.h"
#include "core/types.h"

// 5.0 to 6.15 start every search from an empty table (only the last
// principal variation is put back); 4.7 ages its entries instead and 2.76
// keeps them as they are.
inline constexpr bool TT_CLEARED_PER_SEARCH = !HAS_TT_GENERATIONS && !HAS_TT_AGING && RELEASE >= 500;

// Probe and hit counters stop here instead of wrapping.
inline constexpr int HASH_COUNTER_LIMIT = std::numeric_limits<int>::max();

enum Bound : int { BOUND_NONE = 0, BOUND_EXACT = 1, BOUND_LOWER = 2, BOUND_UPPER = 3 };

struct CTranspEntry {
  std::uint32_t keyLo = 0;
  std::uint32_t keyHi = 0;
  CMove move;
  std::int16_t score = 0;
  std::int8_t depth = 0;
  std::uint8_t flags = 0;  // bits 0-1 bound, bit 2 single reply, bits 3-7 generation

  int Bound() const { return flags & 3; }
  bool SingleReply() const { return (flags & 4) != 0; }
  int Generation() const { return flags >> 3; }
  void Set(HashKey key, CMove move, int score, int depth, int bound, bool singleReply, int generation);
};
static_assert(sizeof(CTranspEntry) == 16);

// The arrays are owned by the object: one per process, never copied.
class CTranspTable {
 public:
  CTranspTable() = default;
  CTranspTable(const CTranspTable&) = delete;
  CTranspTable& operator=(const CTranspTable&) = delete;
  ~CTranspTable() { Release(); }

  int primaryCount = 0;
  int secondaryCount = 0;
  CTranspEntry* primary = nullptr;
  CTranspEntry* secondary = nullptr;
  int generation = 0;
  SharedValue<int> probes = 0;
  SharedValue<int> hits = 0;

  // n primary entries and 2n - 1 secondary entries, all zeroed. n below 1
  // counts as 1 and n is capped so that 2n - 1 still fits an int. When
  // memory runs short the count is halved (staying 2^k - 1) until both
  // arrays fit; a single-entry pair is kept in reserve, so the table always
  // has at least one slot in each array afterwards.
  // Single-table releases: n entries (at least 1) in `primary`, halved until
  // they fit, no secondary array.
  void Allocate(int n);
  void Release();
  void Store(std::uint32_t keyLo, std::uint32_t keyHi, CMove move, int score, int depth, int bound,
             bool singleReply);
  void StoreSecondary(const CTranspEntry& entry);
  int Probe(std::uint32_t keyLo, std::uint32_t keyHi);  // combined index, -1 = miss
  // Starts loading the slots that a probe of `key` reads, so that the search
  // can ask for them as soon as a child's key is known and do the child's
  // first steps while they arrive. Changes nothing that can be seen.
  void Prefetch(HashKey key) const {
    const std::uint64_t k = key;
    __builtin_prefetch(primary + k % static_cast<std::uint64_t>(primaryCount));
    if constexpr (HAS_TT_GENERATIONS) __builtin_prefetch(secondary + k % static_cast<std::uint64_t>(secondaryCount));
  }
  // The entry at a combined index. In the parallel releases this is the
  // calling thread's copy: the one its last Probe found when the index is
  // the same (and the thread has stored nothing since), else a fresh copy;
  // it stays valid until the thread's next call on the table.
  const CTranspEntry& Entry(int combinedIndex) const;
  int GetScore(int combinedIndex) const;
  CMove GetMove(int combinedIndex) const;
  // Resets the counters; advances the generation where entries carry one.
  void NextGeneration();
  void Clear();
  int GetHitRatio() const;
};

struct CPawnsEntry {
  std::uint32_t keyLo = 0;
  std::uint32_t keyHi = 0;
  Bitboard passers = 0;
  std::int16_t score = 0;
  std::uint8_t valid = 0;
};
static_assert(sizeof(CPawnsEntry) == 24);

class CPawnsTable {
 public:
  CPawnsTable() = default;
  CPawnsTable(const CPawnsTable&) = delete;
  CPawnsTable& operator=(const CPawnsTable&) = delete;
  ~CPawnsTable() { Release(); }

  int count = 0;
  CPawnsEntry* entries = nullptr;
  SharedValue<int> probes = 0;
  SharedValue<int> hits = 0;

  // n entries, all zeroed, statistics reset; sized down like
  // CTranspTable::Allocate when memory runs short, never below one entry.
  void Allocate(int n);
  void Release();
  void Clear();
  int GetHitRatio() const;

  // The pawn-structure evaluation's cache access. Probe counts a probe and,
  // on a hit, a hit (both stop once probes reaches the largest int) and
  // returns the entry of this pawn structure, nullptr when it is not cached.
  // In the parallel releases the entry is the calling thread's copy, valid
  // until its next probe.
  const CPawnsEntry* Probe(HashKey pawnKey) {
    if constexpr (HAS_PARALLEL_ROOT) return ProbeShared(pawnKey);
    if (probes < HASH_COUNTER_LIMIT) ++probes;
    CPawnsEntry& entry = entries[IndexOf(pawnKey)];
    if (entry.valid != 0 && entry.keyLo == static_cast<std::uint32_t>(pawnKey) &&
        entry.keyHi == static_cast<std::uint32_t>(pawnKey >> 32)) {
      if (probes < HASH_COUNTER_LIMIT) ++hits;
      return &entry;
    }
    return nullptr;
  }
  // Always replaces the slot; passers holds both colours' passed pawns, the
  // score is kept to 16 bits.
  void Store(HashKey pawnKey, Bitboard passers, int score) {
    if constexpr (HAS_PARALLEL_ROOT) return StoreShared(pawnKey, passers, score);
    CPawnsEntry& entry = entries[IndexOf(pawnKey)];
    entry.keyLo = static_cast<std::uint32_t>(pawnKey);
    entry.keyHi = static_cast<std::uint32_t>(pawnKey >> 32);
    entry.passers = passers;
    entry.score = static_cast<std::int16_t>(score);
    entry.valid = 1;
  }

 private:
  int IndexOf(HashKey key) const { return static_cast<int>(key % static_cast<std::uint64_t>(count)); }
  // Probe and Store under the slot's stripe lock (parallel releases).
  const CPawnsEntry* ProbeShared(HashKey pawnKey);
  void StoreShared(HashKey pawnKey, Bitboard passers, int score);
};

extern CTranspTable g_transpTable;
extern CPawnsTable g_pawnsTable;

// The largest 2^k - 1 (k >= 1) not above n; 0 when n < 1.
int RoundDownToMask(int n);

inline constexpr int DEFAULT_TRANSP_MEGABYTES = 128;
inline constexpr int DEFAULT_PAWNS_MEGABYTES = 16;

struct CHashSizes {
  int transpEntries;  // primary entries; the secondary table has 2n - 1
  int pawnsEntries;
};
// Entry counts for sizes in megabytes: a third of the bytes per primary
// slot (one primary and two secondary 16-byte entries), 24 bytes per pawn
// entry, each rounded down to 2^k - 1. A size that is not 1 to 4095 MB (the
// byte count must fit 32 bits) is taken as the default of its table.
CHashSizes ComputeHashSizes(int transpMegabytes, int pawnsMegabytes);

// Sizes both tables from megabytes (the configuration's max_transp_size and
// max_pawns_size), resets the evaluation margins.
void InitHashTables(int transpMegabytes, int pawnsMegabytes);

inline constexpr int DEFAULT_TRANSP_ENTRIES = 3145727;
inline constexpr int DEFAULT_PAWNS_ENTRIES = 196607;

// Entry counts as configured in the single-table releases, taken as they
// are (no rounding). A count below 1, or one whose byte count does not fit
// 32 bits (16 bytes per table entry, 24 per pawn entry), is taken as the
// default of its table.
CHashSizes ComputeHashSizesByEntries(int transpEntries, int pawnsEntries);

// Sizes both tables from entry counts (transp_size and pawns_size of the
// releases before 7.51), resets the evaluation margins.
void InitHashTablesByEntries(int transpEntries, int pawnsEntries);

// Tries tryAllocate(n), then with the count halved until it succeeds or n
// reaches 1; returns the count that succeeded, 0 when even a single entry
// failed. With keepMask a count of 2^k - 1 stays 2^k - 1.
template <class TryAllocate>
int AllocateHalving(int n, TryAllocate tryAllocate, bool keepMask = true) {
  if (n < 1) n = 1;
  for (;;) {
    if (tryAllocate(n)) return n;
    if (n == 1) return 0;
    n = keepMask ? RoundDownToMask(n / 2) : n / 2;  // n >= 2 here, so at least 1
  }
}

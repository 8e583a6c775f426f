#include "core/transp.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>

#include "core/margins.h"
#include "platform/large_memory.h"
#include "platform/spinlock.h"

CTranspTable g_transpTable;
CPawnsTable g_pawnsTable;

namespace {

constexpr std::uint32_t KeyLo(HashKey key) { return static_cast<std::uint32_t>(key); }
constexpr std::uint32_t KeyHi(HashKey key) { return static_cast<std::uint32_t>(key >> 32); }
constexpr std::uint64_t JoinKey(std::uint32_t lo, std::uint32_t hi) {
  return (static_cast<std::uint64_t>(hi) << 32) | lo;
}
int IndexOf(std::uint64_t key, int count) {
  return static_cast<int>(key % static_cast<std::uint64_t>(count));
}

// The entry arrays live in large-page memory (see platform/large_memory.h):
// a probe then rarely misses the address-translation cache as well as the
// data cache. Entries are plain data, so clearing is a memset of zeros.
static_assert(std::is_trivially_copyable_v<CTranspEntry> && std::is_trivially_destructible_v<CTranspEntry>);
static_assert(std::is_trivially_copyable_v<CPawnsEntry> && std::is_trivially_destructible_v<CPawnsEntry>);

template <class Entry>
Entry* NewEntries(int count) {
  void* memory = platform::AllocateLarge(sizeof(Entry) * static_cast<std::size_t>(count));
  if (memory == nullptr) return nullptr;
  Entry* entries = static_cast<Entry*>(memory);
  std::uninitialized_default_construct_n(entries, count);
  return entries;
}

// Nothing to destroy: the entries are trivially destructible.
template <class Entry>
void DeleteEntries(Entry* entries) {
  platform::FreeLarge(entries);
}

template <class Entry>
void ZeroEntries(Entry* entries, int count) {
  if (count <= 0) return;
  std::memset(static_cast<void*>(entries), 0, sizeof(Entry) * static_cast<std::size_t>(count));
}

// Used when not even one entry can be allocated, so every probe and store
// still has a slot to address. Never freed.
CTranspEntry g_reservePrimary[1];
CTranspEntry g_reserveSecondary[1];
CPawnsEntry g_reservePawns[1];

// Largest primary count whose secondary count 2n - 1 still fits an int.
constexpr int MAX_PRIMARY_ENTRIES = (1 << 30) - 1;

constexpr std::uint64_t BYTES_PER_MEGABYTE = 1u << 20;
constexpr std::uint64_t MAX_BYTE_COUNT = 0xFFFFFFFFu;  // counts are 32-bit
constexpr int TRANSP_BYTES_PER_SLOT = 48;              // 16 x (1 primary + 2 secondary)
constexpr int PAWNS_BYTES_PER_ENTRY = 24;

// Bytes for a size in megabytes; a size outside 1..4095 MB gives the default.
std::uint32_t MegabytesToBytes(int megabytes, int defaultMegabytes) {
  if (megabytes < 1 || static_cast<std::uint64_t>(megabytes) * BYTES_PER_MEGABYTE > MAX_BYTE_COUNT) {
    megabytes = defaultMegabytes;
  }
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(megabytes) * BYTES_PER_MEGABYTE);
}

// An entry count as configured; one below 1 or whose byte count does not
// fit 32 bits (the old programs computed it in 32 bits, where it wrapped to
// a tiny or absurd size) gives the default.
int EntriesOrDefault(int entries, std::size_t entryBytes, int defaultEntries) {
  if (entries < 1 || static_cast<std::uint64_t>(entries) * entryBytes > MAX_BYTE_COUNT) return defaultEntries;
  return entries;
}

// --- Sharing between the root workers (parallel releases only) -------------
//
// A slot's lock is chosen by its address, so that the primary table, the
// secondary table and the pawn hash need no lock arrays of their own
// size. A thread never holds two of these locks, so no order between them
// is needed. Each lock has a cache line of its own.
struct alignas(64) CStripeLock {
  platform::SpinLock lock;
};
constexpr std::uintptr_t STRIPE_COUNT = 1024;
CStripeLock g_stripeLocks[STRIPE_COUNT];

platform::SpinLock& StripeOf(const void* slot) {
  return g_stripeLocks[(reinterpret_cast<std::uintptr_t>(slot) >> 4) % STRIPE_COUNT].lock;
}

// The calling thread's copy of the last transposition entry it probed or
// read, and of the last pawn entry it found.
struct CTranspSnapshot {
  const CTranspTable* table = nullptr;
  int index = -1;
  CTranspEntry entry;
};
thread_local CTranspSnapshot t_transpSnapshot;
thread_local CPawnsEntry t_pawnsSnapshot;

[[maybe_unused]] void ForgetSnapshot() { t_transpSnapshot.index = -1; }

[[maybe_unused]] CTranspEntry CopySlot(const CTranspEntry& slot) {
  platform::SpinLockGuard guard(StripeOf(&slot));
  return slot;
}

}  // namespace

void CTranspEntry::Set(HashKey key, CMove newMove, int newScore, int newDepth, int bound,
                       bool singleReply, int newGeneration) {
  keyLo = KeyLo(key);
  keyHi = KeyHi(key);
  move = newMove;
  score = static_cast<std::int16_t>(newScore);
  depth = static_cast<std::int8_t>(newDepth);
  flags = static_cast<std::uint8_t>((bound & 3) | (singleReply ? 4 : 0) | ((newGeneration & 15) << 3));
}

// --- CTranspTable -----------------------------------------------------------

void CTranspTable::Allocate(int n) {
  Release();
  int granted = 0;
  if constexpr (HAS_TT_GENERATIONS) {
    n = std::min(std::max(n, 1), MAX_PRIMARY_ENTRIES);
    granted = AllocateHalving(n, [this](int count) {
      primary = NewEntries<CTranspEntry>(count);
      secondary = primary == nullptr ? nullptr : NewEntries<CTranspEntry>(2 * count - 1);
      if (secondary != nullptr) return true;
      DeleteEntries(primary);
      primary = nullptr;
      return false;
    });
  } else {
    granted = AllocateHalving(
        n,
        [this](int count) {
          primary = NewEntries<CTranspEntry>(count);
          return primary != nullptr;
        },
        false);
  }
  if (granted == 0) {
    primary = g_reservePrimary;
    if constexpr (HAS_TT_GENERATIONS) secondary = g_reserveSecondary;
    primaryCount = 1;
  } else {
    primaryCount = granted;
  }
  secondaryCount = HAS_TT_GENERATIONS ? 2 * primaryCount - 1 : 0;
  Clear();
  probes = 0;
  hits = 0;
}

void CTranspTable::Release() {
  if (primary != g_reservePrimary) DeleteEntries(primary);
  if (secondary != g_reserveSecondary) DeleteEntries(secondary);
  primary = nullptr;
  secondary = nullptr;
  primaryCount = 0;
  secondaryCount = 0;
}

// The workers' locking below covers the single table of the parallel
// releases; the two-table form is searched by one thread only.
static_assert(!HAS_PARALLEL_ROOT || !HAS_TT_GENERATIONS);

void CTranspTable::Store(std::uint32_t keyLo, std::uint32_t keyHi, CMove move, int score, int depth,
                         int bound, bool singleReply) {
  const std::uint64_t key = JoinKey(keyLo, keyHi);
  CTranspEntry& slot = primary[IndexOf(key, primaryCount)];
  if constexpr (!HAS_TT_GENERATIONS) {
    // The root workers of the parallel releases share the table: the slot
    // is judged and written under its stripe's lock.
    [[maybe_unused]] std::optional<platform::SpinLockGuard> guard;
    if constexpr (HAS_PARALLEL_ROOT) {
      ForgetSnapshot();
      guard.emplace(StripeOf(&slot));
    }
    // Whatever position it belongs to, a deeper entry stays, and so does an
    // exact score of the same depth.
    if (slot.depth > depth || (slot.depth == depth && slot.Bound() == BOUND_EXACT)) return;
    slot.Set(key, move, score, depth, bound, singleReply, 0);
    return;
  }
  CTranspEntry fresh;
  fresh.Set(key, move, score, depth, bound, singleReply, generation);

  // A deeper result of this search keeps its primary slot, whatever position
  // it belongs to; the newcomer goes to the always-replace table.
  if (slot.Generation() == generation && depth < slot.depth) {
    StoreSecondary(fresh);
    return;
  }
  // A different position being displaced survives in the secondary table.
  if (slot.Bound() != BOUND_NONE && (slot.keyLo != keyLo || slot.keyHi != keyHi)) {
    StoreSecondary(slot);
  }
  slot = fresh;
}

void CTranspTable::StoreSecondary(const CTranspEntry& entry) {
  secondary[IndexOf(JoinKey(entry.keyLo, entry.keyHi), secondaryCount)] = entry;
}

int CTranspTable::Probe(std::uint32_t keyLo, std::uint32_t keyHi) {
  if (probes < HASH_COUNTER_LIMIT) ++probes;
  const std::uint64_t key = JoinKey(keyLo, keyHi);

  const int i = IndexOf(key, primaryCount);
  if constexpr (HAS_PARALLEL_ROOT) {
    // The slot is tested on a copy; a copy that matches is kept for Entry,
    // so the caller reads the very entry that matched.
    CTranspSnapshot& snapshot = t_transpSnapshot;
    snapshot.table = this;
    snapshot.index = -1;
    const CTranspEntry copy = CopySlot(primary[i]);
    if (copy.Bound() == BOUND_NONE || copy.keyLo != keyLo || copy.keyHi != keyHi) return -1;
    if (probes < HASH_COUNTER_LIMIT) ++hits;
    snapshot.index = i;
    snapshot.entry = copy;
    return i;
  }
  const CTranspEntry& first = primary[i];
  if (first.Bound() != BOUND_NONE && first.keyLo == keyLo && first.keyHi == keyHi) {
    if (probes < HASH_COUNTER_LIMIT) ++hits;
    return i;
  }
  if constexpr (!HAS_TT_GENERATIONS) return -1;
  const int j = IndexOf(key, secondaryCount);
  const CTranspEntry& second = secondary[j];
  if (second.Bound() != BOUND_NONE && second.keyLo == keyLo && second.keyHi == keyHi) {
    if (probes < HASH_COUNTER_LIMIT) ++hits;
    return primaryCount + j;
  }
  return -1;
}

const CTranspEntry& CTranspTable::Entry(int combinedIndex) const {
  const CTranspEntry& slot =
      combinedIndex < primaryCount ? primary[combinedIndex] : secondary[combinedIndex - primaryCount];
  if constexpr (HAS_PARALLEL_ROOT) {
    CTranspSnapshot& snapshot = t_transpSnapshot;
    if (snapshot.table == this && snapshot.index == combinedIndex) return snapshot.entry;
    snapshot.table = this;
    snapshot.index = combinedIndex;
    snapshot.entry = CopySlot(slot);
    return snapshot.entry;
  }
  return slot;
}

int CTranspTable::GetScore(int combinedIndex) const { return Entry(combinedIndex).score; }

CMove CTranspTable::GetMove(int combinedIndex) const { return Entry(combinedIndex).move; }

void CTranspTable::NextGeneration() {
  if constexpr (HAS_TT_GENERATIONS) generation = (generation + 1) % 16;
  probes = 0;
  hits = 0;
}

void CTranspTable::Clear() {
  if constexpr (HAS_PARALLEL_ROOT) ForgetSnapshot();
  generation = 0;
  ZeroEntries(primary, primaryCount);
  ZeroEntries(secondary, secondaryCount);
}

int CTranspTable::GetHitRatio() const {
  if (probes == 0) return -1;
  return static_cast<int>(static_cast<double>(hits) * 100.0 / static_cast<double>(probes));
}

// --- CPawnsTable ------------------------------------------------------------

void CPawnsTable::Allocate(int n) {
  Release();
  // Counts of 2^k - 1 stay so from 7.51 on; earlier counts are arbitrary.
  const int granted = AllocateHalving(
      n,
      [this](int size) {
        entries = NewEntries<CPawnsEntry>(size);
        return entries != nullptr;
      },
      HAS_TT_GENERATIONS);
  if (granted == 0) {
    entries = g_reservePawns;
    count = 1;
  } else {
    count = granted;
  }
  Clear();
}

void CPawnsTable::Release() {
  if (entries != g_reservePawns) DeleteEntries(entries);
  entries = nullptr;
  count = 0;
}

const CPawnsEntry* CPawnsTable::ProbeShared(HashKey pawnKey) {
  if (probes < HASH_COUNTER_LIMIT) ++probes;
  const CPawnsEntry& slot = entries[IndexOf(pawnKey)];
  {
    platform::SpinLockGuard guard(StripeOf(&slot));
    t_pawnsSnapshot = slot;
  }
  const CPawnsEntry& entry = t_pawnsSnapshot;
  if (entry.valid != 0 && entry.keyLo == static_cast<std::uint32_t>(pawnKey) &&
      entry.keyHi == static_cast<std::uint32_t>(pawnKey >> 32)) {
    if (probes < HASH_COUNTER_LIMIT) ++hits;
    return &entry;
  }
  return nullptr;
}

void CPawnsTable::StoreShared(HashKey pawnKey, Bitboard passers, int score) {
  CPawnsEntry fresh;
  fresh.keyLo = static_cast<std::uint32_t>(pawnKey);
  fresh.keyHi = static_cast<std::uint32_t>(pawnKey >> 32);
  fresh.passers = passers;
  fresh.score = static_cast<std::int16_t>(score);
  fresh.valid = 1;
  CPawnsEntry& slot = entries[IndexOf(pawnKey)];
  platform::SpinLockGuard guard(StripeOf(&slot));
  slot = fresh;
}

void CPawnsTable::Clear() {
  probes = 0;
  hits = 0;
  ZeroEntries(entries, count);
}

int CPawnsTable::GetHitRatio() const {
  if (probes == 0) return -1;
  return static_cast<int>(static_cast<double>(hits) * 100.0 / static_cast<double>(probes));
}

// --- Sizing -----------------------------------------------------------------

int RoundDownToMask(int n) {
  if (n < 1) return 0;
  long long b = 2;  // 64-bit: for n near the int limit b reaches 2^31
  while (2 * b - 1 <= n) b *= 2;
  return static_cast<int>(b - 1);
}

CHashSizes ComputeHashSizes(int transpMegabytes, int pawnsMegabytes) {
  const std::uint32_t transpBytes = MegabytesToBytes(transpMegabytes, DEFAULT_TRANSP_MEGABYTES);
  const std::uint32_t pawnsBytes = MegabytesToBytes(pawnsMegabytes, DEFAULT_PAWNS_MEGABYTES);
  return {RoundDownToMask(static_cast<int>(transpBytes / TRANSP_BYTES_PER_SLOT)),
          RoundDownToMask(static_cast<int>(pawnsBytes / PAWNS_BYTES_PER_ENTRY))};
}

CHashSizes ComputeHashSizesByEntries(int transpEntries, int pawnsEntries) {
  return {EntriesOrDefault(transpEntries, sizeof(CTranspEntry), DEFAULT_TRANSP_ENTRIES),
          EntriesOrDefault(pawnsEntries, sizeof(CPawnsEntry), DEFAULT_PAWNS_ENTRIES)};
}

namespace {

void AllocateHashTables(const CHashSizes& sizes) {
  g_transpTable.Allocate(sizes.transpEntries);
  g_pawnsTable.Allocate(sizes.pawnsEntries);
  g_lazyMargin = 100;
  g_deltaMargin = 100;
}

}  // namespace

void InitHashTables(int transpMegabytes, int pawnsMegabytes) {
  AllocateHashTables(ComputeHashSizes(transpMegabytes, pawnsMegabytes));
}

void InitHashTablesByEntries(int transpEntries, int pawnsEntries) {
  AllocateHashTables(ComputeHashSizesByEntries(transpEntries, pawnsEntries));
}

// Transposition table (depth-preferred primary table of n = 2^k - 1 entries
// plus an always-replace secondary table of 2n - 1) and the pawn hash.
// Used by the search thread only; sized once at start-up.
#pragma once

#include <cstdint>

#include "core/move.h"
#include "core/types.h"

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

class CTranspTable {
 public:
  int primaryCount = 0;
  int secondaryCount = 0;
  CTranspEntry* primary = nullptr;
  CTranspEntry* secondary = nullptr;
  int generation = 0;
  int probes = 0;
  int hits = 0;

  void Allocate(int n);
  void Release();
  void Store(std::uint32_t keyLo, std::uint32_t keyHi, CMove move, int score, int depth, int bound,
             bool singleReply);
  void StoreSecondary(const CTranspEntry& entry);
  int Probe(std::uint32_t keyLo, std::uint32_t keyHi);  // combined index, -1 = miss
  const CTranspEntry& Entry(int combinedIndex) const;
  int GetScore(int combinedIndex) const;
  CMove GetMove(int combinedIndex) const;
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
  int count = 0;
  CPawnsEntry* entries = nullptr;
  int probes = 0;
  int hits = 0;

  void Allocate(int n);
  void Release();
  void Clear();
  int GetHitRatio() const;
};

extern CTranspTable g_transpTable;
extern CPawnsTable g_pawnsTable;

int RoundDownToMask(int n);
// Sizes both tables from megabytes (the configuration's max_transp_size and
// max_pawns_size), resets the evaluation margins.
void InitHashTables(int transpMegabytes, int pawnsMegabytes);

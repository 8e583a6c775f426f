// Built-in hints: moves the engine plays in given opening positions without
// looking at the book, (position, move) pairs the book must not suggest, and
// moves the book never suggests anywhere.
//
// The positions are stored by hashKey. They are built at start-up by
// replaying each hint line from the initial array with the engine's own key
// table, so the hints always match the keys of the book files this engine
// writes (castling rights and en passant state included).
#pragma once

#include <cstdint>
#include <vector>

#include "core/move.h"
#include "core/types.h"

struct CHintsEntry {
  std::uint32_t keyLo = 0;
  std::uint32_t keyHi = 0;
  CMove move;
};

class CHints {
 public:
  // Empty lists; the built-in content comes from BuiltInHints().
  CHints() = default;

  // Insert in front of the first entry whose key is not smaller, so the two
  // keyed lists stay sorted by (keyHi, keyLo) unsigned.
  void AddBookHint(std::uint32_t keyLo, std::uint32_t keyHi, CMove move);
  void AddExcludedBookMove(std::uint32_t keyLo, std::uint32_t keyHi, CMove move);
  void AddExcludedMove(CMove move) { excludedMoves.push_back(move); }

  // The hinted move of the position, 0 when there is none.
  CMove FindBookHint(std::uint32_t keyLo, std::uint32_t keyHi) const;
  CMove FindBookHint(HashKey key) const;
  bool IsExcludedBookMove(std::uint32_t keyLo, std::uint32_t keyHi, CMove move) const;
  bool IsExcludedBookMove(HashKey key, CMove move) const;
  bool IsExcludedMove(CMove move) const;

  std::vector<CHintsEntry> bookHints;
  std::vector<CHintsEntry> excludedBookMoves;
  std::vector<CMove> excludedMoves;
};

// The hints of the release being built. Built on first use from the key
// tables, so InitTables must have run before.
const CHints& BuiltInHints();

// Builds the hints of this release (exposed for tests).
CHints BuildReleaseHints();

// The key of the position reached by playing the coordinate moves (e.g.
// "d2d4 d7d5") from the initial array, and the generated move named by
// `hintMove` in that position (0 when `hintMove` is empty). False when a
// move of the line is not a legal move of its position.
bool ReplayHintLine(const char* line, const char* hintMove, HashKey& key, CMove& move);

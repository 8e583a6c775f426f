// The opening book: how many games of a collection reached each position.
//
// File format (binary, little-endian, no header):
//   uint32 count
//   count records of 16 bytes: uint32 keyLo, uint32 keyHi, int32 weight,
//   4 padding bytes (written as zero, never read)
// Records are sorted ascending by (keyHi, keyLo), both unsigned, so a lookup
// is a binary search. A record stands for the position reached after a move;
// the initial position itself is never recorded. The keys are the engine's
// own hashKey values, so a book only serves the key table that built it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/types.h"

namespace platform {
class CInputFile;
}

// A stored weight below this reads as 0; book creation never writes one.
inline constexpr int BOOK_MIN_WEIGHT = 3;
// Hints and book are used while moveCount / 2 <= BOOK_MAX_MOVES.
inline constexpr int BOOK_MAX_MOVES = 20;
// A book move under this share (in percent) of the total weight is dropped.
inline constexpr int BOOK_MIN_PERCENT = 5;

inline constexpr int BOOK_HEADER_BYTES = 4;
inline constexpr int BOOK_RECORD_BYTES = 16;
// The largest book file loaded: 256 MiB, over 16 million records, far more
// than any collection of games gives. The book is held whole in memory; a
// larger file leaves it empty.
inline constexpr std::uint64_t MAX_BOOK_FILE_BYTES = std::uint64_t{256} << 20;

struct CBookEntry {
  std::uint32_t keyLo = 0;
  std::uint32_t keyHi = 0;
  std::int32_t weight = 0;
};

inline std::uint32_t KeyLow(HashKey key) { return static_cast<std::uint32_t>(key); }
inline std::uint32_t KeyHigh(HashKey key) { return static_cast<std::uint32_t>(key >> 32); }

// Ascending (keyHi, keyLo), unsigned: the order of the file and of lookups.
inline bool BookKeyLess(std::uint32_t aLo, std::uint32_t aHi, std::uint32_t bLo, std::uint32_t bHi) {
  return aHi < bHi || (aHi == bHi && aLo < bLo);
}

enum class BookLoadResult { LOADED, MISSING, MALFORMED };

class COpeningBook {
 public:
  COpeningBook() = default;
  // Loads the file when the name is not empty (see Load).
  explicit COpeningBook(const std::string& name);

  // Replaces the contents by the file's. A missing file, or a name that is
  // no regular file, gives an empty book silently (start-up reports it on
  // its own); reading never goes past the file's size. A file that is too
  // short for its count, or whose records are out of order, would give
  // wrong answers, and one larger than MAX_BOOK_FILE_BYTES or whose records
  // do not fit in memory cannot be held: the book is left empty and one log
  // line says why.
  BookLoadResult Load(const std::string& name);

  // Weight of the position, 0 when absent or below BOOK_MIN_WEIGHT.
  int GetWeight(std::uint32_t keyLo, std::uint32_t keyHi) const;
  int GetWeight(HashKey key) const { return GetWeight(KeyLow(key), KeyHigh(key)); }

  int Count() const { return static_cast<int>(entries.size()); }

  // --- building (book creation) -------------------------------------------
  // Empties the book for a build.
  void Clear();
  // Counts one more game reaching the position. Entries keep the order of
  // first appearance; the key index makes this constant time per call.
  void AddPosition(std::uint32_t keyLo, std::uint32_t keyHi);
  void AddPosition(HashKey key) { AddPosition(KeyLow(key), KeyHigh(key)); }
  // Keeps the entries with weight >= BOOK_MIN_WEIGHT (order kept) and says so.
  void RemoveUnused();
  // Stable sort into file order and says so.
  void Sort();
  // Writes the file and says so; false (with the error text) when the file
  // cannot be created or written. The entries stay in memory either way.
  bool Save(const std::string& name) const;
  // The file image of the current entries.
  std::string ToBytes() const;

  std::vector<CBookEntry> entries;

 private:
  BookLoadResult LoadFromFile(platform::CInputFile& file, std::string& why);

  std::unordered_map<HashKey, std::size_t> index_;  // key -> entries index while building
};

// The book the engine plays from, loaded at start-up from the file named by
// opening_book; book creation refills it.
extern COpeningBook g_openingBook;


// Table index speed: calls every index function of each table family on
// seeded random positions (kings apart, pawns on ranks 2 to 7) and prints
// nanoseconds per call for each family.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "core/position.h"
#include "core/tables.h"
#include "platform/clock.h"
#include "tablebase/index_function.h"
#include "tablebase/probe_view.h"

namespace {

// Each table gets this many random placements, alternately paired with its white-to-move and
// black-to-move index function.
constexpr int POSITIONS_PER_TABLE = 64;
constexpr unsigned SEED = 875;
constexpr std::int64_t MIN_RUN_MS = 500;

// Any letter other than q, r, b or n counts as a pawn.
int TypeOfLetter(char c) {
  switch (c) {
    case 'q': return QUEEN;
    case 'r': return ROOK;
    case 'b': return BISHOP;
    case 'n': return KNIGHT;
    default: return PAWN;
  }
}

// A random placement of the table's men with the kings apart.
void PlaceRandom(CPosition& pos, const std::string& name, std::mt19937& random) {
  // Starts over from an empty board whenever the kings touch or some man finds no empty square in
  // 100 tries.
  for (;;) {
    pos.Clear();
    const int wk = static_cast<int>(random() % 64);
    const int bk = static_cast<int>(random() % 64);
    // Both squared differences at most 1 means the same or neighbouring squares. For example, a1
    // (0) and b2 (9) give df = -1 and dr = -1, so this placement is retried.
    const int df = (wk & 7) - (bk & 7), dr = (wk >> 3) - (bk >> 3);
    if (df * df <= 1 && dr * dr <= 1) continue;
    pos.PutPiece(wk, KING);
    pos.PutPiece(bk, -KING);
    // The men before the second 'k' of the name are white and those after it are black. Index 0 is
    // the white king and is skipped by starting the loop at 1.
    const std::size_t second = name.find('k', 1);
    bool ok = true;
    for (std::size_t i = 1; i < name.size() && ok; ++i) {
      if (i == second) continue;
      const int type = TypeOfLetter(name[i]);
      int square = 0;
      int tries = 0;
      do {
        // Squares 8 to 55 keep pawns on ranks 2 to 7.
        square = type == PAWN ? 8 + static_cast<int>(random() % 48) : static_cast<int>(random() % 64);
      } while (pos.board[square] != 0 && ++tries < 100);
      ok = pos.board[square] == 0;
      if (ok) pos.PutPiece(square, i > second ? -type : type);
    }
    if (ok) return;
  }
}

void RunFamily(const char* label, std::span<const CTableFunctions> family, std::mt19937& random) {
  struct CSample {
    std::unique_ptr<CPosition> position;
    TableIndexFunction f;
  };
  std::vector<CSample> samples;
  for (const CTableFunctions& t : family)
    for (int n = 0; n < POSITIONS_PER_TABLE; ++n) {
      auto pos = std::make_unique<CPosition>();
      PlaceRandom(*pos, t.name, random);
      samples.push_back({std::move(pos), n % 2 ? t.blackToMove : t.whiteToMove});
    }
  // Both probe views are built before the clock starts, so the timed loop measures only the index
  // functions.
  std::vector<CProbeView> white, black;
  for (const CSample& s : samples) {
    white.push_back(MakeProbeView(*s.position, true));
    black.push_back(MakeProbeView(*s.position, false));
  }
  std::uint64_t calls = 0;
  std::uint32_t checksum = 0;
  const std::int64_t start = platform::Ticks();
  std::int64_t elapsed = 0;
  do {
    // The checksum is summed and later printed, so no call's result goes unused.
    for (std::size_t i = 0; i < samples.size(); ++i) checksum += samples[i].f(white[i], black[i], -1, 0);
    calls += samples.size();
    elapsed = platform::Ticks() - start;
  } while (elapsed < MIN_RUN_MS);
  // Two functions per table. Nanoseconds come from elapsed milliseconds times 1e6 over calls, so
  // 500 ms for 1,000,000 calls prints 500.
  std::printf("%-38s %3zu functions  %8.2f ns per call  (checksum %08x)\n", label, family.size() * 2,
              1e6 * static_cast<double>(elapsed) / static_cast<double>(calls), checksum);
}

}  // namespace

int main() {
  InitTables();
  // One generator runs through all families in turn, so each family's positions depend on the
  // families before it.
  std::mt19937 random(SEED);
  RunFamily("three and four men", GetThreeFourManTables(), random);
  RunFamily("five men, two pieces against one", GetFiveManTwoManPawnlessTables(), random);
  RunFamily("five men with pawns, two against one", GetFiveManTwoManPawnTables(), random);
  RunFamily("five men, three against the king", GetFiveManLoneKingTables(), random);
  RunFamily("six men", GetSixManTables(), random);
  return 0;
}

// Evaluation speed: evaluates a fixed set of positions (from seeded random
// legal games) many times, with the pawn hash warm (every structure cached)
// and cold (the position's slot emptied before each call), and prints
// evaluations per second.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "core/margins.h"
#include "core/movegen.h"
#include "core/position.h"
#include "core/release.h"
#include "core/tables.h"
#include "core/transp.h"
#include "platform/clock.h"

namespace {

constexpr int GAMES = 40;
constexpr int PLIES_PER_GAME = 100;
constexpr int STRIDE = 4;
constexpr unsigned SEED = 875;
constexpr std::int64_t MIN_RUN_MS = 1000;

bool MakeRandomLegalMove(CPosition& pos, std::mt19937& random) {
  CMove moves[MOVE_LIST_SIZE];
  int count = 0;
  if (pos.IsInCheck()) {
    count = pos.GenerateEvasions(moves);
  } else {
    count = GENERATE_CAPTURES(pos, moves);
    count += GENERATE_NON_CAPTURES(pos, moves + count);
  }
  std::vector<CMove> legal;
  for (int i = 0; i < count; ++i) {
    const int saved = pos.MakeMove(moves[i]);
    if (!pos.IsOpponentInCheck()) legal.push_back(moves[i]);
    pos.UnmakeMove(moves[i], saved);
  }
  if (legal.empty()) return false;
  pos.MakeMove(legal[random() % legal.size()]);
  return true;
}

std::vector<std::unique_ptr<CPosition>> BuildPositions() {
  std::vector<std::unique_ptr<CPosition>> positions;
  std::mt19937 random(SEED);
  for (int game = 0; game < GAMES; ++game) {
    auto pos = std::make_unique<CPosition>();
    pos->SetStartPosition();
    for (int ply = 0; ply < PLIES_PER_GAME; ++ply) {
      if (!MakeRandomLegalMove(*pos, random)) break;
      if (ply % STRIDE == 0) {
        auto copy = std::make_unique<CPosition>();
        copy->CopyFrom(*pos);
        positions.push_back(std::move(copy));
      }
    }
  }
  return positions;
}

// Full window, so the lazy cut-off never returns early: every call runs all
// the terms. `cold` empties the position's pawn-hash slot before each call.
// Returns evaluations per second.
double Run(std::vector<std::unique_ptr<CPosition>>& positions, bool cold) {
  std::int64_t evaluations = 0;
  volatile int sink = 0;
  const std::int64_t start = platform::Ticks();
  std::int64_t elapsed = 0;
  do {
    for (int round = 0; round < 20; ++round) {
      for (auto& pos : positions) {
        if (cold) g_pawnsTable.entries[pos->pawnKey % static_cast<std::uint64_t>(g_pawnsTable.count)].valid = 0;
        sink = sink + pos->Evaluate(-INFINITE_SCORE, INFINITE_SCORE, 0);
        ++evaluations;
      }
    }
    elapsed = platform::Ticks() - start;
  } while (elapsed < MIN_RUN_MS);
  return static_cast<double>(evaluations) * 1000.0 / static_cast<double>(elapsed);
}

// Sum of one pass, to tell the position set and the evaluation apart between
// builds.
long long Checksum(std::vector<std::unique_ptr<CPosition>>& positions) {
  long long sum = 0;
  for (auto& pos : positions) sum += pos->Evaluate(-INFINITE_SCORE, INFINITE_SCORE, 0);
  return sum;
}

}  // namespace

int main() {
  InitTables();
  g_pawnsTable.Allocate(RoundDownToMask(16 * 1024 * 1024 / 24));
  g_lazyMargin = 100;
  g_deltaMargin = 100;

  auto positions = BuildPositions();
  std::printf("positions: %zu (from %d seeded random games)\n", positions.size(), GAMES);

  g_pawnsTable.Clear();
  std::printf("checksum of one pass: %lld\n", Checksum(positions));  // also fills the pawn hash
  std::printf("pawn hash warm: %.0f evaluations/s\n", Run(positions, false));
  std::printf("pawn hash cold: %.0f evaluations/s\n", Run(positions, true));
  return 0;
}

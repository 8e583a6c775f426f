// Move generation and make/unmake speed: perft 6 of the initial array and
// perft 5 of a middle-game position full of tactics, single-threaded.
// Prints the leaf nodes, the seconds and the leaf nodes per second of each.
#include <cstdio>
#include <memory>
#include <string>

#include "core/tables.h"
#include "platform/clock.h"
#include "tools/perft_count.h"
#include "tools/perft_fen.h"

namespace {

struct BenchCase {
  const char* fen;
  int depth;
  std::uint64_t expected;
};

constexpr BenchCase CASES[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6, 119060324},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 5, 193690690},
};

}  // namespace

int main() {
  InitTables();
  auto position = std::make_unique<CPosition>();
  auto counter = std::make_unique<perft::CPerft>();
  std::uint64_t allNodes = 0;
  std::int64_t allMs = 0;
  int status = 0;
  for (const BenchCase& c : CASES) {
    std::string error;
    if (!perft::ReadFen(c.fen, *position, error)) {
      std::fprintf(stderr, "bad FEN %s: %s\n", c.fen, error.c_str());
      return 2;
    }
    const std::int64_t start = platform::Ticks();
    const std::uint64_t nodes = counter->Count(*position, c.depth);
    const std::int64_t ms = platform::Ticks() - start;
    const double seconds = ms / 1000.0;
    std::printf("perft %d %s\n  nodes %llu  seconds %.3f  nodes/s %.0f%s\n", c.depth, c.fen,
                static_cast<unsigned long long>(nodes), seconds, seconds > 0 ? nodes / seconds : 0.0,
                nodes == c.expected ? "" : "  WRONG COUNT");
    if (nodes != c.expected) status = 1;
    allNodes += nodes;
    allMs += ms;
  }
  std::printf("total nodes %llu  seconds %.3f  nodes/s %.0f\n", static_cast<unsigned long long>(allNodes),
              allMs / 1000.0, allMs > 0 ? allNodes / (allMs / 1000.0) : 0.0);
  return status;
}

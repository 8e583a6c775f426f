// Search benchmark and signature.
//
// Searches a fixed set of positions, each with fresh tables, to a fixed
// number of iterations and prints the best move and the node count of each,
// then the total and the speed. The total node count is the search's
// signature: any change to move generation, ordering, pruning or evaluation
// changes it, and it must not depend on the build type, addresses or time.
//
//   orvex-bench              the table, total nodes, nodes per second
//   orvex-bench --signature  the total node count only
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/fen.h"
#include "core/position.h"
#include "core/root_search.h"
#include "core/tables.h"
#include "core/text.h"
#include "core/transp.h"
#include "platform/clock.h"

namespace {

struct BenchPosition {
  const char* fen;
  int iterations;
};

// Openings, quiet and tactical middlegames, endgames, and mates in 1 to 3.
constexpr BenchPosition BENCH_POSITIONS[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 7},
    {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -", 7},
    {"rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6", 7},
    {"rnbqkbnr/ppp1pppp/8/3p4/2PP4/8/PP2PPPP/RNBQKBNR b KQkq c3", 7},
    {"r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq -", 7},
    {"r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - -", 7},
    {"r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - -", 7},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 6},
    {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -", 6},
    {"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq -", 6},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -", 6},
    {"3r1rk1/p4ppp/1pq1pn2/8/2P5/1P3Q2/P4PPP/2RR2K1 w - -", 7},
    {"8/8/4k3/8/2P5/4K3/8/8 w - -", 12},
    {"8/5pk1/6p1/8/8/6P1/r4PK1/4R3 w - -", 9},
    {"8/8/1p6/p1p5/P1P2k2/1P6/6K1/8 w - -", 12},
    {"8/2k5/8/3B4/8/3N4/8/4K3 w - -", 9},
    {"1K1k4/1P6/8/8/8/8/r7/2R5 w - -", 9},
    {"8/8/8/8/4k3/8/4P3/4K3 w - -", 12},
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", 6},
    {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -", 6},
    {"kbK5/pp6/1P6/8/8/8/8/R7 w - -", 6},
    {"7k/8/8/8/8/8/R7/1R4K1 w - -", 6},
    {"7k/8/5K2/8/8/8/8/R7 w - -", 8},
};

bool SetUp(const char* fen, CPosition& position) {
  std::vector<std::string> fields;
  SplitIntoWords(fen, ' ', fields);
  if (fields.size() < 4) return false;
  return ParseFen(fields[0], fields[1], fields[2], fields[3], position);
}

std::string Coordinates(CMove move) {
  if (!move) return "(none)";
  std::string text;
  text += static_cast<char>('a' + FileOf(move.From()));
  text += static_cast<char>('1' + RankOf(move.From()));
  text += static_cast<char>('a' + FileOf(move.To()));
  text += static_cast<char>('1' + RankOf(move.To()));
  if (move.Promotion() != 0) text += " nbrq"[move.Promotion() - 1];
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const bool signatureOnly = argc > 1 && std::strcmp(argv[1], "--signature") == 0;
  InitTables();
  InitHashTables(16, 4);

  // Each position is searched on its own heap copy: the position record is
  // large and the bench must not depend on the stack.
  std::vector<CPosition> positions(1);
  long long total = 0;
  if (!signatureOnly) std::printf(" #  move     score        nodes  position\n");
  const std::int64_t start = platform::Ticks();
  int index = 0;
  for (const BenchPosition& entry : BENCH_POSITIONS) {
    ++index;
    CPosition& position = positions[0];
    if (!SetUp(entry.fen, position)) {
      std::fprintf(stderr, "bad position %d: %s\n", index, entry.fen);
      return 1;
    }
    int score = 0;
    long long nodes = 0;
    const CMove best = SearchFixedIterations(position, entry.iterations, &score, &nodes);
    total += nodes;
    if (!signatureOnly)
      std::printf("%2d  %-6s %7d %12lld  %s\n", index, Coordinates(best).c_str(), score, nodes, entry.fen);
  }
  const std::int64_t elapsed = platform::Ticks() - start;
  if (signatureOnly) {
    std::printf("%lld\n", total);
    return 0;
  }
  std::printf("Total nodes: %lld\n", total);
  std::printf("Time: %lld ms\n", static_cast<long long>(elapsed));
  std::printf("Nodes per second: %lld\n", elapsed > 0 ? total * 1000 / elapsed : 0LL);
  return 0;
}

// orvex-perft DEPTH FEN: counts the leaf nodes of the legal move tree with
// the engine's own generators. Prints one line per legal root move in
// generation order ("<move> <count>") and then "total <N>".
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/tables.h"
#include "tools/perft_count.h"
#include "tools/perft_fen.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: orvex-perft DEPTH FEN\n");
    return 2;
  }
  const std::string depthText = argv[1];
  char* end = nullptr;
  const long depth = std::strtol(depthText.c_str(), &end, 10);
  if (depthText.empty() || *end != '\0' || depth < 1 || depth >= perft::MAX_DEPTH) {
    std::fprintf(stderr, "orvex-perft: depth must be a number from 1 to %d\n", perft::MAX_DEPTH - 1);
    return 2;
  }
  std::string fen = argv[2];
  for (int i = 3; i < argc; ++i) fen += std::string(" ") + argv[i];

  InitTables();
  auto position = std::make_unique<CPosition>();
  std::string error;
  if (!perft::ReadFen(fen, *position, error)) {
    std::fprintf(stderr, "orvex-perft: bad FEN: %s\n", error.c_str());
    return 2;
  }

  auto counter = std::make_unique<perft::CPerft>();
  CMove* moves = counter->List(static_cast<int>(depth));
  const int count = perft::GenerateAll(*position, moves);
  std::uint64_t total = 0;
  for (int i = 0; i < count; ++i) {
    const int saved = position->MakeMove(moves[i]);
    if (!position->IsOpponentInCheck()) {
      const std::uint64_t nodes = counter->Count(*position, static_cast<int>(depth) - 1);
      std::printf("%s %llu\n", perft::CoordinateText(moves[i]).c_str(), static_cast<unsigned long long>(nodes));
      total += nodes;
    }
    position->UnmakeMove(moves[i], saved);
  }
  std::printf("total %llu\n", static_cast<unsigned long long>(total));
  return 0;
}

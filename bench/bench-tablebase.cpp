// Tablebase probe speed: solves the three-man tables, writes them once in
// the raw and once in the compressed form into a scratch directory, and
// probes every legal king-and-queen and king-and-pawn position through
// ProbeTablebase, as the search does. Prints the probes, the seconds and
// the probes per second of each form, and the file sizes.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "core/tables.h"
#include "platform/clock.h"
#include "tablebase/access.h"
#include "tablebase/probe.h"
#include "tools/tb_solver.h"

namespace {

std::uintmax_t DirectorySize(const std::string& dir) {
  std::uintmax_t total = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) total += entry.file_size();
  return total;
}

}  // namespace

int main() {
  InitTables();
  tbsolve::CSolvedSet set;
  std::string error;
  const std::int64_t solveStart = platform::Ticks();
  if (!tbsolve::SolveThreeManTables(set, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("solve the three-man tables: %.2f s\n", (platform::Ticks() - solveStart) / 1000.0);

  const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "orvex-bench-tablebase";
  auto position = std::make_unique<CPosition>();
  for (bool compressed : {false, true}) {
    const std::string dir = (scratch / (compressed ? "compressed" : "raw")).string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const tbsolve::CSolvedTable& table : set.Tables())
      if (!tbsolve::WriteSolvedTable(dir, table, !compressed, compressed)) return 1;
    InitTablebaseCache();
    InitTablebaseFiles(dir);
    long long probes = 0;
    long long sum = 0;
    const std::int64_t start = platform::Ticks();
    for (int round = 0; round < 4; ++round)
      for (int type : {QUEEN, PAWN})
        for (std::uint32_t s = 0; s < tbsolve::detail::STATE_COUNT; ++s) {
          if (!tbsolve::detail::SetUpState(*position, s, type)) continue;
          int score = 0;
          if (!ProbeTablebase(*position, score)) return 1;
          sum += score;
          ++probes;
        }
    const double seconds = std::max<std::int64_t>(platform::Ticks() - start, 1) / 1000.0;
    std::printf("%-10s files %8ju bytes  %lld probes  %.2f s  %.0f probes/s  (checksum %lld)\n",
                compressed ? "compressed" : "raw", DirectorySize(dir), probes, seconds, probes / seconds, sum);
    CloseTablebaseFiles();
  }
  std::filesystem::remove_all(scratch);
  return 0;
}

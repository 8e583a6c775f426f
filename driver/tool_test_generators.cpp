// "test_generators": times the move generators (8.x: the two core ones on
// the game position; 4.7 to 7.51: all five on a test position).
#include <cstdint>

#include "core/log.h"
#include "core/move_picker.h"
#include "core/movegen.h"
#include "core/release.h"
#include "core/text.h"
#include "driver/engine.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "releases/r7_51/generator_test.h"

namespace {

constexpr int GENERATOR_TEST_RUNS = 10000000;

// Written out so that the generated lists count as used (only the 8.x form
// of the test writes here).
[[maybe_unused]] volatile std::uint32_t g_generatorTestSink = 0;

}  // namespace

void CEngine::TestGenerators() {
  if constexpr (HAS_LIST_GENERATORS) {
    // These releases time all their generators on a position of their own.
    TimeListGenerators(GENERATOR_TEST_RUNS);
  } else {
    // A position worth timing, for the user to set up; the test itself runs
    // on whatever position the game is in.
    platform::WriteStdoutLine("The famous test position is:");
    platform::WriteStdoutLine("setboard 2r1r1k1/3n1p2/p4q1p/3P1bp1/Np6/1P1n2P1/P2Q1PBP/1N1R1RK1 w - - 0 1");
    DisplayBoard();
    platform::WriteStdoutLine("Test of move generators:");
    LogLine("Test of move generators", LOG_OUTPUT);

    CMove moves[MOVE_LIST_SIZE];
    std::uint32_t sum = 0;
    const std::int64_t start = platform::Ticks();
    for (int run = 0; run < GENERATOR_TEST_RUNS; ++run) {
      const int captures = GENERATE_CAPTURES(position, moves);
      const int count = captures + GENERATE_NON_CAPTURES(position, moves + captures);
      sum += static_cast<std::uint32_t>(count);
    }
    const std::int64_t elapsed = platform::Ticks() - start;
    g_generatorTestSink = sum;
    PrintAndLog("GENERATE_CAPTURES/GENERATE_NON_CAPTURES, 10mln. generations: " + IntToString(elapsed) + "msec.");
  }

  ClearSearchHistory();
  PrintAndLog("End of the test");
}

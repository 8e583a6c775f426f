/*
 * Times eight move generators, or pairs of them, on one fixed middlegame position.
 * TimeListGenerators places the men on a heap-allocated board and prints its diagram. TimeAll then
 * expands an index sequence, so each entry of TIMED_GENERATORS becomes its own TimeRuns
 * instantiation, and prints that run beside the label with the same index. The move counts
 * returned by each run are summed into a volatile sink, so that the timed loops have a visible
 * effect.
 */
#include "releases/r7_51/generator_test.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "core/log.h"
#include "core/movegen.h"
#include "core/text.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "releases/r7_51/generator_choice.h"
#include "releases/r7_51/list_generators.h"

namespace {

// One man to place: its square and its signed piece code, negative for black.
struct CPlacedMan {
  int square;
  PieceCode code;
};

// 2r1r1k1/3n1p2/p4q1p/3P1bp1/Np6/1P1n2P1/P2Q1PBP/1N1R1RK1 w - -
constexpr CPlacedMan TEST_POSITION_MEN[] = {
    {6, KING},    {11, QUEEN},   {3, ROOK},     {5, ROOK},     {14, BISHOP},  {24, KNIGHT}, {1, KNIGHT},
    {8, PAWN},    {17, PAWN},    {35, PAWN},    {13, PAWN},    {22, PAWN},    {15, PAWN},   {62, -KING},
    {45, -QUEEN}, {58, -ROOK},   {60, -ROOK},   {37, -BISHOP}, {19, -KNIGHT}, {51, -KNIGHT},
    {40, -PAWN},  {25, -PAWN},   {53, -PAWN},   {38, -PAWN},   {47, -PAWN},
};

// Written out so that the generated lists count as used.
volatile std::uint32_t g_listGeneratorSink = 0;

using generator_choice::Pair;

// The order must match LIST_GENERATOR_TEST_LABELS entry by entry, since TimeAll pairs the two
// arrays by index.
constexpr MoveGenerator TIMED_GENERATORS[8] = {
    GENERATE_CAPTURES,
    GenerateNonCaptures,
    Pair<GENERATE_CAPTURES, GenerateNonCaptures>,
    GenerateAllMovesVarnel,
    GenerateCapturesVarnel,
    GenerateNonCapturesVarnel,
    Pair<GenerateCapturesVarnel, GenerateNonCapturesVarnel>,
    Pair<GENERATE_CAPTURES, GenerateNonCapturesVarnel>,
};

// The call goes through a template parameter, not a pointer, so that each
// run times its generator and not an indirect call.
template <MoveGenerator Generate>
std::int64_t TimeRuns(const CPosition& position, int runs) {
  CMove moves[MOVE_LIST_SIZE];
  // Unsigned, so summing many runs wraps rather than overflowing; the sum only needs to be stored.
  std::uint32_t sum = 0;
  const std::int64_t start = platform::Ticks();
  // The same buffer is overwritten on every run, and the position never changes, so each run
  // repeats the same work.
  for (int run = 0; run < runs; ++run) sum += static_cast<std::uint32_t>(Generate(position, moves));
  const std::int64_t elapsed = platform::Ticks() - start;
  g_listGeneratorSink = sum;
  return elapsed;
}

template <std::size_t... Index>
void TimeAll(const CPosition& position, int runs, std::index_sequence<Index...>) {
  ((PrintAndLog(LIST_GENERATOR_TEST_LABELS[Index] + IntToString(TimeRuns<TIMED_GENERATORS[Index]>(position, runs)) +
                "msec.")),
   ...);
}

}  // namespace

void TimeListGenerators(int runs) {
  // Positions carry their game record: too large for the stack.
  const auto position = std::make_unique<CPosition>();
  position->Clear();
  for (const CPlacedMan& man : TEST_POSITION_MEN) position->PutPiece(man.square, man.code);
  position->SetSideToMove(WHITE);

  platform::WriteStdout(position->DrawBoard());
  platform::WriteStdoutLine("Test of move generators:");
  LogLine("Test of move generators", LOG_OUTPUT);
  // The 8 must equal the length of both TIMED_GENERATORS and the label array; a larger count would
  // index past them.
  TimeAll(*position, runs, std::make_index_sequence<8>());
}

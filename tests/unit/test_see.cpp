// Static exchange values of hand-checked capture sequences.
#include <gtest/gtest.h>

#include "search_fixture.h"

using namespace search_test;

namespace {

// One capture to value: the position, the capturing piece's square, the captured piece's square,
// and the net gain expected for the side to move.
struct ExchangeCase {
  const char* name;
  const char* fen;
  const char* from;
  const char* to;
  int expected;
};

// The expected values fit pawn 100, minor 300, rook 500 and queen 900: a pawn taking a knight and
// being retaken gives 300 - 100 = 200, and a rook taking a pawn and being retaken gives 100 - 500
// = -400.
const ExchangeCase EXCHANGE_CASES[] = {
    {"pawn takes knight defended by a pawn", "4k3/8/2p5/3n4/4P3/8/8/4K3 w - -", "e4", "d5", 200},
    {"rook takes pawn defended by a pawn", "4k3/8/2p5/3p4/8/8/3R4/4K3 w - -", "d2", "d5", -400},
    {"queen takes pawn defended by a pawn", "4k3/8/2p5/3p4/8/8/3Q4/4K3 w - -", "d2", "d5", -800},
    {"rook behind the capturing rook joins", "3rk3/8/8/3p4/8/8/3R4/3RK3 w - -", "d2", "d5", 100},
    {"queen behind the capturing bishop joins", "4k3/8/8/5p2/4n3/8/2B5/1Q2K3 w - -", "c2", "e4", 100},
    {"king recaptures when the square is safe", "3rk3/8/8/3pK3/8/8/8/3R4 w - -", "d1", "d5", 100},
    {"king does not recapture into a second defender", "3rk3/5b2/8/3pK3/8/8/8/3R4 w - -", "d1", "d5", -400},
    {"black to move: bishop takes defended knight", "4k3/8/8/3b4/4N3/5P2/8/4K3 b - -", "d5", "e4", 0},
    {"undefended piece", "4k3/8/8/3q4/8/8/3R4/4K3 w - -", "d2", "d5", 900},
    // A knight has no line to the target: nothing can stand "behind" it.
    {"knight capture into the corner", "r3k3/8/8/8/8/1N6/4K3/r7 w - -", "b3", "a1", 200},
    {"knight takes defended pawn", "4k3/8/3p4/4p3/8/5N2/8/4K3 w - -", "f3", "e5", -200},
};

class StaticExchangeTest : public ::testing::TestWithParam<ExchangeCase> {};

// Each case sets up a fresh position, and a failure message names the case.
TEST_P(StaticExchangeTest, Value) {
  const ExchangeCase& c = GetParam();
  auto position = std::make_unique<CPosition>();
  ASSERT_TRUE(SetFen(*position, c.fen)) << c.fen;
  EXPECT_EQ(position->StaticExchange(Sq(c.from), Sq(c.to)), c.expected) << c.name;
}

// ValuesIn makes one test for each array element.
INSTANTIATE_TEST_SUITE_P(Cases, StaticExchangeTest, ::testing::ValuesIn(EXCHANGE_CASES));

}  // namespace

// Order in which the staged picker hands out the moves of a node.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/move_picker.h"
#include "search_fixture.h"

using namespace search_test;

namespace {

// White: Ke1, Nc3, Pe4, Pa7; black: Ke8, Nd5. Captures e4xd5 (gain 200) and
// Nc3xd5 (gain 0), promotions on a8 (queen 800, rook 400, knight/bishop 200).
constexpr const char* CAPTURES_FEN = "4k3/P7/8/3n4/4P3/2N5/8/4K3 w - -";
// Index into moveStack and the killer tables; the tests set their killers at this same ply.
constexpr int PLY = 3;

// Drives a picker the way the search sets it up.
std::vector<CMove> Drain(CSearchPosition& position, CMove hash, bool inCheck, bool singleReply) {
  CMovePicker picker;
  picker.position = &position;
  picker.moves = position.moveStack[PLY];
  picker.ply = PLY;
  picker.hashMove = hash;
  picker.inCheck = inCheck;
  // With a hash move it is the only entry listed before the picker starts. In check the evasions
  // are generated up front, and otherwise the list starts empty. Each case begins at its own
  // stage.
  if (hash) {
    picker.moves[0] = hash;
    picker.count = 1;
    picker.stage = 1;
  } else if (inCheck) {
    picker.count = position.GenerateEvasions(picker.moves);
    picker.stage = 3;
  } else {
    picker.stage = 2;
  }
  picker.singleReply = singleReply;
  std::vector<CMove> out;
  // The picker signals the end with the null move.
  for (CMove move = picker.NextMove(); move; move = picker.NextMove()) out.push_back(move);
  return out;
}

// A move not in the list gets moves.size(), placing it after every move that is present.
long Index(const std::vector<CMove>& moves, CMove move) {
  return std::find(moves.begin(), moves.end(), move) - moves.begin();
}

class PickerTest : public ::testing::Test {
 protected:
  // The killer and history tables the tests write are globals, so each test starts from
  // ResetForSearch and a fresh position.
  void SetUp() override {
    ResetForSearch();
    position = SearchFromFen(CAPTURES_FEN);
  }
  std::unique_ptr<CSearchPosition> position;
};

TEST_F(PickerTest, CapturesByGainThenEveryOtherMoveOnce) {
  const std::vector<CMove> order = Drain(*position, CMove(), false, false);
  const std::vector<CMove> all = AllMoves(*position);
  ASSERT_EQ(order.size(), all.size());
  for (CMove move : all) EXPECT_EQ(std::count(order.begin(), order.end(), move), 1);

  EXPECT_EQ(order[0], FindMove(*position, "a7", "a8", QUEEN));  // promotion without capture: 800
  EXPECT_EQ(order[1], FindMove(*position, "a7", "a8", ROOK));
  // Pawn takes knight (200) before knight takes knight (0), which closes
  // the capture stage.
  EXPECT_LT(Index(order, FindMove(*position, "e4", "d5")), Index(order, FindMove(*position, "c3", "d5")));
  // Four promotions (queen, rook, then knight and bishop tied at 200 with the pawn capture) and
  // two captures fill indices 0 to 5, with the 0-gain knight capture last.
  EXPECT_EQ(order[5], FindMove(*position, "c3", "d5"));
}

TEST_F(PickerTest, HashMoveFirstAndNeverAgain) {
  const CMove hash = FindMove(*position, "e4", "e5");
  const std::vector<CMove> order = Drain(*position, hash, false, false);
  EXPECT_EQ(order[0], hash);
  EXPECT_EQ(std::count(order.begin(), order.end(), hash), 1);
  EXPECT_EQ(order.size(), AllMoves(*position).size());
  EXPECT_EQ(order[1], FindMove(*position, "a7", "a8", QUEEN));
}

TEST_F(PickerTest, KillersAfterCapturesThenQuietsByHistory) {
  const CMove killer1 = FindMove(*position, "e1", "d2");
  const CMove killer2 = FindMove(*position, "e1", "f1");
  const CMove favourite = FindMove(*position, "c3", "b5");
  g_killer1[PLY] = killer1;
  g_killer2[PLY] = killer2;
  g_historyTable[Sq("c3")][Sq("b5")] = 1000;
  g_historyTable[Sq("e1")][Sq("f1")] = 5000;  // a killer keeps its slot whatever its history

  const std::vector<CMove> order = Drain(*position, CMove(), false, false);
  ASSERT_EQ(order.size(), AllMoves(*position).size());
  // The six captures and promotions take indices 0 to 5. The killers come next in slot order, then
  // quiet moves by history, with c3b5 at 1000 first. e1f1's 5000 does not move it out of its
  // killer slot.
  EXPECT_EQ(order[6], killer1);
  EXPECT_EQ(order[7], killer2);
  EXPECT_EQ(order[8], favourite);
  EXPECT_EQ(std::count(order.begin(), order.end(), killer1), 1);
}

TEST_F(PickerTest, KillerEqualToHashMoveIsHandedOutAgain) {
  const CMove hash = FindMove(*position, "e4", "e5");
  g_killer1[PLY] = hash;
  const std::vector<CMove> order = Drain(*position, hash, false, false);
  // A killer equal to the hash move is not dropped, so that move comes out twice.
  EXPECT_EQ(std::count(order.begin(), order.end(), hash), 2);
  EXPECT_EQ(order[0], hash);
  EXPECT_EQ(order[7], hash);  // hash, six captures, then the killer
}

TEST_F(PickerTest, UnplayableKillerIsSkipped) {
  // No knight stands on b1 here.
  g_killer1[PLY] = CMove::Make(Sq("b1"), Sq("a3"), KNIGHT);
  const CMove killer2 = FindMove(*position, "e1", "f2");
  g_killer2[PLY] = killer2;
  const std::vector<CMove> order = Drain(*position, CMove(), false, false);
  EXPECT_EQ(order.size(), AllMoves(*position).size());
  // killer2 moves up into the first killer place, index 6.
  EXPECT_EQ(order[6], killer2);
}

TEST(Picker, InCheckWithSingleReplyOnlyTheHashMove) {
  ResetForSearch();
  auto position = SearchFromFen("4k3/8/8/8/8/8/3q4/4K3 w - -");
  ASSERT_TRUE(position->IsInCheck());
  const CMove hash = FindMove(*position, "e1", "d2");
  // With singleReply set, the picker stops after the hash move.
  const std::vector<CMove> order = Drain(*position, hash, true, true);
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0], hash);

  // Without the flag every evasion follows, the hash move not again.
  const std::vector<CMove> all = Drain(*position, hash, true, false);
  EXPECT_EQ(all.size(), AllMoves(*position).size());
  EXPECT_EQ(std::count(all.begin(), all.end(), hash), 1);
}

TEST(History, SaturatesInsteadOfWrapping) {
  ClearSearchHistory();
  const CMove move = CMove::Make(Sq("g1"), Sq("f3"), KNIGHT);
  g_historyTable[Sq("g1")][Sq("f3")] = 2147483647 - 10;
  // A call with 5 adds 25 to a cleared entry. Near the int maximum the sum is clamped there
  // instead of wrapping negative.
  AddHistory(move, 5);
  EXPECT_EQ(g_historyTable[Sq("g1")][Sq("f3")], 2147483647);
  AddHistory(move, 30);
  EXPECT_EQ(g_historyTable[Sq("g1")][Sq("f3")], 2147483647);
  ClearSearchHistory();
  AddHistory(move, 5);
  EXPECT_EQ(g_historyTable[Sq("g1")][Sq("f3")], 25);
}

}  // namespace

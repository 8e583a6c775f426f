#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/movetext.h"
#include "core/release.h"
#include "core/text.h"
#include "core/thinking_state.h"
#include "driver/engine.h"
#include "driver/input_thread.h"
#include "driver/queue.h"
#include "platform/clock.h"

namespace {

constexpr const char* QUIT_LINE = "quit";

std::string TakeLine() {
  std::string line = g_commandQueue.Get();
  LogLine(ShownLine(line), LOG_INPUT);
  return line;
}

}  // namespace

void CEngine::RunCommandLoop() {
  std::string line = TakeLine();
  // Only the very first line can switch the protocol on; later it is just
  // an unknown command.
  xboardMode = line == "xboard";
  if (xboardMode) line = TakeLine();
  while (line != QUIT_LINE) {
    // The tools report running short of memory in their own words; any
    // other command that does is answered as one the engine cannot carry
    // out. By the time the text is made, the memory the command had taken
    // is free again.
    try {
      ExecuteCommand(line);
    } catch (const std::bad_alloc&) {
      PrintForPerson("Bad command: " + line);
    }
    ResumeAnalysisIfDue();
    line = TakeLine();
  }
}

// An analysis stopped to make room in a full line queue goes on once the
// burst of lines is over (every line read and handled), unless a line has
// since ended it or changed the mode. Resuming sooner would leave the rest
// of the burst (pings, say) waiting behind a search that only a line ends.
void CEngine::ResumeAnalysisIfDue() {
  if (mode != MODE_ANALYZE || !g_thinkingState.IsAnalysisToResume()) return;
  // The input thread soon either queues its next line or finds no more.
  while (!InputIsCaughtUp()) {
    if (g_commandQueue.HasLine()) return;
    platform::SleepMs(1);
  }
  if (g_commandQueue.HasLine()) return;
  if (g_thinkingState.TakeAnalysisToResume()) ThinkAndMove(false);
}

// Rows are tried in a fixed order; the word count includes the command word
// and empty words (two blanks in a row) count too, so such lines match no
// row and end as bad commands.
void CEngine::ExecuteCommand(const std::string& line) {
  // Its words are no command, whatever they begin like ("setboard" reads
  // only its first words), and the answer shows only its beginning.
  if (IsOverlongLine(line)) {
    PrintForPerson("Bad command: " + ShownLine(line));
    return;
  }
  std::vector<std::string> words;
  SplitIntoWords(line, ' ', words);
  const std::string& command = words[0];
  const std::size_t count = words.size();
  auto is = [&](const char* name, std::size_t wordCount) { return count == wordCount && command == name; };

  if (is("?", 1)) {
    // The input thread has already stopped the search.
  } else if (HAS_ANALYZE && is("analyze", 1)) {
    mode = MODE_ANALYZE;
    ThinkAndMove(false);
  } else if (is("annotate", 5)) {
    RunSearchingTool([&] { AnnotateGame(words[1], words[2], AtoI(words[3]), AtoI(words[4])); });
  } else if (is("black", 1)) {
    SetBlackToMove();
  } else if (HAS_ICS && is("computer", 1)) {
    computerOpponent = true;
  } else if (is("display", 1)) {
    DisplayBoard();
  } else if (is("easy", 1)) {
    DisablePondering();
  } else if (HAS_ANALYZE && is("exit", 1)) {
    EnterForceMode();
  } else if (is("force", 1)) {
    EnterForceMode();
  } else if (is("go", 1)) {
    Go();
  } else if (is("hard", 1)) {
    ponderEnabled = true;
  } else if (HAS_ICS && is("ics", 2)) {
    icsMode = words[1] != "-";
  } else if (is("level", 4)) {
    movesPerControl = AtoI(words[1]);
    baseTime = std::int64_t{AtoI(words[2])} * 60;
    increment = AtoI(words[3]);
    ownClock = baseTime;
    opponentClock = 0;
  } else if (is("new", 1)) {
    NewGame();
  } else if (is("nopost", 1)) {
    postThinking = false;
  } else if (is("otim", 2)) {
    SetOpponentClock(AtoI(words[1]));
  } else if (is("otim", 3)) {
    opponentClock = std::int64_t{AtoI(words[1])} * 60 + AtoI(words[2]);
  } else if (is("ping", 2)) {
    SendPong(words[1]);
  } else if (is("post", 1)) {
    postThinking = true;
  } else if (is("protover", 2)) {
    SendFeatures(words[1]);
  } else if (is("remove", 1)) {
    RemoveMoves();
  } else if (command == "result" && count >= 2) {
    GameResult();
  } else if (command == "setboard" && count >= 7) {
    SetBoardCommand(line, words);
  } else if (is("time", 2)) {
    ownClock = AtoI(words[1]) / 100;
  } else if (is("time", 3)) {
    ownClock = std::int64_t{AtoI(words[1])} * 60 + AtoI(words[2]);
  } else if (is("undo", 1)) {
    UndoMove();
  } else if (is("usermove", 2)) {
    UserMove(words[1]);
  } else if (is("white", 1)) {
    SetWhiteToMove();
  } else if (count == 1 && IsCoordinateMoveText(command)) {
    UserMove(command);
  } else if (is("save_game", 2)) {
    SaveGame(words[1]);
  } else if (is("create_opening_book", 3)) {
    CreateOpeningBook(words[1], words[2]);
  } else if (is("create_opening_book_old", 3)) {
    CreateOpeningBookOld(words[1], words[2]);
  } else if (HAS_TEST_COMMANDS && is("test_generators", 1)) {
    TestGenerators();
  } else if (HAS_TEST_COMMANDS && is("test_epd", 4)) {
    RunSearchingTool([&] { TestEpd(words[1], AtoI(words[2]), AtoI(words[3])); });
  } else if (command == "setboard") {
    // Too few fields: no position at all, refused as a bad one is.
    RefusePosition(line);
  } else {
    PrintForPerson("Bad command: " + line);
  }
}

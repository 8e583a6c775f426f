// "save_game": the current game as a PGN file.
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/movetext.h"
#include "core/release.h"
#include "core/text.h"
#include "driver/engine.h"
#include "driver/pgn_writer.h"
#include "driver/tool_support.h"
#include "platform/replacing_file.h"

namespace {

// The position the game record starts from, and its moves. The record is
// walked back on a copy; "white" and "black" may have changed the side to
// move in between, and then the moves no longer replay from there: such a
// record is saved as its current position alone, which a reader can load.
void FindRecordStart(const CPosition& game, CPosition& start, std::vector<CMove>& moves) {
  start = game;
  while (start.moveCount > 0) start.TakeBack();
  moves.assign(game.moveHistory, game.moveHistory + game.moveCount);

  auto replay = std::make_unique<CPosition>(start);
  bool replays = true;
  for (const CMove move : moves) {
    if (move.IsNull() || FindLegalMove(*replay, MoveToCoordinates(move)) != move) {
      replays = false;
      break;
    }
    replay->MakeMove(move);
  }
  if (replays && replay->hashKey == game.hashKey) return;
  start = game;
  start.moveCount = 0;
  start.keyHistory[0] = start.hashKey;
  moves.clear();
}

// The PGN file of the game; false when it could not be written whole.
bool WriteGameFile(const CEngine& engine, const std::string& fileName) {
  const CPosition& position = engine.position;
  platform::CReplacingFile file;
  if (!file.Open(fileName)) return false;

  auto start = std::make_unique<CPosition>();
  std::vector<CMove> moves;
  FindRecordStart(position, *start, moves);
  const std::string result = GameResultToken(position);

  std::string timeControl = IntToString(engine.baseTime);
  if (engine.increment != 0) {
    timeControl += '+';
    timeControl += IntToString(engine.increment);
  }

  std::string text;
  text += FormatPgnTag("Event", "?");
  text += FormatPgnTag("Site", "?");
  text += FormatPgnTag("Date", GetCurrentDateText());
  text += FormatPgnTag("Round", "?");
  text += FormatPgnTag("White", engine.engineIsWhite ? ENGINE_NAME : "NN");
  text += FormatPgnTag("Black", engine.engineIsWhite ? "NN" : ENGINE_NAME);
  text += FormatPgnTag("Result", result);
  text += FormatPgnTag("TimeControl", timeControl);
  if (!IsInitialArray(*start)) {
    text += FormatPgnTag("SetUp", "1");
    text += FormatPgnTag("FEN", FenText(*start));
  }
  text += "\n";
  text += FormatPgnMoveText(*start, moves.data(), static_cast<int>(moves.size()), result);

  file.Write(text);
  return file.Commit();
}

}  // namespace

// Running short of memory counts as a file that cannot be created; the
// unfinished file goes.
void CEngine::SaveGame(const std::string& fileName) {
  bool saved = false;
  try {
    saved = WriteGameFile(*this, fileName);
  } catch (const std::bad_alloc&) {
    saved = false;
  }
  PrintAndLog(saved ? "The PGN file has been created." : "Error while creating the file " + fileName + ".");
}

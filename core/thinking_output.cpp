// The texts the root search prints while it thinks: the thinking line (the
// protocol's post form or the wider console form, always logged), the
// current-move line, the console progress marks and the server line.
#include <cstdio>

#include "core/log.h"
#include "core/movegen.h"
#include "core/root_search.h"
#include "core/text.h"
#include "core/transp.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace {

std::uint32_t KeyLo(HashKey key) { return static_cast<std::uint32_t>(key); }
std::uint32_t KeyHi(HashKey key) { return static_cast<std::uint32_t>(key >> 32); }

}  // namespace

std::string FormatFixed10(double value) {
  char buffer[64];
  const int length = std::snprintf(buffer, sizeof buffer, "%10.2f", value);
  if (length < 0 || length > 10) return "**********";
  return buffer;
}

std::string ScoreSign(int score) { return score > 0 ? "+" : ""; }

std::string CRootSearch::GetTellCommand() const {
  if (!tellWord.empty()) return tellWord;
  return computerOpponent ? "tellall" : "tellothers";
}

void CRootSearch::FormatStats() {
  lastStatsTicks = platform::Ticks();
  const long long elapsed = lastStatsTicks - thinkStartTicks;
  statsText = IntToString(iteration + 1) + " " + IntToString(bestScore) + " " + IntToString(elapsed / 10) + " " +
              IntToString(nodes);
}

void CRootSearch::FormatWindow() {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "(%d, %d):", windowAlpha, windowBeta);
  windowText = buffer;
}

void CRootSearch::FormatPv() {
  if (windowAlpha < bestScore && bestScore < windowBeta && rootMoveState[0] == ROOT_MOVE_DONE)
    pvText = BuildPvText(game->moveCount / 2 + 1, rootMoves[bestIndex]);
}

std::string CRootSearch::BuildPvText(int moveNumber, CMove rootMove) {
  CPosition& position = *game;
  int n = moveNumber;
  std::string text;
  if (position.sideToMove == WHITE) {
    text = IntToString(n) + ". " + position.MoveToSan(rootMove, true);
  } else {
    text = IntToString(n) + ". ... " + position.MoveToSan(rootMove, true);
    ++n;
  }

  g_lastPv.clear();
  g_lastPv.push_back(rootMove);
  if (position.moveCount >= HISTORY_SIZE - 1) return text;
  int savedFlags[MAX_PV_MOVES];
  int made = 0;
  savedFlags[made] = position.MakeMove(rootMove);
  pvMoves[made++] = rootMove;

  // Keys of the positions of the line after the root move, to stop at a
  // position that repeats one earlier in the line.
  HashKey seen[MAX_PV_MOVES];
  int seenCount = 0;
  int index = g_transpTable.Probe(KeyLo(position.hashKey), KeyHi(position.hashKey));
  // The line is played on the game record: it must leave the record's room.
  while (index >= 0 && made < MAX_PV_MOVES && position.moveCount < HISTORY_SIZE - 1) {
    const CMove move = g_transpTable.GetMove(index);
    if (!move) break;
    if (!position.IsPseudoLegal(move, position.IsInCheck())) break;
    // A table move is only pseudo-legal for the key that stored it: shown
    // in a line, a move into check would be an illegal move for the reader.
    if (!LeavesKingSafe(position, move)) break;
    bool repeated = false;
    for (int i = 0; i < seenCount; ++i) {
      if (seen[i] == position.hashKey) repeated = true;
    }
    if (repeated) break;

    g_lastPv.push_back(move);
    if (position.sideToMove == WHITE) {
      text += ' ';
      text += IntToString(n);
      text += '.';
    } else {
      ++n;
    }
    text += ' ';
    text += position.MoveToSan(move, true);

    seen[seenCount++] = position.hashKey;
    savedFlags[made] = position.MakeMove(move);
    pvMoves[made++] = move;
    index = g_transpTable.Probe(KeyLo(position.hashKey), KeyHi(position.hashKey));
  }

  while (made > 0) {
    --made;
    position.UnmakeMove(pvMoves[made], savedFlags[made]);
  }
  return text;
}

void CRootSearch::PrintThinking() {
  const bool console = ConsolePost();
  if (console) platform::WriteStdout(std::string(movesToGo > 0 ? movesToGo : 0, ' '));

  FormatStats();
  FormatWindow();
  FormatPv();

  std::string screenLine = xboardMode ? statsText : statsText + " " + windowText;
  std::string logLine = statsText + " " + windowText;
  if (!pvText.empty()) {
    screenLine += " " + pvText;
    logLine += " " + pvText;
  }

  const bool insideWindow = windowAlpha < bestScore && bestScore < windowBeta;
  if (postThinking && (!xboardMode || insideWindow)) platform::WriteStdoutLine(" " + screenLine);
  LogLine(logLine, LOG_OUTPUT);

  if (insideWindow && bestIndex >= 0) {
    const std::string time = TrimLeadingBlanks(FormatFixed10((lastStatsTicks - thinkStartTicks) / 1000.0));
    const std::string score = TrimLeadingBlanks(FormatFixed10(bestScore / 100.0));
    lastThinkingLine = GetTellCommand() + " [" + IntToString(iteration + 1) + "] " + time + "s. " +
                       ScoreSign(bestScore) + score + " " +
                       BuildPvText(game->moveCount / 2 + 1, rootMoves[bestIndex]);
  }
}

void CRootSearch::PrintCurrentMove(int index) {
  platform::WriteStdoutLine(statsText + " (" + IntToString(index + 1) + "/" + IntToString(rootMoveCount) + " " +
                            game->MoveToSan(rootMoves[index], true) + ") " + pvText);
}

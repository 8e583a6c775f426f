// CEngine: the engine object, a local of main for the whole run. It holds the
// game position, the time control and the switches that the protocol
// commands set, and owns every command handler.
//
// Everything here runs on the main thread. The input thread reaches the
// engine only through g_thinkingState and g_moveTimer's stop flags.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/move.h"
#include "core/position.h"
#include "core/root_search.h"

enum EngineMode : int { MODE_PLAY = 0, MODE_FORCE = 1, MODE_ANALYZE = 2 };

// The answer to a move or "go" once the game record has no room left. An
// error line rather than "Bad move": the move itself may be legal.
inline constexpr const char* RECORD_FULL_TEXT = "Error (game too long): the game record is full";

class CEngine {
 public:
  // Time control and switches from the configuration, then a new game.
  CEngine();
  CEngine(const CEngine&) = delete;
  CEngine& operator=(const CEngine&) = delete;

  // --- Fields ----------------------------------------------------------
  CPosition position;
  int movesPerControl = 0;  // 0: incremental or sudden-death play
  // Clocks in 64 bits from parsing on: the interface may send any int, and
  // minutes become seconds, seconds milliseconds.
  std::int64_t baseTime = 0;       // seconds
  std::int64_t increment = 0;      // seconds per move
  std::int64_t ownClock = 0;       // seconds
  std::int64_t opponentClock = 0;  // seconds; 0 until the interface tells
  int mode = MODE_PLAY;     // EngineMode
  bool xboardMode = false;  // first input line was "xboard"
  bool postThinking = true;
  bool engineIsWhite = false;
  bool ponderEnabled = false;
  bool beepAfterMove = false;
  bool claimTimeExceed = true;
  // Opponent switches the protocol sets ("computer", "ics"); they belong to
  // the root search context and move there with it.
  bool computerOpponent = false;
  bool icsMode = false;
  CRootSearch rootSearch;
  // Key of the position the last ponder answer was searched in: the answer
  // is played only in that position.
  HashKey ponderKey = 0;
  // Set when "setboard" was refused in xboard mode: the interface shows a
  // position the engine does not hold, so the engine neither plays nor
  // analyses until "new" or an accepted "setboard".
  bool positionRefused = false;

  // --- command_loop.cpp: the loop and its dispatch ---------------------
  // Returns once the line "quit" has been taken.
  void RunCommandLoop();
  void ExecuteCommand(const std::string& line);
  void ResumeAnalysisIfDue();

  // --- handlers.cpp: protocol and console handlers ---------------------
  void EnterForceMode();
  void DisablePondering();
  void SetWhiteToMove();
  void SetBlackToMove();
  void SetSideToMove(std::uint8_t side);  // "white", "black"
  void Go();
  void UndoMove();
  void RemoveMoves();
  void UserMove(const std::string& text);
  void GameResult();
  void DisplayBoard();
  void PrintFen();
  void SendMove(CMove move);
  // A text meant for a person: standard output outside xboard mode, the
  // log always.
  void PrintForPerson(const std::string& line) const;

  // --- new_game.cpp ----------------------------------------------------
  void NewGame();

  // --- set_board.cpp: "setboard" ---------------------------------------
  // False, with the game position, mode and tables untouched, when the
  // fields do not describe a position.
  bool SetBoard(const std::string& placement, const std::string& side, const std::string& castling,
                const std::string& enPassant);
  // The command "setboard" with its seven or more words.
  void SetBoardCommand(const std::string& line, const std::vector<std::string>& words);
  // A "setboard" line the engine does not take. The console only hears of
  // a bad command; an interface is told in its protocol's words, since it
  // takes any position it sent as set.
  void RefusePosition(const std::string& line);

  // Configuration switches and the book hooks of the root search.
  void ConfigureRootSearch();

  // --- game_control.cpp: the engine's move, results, clocks ------------
  void ThinkAndMove(bool ponderHit);
  // True when the game position must not be searched: after a refused
  // "setboard" (without a word: the interface has been told), or, after
  // one line saying why, when the side not to move is in check or the
  // record is full.
  bool RefuseToThink();
  void SetOpponentClock(int centiseconds);
  std::int64_t ComputeMoveTime() const;
  void PrepareRootSearch();
  bool CheckNoLegalMoves();
  bool AnnounceNoMoves(int rootState);
  bool CheckGameEnd();
  bool ResignIfLost();
  void UpdateOwnClock(std::int64_t moveStartTicks);
  void ReportMoveTimes();
  void ReportSearchStatistics();
  void AnnounceResult(const std::string& text);

  // --- tool commands -------------------------------------------------
  // Runs annotate or test_epd. The tool runs to its end on its own time: a
  // quit read meanwhile is taken only afterwards (other stop lines still end
  // its single searches). Its set-ups start no analysis; in analyze mode the
  // analysis resumes on the position the tool leaves.
  void RunSearchingTool(const std::function<void()>& tool);
  void AnnotateGame(const std::string& inputFile, const std::string& outputFile, int searchMs, int margin);
  void SaveGame(const std::string& fileName);
  void TestGenerators();
  void TestEpd(const std::string& fileName, int searchMs, int pauseMs);
  void CreateOpeningBook(const std::string& inputFile, const std::string& outputFile);
  void CreateOpeningBookOld(const std::string& inputFile, const std::string& outputFile);
};

// Resign when the last completed iteration scored below this (give_up_margin).
extern int g_giveUpMargin;

// Protocol answers that need no engine state.
void SendFeatures(const std::string& version);
void SendPong(const std::string& number);

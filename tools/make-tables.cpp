// orvex-make-tables DIR: solves the three-man tables (kqk, krk, kbk, knk,
// kpk) and writes each in both file forms into DIR, for trying the engine's
// tablebase code without outside table files. One line per table on
// standard output; exit status 2 with a message on standard error for a
// bad argument, 1 when solving or writing fails (memory or disk space runs
// out, the file size limit is reached) or when standard output cannot take
// those lines (the tables are made all the same); -h or --help prints the
// usage and makes nothing. A table file is replaced only by a whole new
// one: a failed write keeps the old file and leaves nothing beside it.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>

#include "core/tables.h"
#include "platform/console.h"
#include "tools/tb_solver.h"
#include "tools/tool_options.h"
#include "tools/tool_output.h"

namespace {

constexpr const char* USAGE = "usage: orvex-make-tables DIR\n";
constexpr const char* TOOL = "orvex-make-tables";

int MakeTables(const std::string& dir) {
  InitTables();
  tbsolve::CSolvedSet set;
  std::string message;
  if (!tbsolve::SolveThreeManTables(set, message)) {
    std::cerr << TOOL << ": " << message << "\n";
    return 1;
  }
  for (const tbsolve::CSolvedTable& table : set.Tables()) {
    if (!tbsolve::WriteSolvedTable(dir, table, true, true, &message)) {
      std::cerr << TOOL << ": " << message << "\n";
      return 1;
    }
    std::cout << table.name << ": white to move " << table.wins[0] << " won, " << table.draws[0] << " drawn, "
              << table.losses[0] << " lost; black to move " << table.wins[1] << " won, " << table.draws[1]
              << " drawn, " << table.losses[1] << " lost; longest mate in " << table.longestWin << "\n";
  }
  return 0;
}

int Run(int argc, char** argv) {
  if (const int status = tooloptions::AnswerOptions(argc, argv, TOOL, USAGE); status >= 0) {
    return status;
  }
  if (argc != 2 || std::string(argv[1]).empty()) {
    std::cerr << USAGE;
    return 2;
  }
  const std::string dir = argv[1];
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (!std::filesystem::is_directory(dir)) {
    std::cerr << "cannot create directory " << dir << "\n";
    return 2;
  }
  try {
    return MakeTables(dir);
  } catch (const std::bad_alloc&) {
    // Short of memory outside the places that say what it was for; an
    // unfinished file went with the unwinding.
    std::fputs(TOOL, stderr);
    std::fputs(": not enough memory\n", stderr);
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file size limit fails like a full disk instead of
  // killing the tool half way through a file; a reader of standard output
  // that goes away fails the write likewise, instead of ending the tool
  // without a word before the remaining tables are made.
  platform::IgnoreFileSizeLimitSignal();
  platform::IgnoreBrokenPipeSignal();
  return tooloutput::FinishStandardOutput(Run(argc, argv), TOOL);
}

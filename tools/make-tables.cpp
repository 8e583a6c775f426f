// orvex-make-tables DIR: solves the three-man tables (kqk, krk, kbk, knk,
// kpk) and writes each in both file forms into DIR, for trying the engine's
// tablebase code without outside table files. One line per table on
// standard output; exit status 2 with a message on standard error for a
// bad argument, 1 when solving or writing fails; -h or --help prints the
// usage and makes nothing.
#include <filesystem>
#include <iostream>
#include <string>

#include "core/tables.h"
#include "tools/tb_solver.h"
#include "tools/tool_options.h"

namespace {
constexpr const char* USAGE = "usage: orvex-make-tables DIR\n";
}

int main(int argc, char** argv) {
  if (const int status = tooloptions::AnswerOptions(argc, argv, "orvex-make-tables", USAGE); status >= 0) {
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
  InitTables();
  tbsolve::CSolvedSet set;
  std::string message;
  if (!tbsolve::SolveThreeManTables(set, message)) {
    std::cerr << message << "\n";
    return 1;
  }
  for (const tbsolve::CSolvedTable& table : set.Tables()) {
    if (!tbsolve::WriteSolvedTable(dir, table, true, true)) {
      std::cerr << "cannot write the files of " << table.name << " in " << dir << "\n";
      return 1;
    }
    std::cout << table.name << ": white to move " << table.wins[0] << " won, " << table.draws[0] << " drawn, "
              << table.losses[0] << " lost; black to move " << table.wins[1] << " won, " << table.draws[1]
              << " drawn, " << table.losses[1] << " lost; longest mate in " << table.longestWin << "\n";
  }
  return 0;
}

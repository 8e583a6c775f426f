// The three-man tables, solved once per test run by the shared solver, and
// helpers to write them out and set positions up from text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/fen.h"
#include "core/tables.h"
#include "tablebase/access.h"
#include "tools/tb_solver.h"

namespace tbtest {

inline const tbsolve::CSolvedSet& SolvedThreeManTables() {
  static const std::unique_ptr<tbsolve::CSolvedSet> set = [] {
    InitTables();
    auto solved = std::make_unique<tbsolve::CSolvedSet>();
    std::string error;
    EXPECT_TRUE(tbsolve::SolveThreeManTables(*solved, error)) << error;
    return solved;
  }();
  return *set;
}

// A position from a FEN of four fields or more; null (and a failure) when
// the text is refused.
inline std::unique_ptr<CPosition> PositionFromFen(const std::string& fen) {
  InitTables();
  std::string fields[4];
  std::size_t at = 0;
  for (std::string& field : fields) {
    const std::size_t end = fen.find(' ', at);
    field = fen.substr(at, end - at);
    at = end == std::string::npos ? fen.size() : end + 1;
  }
  auto position = std::make_unique<CPosition>();
  if (!ParseFen(fields[0], fields[1], fields[2], fields[3], *position)) {
    ADD_FAILURE() << "refused: " << fen;
    return nullptr;
  }
  return position;
}

// Writes every solved three-man table into `dir` and registers that
// directory; the access layer is reset again when the object goes.
class CRegisteredTables {
 public:
  CRegisteredTables(const std::string& dir, bool raw, bool compressed) {
    for (const tbsolve::CSolvedTable& table : SolvedThreeManTables().Tables())
      EXPECT_TRUE(tbsolve::WriteSolvedTable(dir, table, raw, compressed)) << table.name;
    InitTablebaseCache();
    men_ = InitTablebaseFiles(dir);
  }
  ~CRegisteredTables() { CloseTablebaseFiles(); }
  CRegisteredTables(const CRegisteredTables&) = delete;
  CRegisteredTables& operator=(const CRegisteredTables&) = delete;
  int Men() const { return men_; }

 private:
  int men_ = 0;
};

}  // namespace tbtest

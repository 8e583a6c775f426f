// Helpers shared by the opening-book tests: a scratch directory per test,
// small files, and moves by their squares.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/movegen.h"
#include "core/position.h"
#include "core/tables.h"

namespace book_test {

// A fresh directory under the system temp directory, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps apart the same test run at once by several
    // programs (one per release) or several build trees.
    std::string name = std::string("orvex-book-") + info->test_suite_name() + "-" + info->name() + "-" +
                       std::to_string(::getpid());
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline void WriteBytes(const std::string& name, const std::vector<unsigned char>& bytes) {
  std::ofstream file(name, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<unsigned char> ReadBytes(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

inline void WriteLines(const std::string& name, const std::vector<std::string>& lines) {
  std::ofstream file(name, std::ios::trunc);
  for (const std::string& line : lines) file << line << "\n";
}

inline std::unique_ptr<CPosition> StartPosition() {
  auto position = std::make_unique<CPosition>();
  position->SetStartPosition();
  return position;
}

// Legal moves of the position in generator order.
inline std::vector<CMove> LegalMoves(CPosition& position) {
  CMove moves[MOVE_LIST_SIZE];
  int count = GENERATE_CAPTURES(position, moves);
  count += GENERATE_NON_CAPTURES(position, moves + count);
  std::vector<CMove> legal;
  for (int i = 0; i < count; ++i) {
    const int saved = position.MakeMove(moves[i]);
    if (!position.IsOpponentInCheck()) legal.push_back(moves[i]);
    position.UnmakeMove(moves[i], saved);
  }
  return legal;
}

inline int SquareOf(const std::string& name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

// The legal move "e2e4" of the position; 0 when there is none.
inline CMove Coordinate(CPosition& position, const std::string& text) {
  for (const CMove move : LegalMoves(position)) {
    if (move.From() == SquareOf(text.substr(0, 2)) && move.To() == SquareOf(text.substr(2, 2)) &&
        move.Promotion() == 0) {
      return move;
    }
  }
  return CMove();
}

// Plays "e2e4 e7e5 ..." and fails the test on a move that is not legal.
inline void Play(CPosition& position, const std::string& line) {
  std::size_t start = 0;
  while (start < line.size()) {
    std::size_t end = line.find(' ', start);
    if (end == std::string::npos) end = line.size();
    const std::string word = line.substr(start, end - start);
    if (!word.empty()) {
      const CMove move = Coordinate(position, word);
      ASSERT_TRUE(move) << word << " in " << line;
      position.MakeMove(move);
    }
    start = end + 1;
  }
}

inline HashKey KeyAfter(const std::string& line) {
  auto position = StartPosition();
  Play(*position, line);
  return position->hashKey;
}

}  // namespace book_test

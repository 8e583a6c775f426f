// The tool commands' building blocks: reducing PGN text, reading EPD lines,
// writing files safely, and saved games that replay through the engine's
// own SAN reader.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/fen.h"
#include "core/movetext.h"
#include "core/tables.h"
#include "core/text.h"
#include "driver/engine.h"
#include "driver/epd_line.h"
#include "driver/pgn_reduce.h"
#include "driver/pgn_writer.h"
#include "driver/tool_support.h"
#include "platform/replacing_file.h"
#include "test_files.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

std::vector<std::string> Reduce(const std::string& pgn) { return ReducePgnToGameLines(pgn); }

TEST(PgnReduceTest, GamesComeOutAsBareMoves) {
  struct Case {
    const char* name;
    const char* pgn;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"tags, comments, nested variations, glyphs and result",
       "[Event \"x\"]\n[White \"A [B]\"]\n\n1.e4 {best (by test)} e5 $1 2.Nf3 (2.f4 exf4 (2...d5)) Nc6 $14\n"
       "3.Bb5+ a6 1-0\n",
       {"e4 e5 Nf3 Nc6 Bb5 a6"}},
      {"black's move numbers, mate and CRLF", "1. e4 e5\r\n2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\r\n",
       {"e4 e5 Qh5 Nc6 Bc4 Nf6 Qxf7"}},
      {"numbers glued to moves and black's dots", "1.d4 Nf6 2.c4 e6 3.Nc3 Bb4 4.Qc2 O-O 5.a3 Bxc3+ 6.Qxc3 b6 7...a5",
       {"d4 Nf6 c4 e6 Nc3 Bb4 Qc2 O-O a3 Bxc3 Qxc3 b6 a5"}},
      {"castling written with digits", "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. 0-0 d6 5. d4 0-0-0 *",
       {"e4 e5 Nf3 Nc6 Bc4 Bc5 O-O d6 d4 O-O-O"}},
      {"two games", "1. e4 e5 *\n\n[Event \"y\"]\n1. d4 d5 1/2-1/2\n", {"e4 e5", "d4 d5"}},
      {"no moves at all", "[Event \"x\"]\n{nothing}\n*\n", {}},
      {"an unbalanced closing bracket is ignored", "1. e4 ) e5 } 2. Nf3 ]", {"e4 e5 Nf3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Reduce(c.pgn), c.lines);
  }
}

TEST(PgnReduceTest, StrippedTextIsWrittenInLinesOfAboutSixtyCharacters) {
  std::string pgn;
  for (int i = 1; i <= 40; ++i) pgn += IntToString(i) + ". Nf3 Nf6 ";
  const std::string stripped = StripPgnMarkup(InsertBlankAfterDots(pgn));
  std::istringstream lines(stripped);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) EXPECT_LE(line.size(), 70u) << line;
  EXPECT_GT(count, 5);
}

TEST(EpdLineTest, FieldsAndOperations) {
  struct Case {
    const char* line;
    bool ok;
    bool avoid;
    std::vector<std::string> moves;
  };
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#; id \"Re1 bm\";", true, false, {"Ra8"}},
      {"k7/8/1K6/8/8/8/7Q/8 w - - bm Qg8+ Qh8+;", true, false, {"Qg8", "Qh8"}},
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - am Kg2 Kf2;", true, true, {"Kg2", "Kf2"}},
      {"6k1/5ppp/8/8/8/8/8/R5K1  w  -  - bm Ra8", true, false, {"Ra8"}},
      {"6k1/5ppp/8 w bm Ra8#;", false, false, {}},
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - id \"x\";", false, false, {}},
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - bmx Ra8;", false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CEpdLine epd;
    ASSERT_EQ(ParseEpdLine(c.line, epd), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(epd.placement, std::string(c.line).substr(0, std::string(c.line).find(' ')));
    EXPECT_EQ(epd.side, "w");
    EXPECT_EQ(epd.castling, "-");
    EXPECT_EQ(epd.enPassant, "-");
    EXPECT_EQ(epd.avoidMoves, c.avoid);
    EXPECT_EQ(epd.moves, c.moves);
  }
}

TEST(EpdLineTest, OnlyWholeMovesOfTheOperationMatch) {
  CEpdLine epd;
  ASSERT_TRUE(ParseEpdLine("6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Qh8+ Rxe1; id \"Kf1\";", epd));
  EXPECT_TRUE(IsListedMove(epd, "Qh8"));
  EXPECT_TRUE(IsListedMove(epd, "Rxe1"));
  EXPECT_FALSE(IsListedMove(epd, "Qh"));   // a prefix of a listed move
  EXPECT_FALSE(IsListedMove(epd, "e1"));   // a suffix of one
  EXPECT_FALSE(IsListedMove(epd, "Kf1"));  // named in another operation
}

TEST(ToolSupportTest, WordsSplitsAndDates) {
  std::istringstream stream("  1. e4\r\n\te5  \n\n2.");
  std::vector<std::string> words;
  for (std::string word = ReadWord(stream); !word.empty(); word = ReadWord(stream)) words.push_back(word);
  EXPECT_EQ(words, (std::vector<std::string>{"1.", "e4", "e5", "2."}));
  // The same words read in place.
  const std::string text = "  1. e4\r\n\te5  \n\n2.";
  std::vector<std::string> inPlace;
  std::size_t at = 0;
  for (std::string_view word = NextWord(text, at); !word.empty(); word = NextWord(text, at)) {
    inPlace.emplace_back(word);
  }
  EXPECT_EQ(inPlace, words);
  // A stream's >> also ends words at vertical tabs and form feeds.
  const std::string blanks = "e4\ve5\fNf3";
  at = 0;
  EXPECT_EQ(NextWord(blanks, at), blanks);
  at = 0;
  std::vector<std::string> streamWords;
  for (std::string_view word = NextWord(blanks, at, IsStreamBlank); !word.empty();
       word = NextWord(blanks, at, IsStreamBlank)) {
    streamWords.emplace_back(word);
  }
  EXPECT_EQ(streamWords, (std::vector<std::string>{"e4", "e5", "Nf3"}));

  EXPECT_EQ(SplitAtString("a bm b bm c", " bm"), (std::pair<std::string, std::string>{"a", " b bm c"}));
  EXPECT_EQ(SplitAtString("abc", " bm"), (std::pair<std::string, std::string>{"abc", ""}));

  EXPECT_TRUE(std::regex_match(GetCurrentDateText(), std::regex(R"(\d{4}\.\d\d\.\d\d)")));
  // Midday keeps the date the same in every time zone but the extremes.
  EXPECT_EQ(FormatDate(951825600), "2000.02.29");
}

TEST(ReplacingFileTest, TargetChangesOnlyOnCommit) {
  ScratchDirectory scratch;
  const std::string target = scratch.Write("game.pgn", "old\n");
  {
    platform::CReplacingFile file;
    ASSERT_TRUE(file.Open(target));
    file.Write("half a ga");
    // Never committed: the old file stays and the sibling goes.
  }
  EXPECT_EQ(ScratchDirectory::Read(target), "old\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.File("")),
                          std::filesystem::directory_iterator()),
            1);

  platform::CReplacingFile file;
  ASSERT_TRUE(file.Open(target));
  file.Write("new\n");
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(ScratchDirectory::Read(target), "new\n");
}

// While written, the text is its owner's alone, whatever the umask; a new
// file then gets the bits any new file gets under the umask.
TEST(ReplacingFileTest, PrivateUntilCommittedThenTheUmasksBits) {
  for (const mode_t mask : {022, 002, 077}) {
    SCOPED_TRACE(mask);
    ScratchDirectory scratch;
    const mode_t previous = ::umask(mask);
    platform::CReplacingFile file;
    const bool opened = file.Open(scratch.File("game.pgn"));
    mode_t whileWritten = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.File(""))) {
      struct stat info {};
      if (::stat(entry.path().c_str(), &info) == 0) whileWritten = info.st_mode & 0777;
    }
    file.Write("new\n");
    const bool committed = file.Commit();
    ::umask(previous);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(committed);
    EXPECT_EQ(whileWritten, 0600u);
    struct stat info {};
    ASSERT_EQ(::stat(scratch.File("game.pgn").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask);
  }
}

TEST(ReplacingFileTest, FailuresAreReportedAndTouchNothing) {
  ScratchDirectory scratch;
  // A file that happens to carry the sibling's name is never truncated.
  const std::string bystander = scratch.Write("game.pgn.new", "someone else's\n");
  platform::CReplacingFile file;
  ASSERT_TRUE(file.Open(scratch.File("game.pgn")));
  file.Write("x\n");
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(ScratchDirectory::Read(bystander), "someone else's\n");
  EXPECT_EQ(ScratchDirectory::Read(scratch.File("game.pgn")), "x\n");

  platform::CReplacingFile missing;
  EXPECT_FALSE(missing.Open(scratch.File("no/such/dir/game.pgn")));
  EXPECT_FALSE(missing.Commit());

  // A directory cannot be replaced by a file, nor written into.
  std::filesystem::create_directory(scratch.File("folder"));
  platform::CReplacingFile folder;
  EXPECT_FALSE(folder.Open(scratch.File("folder")));
  folder.Write("x\n");
  EXPECT_FALSE(folder.Commit());
  EXPECT_TRUE(std::filesystem::is_directory(scratch.File("folder")));
  EXPECT_FALSE(std::filesystem::exists(scratch.File("folder.new")));

  // Links that go round in a circle name no file at all.
  std::filesystem::create_symlink("loop-b", scratch.File("loop-a"));
  std::filesystem::create_symlink("loop-a", scratch.File("loop-b"));
  platform::CReplacingFile loop;
  EXPECT_FALSE(loop.Open(scratch.File("loop-a")));
  EXPECT_TRUE(std::filesystem::is_symlink(scratch.File("loop-a")));
}

// What the name stands for stays what it is: a link stays a link and the
// file it names gets the text, an existing file keeps its permission bits.
TEST(ReplacingFileTest, LinksAreFollowedAndPermissionsKept) {
  namespace fs = std::filesystem;
  using Link = std::pair<const char*, const char*>;  // (link, what it names)
  struct Case {
    const char* what;
    std::vector<Link> links;
    const char* file;   // the file that must hold the text
    bool fileExists;
    fs::perms permissions;
  };
  const fs::perms private_ = fs::perms::owner_read | fs::perms::owner_write;
  const Case cases[] = {
      {"link to a file", {{"name.pgn", "real.pgn"}}, "real.pgn", true, private_},
      {"dangling link", {{"name.pgn", "real.pgn"}}, "real.pgn", false, fs::perms::none},
      {"link to a link in a subdirectory",
       {{"name.pgn", "sub/middle.pgn"}, {"sub/middle.pgn", "real.pgn"}},
       "sub/real.pgn", true, fs::perms::owner_all | fs::perms::group_read},
      {"private file", {}, "name.pgn", true, private_},
      // Written as a plain open writes it: by root only.
      {"read-only file", {}, "name.pgn", true, fs::perms::owner_read | fs::perms::others_read},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory scratch;
    fs::create_directory(scratch.File("sub"));
    const std::string file = scratch.File(c.file);
    if (c.fileExists) {
      scratch.Write(c.file, "old\n");
      fs::permissions(file, c.permissions);
    }
    for (const auto& [link, target] : c.links) fs::create_symlink(target, scratch.File(link));
    platform::CReplacingFile out;
    if (c.fileExists && (c.permissions & fs::perms::owner_write) == fs::perms::none && ::geteuid() != 0) {
      EXPECT_FALSE(out.Open(scratch.File("name.pgn")));
      EXPECT_EQ(ScratchDirectory::Read(file), "old\n");
      continue;
    }
    ASSERT_TRUE(out.Open(scratch.File("name.pgn")));
    out.Write("new\n");
    ASSERT_TRUE(out.Commit());
    EXPECT_EQ(ScratchDirectory::Read(file), "new\n");
    for (const auto& [link, target] : c.links) {
      EXPECT_TRUE(fs::is_symlink(scratch.File(link))) << link;
    }
    if (c.fileExists) {
      EXPECT_EQ(fs::status(file).permissions(), c.permissions);
    }
    for (const auto& entry : fs::recursive_directory_iterator(scratch.File(""))) {
      EXPECT_NE(entry.path().extension(), ".new") << "sibling left behind";
    }
    fs::permissions(file, fs::perms::owner_all);
  }
}

// A FIFO or a device is written straight into, never replaced by a file.
// The device is a node of its own in the scratch directory (the system's
// null device is never put at risk): made where the test may make nodes.
TEST(ReplacingFileTest, SpecialFilesAreWrittenIntoNotReplaced) {
  ScratchDirectory scratch;
  const std::string device = scratch.File("null");
  if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
    platform::CReplacingFile null;
    ASSERT_TRUE(null.Open(device));
    null.Write("x\n");
    EXPECT_TRUE(null.Commit());
    EXPECT_TRUE(std::filesystem::is_character_file(device));
  }

  const std::string fifo = scratch.File("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  platform::CReplacingFile noReader;
  EXPECT_FALSE(noReader.Open(fifo)) << "a FIFO nobody reads is refused, not waited on";

  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  platform::CReplacingFile out;
  ASSERT_TRUE(out.Open(fifo));
  out.Write("through\n");
  EXPECT_TRUE(out.Commit());
  char buffer[16] = {};
  EXPECT_EQ(::read(reader, buffer, sizeof buffer), 8);
  EXPECT_STREQ(buffer, "through\n");
  ::close(reader);
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_FALSE(std::filesystem::exists(fifo + ".new"));
}

// What belongs to the target outlives the save: a second name (hard link)
// keeps showing the file, another user's file keeps its owner and group, and
// nothing left beside the target (a dangling link named like a sibling)
// stands in the way. Until the commit nothing changes.
TEST(ReplacingFileTest, WhatBelongsToTheTargetIsKept) {
  namespace fs = std::filesystem;
  constexpr uid_t OTHER_USER = 65534;
  struct Case {
    const char* what;
    std::function<bool(const ScratchDirectory&)> prepare;  // false: cannot be set up here
    std::function<void(const ScratchDirectory&)> check;
  };
  const std::string target = "game.pgn";
  const Case cases[] = {
      {"second name",
       [&](const ScratchDirectory& s) {
         fs::create_hard_link(s.File(target), s.File("other.pgn"));
         return true;
       },
       [&](const ScratchDirectory& s) {
         EXPECT_EQ(ScratchDirectory::Read(s.File("other.pgn")), ScratchDirectory::Read(s.File(target)));
         EXPECT_EQ(fs::hard_link_count(s.File(target)), 2u);
       }},
      {"another user's private file",
       [&](const ScratchDirectory& s) {
         if (::chown(s.File(target).c_str(), OTHER_USER, OTHER_USER) != 0) return false;  // needs root
         fs::permissions(s.File(target), fs::perms::owner_read | fs::perms::owner_write);
         return true;
       },
       [&](const ScratchDirectory& s) {
         struct stat info {};
         ASSERT_EQ(::stat(s.File(target).c_str(), &info), 0);
         EXPECT_EQ(info.st_uid, OTHER_USER);
         EXPECT_EQ(info.st_gid, OTHER_USER);
         EXPECT_EQ(info.st_mode & 07777, 0600u);
       }},
      {"dangling link named like a sibling",
       [&](const ScratchDirectory& s) {
         fs::create_symlink("gone/nowhere", s.File(target + ".new"));
         return true;
       },
       [&](const ScratchDirectory& s) { EXPECT_TRUE(fs::is_symlink(s.File(target + ".new"))); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory scratch;
    scratch.Write(target, "old\n");
    if (!c.prepare(scratch)) {
      std::cout << "Not run here: " << c.what << "\n";
      continue;
    }
    const auto entries = [&] {
      return std::distance(fs::directory_iterator(scratch.File("")), fs::directory_iterator());
    };
    const auto before = entries();
    {
      platform::CReplacingFile file;
      ASSERT_TRUE(file.Open(scratch.File(target)));
      file.Write("half a ga");
    }
    EXPECT_EQ(ScratchDirectory::Read(scratch.File(target)), "old\n");
    EXPECT_EQ(entries(), before) << "nothing left behind";

    platform::CReplacingFile file;
    ASSERT_TRUE(file.Open(scratch.File(target)));
    file.Write("new\n");
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ScratchDirectory::Read(scratch.File(target)), "new\n");
    EXPECT_EQ(entries(), before) << "nothing left behind";
    c.check(scratch);
  }
}

// A file written in place (it has a second name) that the new text cannot
// fully fit under the process's file size limit keeps its old text, with the
// limit's signal ignored as the program ignores it; texts shorter and longer
// than the old one replace it exactly.
TEST(ReplacingFileTest, InPlaceWriteThatCannotFinishKeepsTheOldText) {
  ScratchDirectory scratch;
  const std::string oldText(5000, 'o');
  const std::string target = scratch.Write("multi.pgn", oldText);
  std::filesystem::create_hard_link(target, scratch.File("link2.pgn"));
  const auto save = [&](const std::string& text) {
    platform::CReplacingFile file;
    if (!file.Open(target)) return false;
    file.Write(text);
    return file.Commit();
  };

  {
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = save(std::string(2000, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(saved);
  }
  EXPECT_EQ(ScratchDirectory::Read(target), oldText);
  EXPECT_EQ(ScratchDirectory::Read(scratch.File("link2.pgn")), oldText);

  for (const std::string& text : {std::string("new\n"), std::string(6000, 'l'), std::string()}) {
    ASSERT_TRUE(save(text));
    EXPECT_EQ(ScratchDirectory::Read(scratch.File("link2.pgn")), text);
  }
  EXPECT_EQ(std::filesystem::hard_link_count(target), 2u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.File("")),
                          std::filesystem::directory_iterator()),
            2);
}

// --- Saved games replay ------------------------------------------------------

struct CReadGame {
  std::map<std::string, std::string> tags;
  std::unique_ptr<CPosition> position = std::make_unique<CPosition>();
  int moves = 0;
  std::string result;
};

// Reads a saved game back the way a PGN reader would, with the engine's SAN
// reader: the start from the FEN tag when there is one, then every move.
CReadGame ReadBack(const std::string& text) {
  CReadGame game;
  std::istringstream lines(text);
  std::string line;
  const std::regex tag(R"re(^\[(\w+) "([^"]*)"\]$)re");
  while (std::getline(lines, line) && !line.empty()) {
    std::smatch match;
    EXPECT_TRUE(std::regex_match(line, match, tag)) << line;
    game.tags[match[1]] = match[2];
  }
  if (game.tags.count("FEN") != 0) {
    EXPECT_EQ(game.tags["SetUp"], "1");
    std::istringstream fen(game.tags["FEN"]);
    std::string placement, side, castling, enPassant;
    fen >> placement >> side >> castling >> enPassant;
    EXPECT_TRUE(ParseFen(placement, side, castling, enPassant, *game.position));
  } else {
    game.position->SetStartPosition();
  }
  const std::regex number(R"(\d+\.(\.\.)?)");
  const std::regex result(R"(1-0|0-1|1/2-1/2|\*)");
  for (std::string word; lines >> word;) {
    if (std::regex_match(word, number)) continue;
    if (std::regex_match(word, result)) {
      game.result = word;
      EXPECT_FALSE(lines >> word) << "text after the result: " << word;
      break;
    }
    const CMove move = FindSanMove(*game.position, word);
    EXPECT_FALSE(move.IsNull()) << word << " in " << game.position->GetFen();
    if (move.IsNull()) break;
    EXPECT_EQ(game.position->MoveToSan(move, true), word);
    game.position->MakeMove(move);
    ++game.moves;
  }
  return game;
}

class SaveGameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitTables(); }
  void SetUp() override {
    engine = std::make_unique<CEngine>();
    engine->xboardMode = true;
    engine->EnterForceMode();
  }
  void Play(const std::vector<std::string>& moves) {
    for (const std::string& move : moves) {
      const int before = engine->position.moveCount;
      engine->UserMove(move);
      ASSERT_EQ(engine->position.moveCount, before + 1) << move;
    }
  }
  std::string Save() {
    const std::string file = scratch.File("game.pgn");
    engine->SaveGame(file);
    return ScratchDirectory::Read(file);
  }
  ScratchDirectory scratch;
  std::unique_ptr<CEngine> engine;
};

TEST_F(SaveGameTest, GameWithEverySpecialMoveReplays) {
  // En passant, a capturing promotion, both castlings, a disambiguated
  // knight move and a check.
  Play({"e2e4", "d7d5", "e4e5", "f7f5", "e5f6", "b8c6", "f6g7", "c8d7", "g7h8q", "e7e6", "g1f3", "d8e7",
        "f1b5", "e8c8", "e1g1", "e7c5", "h8g8", "a7a6", "d2d3", "a6b5", "b1d2", "c5c2", "d2e4", "c2d1",
        "f1d1", "f8b4", "g8d8"});
  const std::string text = Save();
  const CReadGame game = ReadBack(text);
  EXPECT_EQ(game.tags.count("FEN"), 0u);
  EXPECT_EQ(game.moves, 27);
  EXPECT_EQ(game.position->GetFen(), engine->position.GetFen());
  EXPECT_EQ(game.result, "*");
  EXPECT_EQ(game.tags.at("Result"), "*");
  std::string words = text;
  for (char& c : words) c = c == '\n' ? ' ' : c;
  for (const char* san : {"exf6", "gxh8=Q", "O-O-O", "O-O", "Nbd2", "Qxd1", "Qxd8+"})
    EXPECT_NE(words.find(std::string(" ") + san + " "), std::string::npos) << san << " in\n" << text;
}

TEST_F(SaveGameTest, GameFromASetUpPositionReplaysFromItsFen) {
  ASSERT_TRUE(engine->SetBoard("r3k3/1P6/8/8/8/8/6p1/4K2R", "b", "Kq", "-"));
  Play({"g2g1q", "h1g1", "e8d7", "b7a8n"});
  const CReadGame game = ReadBack(Save());
  EXPECT_EQ(game.tags.at("FEN"), "r3k3/1P6/8/8/8/8/6p1/4K2R b Kq - 0 1");
  EXPECT_EQ(game.moves, 4);
  EXPECT_EQ(game.position->GetFen(), engine->position.GetFen());
}

TEST_F(SaveGameTest, RecordWithAForcedSideToMoveStartsAtTheFlip) {
  Play({"e2e4"});
  engine->SetWhiteToMove();  // white moves twice in a row from here
  Play({"d2d4"});
  const CReadGame game = ReadBack(Save());
  EXPECT_EQ(game.tags.at("FEN"), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(game.moves, 1);
  EXPECT_EQ(game.position->GetFen(), engine->position.GetFen());
}

TEST_F(SaveGameTest, ResultOfAFinishedGame) {
  Play({"f2f3", "e7e5", "g2g4", "d8h4"});
  const CReadGame game = ReadBack(Save());
  EXPECT_EQ(game.tags.at("Result"), "0-1");
  EXPECT_EQ(game.result, "0-1");
}

}  // namespace

// orvex-make-book IN OUT: builds an opening book from games written one per
// line in SAN, exactly as the engine command "create_opening_book" does,
// with its texts; exit status 1 when the book is not made (the old book
// then stays as it was) or when standard output cannot take those texts
// (the book is made all the same); -h or --help prints the usage and makes
// nothing.
#include <cstdio>
#include <memory>
#include <string>

#include "core/position.h"
#include "core/tables.h"
#include "driver/book.h"
#include "driver/book_creation.h"
#include "platform/console.h"
#include "tools/tool_options.h"
#include "tools/tool_output.h"

namespace {

constexpr const char* USAGE = "usage: orvex-make-book GAMES.txt BOOK.bk\n";
constexpr const char* TOOL = "orvex-make-book";

int MakeBook(int argc, char** argv) {
  if (const int status = tooloptions::AnswerOptions(argc, argv, TOOL, USAGE); status >= 0) {
    return status;
  }
  if (argc != 3) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  InitTables();
  auto work = std::make_unique<CPosition>();
  COpeningBook book;
  if (!CreateOpeningBook(*work, argv[1], argv[2], book)) return 1;
  std::printf("%d positions in %s\n", book.Count(), argv[2]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file size limit fails like a full disk, so that the
  // unfinished book is removed and the failure reported; a FIFO's reader
  // (or standard output's) that goes away likewise fails the write instead
  // of ending the tool without a word.
  platform::IgnoreFileSizeLimitSignal();
  platform::IgnoreBrokenPipeSignal();
  return tooloutput::FinishStandardOutput(MakeBook(argc, argv), TOOL);
}

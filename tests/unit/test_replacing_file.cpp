// Saves whose name leads through the kernel's links (the program's own
// streams, other open objects), and the names of the files beside.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/replacing_file.h"
#include "test_files.h"

namespace {

std::size_t EntriesIn(const ScratchDirectory& scratch) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(scratch.File("")),
                                                std::filesystem::directory_iterator()));
}

// Everything `fd` holds from its start, read without moving its position.
std::string ContentsOf(int fd) {
  std::string text(1 << 16, '\0');
  const ssize_t got = ::pread(fd, text.data(), text.size(), 0);
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return text;
}

// How many bytes wait in a pipe.
std::string WaitingIn(int readEnd) {
  int count = -1;
  ::ioctl(readEnd, FIONREAD, &count);
  return std::to_string(count) + " bytes";
}

// Everything a pipe holds now, its write end closed already.
std::string Drain(int readEnd) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(readEnd, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  return text;
}

struct CSave {
  bool opened = false;
  bool committed = false;
};

CSave Save(const std::string& name, const std::string& text, const std::function<void()>& beforeCommit = {}) {
  CSave save;
  platform::CReplacingFile file;
  save.opened = file.Open(name);
  if (!save.opened) return save;
  file.Write(text);
  if (beforeCommit) beforeCommit();
  save.committed = file.Commit();
  return save;
}

// A save into the program's own stream lands where printing would: after
// what the stream was given before, before what it is given after, at the
// commit only, whatever the stream is; nothing is made, replaced, cut or
// given other bits.
TEST(ReplacingFileTest, OwnStreamGetsTheTextWherePrintingWould) {
  const std::string game = "1. e4 e5 *\n";
  enum class Kind { TRUNCATED, APPENDED, DELETED, PIPE };
  struct Case {
    const char* what;
    Kind kind;
    const char* prefix;  // how the name reaches the descriptor
  };
  const Case cases[] = {
      {"file opened as with >", Kind::TRUNCATED, "/proc/self/fd/"},
      {"file opened as with >>", Kind::APPENDED, "/dev/fd/"},
      {"file without a name", Kind::DELETED, "/proc/self/fd/"},
      {"pipe", Kind::PIPE, "/dev/fd/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory scratch;
    const std::string file = scratch.Write("out.txt", "its own line\n");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    int stream = -1;
    // What the stream leads to, for reading: the file, or the pipe's other end.
    int readEnd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    switch (c.kind) {
      case Kind::TRUNCATED:
        stream = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        break;
      case Kind::APPENDED:
        stream = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        break;
      case Kind::DELETED:
        stream = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        ASSERT_EQ(::unlink(file.c_str()), 0);
        break;
      case Kind::PIPE: {
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        ::close(readEnd);
        readEnd = ends[0];
        stream = ends[1];
        break;
      }
    }
    ASSERT_GE(stream, 0);
    struct stat before {};
    ASSERT_EQ(::fstat(stream, &before), 0);
    const std::size_t entries = EntriesIn(scratch);
    ASSERT_EQ(::write(stream, "before\n", 7), 7);
    std::string atCommit;  // what the stream holds just before the commit
    const CSave save = Save(c.prefix + std::to_string(stream), game, [&] {
      atCommit = c.kind == Kind::PIPE ? WaitingIn(readEnd) : ContentsOf(readEnd);
    });
    ASSERT_EQ(::write(stream, "after\n", 6), 6);
    EXPECT_TRUE(save.opened);
    EXPECT_TRUE(save.committed);
    struct stat after {};
    ASSERT_EQ(::fstat(stream, &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(EntriesIn(scratch), entries) << "nothing made beside";
    const std::string expected = (c.kind == Kind::APPENDED ? "its own line\n" : "") + std::string("before\n");
    if (c.kind == Kind::PIPE) {
      EXPECT_EQ(atCommit, "7 bytes") << "nothing written before the commit";
      ::close(stream);
      EXPECT_EQ(Drain(readEnd), expected + game + "after\n");
    } else {
      EXPECT_EQ(atCommit, expected) << "nothing written before the commit";
      EXPECT_EQ(ContentsOf(readEnd), expected + game + "after\n");
      ::close(stream);
    }
    ::close(readEnd);
  }
}

// A stream left non-blocking that a slow reader empties: the text waits for
// room as printing would, and arrives whole and in order.
TEST(ReplacingFileTest, OwnStreamWaitsForASlowReader) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
  const int capacity = ::fcntl(ends[1], F_GETPIPE_SZ);
  ASSERT_GT(capacity, 0);
  std::string text;
  for (int i = 0; text.size() < 4 * static_cast<std::size_t>(capacity); ++i) text += std::to_string(i) + "\n";
  std::string received;
  std::thread reader([&] {
    pollfd ready{ends[0], POLLIN, 0};
    char buffer[512];
    while (received.size() < text.size() && ::poll(&ready, 1, -1) > 0) {
      const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
      if (got == 0) break;
      if (got > 0) received.append(buffer, got);
    }
  });
  const CSave save = Save("/proc/self/fd/" + std::to_string(ends[1]), text);
  ::close(ends[1]);
  reader.join();
  ::close(ends[0]);
  EXPECT_TRUE(save.committed);
  EXPECT_TRUE(received == text) << received.size() << " of " << text.size() << " bytes";
}

// A stream that takes nothing fails the save, as a full disk fails a file.
TEST(ReplacingFileTest, OwnStreamThatRefusesTheTextFailsTheSave) {
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  ::close(ends[0]);
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  for (const int stream : {ends[1], full}) {
    SCOPED_TRACE(stream);
    const CSave save = Save("/dev/fd/" + std::to_string(stream), "1. e4 e5 *\n");
    EXPECT_TRUE(save.opened);
    EXPECT_FALSE(save.committed);
    ::close(stream);
  }
  std::signal(SIGPIPE, previous);
}

// Any other object a kernel's link leads to (a descriptor open for reading,
// such as standard input) is opened anew as a plain open of the link opens
// it: a file is written in place, whether it has a name or not, a pipe
// straight into, a directory not at all. Nothing is made beside.
TEST(ReplacingFileTest, OtherObjectsAreOpenedAsAPlainOpenWould) {
  const std::string game = "1. d4 d5 *\n";
  ScratchDirectory scratch;
  const int named = ::open(scratch.Write("named.txt", "a longer old text\n").c_str(), O_RDONLY | O_CLOEXEC);
  const int unnamed = ::open(scratch.Write("unnamed.txt", "old\n").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::unlink(scratch.File("unnamed.txt").c_str()), 0);
  std::filesystem::create_directory(scratch.File("folder"));
  const int folder = ::open(scratch.File("folder").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  for (const int fd : {named, unnamed, folder}) ASSERT_GE(fd, 0);
  struct stat namedBefore {};
  ASSERT_EQ(::fstat(named, &namedBefore), 0);

  for (const int fd : {named, unnamed, ends[0]}) {
    SCOPED_TRACE(fd);
    const CSave save = Save("/proc/self/fd/" + std::to_string(fd), game);
    EXPECT_TRUE(save.committed);
  }
  EXPECT_EQ(ContentsOf(named), game);
  EXPECT_EQ(ContentsOf(unnamed), game);
  EXPECT_EQ(ScratchDirectory::Read(scratch.File("named.txt")), game);
  struct stat namedAfter {};
  ASSERT_EQ(::stat(scratch.File("named.txt").c_str(), &namedAfter), 0);
  EXPECT_EQ(namedAfter.st_ino, namedBefore.st_ino) << "the same file, not one put in its place";
  ::close(ends[1]);
  EXPECT_EQ(Drain(ends[0]), game);

  EXPECT_FALSE(Save("/proc/self/fd/" + std::to_string(folder), game).opened);
  EXPECT_EQ(EntriesIn(scratch), 2u) << "nothing made beside";
  for (const int fd : {named, unnamed, folder, ends[0]}) ::close(fd);
}

// How many places two names differ in: characters that differ where both
// have one, and every character one has beyond the other.
std::size_t DifferingPlaces(const std::string& one, const std::string& other) {
  const std::size_t common = std::min(one.size(), other.size());
  std::size_t places = std::max(one.size(), other.size()) - common;
  for (std::size_t i = 0; i < common; ++i) places += one[i] != other[i] ? 1 : 0;
  return places;
}

std::vector<std::string> SiblingsIn(const ScratchDirectory& scratch) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.File(""))) {
    const std::string name = entry.path().filename().string();
    if (name != "game.pgn") names.push_back(name);
  }
  return names;
}

void ExpectFarApart(const std::vector<std::string>& names, std::size_t count) {
  ASSERT_EQ(names.size(), count);
  constexpr std::size_t FEWEST_DIFFERING_PLACES = 5;
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (std::size_t j = i + 1; j < names.size(); ++j) {
      EXPECT_GE(DifferingPlaces(names[i], names[j]), FEWEST_DIFFERING_PLACES) << names[i] << " " << names[j];
    }
  }
}

// The file beside the target has a name nobody can tell beforehand: not
// from the process, nor from the names of the files beside of earlier
// saves, in this process or another.
TEST(ReplacingFileTest, NamesOfTheFilesBesideCannotBeGuessed) {
  constexpr int SAVES = 6;
  ScratchDirectory scratch;
  const std::string target = scratch.Write("game.pgn", "old\n");
  {
    std::array<platform::CReplacingFile, SAVES> saves;
    for (platform::CReplacingFile& save : saves) ASSERT_TRUE(save.Open(target));
    ExpectFarApart(SiblingsIn(scratch), SAVES);
  }
  ASSERT_EQ(SiblingsIn(scratch), std::vector<std::string>{});

  // Two processes' first saves, each left unfinished so that its file
  // beside stays to be seen.
  for (int process = 0; process < 2; ++process) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto* save = new platform::CReplacingFile;
      ::_exit(save->Open(target) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ExpectFarApart(SiblingsIn(scratch), 2);
}

}  // namespace

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/resolved_name.h"
#include "platform/sysinfo.h"
#include "platform/thread.h"
#include "test_files.h"

namespace {

// Restores an environment variable when the test ends.
class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : name_(name) {
    const char* value = getenv(name);
    wasSet_ = value != nullptr;
    if (wasSet_) value_ = value;
  }
  ~SavedVariable() {
    if (wasSet_) {
      setenv(name_, value_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool wasSet_ = false;
  std::string value_;
};

TEST(EnvironmentTest, TextOfVariable) {
  SavedVariable saved("ORVEX_TEST_VARIABLE");
  unsetenv("ORVEX_TEST_VARIABLE");
  EXPECT_EQ(platform::GetEnvironmentText("ORVEX_TEST_VARIABLE"), "");
  setenv("ORVEX_TEST_VARIABLE", "value", 1);
  EXPECT_EQ(platform::GetEnvironmentText("ORVEX_TEST_VARIABLE"), "value");
  const std::string longest(platform::MAX_ENVIRONMENT_TEXT, 'x');
  setenv("ORVEX_TEST_VARIABLE", longest.c_str(), 1);
  EXPECT_EQ(platform::GetEnvironmentText("ORVEX_TEST_VARIABLE"), longest);
  setenv("ORVEX_TEST_VARIABLE", (longest + "x").c_str(), 1);
  EXPECT_EQ(platform::GetEnvironmentText("ORVEX_TEST_VARIABLE"), "");
}

TEST(EnvironmentTest, TempDirectory) {
  SavedVariable savedTemp("TEMP");
  SavedVariable savedTmpdir("TMPDIR");
  setenv("TEMP", "/work/files/", 1);
  EXPECT_EQ(platform::TempDirectory(), "/work/files");
  unsetenv("TEMP");
  // Without TEMP the system's choice applies, which honours TMPDIR when it
  // names a directory.
  ScratchDirectory scratch;
  const std::string directory = scratch.File("");
  setenv("TMPDIR", directory.c_str(), 1);
  EXPECT_EQ(platform::TempDirectory() + "/", directory);
  unsetenv("TMPDIR");
  EXPECT_FALSE(platform::TempDirectory().empty());
}

// One file is told by its device and inode, never by its name or text.
TEST(NamesSameFileTest, FileThroughEveryKindOfName) {
  ScratchDirectory scratch;
  const std::string games = scratch.Write("games.txt", "e4 e5\n");
  const std::string copy = scratch.Write("copy.txt", "e4 e5\n");
  ASSERT_EQ(::symlink("games.txt", scratch.File("link.txt").c_str()), 0);
  ASSERT_EQ(::symlink("absent.txt", scratch.File("dangling.txt").c_str()), 0);
  ASSERT_EQ(::link(games.c_str(), scratch.File("hard.txt").c_str()), 0);
  ASSERT_EQ(::mkfifo(scratch.File("fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(scratch.File("folder"));
  struct Case {
    std::string first, second;
    bool same;
  };
  const std::vector<Case> cases = {
      {games, games, true},
      {games, scratch.File("link.txt"), true},
      {scratch.File("link.txt"), games, true},
      {games, scratch.File("hard.txt"), true},
      {games, scratch.File("folder/../games.txt"), true},
      {games, copy, false},
      {games, scratch.File("absent.txt"), false},
      {scratch.File("absent.txt"), scratch.File("absent.txt"), false},
      {scratch.File("dangling.txt"), scratch.File("dangling.txt"), false},
      {scratch.File("fifo"), scratch.File("fifo"), false},
      {"/dev/null", "/dev/null", false},
      {scratch.File("folder"), scratch.File("folder"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::NamesSameFile(c.first, c.second), c.same) << c.first << " " << c.second;
  }
}

TEST(SystemInfoTest, PlausibleFigures) {
  EXPECT_GT(platform::TotalPhysicalMemoryMb(), 0);
  EXPECT_GE(platform::FreePhysicalMemoryMb(), 0);
  EXPECT_LE(platform::FreePhysicalMemoryMb(), platform::TotalPhysicalMemoryMb());
  EXPECT_GE(platform::ProcessorCount(), 1);
}

TEST(ThreadTest, DetachedThreadRuns) {
  // Shared ownership: the thread may outlive the test if it never ran in time.
  auto ran = std::make_shared<std::atomic<bool>>(false);
  platform::StartDetachedThread([ran] { ran->store(true); });
  for (int i = 0; i < 5000 && !ran->load(); ++i) platform::SleepMs(1);
  EXPECT_TRUE(ran->load());
}

// A FIFO whose reader has stopped reading: appends never wait, and what
// the reader finds later is whole records only, short ones and ones larger
// than what a pipe takes in one atomic write.
TEST(AppendWithoutWaitingTest, StalledFifoReaderGetsWholeRecordsOnly) {
  ScratchDirectory scratch;
  const std::string fifo = scratch.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(platform::AppendWithoutWaiting(fifo, "no reader yet\n"));

  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // Each record one letter repeated and a line end; every third one over
  // a pipe's atomic size. Far more than a pipe holds in all.
  std::vector<std::string> written;
  int dropped = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::size_t length = i % 3 == 0 ? 5000 : 100;
    const std::string record = std::string(length - 1, static_cast<char>('a' + i % 26)) + "\n";
    if (platform::AppendWithoutWaiting(fifo, record)) {
      written.push_back(record);
    } else {
      ++dropped;
    }
  }
  EXPECT_GT(dropped, 0);

  std::string received;
  char buffer[65536];
  for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;) received.append(buffer, got);
  ::close(reader);
  std::string expected;
  for (const std::string& record : written) expected += record;
  EXPECT_EQ(received, expected);
  EXPECT_GT(written.size(), 100u);
}

TEST(AppendWithoutWaitingTest, RegularFileKeepsEveryRecord) {
  ScratchDirectory scratch;
  const std::string log = scratch.Write("log", "earlier\n");
  const std::string big(1 << 20, 'x');
  EXPECT_TRUE(platform::AppendWithoutWaiting(log, "one\n"));
  EXPECT_TRUE(platform::AppendWithoutWaiting(log, big));
  std::ifstream file(log, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "earlier\none\n" + big);
}

// In a directory that anyone may write and whose sticky bit keeps each
// entry its owner's (as /tmp), a link is followed and an existing file or
// FIFO opened for writing only when it is the program's user's or the
// directory owner's; elsewhere the owner does not matter. The program is
// root here, which the rule does not exempt: the others are a user with an
// account and one without.
TEST(ResolvedNameTest, SharedStickyDirectoriesKeepOtherUsersEntriesOut) {
  constexpr uid_t ROOT = 0;
  constexpr uid_t OTHER = 65534;
  constexpr uid_t DIRECTORY_OWNER = 4242;
  enum class Kind { LINK, LINK_ON_THE_WAY, FILE, FIFO };
  struct Case {
    mode_t directoryMode;
    uid_t directoryOwner;
    uid_t entryOwner;
    bool allowed;
  };
  const Case cases[] = {
      {01777, DIRECTORY_OWNER, OTHER, false},
      {01777, ROOT, OTHER, false},
      {01777, DIRECTORY_OWNER, DIRECTORY_OWNER, true},
      {01777, DIRECTORY_OWNER, ROOT, true},
      {0777, DIRECTORY_OWNER, OTHER, true},   // not sticky
      {01775, DIRECTORY_OWNER, OTHER, true},  // not writable by all
  };
  ScratchDirectory scratch;
  const std::string real = scratch.Write("real", "real\n");
  std::filesystem::create_directory(scratch.File("realdir"));
  if (::geteuid() != 0) GTEST_SKIP() << "giving files to other users needs root";
  int number = 0;
  for (const Case& c : cases) {
    for (const Kind kind : {Kind::LINK, Kind::LINK_ON_THE_WAY, Kind::FILE, Kind::FIFO}) {
      SCOPED_TRACE(testing::Message() << "directory " << std::oct << c.directoryMode << std::dec << " of "
                                      << c.directoryOwner << ", entry of " << c.entryOwner << ", kind "
                                      << static_cast<int>(kind));
      const std::string directory = scratch.File("shared" + std::to_string(number++));
      ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
      const std::string entry = directory + "/entry";
      switch (kind) {
        case Kind::LINK:
          ASSERT_EQ(::symlink(real.c_str(), entry.c_str()), 0);
          break;
        case Kind::LINK_ON_THE_WAY:
          ASSERT_EQ(::symlink(scratch.File("realdir").c_str(), entry.c_str()), 0);
          break;
        case Kind::FILE:
          ASSERT_EQ(::close(::open(entry.c_str(), O_CREAT | O_WRONLY, 0666)), 0);
          ASSERT_EQ(::chmod(entry.c_str(), 0666), 0);
          break;
        case Kind::FIFO:
          ASSERT_EQ(::mkfifo(entry.c_str(), 0666), 0);
          break;
      }
      ASSERT_EQ(::lchown(entry.c_str(), c.entryOwner, c.entryOwner), 0);
      ASSERT_EQ(::chown(directory.c_str(), c.directoryOwner, c.directoryOwner), 0);
      ASSERT_EQ(::chmod(directory.c_str(), c.directoryMode), 0);

      platform::CResolvedName name;
      struct stat info {};
      if (kind == Kind::LINK || kind == Kind::LINK_ON_THE_WAY) {
        const std::string path = kind == Kind::LINK ? entry : entry + "/new.pgn";
        errno = 0;
        EXPECT_EQ(name.Resolve(path), c.allowed);
        if (c.allowed) {
          EXPECT_EQ(name.Leaf(), kind == Kind::LINK ? "real" : "new.pgn");
        } else {
          EXPECT_EQ(errno, EACCES);
        }
        continue;
      }
      ASSERT_TRUE(name.Resolve(entry));
      errno = 0;
      const int fd = kind == Kind::FILE ? name.Open(O_WRONLY | O_APPEND | O_CREAT, 0666, info)
                                        : name.Open(O_WRONLY | O_NONBLOCK, 0, info);
      if (fd >= 0) ::close(fd);
      // A FIFO that may be opened fails only for want of a reader.
      const int allowedErrno = kind == Kind::FIFO ? ENXIO : 0;
      EXPECT_EQ(kind == Kind::FILE ? fd >= 0 : errno == allowedErrno, c.allowed);
      if (!c.allowed) {
        EXPECT_EQ(errno, EACCES);
      }
    }
  }
  EXPECT_EQ(ScratchDirectory::Read(real), "real\n");
}

// The walk through a name ends where a plain open's would: at the missing
// file a dangling link names, and nowhere for names that can only be
// directories or links that go round.
TEST(ResolvedNameTest, WhereTheWalkEnds) {
  ScratchDirectory scratch;
  std::filesystem::create_directory(scratch.File("sub"));
  std::filesystem::create_symlink("sub/missing.pgn", scratch.File("dangling"));
  std::filesystem::create_symlink("../sub", scratch.File("sub/up"));
  std::filesystem::create_symlink("loop-b", scratch.File("loop-a"));
  std::filesystem::create_symlink("loop-a", scratch.File("loop-b"));
  struct Case {
    const char* name;
    const char* leaf;  // null: no file can be made under the name
    int error;
  };
  const Case cases[] = {
      {"dangling", "missing.pgn", 0},
      {"sub/up/up/./game.pgn", "game.pgn", 0},
      {"sub/../sub/game.pgn", "game.pgn", 0},
      {"sub/", nullptr, EISDIR},
      {"sub/..", nullptr, EISDIR},
      {"loop-a", nullptr, ELOOP},
      {"no/such/dir/game.pgn", nullptr, ENOENT},
      {"dangling/game.pgn", nullptr, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::CResolvedName name;
    errno = 0;
    const bool resolved = name.Resolve(scratch.File(c.name));
    EXPECT_EQ(resolved, c.leaf != nullptr);
    if (c.leaf != nullptr) {
      EXPECT_EQ(name.Leaf(), c.leaf);
      struct stat directory {};
      struct stat sub {};
      ASSERT_EQ(::fstat(name.Directory(), &directory), 0);
      ASSERT_EQ(::stat(scratch.File("sub").c_str(), &sub), 0);
      EXPECT_EQ(directory.st_ino, sub.st_ino);
    } else {
      EXPECT_EQ(errno, c.error);
    }
  }
}

// A directory whose full name is longer than the longest name the system
// takes whole (PATH_MAX): reachable by steps only, as the kernel's links
// reach it. Removed step by step again, which removing by name could not do.
class CDeepDirectory {
 public:
  explicit CDeepDirectory(const std::string& under) {
    levels_.push_back(::open(under.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (std::size_t i = 0; i < STEPS && levels_.back() >= 0; ++i) {
      if (::mkdirat(levels_.back(), step_.c_str(), 0700) != 0) break;
      levels_.push_back(::openat(levels_.back(), step_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
  }
  ~CDeepDirectory() {
    for (std::size_t level = levels_.size() - 1; level > 0; --level) {
      ::close(levels_[level]);
      ::unlinkat(levels_[level - 1], step_.c_str(), AT_REMOVEDIR);
    }
    ::close(levels_[0]);
  }
  CDeepDirectory(const CDeepDirectory&) = delete;
  CDeepDirectory& operator=(const CDeepDirectory&) = delete;
  // The deepest directory and the one above it; -1 when it could not be made.
  int Get() const { return levels_.size() == STEPS + 1 ? levels_.back() : -1; }
  int Parent() const { return levels_[levels_.size() - 2]; }

 private:
  static constexpr std::size_t STEP_LENGTH = 200;
  static constexpr std::size_t STEPS = PATH_MAX / STEP_LENGTH + 1;
  const std::string step_ = std::string(STEP_LENGTH, 'd');
  std::vector<int> levels_;  // from the directory it lies in down
};

// The kernel's links name open objects, not files: followed by the kernel,
// never read as text ("/x/deleted.txt (deleted)", "pipe:[1234]", a name too
// long to be read). A link in the program's own descriptor directories to a
// descriptor it writes is that stream; a read-only one, or another
// process's, is the object alone; a link on the way to a directory goes on
// from there.
TEST(ResolvedNameTest, KernelLinksLeadToTheOpenObject) {
  ScratchDirectory scratch;
  const int written = ::open(scratch.Write("written.txt", "").c_str(), O_WRONLY | O_CLOEXEC);
  const int read = ::open(scratch.Write("read.txt", "").c_str(), O_RDONLY | O_CLOEXEC);
  const int deleted = ::open(scratch.Write("deleted.txt", "").c_str(), O_RDWR | O_CLOEXEC);
  int pipeEnds[2];
  ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
  ASSERT_EQ(::unlink(scratch.File("deleted.txt").c_str()), 0);
  const CDeepDirectory deep(scratch.File(""));
  for (const int fd : {written, read, deleted, deep.Get()}) ASSERT_GE(fd, 0);

  // Another process's descriptor of the same number as `written`, on a file
  // of its own, held open until the test lets it go.
  const std::string theirs = scratch.Write("theirs.txt", "");
  const int theirFile = ::open(theirs.c_str(), O_RDONLY | O_CLOEXEC);
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(release, O_CLOEXEC), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    ::close(release[1]);
    const int fd = ::open(theirs.c_str(), O_WRONLY);
    char byte = 0;
    const bool held = fd >= 0 && ::dup2(fd, written) == written && ::write(ready[1], &byte, 1) == 1;
    ::_exit(held && ::read(release[0], &byte, 1) == 0 ? 0 : 1);  // until the test closes its end
  }
  ::close(ready[1]);
  ::close(release[0]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);

  // The working directory, deep down for the one row that names it.
  const int home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(home, 0);
  const auto number = [](int fd) { return std::to_string(fd); };
  struct Case {
    std::string name;
    int own;      // the program's stream it stands for, or -1
    int object;   // a descriptor on the object it leads to, or -1
    int directory;  // else: one on the directory where it leads
  };
  const std::vector<Case> cases = {
      {"/proc/self/fd/" + number(written), written, written, -1},
      {"/dev/fd/" + number(written), written, written, -1},
      {"/proc/thread-self/fd/" + number(written), written, written, -1},
      {"/proc/self/task/" + std::to_string(::gettid()) + "/fd/" + number(written), written, written, -1},
      {"/proc/" + std::to_string(::getpid()) + "/fd/" + number(written), written, written, -1},
      {"/proc/self/fd/" + number(deleted), deleted, deleted, -1},
      {"/proc/self/fd/" + number(pipeEnds[1]), pipeEnds[1], pipeEnds[1], -1},
      {"/proc/self/fd/" + number(read), -1, read, -1},
      {"/proc/self/fd/" + number(pipeEnds[0]), -1, pipeEnds[0], -1},
      {"/proc/" + std::to_string(child) + "/fd/" + number(written), -1, theirFile, -1},
      {"/proc/self/cwd/x.pgn", -1, -1, deep.Get()},
      {"/dev/fd/" + number(deep.Get()) + "/x.pgn", -1, -1, deep.Get()},
      {"/proc/self/fd/" + number(deep.Get()) + "/../x.pgn", -1, -1, deep.Parent()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool inCwd = c.name.rfind("/proc/self/cwd/", 0) == 0;
    if (inCwd) {
      ASSERT_EQ(::fchdir(deep.Get()), 0);
    }
    platform::CResolvedName name;
    const bool resolved = name.Resolve(c.name);
    const int error = errno;
    if (inCwd) {
      ASSERT_EQ(::fchdir(home), 0);
    }
    EXPECT_TRUE(resolved) << "errno " << error;
    if (!resolved) continue;
    EXPECT_EQ(name.OwnDescriptor(), c.own);
    const bool toObject = c.object >= 0;
    EXPECT_EQ(name.Object() >= 0, toObject);
    if (toObject != (name.Object() >= 0)) continue;
    struct stat expected {};
    struct stat found {};
    ASSERT_EQ(::fstat(toObject ? c.object : c.directory, &expected), 0);
    ASSERT_EQ(::fstat(toObject ? name.Object() : name.Directory(), &found), 0);
    EXPECT_EQ(found.st_dev, expected.st_dev);
    EXPECT_EQ(found.st_ino, expected.st_ino);
    if (!toObject) {
      EXPECT_EQ(name.Leaf(), "x.pgn");
    }
  }
  ::close(release[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (const int fd : {written, read, deleted, theirFile, home, pipeEnds[0], pipeEnds[1]}) ::close(fd);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.File("")),
                          std::filesystem::directory_iterator()),
            4) << "nothing made beside the files";
}

}  // namespace

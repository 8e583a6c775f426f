#include "platform/files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>

#include "platform/resolved_name.h"

namespace platform {

namespace {

// Large enough that reading a file costs few system calls, small enough to
// be no concern whatever the file.
constexpr std::size_t INPUT_BUFFER_BYTES = 64 * 1024;

// Opens `name` for reading when it is a regular file: the descriptor, or -1
// with `why` set. O_NONBLOCK keeps open() from waiting on a FIFO; the
// descriptor is used further only once fstat has said what the name is.
int OpenRegularFile(const std::string& name, struct stat& info, FileReadResult& why) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = FileReadResult::MISSING;
    return -1;
  }
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    why = FileReadResult::NOT_REGULAR;
    return -1;
  }
  return fd;
}

// Writes to `fd` wait for a slow reader like those of any output stream;
// O_NONBLOCK served only to keep open() from waiting for a reader.
bool MakeBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// A stream on `fd`, opened without waiting, whose writes from now on wait
// for a slow reader as on any stream; `fd` is closed when that fails.
std::FILE* BlockingStream(int fd, const char* mode) {
  std::FILE* file = MakeBlocking(fd) ? ::fdopen(fd, mode) : nullptr;
  if (file == nullptr) ::close(fd);
  return file;
}

}  // namespace

FileReadResult CInputFile::Open(const std::string& name) {
  Close();
  struct stat info {};
  FileReadResult why = FileReadResult::READ;
  const int fd = OpenRegularFile(name, info, why);
  if (fd < 0) return why;
  if (!buffer_) {
    buffer_.reset(new (std::nothrow) char[INPUT_BUFFER_BYTES]);
    if (!buffer_) {
      ::close(fd);
      return FileReadResult::NO_MEMORY;
    }
  }
  fd_ = fd;
  size_ = static_cast<std::uint64_t>(info.st_size);
  left_ = size_;
  begin_ = end_ = 0;
  failed_ = false;
  return FileReadResult::READ;
}

void CInputFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = left_ = 0;
  begin_ = end_ = 0;
  failed_ = false;
}

bool CInputFile::Fill() {
  if (begin_ < end_) return true;
  if (fd_ < 0 || failed_ || left_ == 0) return false;
  begin_ = end_ = 0;
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left_, INPUT_BUFFER_BYTES));
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.get(), want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      failed_ = true;
      return false;
    }
    if (got == 0) {  // shrunk since it was opened
      left_ = 0;
      return false;
    }
    end_ = static_cast<std::size_t>(got);
    left_ -= static_cast<std::uint64_t>(got);
    return true;
  }
}

std::ptrdiff_t CInputFile::Read(void* buffer, std::size_t size) {
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    if (!Fill()) {
      if (failed_) return -1;
      break;
    }
    const std::size_t take = std::min(size - done, end_ - begin_);
    std::memcpy(out + done, buffer_.get() + begin_, take);
    begin_ += take;
    done += take;
  }
  return static_cast<std::ptrdiff_t>(done);
}

CInputFile::LineResult CInputFile::ReadLine(std::string& line, std::size_t maxLength) {
  line.clear();
  bool any = false;
  for (;;) {
    if (!Fill()) {
      if (failed_) return LineResult::FAILED;
      return any ? LineResult::LINE : LineResult::END;
    }
    any = true;
    const char* start = buffer_.get() + begin_;
    const std::size_t available = end_ - begin_;
    const char* newline = static_cast<const char*>(std::memchr(start, '\n', available));
    const std::size_t piece = newline != nullptr ? static_cast<std::size_t>(newline - start) : available;
    if (line.size() + piece > maxLength) {
      // The caller learns that the line is too long, never how long; the
      // rest of it is left for SkipLine.
      const std::size_t take = maxLength + 1 - line.size();
      line.append(start, take);
      begin_ += take;
      return LineResult::TOO_LONG;
    }
    line.append(start, piece);
    if (newline != nullptr) {
      begin_ += piece + 1;
      return LineResult::LINE;
    }
    begin_ = end_;
  }
}

bool CInputFile::SkipLine() {
  for (;;) {
    if (!Fill()) return !failed_;
    const char* start = buffer_.get() + begin_;
    const std::size_t available = end_ - begin_;
    const char* newline = static_cast<const char*>(std::memchr(start, '\n', available));
    if (newline != nullptr) {
      begin_ += static_cast<std::size_t>(newline - start) + 1;
      return true;
    }
    begin_ = end_;
  }
}

FileReadResult CRandomAccessFile::Open(const std::string& name) {
  Close();
  struct stat info {};
  FileReadResult why = FileReadResult::READ;
  const int fd = OpenRegularFile(name, info, why);
  if (fd < 0) return why;
  fd_ = fd;
  size_ = static_cast<std::uint64_t>(info.st_size);
  return FileReadResult::READ;
}

std::int64_t CRandomAccessFile::CurrentSize() const {
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

void CRandomAccessFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

namespace {

// Moves up to `size` bytes between `buffer` and the file at `offset`
// through `transfer` (pread, pwrite or an appending write), which may move
// fewer at a time: the count moved, short of `size` when it fails or the
// file ends first.
template <typename Buffer, typename Transfer>
std::size_t TransferBytes(int fd, Buffer* buffer, std::size_t size, std::uint64_t offset, Transfer transfer) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t moved = transfer(fd, buffer + done, size - done, static_cast<off_t>(offset + done));
    if (moved < 0 && errno == EINTR) continue;
    if (moved <= 0) break;
    done += static_cast<std::size_t>(moved);
  }
  return done;
}

bool ReadAllAt(int fd, char* buffer, std::size_t size, std::uint64_t offset) {
  return TransferBytes(fd, buffer, size, offset, ::pread) == size;
}

bool WriteAllAt(int fd, const char* buffer, std::size_t size, std::uint64_t offset) {
  return TransferBytes(fd, buffer, size, offset, ::pwrite) == size;
}

}  // namespace

bool CRandomAccessFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) {
  return fd_ >= 0 && ReadAllAt(fd_, static_cast<char*>(buffer), size, offset);
}

FileReadResult ReadRegularFile(const std::string& name, std::string& contents, std::uint64_t maxBytes) {
  contents.clear();
  CInputFile file;
  const FileReadResult opened = file.Open(name);
  if (opened != FileReadResult::READ) return opened;
  if (file.Size() > maxBytes) return FileReadResult::TOO_LARGE;
  try {
    contents.resize(static_cast<std::size_t>(file.Size()));
  } catch (const std::bad_alloc&) {
    return FileReadResult::NO_MEMORY;
  }
  const std::ptrdiff_t got = file.Read(contents.data(), contents.size());
  if (got < 0) {
    contents.clear();
    return FileReadResult::FAILED;
  }
  contents.resize(static_cast<std::size_t>(got));  // shrunk since it was opened
  return FileReadResult::READ;
}

bool IsReadableRegularFile(const std::string& name) {
  struct stat info {};
  FileReadResult why = FileReadResult::READ;
  const int fd = OpenRegularFile(name, info, why);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::FILE* OpenSpecialFileForWriting(const CResolvedName& name) {
  struct stat info {};
  const int fd = name.Open(O_WRONLY | O_NONBLOCK | O_NOCTTY, 0, info);
  if (fd < 0) return nullptr;
  if (!(S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode))) {
    ::close(fd);
    return nullptr;
  }
  return BlockingStream(fd, "w");
}

namespace {

// Whether a special file may be handed `bytes` now without the risk that
// it takes only part of them. A pipe takes up to PIPE_BUF bytes whole or
// not at all by itself; more it may cut anywhere once it is nearly full,
// so a longer text goes only into an empty pipe that can hold it. Anything
// else is tried: what it cannot take at once fails with EAGAIN.
bool FitsAtOnce(int fd, std::size_t bytes) {
  if (bytes <= PIPE_BUF) return true;
  const int capacity = ::fcntl(fd, F_GETPIPE_SZ);
  if (capacity < 0) return true;
  int unread = 0;
  return ::ioctl(fd, FIONREAD, &unread) == 0 && unread == 0 && bytes <= static_cast<std::size_t>(capacity);
}

}  // namespace

bool AppendWithoutWaiting(const std::string& name, std::string_view text) {
  // The mode bits of fopen(name, "a"); O_NONBLOCK makes open() of a FIFO
  // without a reader fail (ENXIO) instead of waiting for one, and is kept
  // so that no write waits for a reader that has stopped reading. Regular
  // files ignore it.
  constexpr mode_t NEW_FILE_MODE = 0666;
  CResolvedName where;
  if (!where.Resolve(name)) return false;
  struct stat info {};
  const int fd = where.Open(O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK, NEW_FILE_MODE, info);
  if (fd < 0) return false;
  const bool regular = S_ISREG(info.st_mode);
  if (!regular && !FitsAtOnce(fd, text.size())) {
    ::close(fd);
    return false;
  }
  // Where the text starts in a regular file; special files cannot be cut
  // back.
  const off_t start = regular ? ::lseek(fd, 0, SEEK_END) : -1;
  const auto append = [](int to, const char* bytes, std::size_t size, off_t) { return ::write(to, bytes, size); };
  const std::size_t done = TransferBytes(fd, text.data(), text.size(), 0, append);
  // A full disk or the file size limit may have taken part of the text: it
  // is cut off again, so that the file holds whole texts only and the next
  // one does not run on from the middle of this one. Only while the file
  // still ends with that part: what another writer has added since stays.
  if (done < text.size() && done > 0 && start >= 0 &&
      ::lseek(fd, 0, SEEK_END) == start + static_cast<off_t>(done)) {
    (void)::ftruncate(fd, start);
  }
  ::close(fd);
  return done == text.size();
}

bool WriteAllWaiting(int fd, std::string_view text) {
  const auto write = [](int to, const char* bytes, std::size_t size, off_t) -> ssize_t {
    for (;;) {
      const ssize_t wrote = ::write(to, bytes, size);
      if (wrote >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return wrote;
      // Non-blocking, and full for now.
      pollfd ready{to, POLLOUT, 0};
      if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return -1;
    }
  };
  errno = 0;
  if (TransferBytes(fd, text.data(), text.size(), 0, write) == text.size()) return true;
  if (errno == 0) errno = EIO;  // a write that took nothing
  return false;
}

std::size_t LongestFileName(int directory) {
  const long longest = ::fpathconf(directory, _PC_NAME_MAX);
  return longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
}

bool ReadWholeFile(int fd, std::string& text) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  try {
    text.resize(static_cast<std::size_t>(info.st_size));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return ReadAllAt(fd, text.data(), text.size(), 0);
}

bool OverwriteFile(int fd, const std::string& text) {
  // A write past the limit would stop part way, with the old text already
  // gone up to there.
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && text.size() > limit.rlim_cur) {
    errno = EFBIG;
    return false;
  }
  // The room is taken before the first byte is written, so that a full
  // disk refuses the text instead of cutting it off. The size stays as it
  // is until the end. A file system that cannot reserve room is written
  // without, with the old text at hand to be put back (its room is taken
  // already) should a write fail.
  bool reserved = true;
  if (!text.empty()) {
    int result;
    do {
      result = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(text.size()));
    } while (result != 0 && errno == EINTR);
    if (result != 0 && errno != EOPNOTSUPP) return false;
    reserved = result == 0;
  }
  std::string old;
  const bool canRestore = !reserved && ReadWholeFile(fd, old);
  if (WriteAllAt(fd, text.data(), text.size(), 0)) return ::ftruncate(fd, static_cast<off_t>(text.size())) == 0;
  if (canRestore) {
    const int error = errno;
    if (WriteAllAt(fd, old.data(), old.size(), 0)) (void)::ftruncate(fd, static_cast<off_t>(old.size()));
    errno = error;
  }
  return false;
}

bool NamesSameFile(const std::string& first, const std::string& second) {
  struct stat one {};
  struct stat other {};
  if (::stat(first.c_str(), &one) != 0 || ::stat(second.c_str(), &other) != 0) return false;
  return S_ISREG(one.st_mode) && S_ISREG(other.st_mode) && one.st_dev == other.st_dev &&
         one.st_ino == other.st_ino;
}

}  // namespace platform

#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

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

}  // namespace

FileReadResult ReadRegularFile(const std::string& name, std::string& contents) {
  contents.clear();
  struct stat info {};
  FileReadResult why = FileReadResult::READ;
  const int fd = OpenRegularFile(name, info, why);
  if (fd < 0) return why;
  contents.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < contents.size()) {
    const ssize_t got = ::read(fd, contents.data() + done, contents.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      contents.clear();
      return FileReadResult::FAILED;
    }
    if (got == 0) break;  // shrunk since fstat
    done += static_cast<std::size_t>(got);
  }
  contents.resize(done);
  ::close(fd);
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

std::FILE* OpenSpecialFileForWriting(const std::string& name) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !(S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode))) {
    ::close(fd);
    return nullptr;
  }
  // Writes may wait for a slow reader like any output stream.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "w");
  if (file == nullptr) ::close(fd);
  return file;
}

}  // namespace platform

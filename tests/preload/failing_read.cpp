// Makes read() of one file fail part way, so that the end-to-end tests can
// show what the programs do with a read error in the middle of a file, which
// no real file gives on demand. Loaded with LD_PRELOAD, it stands before the
// C library's read:
//
//   ORVEX_FAIL_READ_NAME   the base name of the file whose reads fail
//   ORVEX_FAIL_READ_AFTER  how many bytes from the file's start still read
//
// A read that starts at or past that offset fails with EIO; one that would
// cross it is cut to end there. The offset is the descriptor's own, so the
// library keeps no state: a file opened again reads the same way. Every
// other descriptor (a pipe, another file) reads as usual.
//
// Built without the sanitizers: a preloaded library must not bring a
// sanitizer runtime of its own into the program.
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using ReadFunction = ssize_t (*)(int, void*, size_t);

ReadFunction NextRead() {
  static const ReadFunction next = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
  return next;
}

bool IsFailingFile(int fd) {
  const char* wanted = getenv("ORVEX_FAIL_READ_NAME");
  if (wanted == nullptr || *wanted == '\0') return false;
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[PATH_MAX];
  const ssize_t length = readlink(link, path, sizeof path - 1);
  if (length < 0) return false;
  path[length] = '\0';
  const char* slash = strrchr(path, '/');
  return strcmp(slash != nullptr ? slash + 1 : path, wanted) == 0;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  const ReadFunction next = NextRead();
  if (next == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  if (!IsFailingFile(fd)) return next(fd, buffer, count);
  const off_t at = lseek(fd, 0, SEEK_CUR);
  if (at < 0) return next(fd, buffer, count);
  const char* after = getenv("ORVEX_FAIL_READ_AFTER");
  const unsigned long long limit = after != nullptr ? strtoull(after, nullptr, 10) : 0;
  if (static_cast<unsigned long long>(at) >= limit) {
    errno = EIO;
    return -1;
  }
  const unsigned long long left = limit - static_cast<unsigned long long>(at);
  if (count > left) count = static_cast<size_t>(left);
  return next(fd, buffer, count);
}

#include "platform/kernel_links.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace platform {

namespace {

// Where the kernel shows this process's own descriptors and threads.
constexpr const char* OWN_DESCRIPTORS = "/proc/self/fd";
constexpr const char* OWN_THREADS = "/proc/self/task";
constexpr const char* OWN_DESCRIPTOR_PREFIX = "/proc/self/fd/";
// Fewer digits than an int holds; the kernel hands out no larger numbers.
constexpr std::size_t MAX_DESCRIPTOR_DIGITS = 9;

bool SameNode(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// The descriptor number `text` names in a procfs descriptor directory, which
// writes them in decimal without leading zeros; -1 for any other text.
int DescriptorNumber(const char* text) {
  const std::size_t length = std::strlen(text);
  if (length == 0 || length > MAX_DESCRIPTOR_DIGITS || (length > 1 && text[0] == '0')) return -1;
  int number = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    number = number * 10 + (text[i] - '0');
  }
  return number;
}

// Whether `directory` is the descriptor directory of this process or of
// one of its threads. Each of those is a node of its own (and procfs keeps
// the node while it is held open, so the comparison is sound); another
// mount of procfs is another device, whose directories are never taken for
// the program's.
bool IsOwnDescriptorDirectory(int directory) {
  struct stat held {};
  struct stat own {};
  if (::fstat(directory, &held) != 0) return false;
  if (::stat(OWN_DESCRIPTORS, &own) == 0 && SameNode(held, own)) return true;
  const int tasks = ::open(OWN_THREADS, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (tasks < 0) return false;
  DIR* list = ::fdopendir(tasks);
  if (list == nullptr) {
    ::close(tasks);
    return false;
  }
  bool found = false;
  while (!found) {
    const dirent* entry = ::readdir(list);
    if (entry == nullptr) break;
    if (DescriptorNumber(entry->d_name) < 0) continue;  // ".", ".."; threads are numbered too
    const std::string descriptors = std::string(entry->d_name) + "/fd";
    found = ::fstatat(::dirfd(list), descriptors.c_str(), &own, 0) == 0 && SameNode(held, own);
  }
  ::closedir(list);
  return found;
}

}  // namespace

bool InKernelFileSystem(int directory) {
  struct statfs system {};
  return ::fstatfs(directory, &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

int OwnWritableDescriptor(int directory, const char* leaf, const struct stat& object) {
  const int number = DescriptorNumber(leaf);
  if (number < 0) return -1;
  const int flags = ::fcntl(number, F_GETFL);
  if (flags < 0 || (flags & O_PATH) != 0 || (flags & O_ACCMODE) == O_RDONLY) return -1;
  // Still the object the kernel reached, not a descriptor opened since.
  struct stat open {};
  if (::fstat(number, &open) != 0 || !SameNode(open, object)) return -1;
  return IsOwnDescriptorDirectory(directory) ? number : -1;
}

int ReopenObject(int object, int flags, mode_t mode) {
  char path[64];
  std::snprintf(path, sizeof path, "%s%d", OWN_DESCRIPTOR_PREFIX, object);
  return ::open(path, flags, mode);
}

}  // namespace platform

#include "platform/resolved_name.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/kernel_links.h"

namespace platform {

namespace {

// Longer chains of links are taken for a loop, as the system does.
constexpr int MAX_LINK_HOPS = 40;

constexpr int DIRECTORY_FLAGS = O_PATH | O_DIRECTORY | O_CLOEXEC;

// A descriptor closed when it goes out of scope.
class CDescriptor {
 public:
  explicit CDescriptor(int fd = -1) : fd_(fd) {}
  CDescriptor(const CDescriptor&) = delete;
  CDescriptor& operator=(const CDescriptor&) = delete;
  ~CDescriptor() { Reset(-1); }
  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }
  void Reset(int fd) {
    if (fd_ >= 0) {
      const int error = errno;  // a failure on the way keeps its own errno
      ::close(fd_);
      errno = error;
    }
    fd_ = fd;
  }

 private:
  int fd_;
};

// A directory that anyone may write and only an entry's owner may rename
// or remove from: the kind whose entries may belong to anybody.
bool IsSharedSticky(const struct stat& directory) {
  return (directory.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
}

bool PassesRule(const struct stat& directory, const struct stat& entry) {
  return !IsSharedSticky(directory) || entry.st_uid == ::geteuid() || entry.st_uid == directory.st_uid;
}

// The components of `path` in reverse order onto `pending`, so that the
// first is taken next. Empty components ("//") mean nothing.
void PushComponents(const std::string& path, std::vector<std::string>& pending) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  pending.insert(pending.end(), parts.rbegin(), parts.rend());
}

bool ReadLinkText(int link, std::string& text) {
  char buffer[PATH_MAX];
  const ssize_t length = ::readlinkat(link, "", buffer, sizeof buffer);
  if (length < 0) return false;
  if (static_cast<std::size_t>(length) >= sizeof buffer) {
    errno = ENAMETOOLONG;
    return false;
  }
  text.assign(buffer, static_cast<std::size_t>(length));
  if (text.empty()) {
    errno = ENOENT;
    return false;
  }
  return true;
}

}  // namespace

void CResolvedName::Close() {
  if (directory_ >= 0) ::close(directory_);
  directory_ = -1;
  leaf_.clear();
  if (object_ >= 0) ::close(object_);
  object_ = -1;
  ownDescriptor_ = -1;
}

bool CResolvedName::Resolve(const std::string& name) {
  Close();
  if (name.empty()) {
    errno = ENOENT;
    return false;
  }
  // A file's name never ends in "/".
  if (name.back() == '/') {
    errno = EISDIR;
    return false;
  }
  CDescriptor directory(::open(name.front() == '/' ? "/" : ".", DIRECTORY_FLAGS));
  if (directory.Get() < 0) return false;
  std::vector<std::string> pending;
  PushComponents(name, pending);
  int hops = 0;
  CDescriptor object;
  int ownDescriptor = -1;
  while (!pending.empty()) {
    const std::string part = std::move(pending.back());
    pending.pop_back();
    const bool last = pending.empty();
    if (part == "." || part == "..") {
      if (last) {
        errno = EISDIR;
        return false;
      }
      if (part == "..") {
        directory.Reset(::openat(directory.Get(), "..", DIRECTORY_FLAGS));
        if (directory.Get() < 0) return false;
      }
      continue;
    }
    // The entry itself, link or not, held so that what is checked is what
    // is used.
    CDescriptor entry(::openat(directory.Get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (entry.Get() < 0) {
      if (last && errno == ENOENT) {
        leaf_ = part;
        break;
      }
      return false;
    }
    struct stat info {};
    if (::fstat(entry.Get(), &info) != 0) return false;
    if (S_ISLNK(info.st_mode)) {
      struct stat directoryInfo {};
      if (++hops > MAX_LINK_HOPS) {
        errno = ELOOP;
        return false;
      }
      if (::fstat(directory.Get(), &directoryInfo) != 0) return false;
      if (!PassesRule(directoryInfo, info)) {
        errno = EACCES;
        return false;
      }
      if (!InKernelFileSystem(directory.Get())) {
        std::string text;
        if (!ReadLinkText(entry.Get(), text)) return false;
        if (last && text.back() == '/') {
          errno = EISDIR;
          return false;
        }
        PushComponents(text, pending);
        if (text.front() == '/') {
          directory.Reset(::open("/", DIRECTORY_FLAGS));
          if (directory.Get() < 0) return false;
        }
        continue;
      }
      // The kernel's own link (/proc/self/fd/N, /proc/self/cwd): its text
      // tells of an open object instead of naming it, and only the kernel's
      // walk reaches the object, which takes the link's place here.
      entry.Reset(::openat(directory.Get(), part.c_str(), O_PATH | O_CLOEXEC));
      if (entry.Get() < 0 || ::fstat(entry.Get(), &info) != 0) return false;
      // A descriptor held on a link itself: a plain open refuses it.
      if (S_ISLNK(info.st_mode)) {
        errno = ELOOP;
        return false;
      }
      if (last) {
        ownDescriptor = OwnWritableDescriptor(directory.Get(), part.c_str(), info);
        object.Reset(entry.Release());
      }
    }
    if (last) {
      leaf_ = part;
      break;
    }
    if (!S_ISDIR(info.st_mode)) {
      errno = ENOTDIR;
      return false;
    }
    directory.Reset(entry.Release());
  }
  if (leaf_.empty()) {
    errno = EISDIR;
    return false;
  }
  if (::fstat(directory.Get(), &directoryInfo_) != 0) {
    leaf_.clear();
    return false;
  }
  directory_ = directory.Release();
  object_ = object.Release();
  ownDescriptor_ = ownDescriptor;
  return true;
}

bool CResolvedName::Status(struct stat& info) const {
  if (object_ >= 0) return ::fstat(object_, &info) == 0;
  if (directory_ < 0) {
    errno = EBADF;
    return false;
  }
  return ::fstatat(directory_, leaf_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool CResolvedName::MayUse(const struct stat& info) const {
  if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode)) return true;
  return PassesRule(directoryInfo_, info);
}

int CResolvedName::Open(int flags, mode_t mode, struct stat& info) const {
  if (directory_ < 0) {
    errno = EBADF;
    return -1;
  }
  if (object_ >= 0) {
    CDescriptor fd(ReopenObject(object_, flags | O_CLOEXEC, mode));
    if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0) return -1;
    return fd.Release();
  }
  struct stat before {};
  if (::fstatat(directory_, leaf_.c_str(), &before, AT_SYMLINK_NOFOLLOW) == 0 && !MayUse(before)) {
    errno = EACCES;
    return -1;
  }
  CDescriptor fd(::openat(directory_, leaf_.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
  if (fd.Get() < 0) return -1;
  if (::fstat(fd.Get(), &info) != 0) return -1;
  // Whatever took the name between the look and the open is held to the
  // same rule.
  if (!MayUse(info)) {
    errno = EACCES;
    return -1;
  }
  return fd.Release();
}

}  // namespace platform

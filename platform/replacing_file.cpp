#include "platform/replacing_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "platform/files.h"
#include "platform/own_stream.h"

namespace platform {

namespace {

// A name taken already is taken by chance alone, as nobody can guess the
// next one: a few tries are plenty, and more than these mean something else
// is wrong.
constexpr int MAX_SIBLING_TRIES = 100;
// The random part of the sibling's name: letters and digits, which mean
// nothing to a shell; twelve of them make 62^12 (about 2^71) names, more
// than anyone can plant in a directory or try one by one.
constexpr std::string_view NAME_CHARACTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t RANDOM_CHARACTERS = 12;
// Random bytes at or above this are dropped, so that each character is
// drawn as often as any other.
constexpr unsigned EVEN_BYTES = 256 - 256 % NAME_CHARACTERS.size();
// The bits a plain open asks for a new file; the umask then takes some.
constexpr mode_t NEW_FILE_MODE = 0666;
// The sibling's bits while it is written.
constexpr mode_t PRIVATE_MODE = S_IRUSR | S_IWUSR;

// `count` characters of NAME_CHARACTERS from the system's random source
// (which waits only while the system starts, before it has any); false,
// with errno set, when it gives none.
bool AppendRandomCharacters(std::size_t count, std::string& text) {
  unsigned char bytes[2 * RANDOM_CHARACTERS];
  for (std::size_t left = count; left > 0;) {
    const ssize_t got = ::getrandom(bytes, sizeof bytes, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    for (ssize_t i = 0; i < got && left > 0; ++i) {
      if (bytes[i] >= EVEN_BYTES) continue;
      text += NAME_CHARACTERS[bytes[i] % NAME_CHARACTERS.size()];
      --left;
    }
  }
  return true;
}

// The process's umask. The kernel tells it without changing it; where it
// cannot, it is set and put back at once, which leaves a moment in which
// another thread's new file would get other bits.
mode_t CreationMask() {
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
      if (std::strncmp(line, "Umask:", 6) == 0) {
        std::fclose(status);
        return static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8)) & 0777;
      }
    }
    std::fclose(status);
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

}  // namespace

CReplacingFile::~CReplacingFile() { Discard(); }

bool CReplacingFile::Open(const std::string& target) {
  Discard();
  failed_ = false;
  keepAttributes_ = false;
  if (!target_.Resolve(target)) return false;
  if (target_.OwnDescriptor() >= 0) {
    // A copy, so that the stream is still there at the commit; it shares
    // the stream's position and way of writing.
    fd_ = ::fcntl(target_.OwnDescriptor(), F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) return false;
    mode_ = Mode::OWN_STREAM;
    return true;
  }

  struct stat info {};
  if (!target_.Status(info)) {
    if (errno != ENOENT) return false;
    return OpenSibling() == SiblingResult::OPEN;
  }
  if (!S_ISREG(info.st_mode)) {
    file_ = OpenSpecialFileForWriting(target_);
    if (file_ == nullptr) return false;
    mode_ = Mode::DIRECT;
    return true;
  }
  // Opened first, whatever comes next: a file a plain open would refuse
  // (read-only to the program's user) is refused here too, instead of
  // being replaced by a new file in a directory that allows that.
  if (!OpenTarget(info)) return false;
  // A new file under the name would leave the other names with the old
  // text. A file reached through a kernel's link has no name known here
  // (it may have none left).
  if (info.st_nlink > 1 || target_.Object() >= 0) {
    mode_ = Mode::IN_PLACE;
    return true;
  }
  keepAttributes_ = true;
  owner_ = info.st_uid;
  group_ = info.st_gid;
  permissions_ = info.st_mode & 07777;
  switch (OpenSibling()) {
    case SiblingResult::OPEN:
      return true;
    case SiblingResult::REFUSED:
      // The directory is not the program's to write, the file may still be.
      mode_ = Mode::IN_PLACE;
      return true;
    case SiblingResult::FAILED:
      break;
  }
  Discard();
  return false;
}

bool CReplacingFile::SiblingName(std::string& sibling) const {
  std::string suffix = ".";
  if (!AppendRandomCharacters(RANDOM_CHARACTERS, suffix)) return false;
  suffix += ".new";
  const std::string& name = target_.Leaf();
  const std::size_t longest = LongestFileName(target_.Directory());
  std::size_t kept = name.size();
  if (kept + suffix.size() > longest) {
    kept = longest > suffix.size() ? longest - suffix.size() : 0;
    // Not inside a UTF-8 character, so that the name stays readable text.
    while (kept > 0 && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) --kept;
  }
  sibling = name.substr(0, kept) + suffix;
  return true;
}

CReplacingFile::SiblingResult CReplacingFile::OpenSibling() {
  for (int attempt = 0; attempt < MAX_SIBLING_TRIES; ++attempt) {
    std::string name;
    if (!SiblingName(name)) return SiblingResult::FAILED;
    // O_EXCL: never opens anything that already has the name, not even
    // through a symbolic link, so no other file is ever truncated here.
    // Readable too, so that its text can be read back through this very
    // descriptor should the directory refuse the rename.
    const int fd = ::openat(target_.Directory(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            PRIVATE_MODE);
    if (fd < 0) {
      if (errno == EEXIST || errno == EINTR) continue;
      return errno == EACCES || errno == EPERM ? SiblingResult::REFUSED : SiblingResult::FAILED;
    }
    file_ = ::fdopen(fd, "w");
    if (file_ == nullptr) {
      ::close(fd);
      ::unlinkat(target_.Directory(), name.c_str(), 0);
      return SiblingResult::FAILED;
    }
    // Moved, not copied: nothing that could fail lies between the file's
    // creation and Discard knowing it.
    sibling_ = std::move(name);
    mode_ = Mode::SIBLING;
    return SiblingResult::OPEN;
  }
  return SiblingResult::FAILED;
}

bool CReplacingFile::OpenTarget(struct stat& info) {
  // Nothing in the file changes before the commit. Read access too, where
  // the file gives it, so that the old text can be put back should a write
  // in place fail part way.
  constexpr int FLAGS = O_NONBLOCK | O_NOCTTY;
  int fd = target_.Open(O_RDWR | FLAGS, 0, info);
  if (fd < 0 && errno == EACCES) fd = target_.Open(O_WRONLY | FLAGS, 0, info);
  if (fd < 0) return false;
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void CReplacingFile::Write(std::string_view text) {
  if (mode_ == Mode::CLOSED || failed_ || text.empty()) return;
  if (mode_ == Mode::IN_PLACE || mode_ == Mode::OWN_STREAM) {
    try {
      pending_ += text;
    } catch (const std::bad_alloc&) {
      failed_ = true;
    }
    return;
  }
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
}

bool CReplacingFile::SetFinalAttributes() {
  const int fd = ::fileno(file_);
  if (!keepAttributes_) return ::fchmod(fd, NEW_FILE_MODE & ~CreationMask()) == 0;
  // Giving the file away may be refused to the program (it is not the
  // owner's, or not in the group): the file is then the program's, as any
  // new file would be. The permission bits come last, since a change of
  // owner may clear some of them.
  if (::fchown(fd, owner_, group_) != 0) {
    if (errno != EPERM && errno != EINVAL) return false;
    if (::fchown(fd, static_cast<uid_t>(-1), group_) != 0 && errno != EPERM && errno != EINVAL) return false;
  }
  return ::fchmod(fd, permissions_) == 0;
}

bool CReplacingFile::Commit() {
  if (mode_ == Mode::IN_PLACE) return CommitInPlace();
  if (mode_ == Mode::OWN_STREAM) return CommitToOwnStream();
  if (file_ == nullptr) return false;
  if (std::fflush(file_) != 0) failed_ = true;
  if (std::ferror(file_) != 0) failed_ = true;
  if (mode_ == Mode::SIBLING && !failed_ && !SetFinalAttributes()) failed_ = true;
  // Kept past the close for a rename the directory may refuse: the text
  // is then read back through it, never through the sibling's name, which
  // in another user's directory need not lead to the sibling any more.
  int readBack = -1;
  if (mode_ == Mode::SIBLING && !failed_ && fd_ >= 0) {
    readBack = ::fcntl(::fileno(file_), F_DUPFD_CLOEXEC, 0);
    if (readBack < 0) failed_ = true;
  }
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (mode_ == Mode::DIRECT) {
    mode_ = Mode::CLOSED;
    return !failed_ && closed;
  }
  if (failed_ || !closed) {
    if (readBack >= 0) ::close(readBack);
    Discard();
    return false;
  }
  const int directory = target_.Directory();
  if (::renameat(directory, sibling_.c_str(), directory, target_.Leaf().c_str()) != 0) {
    // A directory that lets the program make files may still keep it from
    // replacing another user's (the sticky bit, as in /tmp). Only a target
    // the program has open already is written in place: a name that
    // someone else took meanwhile is not the program's to write.
    if ((errno == EPERM || errno == EACCES) && readBack >= 0) return CommitSiblingInPlace(readBack);
    if (readBack >= 0) ::close(readBack);
    Discard();
    return false;
  }
  if (readBack >= 0) ::close(readBack);
  sibling_.clear();
  Discard();
  return true;
}

bool CReplacingFile::CommitSiblingInPlace(int sibling) {
  std::string text;
  const bool read = ReadWholeFile(sibling, text);
  ::close(sibling);
  // Through the name, nothing but the removal.
  ::unlinkat(target_.Directory(), sibling_.c_str(), 0);
  sibling_.clear();
  if (!read) {
    Discard();
    return false;
  }
  pending_ = std::move(text);
  return CommitInPlace();
}

bool CReplacingFile::CommitInPlace() {
  bool ok = !failed_ && OverwriteFile(fd_, pending_);
  if (::close(fd_) != 0) ok = false;
  fd_ = -1;
  Discard();
  return ok;
}

bool CReplacingFile::CommitToOwnStream() {
  const bool ok = !failed_ && WriteIntoOwnStream(target_.OwnDescriptor(), fd_, pending_);
  Discard();
  return ok;
}

void CReplacingFile::Discard() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  pending_ = std::string();
  mode_ = Mode::CLOSED;
  if (!sibling_.empty()) {
    ::unlinkat(target_.Directory(), sibling_.c_str(), 0);
    sibling_.clear();
  }
  target_.Close();
}

}  // namespace platform

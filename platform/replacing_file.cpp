#include "platform/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <new>
#include <system_error>
#include <utility>

#include "platform/files.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Enough tries to step over the leftovers of many crashed runs.
constexpr int MAX_SIBLING_TRIES = 100;
// Longer chains of links are taken for a loop, as the system does.
constexpr int MAX_LINK_HOPS = 40;

// Tells apart the siblings of one process; the process id those of others.
std::atomic<unsigned> g_siblingNumber{0};

// The name a chain of symbolic links ends at: the name itself when it is no
// link, the missing file a dangling link names, empty for a loop.
std::string FollowLinks(const std::string& name) {
  fs::path path = name;
  for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error))) return path.string();
    const fs::path next = fs::read_symlink(path, error);
    if (error) return {};
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return {};
}

}  // namespace

CReplacingFile::~CReplacingFile() { Discard(); }

bool CReplacingFile::Open(const std::string& target) {
  Discard();
  failed_ = false;
  keepAttributes_ = false;
  target_ = FollowLinks(target);
  if (target_.empty()) return false;

  struct stat info {};
  if (::stat(target_.c_str(), &info) != 0) {
    if (errno != ENOENT) return false;
    return OpenSibling() == SiblingResult::OPEN;
  }
  if (!S_ISREG(info.st_mode)) {
    file_ = OpenSpecialFileForWriting(target_);
    if (file_ == nullptr) return false;
    mode_ = Mode::DIRECT;
    return true;
  }
  // A new file under the name would leave the other names with the old
  // text.
  if (info.st_nlink > 1) return OpenInPlace();
  keepAttributes_ = true;
  owner_ = info.st_uid;
  group_ = info.st_gid;
  permissions_ = info.st_mode & 07777;
  switch (OpenSibling()) {
    case SiblingResult::OPEN:
      return true;
    case SiblingResult::REFUSED:
      // The directory is not the program's to write, the file may still be.
      return OpenInPlace();
    case SiblingResult::FAILED:
      break;
  }
  return false;
}

std::string CReplacingFile::SiblingName(unsigned number) const {
  std::string suffix = ".";
  suffix += std::to_string(::getpid());
  suffix += '-';
  suffix += std::to_string(number);
  suffix += ".new";
  const std::size_t slash = target_.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::string directory = target_.substr(0, nameStart);
  const std::size_t longest = LongestFileName(directory);
  std::size_t kept = target_.size() - nameStart;
  if (kept + suffix.size() > longest) {
    kept = longest > suffix.size() ? longest - suffix.size() : 0;
    // Not inside a UTF-8 character, so that the name stays readable text.
    while (kept > 0 && (static_cast<unsigned char>(target_[nameStart + kept]) & 0xC0) == 0x80) --kept;
  }
  return directory + target_.substr(nameStart, kept) + suffix;
}

CReplacingFile::SiblingResult CReplacingFile::OpenSibling() {
  for (int attempt = 0; attempt < MAX_SIBLING_TRIES; ++attempt) {
    std::string name = SiblingName(g_siblingNumber++);
    // O_EXCL: never opens anything that already has the name, not even
    // through a symbolic link, so no other file is ever truncated here.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST || errno == EINTR) continue;
      return errno == EACCES || errno == EPERM ? SiblingResult::REFUSED : SiblingResult::FAILED;
    }
    file_ = ::fdopen(fd, "w");
    if (file_ == nullptr) {
      ::close(fd);
      ::unlink(name.c_str());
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

bool CReplacingFile::OpenInPlace() {
  // Opened now, so that a file the program may not write is refused at
  // once; nothing in it changes before the commit.
  // Read access too, where the file gives it, so that the old text can be
  // put back should a write fail part way.
  constexpr int FLAGS = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = ::open(target_.c_str(), O_RDWR | FLAGS);
  if (fd < 0 && errno == EACCES) fd = ::open(target_.c_str(), O_WRONLY | FLAGS);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  mode_ = Mode::IN_PLACE;
  return true;
}

void CReplacingFile::Write(std::string_view text) {
  if (mode_ == Mode::CLOSED || failed_ || text.empty()) return;
  if (mode_ == Mode::IN_PLACE) {
    try {
      pending_ += text;
    } catch (const std::bad_alloc&) {
      failed_ = true;
    }
    return;
  }
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
}

bool CReplacingFile::KeepAttributes() {
  const int fd = ::fileno(file_);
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
  if (file_ == nullptr) return false;
  if (std::fflush(file_) != 0) failed_ = true;
  if (std::ferror(file_) != 0) failed_ = true;
  if (mode_ == Mode::SIBLING && keepAttributes_ && !failed_ && !KeepAttributes()) failed_ = true;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (mode_ == Mode::DIRECT) {
    mode_ = Mode::CLOSED;
    return !failed_ && closed;
  }
  if (failed_ || !closed) {
    Discard();
    return false;
  }
  if (std::rename(sibling_.c_str(), target_.c_str()) != 0) {
    // A directory that lets the program make files may still keep it from
    // replacing another user's (the sticky bit, as in /tmp).
    if (errno == EPERM || errno == EACCES) return CommitSiblingInPlace();
    Discard();
    return false;
  }
  sibling_.clear();
  mode_ = Mode::CLOSED;
  return true;
}

bool CReplacingFile::CommitSiblingInPlace() {
  std::string text;
  // The sibling has the target's permission bits, which need not let even
  // its owner read it.
  const bool read = ::chmod(sibling_.c_str(), S_IRUSR | S_IWUSR) == 0 &&
                    ReadRegularFile(sibling_, text, std::numeric_limits<std::uint64_t>::max()) ==
                        FileReadResult::READ;
  Discard();
  if (!read || !OpenInPlace()) return false;
  pending_ = std::move(text);
  return CommitInPlace();
}

bool CReplacingFile::CommitInPlace() {
  bool ok = !failed_ && OverwriteFile(fd_, pending_);
  if (::close(fd_) != 0) ok = false;
  fd_ = -1;
  pending_ = std::string();
  mode_ = Mode::CLOSED;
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
    ::unlink(sibling_.c_str());
    sibling_.clear();
  }
}

}  // namespace platform

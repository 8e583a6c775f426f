// A file name resolved for writing as a plain open() resolves it on a
// system that protects sticky, world-writable directories such as /tmp
// (the protections most Linux distributions turn on, applied here whatever
// the machine's own setting):
//
//   - a symbolic link that lies in such a directory is followed only when
//     it belongs to the program's user or to the directory's owner, so
//     another user's link there cannot turn a save or the log onto one of
//     the user's own files;
//   - an existing regular file or FIFO in such a directory is opened for
//     writing only when it belongs to the program's user or to the
//     directory's owner, so what is written never goes to a third user.
//
// The directory is held open once found, and everything done afterwards is
// done relative to it, so a name swapped on the way after the checks is
// refused (O_NOFOLLOW) instead of followed.
//
// The links of the kernel's process file system (/proc/self/fd/N, which
// /dev/stdout leads to, /proc/self/cwd) are followed by the kernel, as a
// plain open follows them: their text names no file (kernel_links.h). On the
// way the walk goes on from the directory the kernel reached; a name that
// ends at such a link stands for the open object it reached (Object()),
// which may be one of the program's own output streams (OwnDescriptor()).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace platform {

class CResolvedName {
 public:
  CResolvedName() = default;
  CResolvedName(const CResolvedName&) = delete;
  CResolvedName& operator=(const CResolvedName&) = delete;
  ~CResolvedName() { Close(); }

  // Walks `name` component by component, following every symbolic link
  // that the rule above lets it follow (the last component's too), to the
  // directory where the name finally lies and the name there, which need
  // not exist (a dangling link names the missing file it points to). False,
  // with errno set, when a link may not be followed (EACCES), links go
  // round (ELOOP), a directory on the way is missing or no directory, or
  // the name can only be a directory (it ends in "/", "." or ".."). A name
  // that ends at a kernel's link ends at the object it reaches (Object()).
  bool Resolve(const std::string& name);
  void Close();

  // The directory, open for use as the base of the *at() calls.
  int Directory() const { return directory_; }
  // The last component, without any "/".
  const std::string& Leaf() const { return leaf_; }

  // For a name that ends at a kernel's link: the object the kernel reached,
  // held open (O_PATH) so that it stays the same object. The link lies in
  // Directory() under Leaf(), which are no place to make files. -1 for a
  // name that ends at an entry of Directory() (or at none).
  int Object() const { return object_; }
  // When that object is one of the program's own descriptors open for
  // writing, named through its own descriptor directory (/dev/stdout,
  // /dev/fd/2, /proc/self/fd/N): that descriptor. -1 otherwise.
  int OwnDescriptor() const { return ownDescriptor_; }

  // What stands under the name now, a symbolic link not followed, or the
  // object the kernel reached. False, with errno set (ENOENT: nothing), when
  // it cannot be told.
  bool Status(struct stat& info) const;

  // openat() of the name with `flags` (O_NOFOLLOW and O_CLOEXEC added) and
  // `mode`, as a plain open does under the rule above: an existing regular
  // file or FIFO that the rule does not let the program write is refused
  // (EACCES) before it is opened, so its reader never sees the program.
  // The object a kernel's link reached is opened anew, as a plain open of
  // the link opens it (a descriptor of its own, even for one of the
  // program's own streams); the rule concerns no entry there.
  // `info` describes what was opened. -1, with errno set, on failure.
  int Open(int flags, mode_t mode, struct stat& info) const;

 private:
  // Whether the entry `info` of the directory passes the rule.
  bool MayUse(const struct stat& info) const;

  int directory_ = -1;
  struct stat directoryInfo_ {};
  std::string leaf_;
  int object_ = -1;
  int ownDescriptor_ = -1;
};

}  // namespace platform

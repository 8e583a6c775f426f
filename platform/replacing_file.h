// A file written through a fresh sibling of the target, which replaces
// the target only once every byte has been written and the file closed. A
// failure at any step leaves whatever file had the target's name untouched
// and no sibling behind.
//
// The target is found and opened as a plain open finds and opens it, with
// the protections of sticky, world-writable directories (CResolvedName):
// a symbolic link is followed to the file it names (the link itself
// stays), and a file the program may not write (read-only to its user, or
// another user's in such a directory) is refused and kept, whatever the
// directory would let the program do to it. An existing file keeps its
// permission bits and, where the program may set them, its owner and
// group; a new file gets the bits any new file gets under the umask. Until
// the sibling takes the target's place it is readable and writable by its
// owner alone, so no other user reads the text while it is written.
//
// A file with several names (hard links) is written in place instead, so
// that every name keeps showing it, and so is a file the program may write
// in a directory where it may not make the sibling, or may not put the
// sibling in the file's place (the directory's owner's file under the
// sticky bit, as in /tmp: the text written into the sibling goes in at the
// commit, read back through the program's own descriptor, and the sibling
// goes). Written in place, the new text is held until the commit and
// written only when it can be written whole, so an unfinished write still
// leaves the old text. A FIFO or character device (/dev/null) is written
// straight into, since renaming over it would replace the node itself.
// Any other kind of existing non-regular file (a directory) is refused.
//
// A name that leads to one of the program's own descriptors open for
// writing (/dev/stdout, /dev/fd/2, /proc/self/fd/N) stands for that open
// stream, not for a file: the text goes into the stream at the commit, as
// if printed there then (own_stream.h). Any other object a kernel's link
// leads to (standard input, another process's descriptor) is opened anew as
// a plain open of the link opens it: a regular file is written in place,
// since its name, if it has one left, is not known; a FIFO or device
// straight into.
//
// The sibling's name has a random part drawn from the system's random
// source, so that nobody can put anything in its way beforehand.
// The bytes written need not be text.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/resolved_name.h"

namespace platform {

class CReplacingFile {
 public:
  CReplacingFile() = default;
  CReplacingFile(const CReplacingFile&) = delete;
  CReplacingFile& operator=(const CReplacingFile&) = delete;
  // An open sibling that was never committed is deleted.
  ~CReplacingFile();

  // Creates the sibling next to the target under a name of its own that
  // nothing else has (no file left over from an earlier run, nor one
  // planted there, can stand in the way) and that is no longer than the
  // directory allows, or opens a multiply linked, FIFO or device target, or
  // a file whose directory refuses the sibling, itself, or takes a copy of
  // the program's own stream. False when none of this can be done, or when
  // a plain open would refuse the target.
  bool Open(const std::string& target);
  // A write error (a reader that went away included) is remembered and
  // reported by Commit.
  void Write(std::string_view text);
  // Closes the sibling and renames it over the target (a FIFO or device:
  // closes it; a file written in place or the program's own stream: writes
  // the text into it). A rename the directory refuses writes the sibling's
  // text into the target instead. False, with the sibling deleted and a
  // file written in place unchanged, when any write, the close or the
  // rename failed (what went into the program's own stream before a write
  // error stays there, as printed text does).
  bool Commit();

 private:
  enum class Mode { CLOSED, SIBLING, DIRECT, IN_PLACE, OWN_STREAM };
  enum class SiblingResult { OPEN, REFUSED, FAILED };  // REFUSED: by the directory

  void Discard();
  SiblingResult OpenSibling();
  // The sibling's name for one try: the target's name, cut where needed so
  // that the name still fits in the directory, and a suffix with a random
  // part. False, with errno set, when the system gives no random bytes.
  bool SiblingName(std::string& name) const;
  // The existing regular target, opened for writing as a plain open
  // would open it; `info` describes what was opened.
  bool OpenTarget(struct stat& info);
  bool CommitInPlace();
  bool CommitToOwnStream();
  // For a sibling the directory will not let replace the target: the text
  // read back through `sibling` (the program's own descriptor of it) goes
  // into the target in place, and the sibling is deleted whatever happens.
  bool CommitSiblingInPlace(int sibling);
  // The bits the file will have under the target's name: the old file's
  // owner, group and permission bits, or a new file's bits.
  bool SetFinalAttributes();

  Mode mode_ = Mode::CLOSED;
  CResolvedName target_;       // the target's directory and name there
  std::FILE* file_ = nullptr;  // the sibling, or the FIFO or device
  int fd_ = -1;                // the existing regular target, for writing,
                               // or the copy of the program's own stream
  std::string pending_;        // the new text for either, written at the commit
  std::string sibling_;        // the sibling's name in the directory
  bool failed_ = false;
  bool keepAttributes_ = false;
  uid_t owner_ = 0;
  gid_t group_ = 0;
  mode_t permissions_ = 0;
};

}  // namespace platform

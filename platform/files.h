// Files the engine reads as input and the special files it may be told to
// write to.
//
// Input (book, test suites, games, the configuration) is read only from
// regular files: a directory cannot be read, a device such as /dev/zero
// never ends, and a FIFO blocks the opener until a writer comes. A file is
// read in pieces through a fixed buffer, so its size alone never decides
// how much memory a reader takes; a reader that must hold a file whole
// names the largest size it accepts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class CResolvedName;

enum class FileReadResult {
  READ,         // the whole file is in `contents` (or the file is open)
  MISSING,      // no such file, or it cannot be opened
  NOT_REGULAR,  // a directory, device, FIFO or socket: nothing is read
  FAILED,       // a read error part way; `contents` is empty
  TOO_LARGE,    // larger than the caller accepts: nothing is read
  NO_MEMORY,    // no memory for the contents: nothing is kept
};

// A regular file open for reading, never more than the size it had when
// opened (a file that grows meanwhile is cut there). Opening never blocks.
class CInputFile {
 public:
  enum class LineResult {
    LINE,      // `line` holds the next line, without its "\n"
    END,       // no more lines
    TOO_LONG,  // the next line has more than the allowed characters
    FAILED,    // a read error
  };

  CInputFile() = default;
  CInputFile(const CInputFile&) = delete;
  CInputFile& operator=(const CInputFile&) = delete;
  ~CInputFile() { Close(); }

  // READ when the file is open; MISSING or NOT_REGULAR otherwise.
  FileReadResult Open(const std::string& name);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // The size when opened; reading stops there.
  std::uint64_t Size() const { return size_; }

  // Copies the next bytes, up to `size`: their count, fewer only at the
  // end of the file; -1 when a read fails.
  std::ptrdiff_t Read(void* buffer, std::size_t size);
  // The next line, a last line without "\n" included. Memory stays within
  // `maxLength` characters whatever the file holds: of a longer line no more
  // than maxLength + 1 characters are kept (TOO_LONG), and the file stays
  // inside that line: the caller stops reading, or skips the rest of it
  // with SkipLine.
  LineResult ReadLine(std::string& line, std::size_t maxLength);
  // Reads past the next "\n" (or to the end of the file), keeping nothing:
  // a line of any length costs no memory. False on a read error.
  bool SkipLine();

 private:
  // Refills the buffer when it is used up: false at the end or on an error
  // (`failed_` tells which).
  bool Fill();

  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::uint64_t left_ = 0;  // bytes of the file not yet in the buffer
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool failed_ = false;
};

// A regular file open for reading at any offset, for files read in pieces
// here and there rather than from start to end. Opening never blocks.
class CRandomAccessFile {
 public:
  CRandomAccessFile() = default;
  CRandomAccessFile(const CRandomAccessFile&) = delete;
  CRandomAccessFile& operator=(const CRandomAccessFile&) = delete;
  ~CRandomAccessFile() { Close(); }

  // READ when the file is open; MISSING or NOT_REGULAR otherwise.
  FileReadResult Open(const std::string& name);
  void Close();
  // The size when opened.
  std::uint64_t Size() const { return size_; }
  // The size now, which tells a file cut short since it was opened from one
  // that fails to read; -1 when it cannot be told.
  std::int64_t CurrentSize() const;
  // Exactly `size` bytes from `offset`: false when the file holds fewer
  // there or a read fails.
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size);

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// Reads a regular file whole into `contents`, as CInputFile reads it. A
// file larger than `maxBytes` is refused before anything is read.
FileReadResult ReadRegularFile(const std::string& name, std::string& contents, std::uint64_t maxBytes);

// The name opens as a regular file for reading.
bool IsReadableRegularFile(const std::string& name);

// Opens an existing FIFO or character device (for example /dev/null) for
// writing straight into it. Null when the name is something else or cannot
// be opened; a FIFO without a reader is refused instead of waited on.
std::FILE* OpenSpecialFileForWriting(const CResolvedName& name);

// Appends `text` to a file, creating it when missing, and never waits for
// anyone: a FIFO without a reader is refused like a file that cannot be
// opened, and a FIFO (or any other special file) that cannot take the whole
// text at once gets none of it, so that its reader never sees half a text
// (a text longer than PIPE_BUF goes into a FIFO only while it is empty). A
// regular file takes the whole text, or, where it has no room for all of it
// (a full disk, the file size limit), none: the part written is cut off
// again. The name is resolved and opened as CResolvedName does: in a
// sticky, world-writable directory such as /tmp, another user's link or
// file there is refused like a file that cannot be opened.
// False when the text was not written whole.
bool AppendWithoutWaiting(const std::string& name, std::string_view text);

// The longest name, in bytes, that a file in the open directory may have
// (the system's usual limit when the directory cannot tell).
std::size_t LongestFileName(int directory);

// The whole of the open regular file `fd`, read from its start. False when
// it cannot be read (or held) whole.
bool ReadWholeFile(int fd, std::string& text);

// Replaces the contents of the open regular file `fd` with `text` without a
// new file, for a file that must stay the same file (its other names see
// the text). A text the process may not write whole (over its file size
// limit) or the disk has no room for is refused before anything changes;
// the old text is then written over and cut to the new length only at the
// end. Where the file system cannot reserve room, the old text is read
// first (when `fd` is open for reading too) and put back if a write fails.
// False on any failure.
bool OverwriteFile(int fd, const std::string& text);

// Writes all of `text` through `fd` at its own position (at the end, for a
// file opened to append), waiting for room as a blocking write waits even
// when `fd` is non-blocking. False, with errno set, on a write error; what
// was written up to there stays.
bool WriteAllWaiting(int fd, std::string_view text);

// Both names stand for one and the same regular file (one device and
// inode), whatever names or links lead there: symbolic links are followed.
// For a command that reads the one and writes the other, which would
// otherwise destroy its input. A name that does not exist, or that is a
// directory, device or FIFO, is never the same file as anything: writing
// it loses no text read from a regular file.
bool NamesSameFile(const std::string& first, const std::string& second);

}  // namespace platform

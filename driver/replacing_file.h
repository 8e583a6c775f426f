// A text file written through a fresh sibling of the target, which replaces
// the target only once every byte has been written and the file closed. A
// failure at any step leaves whatever file had the target's name untouched
// and no sibling behind.
//
// The target is the file a name finally stands for: a symbolic link is
// followed to the file it names (the link itself stays), an existing file
// keeps its permission bits, and a FIFO or character device (/dev/null) is
// written straight into, since renaming over it would replace the node
// itself. Any other kind of existing non-regular file (a directory) is
// refused.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

class CReplacingFile {
 public:
  CReplacingFile() = default;
  CReplacingFile(const CReplacingFile&) = delete;
  CReplacingFile& operator=(const CReplacingFile&) = delete;
  // An open sibling that was never committed is deleted.
  ~CReplacingFile();

  // Creates the sibling next to the target (a name no existing file has),
  // or opens a FIFO or device target itself. False when neither can be done.
  bool Open(const std::string& target);
  // A write error is remembered and reported by Commit.
  void Write(const std::string& text);
  // Closes the sibling and renames it over the target (a FIFO or device:
  // closes it). False, with the sibling deleted, when any write, the close
  // or the rename failed.
  bool Commit();

 private:
  void Discard();
  bool OpenSibling();

  std::FILE* file_ = nullptr;
  std::string target_;
  std::string sibling_;
  bool failed_ = false;
  bool direct_ = false;  // writing into the target itself
  bool keepPermissions_ = false;
  std::filesystem::perms permissions_ = std::filesystem::perms::none;
};

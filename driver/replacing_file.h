// A text file written through a fresh sibling of the target, which replaces
// the target only once every byte has been written and the file closed. A
// failure at any step leaves whatever file had the target's name untouched
// and no sibling behind.
#pragma once

#include <cstdio>
#include <string>

class CReplacingFile {
 public:
  CReplacingFile() = default;
  CReplacingFile(const CReplacingFile&) = delete;
  CReplacingFile& operator=(const CReplacingFile&) = delete;
  // An open sibling that was never committed is deleted.
  ~CReplacingFile();

  // Creates the sibling next to the target (a name no existing file has).
  // False when no such file can be created.
  bool Open(const std::string& target);
  // A write error is remembered and reported by Commit.
  void Write(const std::string& text);
  // Closes the sibling and renames it over the target. False, with the
  // sibling deleted, when any write, the close or the rename failed.
  bool Commit();

 private:
  void Discard();

  std::FILE* file_ = nullptr;
  std::string target_;
  std::string sibling_;
  bool failed_ = false;
};

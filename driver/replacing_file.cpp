#include "driver/replacing_file.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/text.h"

namespace {

// Enough tries to step over the leftovers of many crashed runs.
constexpr int MAX_SIBLING_TRIES = 100;

}  // namespace

CReplacingFile::~CReplacingFile() { Discard(); }

bool CReplacingFile::Open(const std::string& target) {
  Discard();
  target_ = target;
  failed_ = false;
  for (int attempt = 0; attempt < MAX_SIBLING_TRIES; ++attempt) {
    const std::string name = target + ".new" + (attempt == 0 ? std::string() : IntToString(attempt));
    // "x": never opens a file that already exists, so no other file is
    // ever truncated here.
    file_ = std::fopen(name.c_str(), "wx");
    if (file_ != nullptr) {
      sibling_ = name;
      return true;
    }
    std::error_code error;
    if (!std::filesystem::exists(name, error)) return false;  // the directory refuses new files
  }
  return false;
}

void CReplacingFile::Write(const std::string& text) {
  if (file_ == nullptr || failed_ || text.empty()) return;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
}

bool CReplacingFile::Commit() {
  if (file_ == nullptr) return false;
  if (std::fflush(file_) != 0) failed_ = true;
  if (std::ferror(file_) != 0) failed_ = true;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (failed_ || !closed) {
    Discard();
    return false;
  }
  std::error_code error;
  std::filesystem::rename(sibling_, target_, error);
  if (error) {
    Discard();
    return false;
  }
  sibling_.clear();
  return true;
}

void CReplacingFile::Discard() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!sibling_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(sibling_, ignored);
    sibling_.clear();
  }
}

#include "driver/replacing_file.h"

#include <cstdio>
#include <system_error>

#include "core/text.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

// Enough tries to step over the leftovers of many crashed runs.
constexpr int MAX_SIBLING_TRIES = 100;
// Longer chains of links are taken for a loop, as the system does.
constexpr int MAX_LINK_HOPS = 40;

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
  direct_ = false;
  keepPermissions_ = false;
  target_ = FollowLinks(target);
  if (target_.empty()) return false;

  std::error_code error;
  const fs::file_status status = fs::status(target_, error);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    file_ = platform::OpenSpecialFileForWriting(target_);
    direct_ = file_ != nullptr;
    return direct_;
  }
  if (fs::exists(status)) {
    keepPermissions_ = true;
    permissions_ = status.permissions();
  }
  return OpenSibling();
}

bool CReplacingFile::OpenSibling() {
  for (int attempt = 0; attempt < MAX_SIBLING_TRIES; ++attempt) {
    const std::string name = target_ + ".new" + (attempt == 0 ? std::string() : IntToString(attempt));
    // "x": never opens a file that already exists, so no other file is
    // ever truncated here.
    file_ = std::fopen(name.c_str(), "wx");
    if (file_ != nullptr) {
      sibling_ = name;
      if (keepPermissions_) {
        std::error_code error;
        fs::permissions(sibling_, permissions_, fs::perm_options::replace, error);
        if (error) failed_ = true;
      }
      return true;
    }
    std::error_code error;
    if (!fs::exists(name, error)) return false;  // the directory refuses new files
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
  if (direct_) {
    direct_ = false;
    return !failed_ && closed;
  }
  if (failed_ || !closed) {
    Discard();
    return false;
  }
  std::error_code error;
  fs::rename(sibling_, target_, error);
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
  direct_ = false;
  if (!sibling_.empty()) {
    std::error_code ignored;
    fs::remove(sibling_, ignored);
    sibling_.clear();
  }
}

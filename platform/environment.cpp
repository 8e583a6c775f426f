/*
 * Reads environment variables under a length cap, and picks the work directory from TEMP, then the
 * system's temporary path, then /tmp.
 */
#include "platform/environment.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {

std::string GetEnvironmentText(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return {};
  std::string text(value);
  if (text.size() > MAX_ENVIRONMENT_TEXT) return {};
  return text;
}

std::string TempDirectory() {
  std::string directory = GetEnvironmentText("TEMP");
  if (directory.empty()) {
    std::error_code error;
    directory = std::filesystem::temp_directory_path(error).string();
    if (error || directory.empty()) directory = "/tmp";
  }
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  return directory;
}

}  // namespace platform

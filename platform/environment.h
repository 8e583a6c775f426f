// Environment variables and the temporary directory.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Longest value GetEnvironmentText returns; a longer value reads as unset.
inline constexpr std::size_t MAX_ENVIRONMENT_TEXT = 1000;

// The variable's value, or an empty text when it is unset or too long.
std::string GetEnvironmentText(const std::string& name);

// Directory for work files, without a trailing separator: TEMP when set,
// otherwise the system's temporary directory.
std::string TempDirectory();

}  // namespace platform

/*
 * Gives the log file and opening book in force: the configured value, else the compiled-in default
 * for the release.
 */
#include "driver/settings.h"

#include "driver/config.h"
#include "platform/environment.h"

std::string DefaultLogFile() {
  if constexpr (RELEASE >= 615) {
    return {};
  } else {
    return platform::TempDirectory() + "/Orvex.log";
  }
}

std::string ConfiguredLogFile() { return g_configuration.GetString("log_file", DefaultLogFile()); }

std::string ConfiguredOpeningBook() {
  return g_configuration.GetString("opening_book", DEFAULT_OPENING_BOOK);
}

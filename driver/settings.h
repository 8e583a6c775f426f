// Names and compiled-in defaults of the configuration keys, for the release
// being built. Every reader passes the default from here, so a key means the
// same in every subsystem.
#pragma once

#include <string>

#include "core/release.h"

// Keys that only some releases have.
inline constexpr bool HAS_NUMBER_OF_PROCESSORS_KEY = RELEASE != 751 && RELEASE != 276;
inline constexpr bool HAS_OPTIMIZE_TIME_KEY = RELEASE != 276;
inline constexpr bool HAS_TELL_COMMAND_KEY = RELEASE >= 522;
// 7.51 and later size the hash tables in megabytes, earlier releases by the
// number of entries under other key names.
inline constexpr bool HASH_SIZES_IN_MEGABYTES = RELEASE >= 751;
// 4.7 reads the number "hints" where later releases read the switch "use_hints".
inline constexpr bool HINTS_KEY_IS_NUMBER = RELEASE == 470;
// The listing reports a missing book or configuration file from 5.22 on.
inline constexpr bool LISTS_MISSING_FILES = RELEASE >= 522;

inline constexpr const char* KEY_TRANSP_SIZE = HASH_SIZES_IN_MEGABYTES ? "max_transp_size" : "transp_size";
inline constexpr const char* KEY_PAWNS_SIZE = HASH_SIZES_IN_MEGABYTES ? "max_pawns_size" : "pawns_size";
inline constexpr const char* KEY_HINTS = HINTS_KEY_IS_NUMBER ? "hints" : "use_hints";

inline constexpr const char* DEFAULT_OPENING_BOOK = RELEASE == 276 ? "" : "OrvexBook.bk";
inline constexpr const char* DEFAULT_NALIMOV_DATABASE =
    RELEASE == 276 ? "" : "C:\\Users\\Ferol\\TB3;C:\\Users\\Ferol\\TB4;C:\\Users\\Ferol\\TB5;D:\\TB5";
inline constexpr int DEFAULT_NUMBER_OF_PROCESSORS = 1;
inline constexpr int DEFAULT_GIVE_UP_MARGIN = -30000;
inline constexpr int DEFAULT_TRANSP_SIZE = HASH_SIZES_IN_MEGABYTES ? 128 : 3145727;
inline constexpr int DEFAULT_PAWNS_SIZE = HASH_SIZES_IN_MEGABYTES ? 16 : 196607;
inline constexpr int DEFAULT_LEVEL_MOVES = RELEASE == 276 ? 0 : 1;
inline constexpr int DEFAULT_LEVEL_TIME = RELEASE == 276 ? 5 : 100;  // minutes
inline constexpr int DEFAULT_LEVEL_INCREMENT = 0;                     // seconds
inline constexpr const char* DEFAULT_PONDERING = RELEASE == 276 ? "hard" : "easy";
inline constexpr const char* DEFAULT_USE_HINTS = "on";
inline constexpr int DEFAULT_HINTS = 1;  // 4.7's numeric key
inline constexpr const char* DEFAULT_SHOW_DETAILED_THINKING = "on";
inline constexpr const char* DEFAULT_OPTIMIZE_TIME = "on";
inline constexpr const char* DEFAULT_BEEP_AFTER_MOVE = "off";
inline constexpr const char* DEFAULT_CLAIM_TIME_EXCEED = "on";
inline constexpr const char* DEFAULT_TELL_COMMAND = "";

// Empty (no log) in 8.75 to 6.15. 5.22 to 4.7 log to Orvex.log in the
// temporary directory by default, and so does 2.76.
std::string DefaultLogFile();

// The value in force: the configured one, else the default above.
std::string ConfiguredLogFile();
std::string ConfiguredOpeningBook();

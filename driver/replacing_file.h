// The engine's saved files (books, games, annotations) are written as the
// platform writes any file that must not be lost half way.
#pragma once

#include "platform/replacing_file.h"

using CReplacingFile = platform::CReplacingFile;

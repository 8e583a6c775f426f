#include "core/release.h"

// Keeps one object file per engine library even for a release that adds no
// code of its own, and lets tests ask a linked library which release it is.
int LinkedRelease() { return RELEASE; }

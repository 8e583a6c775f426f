// Memory for the big hash tables. They are read at random, one entry per
// probe, so with ordinary 4 KB pages almost every probe also misses the
// address-translation cache; where the system offers large pages, asking for
// them removes most of those misses.
#pragma once

#include <cstddef>

namespace platform {

// At least `bytes` bytes, aligned to a large page and marked for large pages
// where the system supports that (contents undefined); nullptr when the
// memory cannot be had. Release with FreeLarge.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* block);

}  // namespace platform

// Machine facts shown in the configuration listing.
#pragma once

#include <cstdint>

namespace platform {

// Physical memory in megabytes (bytes / 1,048,576, truncated); 0 when the
// system does not tell.
std::int64_t TotalPhysicalMemoryMb();
std::int64_t FreePhysicalMemoryMb();  // memory available to new programs

// Processors the system reports; at least 1.
int ProcessorCount();

}  // namespace platform

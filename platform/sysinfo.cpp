#include "platform/sysinfo.h"

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace platform {
namespace {

// Value of one "Name:   1234 kB" line of /proc/meminfo in kilobytes, -1 when
// the file or the line is missing.
std::int64_t MemInfoKilobytes(const std::string& name) {
  std::ifstream file("/proc/meminfo");
  std::string line;
  const std::string prefix = name + ":";
  while (std::getline(file, line)) {
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    std::istringstream fields(line.substr(prefix.size()));
    std::int64_t kilobytes = -1;
    if (fields >> kilobytes) return kilobytes;
    return -1;
  }
  return -1;
}

std::int64_t KilobytesToMb(std::int64_t kilobytes) { return kilobytes < 0 ? 0 : kilobytes / 1024; }

}  // namespace

std::int64_t TotalPhysicalMemoryMb() { return KilobytesToMb(MemInfoKilobytes("MemTotal")); }

std::int64_t FreePhysicalMemoryMb() {
  // Kernels before 3.14 have no MemAvailable; free memory is the nearest.
  std::int64_t kilobytes = MemInfoKilobytes("MemAvailable");
  if (kilobytes < 0) kilobytes = MemInfoKilobytes("MemFree");
  return KilobytesToMb(kilobytes);
}

int ProcessorCount() {
  const unsigned count = std::thread::hardware_concurrency();
  return count == 0 ? 1 : static_cast<int>(count);
}

}  // namespace platform

/*
 * Lets the main thread's stack grow to a requested size by raising the soft RLIMIT_STACK where the
 * hard limit reaches it, and otherwise reports the limit in the way.
 */
#include "platform/stack.h"

#include <sys/resource.h>

namespace platform {

bool AllowMainStackOf(std::size_t bytes, std::size_t& limitBytes) {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_STACK, &limit) != 0) return true;  // nothing known to stop it
  const auto reaches = [bytes](rlim_t value) { return value == RLIM_INFINITY || value >= bytes; };
  if (reaches(limit.rlim_cur)) return true;
  if (!reaches(limit.rlim_max)) {
    // What would have to be raised.
    limitBytes = static_cast<std::size_t>(limit.rlim_max);
    return false;
  }
  // Only the soft limit changes; the hard limit is passed back as it was read.
  struct rlimit raised = limit;
  raised.rlim_cur = bytes;
  if (::setrlimit(RLIMIT_STACK, &raised) == 0) return true;
  limitBytes = static_cast<std::size_t>(limit.rlim_cur);
  return false;
}

}  // namespace platform

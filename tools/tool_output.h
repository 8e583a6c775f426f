// The report a tool that makes files writes on standard output. A report
// that is lost (a full device, a reader that went away) fails the run, but
// only once the work is done: the files are made whole whatever became of
// the lines that tell of them.
#pragma once

#include <cstdio>

namespace tooloutput {

inline constexpr int LOST_OUTPUT_STATUS = 1;

// The exit status of a run that ended with `status`: the same, but for a
// success whose standard output could not all be written, which gives
// LOST_OUTPUT_STATUS. A loss is named on standard error in either case.
// Only stdio's stdout is looked at: std::cout, synchronised with stdio as
// the tools leave it, writes through it and marks its errors there.
inline int FinishStandardOutput(int status, const char* tool) {
  // The flush first: a buffered report meets its device only here.
  const bool flushed = std::fflush(stdout) == 0;
  if (flushed && std::ferror(stdout) == 0) return status;
  std::fprintf(stderr, "%s: cannot write standard output\n", tool);
  return status == 0 ? LOST_OUTPUT_STATUS : status;
}

}  // namespace tooloutput

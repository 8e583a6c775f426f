// The options of the tools that make files from their arguments. Every
// argument that starts with '-' is an option and never a name to write to:
// "--help" or a mistyped option would otherwise come back as a file or a
// directory full of output. A name that does start with '-' is reached as
// ./-name.
#pragma once

#include <cstdio>
#include <cstring>

namespace tooloptions {

// The exit status when the arguments hold an option: -h or --help prints
// `usage` on standard output and gives 0, any other option names itself and
// prints `usage` on standard error and gives 2. -1 when there is none, and
// the tool goes on with its arguments.
inline int AnswerOptions(int argc, char** argv, const char* tool, const char* usage) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      std::fputs(usage, stdout);
      return 0;
    }
  }
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-') {
      std::fprintf(stderr, "%s: unknown option %s\n", tool, argv[i]);
      std::fputs(usage, stderr);
      return 2;
    }
  }
  return -1;
}

}  // namespace tooloptions

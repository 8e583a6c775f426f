#include <cstdio>

#include "core/release.h"

int main() {
  std::printf("%s\nfeature done=0\n", ENGINE_NAME);
  return 0;
}

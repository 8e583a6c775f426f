#include "platform/thread.h"

#include <pthread.h>

#include <thread>
#include <utility>

namespace platform {

void StartDetachedThread(std::function<void()> procedure) {
  std::thread(std::move(procedure)).detach();
}

std::thread StartThread(std::function<void()> procedure) { return std::thread(std::move(procedure)); }

std::size_t NewThreadStackBytes() {
  // The system's default for threads started without attributes, as
  // std::thread starts them: the stack size limit, or a fixed size when
  // that is unlimited.
  constexpr std::size_t FALLBACK_STACK_BYTES = std::size_t{8} << 20;
  pthread_attr_t attributes;
  if (pthread_getattr_default_np(&attributes) != 0) return FALLBACK_STACK_BYTES;
  std::size_t bytes = 0;
  const bool known = pthread_attr_getstacksize(&attributes, &bytes) == 0 && bytes > 0;
  pthread_attr_destroy(&attributes);
  return known ? bytes : FALLBACK_STACK_BYTES;
}

}  // namespace platform

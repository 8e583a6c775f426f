#include "platform/thread.h"

#include <thread>
#include <utility>

namespace platform {

void StartDetachedThread(std::function<void()> procedure) {
  std::thread(std::move(procedure)).detach();
}

std::thread StartThread(std::function<void()> procedure) { return std::thread(std::move(procedure)); }

}  // namespace platform

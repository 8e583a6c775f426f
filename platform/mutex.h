// An operating-system mutex with the spin lock's interface: a thread that
// finds it taken sleeps in the kernel instead of spinning. It must be
// released by the thread that took it.
#pragma once

#include <mutex>

namespace platform {

class Mutex {
 public:
  void Lock() { mutex_.lock(); }
  // May fail now and then even when the mutex is free; callers retry.
  bool TryLock() { return mutex_.try_lock(); }
  void Unlock() { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

}  // namespace platform

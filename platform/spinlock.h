// Spin lock on an atomic exchange: held for a few instructions only, never
// across a call that can block.
#pragma once

#include <atomic>

namespace platform {

class SpinLock {
 public:
  void Lock() {
    while (word_.exchange(1, std::memory_order_acquire) != 0) {
    }
  }
  bool TryLock() { return word_.exchange(1, std::memory_order_acquire) == 0; }
  void Unlock() { word_.store(0, std::memory_order_release); }

 private:
  std::atomic<int> word_{0};
};

// Holds a lock (a SpinLock, a Mutex: anything with Lock and Unlock) for
// the enclosing scope.
template <class Lock>
class LockGuard {
 public:
  explicit LockGuard(Lock& lock) : lock_(lock) { lock_.Lock(); }
  ~LockGuard() { lock_.Unlock(); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  Lock& lock_;
};

using SpinLockGuard = LockGuard<SpinLock>;

}  // namespace platform

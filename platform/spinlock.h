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

class SpinLockGuard {
 public:
  explicit SpinLockGuard(SpinLock& lock) : lock_(lock) { lock_.Lock(); }
  ~SpinLockGuard() { lock_.Unlock(); }
  SpinLockGuard(const SpinLockGuard&) = delete;
  SpinLockGuard& operator=(const SpinLockGuard&) = delete;

 private:
  SpinLock& lock_;
};

}  // namespace platform

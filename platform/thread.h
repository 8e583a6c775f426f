// Threads of the engine.
#pragma once

#include <cstddef>
#include <functional>

#include <pthread.h>

namespace platform {

// Runs `procedure` on a new detached thread with the default stack size.
// The thread ends when the procedure returns; nobody waits for it.
void StartDetachedThread(std::function<void()> procedure);

// A thread that its starter waits for: for a thread that uses global
// objects up to its last step, which must not be destroyed under it at
// exit. Used as std::thread is (hence its members' names), except that a
// joinable one is waited for by its destructor instead of ending the
// program. Empty (not joinable) when default-constructed or moved from.
class CThread {
 public:
  CThread() = default;
  CThread(CThread&& other) noexcept;
  CThread& operator=(CThread&& other) noexcept;
  ~CThread();
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  bool joinable() const { return joinable_; }
  // Waits for the thread to end; afterwards it is no longer joinable.
  void join();

 private:
  friend CThread StartThread(std::function<void()> procedure, std::size_t stackBytes);
  pthread_t handle_{};
  bool joinable_ = false;
};

// Runs `procedure` on a new thread whose stack holds `stackBytes` for the
// procedure's own frames, whatever the stack size limit says (the default
// stack follows that limit: too large under an address-space limit, too
// small for a search under a small one). Throws std::bad_alloc when there
// is not the memory for the stack, std::system_error when the thread cannot
// be started for another reason.
CThread StartThread(std::function<void()> procedure, std::size_t stackBytes);

// The memory a thread started with `stackBytes` takes for its stack: that,
// the thread library's own use of the block and the guard page.
std::size_t ThreadStackBlockBytes(std::size_t stackBytes);

}  // namespace platform

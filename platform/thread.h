// Threads of the engine.
#pragma once

#include <cstddef>
#include <functional>
#include <thread>

namespace platform {

// Runs `procedure` on a new detached thread with the default stack size.
// The thread ends when the procedure returns; nobody waits for it.
void StartDetachedThread(std::function<void()> procedure);

// Runs `procedure` on a new thread that the caller joins: for a thread that
// uses global objects up to its last step, which must not be destroyed
// under it at exit.
std::thread StartThread(std::function<void()> procedure);

// The stack each new thread gets (the address space its start takes).
std::size_t NewThreadStackBytes();

}  // namespace platform

// Threads of the engine: started once and never joined.
#pragma once

#include <functional>

namespace platform {

// Runs `procedure` on a new detached thread with the default stack size.
// The thread ends when the procedure returns; nobody waits for it.
void StartDetachedThread(std::function<void()> procedure);

}  // namespace platform

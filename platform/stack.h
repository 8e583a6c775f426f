// The main thread's stack, and how much larger frames are in this build.
#pragma once

#include <cstddef>

namespace platform {

// A stack need measured in the optimised build is multiplied by this in a
// sanitizer build: the address sanitizer's debug build inlines nothing and
// puts guard zones around every local array (a search frame is 2.3 times as
// large), the thread sanitizer's build keeps more in each frame (1.3
// times). 4 keeps the margin of the optimised build's figures.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr std::size_t SANITIZER_STACK_FACTOR = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr std::size_t SANITIZER_STACK_FACTOR = 4;
#else
inline constexpr std::size_t SANITIZER_STACK_FACTOR = 1;
#endif
#else
inline constexpr std::size_t SANITIZER_STACK_FACTOR = 1;
#endif

// Lets the main thread's stack grow to `bytes`. It grows on demand up to
// the soft stack size limit, checked as it grows, so a smaller soft limit
// is raised to `bytes` where the hard limit allows. False, with the limit
// that stops it in `limitBytes`, where it does not. Call first thing in
// main, before any frame that needs that stack exists.
bool AllowMainStackOf(std::size_t bytes, std::size_t& limitBytes);

}  // namespace platform

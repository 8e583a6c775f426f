#include "platform/large_memory.h"

#include <cstdlib>

#include <sys/mman.h>

namespace platform {
namespace {

// The x86-64 large page; also a harmless alignment where there is none.
constexpr std::size_t LARGE_PAGE_BYTES = std::size_t{2} << 20;

// Smaller blocks are only aligned to a cache line.
constexpr std::size_t CACHE_LINE_BYTES = 64;

}  // namespace

void* AllocateLarge(std::size_t bytes) {
  const std::size_t alignment = bytes >= LARGE_PAGE_BYTES ? LARGE_PAGE_BYTES : CACHE_LINE_BYTES;
  if (bytes == 0) bytes = 1;
  // aligned_alloc wants a multiple of the alignment.
  const std::size_t rounded = (bytes + alignment - 1) / alignment * alignment;
  if (rounded < bytes) return nullptr;  // the size wrapped
  void* block = std::aligned_alloc(alignment, rounded);
  if (alignment != LARGE_PAGE_BYTES) return block;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Only a hint: without transparent large pages the call fails and the
  // block stays in ordinary pages. Made before the pages are first touched,
  // so that they are large from the start.
  if (block != nullptr) madvise(block, rounded, MADV_HUGEPAGE);
#endif
  return block;
}

void FreeLarge(void* block) { std::free(block); }

CAddressSpaceReserve::CAddressSpaceReserve(std::size_t bytes) {
  if (bytes == 0) return;
  // Writable, as the thread stacks and the heap that the room is for: only
  // such a mapping counts against a data-segment limit as well as against
  // the address-space limit (an inaccessible one counts against the latter
  // alone). Without swap accounting, and with no page ever touched, it
  // takes no memory.
  void* block =
      ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (block == MAP_FAILED) return;
  block_ = block;
  bytes_ = bytes;
}

CAddressSpaceReserve::~CAddressSpaceReserve() {
  if (block_ != nullptr) ::munmap(block_, bytes_);
}

}  // namespace platform

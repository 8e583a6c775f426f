// Memory for the big hash tables. They are read at random, one entry per
// probe, so with ordinary 4 KB pages almost every probe also misses the
// address-translation cache; where the system offers large pages, asking for
// them removes most of those misses.
#pragma once

#include <cstddef>

namespace platform {

// At least `bytes` bytes, aligned to a large page and marked for large pages
// where the system supports that (contents undefined); nullptr when the
// memory cannot be had. Release with FreeLarge.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* block);

// Holds `bytes` of memory unused for as long as it lives, so that what is
// allocated meanwhile leaves that much room, under an address-space or a
// data-segment limit, for whatever comes after. The block is never touched:
// it takes no memory. Held() is false when it could not be had.
class CAddressSpaceReserve {
 public:
  explicit CAddressSpaceReserve(std::size_t bytes);
  ~CAddressSpaceReserve();
  CAddressSpaceReserve(const CAddressSpaceReserve&) = delete;
  CAddressSpaceReserve& operator=(const CAddressSpaceReserve&) = delete;

  bool Held() const { return block_ != nullptr; }

 private:
  void* block_ = nullptr;
  std::size_t bytes_ = 0;
};

}  // namespace platform

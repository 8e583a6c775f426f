// Values that the root workers of the parallel releases read and write at
// the same time: the evaluation margins, the history and killer tables and
// the hash-table statistics. Each is a single word whose exact value is a
// heuristic, so a lost update between two workers is harmless; what must
// not happen is a torn or undefined read. In those releases the value is a
// relaxed atomic (plain loads and stores on the usual processors, no lock
// prefix); in the others it stays a plain value, so their code is unchanged.
#pragma once

#include <atomic>
#include <type_traits>

#include "core/release.h"

template <class T>
class CRelaxed {
 public:
  constexpr CRelaxed() noexcept : value_(T()) {}
  constexpr CRelaxed(T value) noexcept : value_(value) {}  // NOLINT: used like the plain value
  CRelaxed(const CRelaxed& other) noexcept : value_(other.Load()) {}
  CRelaxed& operator=(const CRelaxed& other) noexcept {
    Store(other.Load());
    return *this;
  }
  CRelaxed& operator=(T value) noexcept {
    Store(value);
    return *this;
  }
  operator T() const noexcept { return Load(); }  // NOLINT: used like the plain value
  // Read, add one, write: not one atomic step (see above).
  CRelaxed& operator++() noexcept {
    Store(Load() + 1);
    return *this;
  }

  T Load() const noexcept { return value_.load(std::memory_order_relaxed); }
  void Store(T value) noexcept { value_.store(value, std::memory_order_relaxed); }

 private:
  std::atomic<T> value_;
};

template <class T>
using SharedValue = std::conditional_t<HAS_PARALLEL_ROOT, CRelaxed<T>, T>;

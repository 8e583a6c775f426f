/*
 * The bounded ring of lines. Put and Get advance two indexes modulo the capacity, and an empty
 * flag tells a full ring from an empty one when the indexes meet. The producer stores under lock_,
 * and the consumer polls the flag before it pops. Where the locks are not mutexes, Pop waits on
 * itemsLock_, which stays held while no line waits.
 */
#include "driver/queue.h"

#include "platform/clock.h"

namespace {

// itemsLock_ is held across threads while the ring is empty (see queue.h).
constexpr bool ITEMS_LOCK_HELD_WHILE_EMPTY = !GUARDS_WITH_MUTEX;

}  // namespace

CQueue g_commandQueue;

CQueue::CQueue(int capacity) : capacity_(capacity) { Init(); }

void CQueue::Init() {
  writeIndex_ = 0;
  readIndex_ = 0;
  if constexpr (ITEMS_LOCK_HELD_WHILE_EMPTY) itemsLock_.Unlock();
  lines_.assign(static_cast<std::size_t>(capacity_), std::string());
  empty_ = true;
  if constexpr (ITEMS_LOCK_HELD_WHILE_EMPTY) itemsLock_.Lock();
}

bool CQueue::TryPut(const std::string& line, StoredHook onStored) {
  platform::LockGuard guard(lock_);
  // Equal indexes with the flag clear mean every slot holds a line.
  if (!empty_ && writeIndex_ == readIndex_) return false;
  lines_[static_cast<std::size_t>(writeIndex_)] = line;
  if (++writeIndex_ == capacity_) writeIndex_ = 0;
  empty_ = false;
  if (onStored != nullptr) onStored();
  if constexpr (ITEMS_LOCK_HELD_WHILE_EMPTY) itemsLock_.Unlock();
  return true;
}

void CQueue::Put(const std::string& line, FullHook whileFull, StoredHook onStored) {
  while (!TryPut(line, onStored)) {
    if (whileFull != nullptr) whileFull();
    platform::SleepMs(1);
  }
}

std::string CQueue::Get() {
  for (;;) {
    // TryLock avoids a blocking wait on lock_. The lock is released before the sleep so that the
    // producer can store a line.
    if (!lock_.TryLock()) continue;
    const bool isEmpty = empty_;
    lock_.Unlock();
    if (!isEmpty) break;
    platform::SleepMs(1);
  }
  return Pop();
}

bool CQueue::HasLine() {
  platform::LockGuard guard(lock_);
  return !empty_;
}

bool CQueue::HoldsLine(bool (*match)(const std::string&)) {
  platform::LockGuard guard(lock_);
  if (empty_) return false;
  int index = readIndex_;
  // A do-while, so that a full ring, whose indexes are equal, still has every slot checked; with
  // capacity 4, read 2 and write 2, it checks slots 2, 3, 0 and 1.
  do {
    if (match(lines_[static_cast<std::size_t>(index)])) return true;
    index = (index + 1) % capacity_;
  } while (index != writeIndex_);
  return false;
}

std::string CQueue::Pop() {
  itemsLock_.Lock();
  platform::LockGuard guard(lock_);
  std::string line = std::move(lines_[static_cast<std::size_t>(readIndex_)]);
  lines_[static_cast<std::size_t>(readIndex_)].clear();
  if (++readIndex_ == capacity_) readIndex_ = 0;
  if (readIndex_ == writeIndex_) empty_ = true;
  // While the ring is empty itemsLock_ stays held until the next Put.
  if (!empty_ || !ITEMS_LOCK_HELD_WHILE_EMPTY) itemsLock_.Unlock();
  return line;
}

std::string QueueFullMessage(const std::string& line) {
  return "CQueue is full. Element \"" + line + "\" has not been stored.";
}

// CQueue: the ring of input lines between the input thread (the only
// producer) and the command loop (the only consumer).
//
// Locks: `lock_` guards every field; `itemsLock_` is held while the ring is
// empty and free while a line waits, so Pop can busy-wait on it. Pop takes
// itemsLock_ then lock_; nothing takes them in the other order (Put takes
// only lock_ and releases itemsLock_ inside it).
//
// Where both are operating-system mutexes (2.76), a lock must be released by
// the thread that took it, so itemsLock_ cannot be left held for the
// producer to release: it is taken for the length of a Pop only. Pop needs
// no signal there, as only the one consumer calls it and only once a line
// waits.
//
// A full ring never loses a line: Put waits for room. The interface may
// queue commands faster than a long command runs, and a dropped "usermove"
// or "new" would desynchronise the game for good.
#pragma once

#include <string>
#include <vector>

#include "core/release.h"

class CQueue {
 public:
  explicit CQueue(int capacity = QUEUE_CAPACITY);
  CQueue(const CQueue&) = delete;
  CQueue& operator=(const CQueue&) = delete;

  // Empties the ring (itemsLock_ held). Only while no other thread uses it.
  void Init();

  // Producer side. Put waits (1 ms sleeps) while the ring is full; each
  // time it finds no room it calls `whileFull` first when one is given, so
  // the caller can make the consumer drain the ring.
  //
  // `onStored`, when given, runs under the lock right after the line is
  // stored, so before the consumer can take the line: what it does happens
  // after anything the consumer did before it could see the line.
  using FullHook = void (*)();
  using StoredHook = void (*)();
  void Put(const std::string& line, FullHook whileFull = nullptr, StoredHook onStored = nullptr);
  // One attempt: false, and nothing stored, when the ring is full.
  bool TryPut(const std::string& line, StoredHook onStored = nullptr);

  // Consumer side. Get waits (1 ms sleeps) for a line and takes it; Pop
  // takes the oldest line and may be called only when one waits.
  std::string Get();
  std::string Pop();
  bool HasLine();
  // Whether a waiting line matches (the consumer asks before a search, so
  // that a stop line that came before the search began still ends it).
  bool HoldsLine(bool (*match)(const std::string&));

  int Capacity() const { return capacity_; }

 private:
  SharedStateLock lock_;
  int capacity_;
  int writeIndex_ = 0;
  int readIndex_ = 0;
  SharedStateLock itemsLock_;
  std::vector<std::string> lines_;
  // With writeIndex_ == readIndex_ the ring is empty when this is set and
  // full when it is clear, so every slot can be used.
  bool empty_ = true;
};

// The standard-error text of a line that a full ring could not take, from
// the time when a full ring dropped lines. Put no longer drops, so nothing
// prints it in normal operation; it is kept for a producer that must give
// a line up (TryPut failing with no way to wait).
std::string QueueFullMessage(const std::string& line);

extern CQueue g_commandQueue;

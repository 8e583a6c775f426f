/*
 * Tests CQueue, a fixed-capacity ring of text lines. Lines leave in the order they entered,
 * including after the read and write indexes wrap past the end. All n slots of a ring of capacity
 * n hold a line: TryPut refuses a line when the ring is full, while Put blocks until a consumer
 * frees a slot. Put takes an optional hook that runs while it waits for room and another that runs
 * once when the line is stored. HoldsLine runs a predicate over the waiting lines without taking
 * any of them.
 */
#include "driver/queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/clock.h"

namespace {

TEST(QueueTest, LinesComeOutInOrderAcrossTheWrap) {
  // With four slots and three lines per round, round one uses slots 0 to 2, round two uses slots
  // 3, 0 and 1, and round three uses slots 2, 3 and 0.
  CQueue queue(4);
  EXPECT_FALSE(queue.HasLine());
  // Three rounds of three lines move both indexes past the end of the ring.
  int next = 0;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 3; ++i) queue.Put("line " + std::to_string(next + i));
    EXPECT_TRUE(queue.HasLine());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(queue.Get(), "line " + std::to_string(next + i));
    EXPECT_FALSE(queue.HasLine());
    next += 3;
  }
}

TEST(QueueTest, EverySlotIsUsableAndAFullRingRefusesWithoutLosingLines) {
  CQueue queue(4);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(queue.TryPut(std::to_string(i)));
  // Four lines fill a ring of four, so the fifth is refused and the lines already stored stay as
  // they were.
  EXPECT_FALSE(queue.TryPut("4"));
  EXPECT_EQ(queue.Pop(), "0");
  EXPECT_TRUE(queue.TryPut("4"));
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(queue.Get(), std::to_string(i));
}

// The search asks whether a stop line waits; the scan must see every waiting
// line, a full ring and one wrapped past the end included, and nothing taken.
TEST(QueueTest, HoldsLineScansExactlyTheWaitingLines) {
  auto isStop = [](const std::string& line) { return line == "stop"; };
  CQueue queue(3);
  EXPECT_FALSE(queue.HoldsLine(isStop)) << "empty ring";
  queue.Put("stop");
  queue.Put("a");
  queue.Put("b");  // full
  EXPECT_TRUE(queue.HoldsLine(isStop));
  EXPECT_EQ(queue.Get(), "stop");
  EXPECT_FALSE(queue.HoldsLine(isStop)) << "a line already taken";
  queue.Put("stop");  // wraps to slot 0
  EXPECT_TRUE(queue.HoldsLine(isStop));
  EXPECT_EQ(queue.Get(), "a");
  EXPECT_EQ(queue.Get(), "b");
  EXPECT_TRUE(queue.HoldsLine(isStop));
  EXPECT_EQ(queue.Get(), "stop");
  EXPECT_FALSE(queue.HasLine());
}

TEST(QueueTest, PutWaitsForRoomInsteadOfDropping) {
  CQueue queue(2);
  queue.Put("a");
  queue.Put("b");
  std::atomic<bool> stored{false};
  std::thread producer([&] {
    queue.Put("c");
    stored = true;
  });
  // Fifty milliseconds give the producer time to reach its wait; the check that it has not stored
  // its line depends on that timing.
  platform::SleepMs(50);
  EXPECT_FALSE(stored.load()) << "a full ring must hold the producer back";
  EXPECT_EQ(queue.Get(), "a");
  producer.join();
  EXPECT_TRUE(stored.load());
  EXPECT_EQ(queue.Get(), "b");
  EXPECT_EQ(queue.Get(), "c");
}

std::atomic<int> g_fullHookCalls{0};
void CountFullHook() { ++g_fullHookCalls; }

TEST(QueueTest, PutCallsTheFullHookWhileItWaits) {
  CQueue queue(1);
  queue.Put("a");
  g_fullHookCalls = 0;
  std::thread producer([&] { queue.Put("b", CountFullHook); });
  while (g_fullHookCalls.load() == 0) platform::SleepMs(1);
  EXPECT_EQ(queue.Get(), "a");
  producer.join();
  EXPECT_EQ(queue.Get(), "b");
}

// The stored hook marks the moment the line is stored: not while the
// producer still waits for room, and once only.
std::atomic<int> g_storedHookCalls{0};
void CountStoredHook() { ++g_storedHookCalls; }

TEST(QueueTest, StoredHookRunsOnceWhenTheLineIsStored) {
  CQueue queue(1);
  g_storedHookCalls = 0;
  queue.Put("a");
  EXPECT_EQ(g_storedHookCalls.load(), 0) << "no hook given";
  std::thread producer([&] { queue.Put("b", nullptr, CountStoredHook); });
  platform::SleepMs(50);
  EXPECT_EQ(g_storedHookCalls.load(), 0) << "still waiting for room";
  EXPECT_EQ(queue.Get(), "a");
  producer.join();
  EXPECT_EQ(g_storedHookCalls.load(), 1);
  EXPECT_EQ(queue.Get(), "b");
  // The ring is empty after Get, so TryPut stores "c" and runs the hook (count 2). The && then
  // tries "d", which the full ring refuses without running the hook.
  EXPECT_FALSE(queue.TryPut("c", CountStoredHook) && queue.TryPut("d", CountStoredHook));
  EXPECT_EQ(g_storedHookCalls.load(), 2) << "only the line stored";
}

TEST(QueueTest, ManyLinesThroughASmallRingArriveCompleteAndInOrder) {
  CQueue queue(16);
  constexpr int kLines = 2000;
  std::thread producer([&] {
    for (int i = 0; i < kLines; ++i) queue.Put(std::to_string(i));
  });
  // Sixteen slots against 2000 lines make the producer block many times; ASSERT_EQ ends the loop
  // at the first mismatch.
  for (int i = 0; i < kLines; ++i) ASSERT_EQ(queue.Get(), std::to_string(i));
  producer.join();
}

TEST(QueueTest, ReleaseCapacityAndFullMessage) {
  EXPECT_EQ(g_commandQueue.Capacity(), QUEUE_CAPACITY);
  EXPECT_EQ(QueueFullMessage("ping 3"), "CQueue is full. Element \"ping 3\" has not been stored.");
}

}  // namespace

#include "driver/queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/clock.h"

namespace {

TEST(QueueTest, LinesComeOutInOrderAcrossTheWrap) {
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
  EXPECT_FALSE(queue.TryPut("4"));
  EXPECT_EQ(queue.Pop(), "0");
  EXPECT_TRUE(queue.TryPut("4"));
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(queue.Get(), std::to_string(i));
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

TEST(QueueTest, ManyLinesThroughASmallRingArriveCompleteAndInOrder) {
  CQueue queue(16);
  constexpr int kLines = 2000;
  std::thread producer([&] {
    for (int i = 0; i < kLines; ++i) queue.Put(std::to_string(i));
  });
  for (int i = 0; i < kLines; ++i) ASSERT_EQ(queue.Get(), std::to_string(i));
  producer.join();
}

TEST(QueueTest, ReleaseCapacityAndFullMessage) {
  EXPECT_EQ(g_commandQueue.Capacity(), QUEUE_CAPACITY);
  EXPECT_EQ(QueueFullMessage("ping 3"), "CQueue is full. Element \"ping 3\" has not been stored.");
}

}  // namespace

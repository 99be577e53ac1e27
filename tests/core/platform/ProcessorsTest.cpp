// The processors a process may use: its affinity, not the machine's count.
#include <thread>

#include <gtest/gtest.h>

#include "platform/Processors.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace {

TEST(Processors, AtLeastOneAndNoMoreThanTheMachineHas) {
  const std::size_t count = egressa::ProcessorsAvailable();
  EXPECT_GE(count, 1u);
  if (std::thread::hardware_concurrency() > 0) {
    EXPECT_LE(count, std::thread::hardware_concurrency());
  }
}

#if defined(__linux__)
// As under `taskset -c N`: a process held to one processor gets one. (The affinity belongs to the calling thread;
// it is put back afterwards.)
TEST(Processors, FollowTheAffinity) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  int first = 0;
  while (!CPU_ISSET(first, &saved)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(egressa::ProcessorsAvailable(), 1u);
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
  EXPECT_EQ(egressa::ProcessorsAvailable(), static_cast<std::size_t>(CPU_COUNT(&saved)));
}
#endif

}  // namespace

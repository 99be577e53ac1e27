// Work spread over threads: every index once, each thread's own local value, and failures that stop the rest.
#include <atomic>
#include <cstddef>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "NamedCases.h"
#include "platform/ParallelFor.h"

namespace {

struct Spread {
  const char* name;
  std::size_t count, threads;
};
void PrintTo(const Spread& c, std::ostream* os) { *os << c.name; }

class EveryIndexOnce : public testing::TestWithParam<Spread> {};

TEST_P(EveryIndexOnce, WhateverTheThreads) {
  const Spread c = GetParam();
  std::vector<std::atomic<int>> seen(c.count);
  egressa::ParallelFor(c.count, c.threads, [&](std::size_t i) { ++seen[i]; });
  for (std::size_t i = 0; i < c.count; ++i) ASSERT_EQ(seen[i].load(), 1) << "index " << i;
}

INSTANTIATE_TEST_SUITE_P(Ranges, EveryIndexOnce,
                         testing::Values(Spread{"none", 0, 4}, Spread{"one_on_many", 1, 8},
                                         Spread{"zero_threads_is_one", 100, 0}, Spread{"more_than_threads", 10000, 4},
                                         Spread{"more_threads_than_indices", 3, 16}),
                         testing_support::CaseName());

// Each thread makes one local value and hands it to every task it runs; no two threads share one. (A thread that
// starts when the others have taken every index makes its local and runs nothing.)
TEST(ParallelFor, EachThreadHasItsOwnLocal) {
  struct Local {
    std::thread::id owner = std::this_thread::get_id();
    std::size_t made = ++Made();
    static std::atomic<std::size_t>& Made() {
      static std::atomic<std::size_t> made{0};
      return made;
    }
  };
  std::mutex lock;
  std::set<std::size_t> locals;
  std::atomic<bool> foreign{false};
  egressa::ParallelForWith<Local>(2000, 4, [&](Local& local, std::size_t) {
    if (local.owner != std::this_thread::get_id()) foreign = true;
    std::lock_guard<std::mutex> hold(lock);
    locals.insert(local.made);
  });
  EXPECT_FALSE(foreign);
  EXPECT_GE(locals.size(), 1u);
  EXPECT_LE(locals.size(), Local::Made().load());
  EXPECT_LE(Local::Made().load(), 4u);
}

// A task that throws: the exception reaches the caller, and the indices not yet handed out are never run.
TEST(ParallelFor, AFailureStopsTheRestAndReachesTheCaller) {
  std::atomic<std::size_t> ran{0};
  EXPECT_THROW(egressa::ParallelFor(1000000, 4,
                                    [&](std::size_t i) {
                                      ++ran;
                                      if (i == 10) throw std::runtime_error("index 10");
                                    }),
               std::runtime_error);
  EXPECT_LT(ran.load(), 1000000u);
  // A local that cannot be made fails the same way.
  struct Refused {
    Refused() { throw std::invalid_argument("no local"); }
  };
  EXPECT_THROW(egressa::ParallelForWith<Refused>(10, 2, [](Refused&, std::size_t) {}), std::invalid_argument);
}

}  // namespace

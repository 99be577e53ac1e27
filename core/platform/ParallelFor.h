// Parallel for: one task run for every index of a range, spread over a few threads, the calling one among them.
//
// ParallelFor(count, threads, task) calls task(i) once for every i below `count`; ParallelForWith<Local>(count,
// threads, task, args...) calls task(local, i), where `local` is a Local made from `args` on each thread for its
// own use (a library context, a scratch buffer) and handed to every task that thread runs. Up to `threads` threads take
// part (never more than there are indices; 0 counts as 1), each taking the next index when it is done with one. Callers
// keep what each index gives in a slot of its own, so the result depends neither on which thread took which index nor
// on how many threads there were (ProcessorsAvailable() in Processors.h says how many are worth starting).
//
// Contract: returns when every task has ended. A thread the system cannot start leaves its share to the others
// (the calling thread always takes part). An exception thrown by a task (or by Local's constructor) stops the
// handing out of indices, tasks under way on other threads finish, and the exception of the lowest-numbered
// thread that threw is thrown again here. Nothing is shared between tasks but what they capture.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>

namespace egressa {

namespace parallel_detail {
// Runs work(thread) once for each thread number below `threads`, thread 0 on the calling thread and each other on a
// thread of its own (a number whose thread cannot be started is not run); waits for all of them and throws again
// the exception of the lowest-numbered one that threw.
void OnThreads(std::size_t threads, const std::function<void(std::size_t thread)>& work);
}  // namespace parallel_detail

template <typename Local, typename Task, typename... LocalArgs>
void ParallelForWith(std::size_t count, std::size_t threads, const Task& task, const LocalArgs&... localArgs) {
  if (count == 0) return;
  std::atomic<std::size_t> next{0};
  parallel_detail::OnThreads(std::clamp<std::size_t>(threads, 1, count), [&](std::size_t) {
    try {
      Local local(localArgs...);
      for (std::size_t i = next++; i < count; i = next++) task(local, i);
    } catch (...) {
      next = count;  // the other threads take no further index
      throw;
    }
  });
}

template <typename Task>
void ParallelFor(std::size_t count, std::size_t threads, const Task& task) {
  struct None {};
  ParallelForWith<None>(count, threads, [&](None&, std::size_t i) { task(i); });
}

}  // namespace egressa

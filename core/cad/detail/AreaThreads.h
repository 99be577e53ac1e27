// Area threads (internal to egressa_cad): how the work of one area call is spread over threads, each with a GEOS
// context of its own.
//
// Contract: ForEachIndex(cancel, count, points, task) calls task(geos, i) for every i below `count`
// (ParallelFor.h), on one thread when the work holds fewer than kThreadedPoints points in all, else on one thread
// per processor the process may use, at most four. Each thread's context answers to `cancel` (detail/Geos.h), and
// no task starts once it is set: the call throws Cancelled. Callers keep what each index gives in a slot of its own, so
// the result does not depend on the threads. A geometry made with a thread's context and kept past the call is owned by
// the caller's context (Geos::Own): a thread's context ends with the call.
#pragma once

#include <algorithm>
#include <cstddef>

#include "cad/detail/Geos.h"
#include "platform/ParallelFor.h"
#include "platform/Processors.h"

namespace egressa::cad {

// Below this many points in all, the work of a call is done on the calling thread: starting threads would cost
// more than it saves (and small drawings, such as the fuzzer's, would start thousands of them).
constexpr std::size_t kThreadedPoints = 4096;

inline std::size_t AreaThreads(std::size_t points) {
  return points < kThreadedPoints ? 1 : std::clamp<std::size_t>(ProcessorsAvailable(), 1, 4);
}

template <typename Task>
void ForEachIndex(const std::atomic<bool>* cancel, std::size_t count, std::size_t points, const Task& task) {
  ParallelForWith<Geos>(
      count, AreaThreads(points),
      [&](Geos& geos, std::size_t i) {
        geos.CheckCancel();
        task(geos, i);
      },
      cancel);
  CheckCancel(cancel);
}

}  // namespace egressa::cad

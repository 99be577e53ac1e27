// Processors: how many processors this process may run on, for work spread over threads.
//
// That is the process's affinity (taskset, a container's CPU set, Windows' process affinity mask) where the
// system has one, not the machine's count: more threads than processors only take turns. Never below 1.
#pragma once

#include <cstddef>

namespace egressa {

std::size_t ProcessorsAvailable();

}  // namespace egressa

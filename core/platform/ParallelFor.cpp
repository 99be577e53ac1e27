/*
 * Runs one piece of work on several threads: numbers 1 and up get threads of their own, number 0
 * the calling one. All are joined before a stored exception is thrown again, so `work` and the
 * slots outlive every thread.
 */
#include "platform/ParallelFor.h"

#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace egressa::parallel_detail {

void OnThreads(std::size_t threads, const std::function<void(std::size_t thread)>& work) {
  std::vector<std::exception_ptr> failed(std::max<std::size_t>(threads, 1));
  auto run = [&](std::size_t thread) {
    try {
      work(thread);
    } catch (...) {
      // An exception leaving a std::thread's function would terminate the program; each thread
      // writes only its own slot.
      failed[thread] = std::current_exception();
    }
  };
  std::vector<std::thread> started;
  started.reserve(failed.size());
  for (std::size_t t = 1; t < threads; ++t) {
    try {
      started.emplace_back(run, t);
    } catch (const std::system_error&) {
      break;  // fewer threads: the ones running, the calling one included, take the rest
    }
  }
  run(0);
  for (std::thread& t : started) t.join();
  for (const std::exception_ptr& e : failed) {
    if (e) std::rethrow_exception(e);
  }
}

}  // namespace egressa::parallel_detail

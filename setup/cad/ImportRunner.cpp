/*
 * Runs ImportDrawing on one worker thread fed through a single slot: a request overwrites the
 * slot, the worker empties it and then imports, and m_stop ends the loop. m_mutex guards the slot
 * and both flags, while the import itself runs outside the lock.
 */
#include "cad/ImportRunner.h"

namespace egressa::cad {

ImportRunner::ImportRunner(std::shared_ptr<const std::string> bytes, Done done)
    : m_bytes(std::move(bytes)), m_done(std::move(done)), m_thread([this] { Run(); }) {}

ImportRunner::~ImportRunner() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
    m_pending.reset();
  }
  m_wake.notify_all();
  m_thread.join();
}

void ImportRunner::Request(std::uint64_t generation, ImportOptions options) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending.emplace(generation, std::move(options));
  }
  m_wake.notify_all();
}

bool ImportRunner::Busy() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_running || m_pending.has_value();
}

void ImportRunner::Run() {
  for (;;) {
    std::pair<std::uint64_t, ImportOptions> job;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_wake.wait(lock, [this] { return m_stop || m_pending.has_value(); });
      if (m_stop) return;
      job = std::move(*m_pending);
      // A moved-from optional still holds a value, so without the reset the worker would import
      // the same request again.
      m_pending.reset();
      m_running = true;
    }
    ImportResult result = ImportDrawing(*m_bytes, job.second);
    // Called under the lock, so that once the destructor has taken it nobody is called back.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = false;
    if (m_stop) return;
    m_done(job.first, std::move(result));
  }
}

}  // namespace egressa::cad

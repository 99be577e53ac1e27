// The import runner: one thread per page, the newest request imported, the one under way cancelled.
#include "editing/ImportRunner.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace egressa::cad {

namespace {

// The runners' threads still running, for WaitForAll. Never destroyed, so a thread that ends while the program
// ends still finds it.
struct Threads {
  std::mutex mutex;
  std::condition_variable ended;
  int running = 0;
};
Threads& LiveThreads() {
  static Threads* threads = new Threads;
  return *threads;
}

}  // namespace

struct ImportRunner::Shared {
  std::shared_ptr<const std::string> bytes;
  Done done;
  Importer import;
  std::mutex mutex;
  std::condition_variable wake;
  std::optional<std::pair<std::uint64_t, ImportOptions>> pending;
  bool running = false;
  bool stop = false;
  // Raised to stop the import under way; lowered (under the lock) before each import starts.
  std::atomic<bool> cancel{false};
};

ImportResult ImportRunner::Import(std::string_view bytes, const ImportOptions& options,
                                  const std::atomic<bool>& cancel) {
  ImportOptions cancellable = options;
  cancellable.cancel = &cancel;
  return ImportDrawing(bytes, cancellable);
}

ImportRunner::ImportRunner(std::shared_ptr<const std::string> bytes, Done done, Importer import)
    : m_shared(std::make_shared<Shared>()) {
  m_shared->bytes = std::move(bytes);
  m_shared->done = std::move(done);
  m_shared->import = std::move(import);
  {
    std::lock_guard<std::mutex> lock(LiveThreads().mutex);
    ++LiveThreads().running;
  }
  std::thread(Run, m_shared).detach();
}

ImportRunner::~ImportRunner() {
  {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->stop = true;
    m_shared->pending.reset();
    m_shared->cancel = true;
  }
  m_shared->wake.notify_all();
}

void ImportRunner::Request(std::uint64_t generation, ImportOptions options) {
  {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->pending.emplace(generation, std::move(options));
    if (m_shared->running) m_shared->cancel = true;  // its result would be for options no longer shown
  }
  m_shared->wake.notify_all();
}

bool ImportRunner::Busy() const {
  std::lock_guard<std::mutex> lock(m_shared->mutex);
  return m_shared->running || m_shared->pending.has_value();
}

void ImportRunner::WaitForAll() {
  Threads& threads = LiveThreads();
  std::unique_lock<std::mutex> lock(threads.mutex);
  threads.ended.wait(lock, [&] { return threads.running == 0; });
}

bool ImportRunner::WaitForAll(std::chrono::milliseconds limit) {
  Threads& threads = LiveThreads();
  std::unique_lock<std::mutex> lock(threads.mutex);
  return threads.ended.wait_for(lock, limit, [&] { return threads.running == 0; });
}

void ImportRunner::Run(std::shared_ptr<Shared> owned) {
  struct Ending {
    ~Ending() {
      Threads& threads = LiveThreads();
      std::lock_guard<std::mutex> lock(threads.mutex);
      --threads.running;
      threads.ended.notify_all();
    }
  } ending;
  // The shared state goes before the thread counts as ended: locals go in the reverse order of their making.
  const std::shared_ptr<Shared> shared = std::move(owned);
  for (;;) {
    std::pair<std::uint64_t, ImportOptions> job;
    {
      std::unique_lock<std::mutex> lock(shared->mutex);
      shared->wake.wait(lock, [&] { return shared->stop || shared->pending.has_value(); });
      if (shared->stop) return;
      job = std::move(*shared->pending);
      shared->pending.reset();
      shared->running = true;
      shared->cancel = false;
    }
    ImportResult result = shared->import(*shared->bytes, job.second, shared->cancel);
    // Called under the lock, so that once the destructor has taken it nobody is called back.
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->running = false;
    if (shared->stop) return;
    if (shared->cancel) continue;  // overtaken by a newer request, which is pending
    shared->done(job.first, std::move(result));
  }
}

}  // namespace egressa::cad

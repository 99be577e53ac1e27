// Import runner: imports a drawing on a thread of its own, so that a window stays responsive while a large
// drawing is imported (seconds for one of 100,000 entities).
//
// Request() hands over the options for one generation of a page (cad/DrawingImportPage.h). The thread imports
// only the newest request: requests made while an import is under way replace one another, and the next import
// starts with the last of them once the current one has ended (an import cannot be stopped halfway). Each
// import ends with `done(generation, result)`, called on the runner's thread; the caller hands the result over
// to its own thread (a window: its event queue) and drops results of older generations.
//
// Contract: no exceptions leave the thread (ImportDrawing throws none). `done` is called with the runner's lock
// held: it must hand the result over and return, never call the runner. Once the destructor has begun, `done` is
// not called again; it drops the requests not started and waits for the import under way, if any.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "cad/CadImport.h"

namespace egressa::cad {

class ImportRunner {
 public:
  using Done = std::function<void(std::uint64_t generation, ImportResult result)>;

  ImportRunner(std::shared_ptr<const std::string> bytes, Done done);
  ~ImportRunner();
  ImportRunner(const ImportRunner&) = delete;
  ImportRunner& operator=(const ImportRunner&) = delete;

  void Request(std::uint64_t generation, ImportOptions options);
  // An import is under way or waiting.
  bool Busy() const;

 private:
  void Run();

  std::shared_ptr<const std::string> m_bytes;
  Done m_done;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::optional<std::pair<std::uint64_t, ImportOptions>> m_pending;
  bool m_running = false;
  bool m_stop = false;
  std::thread m_thread;  // last: started once everything it uses is made
};

}  // namespace egressa::cad

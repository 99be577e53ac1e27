// Import runner: imports a drawing on a thread of its own, so that a window stays responsive while a large
// drawing is imported (seconds for one of 100,000 entities), and stops an import nobody wants any more.
//
// Request() hands over the options for one generation of a page (editing/DrawingImportPage.h). The thread imports
// only the newest request: a request made while an import is under way cancels that import (its result would be
// for options no longer shown) and replaces any request not started; the thread then starts the newest. Each
// import that runs to its end ends with `done(generation, result)`, called on the runner's thread; the caller hands
// the result over to its own thread (a window: its event queue) and drops results of older generations. A
// cancelled import calls nobody back.
//
// Cancelling: each import is given a flag (`cancel`) that the runner raises to stop it; the import looks at it
// between its steps and in its long loops and gives up within 100 ms (ImportDrawing's cancellation input). The
// destructor raises it too and does not wait (closing a page never freezes it): it drops the requests not started,
// and once it has returned `done` is never called again; the thread ends by itself as soon as its import has
// stopped, keeping the drawing's bytes until then.
//
// Contract: no exceptions leave the thread (ImportDrawing throws none). `done` is called with the runner's lock
// held: it must hand the result over and return, never call the runner. A program waits for the runners' threads
// with WaitForAll() before it ends, and may bound the wait: an import that does not look at its flag (a stand-in,
// a step that cannot be interrupted) would otherwise keep the program from ending.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "cad/CadImport.h"

namespace egressa::cad {

class ImportRunner {
 public:
  using Done = std::function<void(std::uint64_t generation, ImportResult result)>;
  // What an import is: Import (ImportDrawing with `cancel` as its cancellation input), or a test's stand-in.
  using Importer = std::function<ImportResult(std::string_view bytes, const ImportOptions& options,
                                              const std::atomic<bool>& cancel)>;
  static ImportResult Import(std::string_view bytes, const ImportOptions& options, const std::atomic<bool>& cancel);

  ImportRunner(std::shared_ptr<const std::string> bytes, Done done, Importer import = Import);
  ~ImportRunner();
  ImportRunner(const ImportRunner&) = delete;
  ImportRunner& operator=(const ImportRunner&) = delete;

  void Request(std::uint64_t generation, ImportOptions options);
  // An import is under way or waiting.
  bool Busy() const;

  // Waits until every runner's thread has ended, those of runners already gone included: for a program about
  // to end, whose static objects (the geometry library's among them) must outlive every import. The second form
  // waits at most `limit` and says whether they all ended; a program that must end all the same ends without
  // destroying its static objects then.
  static void WaitForAll();
  static bool WaitForAll(std::chrono::milliseconds limit);

 private:
  struct Shared;  // what the thread and the runner share; the thread keeps it after the runner is gone
  static void Run(std::shared_ptr<Shared> owned);

  std::shared_ptr<Shared> m_shared;
};

}  // namespace egressa::cad

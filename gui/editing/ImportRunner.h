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
// held: it must hand the result over and return, never call the runner. The destructor does not wait for an
// import under way (closing a page never freezes it): it drops the requests not started, and once it has
// returned `done` is never called again; the thread ends by itself when its import does, keeping the drawing's
// bytes until then. A program waits for such threads with WaitForAll() before it ends.
#pragma once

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
  // What an import is: ImportDrawing, or a test's stand-in.
  using Importer = std::function<ImportResult(std::string_view bytes, const ImportOptions& options)>;

  ImportRunner(std::shared_ptr<const std::string> bytes, Done done, Importer import = ImportDrawing);
  ~ImportRunner();
  ImportRunner(const ImportRunner&) = delete;
  ImportRunner& operator=(const ImportRunner&) = delete;

  void Request(std::uint64_t generation, ImportOptions options);
  // An import is under way or waiting.
  bool Busy() const;

  // Waits until every runner's thread has ended, those of runners already gone included: for a program about
  // to end, whose static objects (the geometry library's among them) must outlive every import.
  static void WaitForAll();

 private:
  struct Shared;  // what the thread and the runner share; the thread keeps it after the runner is gone
  static void Run(std::shared_ptr<Shared> owned);

  std::shared_ptr<Shared> m_shared;
};

}  // namespace egressa::cad

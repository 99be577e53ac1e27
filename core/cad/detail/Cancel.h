// Cancellation (internal to egressa_cad): how the import's stages stop when the caller's flag is set.
//
// Every long loop of a stage calls CheckCancel(), which throws Cancelled once the flag is set; each stage's entry
// point catches it and returns a failure, and the import then reports that it was cancelled (CadImport.h). GEOS's
// own long operations are stopped through its interrupt check (detail/Geos.h). The flag is read relaxed: a
// cancelled stage stops at its next check, and results made before are thrown away.
#pragma once

#include <atomic>
#include <exception>

namespace egressa::cad {

class Cancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "the import was cancelled"; }
};

inline bool CancelRequested(const std::atomic<bool>* cancel) {
  return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

inline void CheckCancel(const std::atomic<bool>* cancel) {
  if (CancelRequested(cancel)) throw Cancelled();
}

}  // namespace egressa::cad

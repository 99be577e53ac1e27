// Huge-page advice for the floor readers' large buffers (the vertices, the file's bytes when the whole file is
// needed): tens of megabytes are then faulted in tens of steps instead of thousands, which is most of a large
// floor's system time. Only advice: nothing changes where the system does not support it.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace egressa {

// Advises huge pages for the whole 2 MiB pages inside [data, data + bytes); call it before the memory is touched.
inline void AdviseHugePages(const void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace egressa

// Removing temporary files when a POSIX program is interrupted: a fixed table of (directory
// descriptor, name) that the signal handler walks with unlinkat, both async-signal-safe.
#include "platform/Interrupts.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <initializer_list>

namespace egressa {

namespace {

struct Slot {
  std::atomic<int> directory{-1};  // -1: free; set last, after the name
  char name[256];
};

Slot g_slots[interrupts::kSlots];

void OnInterrupt(int signal) {
  for (Slot& slot : g_slots) {
    const int directory = slot.directory.load(std::memory_order_acquire);
    if (directory >= 0) ::unlinkat(directory, slot.name, 0);
  }
  // End as the signal would have ended the program: its default action, raised again.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  ::raise(signal);
}

}  // namespace

namespace interrupts {

int Register(int directory, const char* name) {
  const std::size_t length = std::strlen(name);
  if (length >= sizeof g_slots[0].name) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (g_slots[i].directory.load(std::memory_order_relaxed) != -1) continue;
    std::memcpy(g_slots[i].name, name, length + 1);
    g_slots[i].directory.store(directory, std::memory_order_release);
    return i;
  }
  return -1;
}

void Unregister(int slot) {
  if (slot >= 0 && slot < kSlots) g_slots[slot].directory.store(-1, std::memory_order_release);
}

}  // namespace interrupts

void RemoveTemporariesOnInterrupt() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace egressa

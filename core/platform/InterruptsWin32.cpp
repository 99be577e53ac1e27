// Removing temporary files when a Windows console program is interrupted: the console's control
// handler (which runs on a thread of its own) marks every temporary file on the list for deletion
// through the handle held, so it goes when the process ends and its handles close.
#include "platform/Interrupts.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <atomic>

namespace egressa {

namespace {

std::atomic<HANDLE> g_slots[interrupts::kSlots];

BOOL WINAPI OnControl(DWORD) {
  for (std::atomic<HANDLE>& slot : g_slots) {
    const HANDLE handle = slot.load();
    if (handle == nullptr) continue;
    FILE_DISPOSITION_INFO dispose{};
    dispose.DeleteFile = TRUE;
    SetFileInformationByHandle(handle, FileDispositionInfo, &dispose, sizeof dispose);
  }
  return FALSE;  // the default handler ends the process as the event would
}

}  // namespace

namespace interrupts {

int Register(void* handle) {
  for (int i = 0; i < kSlots; ++i) {
    HANDLE expected = nullptr;
    if (g_slots[i].compare_exchange_strong(expected, static_cast<HANDLE>(handle))) return i;
  }
  return -1;
}

void Unregister(int slot) {
  if (slot >= 0 && slot < kSlots) g_slots[slot].store(nullptr);
}

}  // namespace interrupts

void RemoveTemporariesOnInterrupt() { SetConsoleCtrlHandler(OnControl, TRUE); }

}  // namespace egressa

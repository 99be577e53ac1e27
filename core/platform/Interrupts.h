// Interrupted programs leave no temporary files behind.
//
// While a file written through the seam (FileSystem::OpenForWriting) is open, its temporary file
// is on a list; RemoveTemporariesOnInterrupt installs handlers that, when the program is
// interrupted (SIGINT, SIGTERM or SIGHUP on POSIX; Ctrl+C, Ctrl+Break, closing the console or
// logging off on Windows), remove every temporary file on that list and then let the program end
// the way the interruption would have ended it (the signal's own status; on Windows the console
// event's). Files put in place already stay. The handlers only unlink (or, on Windows, mark for
// deletion through the handle held) and never allocate. For egressa-batch and Strander; the
// dialog handles its own window events.
#pragma once

namespace egressa {

void RemoveTemporariesOnInterrupt();

namespace interrupts {

// The list itself, for the file-system implementations: a slot per open temporary file, at most
// kSlots at once (beyond that a file is simply not on the list). Register returns the slot, or -1.
constexpr int kSlots = 64;
#ifdef _WIN32
int Register(void* handle);
#else
int Register(int directory, const char* name);
#endif
void Unregister(int slot);

}  // namespace interrupts

}  // namespace egressa

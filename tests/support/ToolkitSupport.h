// The toolkit for the suites that open windows: one application object started for the whole
// executable (on the X display; a test environment that fails cleanly when there is none), with
// an active event loop, a pump that hands pending events to the windows, and waits for what a test
// needs to have happened (an event, quiet windows) that sync with the display instead of sleeping a
// fixed time, so a loaded machine makes them slower, never wrong. A suite whose windows
// must keep the keyboard focus asks for a display of its own (POSIX): the toolkit then starts on a
// private Xvfb (PrivateDisplay.h), which no test running beside it can draw a window on.
#pragma once

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/utils.h>

#if defined(__WXGTK__) && !defined(_WIN32)
// Xlib's round trip, declared here: its header's macros (None, Status, Bool, ...) would reach every test.
extern "C" int XSync(struct _XDisplay* display, int discard);
#endif

#ifndef _WIN32
#include "PrivateDisplay.h"
#endif

namespace testing_support {

class ToolkitEnvironment : public ::testing::Environment {
 public:
  enum class Display { kShared, kOwn };
  // `program` is the name the toolkit is given as the program's.
  explicit ToolkitEnvironment(std::string program, Display display = Display::kShared)
      : m_program(std::move(program)), m_display(display) {}
  void SetUp() override {
#ifndef _WIN32
    if (m_display == Display::kOwn) {
      m_own = std::make_unique<PrivateDisplay>();
      ASSERT_FALSE(m_own->Name().empty()) << "Xvfb did not start";
      ::setenv("DISPLAY", m_own->Name().c_str(), 1);
    }
#endif
    // The toolkit may keep the arguments: they live as long as the environment.
    m_argv[0] = m_program.data();
    wxApp::SetInstance(new wxApp());
    ASSERT_TRUE(wxEntryStart(m_argc, m_argv)) << "no X display";
    m_started = true;
    ASSERT_TRUE(wxTheApp->CallOnInit());
    m_loop = new wxEventLoop();
    wxEventLoopBase::SetActive(m_loop);
  }
  void TearDown() override {
    if (m_started) {
      wxEventLoopBase::SetActive(nullptr);
      delete m_loop;
      wxTheApp->OnExit();
      wxEntryCleanup();
    }
#ifndef _WIN32
    m_own.reset();
#endif
  }

 private:
  std::string m_program;
  Display m_display;
#ifndef _WIN32
  std::unique_ptr<PrivateDisplay> m_own;
#endif
  int m_argc = 1;
  char* m_argv[2] = {nullptr, nullptr};
  wxEventLoop* m_loop = nullptr;
  bool m_started = false;
};

// Handles every pending event, then keeps doing so for `milliseconds`.
inline void Pump(int milliseconds = 0) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  do {
    wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_ALL);
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < end);
}

// A round trip to the X server: once it returns, the server has handled every request the windows made
// (mapping, moving, drawing) and sent every event it has for them (exposures, sizes, focus), so a pump that
// follows hands them to the windows however slowly a loaded machine ran the server. On Windows the system
// queues those messages itself: nothing to do.
inline void SyncDisplay() {
#if defined(__WXGTK__) && !defined(_WIN32)
  const wxDisplayInfo display = wxGetDisplayInfo();
  if (display.type == wxDisplayX11 && display.dpy != nullptr) XSync(static_cast<_XDisplay*>(display.dpy), 0);
#endif
}

// How long a test waits at most for an event it needs: far more than the event ever takes, for on a loaded
// machine (parallel builds, other suites) it comes late; a test that passes waits only until it came.
constexpr std::chrono::seconds kEventBound{60};

// One round of the event loop: a round trip to the display, every event pending, a frame's time for the
// toolkit's timers (the paint and layout of a frame run on one), and the events of that.
inline void PumpRound() {
  SyncDisplay();
  Pump();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  Pump();
}

// Handles events until `done` holds; false when `bound` passed first.
template <typename Done>
bool PumpUntil(Done&& done, std::chrono::milliseconds bound = kEventBound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    PumpRound();
  }
  return true;
}

// Handles events until the windows are quiet: every request made has been handled by the display, and
// what it sent back, and what that set off, has been handled (a shown window has its size and its first
// paint, a wrapped text its height, a window destroyed is gone). A few rounds in a row, each with its round
// trip, whatever time a loaded machine takes for them.
inline void Drain(int rounds = 3) {
  for (int i = 0; i < rounds; ++i) PumpRound();
}

// Handles events until `count` (of what the test watches, e.g. paints) stays the same for `quietRounds`
// rounds in a row, each with a round trip to the display; false when it still changes after `bound`.
template <typename Count>
bool Settle(Count&& count, int quietRounds = 10, std::chrono::milliseconds bound = kEventBound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  auto last = count();
  for (int quiet = 0; quiet < quietRounds;) {
    if (std::chrono::steady_clock::now() > end) return false;
    PumpRound();
    const auto now = count();
    quiet = now == last ? quiet + 1 : 0;
    last = now;
  }
  return true;
}

}  // namespace testing_support

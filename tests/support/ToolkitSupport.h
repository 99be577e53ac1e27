// The toolkit for the suites that open windows: one application object started for the whole
// executable (on the X display; a test environment that fails cleanly when there is none), with
// an active event loop, and a pump that hands pending events to the windows. A suite whose windows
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

}  // namespace testing_support

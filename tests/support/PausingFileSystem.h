// A file system for tests that pauses a run between two of its files: just before the file at
// `at` is opened for writing (OpenForWriting or OpenOutput), it runs `meanwhile` once (what another process does while
// the run waits: delete the lock file, start a second run), then goes on as the wrapped file system does. Opener()
// opens such file systems at any folder, all sharing the one action.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "ForwardingFileSystem.h"

namespace egressa {

class PausingFileSystem : public ForwardingFileSystem {
 public:
  struct Pause {
    std::string at;                   // the path, as the code under test names it
    std::function<void()> meanwhile;  // run once, then dropped
  };

  PausingFileSystem(std::unique_ptr<FileSystem> inner, std::shared_ptr<Pause> pause)
      : ForwardingFileSystem(std::move(inner)), m_pause(std::move(pause)) {}

  static FileSystemOpener Opener(std::shared_ptr<Pause> pause) {
    return WrappingOpener([pause](std::unique_ptr<FileSystem> real) -> std::unique_ptr<FileSystem> {
      return std::make_unique<PausingFileSystem>(std::move(real), pause);
    });
  }

  std::error_code OpenForWriting(const std::string& path, std::uint32_t permissions,
                                 std::unique_ptr<WritableFile>* file) override {
    PauseAt(path);
    return ForwardingFileSystem::OpenForWriting(path, permissions, file);
  }
  std::error_code OpenOutput(const std::string& path, const OutputOptions& options,
                             std::unique_ptr<WritableFile>* file) override {
    PauseAt(path);
    return ForwardingFileSystem::OpenOutput(path, options, file);
  }

 private:
  void PauseAt(const std::string& path) {
    if (path == m_pause->at && m_pause->meanwhile) std::exchange(m_pause->meanwhile, nullptr)();
  }

  std::shared_ptr<Pause> m_pause;
};

}  // namespace egressa

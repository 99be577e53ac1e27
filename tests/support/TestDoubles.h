// Test doubles shared by the dialog's tests: a simulator launcher that records its starts
// instead of starting anything, and a file system that refuses to create chosen paths.
#pragma once

#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "ForwardingFileSystem.h"
#include "scenario/SimulatorLauncher.h"

namespace egressa {

class RecordingLauncher : public SimulatorLauncher {
 public:
  Failure Start(const std::string& workDir) override {
    starts.push_back(workDir);
    return result;
  }
  Failure result;  // none: started
  std::vector<std::string> starts;
};

// The real file system, except that creating a directory or a file whose path contains
// `refuse` fails with "Permission denied". An empty `refuse` refuses nothing. Opener() opens such
// file systems at any folder, refusing what this one's `refuse` says at the time.
class RefusingFileSystem : public ForwardingFileSystem {
 public:
  explicit RefusingFileSystem(std::unique_ptr<FileSystem> inner, std::shared_ptr<std::string> refuse = nullptr)
      : ForwardingFileSystem(std::move(inner)), m_refuse(refuse ? refuse : std::make_shared<std::string>()) {}

  static FileSystemOpener Opener(std::shared_ptr<std::string> refuse) {
    return WrappingOpener([refuse](std::unique_ptr<FileSystem> real) -> std::unique_ptr<FileSystem> {
      return std::make_unique<RefusingFileSystem>(std::move(real), refuse);
    });
  }

  std::error_code CreateDirectory(const std::string& path) override {
    if (Refuses(path)) return std::make_error_code(std::errc::permission_denied);
    return ForwardingFileSystem::CreateDirectory(path);
  }
  std::error_code OpenForWriting(const std::string& path, std::uint32_t permissions,
                                 std::unique_ptr<WritableFile>* file) override {
    if (Refuses(path)) return std::make_error_code(std::errc::permission_denied);
    return ForwardingFileSystem::OpenForWriting(path, permissions, file);
  }
  std::error_code OpenOutput(const std::string& path, const OutputOptions& options,
                             std::unique_ptr<WritableFile>* file) override {
    if (Refuses(path)) return std::make_error_code(std::errc::permission_denied);
    return ForwardingFileSystem::OpenOutput(path, options, file);
  }

  void Refuse(std::string part) { *m_refuse = std::move(part); }

 private:
  bool Refuses(const std::string& path) const {
    return !m_refuse->empty() && path.find(*m_refuse) != std::string::npos;
  }

  std::shared_ptr<std::string> m_refuse;
};

}  // namespace egressa

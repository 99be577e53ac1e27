// A FileSystem for tests that passes every call to another one (a ForwardingFileSystem), logs
// it, and makes the n-th call (counting from 1) fail with a chosen error instead. Failed calls change nothing
// on disk, except a failed Close, which still releases the file (and so drops the new file).
// File systems opened through Opener() share one plan: one count and one log over every folder the
// code under test opens.
#pragma once

#include <cerrno>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "ForwardingFileSystem.h"

namespace egressa {

struct FaultPlan {
  struct Operation {
    std::string kind;  // "lock", "mkdir", "open-write", "open-read", "examine", "append", "close", "read"
    std::string path;
  };
  int failAt = 0;  // the call that fails, counting from 1; 0: none
  std::error_code error = std::error_code(EIO, std::generic_category());
  std::vector<Operation> log;
};

class FaultyFileSystem : public ForwardingFileSystem {
 public:
  using Operation = FaultPlan::Operation;

  FaultyFileSystem(std::unique_ptr<FileSystem> inner, std::shared_ptr<FaultPlan> plan)
      : ForwardingFileSystem(std::move(inner)), m_plan(std::move(plan)) {}
  // The process's file system at `root`, with a plan of its own.
  explicit FaultyFileSystem(const std::string& root, int failAt = 0,
                            std::error_code error = std::error_code(EIO, std::generic_category()))
      : ForwardingFileSystem(RealFileSystemAt(root)), m_plan(std::make_shared<FaultPlan>()) {
    m_plan->failAt = failAt;
    m_plan->error = error;
  }

  const std::vector<Operation>& Log() const { return m_plan->log; }
  // Opens file systems at any folder that share this one's plan and log.
  FileSystemOpener Opener() const {
    std::shared_ptr<FaultPlan> plan = m_plan;
    return WrappingOpener([plan](std::unique_ptr<FileSystem> real) -> std::unique_ptr<FileSystem> {
      return std::make_unique<FaultyFileSystem>(std::move(real), plan);
    });
  }

  std::error_code Examine(const std::string& path, EntryInfo* info) override {
    *info = EntryInfo{};
    if (Fails("examine", path)) return m_plan->error;
    return ForwardingFileSystem::Examine(path, info);
  }
  std::error_code LockRun(const std::string& name, std::unique_ptr<RunLock>* lock) override {
    lock->reset();
    if (Fails("lock", name)) return m_plan->error;
    return ForwardingFileSystem::LockRun(name, lock);
  }
  std::error_code CreateDirectory(const std::string& path) override {
    if (Fails("mkdir", path)) return m_plan->error;
    return ForwardingFileSystem::CreateDirectory(path);
  }
  std::error_code OpenForWriting(const std::string& path, std::uint32_t permissions,
                                 std::unique_ptr<WritableFile>* file) override {
    file->reset();
    if (Fails("open-write", path)) return m_plan->error;
    std::unique_ptr<WritableFile> inner;
    if (std::error_code error = ForwardingFileSystem::OpenForWriting(path, permissions, &inner)) return error;
    *file = std::make_unique<Writable>(*this, path, std::move(inner));
    return {};
  }
  // Counted and logged as OpenForWriting is: either is the one opening of a file to write.
  std::error_code OpenOutput(const std::string& path, const OutputOptions& options,
                             std::unique_ptr<WritableFile>* file) override {
    file->reset();
    if (Fails("open-write", path)) return m_plan->error;
    std::unique_ptr<WritableFile> inner;
    if (std::error_code error = ForwardingFileSystem::OpenOutput(path, options, &inner)) return error;
    *file = std::make_unique<Writable>(*this, path, std::move(inner));
    return {};
  }
  std::error_code OpenForReading(const std::string& path, std::unique_ptr<ReadableFile>* file,
                                 LinkPolicy links = LinkPolicy::kFollow) override {
    file->reset();
    if (Fails("open-read", path)) return m_plan->error;
    std::unique_ptr<ReadableFile> inner;
    if (std::error_code error = ForwardingFileSystem::OpenForReading(path, &inner, links)) return error;
    *file = std::make_unique<Readable>(*this, path, std::move(inner));
    return {};
  }

 private:
  bool Fails(const char* kind, const std::string& path) {
    m_plan->log.push_back({kind, path});
    return static_cast<int>(m_plan->log.size()) == m_plan->failAt;
  }

  class Writable : public ForwardingWritableFile {
   public:
    Writable(FaultyFileSystem& fs, std::string path, std::unique_ptr<WritableFile> inner)
        : ForwardingWritableFile(std::move(inner)), m_fs(fs), m_path(std::move(path)) {}
    std::error_code Append(const char* data, std::size_t size) override {
      if (m_fs.Fails("append", m_path)) return m_fs.m_plan->error;
      return ForwardingWritableFile::Append(data, size);
    }
    std::error_code Close() override {
      bool fails = m_fs.Fails("close", m_path);
      std::error_code error = ForwardingWritableFile::Close();
      return fails ? m_fs.m_plan->error : error;
    }

   private:
    FaultyFileSystem& m_fs;
    std::string m_path;
  };

  // Permissions and Size are queries: passed through, not logged.
  class Readable : public ForwardingReadableFile {
   public:
    Readable(FaultyFileSystem& fs, std::string path, std::unique_ptr<ReadableFile> inner)
        : ForwardingReadableFile(std::move(inner)), m_fs(fs), m_path(std::move(path)) {}
    std::error_code Read(char* buffer, std::size_t capacity, std::size_t* delivered) override {
      *delivered = 0;
      if (m_fs.Fails("read", m_path)) return m_fs.m_plan->error;
      return ForwardingReadableFile::Read(buffer, capacity, delivered);
    }

   private:
    FaultyFileSystem& m_fs;
    std::string m_path;
  };

  std::shared_ptr<FaultPlan> m_plan;
};

}  // namespace egressa

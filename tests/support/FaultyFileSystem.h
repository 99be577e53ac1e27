// A FileSystem for tests that passes every call to another one (a ForwardingFileSystem), logs
// it, and makes the n-th call (counting from 1) fail with a chosen error instead. Failed calls change nothing
// on disk, except a failed Close, which still releases the file (and so drops the new file).
#pragma once

#include <cerrno>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "ForwardingFileSystem.h"

namespace egressa {

class FaultyFileSystem : public ForwardingFileSystem {
 public:
  struct Operation {
    std::string kind;  // "chdir", "lock", "mkdir", "open-write", "open-read", "append", "close", "read"
    std::string path;
  };

  explicit FaultyFileSystem(FileSystem& inner, int failAt = 0,
                            std::error_code error = std::error_code(EIO, std::generic_category()))
      : ForwardingFileSystem(inner), m_failAt(failAt), m_error(error) {}

  const std::vector<Operation>& Log() const { return m_log; }

  std::error_code ChangeDirectory(const std::string& path) override {
    if (Fails("chdir", path)) return m_error;
    return ForwardingFileSystem::ChangeDirectory(path);
  }
  std::error_code LockRun(const std::string& name, std::unique_ptr<RunLock>* lock) override {
    lock->reset();
    if (Fails("lock", name)) return m_error;
    return ForwardingFileSystem::LockRun(name, lock);
  }
  std::error_code CreateDirectory(const std::string& path) override {
    if (Fails("mkdir", path)) return m_error;
    return ForwardingFileSystem::CreateDirectory(path);
  }
  std::error_code OpenForWriting(const std::string& path, std::uint32_t permissions,
                                 std::unique_ptr<WritableFile>* file) override {
    file->reset();
    if (Fails("open-write", path)) return m_error;
    std::unique_ptr<WritableFile> inner;
    if (std::error_code error = ForwardingFileSystem::OpenForWriting(path, permissions, &inner)) return error;
    *file = std::make_unique<Writable>(*this, path, std::move(inner));
    return {};
  }
  std::error_code OpenForReading(const std::string& path, std::unique_ptr<ReadableFile>* file) override {
    file->reset();
    if (Fails("open-read", path)) return m_error;
    std::unique_ptr<ReadableFile> inner;
    if (std::error_code error = ForwardingFileSystem::OpenForReading(path, &inner)) return error;
    *file = std::make_unique<Readable>(*this, path, std::move(inner));
    return {};
  }

 private:
  bool Fails(const char* kind, const std::string& path) {
    m_log.push_back({kind, path});
    return static_cast<int>(m_log.size()) == m_failAt;
  }

  class Writable : public ForwardingWritableFile {
   public:
    Writable(FaultyFileSystem& fs, std::string path, std::unique_ptr<WritableFile> inner)
        : ForwardingWritableFile(std::move(inner)), m_fs(fs), m_path(std::move(path)) {}
    std::error_code Append(const char* data, std::size_t size) override {
      if (m_fs.Fails("append", m_path)) return m_fs.m_error;
      return ForwardingWritableFile::Append(data, size);
    }
    std::error_code Close() override {
      bool fails = m_fs.Fails("close", m_path);
      std::error_code error = ForwardingWritableFile::Close();
      return fails ? m_fs.m_error : error;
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
      if (m_fs.Fails("read", m_path)) return m_fs.m_error;
      return ForwardingReadableFile::Read(buffer, capacity, delivered);
    }

   private:
    FaultyFileSystem& m_fs;
    std::string m_path;
  };

  int m_failAt;
  std::error_code m_error;
  std::vector<Operation> m_log;
};

}  // namespace egressa

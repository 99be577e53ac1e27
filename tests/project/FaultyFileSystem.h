// A FileSystem for tests that passes every call to another one, logs it, and makes the
// n-th call (counting from 1) fail with a chosen error instead. Failed calls change nothing
// on disk, except a failed Close, which still releases the file (and so drops the new file).
#pragma once

#include <cerrno>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "project/FileSystem.h"

namespace egressa {

// Calls on the file system and on the files it opened share one log, so the n-th call is counted
// across all of them. The inner system is held by reference and must outlive this object, which
// must in turn outlive the files it hands out.
class FaultyFileSystem : public FileSystem {
 public:
  struct Operation {
    // The tags that tests compare against; they name the call, not the wording of a recorded
    // failure.
    std::string kind;  // "chdir", "lock", "mkdir", "open-write", "open-read", "append", "close", "read"
    std::string path;
  };

  // With failAt 0 nothing is made to fail, since the count is at least 1 when it is compared. Such
  // a run yields the log whose size tells how many values of failAt are worth trying.
  explicit FaultyFileSystem(FileSystem& inner, int failAt = 0,
                            std::error_code error = std::error_code(EIO, std::generic_category()))
      : m_inner(inner), m_failAt(failAt), m_error(error) {}

  // Entry n - 1 is the call that failAt = n hits, as long as the second run makes the same calls
  // in the same order.
  const std::vector<Operation>& Log() const { return m_log; }

  std::error_code ChangeDirectory(const std::string& path) override {
    if (Fails("chdir", path)) return m_error;
    return m_inner.ChangeDirectory(path);
  }
  std::error_code LockRun(const std::string& name, std::unique_ptr<RunLock>* lock) override {
    // Cleared before the fault check, so a failed call leaves the caller without a lock.
    lock->reset();
    if (Fails("lock", name)) return m_error;
    return m_inner.LockRun(name, lock);
  }
  std::error_code CreateDirectory(const std::string& path) override {
    if (Fails("mkdir", path)) return m_error;
    return m_inner.CreateDirectory(path);
  }
  std::error_code OpenForWriting(const std::string& path, std::uint32_t permissions,
                                 std::unique_ptr<WritableFile>* file) override {
    file->reset();
    if (Fails("open-write", path)) return m_error;
    std::unique_ptr<WritableFile> inner;
    // An error of the inner system is passed on unchanged, with *file still empty; the call has
    // been logged all the same.
    if (std::error_code error = m_inner.OpenForWriting(path, permissions, &inner)) return error;
    *file = std::make_unique<Writable>(*this, path, std::move(inner));
    return {};
  }
  std::error_code OpenForReading(const std::string& path, std::unique_ptr<ReadableFile>* file) override {
    file->reset();
    if (Fails("open-read", path)) return m_error;
    std::unique_ptr<ReadableFile> inner;
    if (std::error_code error = m_inner.OpenForReading(path, &inner)) return error;
    *file = std::make_unique<Readable>(*this, path, std::move(inner));
    return {};
  }

 private:
  // Logs before it compares, so the failed call is in the log too. Call it once per operation: a
  // second call would shift the numbers. With failAt 3 the third call fails and the fourth goes
  // through again.
  bool Fails(const char* kind, const std::string& path) {
    m_log.push_back({kind, path});
    return static_cast<int>(m_log.size()) == m_failAt;
  }

  class Writable : public WritableFile {
   public:
    Writable(FaultyFileSystem& fs, std::string path, std::unique_ptr<WritableFile> inner)
        : m_fs(fs), m_path(std::move(path)), m_inner(std::move(inner)) {}
    std::error_code Append(const char* data, std::size_t size) override {
      if (m_fs.Fails("append", m_path)) return m_fs.m_error;
      return m_inner->Append(data, size);
    }
    std::error_code Close() override {
      // Decided before the inner Close but returned after it, so the file is released either way
      // and the chosen error wins over the inner one.
      bool fails = m_fs.Fails("close", m_path);
      std::error_code error = m_inner->Close();
      return fails ? m_fs.m_error : error;
    }

   private:
    FaultyFileSystem& m_fs;
    std::string m_path;
    std::unique_ptr<WritableFile> m_inner;
  };

  class Readable : public ReadableFile {
   public:
    Readable(FaultyFileSystem& fs, std::string path, std::unique_ptr<ReadableFile> inner)
        : m_fs(fs), m_path(std::move(path)), m_inner(std::move(inner)) {}
    std::error_code Read(char* buffer, std::size_t capacity, std::size_t* delivered) override {
      *delivered = 0;
      if (m_fs.Fails("read", m_path)) return m_fs.m_error;
      return m_inner->Read(buffer, capacity, delivered);
    }
    std::uint32_t Permissions() const override { return m_inner->Permissions(); }  // a query: not logged

   private:
    FaultyFileSystem& m_fs;
    std::string m_path;
    std::unique_ptr<ReadableFile> m_inner;
  };

  FileSystem& m_inner;
  int m_failAt;
  // Must not be a zero code: callers test it as a condition and would take the failure for
  // success.
  std::error_code m_error;
  std::vector<Operation> m_log;
};

}  // namespace egressa

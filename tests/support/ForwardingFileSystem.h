// The base of the file-system test doubles: a FileSystem that passes every call to another one
// (the process's own by default), and files that pass every call to the file they wrap. A fake
// derives from it and overrides only the calls it breaks or watches; everything else behaves as
// the wrapped file system does, including its block copy (Transfer), which falls back to Read
// and Append when a fake hands out files of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "project/FileSystem.h"

namespace egressa {

class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& inner = RealFileSystem()) : m_inner(inner) {}

  std::error_code ChangeDirectory(const std::string& path) override { return m_inner.ChangeDirectory(path); }
  std::error_code LockRun(const std::string& name, std::unique_ptr<RunLock>* lock) override {
    return m_inner.LockRun(name, lock);
  }
  std::error_code CreateDirectory(const std::string& path) override { return m_inner.CreateDirectory(path); }
  std::error_code OpenForWriting(const std::string& path, std::uint32_t permissions,
                                 std::unique_ptr<WritableFile>* file) override {
    return m_inner.OpenForWriting(path, permissions, file);
  }
  std::error_code OpenForReading(const std::string& path, std::unique_ptr<ReadableFile>* file) override {
    return m_inner.OpenForReading(path, file);
  }
  std::error_code Transfer(ReadableFile& source, WritableFile& destination, TransferSide* failedSide) override {
    return m_inner.Transfer(source, destination, failedSide);
  }

 protected:
  FileSystem& Inner() const { return m_inner; }

 private:
  FileSystem& m_inner;
};

// A file being read, passed through.
class ForwardingReadableFile : public ReadableFile {
 public:
  explicit ForwardingReadableFile(std::unique_ptr<ReadableFile> inner) : m_inner(std::move(inner)) {}
  std::error_code Read(char* buffer, std::size_t capacity, std::size_t* delivered) override {
    return m_inner->Read(buffer, capacity, delivered);
  }
  std::uint32_t Permissions() const override { return m_inner->Permissions(); }
  std::uint64_t Size() const override { return m_inner->Size(); }

 protected:
  ReadableFile& Inner() const { return *m_inner; }

 private:
  std::unique_ptr<ReadableFile> m_inner;
};

// A file being written, passed through.
class ForwardingWritableFile : public WritableFile {
 public:
  explicit ForwardingWritableFile(std::unique_ptr<WritableFile> inner) : m_inner(std::move(inner)) {}
  std::error_code Append(const char* data, std::size_t size) override { return m_inner->Append(data, size); }
  std::error_code Close() override { return m_inner->Close(); }

 protected:
  WritableFile& Inner() const { return *m_inner; }

 private:
  std::unique_ptr<WritableFile> m_inner;
};

}  // namespace egressa

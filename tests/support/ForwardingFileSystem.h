// The base of the file-system test doubles: a FileSystem that passes every call to another one
// it owns (usually the process's own, opened at a test's folder), and files that pass every call
// to the file they wrap. A fake derives from it and overrides only the calls it breaks or
// watches; everything else behaves as the wrapped file system does, including its block copy
// (Transfer), which falls back to Read and Append when a fake hands out files of its own.
//
// Code under test opens file systems itself, one per folder, through a FileSystemOpener:
// WrappingOpener gives one that opens the real file system at each folder and wraps it in a fake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include <gtest/gtest.h>

#include "platform/FileSystem.h"

namespace egressa {

// The process's file system opened at the absolute folder `root`; fails the test when it cannot be.
inline std::unique_ptr<FileSystem> RealFileSystemAt(const std::string& root) {
  std::unique_ptr<FileSystem> fileSystem;
  const std::error_code error = OpenFileSystem(root, &fileSystem);
  EXPECT_FALSE(error) << "cannot open " << root << ": " << error.message();
  return fileSystem;
}

class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(std::unique_ptr<FileSystem> inner) : m_inner(std::move(inner)) {}

  const std::string& Root() const override { return m_inner->Root(); }
  std::error_code RootPath(std::string* path) override { return m_inner->RootPath(path); }
  std::error_code LockRun(const std::string& name, std::unique_ptr<RunLock>* lock) override {
    return m_inner->LockRun(name, lock);
  }
  std::error_code CreateDirectory(const std::string& path) override { return m_inner->CreateDirectory(path); }
  std::error_code OpenForWriting(const std::string& path, std::uint32_t permissions,
                                 std::unique_ptr<WritableFile>* file) override {
    return m_inner->OpenForWriting(path, permissions, file);
  }
  std::error_code OpenOutput(const std::string& path, const OutputOptions& options,
                             std::unique_ptr<WritableFile>* file) override {
    return m_inner->OpenOutput(path, options, file);
  }
  std::error_code OpenForReading(const std::string& path, std::unique_ptr<ReadableFile>* file,
                                 LinkPolicy links = LinkPolicy::kFollow) override {
    return m_inner->OpenForReading(path, file, links);
  }
  std::error_code Examine(const std::string& path, EntryInfo* info) override { return m_inner->Examine(path, info); }
  std::error_code RemoveStaleTemporaries(const std::string& path) override {
    return m_inner->RemoveStaleTemporaries(path);
  }
  std::error_code Transfer(ReadableFile& source, WritableFile& destination, std::uint64_t limit,
                           TransferSide* failedSide) override {
    return m_inner->Transfer(source, destination, limit, failedSide);
  }

 protected:
  FileSystem& Inner() const { return *m_inner; }

 private:
  std::unique_ptr<FileSystem> m_inner;
};

// An opener that opens the process's file system at each folder and hands it to `wrap`, whose
// result (a fake around it) is what the code under test gets.
inline FileSystemOpener WrappingOpener(
    std::function<std::unique_ptr<FileSystem>(std::unique_ptr<FileSystem> real)> wrap) {
  return [wrap = std::move(wrap)](const std::string& root, std::unique_ptr<FileSystem>* out) -> std::error_code {
    std::unique_ptr<FileSystem> real;
    if (std::error_code error = OpenFileSystem(root, &real)) return error;
    *out = wrap(std::move(real));
    return {};
  };
}

// A file being read, passed through.
class ForwardingReadableFile : public ReadableFile {
 public:
  explicit ForwardingReadableFile(std::unique_ptr<ReadableFile> inner) : m_inner(std::move(inner)) {}
  std::error_code Read(char* buffer, std::size_t capacity, std::size_t* delivered) override {
    return m_inner->Read(buffer, capacity, delivered);
  }
  std::uint32_t Permissions() const override { return m_inner->Permissions(); }
  std::uint64_t Size() const override { return m_inner->Size(); }
  FileIdentity Identity() const override { return m_inner->Identity(); }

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
  bool WritesThrough() const override { return m_inner->WritesThrough(); }

 protected:
  WritableFile& Inner() const { return *m_inner; }

 private:
  std::unique_ptr<WritableFile> m_inner;
};

}  // namespace egressa

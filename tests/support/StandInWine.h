// A stand-in for `wine`, for the tests that start the simulator for real (POSIX only): a shell
// script in a folder of its own that records how it was started, and the PATH that finds it.
// The record holds, one per line: the script's process id, its argument count, its first
// argument, its current directory, and where its standard input, output and error lead.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "DiskSupport.h"

namespace testing_support {

namespace fs = std::filesystem;

// Replaces PATH for as long as it lives.
class ScopedPath {
 public:
  explicit ScopedPath(const std::string& value) : m_old(std::getenv("PATH") ? std::getenv("PATH") : "") {
    ::setenv("PATH", value.c_str(), 1);
  }
  ~ScopedPath() { ::setenv("PATH", m_old.c_str(), 1); }
  ScopedPath(const ScopedPath&) = delete;
  ScopedPath& operator=(const ScopedPath&) = delete;
  const std::string& Old() const { return m_old; }

 private:
  std::string m_old;
};

// PATH with `first` searched before what it holds now.
inline std::string PathWith(const fs::path& first) {
  const char* now = std::getenv("PATH");
  return first.string() + ":" + (now != nullptr ? now : "");
}

struct WineRecord {
  bool found = false;  // the stand-in ran and wrote its record
  std::string pid, argc, argument, cwd;
  std::string streams[3];  // stdin, stdout, stderr
};

class StandInWine {
 public:
  // Writes `bin`/wine (making `bin`), which writes its record to `record` in one step.
  StandInWine(const fs::path& bin, fs::path record) : m_bin(bin), m_record(std::move(record)) {
    fs::create_directories(bin);
    {
      std::ofstream script(bin / "wine");
      script << "#!/bin/sh\n"
             << "s0=$(readlink /proc/$$/fd/0) s1=$(readlink /proc/$$/fd/1) s2=$(readlink /proc/$$/fd/2)\n"
             << "{ printf '%s\\n' \"$$\" \"$#\" \"$1\"; pwd; printf '%s\\n' \"$s0\" \"$s1\" \"$s2\"; }"
             << " > '" << m_record.string() << ".tmp'\n"
             << "mv '" << m_record.string() << ".tmp' '" << m_record.string() << "'\n";
    }
    fs::permissions(bin / "wine", fs::perms::owner_all);
  }

  const fs::path& Bin() const { return m_bin; }

  // Waits up to ten seconds for the record, then reads it.
  WineRecord Wait() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(m_record) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    WineRecord record;
    record.found = fs::exists(m_record);
    if (!record.found) return record;
    std::istringstream lines(ReadFile(m_record));
    for (std::string* field : {&record.pid, &record.argc, &record.argument, &record.cwd, &record.streams[0],
                               &record.streams[1], &record.streams[2]}) {
      std::getline(lines, *field);
    }
    return record;
  }

 private:
  fs::path m_bin;
  fs::path m_record;
};

}  // namespace testing_support

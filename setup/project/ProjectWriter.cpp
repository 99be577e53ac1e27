// Construction sequence of the project writer (being filled in).
#include "project/ProjectWriter.h"

// An empty failure list is what success means here, and Describe turns one entry of it into a
// readable sentence.
class CProjectWriter::TextStream {};

std::string Describe(const WriteFailure& failure) {
  return "cannot " + failure.operation + " " + failure.path + ": " + failure.reason;
}

CProjectWriter::CProjectWriter(ScenarioParams params) : CProjectWriter(std::move(params), RealFileSystem()) {}

CProjectWriter::CProjectWriter(ScenarioParams params, FileSystem& fileSystem) : m_fs(fileSystem) { (void)params; }

// Defined here, where TextStream is complete, because unique_ptr needs the complete type to delete
// it.
CProjectWriter::~CProjectWriter() = default;

const std::vector<WriteFailure>& CProjectWriter::Failures() const { return m_failures; }

bool CProjectWriter::Succeeded() const { return m_failures.empty(); }

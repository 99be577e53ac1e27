// Floor reader: the fixed layout read through the cursor (detail/FloorInput.h), the choice between it and the
// structural reading, and a floor file read through the file-system seam.
#include "floorplan/FloorReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <system_error>

#include "floorplan/FloorSource.h"
#include "floorplan/FloorStructure.h"
#include "floorplan/HugePages.h"
#include "floorplan/detail/FloorInput.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace egressa {

namespace {

// The opening line of the floor mesh: three TABs, then the mesh template and the start of its instance name.
constexpr std::string_view kMeshPrefix = "\t\t\tSI_Mesh MSH-";
// The count and the vertices are indented by five TABs; the reader skips five characters whatever they are.
constexpr std::size_t kIndent = 5;
// Files are read in blocks of this size.
constexpr std::size_t kFileBlock = 1 << 20;

void Raise(float& extent, const FloorVertex& v) {
  for (float c : {v.x, v.y, v.z}) {
    const float magnitude = std::fabs(c);
    if (std::isfinite(magnitude) && magnitude > extent) extent = magnitude;
  }
}

// One vertex line: five indenting characters, then "x,y,z" with anything up to each comma passed over, then the
// rest of the line. Coordinates whose extraction fails keep the values they had.
void ReadVertex(FloorInput& in, FloorVertex& v) {
  in.SkipChars(kIndent);
  in.ExtractFloat(v.x);
  in.SkipThrough(',');
  in.ExtractFloat(v.y);
  in.SkipThrough(',');
  in.ExtractFloat(v.z);
  in.SkipLine();
}

// Where the fixed reading found things (offsets into the whole input, or into the block input's tape).
struct FixedPlaces {
  std::size_t meshLine = 0;  // the mesh line
  bool refused = false;      // a coordinate was out of range: the file is refused, not read another way
};

// The instance name on the mesh line: the word after "SI_Mesh ", up to a blank, a brace or the line end.
std::string MeshName(std::string_view line) {
  const std::string_view rest = line.substr(std::min(line.size(), kMeshPrefix.size() - 4));  // from "MSH-"
  return std::string(rest.substr(0, rest.find_first_of(" \t\r{,;")));
}

FloorRead Read(FloorInput& in, float extent, std::string_view name, FixedPlaces& places) {
  FloorRead result;
  result.extent = extent;

  bool found = false;
  while (in.HasData()) {
    if (in.LineStartsWith(kMeshPrefix)) {
      found = true;
      break;
    }
    in.SkipLine();
  }
  if (in.ReadFailed()) {
    result.failure = in.ReadFailure();
    return result;
  }
  if (!found) {
    result.failure = Failure{"", std::string(name), make_error_code(FailureCode::kNoFloor),
                             "no floor mesh (no line starting with three TABs and \"SI_Mesh MSH-\")"};
    return result;
  }

  places.meshLine = in.Mark();
  result.mesh = MeshName(in.RestOfLine());
  in.SkipLine();  // the mesh line itself
  for (int i = 0; i < 4; ++i) in.SkipLine();
  in.SkipChars(kIndent);
  int count = 0;
  in.ExtractInt(count);
  const bool countRead = !in.Failed();
  in.SkipLine();
  in.SkipLine();

  // The first vertex raises the extent even when the count turns out to be unusable.
  FloorVertex first;
  const std::size_t firstLine = in.Consumed();
  ReadVertex(in, first);
  Raise(result.extent, first);
  if (count < 1) {
    if (in.ReadFailed()) {
      result.failure = in.ReadFailure();
    } else if (!countRead) {
      result.failure = Failure{"", std::string(name), make_error_code(FailureCode::kInvalid),
                               "no vertex count five lines below the floor mesh line"};
    } else {
      result.failure = Failure{"", std::string(name), make_error_code(FailureCode::kInvalid),
                               "vertex count " + std::to_string(count) + " is below 1"};
    }
    return result;
  }
  // The vertices need not be read again: stop recording them.
  in.Record(false);
  // Room for as many vertices as the bytes left hold at nearly the first line's length: a capacity only (the
  // count alone reserves nothing), so that the vector does not grow page by page.
  const std::size_t lineLength = std::max<std::size_t>(in.Consumed() - firstLine, 8);
  result.vertices.reserve(
      std::min<std::size_t>(static_cast<std::size_t>(count), in.Remaining() / (lineLength - lineLength / 8) + 2));
  AdviseHugePages(result.vertices.data(), result.vertices.capacity() * sizeof(FloorVertex));
  result.vertices.push_back(first);

  // Never trust the count: stop at the end of the input or at the first failed extraction. The vertex that failed
  // part-way is kept as far as it was read; the points that would follow it would all repeat it. A coordinate out
  // of the float's range (the first vertex's included) fails the reading instead.
  FloorVertex v;
  for (int i = 1; i < count && !in.Failed() && in.HasData(); ++i) {
    ReadVertex(in, v);
    result.vertices.push_back(v);
    Raise(result.extent, v);
  }
  if (in.ReadFailed() || !in.Refusal().empty()) {
    // A number out of range makes no floor of what was read before it, nor does a failed read.
    result.vertices = std::vector<FloorVertex>();
    result.extent = extent;
    result.failure = in.ReadFailed()
                         ? in.ReadFailure()
                         : Failure{"", std::string(name), make_error_code(FailureCode::kInvalid), in.Refusal()};
    places.refused = !in.ReadFailed();
    return result;
  }
  return result;
}

// The fixed layout first; when it finds a floor, the structure before the mesh line and after the vertices adds
// the outline and the warnings. Otherwise the structural reading of the whole input; when that finds no mesh with
// a vertex either (and refuses no number), the fixed reading's failure (and extent) stand. `whole` is the input when
// it is one buffer.
FloorRead ReadEither(FloorInput& in, std::string_view whole, float extent, std::string_view name) {
  // A floor saved as UTF-16 ("Unicode" in Windows editors) has a NUL byte beside every character: neither reading
  // would find a template in it. It is refused by its byte-order mark, naming the encoding. (A source that fails
  // here fails the fixed reading at once, which reports it.)
  const text::Encoding encoding = text::EncodingOf(in.Peek(2));
  if (encoding != text::Encoding::kUtf8) {
    FloorRead refused;
    refused.extent = extent;
    refused.failure = Failure{
        "read", std::string(name), make_error_code(FailureCode::kInvalid),
        "the file is " + std::string(text::EncodingName(encoding)) + " text; save it as plain text (UTF-8 or ANSI)"};
    return refused;
  }
  FixedPlaces places;
  FloorRead fixed = Read(in, extent, name, places);
  if (in.ReadFailed() || places.refused) return fixed;
  if (fixed.ok()) {
    std::string_view prefix, tail;
    if (in.Whole()) {
      prefix = whole.substr(0, places.meshLine);
      tail = whole.substr(in.Consumed());
    } else {
      const std::size_t vertexEnd = in.Mark();
      const std::string& tape = in.TapeToEnd(false);
      if (in.ReadFailed()) {
        FloorRead failed;
        failed.extent = extent;
        failed.failure = in.ReadFailure();
        return failed;
      }
      prefix = std::string_view(tape).substr(0, places.meshLine);
      tail = std::string_view(tape).substr(vertexEnd);
    }
    AddFixedLayoutDetails(prefix, tail, fixed);
    return fixed;
  }
  const std::string_view all = in.Whole() ? whole : std::string_view(in.TapeToEnd(true));
  if (in.ReadFailed()) {
    fixed.failure = in.ReadFailure();
    return fixed;
  }
  FloorRead structural = ReadStructuralFloor(all, extent, name);
  if (structural.ok() || structural.failure) return structural;
  return fixed;
}

// A file opened through the file-system seam, as the reader's byte source. Its first failure is kept.
class FileSource : public FloorByteSource {
 public:
  FileSource(ReadableFile& file, const std::string& path) : m_file(file), m_path(path) {}
  std::size_t SizeHint() const override {
    const std::uint64_t size = m_file.Size();
    return size <= kMaxFloorBytes ? static_cast<std::size_t>(size) : 0;
  }
  std::size_t Read(char* buffer, std::size_t capacity, Failure& failed) override {
    // A file that grows while it is read still ends at the size limit.
    if (m_total >= kMaxFloorBytes) {
      char probe = 0;
      std::size_t more = 0;
      if (!m_file.Read(&probe, 1, &more) && more != 0) Fail(TooLarge(m_path, kMaxFloorBytes, kFloorLimitOf), failed);
      return 0;
    }
    capacity = std::min(capacity, kMaxFloorBytes - m_total);
    std::size_t got = 0;
    if (std::error_code failure = m_file.Read(buffer, capacity, &got)) {
      Fail(Failure{"read", m_path, failure, {}}, failed);
      return 0;
    }
    m_total += got;
    return got;
  }
  const Failure& Failed() const { return m_failure; }

 private:
  void Fail(Failure failure, Failure& failed) {
    m_failure = std::move(failure);
    failed = m_failure;
  }

  ReadableFile& m_file;
  const std::string& m_path;
  std::size_t m_total = 0;
  Failure m_failure;
};

// The result of a reading that ran out of memory: the extent passed in and the reason, naming the input and its
// size (`bytes`, 0 when not known). The memory taken by the reading is free again by now, so the message can be
// made; should even that fail, the reason stands alone with its code, short enough to be held without allocating.
std::string OutOfMemoryReason(std::size_t bytes) {
  return "not enough memory for this floor" + (bytes != 0 ? " (" + std::to_string(bytes) + " bytes)" : std::string());
}

FloorRead OutOfMemory(std::string_view name, std::size_t bytes, float extent) noexcept {
  FloorRead failed;
  failed.extent = extent;
  try {
    failed.failure = Failure{"read", std::string(name), std::make_error_code(std::errc::not_enough_memory),
                             OutOfMemoryReason(bytes)};
  } catch (const std::bad_alloc&) {
    failed.failure = Failure{};
    failed.failure.code = std::make_error_code(std::errc::not_enough_memory);
    failed.failure.detail = "out of memory";
  }
  return failed;
}

}  // namespace

FloorRead ReadFloor(std::string_view bytes, float extent, std::string_view name) {
  try {
    FloorInput in(bytes);
    return ReadEither(in, bytes, extent, name);
  } catch (const std::bad_alloc&) {
    return OutOfMemory(name, bytes.size(), extent);
  }
}

FloorRead ReadFloorFrom(FloorByteSource& source, float extent, std::string_view name, std::size_t blockSize) {
  try {
    FloorInput in(source, blockSize);
    in.Record(true);
    return ReadEither(in, std::string_view(), extent, name);
  } catch (const std::bad_alloc&) {
    return OutOfMemory(name, source.SizeHint(), extent);
  }
}

std::size_t OutlineEdgeCount(const FloorRead& read) {
  if (!read.ok()) return 0;
  if (read.outlineKind == FloorOutlineKind::kBoundary) return read.boundary.size() / 2;
  return read.vertices.size() >= 2 ? read.vertices.size() : 0;
}

std::vector<FloorEdge> OutlineEdges(const FloorRead& read) {
  std::vector<FloorEdge> edges;
  if (!read.ok()) return edges;
  const std::vector<FloorVertex>& v = read.vertices;
  edges.reserve(OutlineEdgeCount(read));
  if (read.outlineKind == FloorOutlineKind::kBoundary) {
    for (std::size_t i = 0; i + 1 < read.boundary.size(); i += 2) {
      edges.push_back({v[read.boundary[i]], v[read.boundary[i + 1]]});
    }
  } else if (v.size() >= 2) {
    for (std::size_t i = 0; i < v.size(); ++i) edges.push_back({v[i], v[(i + 1) % v.size()]});
  }
  return edges;
}

FloorFile LoadFloorFile(FileSystem& fileSystem, const std::string& path, FloorBytes bytes, float extent) {
  FloorFile file;
  auto fail = [&](Failure failure) {
    file.read = FloorRead{};
    file.read.extent = extent;
    file.read.failure = failure;
    file.failure = std::move(failure);
    file.content = FileContent{};
  };
  std::uint64_t size = 0;
  try {
    std::unique_ptr<ReadableFile> opened;
    if (std::error_code error = fileSystem.OpenForReading(path, &opened)) {
      fail(OpenFailure(path, error));
      return file;
    }
    size = opened->Size();
    if (size > kMaxFloorBytes) {
      fail(TooLarge(path, kMaxFloorBytes, kFloorLimitOf));
      return file;
    }
    FileSource source(*opened, path);
    if (bytes == FloorBytes::kDrop) {
      file.read = ReadFloorFrom(source, extent, path, kFileBlock);
      if (source.Failed()) fail(source.Failed());
      return file;
    }
    file.content.permissions = opened->Permissions();
    std::string& whole = file.content.bytes;
    whole.reserve(static_cast<std::size_t>(size));
    Failure failed;
    for (;;) {
      const std::size_t old = whole.size();
      whole.resize(old + kFileBlock);
      const std::size_t got = source.Read(whole.data() + old, kFileBlock, failed);
      whole.resize(old + got);
      if (got == 0) break;
    }
    if (source.Failed()) {
      fail(source.Failed());
      return file;
    }
    file.read = ReadFloor(whole, extent, path);
    return file;
  } catch (const std::bad_alloc&) {
    // What the reading took is free again by now; should even the message fail, the reader's short one stands.
    file.content = FileContent{};
    try {
      fail(Failure{"read", path, std::make_error_code(std::errc::not_enough_memory),
                   OutOfMemoryReason(static_cast<std::size_t>(size))});
    } catch (const std::bad_alloc&) {
      file.failure = Failure{};  // its code alone, which needs no memory
      file.failure.code = std::make_error_code(std::errc::not_enough_memory);
      file.read = OutOfMemory(path, 0, extent);
    }
    return file;
  }
}

}  // namespace egressa

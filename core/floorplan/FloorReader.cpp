#include "floorplan/FloorReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>

#include "floorplan/FloorSource.h"
#include "floorplan/FloorStructure.h"
#include "floorplan/HugePages.h"
#include "floorplan/NumberToken.h"
#include "floorplan/PlainDecimal.h"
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

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A cursor over the input with the state rules of classic formatted stream input: once an operation fails (no
// character left where one is needed, or no number where one is expected) every later operation fails and
// changes nothing. A number out of the float's range fails the same way and is kept, with its line, as the
// refusal. The input is either one whole buffer or a byte source read in blocks. A block input can record the
// bytes passed over (the "tape"), for the readings that need them again. The cursor's line is counted as the
// reading operations pass line feeds (TapeToEnd, which only gathers bytes, does not count them).
class Input {
 public:
  explicit Input(std::string_view whole) : m_begin(whole.data()), m_p(whole.data()), m_e(whole.data() + whole.size()) {}
  Input(FloorByteSource& source, std::size_t blockSize)
      : m_source(&source), m_buffer(blockSize < 16 ? 16 : blockSize), m_sizeHint(source.SizeHint()) {
    m_p = m_e = m_mark = m_buffer.data();
  }

  bool Failed() const { return m_failed; }
  bool ReadFailed() const { return !m_readError.empty(); }
  // The first number refused as out of range, "line <n>: <reason>"; empty when none was.
  const std::string& Refusal() const { return m_refusal; }
  const std::string& ReadError() const { return m_readError; }
  bool HasData() { return Ensure(1) > 0; }
  bool Whole() const { return m_source == nullptr; }

  // Bytes passed over so far.
  std::size_t Consumed() const {
    return m_source == nullptr ? static_cast<std::size_t>(m_p - m_begin)
                               : m_consumed + static_cast<std::size_t>(m_p - m_buffer.data());
  }
  // Bytes known to follow the cursor: the rest of the whole input, or what the source's size leaves (0 unknown).
  std::size_t Remaining() const {
    if (m_source == nullptr) return static_cast<std::size_t>(m_e - m_p);
    return m_sizeHint > Consumed() ? m_sizeHint - Consumed() : 0;
  }
  // Where the cursor stands in the input (whole) or on the tape (block input, recording).
  std::size_t Mark() {
    if (m_source == nullptr) return Consumed();
    Record(m_recording);
    return m_tape.size();
  }
  // The next `count` bytes (fewer when the input ends sooner), without moving the cursor.
  std::string_view Peek(std::size_t count) { return std::string_view(m_p, std::min(Ensure(count), count)); }
  // The first 256 bytes of the rest of the current line (fewer when it ends sooner), without its line end.
  std::string_view RestOfLine() {
    const std::size_t most = std::min<std::size_t>(Ensure(256), 256);
    const void* lf = std::memchr(m_p, '\n', most);
    return std::string_view(m_p, lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - m_p) : most);
  }

  // Block input: records from the cursor on into the tape, or stops recording (the tape keeps what it has).
  void Record(bool on) {
    if (m_source == nullptr) return;
    Append();
    m_recording = on;
    m_mark = m_p;
  }
  // Block input: the recorded bytes followed by all the rest of the input (read to its end). `whole`: the tape
  // will hold the whole input, so it is sized for it at once when the source knows its size.
  const std::string& TapeToEnd(bool whole) {
    Record(true);
    if (whole && m_tape.capacity() < m_sizeHint) Reserve();
    for (m_p = m_e; Refill(); m_p = m_e) {
    }
    Record(false);
    return m_tape;
  }
  std::size_t TapeSize() const { return m_tape.size(); }
  const std::string& Tape() const { return m_tape; }

  // True when the next line starts with `prefix` (the prefix holds no line feed, so it cannot reach past the line).
  bool LineStartsWith(std::string_view prefix) {
    return Ensure(prefix.size()) >= prefix.size() && std::memcmp(m_p, prefix.data(), prefix.size()) == 0;
  }

  // Passes over everything up to and including the next `delimiter`, or to the end of the input.
  void SkipThrough(char delimiter) {
    if (m_failed) return;
    if (Ensure(1) == 0) {
      m_failed = true;
      return;
    }
    for (;;) {
      const void* hit = std::memchr(m_p, delimiter, static_cast<std::size_t>(m_e - m_p));
      if (hit != nullptr) {
        // Passing a line feed as the delimiter passes the only one on the way.
        if (delimiter == '\n') {
          ++m_line;
          m_p = static_cast<const char*>(hit) + 1;
        } else {
          Advance(static_cast<const char*>(hit) + 1);
        }
        return;
      }
      if (delimiter == '\n') {
        m_p = m_e;
      } else {
        Advance(m_e);
      }
      if (Ensure(1) == 0) return;
    }
  }
  void SkipLine() { SkipThrough('\n'); }

  // Passes over exactly `count` characters, line feeds included.
  void SkipChars(std::size_t count) {
    if (m_failed) return;
    const std::size_t available = Ensure(count);
    if (available < count) {
      Advance(m_e);
      m_failed = true;
      return;
    }
    Advance(m_p + count);
  }

  // Leading whitespace, an optional sign, decimal digits. Out of range counts as a failure.
  void ExtractInt(int& value) {
    std::string_view token;
    if (!ScanNumber(false, token)) return;
    int parsed = 0;
    if (!ParseWhole(token, parsed)) {
      m_failed = true;
      return;
    }
    value = parsed;
  }

  // Leading whitespace, then the characters of a number (an optional sign, digits, a point and an exponent) read
  // by the rule of NumberToken.h. A value too large for a float is a failure and the refusal; one too small for
  // it rounds to a subnormal or zero.
  void ExtractFloat(float& value) {
    if (FastFloat(value)) return;
    std::string_view token;
    if (!ScanNumber(true, token)) return;
    float parsed = 0.0f;
    switch (ReadFloatToken(token, parsed)) {
      case FloatToken::kNumber:
        value = parsed;
        return;
      case FloatToken::kOutOfRange:
        if (m_refusal.empty()) m_refusal = "line " + std::to_string(m_line) + ": " + OutOfRangeReason(token);
        break;
      case FloatToken::kNotANumber:
        break;
    }
    m_failed = true;
  }

 private:
  // A whole token of [sign] digits as an int; out of range is no number.
  static bool ParseWhole(std::string_view token, int& value) {
    const char* first = token.data();
    const char* last = token.data() + token.size();
    if (first != last && *first == '+') ++first;  // from_chars takes '-' only
    const std::from_chars_result result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last;
  }

  // The common case in one pass: a plain decimal (see PlainDecimal.h) that ends, without an exponent, inside the
  // bytes in hand. Returns false, having consumed nothing but whitespace, for anything else.
  bool FastFloat(float& value) {
    if (m_failed) return false;
    SkipSpace();
    float parsed = 0.0f;
    const char* end = ReadPlainDecimal(m_p, m_e, parsed);
    if (end == nullptr || end == m_e || *end == 'e' || *end == 'E') return false;
    value = parsed;
    m_p = end;
    return true;
  }

  // Skips whitespace, then takes the characters a classic number extraction would take and makes them
  // contiguous. Fails (and marks the input failed) when no digit was found.
  bool ScanNumber(bool isFloat, std::string_view& token) {
    if (m_failed) return false;
    for (;;) {
      if (Ensure(1) == 0) {
        m_failed = true;
        return false;
      }
      SkipSpace();
      if (m_p != m_e) break;
    }
    // A token that reaches the end of the bytes in hand may go on in the next block: fetch more and scan again.
    NumberScan scan = Scan(m_p, m_e, isFloat);
    while (scan.open && Ensure(static_cast<std::size_t>(m_e - m_p) + 1) > scan.length) {
      scan = Scan(m_p, m_e, isFloat);
    }
    token = std::string_view(m_p, scan.length);
    m_p += scan.length;
    if (scan.digits == 0) {
      m_failed = true;
      return false;
    }
    return true;
  }

  struct NumberScan {
    std::size_t length = 0;  // characters of the token
    std::size_t digits = 0;  // mantissa digits among them
    bool open = false;       // the token ran into the end of the bytes
  };

  // The characters of [sign] digits [. digits] [e [sign] digits] (the last two parts for floats only, the exponent
  // only after a mantissa digit) at the start of [p, e).
  static NumberScan Scan(const char* p, const char* e, bool isFloat) {
    NumberScan scan;
    const char* q = p;
    auto digits = [&]() {
      const char* start = q;
      while (q != e && IsDigit(*q)) ++q;
      return static_cast<std::size_t>(q - start);
    };
    if (q != e && (*q == '+' || *q == '-')) ++q;
    scan.digits = digits();
    if (isFloat) {
      if (q != e && *q == '.') {
        ++q;
        scan.digits += digits();
      }
      if (scan.digits > 0 && q != e && (*q == 'e' || *q == 'E')) {
        ++q;
        if (q != e && (*q == '+' || *q == '-')) ++q;
        digits();
      }
    }
    scan.length = static_cast<std::size_t>(q - p);
    scan.open = q == e;
    return scan;
  }

  // Passes the whitespace in hand, counting its line feeds.
  void SkipSpace() {
    for (; m_p != m_e && IsSpace(*m_p); ++m_p) {
      if (*m_p == '\n') ++m_line;
    }
  }

  // Moves the cursor forward to `to` (within the bytes in hand), counting the line feeds passed: a few bytes as a
  // rule (an indentation, the rest of a number before its comma).
  void Advance(const char* to) {
    for (; m_p != to; ++m_p) m_line += *m_p == '\n' ? 1 : 0;
  }

  // Makes at least `count` bytes available at m_p unless the input ends first; returns how many are.
  std::size_t Ensure(std::size_t count) {
    const std::size_t available = static_cast<std::size_t>(m_e - m_p);
    return available >= count ? available : EnsureMore(count);
  }
  std::size_t EnsureMore(std::size_t count) {
    while (static_cast<std::size_t>(m_e - m_p) < count && Refill()) {
    }
    return static_cast<std::size_t>(m_e - m_p);
  }

  // Recording: puts the bytes passed over since the mark on the tape. A tape that grows past one block is sized
  // for the whole input at once, when the source knows its size.
  void Append() {
    if (!m_recording || m_p == m_mark) return;
    const std::size_t more = static_cast<std::size_t>(m_p - m_mark);
    if (m_tape.size() + more > std::max(m_tape.capacity(), m_buffer.size()) && m_tape.capacity() < m_sizeHint) {
      Reserve();
    }
    m_tape.append(m_mark, m_p);
    m_mark = m_p;
  }

  void Reserve() {
    m_tape.reserve(m_sizeHint);
    AdviseHugePages(m_tape.data() + m_tape.size(), m_tape.capacity() - m_tape.size());
  }

  // Keeps the unread bytes, moved to the front of the buffer (grown when they fill it), and reads more after them.
  bool Refill() {
    if (m_source == nullptr || m_end) return false;
    Append();
    m_consumed += static_cast<std::size_t>(m_p - m_buffer.data());
    const std::size_t keep = static_cast<std::size_t>(m_e - m_p);
    if (keep != 0 && m_p != m_buffer.data()) std::memmove(m_buffer.data(), m_p, keep);
    if (keep == m_buffer.size()) m_buffer.resize(m_buffer.size() * 2);
    char* base = m_buffer.data();
    const std::size_t got = m_source->Read(base + keep, m_buffer.size() - keep, m_readError);
    m_p = m_mark = base;
    m_e = base + keep + got;
    if (got == 0) m_end = true;
    return got != 0;
  }

  const char* m_begin = nullptr;
  const char* m_mark = nullptr;  // recording: the first byte not yet on the tape
  bool m_recording = false;
  std::string m_tape;
  std::size_t m_consumed = 0;  // block input: bytes dropped from the front of the buffer so far
  const char* m_p = nullptr;
  const char* m_e = nullptr;
  bool m_failed = false;
  bool m_end = false;
  std::size_t m_line = 1;  // the 1-based line of the cursor
  std::string m_refusal;
  FloorByteSource* m_source = nullptr;
  std::vector<char> m_buffer;
  std::size_t m_sizeHint = 0;
  std::string m_readError;
};

void Raise(float& extent, const FloorVertex& v) {
  for (float c : {v.x, v.y, v.z}) {
    const float magnitude = std::fabs(c);
    if (std::isfinite(magnitude) && magnitude > extent) extent = magnitude;
  }
}

// One vertex line: five indenting characters, then "x,y,z" with anything up to each comma passed over, then the
// rest of the line. Coordinates whose extraction fails keep the values they had.
void ReadVertex(Input& in, FloorVertex& v) {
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

FloorRead Read(Input& in, float extent, std::string_view name, FixedPlaces& places) {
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
    result.error = in.ReadError();
    return result;
  }
  if (!found) {
    result.error = std::string(name) + ": no floor mesh (no line starting with three TABs and \"SI_Mesh MSH-\")";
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
      result.error = in.ReadError();
    } else if (!countRead) {
      result.error = std::string(name) + ": no vertex count five lines below the floor mesh line";
    } else {
      result.error = std::string(name) + ": vertex count " + std::to_string(count) + " is below 1";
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
    result.error = in.ReadFailed() ? in.ReadError() : std::string(name) + ": " + in.Refusal();
    places.refused = !in.ReadFailed();
    return result;
  }
  result.ok = true;
  return result;
}

// The fixed layout first; when it finds a floor, the structure before the mesh line and after the vertices adds
// the outline and the warnings. Otherwise the structural reading of the whole input; when that finds no mesh with
// a vertex either (and refuses no number), the fixed reading's error (and extent) stand. `whole` is the input when
// it is one buffer.
FloorRead ReadEither(Input& in, std::string_view whole, float extent, std::string_view name) {
  // A floor saved as UTF-16 ("Unicode" in Windows editors) has a NUL byte beside every character: neither reading
  // would find a template in it. It is refused by its byte-order mark, naming the encoding. (A source that fails
  // here fails the fixed reading at once, which reports it.)
  const text::Encoding encoding = text::EncodingOf(in.Peek(2));
  if (encoding != text::Encoding::kUtf8) {
    FloorRead refused;
    refused.extent = extent;
    refused.error = "cannot read " + std::string(name) + ": the file is " + text::EncodingName(encoding) +
                    " text; save it as plain text (UTF-8 or ANSI)";
    return refused;
  }
  FixedPlaces places;
  FloorRead fixed = Read(in, extent, name, places);
  if (in.ReadFailed() || places.refused) return fixed;
  if (fixed.ok) {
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
        failed.error = in.ReadError();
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
    fixed.error = in.ReadError();
    return fixed;
  }
  FloorRead structural = ReadStructuralFloor(all, extent, name);
  if (structural.ok || !structural.error.empty()) return structural;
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
  std::size_t Read(char* buffer, std::size_t capacity, std::string& error) override {
    // A file that grows while it is read still ends at the size limit.
    if (m_total >= kMaxFloorBytes) {
      char probe = 0;
      std::size_t more = 0;
      if (!m_file.Read(&probe, 1, &more) && more != 0) Fail(TooLarge(m_path, kMaxFloorBytes, kFloorLimitOf), error);
      return 0;
    }
    capacity = std::min(capacity, kMaxFloorBytes - m_total);
    std::size_t got = 0;
    if (std::error_code failure = m_file.Read(buffer, capacity, &got)) {
      Fail(Failure{"read", m_path, failure, {}}, error);
      return 0;
    }
    m_total += got;
    return got;
  }
  const Failure& Failed() const { return m_failure; }

 private:
  void Fail(Failure failure, std::string& error) {
    m_failure = std::move(failure);
    error = Describe(m_failure);
  }

  ReadableFile& m_file;
  const std::string& m_path;
  std::size_t m_total = 0;
  Failure m_failure;
};

// The result of a reading that ran out of memory: the extent passed in and the reason, naming the input and its
// size (`bytes`, 0 when not known). The memory taken by the reading is free again by now, so the message can be
// made; should even that fail, the reason stands alone, short enough to be held without allocating.
std::string OutOfMemoryReason(std::size_t bytes) {
  return "not enough memory for this floor" + (bytes != 0 ? " (" + std::to_string(bytes) + " bytes)" : std::string());
}

FloorRead OutOfMemory(std::string_view name, std::size_t bytes, float extent) noexcept {
  FloorRead failed;
  failed.extent = extent;
  try {
    failed.error = "cannot read " + std::string(name) + ": " + OutOfMemoryReason(bytes);
  } catch (const std::bad_alloc&) {
    failed.error = "out of memory";
  }
  return failed;
}

}  // namespace

FloorRead ReadFloor(std::string_view bytes, float extent, std::string_view name) {
  try {
    Input in(bytes);
    return ReadEither(in, bytes, extent, name);
  } catch (const std::bad_alloc&) {
    return OutOfMemory(name, bytes.size(), extent);
  }
}

FloorRead ReadFloorFrom(FloorByteSource& source, float extent, std::string_view name, std::size_t blockSize) {
  try {
    Input in(source, blockSize);
    in.Record(true);
    return ReadEither(in, std::string_view(), extent, name);
  } catch (const std::bad_alloc&) {
    return OutOfMemory(name, source.SizeHint(), extent);
  }
}

std::size_t OutlineEdgeCount(const FloorRead& read) {
  if (!read.ok) return 0;
  if (read.outlineKind == FloorOutlineKind::kBoundary) return read.boundary.size() / 2;
  return read.vertices.size() >= 2 ? read.vertices.size() : 0;
}

std::vector<FloorEdge> OutlineEdges(const FloorRead& read) {
  std::vector<FloorEdge> edges;
  if (!read.ok) return edges;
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
    file.read.error = Describe(failure);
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
    std::string error;
    for (;;) {
      const std::size_t old = whole.size();
      whole.resize(old + kFileBlock);
      const std::size_t got = source.Read(whole.data() + old, kFileBlock, error);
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

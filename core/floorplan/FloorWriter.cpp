/*
 * Builds the whole scene as one string, from top to bottom: fixed header templates, nested models
 * whose transforms change nothing, then the mesh's vertices and its triangle list. Opening and
 * closing braces are written by separate calls, so their order and depths have to be kept in step
 * by hand. Coordinates take one of two routes, integer arithmetic for floats below 2^40 and
 * std::to_chars for larger ones, and both must give the same text for the same value.
 */
#include "floorplan/FloorWriter.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace egressa {

namespace {

constexpr std::string_view kEnd = "\r\n";

// The depth must not be negative: the cast would turn it into a huge count of TABs.
void Line(std::string& out, int depth, std::string_view text) {
  out.append(static_cast<std::size_t>(depth), '\t');
  out += text;
  out += kEnd;
}

void Identity(std::string& out, int depth, std::string_view name) {
  Line(out, depth, "SI_Transform SRT-" + std::string(name) + " {");
  // Three scales of 1, then three rotations and three translations of 0, so vertices keep their
  // coordinates whether or not a reader applies the transform.
  for (const char* v : {"1.000000,", "1.000000,", "1.000000,", "0.000000,", "0.000000,", "0.000000,", "0.000000,",
                        "0.000000,", "0.000000,"}) {
    Line(out, depth + 1, v);
  }
  Line(out, depth, "}");
  Line(out, depth, "SI_Visibility {");
  Line(out, depth + 1, "1,");
  Line(out, depth, "}");
}

// Appends FixedDecimal(value) without a string of its own (the vertex lines of a large floor are most of the
// writing).
void AppendFixed(std::string& out, double value) {
  // The largest double has 309 digits before the point; with a sign, the point and six decimals it
  // still fits, so the result's error code is not checked.
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  const std::string_view s(text, static_cast<std::size_t>(result.ptr - text));
  out += s == "-0.000000" ? std::string_view("0.000000") : s;
}

// Appends a float as AppendFixed() does, by integer arithmetic on its exact binary value: over twice as fast as
// the general conversion, and the vertex lines of a large floor are most of the writing. The float is
// m * 2^e exactly, with m below 2^24; m * 10^6 (below 2^44) shifted right by -e, rounded half to even on the bits
// shifted out, is the value in millionths as "%f" rounds it. Floats of 2^40 and beyond (and infinities and NaNs)
// take the general way.
void AppendFixed(std::string& out, float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 31) != 0;
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  // Below 2^40 the left shift further down is at most 16, which keeps the scaled value under 2^60
  // and inside 64 bits.
  if (biased >= 127 + 40) {
    AppendFixed(out, static_cast<double>(value));
    return;
  }
  std::uint64_t mantissa = bits & 0x7FFFFF;
  int exponent = 1 - 127 - 23;  // subnormal
  if (biased != 0) {
    mantissa |= std::uint64_t{1} << 23;
    exponent = biased - 127 - 23;
  }
  const std::uint64_t scaled = mantissa * 1000000u;
  std::uint64_t millionths = 0;
  if (exponent >= 0) {
    // Shifts of 64 or more are undefined, so smaller exponents skip both branches and leave 0,
    // which is also the rounded result for values that tiny.
    millionths = scaled << exponent;
  } else if (exponent > -64) {
    const int shift = -exponent;
    millionths = scaled >> shift;
    const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1), half = std::uint64_t{1} << (shift - 1);
    // Ties go to the even neighbour: 0.0078125 is 7812.5 millionths and stays 7812, while
    // 0.0234375 is 23437.5 and becomes 23438.
    if (rest > half || (rest == half && (millionths & 1) != 0)) ++millionths;
  }
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char text[32];
  char* p = text + sizeof text;
  // Digits are laid down from the end of the buffer towards its start, two at a time, so the
  // lowest pair has to come first.
  auto pair = [&p](std::uint64_t two) {
    p -= 2;
    std::memcpy(p, kPairs + 2 * two, 2);
  };
  std::uint64_t fraction = millionths % 1000000, whole = millionths / 1000000;
  // Always three pairs, so leading zeros of the fraction are kept: 7812 gives 12, 78, 00 and reads
  // "007812".
  for (int i = 0; i < 3; ++i, fraction /= 100) pair(fraction % 100);
  *--p = '.';
  for (; whole >= 100; whole /= 100) pair(whole % 100);
  // A single leading digit is written alone, since a pair would turn 7 into "07".
  if (whole >= 10) {
    pair(whole);
  } else {
    *--p = static_cast<char>('0' + whole);
  }
  if (negative && millionths != 0) *--p = '-';  // never "-0.000000"
  out.append(p, static_cast<std::size_t>(text + sizeof text - p));
}

void AppendIndex(std::string& out, std::uint32_t value) {
  char text[16];
  const auto result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

}  // namespace

std::string FixedDecimal(double value) {
  std::string s;
  AppendFixed(s, value);
  return s;
}

std::string WriteFloorScene(const FloorMesh& mesh, std::string_view note) {
  std::string clean(note);
  // A quote would end the string early and a line end would move the lines below it; each such
  // character becomes one blank.
  for (char& c : clean) {
    if (c == '\r' || c == '\n' || c == '"' || c == '\t') c = ' ';
  }
  std::string out;
  out.reserve(1024 + mesh.vertices.size() * 40 + mesh.triangles.size() * 12);
  out += "xsi 0300txt 0032";
  out += kEnd;
  out += kEnd;
  Line(out, 0, "SI_FileInfo {");
  Line(out, 1, "\"Floor0\",");
  Line(out, 1, "\"\",");
  Line(out, 1, "\"\",");
  Line(out, 1, "\"" + clean + "\",");
  Line(out, 0, "}");
  out += kEnd;
  Line(out, 0, "SI_Scene Scene {");
  for (const char* v : {"\"FRAMES\",", "1.000000,", "100.000000,", "29.970000,"}) Line(out, 1, v);
  Line(out, 0, "}");
  out += kEnd;
  Line(out, 0, "SI_CoordinateSystem coord {");
  for (const char* v : {"1,", "0,", "1,", "0,", "2,", "5,"}) Line(out, 1, v);
  Line(out, 0, "}");
  out += kEnd;
  Line(out, 0, "SI_Angle {");
  Line(out, 1, "0,");
  Line(out, 0, "}");
  out += kEnd;
  Line(out, 0, "SI_Ambience {");
  for (int i = 0; i < 3; ++i) Line(out, 1, "0.200000,");
  Line(out, 0, "}");
  out += kEnd;
  Line(out, 0, "SI_Model MDL-Scene_Root {");
  Identity(out, 1, "Scene_Root");
  Line(out, 1, "SI_Model MDL-Floor0 {");
  Identity(out, 2, "Floor0");
  Line(out, 2, "SI_Model MDL-Floor {");
  Identity(out, 3, "Floor");
  Line(out, 3, "SI_Mesh MSH-Floor {");
  Line(out, 4, "SI_Shape SHP-Floor-ORG {");
  Line(out, 5, "2,");
  Line(out, 5, "\"ORDERED\",");
  out += kEnd;
  Line(out, 5, std::to_string(mesh.vertices.size()) + ",");
  Line(out, 5, "\"POSITION\",");
  for (const FloorVertex& v : mesh.vertices) {
    out.append(5, '\t');
    // The loop variable's type selects the integer overload; as a double, every coordinate would
    // take the slower general route.
    for (const float c : {v.x, v.y, v.z}) {
      AppendFixed(out, c);
      out += ',';
    }
    out += kEnd;
  }
  out += kEnd;
  Line(out, 5, "1,");
  Line(out, 5, "\"NORMAL\",");
  Line(out, 5, "0.000000,1.000000,0.000000,");
  Line(out, 4, "}");
  // Indices left over after the last full triple are dropped, so 7 indices give 2 triangles and
  // the counts written below still agree with the rows.
  const std::size_t triangles = mesh.triangles.size() / 3;
  Line(out, 4, "SI_PolygonList Floor {");
  Line(out, 5, std::to_string(triangles) + ",");
  Line(out, 5, "\"NORMAL\",");
  Line(out, 5, std::to_string(triangles * 3) + ",");
  // Corner counts, position indices and normal indices, a line of at most 32 triangles each.
  std::string row;
  for (std::size_t t = 0; t < triangles; ++t) {
    row += "3,";
    // Flushes after every 32nd triangle and after the last: 70 triangles give rows of 32, 32 and
    // 6. The last flush also leaves the row empty for the next loop.
    if (t % 32 == 31 || t + 1 == triangles) {
      Line(out, 5, row);
      row.clear();
    }
  }
  for (std::size_t t = 0; t < triangles; ++t) {
    for (std::size_t k = 0; k < 3; ++k) {
      // Indices are written as given, so the caller must keep them below the vertex count; the
      // structural reading rejects a list with an index outside the positions.
      AppendIndex(row, mesh.triangles[t * 3 + k]);
      row += ',';
    }
    if (t % 32 == 31 || t + 1 == triangles) {
      Line(out, 5, row);
      row.clear();
    }
  }
  for (std::size_t t = 0; t < triangles; ++t) {
    // The shape holds a single normal, so every corner refers to index 0.
    row += "0,0,0,";
    if (t % 32 == 31 || t + 1 == triangles) {
      Line(out, 5, row);
      row.clear();
    }
  }
  Line(out, 4, "}");
  Line(out, 3, "}");
  Line(out, 2, "}");
  Line(out, 1, "}");
  Line(out, 0, "}");
  return out;
}

}  // namespace egressa

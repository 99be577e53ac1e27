// The floor reader over small dotXSI fixtures, whole and fed in small pieces, and the file reader's errors.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DiskSupport.h"
#include "ForwardingFileSystem.h"
#include "NamedCases.h"
#include "PieceSource.h"
#include "floorplan/FloorReader.h"
#include "floorplan/FloorSource.h"

using namespace egressa;

namespace {

const std::string kMeshLine = "\t\t\tSI_Mesh MSH-Floor {";
const std::string kIndent5 = "\t\t\t\t\t";

// A scene file whose mesh line is `meshLine`, with `count` as the text of the count line (after five TABs) and
// one line per vertex text (after five TABs). `eol` ends every line.
std::string Scene(const std::string& count, const std::vector<std::string>& vertices, const std::string& eol = "\n",
                  const std::string& meshLine = kMeshLine, const std::string& before = "") {
  std::string s = "xsi 0300txt 0032" + eol + eol + "SI_Model MDL-Scene_Root {" + eol + before;
  s += meshLine + eol;
  s += "\t\t\t\tSI_Shape SHP-Floor-ORG {" + eol + kIndent5 + "2," + eol + kIndent5 + "\"ORDERED\"," + eol + eol;
  s += kIndent5 + count + eol + kIndent5 + "\"POSITION\"," + eol;
  for (const std::string& v : vertices) s += kIndent5 + v + eol;
  s += eol + kIndent5 + "1," + eol + kIndent5 + "\"NORMAL\"," + eol + kIndent5 + "0.000000,1.000000,0.000000," + eol;
  s += "\t\t\t\t}" + eol + "\t\t\t}" + eol + "}" + eol;
  return s;
}

const std::vector<std::string> kSquare = {"-5.000000,0.000000,-5.000000,", "5.000000,0.000000,-5.000000,",
                                          "5.000000,0.000000,5.000000,", "-5.000000,0.000000,5.000000,"};
const std::vector<FloorVertex> kSquareOutline = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};

struct Case {
  const char* name;
  std::string bytes;
  float extentIn;
  bool ok;
  std::vector<FloorVertex> outline;  // expected when ok
  float extent;
  const char* error;  // expected part of the error when !ok
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The square, with its count line "\t\t\t\t12,": the five skipped characters take the 1, the count is 2.
std::string CountIndentedByFour() {
  std::string s = Scene("4,", kSquare);
  const std::string countLine = kIndent5 + "4,\n";
  return s.replace(s.find(countLine), countLine.size(), "\t\t\t\t12,\n");
}

std::vector<Case> Cases() {
  const std::string longText(10000, 'x');
  std::string twoMeshes = Scene("4,", kSquare);
  twoMeshes += Scene("1,", {"9,9,9,"});
  std::string bigCount = Scene("1000000,", {"1,2,3,", "4,5,6,"});
  bigCount.erase(bigCount.find("4,5,6,\n") + 7);  // the file ends after the second vertex line
  std::string truncated = "xsi 0300txt 0032\n" + kMeshLine + "\n\t\t\t\tSI_Shape {\n";
  return {
      {"example_square", Scene("4,", kSquare), 0.0f, true, kSquareOutline, 5.0f, ""},
      {"exponent",
       Scene("2,", {"1.5e+002,0,0,", "2E1,-1.25e-1,0,"}),
       0.0f,
       true,
       {{150, 0, 0}, {20, -0.125f, 0}},
       150.0f,
       ""},
      {"negative_values",
       Scene("2,", {"-7.25,0,-3,", "1,-2,+4,"}),
       0.0f,
       true,
       {{-7.25f, 0, -3}, {1, -2, 4}},
       7.25f,
       ""},
      {"y_counts_for_extent", Scene("2,", {"1,9,2,", "-1,-2,-3,"}), 0.0f, true, {{1, 9, 2}, {-1, -2, -3}}, 9.0f, ""},
      {"extent_never_lowered", Scene("4,", kSquare), 12.0f, true, kSquareOutline, 12.0f, ""},
      {"first_of_two_meshes", twoMeshes, 0.0f, true, kSquareOutline, 5.0f, ""},
      // Not the fixed layout, but the structural reading finds the same mesh.
      {"two_tabs_read_by_structure", Scene("4,", kSquare, "\n", "\t\tSI_Mesh MSH-Floor {"), 0.0f, true, kSquareOutline,
       5.0f, ""},
      {"four_tabs_read_by_structure", Scene("4,", kSquare, "\n", "\t\t\t\tSI_Mesh MSH-Floor {"), 0.0f, true,
       kSquareOutline, 5.0f, ""},
      {"blanks_read_by_structure", Scene("4,", kSquare, "\n", "      SI_Mesh MSH-Floor {"), 0.0f, true, kSquareOutline,
       5.0f, ""},
      {"lower_case_is_no_mesh",
       Scene("4,", kSquare, "\n", "\t\t\tSI_mesh MSH-Floor {"),
       0.0f,
       false,
       {},
       0.0f,
       "no floor mesh"},
      {"empty_file", "", 0.0f, false, {}, 0.0f, "no floor mesh"},
      {"count_zero_raises_extent_first", Scene("0,", {"-8,1,2,"}), 3.0f, false, {}, 8.0f, "vertex count 0 is below 1"},
      {"count_negative", Scene("-3,", {"1,2,3,"}), 0.0f, false, {}, 3.0f, "vertex count -3 is below 1"},
      {"count_not_a_number", Scene("many,", {"1,2,3,"}), 0.0f, false, {}, 0.0f, "no vertex count"},
      {"count_overflows", Scene("99999999999,", {"1,2,3,"}), 0.0f, false, {}, 0.0f, "no vertex count"},
      {"short_file", truncated, 0.0f, false, {}, 0.0f, "no vertex count"},
      {"mesh_line_at_end_without_line_feed", "x\n" + kMeshLine, 0.0f, false, {}, 0.0f, "no vertex count"},
      // The count line's five skipped characters are taken from the number when it is indented less.
      {"count_indented_by_four_loses_a_digit",
       CountIndentedByFour(),
       0.0f,
       true,
       {kSquareOutline[0], kSquareOutline[1]},
       5.0f,
       ""},
      {"long_line_before_mesh", Scene("4,", kSquare, "\n", kMeshLine, "; " + longText + "\n"), 0.0f, true,
       kSquareOutline, 5.0f, ""},
      {"line_of_255_before_mesh", Scene("4,", kSquare, "\n", kMeshLine, std::string(255, 'y') + "\n"), 0.0f, true,
       kSquareOutline, 5.0f, ""},
      {"long_vertex_lines",
       Scene("2,", {"1,2,3, " + longText, "4,5,6," + longText}),
       0.0f,
       true,
       {{1, 2, 3}, {4, 5, 6}},
       6.0f,
       ""},
      {"cr_lf_line_ends", Scene("4,", kSquare, "\r\n"), 0.0f, true, kSquareOutline, 5.0f, ""},
      {"count_beyond_lines_stops_at_end", bigCount, 0.0f, true, {{1, 2, 3}, {4, 5, 6}}, 6.0f, ""},
      // A real file goes on after the vertices: the reading stops at the first text that is not a number.
      {"count_beyond_vertices_stops_at_text",
       Scene("1000000,", {"1,2,3,"}),
       0.0f,
       true,
       {{1, 2, 3}, {1, 0, 0}},
       3.0f,
       ""},
      {"count_at_int_max", Scene("2147483647,", {"1,2,3,"}), 0.0f, true, {{1, 2, 3}, {1, 0, 0}}, 3.0f, ""},
      {"text_in_vertex_keeps_what_was_read",
       Scene("3,", {"1,2,3,", "7,abc,8,", "9,9,9,"}),
       0.0f,
       true,
       {{1, 2, 3}, {7, 0, 0}},
       7.0f,
       ""},
      // A coordinate too large for a float refuses the file, naming the line and the number; the extent passed in
      // stands.
      {"overflowing_first_vertex_refuses_the_file",
       Scene("2,", {"1e39,2,3,", "4,5,6,"}),
       0.0f,
       false,
       {},
       0.0f,
       "floor: line 11: \"1e39\" is outside the single-precision range"},
      {"overflowing_coordinate_refuses_the_file",
       Scene("3,", {"1,2,3,", "4,-1e999,6,", "7,8,9,"}),
       2.5f,
       false,
       {},
       2.5f,
       "floor: line 12: \"-1e999\" is outside the single-precision range"},
      {"overflowing_coordinate_with_cr_lf",
       Scene("3,", {"1,2,3,", "4,5,6,", "7,8,3.5e38,"}, "\r\n"),
       0.0f,
       false,
       {},
       0.0f,
       "floor: line 13: \"3.5e38\" is outside the single-precision range"},
      // The line is the number's own, when the separators before it stand on other lines.
      {"overflowing_coordinate_after_line_breaks",
       Scene("2,", {"1,2,3,", "4", ",5", ",1e50,"}),
       0.0f,
       false,
       {},
       0.0f,
       "floor: line 14: \"1e50\" is outside the single-precision range"},
      {"largest_float_is_read",
       Scene("1,", {"3.4028235e38,0,-3.40282356e38,"}),
       0.0f,
       true,
       {{3.4028235e38f, 0, -3.4028235e38f}},
       3.4028235e38f,
       ""},
      // With a count below 1 the fixed layout has no floor: the structural reading decides, and reads no position.
      {"count_zero_leaves_an_overflow_to_the_structure",
       Scene("0,", {"1e39,1,2,"}),
       0.0f,
       false,
       {},
       0.0f,
       "vertex count 0 is below 1"},
      {"inf_and_nan_are_not_numbers",
       Scene("3,", {"1,2,3,", "inf,nan,6,", "7,8,9,"}),
       0.0f,
       true,
       {{1, 2, 3}, {0, 0, 0}},
       3.0f,
       ""},
      {"underflow_reads_as_zero",
       Scene("2,", {"1e-60,-1e-999,0.5,", "2,3,4,"}),
       0.0f,
       true,
       {{0, 0, 0.5f}, {2, 3, 4}},
       4.0f,
       ""},
      {"subnormal_is_kept", Scene("1,", {"1e-40,-1.4e-45,2,"}), 0.0f, true, {{1e-40f, -0x1p-149f, 2}}, 2.0f, ""},
      {"exponent_without_digits_is_not_a_number",
       Scene("2,", {"1,2,3,", "4e,5,6,"}),
       0.0f,
       true,
       {{1, 2, 3}, {0, 0, 0}},
       3.0f,
       ""},
      {"blanks_before_numbers",
       Scene("2,", {"1, 2,\t3,", " 4 , 5 , 6 ,"}),
       0.0f,
       true,
       {{1, 2, 3}, {4, 5, 6}},
       6.0f,
       ""},
  };
}

// Pieces of 1 to 7 bytes, to cross every block boundary.
using testing_support::PieceSource;
constexpr std::size_t kLargestPiece = 7;

void ExpectOutline(const FloorRead& read, const std::vector<FloorVertex>& outline) {
  ASSERT_EQ(read.vertices.size(), outline.size());
  for (std::size_t i = 0; i < outline.size(); ++i) {
    SCOPED_TRACE("vertex " + std::to_string(i));
    EXPECT_EQ(read.vertices[i].x, outline[i].x);
    EXPECT_EQ(read.vertices[i].y, outline[i].y);
    EXPECT_EQ(read.vertices[i].z, outline[i].z);
  }
}

class FloorReaderTable : public testing::TestWithParam<Case> {};

TEST_P(FloorReaderTable, ReadsWholeAndInPieces) {
  const Case& c = GetParam();
  const FloorRead whole = ReadFloor(c.bytes, c.extentIn);
  PieceSource source(c.bytes, kLargestPiece);
  const FloorRead pieces = ReadFloorFrom(source, c.extentIn, "floor", 16);
  for (const FloorRead* read : {&whole, &pieces}) {
    SCOPED_TRACE(read == &whole ? "whole" : "in pieces");
    EXPECT_EQ(read->ok(), c.ok) << Describe(read->failure);
    EXPECT_EQ(read->extent, c.extent);
    if (c.ok) {
      ExpectOutline(*read, c.outline);
    } else {
      EXPECT_TRUE(read->vertices.empty());
      EXPECT_NE(Describe(read->failure).find(c.error), std::string::npos) << Describe(read->failure);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FloorReaderTable, testing::ValuesIn(Cases()), testing_support::CaseName());

// Every coordinate reads as the correctly rounded float of its text, the one std::from_chars gives: random plain
// decimals of up to 19 digits, half-way cases between two floats, and a decimal just above a half-way point
// whose nearest double is that point.
TEST(FloorReaderNumbers, CoordinatesAreCorrectlyRounded) {
  std::vector<std::string> texts = {"16777217",
                                    "16777219",
                                    "-16777217.0",
                                    "0.1",
                                    "3.4028235e38",
                                    "1.17549435e-38",
                                    "9007199254740993",
                                    "0.30000001192092896",
                                    "2.5000001",
                                    "1e-45",
                                    "7.0064923e-46",
                                    "0.5000000298023224",
                                    "-0.5000000298023224",
                                    "0.5000000298023223"};
  std::uint64_t state = 0x2545F4914F6CDD1Dull;
  auto next = [&state]() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (int i = 0; i < 3000; ++i) {
    std::string text = next() % 2 ? "-" : "";
    const int intDigits = static_cast<int>(next() % 11), fracDigits = static_cast<int>(next() % 13);
    for (int d = 0; d < intDigits; ++d) text += static_cast<char>('0' + next() % 10);
    if (fracDigits > 0 || intDigits == 0) text += '.';
    for (int d = 0; d < fracDigits || (intDigits == 0 && d == 0); ++d) text += static_cast<char>('0' + next() % 10);
    texts.push_back(text);
  }
  std::vector<std::string> lines;
  for (const std::string& t : texts) lines.push_back(t + ",0," + t + ",");
  const FloorRead read = ReadFloor(Scene(std::to_string(texts.size()) + ",", lines));
  ASSERT_TRUE(read.ok()) << Describe(read.failure);
  ASSERT_EQ(read.vertices.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    float expected = 0.0f;
    std::from_chars(texts[i].data(), texts[i].data() + texts[i].size(), expected);
    EXPECT_EQ(read.vertices[i].x, expected) << texts[i];
    EXPECT_EQ(read.vertices[i].z, expected) << texts[i];
  }
}

// Files in a temporary folder, read through the process's file system rooted there, by their names below it.
class FloorFileTest : public testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    testing_support::WriteFile(m_temp.path() / name, bytes);
    return name;
  }
  testing_support::TempDir m_temp{"floor-reader"};
  std::unique_ptr<FileSystem> m_fileSystem = RealFileSystemAt(m_temp.str());
};

TEST_F(FloorFileTest, ReadsAFileInBlocksLikeTheBytes) {
  // More than one 64 KiB block, with a vertex line straddling the first boundary.
  std::vector<std::string> lines;
  std::vector<FloorVertex> outline;
  for (int i = 0; i < 5000; ++i) {
    lines.push_back(std::to_string(i) + ".5,-1.25," + std::to_string(-i) + ",");
    outline.push_back({i + 0.5f, -1.25f, static_cast<float>(-i)});
  }
  const std::string bytes = Scene("5000,", lines, "\r\n");
  const FloorRead read = ReadFloorFile(*m_fileSystem, Write("big.xsi", bytes), 1.0f);
  EXPECT_TRUE(read.ok()) << Describe(read.failure);
  EXPECT_EQ(read.extent, 4999.5f);
  ExpectOutline(read, outline);
}

TEST_F(FloorFileTest, ErrorsNameTheFileAndTheReason) {
  FloorRead read = ReadFloorFile(*m_fileSystem, "missing.xsi", 2.0f);
  EXPECT_FALSE(read.ok());
  EXPECT_EQ(Describe(read.failure), "cannot open missing.xsi: " + testing_support::MissingFileReason());
  EXPECT_EQ(read.extent, 2.0f);

  std::filesystem::create_directory(m_temp.path() / "folder");
  read = ReadFloorFile(*m_fileSystem, "folder");
  EXPECT_FALSE(read.ok());
#ifdef _WIN32
  // Windows refuses to open a directory as a file at all.
  EXPECT_EQ(Describe(read.failure), "cannot open folder: " + testing_support::DirectoryAsFileReason());
#else
  EXPECT_EQ(Describe(read.failure), "cannot read folder: Is a directory");
#endif

  read = ReadFloorFile(*m_fileSystem, Write("empty.xsi", ""));
  EXPECT_FALSE(read.ok());
  EXPECT_EQ(Describe(read.failure).rfind("empty.xsi: no floor mesh", 0), 0u) << Describe(read.failure);
  EXPECT_EQ(read.failure.code, FailureCode::kNoFloor);

  read = ReadFloorFile(*m_fileSystem, Write("huge.xsi", Scene("2,", {"1,2,3,", "4,1e50,6,"})), 2.0f);
  EXPECT_FALSE(read.ok());
  EXPECT_EQ(Describe(read.failure), "huge.xsi: line 12: \"1e50\" is outside the single-precision range");
  EXPECT_EQ(read.failure.code, FailureCode::kInvalid);
  EXPECT_EQ(read.extent, 2.0f);
}

// The real file system, except that the file named `path` fails as told: its opening, every read after the
// first `goodReads`, or its size given as `claimedSize` (0: the real one). It counts the reads asked of it.
class FailingFloorFileSystem : public ForwardingFileSystem {
 public:
  explicit FailingFloorFileSystem(std::unique_ptr<FileSystem> inner) : ForwardingFileSystem(std::move(inner)) {}

  std::error_code OpenForReading(const std::string& path, std::unique_ptr<ReadableFile>* file,
                                 LinkPolicy links = LinkPolicy::kFollow) override {
    if (path == failing && openError) return openError;
    std::error_code error = ForwardingFileSystem::OpenForReading(path, file, links);
    if (!error && path == failing) *file = std::make_unique<Failing>(*this, std::move(*file));
    return error;
  }

  std::string failing;
  std::error_code openError;
  int goodReads = 1 << 30;
  std::uint64_t claimedSize = 0;
  int reads = 0;

 private:
  class Failing : public ForwardingReadableFile {
   public:
    Failing(FailingFloorFileSystem& fs, std::unique_ptr<ReadableFile> inner)
        : ForwardingReadableFile(std::move(inner)), m_fs(fs) {}
    std::error_code Read(char* buffer, std::size_t capacity, std::size_t* delivered) override {
      *delivered = 0;
      if (m_fs.reads++ >= m_fs.goodReads) return std::make_error_code(std::errc::io_error);
      return ForwardingReadableFile::Read(buffer, capacity, delivered);
    }
    std::uint64_t Size() const override {
      return m_fs.claimedSize != 0 ? m_fs.claimedSize : ForwardingReadableFile::Size();
    }

   private:
    FailingFloorFileSystem& m_fs;
  };
};

// Every failure of the file system reaches the result with the file's path and the system's reason; nothing
// read before a failed read is kept, and the extent passed in stands.
TEST_F(FloorFileTest, FailuresOfTheFileSystemNameTheFileAndTheReason) {
  std::vector<std::string> lines(80000, "1.5,0.25,-2.5,");  // more than the reader's 1 MiB block
  const std::string path = Write("plan.xsi", Scene("80000,", lines));
  FailingFloorFileSystem fileSystem(RealFileSystemAt(m_temp.str()));
  fileSystem.failing = path;

  fileSystem.openError = std::make_error_code(std::errc::permission_denied);
  FloorRead read = ReadFloorFile(fileSystem, path, 3.0f);
  EXPECT_FALSE(read.ok());
  EXPECT_EQ(Describe(read.failure), "cannot open " + path + ": " + fileSystem.openError.message());
  EXPECT_EQ(read.extent, 3.0f);

  fileSystem.openError = {};
  fileSystem.goodReads = 1;
  read = ReadFloorFile(fileSystem, path, 3.0f);
  EXPECT_FALSE(read.ok());
  EXPECT_EQ(Describe(read.failure), "cannot read " + path + ": " + std::make_error_code(std::errc::io_error).message());
  EXPECT_EQ(read.failure.code, std::errc::io_error);  // the system's code, through the reading in blocks
  EXPECT_TRUE(read.vertices.empty());
  EXPECT_EQ(read.extent, 3.0f);
  EXPECT_GE(fileSystem.reads, 2);  // the failure came after the first block

  // A file known to be too large is refused before a byte of it is read.
  fileSystem.goodReads = 1 << 30;
  fileSystem.reads = 0;
  fileSystem.claimedSize = kMaxFloorBytes + 1;
  read = ReadFloorFile(fileSystem, path, 3.0f);
  EXPECT_FALSE(read.ok());
  EXPECT_EQ(Describe(read.failure), "cannot read " + path + ": larger than the 1 GiB a floor plan may have");
  EXPECT_EQ(fileSystem.reads, 0);

  // Through the file system that does not fail, the same file reads whole.
  fileSystem.failing.clear();
  read = ReadFloorFile(fileSystem, path, 3.0f);
  EXPECT_TRUE(read.ok()) << Describe(read.failure);
  EXPECT_EQ(read.vertices.size(), lines.size());
}

// Kept or dropped, the bytes read give the same floor and the same failures; kept, they are the file's bytes
// exactly, with its permissions; a failure is said as a value too, and keeps no bytes.
TEST_F(FloorFileTest, KeepingTheBytesReadsTheSameFloorAndTheSameFailures) {
  std::vector<std::string> lines(80000, "1.5,0.25,-2.5,");  // more than the reader's 1 MiB block
  const std::string big = Scene("80000,", lines);
  const std::string path = Write("plan.xsi", big);
  Write("text.xsi", "no floor here\n");
  std::filesystem::create_directory(m_temp.path() / "folder");
  FailingFloorFileSystem fileSystem(RealFileSystemAt(m_temp.str()));
  struct Way {
    const char* name;
    std::string path;
    std::function<void()> arrange;
    bool failure;
  } ways[] = {
      {"whole", path, [] {}, false},
      {"no_floor", "text.xsi", [] {}, false},
      {"missing", "missing.xsi", [] {}, true},
      {"directory", "folder", [] {}, true},
      {"refused", path,
       [&] {
         fileSystem.failing = path;
         fileSystem.openError = std::make_error_code(std::errc::permission_denied);
       },
       true},
      {"read_fails_later", path,
       [&] {
         fileSystem.failing = path;
         fileSystem.goodReads = 1;
       },
       true},
      {"too_large", path,
       [&] {
         fileSystem.failing = path;
         fileSystem.claimedSize = kMaxFloorBytes + 1;
       },
       true},
  };
  for (const Way& c : ways) {
    SCOPED_TRACE(c.name);
    FloorFile results[2];
    for (FloorBytes bytes : {FloorBytes::kKeep, FloorBytes::kDrop}) {
      fileSystem.failing.clear();
      fileSystem.openError = {};
      fileSystem.goodReads = 1 << 30;
      fileSystem.claimedSize = 0;
      c.arrange();
      results[bytes == FloorBytes::kKeep ? 0 : 1] = LoadFloorFile(fileSystem, c.path, bytes, 3.0f);
    }
    const FloorFile& kept = results[0];
    const FloorFile& dropped = results[1];
    EXPECT_EQ(static_cast<bool>(kept.failure), c.failure);
    EXPECT_EQ(static_cast<bool>(dropped.failure), c.failure);
    if (c.failure) {
      EXPECT_EQ(Describe(kept.read.failure), Describe(kept.failure));
      EXPECT_EQ(Describe(dropped.read.failure), Describe(dropped.failure));
      EXPECT_TRUE(kept.content.bytes.empty());
    }
    EXPECT_EQ(kept.read.ok(), dropped.read.ok());
    EXPECT_EQ(Describe(kept.read.failure), Describe(dropped.read.failure));
    EXPECT_EQ(kept.read.extent, dropped.read.extent);
    EXPECT_EQ(kept.read.vertices.size(), dropped.read.vertices.size());
    EXPECT_TRUE(dropped.content.bytes.empty());
  }
  const FloorFile whole = LoadFloorFile(*m_fileSystem, path, FloorBytes::kKeep);
  EXPECT_EQ(whole.content.bytes, big);
#ifndef _WIN32
  std::filesystem::permissions(m_temp.path() / path, std::filesystem::perms::owner_read);
  EXPECT_EQ(LoadFloorFile(*m_fileSystem, path, FloorBytes::kKeep).content.permissions & 0777, 0400u);
#endif
}

// `ascii` as UTF-16 in the given byte order, after its byte-order mark.
std::string Utf16(const std::string& ascii, bool little) {
  std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
  for (const char c : ascii) {
    out += little ? c : '\0';
    out += little ? '\0' : c;
  }
  return out;
}

// A floor saved as UTF-16 is refused, naming the encoding, in either layout and whatever follows the mark; one in
// UTF-8 with its byte-order mark is read.
TEST(FloorReaderEncodings, Utf16IsRefusedNamingTheEncoding) {
  const std::string structural =
      "xsi 0300txt 0032\nSI_Mesh MSH-Floor { SI_Shape S { 1, \"ORDERED\", 3, \"POSITION\", 0,0,0, 4,0,0, 4,0,1, } }\n";
  const std::string little =
      "cannot read plan.xsi: the file is UTF-16 (little-endian) text; save it as plain text "
      "(UTF-8 or ANSI)";
  const std::string big =
      "cannot read plan.xsi: the file is UTF-16 (big-endian) text; save it as plain text "
      "(UTF-8 or ANSI)";
  struct EncodingCase {
    const char* name;
    std::string bytes;
    std::string error;  // empty: the floor is read
  };
  const EncodingCase cases[] = {
      {"little_endian", Utf16(Scene("4,", kSquare, "\r\n"), true), little},
      {"big_endian", Utf16(Scene("4,", kSquare, "\r\n"), false), big},
      {"little_endian_structural", Utf16(structural, true), little},
      {"big_endian_structural", Utf16(structural, false), big},
      {"mark_alone", "\xFF\xFE", little},
      {"utf8_with_its_mark", "\xEF\xBB\xBF" + Scene("4,", kSquare), ""},
  };
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FloorRead whole = ReadFloor(c.bytes, 2.0f, "plan.xsi");
    PieceSource source(c.bytes, kLargestPiece);
    const FloorRead pieces = ReadFloorFrom(source, 2.0f, "plan.xsi", 16);
    for (const FloorRead* read : {&whole, &pieces}) {
      SCOPED_TRACE(read == &whole ? "whole" : "in pieces");
      if (c.error.empty()) {
        EXPECT_TRUE(read->ok()) << Describe(read->failure);
        ExpectOutline(*read, kSquareOutline);
        continue;
      }
      EXPECT_FALSE(read->ok());
      EXPECT_EQ(Describe(read->failure), c.error);
      EXPECT_TRUE(read->vertices.empty());
      EXPECT_EQ(read->extent, 2.0f);
    }
  }
}

}  // namespace

// The scenario sheet as a reader gets it: the PDF rendered and read back with poppler's tools
// (pdftotext for its words, pdfinfo for its page, pdftoppm for its pixels), the PNG and SVG as
// their formats begin, failures of the file system followed to the failure the caller gets, and
// the rules that choose the format, the paper and the scale.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DiskSupport.h"
#include "FaultyFileSystem.h"
#include "Fixtures.h"
#include "NamedCases.h"
#include "scenario/ScenarioCommand.h"
#include "scenario/WorkPlace.h"
#include "sheet/ScenarioSheet.h"
#include "sheet/SheetDrawing.h"
#include "sheet/SheetFile.h"
#include "sheet/SummarySheet.h"

using namespace egressa;
using namespace egressa::sheet;

namespace {

namespace fs = std::filesystem;
using testing_support::MakeWorkDir;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// What a command prints on stdout, or nothing when it cannot be run (poppler is not there, or the
// tests run under wine, where Linux programs are not started).
bool RunTool(const std::string& command, std::string* output) {
  // Cleared before anything can fail, so a caller that uses one string for several commands never
  // reads the text of an earlier one.
  output->clear();
#ifdef _WIN32
  (void)command;
  return false;
#else
  // popen starts a shell, so a missing tool does not show here: the shell then ends with a
  // non-zero status, which the pclose below turns into false.
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[4096];
  // Appends by the count read and not as a C string, because pdftoppm's pixels may contain zero
  // bytes.
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output->append(buffer, n);
  return pclose(pipe) == 0;
#endif
}

// The value of one line "Name:   value" of pdfinfo's report.
std::string InfoField(const std::string& info, const std::string& name) {
  // For "Pages:   1" and the name "Pages", the search starts behind the colon, skips the spaces
  // and returns "1". An empty value gives an empty string, since the first character that is not a
  // space is then the line's end. The first match in the report counts, wherever it stands.
  const std::size_t at = info.find(name + ":");
  if (at == std::string::npos) return {};
  std::size_t from = info.find_first_not_of(' ', at + name.size() + 1);
  return info.substr(from, info.find('\n', from) - from);
}

// Only the exit status counts here; the version text is not looked at. Tests that read a PDF back
// call this first and skip themselves when it is false.
bool HavePoppler() {
  std::string version;
  return RunTool("pdftotext -v", &version) || RunTool("pdftotext -v 2>&1", &version);
}

// A rendered page, row by row, three bytes to a pixel. A width of 0 means that the rendering
// failed.
struct Pixels {
  int width = 0, height = 0;
  std::string rgb;  // width * height * 3 bytes
};

// The PDF's page rendered at `dpi` (pdftoppm's PPM).
Pixels Render(const fs::path& pdf, int dpi) {
  Pixels image;
  std::string ppm;
  if (!RunTool("pdftoppm -r " + std::to_string(dpi) + " -singlefile '" + pdf.string() + "'", &ppm)) return image;
  // "P6\n<w> <h>\n255\n" then the pixels.
  int maximum = 0, consumed = 0;
  // %n stores how many characters were read and is not counted in the result, so a good header
  // gives 3.
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &image.width, &image.height, &maximum, &consumed) != 3) return image;
  // Exactly one whitespace byte separates the header from the pixels. For "P6\n827 1170\n255\n"
  // consumed is 15 and the pixels start at 16. Skipping all whitespace instead could swallow
  // pixels whose bytes look like spaces or newlines.
  image.rgb = ppm.substr(static_cast<std::size_t>(consumed) + 1);
  return image;
}

// How many pixels are within `tolerance` of the colour (r, g, b), 0..255.
int CountColour(const Pixels& image, int r, int g, int b, int tolerance = 18) {
  int count = 0;
  for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
    // Plain char may be signed, in which case a channel of 200 would read as -56; hence the cast
    // before the comparison.
    const int pr = static_cast<unsigned char>(image.rgb[i]);
    const int pg = static_cast<unsigned char>(image.rgb[i + 1]);
    const int pb = static_cast<unsigned char>(image.rgb[i + 2]);
    // Each channel is compared on its own: with a tolerance of 18, a wanted 26 accepts 8 to 44.
    // This lets pixels slightly blended at the edge of a shape count too.
    if (std::abs(pr - r) <= tolerance && std::abs(pg - g) <= tolerance && std::abs(pb - b) <= tolerance) ++count;
  }
  return count;
}

// A work folder with the repository's templates and the sheet of `scenario` drawn from it.
class SheetOfScenarioTest : public testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so the tests can rely on m_fs and
  // m_place. FindWorkPlace returns a failure that is false when all went well.
  void SetUp() override {
    MakeWorkDir(m_dir.path());
    m_fs = RealFileSystemAt(m_dir.str());
    ASSERT_FALSE(FindWorkPlace(*m_fs, "", &m_place));
  }

  // The facts are fixed, so the tests can search the sheet for them word by word. The two hashes
  // use different letters so that one cannot be taken for the other.
  SheetContent ContentOf(const Scenario& scenario) {
    const ScenarioOnFloor look = LookAtScenario(scenario, m_place, *m_fs);
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(look.ok);
    SheetFacts facts;
    facts.title = "office-west";
    facts.scenarioFile = "/plans/office-west.json";
    facts.scenarioSha256 = std::string(64, 'a');
    facts.floorSha256 = std::string(64, 'b');
    facts.program = "Egressa 9.8.7";
    facts.date = "2026-12-16 09:30";
    return SheetOfScenario(scenario, look, facts);
  }

  // The extension of the name chooses the format. The name is relative to the work folder that
  // m_fs is rooted in, while the path returned is the full one, which the poppler tools and
  // ReadFile need. It is returned even when the write failed, with the failure already recorded.
  fs::path Write(const Scenario& scenario, const std::string& name, Paper paper = Paper::kA4) {
    SheetFormat format;
    EXPECT_TRUE(FormatOfPath(name, &format));
    const SheetWritten written = WriteSheet(*m_fs, name, format, ContentOf(scenario), paper);
    EXPECT_TRUE(written.ok) << Describe(written.failure);
    return m_dir.path() / name;
  }

  // Declared before m_fs, so it is destroyed after it.
  TempDir m_dir;
  std::unique_ptr<FileSystem> m_fs;
  WorkPlace m_place;
};

// 3 x 2 + 4 + 5 = 15 people: ten fill the one group and 5 are scattered. Positions are in tenths
// of a metre, so the exit at z = 65 appears on the sheet as 6.5 m. Several tests expect texts made
// from these numbers, so a change here must be carried over to them.
Scenario Office() {
  Scenario s;
  s.pairs = 3;
  s.adults = 4;
  s.children = 5;
  s.scatter = Scatter::kFloor;
  s.seed = 20261216;
  s.exits = {{0.0f, 65.0f}, {-56.0f, 0.0f}};
  s.groups = {{20.0f, -30.0f}};
  return s;
}

TEST_F(SheetOfScenarioTest, PdfReadsBackWithTheScenarioItsFloorAndItsFiles) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler's pdftotext is not there to read the PDF back";
  const fs::path pdf = Write(Office(), "sheet.pdf");
  std::string info, words;
  ASSERT_TRUE(RunTool("pdfinfo '" + pdf.string() + "'", &info));
  EXPECT_EQ(InfoField(info, "Pages"), "1");
  // A4 is 210 mm x 297 mm, in points of 1/72 inch.
  EXPECT_EQ(InfoField(info, "Page size"), "595.276 x 841.89 pts (A4)");
  EXPECT_EQ(InfoField(info, "Title"), "office-west");
  EXPECT_EQ(InfoField(info, "Creator"), "Egressa 9.8.7");
  ASSERT_TRUE(RunTool("pdftotext -raw '" + pdf.string() + "' -", &words));
  for (const char* expected :
       {"office-west", "Scenario sheet", "2026-12-16 09:30", "Pairs 3", "Adults 4", "Children 5",
        "People 15: 10 in 1 group of ten, 5 scattered", "Seed 20261216", "on the floor, from the seed",
        "Exit 1 (0, 6.5) m, 1 m wide, placed", "Exit 2 (-5.6, 0) m, 1 m wide, placed", "/plans/office-west.json",
        "unchanged/floor.xsi (the default floor)", "Egressa 9.8.7", "scale 1:"}) {
    EXPECT_NE(words.find(expected), std::string::npos) << "missing \"" << expected << "\" in:\n" << words;
  }
  // Hashes are long words: they may break over lines, but every character is there.
  std::string joined;
  // Joining all words lets a hash that was broken over lines be found as one run of 64 letters.
  for (char c : words) {
    if (c != '\n' && c != ' ') joined += c;
  }
  EXPECT_NE(joined.find(std::string(64, 'a')), std::string::npos) << words;
}

TEST_F(SheetOfScenarioTest, TheChecksAreOnTheSheetAndSoIsSayingNoneSpoke) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler's pdftotext is not there to read the PDF back";
  Scenario lonely = Office();
  // One placed exit leaves the second to the script's default at z = -65, which the sheet must
  // name as a default.
  lonely.exits = {{12.3f, -40.5f}};
  std::string words;
  ASSERT_TRUE(RunTool("pdftotext -raw '" + Write(lonely, "checks.pdf").string() + "' -", &words));
  EXPECT_NE(words.find("Exit 1 at (1.23, -4.05) m is 1.8 m from the floor's edge"), std::string::npos) << words;
  EXPECT_NE(words.find("Exit 2 (0, -6.5) m, 1 m wide, the script's default"), std::string::npos) << words;

  // Both exits are placed and there are no people, a scenario for which no check has anything to
  // say.
  Scenario fine;
  fine.exits = {{0.0f, 65.0f}, {0.0f, -65.0f}};
  ASSERT_TRUE(RunTool("pdftotext -raw '" + Write(fine, "fine.pdf").string() + "' -", &words));
  EXPECT_NE(words.find("None spoke"), std::string::npos) << words;
}

TEST_F(SheetOfScenarioTest, LetterPaperIsLetter) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler's pdfinfo is not there to read the PDF back";
  std::string info;
  ASSERT_TRUE(RunTool("pdfinfo '" + Write(Office(), "letter.pdf", Paper::kLetter).string() + "'", &info));
  // 8.5 x 11 inches at 72 points to the inch.
  EXPECT_EQ(InfoField(info, "Page size"), "612 x 792 pts (letter)");
}

// People are drawn by kind in their colours; kinds the counts do not have are not drawn.
struct KindCase {
  const char* name;
  int pairs, adults, children;
  bool parents, adultsShown, childrenShown;
};
void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class SheetKindsTest : public SheetOfScenarioTest, public testing::WithParamInterface<KindCase> {};

TEST_P(SheetKindsTest, PeopleAreDrawnByKind) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler's pdftoppm is not there to render the PDF";
  const KindCase& c = GetParam();
  Scenario s = Office();
  s.pairs = c.pairs;
  s.adults = c.adults;
  s.children = c.children;
  const Pixels image = Render(Write(s, "kinds.pdf"), 100);
  ASSERT_GT(image.width, 0);
  // A sheet with nobody on it shows each colour only in the legend: more is the plan's dots.
  const Pixels nobody = Render(Write(Scenario{}, "nobody.pdf"), 100);
  // The margin of 20 pixels keeps small differences in text or edges from passing for people. The
  // result is compared with the expected flag both ways, so a colour that should be missing fails
  // the test as well.
  auto more = [&](int r, int g, int b) { return CountColour(image, r, g, b) > CountColour(nobody, r, g, b) + 20; };
  EXPECT_EQ(more(26, 77, 191), c.parents) << "parents";
  EXPECT_EQ(more(26, 140, 64), c.adultsShown) << "adults";
  EXPECT_EQ(more(242, 140, 13), c.childrenShown) << "children";
  // The exits are red bars on the plan.
  EXPECT_GT(CountColour(image, 204, 26, 26), 60);
}

// Each case with a single kind also shows that the other two colours stay off the plan. With only
// pairs, the children's colour is expected to be missing too.
INSTANTIATE_TEST_SUITE_P(Kinds, SheetKindsTest,
                         testing::Values(KindCase{"everyone", 3, 4, 5, true, true, true},
                                         KindCase{"only_pairs", 8, 0, 0, true, false, false},
                                         KindCase{"only_adults", 0, 12, 0, false, true, false},
                                         KindCase{"only_children", 0, 0, 12, false, false, true}),
                         testing_support::CaseName());

TEST_F(SheetOfScenarioTest, PngAndSvgAreWhatTheirNamesSay) {
  const std::string png = ReadFile(Write(Office(), "sheet.PNG"));
  // The signature takes 8 bytes, the first chunk's length and type 8 more, and the width and
  // height 4 each: 24 bytes must be there before they are read.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // PNG stores its numbers with the highest byte first: the bytes 00 00 04 D8 at offset 16 make 4
  // x 256 + 216 = 1240.
  auto big = [&png](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  // A4 at 150 pixels to the inch.
  EXPECT_EQ(big(16), 1240);
  EXPECT_EQ(big(20), 1754);
  const std::string svg = ReadFile(Write(Office(), "sheet.svg"));
  // rfind from position 0 can match only at the start, so this asks whether the text begins with
  // the XML declaration.
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("width=\"595.275591pt\""), std::string::npos) << svg.substr(0, 300);
}

TEST_F(SheetOfScenarioTest, AFailedWriteLeavesTheEarlierSheetAndSaysWhich) {
  WriteFile(m_dir.path() / "sheet.pdf", "the sheet of last week");
  // "close" has to stay last. Its failure leaves the new sheet in place of the old one, and a kind
  // tried after it would no longer find last week's text.
  for (const char* kind : {"open-write", "append", "close"}) {
    // The call of that kind to fail is found by a run that fails nothing.
    FaultyFileSystem counting(m_dir.str());
    // Built through m_fs, so the reading it needs is not in the log of the counting run. Both runs
    // then write the same content and make their calls in the same order, which the position found
    // below depends on.
    const SheetContent content = ContentOf(Office());
    ASSERT_TRUE(WriteSheet(counting, "counted.pdf", SheetFormat::kPdf, content, Paper::kA4).ok);
    int at = 0;
    for (std::size_t i = 0; i < counting.Log().size(); ++i) {
      if (counting.Log()[i].kind == kind) {
        // Calls are numbered from 1 and the log from 0. An at that is still 0 after the loop means
        // the write never made such a call, and the assertion below stops the test.
        at = static_cast<int>(i) + 1;
        break;
      }
    }
    ASSERT_GT(at, 0) << kind;
    FaultyFileSystem faulty(m_dir.str(), at);
    const SheetWritten written = WriteSheet(faulty, "sheet.pdf", SheetFormat::kPdf, content, Paper::kA4);
    EXPECT_FALSE(written.ok) << kind;
    // The failure names the step in the caller's terms, which differ from the kinds in the log:
    // opening is reported as "create" and appending as "write".
    EXPECT_EQ(written.failure.operation, std::string(kind) == "open-write" ? "create"
                                         : std::string(kind) == "append"   ? "write"
                                                                           : "close");
    EXPECT_EQ(written.failure.path, "sheet.pdf");
    EXPECT_FALSE(written.failure.Reason().empty());
    // (The fake's failed Close has put the file in place already: only the real one's keeps the old.)
    if (std::string(kind) != "close") {
      EXPECT_TRUE(ReadFile(m_dir.path() / "sheet.pdf") == "the sheet of last week") << kind;
    }
  }
}

// The format is compared only when known is true; in the other cases its value is a filler.
struct FormatCase {
  const char* name;
  const char* path;
  bool known;
  SheetFormat format;
};
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }
class SheetFormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(SheetFormatTest, TheExtensionChoosesTheFormat) {
  const FormatCase& c = GetParam();
  SheetFormat format = SheetFormat::kPdf;
  EXPECT_EQ(FormatOfPath(c.path, &format), c.known);
  if (c.known) {
    EXPECT_EQ(format, c.format);
  }
}

// Only the last part of the path counts, so the dot in "x.pdf/sheet" gives no format and the one
// in "a.b/sheet.svg" does no harm. A name that is nothing but ".pdf" has no extension. Case does
// not matter.
INSTANTIATE_TEST_SUITE_P(Formats, SheetFormatTest,
                         testing::Values(FormatCase{"pdf", "out/sheet.pdf", true, SheetFormat::kPdf},
                                         FormatCase{"upper_case", "SHEET.PDF", true, SheetFormat::kPdf},
                                         FormatCase{"svg", "a.b/sheet.svg", true, SheetFormat::kSvg},
                                         FormatCase{"png", "sheet.Png", true, SheetFormat::kPng},
                                         FormatCase{"no_extension", "sheet", false, SheetFormat::kPdf},
                                         FormatCase{"only_the_extension", ".pdf", false, SheetFormat::kPdf},
                                         FormatCase{"folder_looks_like_pdf", "x.pdf/sheet", false, SheetFormat::kPdf},
                                         FormatCase{"other", "sheet.jpeg", false, SheetFormat::kPdf}),
                         testing_support::CaseName());

struct PaperCase {
  const char* name;
  const char* locale;
  Paper paper;
};
void PrintTo(const PaperCase& c, std::ostream* out) { *out << c.name; }
class SheetPaperTest : public testing::TestWithParam<PaperCase> {};

TEST_P(SheetPaperTest, TheLocaleChoosesThePaper) { EXPECT_EQ(PaperOfLocale(GetParam().locale), GetParam().paper); }

// The territory decides, whether it follows an underscore or a hyphen and whatever comes after it,
// such as ".UTF-8" or "@euro". Locales without a territory get A4.
INSTANTIATE_TEST_SUITE_P(Papers, SheetPaperTest,
                         testing::Values(PaperCase{"united_states", "en_US.UTF-8", Paper::kLetter},
                                         PaperCase{"canada_french", "fr_CA", Paper::kLetter},
                                         PaperCase{"mexico_windows_form", "es-MX", Paper::kLetter},
                                         PaperCase{"britain", "en_GB.UTF-8", Paper::kA4},
                                         PaperCase{"germany_with_modifier", "de_DE@euro", Paper::kA4},
                                         PaperCase{"c_locale", "C", Paper::kA4},
                                         PaperCase{"posix", "POSIX", Paper::kA4},
                                         PaperCase{"c_utf8", "C.UTF-8", Paper::kA4}),
                         testing_support::CaseName());

TEST(SheetScale, TheScaleIsTheSmallestRoundOneThatFits) {
  // 12.4 m across 150 mm of paper needs 1:82.7, so 1:100; 40 m over the same 1:266.7, so 1:500.
  const double points150mm = 0.150 / 0.0254 * 72.0;
  EXPECT_DOUBLE_EQ(RoundScale(12.4, points150mm), 100.0);
  // 30 m over 150 mm is exactly 1:200, and 37.5 m is exactly 1:250. A rounding error in the
  // division must not push such a length to the next scale.
  EXPECT_DOUBLE_EQ(RoundScale(30.0, points150mm), 200.0);
  EXPECT_DOUBLE_EQ(RoundScale(37.5, points150mm), 250.0);
  EXPECT_DOUBLE_EQ(RoundScale(40.0, points150mm), 500.0);
  EXPECT_DOUBLE_EQ(RoundScale(15.0, points150mm), 100.0);  // exactly 1:100 fits
  // The grid's lines at least 28 points apart: at 1:100 (28.35 points a metre) every metre.
  EXPECT_DOUBLE_EQ(GridStep(72.0 / 0.0254 / 100.0, 28.0), 1.0);
  // At 1:200 a metre is 14.17 points, too close for a line each, while 2 m give 28.35. At 1:1000 a
  // metre is 2.83 points, so it takes 10 m.
  EXPECT_DOUBLE_EQ(GridStep(72.0 / 0.0254 / 200.0, 28.0), 2.0);
  EXPECT_DOUBLE_EQ(GridStep(72.0 / 0.0254 / 1000.0, 28.0), 10.0);
}

}  // namespace

namespace {

TEST(SweepSummary, TheDistributionsFiguresAreThoseOfTheVariants) {
  // NAN stands for a variant without a figure and is left out, which leaves 1, 2, 3, 4 and 10 in
  // order. The median is the third of them, the mean is 20 / 5 = 4, and 95% of 5 is 4.75, so p95
  // is the fifth value.
  const egressa::sheet::Distribution d = egressa::sheet::DistributionOf({4.0f, 1.0f, 3.0f, 2.0f, NAN, 10.0f});
  EXPECT_EQ(d.count, 5);
  EXPECT_DOUBLE_EQ(d.smallest, 1.0);
  EXPECT_DOUBLE_EQ(d.median, 3.0);  // at least half do not exceed it
  EXPECT_DOUBLE_EQ(d.p95, 10.0);
  EXPECT_DOUBLE_EQ(d.largest, 10.0);
  EXPECT_DOUBLE_EQ(d.mean, 4.0);
  EXPECT_EQ(egressa::sheet::DistributionOf({}).count, 0);
}

TEST(SweepSummary, ThePageReadsBackWithTheSweepsFigures) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler's pdftotext is not there to read the PDF back";
  TempDir dir;
  // Within this test fs is the file system and hides the namespace alias of the same name.
  const auto fs = RealFileSystemAt(dir.str());
  egressa::sheet::SummaryContent summary;
  summary.title = "Sweep of office-study.json";
  summary.date = "2026-12-16 09:30";
  summary.program = "Egressa 9.8.7";
  summary.study = "/plans/office-study.json";
  summary.studySha256 = std::string(64, 'd');
  summary.variants = 40;
  summary.written = 37;
  summary.refused = 2;
  summary.failed = 1;
  // One figure for each of the 37 written variants. The walks run through 20 to 26: the values 20,
  // 21 and 22 come 6, 6 and 5 times, 17 in all, so the 19th of the 37 is 23, the median expected
  // below. The estimates run from 30 to 34.
  for (int i = 0; i < 37; ++i) {
    summary.farthestWalks.push_back(20.0f + static_cast<float>(i % 7));
    summary.estimates.push_back(30.0f + static_cast<float>(i % 5));
  }
  ASSERT_TRUE(egressa::sheet::WriteSummary(*fs, "summary.pdf", summary, Paper::kA4).ok);
  std::string words;
  ASSERT_TRUE(RunTool("pdftotext -raw '" + (dir.path() / "summary.pdf").string() + "' -", &words));
  for (const char* expected : {"Sweep of office-study.json", "Sweep summary", "/plans/office-study.json",
                               "40: 37 written, 2 refused by their checks, 1 failed", "Farthest walk of each variant",
                               "Estimate of each variant", "Median 23 m", "Largest 26 m", "Smallest 30 s"}) {
    EXPECT_NE(words.find(expected), std::string::npos) << "missing \"" << expected << "\" in:\n" << words;
  }
}

}  // namespace

// The icon files kept in apps/resources/icons, which the Debian package installs in the icon
// theme and the Windows programs carry, show exactly what the code draws: each PNG at its size,
// and each image of the Windows icon file (32-bit bitmaps with their AND mask, PNG at 256
// pixels) read back here with a reader of its own. A failure names the file; after a change to
// the drawing, build the target update-app-icons to write the files again.
#include <cstdint>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/mstream.h>

#include "DiskSupport.h"
#include "Fixtures.h"
#include "resources/AppIcon.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::SourceDir;

const char kRegenerate[] =
    "; after a change to the icon's drawing run `cmake --build <build dir> --target update-app-icons`";

class ToolkitBase : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(wxInitialize());
    wxImage::AddHandler(new wxPNGHandler);
  }
  void TearDown() override { wxUninitialize(); }
};
::testing::Environment* const g_toolkit = ::testing::AddGlobalTestEnvironment(new ToolkitBase);

fs::path IconDir() { return SourceDir() / "apps" / "resources" / "icons"; }

// Empty when the two images are equal in size and in every channel of every pixel; else where
// they first differ.
std::string Difference(const wxImage& actual, const wxImage& drawn) {
  std::ostringstream out;
  if (actual.GetWidth() != drawn.GetWidth() || actual.GetHeight() != drawn.GetHeight()) {
    out << "size " << actual.GetWidth() << "x" << actual.GetHeight() << ", drawn " << drawn.GetWidth() << "x"
        << drawn.GetHeight();
    return out.str();
  }
  if (!actual.HasAlpha()) return "no alpha channel";
  for (int y = 0; y < drawn.GetHeight(); ++y) {
    for (int x = 0; x < drawn.GetWidth(); ++x) {
      const int a[4] = {actual.GetRed(x, y), actual.GetGreen(x, y), actual.GetBlue(x, y), actual.GetAlpha(x, y)};
      const int d[4] = {drawn.GetRed(x, y), drawn.GetGreen(x, y), drawn.GetBlue(x, y), drawn.GetAlpha(x, y)};
      if (a[0] != d[0] || a[1] != d[1] || a[2] != d[2] || a[3] != d[3]) {
        out << "pixel (" << x << ", " << y << ") is RGBA " << a[0] << "," << a[1] << "," << a[2] << "," << a[3]
            << ", drawn " << d[0] << "," << d[1] << "," << d[2] << "," << d[3];
        return out.str();
      }
    }
  }
  return "";
}

wxImage DecodePng(const std::string& bytes) {
  wxMemoryInputStream stream(bytes.data(), bytes.size());
  wxImage image;
  image.LoadFile(stream, wxBITMAP_TYPE_PNG);
  return image;
}

unsigned Get16(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
std::uint32_t Get32(const std::string& b, std::size_t at) { return Get16(b, at) | Get16(b, at + 2) << 16; }

// One image of an icon file stored as a bitmap: the header, BGRA rows bottom-up, then the AND
// mask, which must be set exactly where the pixel is fully transparent. Sets *error when the
// data is not such a bitmap of `size` pixels.
wxImage DecodeIconBitmap(const std::string& data, int size, std::string* error) {
  const std::size_t mask_row = ((size + 31) / 32) * 4;
  const std::size_t expected = 40 + static_cast<std::size_t>(size) * size * 4 + mask_row * size;
  if (data.size() != expected || Get32(data, 0) != 40 || Get32(data, 4) != static_cast<std::uint32_t>(size) ||
      Get32(data, 8) != static_cast<std::uint32_t>(2 * size) || Get16(data, 12) != 1 || Get16(data, 14) != 32 ||
      Get32(data, 16) != 0) {
    *error = "not a 32-bit uncompressed bitmap of " + std::to_string(size) + " pixels";
    return wxImage();
  }
  wxImage image(size, size);
  image.InitAlpha();
  const std::size_t mask = 40 + static_cast<std::size_t>(size) * size * 4;
  for (int row = 0; row < size; ++row) {
    const int y = size - 1 - row;
    for (int x = 0; x < size; ++x) {
      const std::size_t at = 40 + (static_cast<std::size_t>(row) * size + x) * 4;
      const auto channel = [&](int i) { return static_cast<unsigned char>(data[at + i]); };
      image.SetRGB(x, y, channel(2), channel(1), channel(0));
      image.SetAlpha(x, y, channel(3));
      const bool masked = static_cast<unsigned char>(data[mask + row * mask_row + x / 8]) & (0x80 >> (x % 8));
      if (masked != (channel(3) == 0)) {
        *error = "the AND mask disagrees with the alpha at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        return wxImage();
      }
    }
  }
  return image;
}

TEST(AppIconFiles, FolderHoldsTheExportedFilesOnly) {
  std::set<std::string> expected = {"egressa.ico"};
  for (int size : egressa::kAppIconPngSizes) expected.insert("egressa-" + std::to_string(size) + ".png");
  std::set<std::string> present;
  for (const auto& entry : fs::directory_iterator(IconDir())) present.insert(entry.path().filename().string());
  EXPECT_EQ(present, expected) << IconDir() << kRegenerate;
}

class PngFile : public ::testing::TestWithParam<int> {};

TEST_P(PngFile, ShowsTheDrawing) {
  const int size = GetParam();
  const fs::path path = IconDir() / ("egressa-" + std::to_string(size) + ".png");
  ASSERT_TRUE(fs::exists(path)) << path << kRegenerate;
  const wxImage image = DecodePng(ReadFile(path));
  ASSERT_TRUE(image.IsOk()) << path << " is not a PNG image";
  EXPECT_EQ(Difference(image, egressa::DrawAppIconImage(size)), "") << path << kRegenerate;
}

INSTANTIATE_TEST_SUITE_P(Sizes, PngFile, ::testing::ValuesIn(egressa::kAppIconPngSizes),
                         [](const ::testing::TestParamInfo<int>& size) { return "px" + std::to_string(size.param); });

TEST(AppIconFiles, WindowsIconHoldsTheDrawingAtEachSize) {
  const fs::path path = IconDir() / "egressa.ico";
  const std::string ico = ReadFile(path);
  const std::size_t count = std::size(egressa::kAppIconIcoSizes);
  ASSERT_GE(ico.size(), 6 + 16 * count) << path << kRegenerate;
  ASSERT_EQ(Get16(ico, 0), 0u) << path;
  ASSERT_EQ(Get16(ico, 2), 1u) << path << " is not an icon file";
  ASSERT_EQ(Get16(ico, 4), count) << path << kRegenerate;
  for (std::size_t i = 0; i < count; ++i) {
    const int size = egressa::kAppIconIcoSizes[i];
    SCOPED_TRACE(path.string() + ", image " + std::to_string(i) + " (" + std::to_string(size) + " px)");
    const std::size_t entry = 6 + 16 * i;
    // A width or height of 0 in the directory stands for 256.
    EXPECT_EQ(static_cast<unsigned char>(ico[entry]), size >= 256 ? 0 : size);
    EXPECT_EQ(static_cast<unsigned char>(ico[entry + 1]), size >= 256 ? 0 : size);
    EXPECT_EQ(Get16(ico, entry + 6), 32u) << "bits per pixel";
    const std::uint32_t length = Get32(ico, entry + 8);
    const std::uint32_t offset = Get32(ico, entry + 12);
    ASSERT_LE(static_cast<std::size_t>(offset) + length, ico.size()) << "the image runs past the end of the file";
    const std::string data = ico.substr(offset, length);
    wxImage image;
    std::string error;
    if (data.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
      image = DecodePng(data);
      if (!image.IsOk()) error = "a PNG image that does not decode";
    } else {
      image = DecodeIconBitmap(data, size, &error);
    }
    ASSERT_EQ(error, "");
    EXPECT_EQ(Difference(image, egressa::DrawAppIconImage(size)), "") << kRegenerate;
  }
}

}  // namespace

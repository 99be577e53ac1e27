// egressa-icon-export: writes the application icon drawn in code (AppIcon.h) as the image
// files the packages ship, into one folder:
//   egressa-N.png  for each size N of kAppIconPngSizes (the icon theme's NxN/apps/egressa.png)
//   egressa.ico    the Windows icon of the three programs, one image per size of
//                  kAppIconIcoSizes: 32-bit bitmaps with their AND mask, and the 256 pixel
//                  image as PNG (the form Windows reads at that size)
// The files are kept in the source tree (apps/resources/icons), since the Windows build cannot
// run this tool; a test checks that they still show what the code draws.
//
//   egressa-icon-export DIR      exit 0 written, 1 a file could not be written, 2 usage
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <wx/init.h>
#include <wx/mstream.h>

#include "resources/AppIcon.h"

namespace {

using Bytes = std::vector<unsigned char>;

void Put16(Bytes& out, unsigned value) {
  out.push_back(value & 0xff);
  out.push_back((value >> 8) & 0xff);
}

void Put32(Bytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back((value >> shift) & 0xff);
}

bool EncodePng(const wxImage& image, Bytes* png) {
  wxMemoryOutputStream stream;
  if (!image.SaveFile(stream, wxBITMAP_TYPE_PNG)) return false;
  png->resize(stream.GetLength());
  stream.CopyTo(png->data(), png->size());
  return true;
}

// An icon image as Windows stores it in an icon file: a bitmap header with twice the height
// (colour rows, then mask rows), the BGRA rows bottom-up, then the 1-bit AND mask (set where
// the pixel is fully transparent), each mask row padded to 4 bytes.
Bytes IconBitmap(const wxImage& image) {
  const int size = image.GetWidth();
  const int mask_row = ((size + 31) / 32) * 4;
  Bytes out;
  Put32(out, 40);        // header size
  Put32(out, size);      // width
  Put32(out, 2 * size);  // height of colour and mask together
  Put16(out, 1);         // planes
  Put16(out, 32);        // bits per pixel
  Put32(out, 0);         // uncompressed
  Put32(out, size * size * 4 + mask_row * size);
  for (int i = 0; i < 4; ++i) Put32(out, 0);  // resolution and palette: unused
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      out.push_back(image.GetBlue(x, y));
      out.push_back(image.GetGreen(x, y));
      out.push_back(image.GetRed(x, y));
      out.push_back(image.GetAlpha(x, y));
    }
  }
  for (int y = size - 1; y >= 0; --y) {
    Bytes row(mask_row, 0);
    for (int x = 0; x < size; ++x) {
      if (image.GetAlpha(x, y) == 0) row[x / 8] |= 0x80 >> (x % 8);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "egressa-icon-export: cannot write " << path << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: egressa-icon-export DIR\n"
                 "Writes the application icon as egressa-N.png (N = pixel size) and egressa.ico into DIR.\n";
    return 2;
  }
  wxInitializer toolkit(argc, argv);
  if (!toolkit.IsOk()) {
    std::cerr << "egressa-icon-export: the toolkit could not be initialised\n";
    return 1;
  }
  wxImage::AddHandler(new wxPNGHandler);
  const std::string dir = argv[1];

  for (int size : egressa::kAppIconPngSizes) {
    Bytes png;
    const std::string path = dir + "/egressa-" + std::to_string(size) + ".png";
    if (!EncodePng(egressa::DrawAppIconImage(size), &png)) {
      std::cerr << "egressa-icon-export: cannot encode " << path << "\n";
      return 1;
    }
    if (!WriteFile(path, png)) return 1;
  }

  std::vector<Bytes> images;
  for (int size : egressa::kAppIconIcoSizes) {
    const wxImage image = egressa::DrawAppIconImage(size);
    Bytes data;
    if (size >= 256) {
      if (!EncodePng(image, &data)) {
        std::cerr << "egressa-icon-export: cannot encode the " << size << " pixel icon image\n";
        return 1;
      }
    } else {
      data = IconBitmap(image);
    }
    images.push_back(std::move(data));
  }
  Bytes ico;
  Put16(ico, 0);  // reserved
  Put16(ico, 1);  // an icon, not a cursor
  Put16(ico, static_cast<unsigned>(images.size()));
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const int size = egressa::kAppIconIcoSizes[i];
    ico.push_back(size >= 256 ? 0 : size);  // width; 0 stands for 256
    ico.push_back(size >= 256 ? 0 : size);  // height
    ico.push_back(0);                       // no palette
    ico.push_back(0);                       // reserved
    Put16(ico, 1);                          // planes
    Put16(ico, 32);                         // bits per pixel
    Put32(ico, static_cast<std::uint32_t>(images[i].size()));
    Put32(ico, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const Bytes& image : images) ico.insert(ico.end(), image.begin(), image.end());
  return WriteFile(dir + "/egressa.ico", ico) ? 0 : 1;
}

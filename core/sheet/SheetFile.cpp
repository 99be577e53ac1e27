// Writing a sheet: a Cairo surface for the format, its bytes streamed through the file-system seam.
#include "sheet/SheetFile.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <system_error>

#include "platform/Paths.h"
#include "sheet/SheetDrawing.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace egressa::sheet {

namespace {

// WritePage uses this figure twice, for the image's size in pixels and for the context's scale.
// Both have to come from the same number, or the page would overrun the image or leave part of it
// empty.
constexpr double kPngPixelsPerInch = 150.0;

std::string Lower(std::string text) {
  // The cast to unsigned char is required: std::tolower is undefined for the negative values that
  // bytes above 127 take where char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// Where Cairo's bytes go: the file being written, and the first failure.
struct Sink {
  WritableFile* file = nullptr;
  // Once set it stays set, so the error reported is that of the write that first failed and not of
  // a later one.
  std::error_code error;
};

// Cairo calls this with each run of bytes it produces, and sees no more than success or a write
// error. The file system's own code stays in the sink, where WritePage looks for it after the
// drawing. Calls that come after a failure return at once, without touching the file again.
cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length) {
  Sink* sink = static_cast<Sink*>(closure);
  if (sink->error) return CAIRO_STATUS_WRITE_ERROR;
  sink->error = sink->file->Append(reinterpret_cast<const char*>(data), length);
  return sink->error ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

// The PDF's own date, "YYYY-MM-DDTHH:MM", from the sheet's "YYYY-MM-DD HH:MM".
std::string PdfDate(const std::string& date) {
  std::string iso = date;
  // Index 10 is the character just after "YYYY-MM-DD". A text that is shorter or has no space
  // there passes through unchanged.
  if (iso.size() >= 11 && iso[10] == ' ') iso[10] = 'T';
  return iso;
}

}  // namespace

bool FormatOfPath(const std::string& path, SheetFormat* format) {
  const std::string name = Lower(paths::FileName(path));
  auto ends = [&name](const char* extension) {
    const std::string e(extension);
    // The name must be longer than the extension, so "plan.PDF" is a PDF while a file called just
    // ".pdf" has no format. Only the file name is compared, never the folders before it.
    return name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
  };
  if (ends(".pdf")) {
    *format = SheetFormat::kPdf;
  } else if (ends(".svg")) {
    *format = SheetFormat::kSvg;
  } else if (ends(".png")) {
    *format = SheetFormat::kPng;
  } else {
    // `*format` is left untouched here, so a caller has to look at the result before using it.
    return false;
  }
  return true;
}

std::string UnknownFormatReason(const std::string& path) {
  return "sheet " + path + ": the name ends in none of .pdf, .svg and .png, which choose the format; name it so";
}

Paper PaperOfLocale(const std::string& locale) {
  // "en_US.UTF-8@euro" and "en-US": the country stands after the language.
  std::size_t at = locale.find_first_of("_-");
  if (at == std::string::npos) return Paper::kA4;
  std::string country;
  // Letters are taken up to the first other character: "en_US.UTF-8" gives "US". "C.UTF-8" has its
  // first separator inside "UTF-8", so the country comes out empty and the paper is A4.
  for (std::size_t i = at + 1; i < locale.size() && std::isalpha(static_cast<unsigned char>(locale[i])); ++i) {
    country += static_cast<char>(std::toupper(static_cast<unsigned char>(locale[i])));
  }
  static const char* const kLetter[] = {"US", "CA", "MX", "CL", "CO", "VE", "PH", "PR",
                                        "GT", "SV", "HN", "NI", "CR", "PA", "DO", "BZ"};
  for (const char* letter : kLetter) {
    if (country == letter) return Paper::kLetter;
  }
  return Paper::kA4;
}

Paper UsersPaper() {
#ifdef _WIN32
  // The paper size of the user's locale: 1 is Letter, 9 is A4 (and the rest are not sheets).
  DWORD size = 0;
  // With LOCALE_RETURN_NUMBER the call stores a binary number in the buffer in place of text, yet
  // the buffer's length is still counted in wide characters: 4 bytes / 2 = 2.
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_IPAPERSIZE | LOCALE_RETURN_NUMBER,
                      reinterpret_cast<LPWSTR>(&size), sizeof size / sizeof(wchar_t)) > 0) {
    return size == 1 ? Paper::kLetter : Paper::kA4;
  }
  return Paper::kA4;
#else
  for (const char* name : {"LC_ALL", "LC_PAPER", "LANG"}) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset, and the next one is tried. The first with
    // a value decides alone, even if it names no country.
    if (value != nullptr && *value != '\0') return PaperOfLocale(value);
  }
  return Paper::kA4;
#endif
}

const char* PaperName(Paper paper) { return paper == Paper::kLetter ? "Letter" : "A4"; }

SheetWritten WritePage(FileSystem& fileSystem, const std::string& path, SheetFormat format, const PageInfo& info,
                       Paper paper, const std::function<void(cairo_t*, PageSize)>& draw) {
  SheetWritten written;
  std::unique_ptr<WritableFile> file;
  if (std::error_code error = fileSystem.OpenForWriting(path, kNewFilePermissions, &file)) {
    written.failure = Failure{"create", path, error, {}};
    return written;
  }
  // The order of these locals matters. They are destroyed in reverse, so on an early return the
  // surface goes first, and the bytes it may still write then find the sink and the file alive.
  Sink sink{file.get(), {}};
  const PageSize page = SizeOf(paper);
  Surface surface;
  switch (format) {
    case SheetFormat::kPdf:
      surface.reset(cairo_pdf_surface_create_for_stream(WriteToSink, &sink, page.width, page.height));
      cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, info.title.c_str());
      cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, info.program.c_str());
      cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE, PdfDate(info.date).c_str());
      break;
    case SheetFormat::kSvg:
      surface.reset(cairo_svg_surface_create_for_stream(WriteToSink, &sink, page.width, page.height));
      cairo_svg_surface_set_document_unit(surface.get(), CAIRO_SVG_UNIT_PT);
      break;
    case SheetFormat::kPng:
      // The pixel size is the page at 150/72 pixels to the point, rounded: 612 by 792 points
      // become 1275 by 1650 pixels. An RGB24 image starts as zeros, which is black, so a white
      // page depends on `draw` painting one.
      surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24,
                                               static_cast<int>(std::lround(page.width * kPngPixelsPerInch / 72.0)),
                                               static_cast<int>(std::lround(page.height * kPngPixelsPerInch / 72.0))));
      break;
  }
  {
    // The block ends the context's life before the surface is encoded or finished below.
    Context cr(cairo_create(surface.get()));
    // The scale lets `draw` work in points for a PNG as it does for the vector formats.
    if (format == SheetFormat::kPng) cairo_scale(cr.get(), kPngPixelsPerInch / 72.0, kPngPixelsPerInch / 72.0);
    draw(cr.get(), page);
    cairo_show_page(cr.get());
    // A failed write also puts the context in an error state. It is passed over here and reported
    // below as "write" with the file system's code, which says more than Cairo's general write
    // error.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS && !sink.error) {
      written.failure = Failure{"draw", path, std::make_error_code(std::errc::io_error),
                                cairo_status_to_string(cairo_status(cr.get()))};
      return written;
    }
  }
  if (format == SheetFormat::kPng) {
    // Pending drawing has to reach the image's pixels before they are encoded.
    cairo_surface_flush(surface.get());
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface.get(), WriteToSink, &sink);
    if (status != CAIRO_STATUS_SUCCESS && !sink.error) {
      written.failure =
          Failure{"draw", path, std::make_error_code(std::errc::io_error), cairo_status_to_string(status)};
      return written;
    }
  } else {
    // Finishing a vector surface writes its last bytes.
    cairo_surface_finish(surface.get());
  }
  // This comes after the finishing above, whose last bytes can fail too, and before the surface's
  // status, which a failed write would also have spoiled.
  if (sink.error) {
    written.failure = Failure{"write", path, sink.error, {}};
    return written;
  }
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    written.failure = Failure{"draw", path, std::make_error_code(std::errc::io_error),
                              cairo_status_to_string(cairo_surface_status(surface.get()))};
    return written;
  }
  // The surface is released while the file is still open, so nothing of Cairo's can call the sink
  // after Close.
  surface.reset();
  // Close can fail as well, so success is recorded only after it.
  if (std::error_code error = file->Close()) {
    written.failure = Failure{"close", path, error, {}};
    return written;
  }
  written.ok = true;
  return written;
}

SheetWritten WriteSheet(FileSystem& fileSystem, const std::string& path, SheetFormat format,
                        const SheetContent& content, Paper paper) {
  return WritePage(fileSystem, path, format, PageInfo{content.title, content.program, content.date}, paper,
                   [&content](cairo_t* cr, PageSize page) { DrawSheetPage(cr, content, page); });
}

}  // namespace egressa::sheet

// Writing a scenario sheet: one page drawn with Cairo as a PDF, an SVG picture or a PNG image,
// the format chosen by the file's extension (.pdf, .svg, .png; any letter case).
//
// The page is A4 or Letter (Paper); a PNG has 150 pixels to the inch of that page. The bytes go
// through the file-system seam as they are made: the file takes its name only when the whole page
// is written, so a failure leaves an earlier file of that name as it was. Nothing thrown; the
// process's current directory plays no part.
#pragma once

#include <string>

#include "platform/Failure.h"
#include "platform/FileSystem.h"
#include "sheet/SheetContent.h"

namespace egressa::sheet {

enum class SheetFormat { kPdf, kSvg, kPng };

// The format that `path`'s extension names; false when it names none of the three.
bool FormatOfPath(const std::string& path, SheetFormat* format);

// Why `path` names no sheet format, and what to do: one sentence for a message.
std::string UnknownFormatReason(const std::string& path);

// The paper of a locale name ("en_US.UTF-8", "de_DE", "en-CA"): Letter in the countries that use
// it (the United States and Canada, Mexico, Chile, Colombia, Venezuela, the Philippines, Puerto
// Rico and Central America's), A4 everywhere else and for a name without a country ("C", "POSIX").
Paper PaperOfLocale(const std::string& locale);

// The paper of the user's own settings: on Windows the locale's paper size, elsewhere the
// locale named by LC_ALL, LC_PAPER or LANG (the first that is set).
Paper UsersPaper();

// "A4" or "Letter".
const char* PaperName(Paper paper);

struct SheetWritten {
  bool ok = false;
  Failure failure;  // when !ok: {"create", "write", "close" or "draw", path, reason}
};

// Draws `content` on one page of `paper` and writes it to `path` (below the root of `fileSystem`
// when relative) in `format`.
SheetWritten WriteSheet(FileSystem& fileSystem, const std::string& path, SheetFormat format,
                        const SheetContent& content, Paper paper);

}  // namespace egressa::sheet

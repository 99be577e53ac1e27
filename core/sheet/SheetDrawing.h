// The drawing of one sheet page on a Cairo context (internal to the sheet library): the plan to
// scale with its grid, scale bar, north arrow and legend, and below it the tables, the checks and
// the files. Units of the context: points (1/72 inch), the page's top left corner at the origin.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>

#include "sheet/SheetContent.h"
#include "sheet/SheetFile.h"

namespace egressa::sheet {

// The page's size in points.
struct PageSize {
  double width = 0.0;
  double height = 0.0;
};
PageSize SizeOf(Paper paper);

// Draws the whole page. Leaves the context's state as it found it.
void DrawSheetPage(cairo_t* cr, const SheetContent& content, PageSize page);

struct SummaryContent;
// Draws a sweep's summary page (SummarySheet.h).
void DrawSummaryPage(cairo_t* cr, const SummaryContent& content, PageSize page);

// What a written page says of itself (a PDF's title, creator and date).
struct PageInfo {
  std::string title, program, date;
};

// Writes one page drawn by `draw` as WriteSheet does (SheetFile.h).
SheetWritten WritePage(FileSystem& fileSystem, const std::string& path, SheetFormat format, const PageInfo& info,
                       Paper paper, const std::function<void(cairo_t*, PageSize)>& draw);

// The scale of a plan, 1 : denominator, for `metres` of the floor across `points` of paper: the
// smallest round denominator (1, 2, 2.5 or 5 times a power of ten) at which they fit.
double RoundScale(double metres, double points);

// The grid's spacing in metres for a plan at `pointsPerMetre`: the smallest of 1, 2, 5 times a
// power of ten whose lines stand at least `leastGap` points apart.
double GridStep(double pointsPerMetre, double leastGap);

}  // namespace egressa::sheet

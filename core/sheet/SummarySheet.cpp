// A sweep's summary page: the figures of its distributions, and the page written.
#include "sheet/SummarySheet.h"

#include <algorithm>
#include <cmath>

#include "sheet/SheetDrawing.h"

namespace egressa::sheet {

Distribution DistributionOf(std::vector<float> values) {
  values.erase(std::remove_if(values.begin(), values.end(), [](float v) { return !std::isfinite(v); }), values.end());
  Distribution d;
  d.count = static_cast<int64_t>(values.size());
  if (values.empty()) return d;
  std::sort(values.begin(), values.end());
  // The smallest value that at least a share `p` of them do not exceed.
  auto at = [&values](double p) {
    std::size_t rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
    rank = std::clamp<std::size_t>(rank, 1, values.size());
    return static_cast<double>(values[rank - 1]);
  };
  d.smallest = values.front();
  d.largest = values.back();
  d.median = at(0.5);
  d.p95 = at(0.95);
  double sum = 0.0;
  for (float v : values) sum += v;
  d.mean = sum / static_cast<double>(values.size());
  return d;
}

SheetWritten WriteSummary(FileSystem& fileSystem, const std::string& path, const SummaryContent& content, Paper paper) {
  return WritePage(fileSystem, path, SheetFormat::kPdf, PageInfo{content.title, content.program, content.date}, paper,
                   [&content](cairo_t* cr, PageSize page) { DrawSummaryPage(cr, content, page); });
}

}  // namespace egressa::sheet

// The summary page of a sweep: how its variants came out, one page in the sheet's style (PDF).
//
// It shows the study and its SHA-256, the variants written, refused by their checks and failed,
// and the distributions of the farthest walk and of the estimate over the variants written: a
// histogram of each and a table of the smallest, the median, the 95th percentile, the largest and
// the mean. Written as WriteSheet writes a sheet (SheetFile.h). Nothing thrown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "sheet/SheetFile.h"

namespace egressa::sheet {

struct SummaryContent {
  std::string title;  // "Sweep of study.json"
  std::string date;   // "YYYY-MM-DD HH:MM" (UTC)
  std::string program;
  std::string study;  // the study file
  std::string studySha256;
  int64_t variants = 0, written = 0, refused = 0, failed = 0;
  std::vector<float> farthestWalks;  // metres, one per variant written with its figures
  std::vector<float> estimates;      // seconds, likewise
};

// The figures of a distribution, as the table shows them.
struct Distribution {
  int64_t count = 0;
  double smallest = 0.0, median = 0.0, p95 = 0.0, largest = 0.0, mean = 0.0;
};
// Over `values` (not finite ones left out); the percentiles are the smallest values that at least
// half and 95 % of them do not exceed.
Distribution DistributionOf(std::vector<float> values);

SheetWritten WriteSummary(FileSystem& fileSystem, const std::string& path, const SummaryContent& content, Paper paper);

}  // namespace egressa::sheet

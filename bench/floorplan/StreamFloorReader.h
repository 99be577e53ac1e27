// A plain reader of the fixed floor layout with an input file stream, for comparison: lines of up to 255
// characters through getline, five characters skipped one at a time, numbers by formatted extraction in the
// classic locale. Used by the benchmark and by the stream_floor_inspect program of the whole-process comparison.
#pragma once

#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <locale>
#include <string>

#include "floorplan/FloorReader.h"

namespace egressa {

inline FloorRead StreamReadFloor(const std::string& path, float extent) {
  FloorRead result;
  result.extent = extent;
  std::ifstream in(path, std::ios::binary);
  in.imbue(std::locale::classic());
  char line[256];
  in.getline(line, sizeof line);
  for (;;) {
    if (!in) return result;
    if (std::strncmp(line, "\t\t\tSI_Mesh MSH-", 15) == 0) break;
    in.getline(line, sizeof line);
  }
  for (int i = 0; i < 4; ++i) in.getline(line, sizeof line);
  for (int i = 0; i < 5; ++i) in.get();
  int count = 0;
  in >> count;
  in.getline(line, sizeof line);
  in.getline(line, sizeof line);
  auto readVertex = [&](FloorVertex& v) {
    for (int i = 0; i < 5; ++i) in.get();
    in >> v.x;
    in.ignore(INT_MAX, ',');
    in >> v.y;
    in.ignore(INT_MAX, ',');
    in >> v.z;
    in.getline(line, sizeof line);
  };
  auto raise = [&](const FloorVertex& v) {
    for (float c : {v.x, v.y, v.z}) {
      if (std::fabs(c) > result.extent) result.extent = std::fabs(c);
    }
  };
  FloorVertex v;
  readVertex(v);
  raise(v);
  if (count < 1) return result;
  result.vertices.push_back(v);
  FloorVertex w;
  for (int i = 1; i < count; ++i) {
    readVertex(w);
    result.vertices.push_back(w);
    raise(w);
  }
  return result;
}

}  // namespace egressa

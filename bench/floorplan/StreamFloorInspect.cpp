// stream_floor_inspect FLOOR.xsi: the whole-process counterpart of `egressa-batch inspect` built on the plain
// formatted-stream reader of the fixed layout. It prints the same first fields (path, vertices, extent, bounds);
// exit 0 when a floor was read, 2 otherwise. Only for the comparison in inspect_vs_stream.sh.
#include <algorithm>
#include <cstdio>
#include <string>

#include "StreamFloorReader.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: stream_floor_inspect FLOOR.xsi\n");
    return 2;
  }
  const egressa::FloorRead read = egressa::StreamReadFloor(argv[1], 0.0f);
  if (!read.ok()) {
    std::fprintf(stderr, "stream_floor_inspect: %s: no floor mesh\n", argv[1]);
    return 2;
  }
  egressa::FloorVertex low = read.vertices.front(), high = low;
  for (const egressa::FloorVertex& v : read.vertices) {
    low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
    high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
  }
  std::printf(
      "{\"path\":\"%s\",\"vertices\":%zu,\"extent\":%.9g,\"bounds\":{\"min\":[%.9g,%.9g,%.9g],"
      "\"max\":[%.9g,%.9g,%.9g]}}\n",
      argv[1], read.vertices.size(), read.extent, low.x, low.y, low.z, high.x, high.y, high.z);
  return 0;
}

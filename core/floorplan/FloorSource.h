// Floor byte sources: the reader's input in blocks, for the file reader and for tests and tools that feed the
// reader from elsewhere (in small pieces, say, to check that block boundaries change nothing).
#pragma once

#include <cstddef>
#include <string_view>

#include "floorplan/FloorReader.h"

namespace egressa {

class FloorByteSource {
 public:
  virtual ~FloorByteSource() = default;
  // Copies up to `capacity` bytes into `buffer` and returns how many; 0 at the end of the input. On a failure it
  // returns 0 and puts what went wrong, naming the input, into `failure`.
  virtual std::size_t Read(char* buffer, std::size_t capacity, Failure& failure) = 0;
  // The number of bytes the source expects to give, 0 when it does not know; it only sizes the reader's buffer.
  virtual std::size_t SizeHint() const { return 0; }
};

// Reads the floor from `source` in blocks of `blockSize` bytes, gathered into memory (the structural reading needs
// the whole file), then as ReadFloor does: same results as ReadFloor over the same bytes. A read failure makes the
// result not ok, with the source's failure.
FloorRead ReadFloorFrom(FloorByteSource& source, float extent, std::string_view name,
                        std::size_t blockSize = 64 * 1024);

}  // namespace egressa

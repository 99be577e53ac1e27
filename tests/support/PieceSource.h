// A floor byte source that hands the reader its bytes in small pieces of changing size (1 to
// `largest` bytes, in turn), so that every place in the input falls on a block boundary once;
// a reading in pieces must find what a reading of the whole bytes finds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "floorplan/FloorSource.h"

namespace testing_support {

class PieceSource : public egressa::FloorByteSource {
 public:
  PieceSource(std::string_view bytes, std::size_t largest) : m_bytes(bytes), m_largest(largest) {}
  std::size_t Read(char* buffer, std::size_t capacity, std::string&) override {
    const std::size_t n = std::min({capacity, m_bytes.size() - m_at, 1 + m_at % m_largest});
    std::copy_n(m_bytes.data() + m_at, n, buffer);
    m_at += n;
    return n;
  }

 private:
  std::string_view m_bytes;
  std::size_t m_largest;
  std::size_t m_at = 0;
};

}  // namespace testing_support

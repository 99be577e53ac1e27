// A floor byte source that hands the reader its bytes in small pieces, so that places in the input
// fall on block boundaries; a reading in pieces must find what a reading of the whole bytes finds.
// Shared by the floor tests and the floor fuzz targets.
//   Pieces::kChanging  1 to `largest` bytes, in turn: every place falls on a boundary once;
//   Pieces::kFixed     always `largest` bytes (the last piece may be shorter).
// With SizeHint::kGiven the source tells the reader how many bytes to expect, as a file does.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "floorplan/FloorSource.h"

namespace testing_support {

class PieceSource : public egressa::FloorByteSource {
 public:
  enum class Pieces { kChanging, kFixed };
  enum class Hint { kNone, kGiven };

  PieceSource(std::string_view bytes, std::size_t largest, Pieces pieces = Pieces::kChanging, Hint hint = Hint::kNone)
      : m_bytes(bytes), m_largest(largest), m_pieces(pieces), m_hint(hint) {}
  std::size_t Read(char* buffer, std::size_t capacity, egressa::Failure&) override {
    const std::size_t piece = m_pieces == Pieces::kFixed ? m_largest : 1 + m_at % m_largest;
    const std::size_t n = std::min({capacity, m_bytes.size() - m_at, piece});
    std::copy_n(m_bytes.data() + m_at, n, buffer);
    m_at += n;
    return n;
  }
  std::size_t SizeHint() const override { return m_hint == Hint::kGiven ? m_bytes.size() : 0; }

 private:
  std::string_view m_bytes;
  std::size_t m_largest;
  Pieces m_pieces;
  Hint m_hint;
  std::size_t m_at = 0;
};

}  // namespace testing_support

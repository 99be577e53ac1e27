// Floor blocks: the buffer refilled from the source, and the tape.
#include "floorplan/detail/FloorBlocks.h"

#include <algorithm>
#include <cstring>

#include "floorplan/HugePages.h"

namespace egressa {

FloorBlocks::FloorBlocks(FloorByteSource& source, std::size_t blockSize)
    : m_source(source), m_buffer(blockSize < 16 ? 16 : blockSize), m_sizeHint(source.SizeHint()) {
  m_mark = m_buffer.data();
}

bool FloorBlocks::Refill(const char*& p, const char*& e) {
  if (m_end) return false;
  Append(p);
  m_consumed += static_cast<std::size_t>(p - m_buffer.data());
  const std::size_t keep = static_cast<std::size_t>(e - p);
  if (keep != 0 && p != m_buffer.data()) std::memmove(m_buffer.data(), p, keep);
  if (keep == m_buffer.size()) m_buffer.resize(m_buffer.size() * 2);
  char* base = m_buffer.data();
  const std::size_t got = m_source.Read(base + keep, m_buffer.size() - keep, m_readFailure);
  p = m_mark = base;
  e = base + keep + got;
  if (got == 0) m_end = true;
  return got != 0;
}

void FloorBlocks::Record(const char* p, bool on) {
  Append(p);
  m_recording = on;
  m_mark = p;
}

std::size_t FloorBlocks::TapePlace(const char* p) {
  Record(p, m_recording);
  return m_tape.size();
}

const std::string& FloorBlocks::TapeToEnd(const char*& p, const char*& e, bool whole) {
  Record(p, true);
  if (whole && m_tape.capacity() < m_sizeHint) Reserve();
  for (p = e; Refill(p, e); p = e) {
  }
  Record(p, false);
  return m_tape;
}

// Recording: puts the bytes passed over since the mark on the tape. A tape that grows past one block is sized for
// the whole input at once, when the source knows its size.
void FloorBlocks::Append(const char* p) {
  if (!m_recording || p == m_mark) return;
  const std::size_t more = static_cast<std::size_t>(p - m_mark);
  if (m_tape.size() + more > std::max(m_tape.capacity(), m_buffer.size()) && m_tape.capacity() < m_sizeHint) {
    Reserve();
  }
  m_tape.append(m_mark, p);
  m_mark = p;
}

void FloorBlocks::Reserve() {
  m_tape.reserve(m_sizeHint);
  AdviseHugePages(m_tape.data() + m_tape.size(), m_tape.capacity() - m_tape.size());
}

}  // namespace egressa

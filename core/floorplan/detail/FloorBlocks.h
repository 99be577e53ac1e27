// Floor blocks (internal to the floor reader): a byte source read block by block into one buffer, and the tape,
// the bytes passed over that a reading records to read them again.
//
// The reader's cursor (FloorInput.h) owns the place it reads at: the bytes it has not yet passed, [p, e) inside
// the buffer. Refill keeps them, moved to the front of the buffer (which grows when they fill it), and reads more
// after them; every call that needs the cursor's place is given it. The tape records from a mark to the cursor:
// Record starts or stops it at the cursor, and bytes passed over while recording go on the tape before the buffer
// drops them.
//
// Contract: no exceptions but std::bad_alloc; memory is the buffer (a block, doubled only for a token longer than
// it) and the tape, which a source that knows its size sizes at once when it grows past a block. The source's
// first failure ends the reading: Refill returns false from then on, and ReadFailure holds what the source said.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "floorplan/FloorSource.h"
#include "platform/Failure.h"

namespace egressa {

class FloorBlocks {
 public:
  FloorBlocks(FloorByteSource& source, std::size_t blockSize);

  // The buffer's start: where the cursor stands before the first block.
  const char* Start() const { return m_buffer.data(); }

  // Keeps [p, e), reads more after it and points p and e at the bytes in hand; false (p and e unchanged but for
  // being moved) at the end of the source or on its failure.
  bool Refill(const char*& p, const char*& e);

  // Bytes passed over when the cursor stands at `p`, and the bytes the source's size says follow it (0: not known).
  std::size_t Consumed(const char* p) const { return m_consumed + static_cast<std::size_t>(p - m_buffer.data()); }
  std::size_t Remaining(const char* p) const {
    const std::size_t consumed = Consumed(p);
    return m_sizeHint > consumed ? m_sizeHint - consumed : 0;
  }

  // Records from `p` on into the tape, or stops recording (the tape keeps what it has).
  void Record(const char* p, bool on);
  // Where the cursor at `p` stands on the tape (what it passed while recording is put on it first).
  std::size_t TapePlace(const char* p);
  // The recorded bytes followed by all the rest of the source, read to its end (p and e then stand there). `whole`:
  // the tape will hold the whole input, so it is sized for it at once when the source knows its size.
  const std::string& TapeToEnd(const char*& p, const char*& e, bool whole);

  bool ReadFailed() const { return static_cast<bool>(m_readFailure); }
  const Failure& ReadFailure() const { return m_readFailure; }

 private:
  void Append(const char* p);
  void Reserve();

  FloorByteSource& m_source;
  std::vector<char> m_buffer;
  std::size_t m_sizeHint = 0;
  std::size_t m_consumed = 0;  // bytes dropped from the front of the buffer so far
  bool m_end = false;
  const char* m_mark = nullptr;  // recording: the first byte not yet on the tape
  bool m_recording = false;
  std::string m_tape;
  Failure m_readFailure;
};

}  // namespace egressa

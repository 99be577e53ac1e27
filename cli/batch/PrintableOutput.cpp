// egressa-batch's output, each line through text::PrintableLines.
#include "batch/PrintableOutput.h"

#include "platform/MessageText.h"

namespace egressa {

PrintableOutput::PrintableOutput(std::ostream& target) : m_buffer(target), m_stream(&m_buffer) {}

// Hands on a last line that has no line feed, which would otherwise be lost.
PrintableOutput::~PrintableOutput() { m_buffer.Flush(); }

int PrintableOutput::Buffer::Flush() {
  if (!m_line.empty()) {
    m_target << text::PrintableLines(m_line);
    m_line.clear();
  }
  m_target.flush();
  return m_target ? 0 : -1;
}

// No put area is ever set, so single characters all arrive here and are collected until a line is
// complete.
PrintableOutput::Buffer::int_type PrintableOutput::Buffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  m_line.push_back(traits_type::to_char_type(c));
  if (c == '\n') {
    m_target << text::PrintableLines(m_line);
    m_line.clear();
  }
  return c;
}

std::streamsize PrintableOutput::Buffer::xsputn(const char* s, std::streamsize n) {
  // The conversion keeps a byte 0xFF distinct from the end-of-file value, which overflow does not
  // store.
  for (std::streamsize i = 0; i < n; ++i) overflow(traits_type::to_int_type(s[i]));
  return n;
}

}  // namespace egressa

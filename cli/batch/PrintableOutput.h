// What egressa-batch prints, made safe for a terminal on its way out: a stream over another that hands every
// line on through text::PrintableLines, so no byte that came from a file (a scenario's value, a floor's name, a
// drawing's layer) can move the cursor, set the window's title, clear the screen or forge a line, even where the
// message that carries it did not escape it. The messages' own line feeds pass; everything else a terminal acts on
// is written escaped ("\x1B", "\r").
//
// Contract: a line is handed on when it ends, at every flush of the stream and when the object goes; a failure
// of the stream below shows on that stream. Not for binary output (the floor files go through the file system).
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

namespace egressa {

class PrintableOutput {
 public:
  explicit PrintableOutput(std::ostream& target);
  ~PrintableOutput();
  PrintableOutput(const PrintableOutput&) = delete;
  PrintableOutput& operator=(const PrintableOutput&) = delete;

  std::ostream& Stream() { return m_stream; }

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(std::ostream& target) : m_target(target) {}
    int Flush();

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override { return Flush(); }

   private:
    std::ostream& m_target;
    std::string m_line;
  };

  Buffer m_buffer;
  std::ostream m_stream;
};

}  // namespace egressa

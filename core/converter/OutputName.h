// The name of the file a conversion writes, derived from the name of the file it reads.
//
// Contract: OutputName is a pure function of its argument and never returns its argument.
// The first "." among the first 253 characters counts; k is the number of characters after it.
//   k == 2   the two characters become "txt"                       startup.pc -> startup.txt
//   k >= 4   the first three become "txt", the fourth becomes the    page.html  -> page.txtm
//            former third, the rest stays                            a.bcdef    -> a.txtdf
// Every other name (no such dot, k of 0, 1 or 3), and a name the k >= 4 rule would give back
// unchanged (its dot followed by "txtt"), gets ".txt" appended:   notes -> notes.txt,
// a.cpp -> a.cpp.txt, a.txtt -> a.txtt.txt.
#ifndef STRANDER_OUTPUT_NAME_H
#define STRANDER_OUTPUT_NAME_H

#include <cstddef>
#include <string>
#include <string_view>

namespace strander {

// Dots at this position or later are not looked for.
inline constexpr std::size_t kDotSearchLength = 253;

std::string OutputName(std::string_view inputName);

}  // namespace strander

#endif  // STRANDER_OUTPUT_NAME_H

// Fuzzes the output-name rule. Properties: the output name differs from the input name (also
// as the C string the file system sees), the same name always gives the same output, and the
// part of the name up to its first dot is kept.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "converter/OutputName.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  const std::string output = strander::OutputName(name);
  Check(output != name, "the output name differs from the input name");
  Check(strander::OutputName(name) == output, "the same name gives the same output name");
  if (name.find('\0') == std::string_view::npos)
    Check(std::strcmp(output.c_str(), std::string(name).c_str()) != 0, "the C strings differ");
  const size_t dot = name.substr(0, strander::kDotSearchLength).find('.');
  const size_t kept = dot == std::string_view::npos ? name.size() : dot + 1;
  Check(std::string_view(output).substr(0, kept) == name.substr(0, kept), "the stem is kept");
  return 0;
}

// Number formatting of the startup script, independent of the process locale.
//
// FormatInteger: plain decimal, '-' when negative. FormatCoordinate: the float widened to
// double and written like printf's %.6g in the "C" locale, except that the exponent always
// has three digits (1e+006, 1e-005); negative zero is "-0". Camera and exit helpers apply
// the single-precision rounding the script's values are defined with.
#pragma once

#include <cstdint>
#include <string>

namespace egressa {

std::string FormatInteger(int64_t value);
std::string FormatCoordinate(float value);

// (-extent) * 10/7, extent * 2/7 and extent * 10/7: the integer negated first, each product
// formed in double from the single-precision factor and rounded to single precision.
struct CameraPosition {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};
CameraPosition CameraFromExtent(int32_t extent);

}  // namespace egressa

// Locale-independent %.6g with a three-digit exponent, built on std::to_chars.
#include "project/NumberFormat.h"

#include <charconv>
#include <cstring>

namespace egressa {

std::string FormatInteger(int64_t value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string FormatCoordinate(float value) {
  char buffer[64];
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value), std::chars_format::general, 6);
  std::string text(buffer, result.ptr);
  // to_chars writes at least two exponent digits ("1e+06"); the scripts use three.
  std::size_t e = text.find('e');
  if (e != std::string::npos && e + 2 < text.size()) {
    std::size_t digits = text.size() - (e + 2);
    if (digits < 3) text.insert(e + 2, 3 - digits, '0');
  }
  return text;
}

CameraPosition CameraFromExtent(int32_t extent) {
  constexpr float kTenSevenths = 1.4285715f;  // 10/7 in single precision (bits 3FB6DB6E)
  constexpr float kTwoSevenths = 0.2857143f;  // 2/7 in single precision (bits 3E924925)
  const double e = static_cast<double>(extent);
  const double negated = static_cast<double>(-static_cast<int64_t>(extent));
  CameraPosition camera;
  camera.x = static_cast<float>(negated * static_cast<double>(kTenSevenths));
  camera.y = static_cast<float>(e * static_cast<double>(kTwoSevenths));
  camera.z = static_cast<float>(e * static_cast<double>(kTenSevenths));
  return camera;
}

}  // namespace egressa

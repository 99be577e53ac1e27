// The startup script's number formats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "project/NumberFormat.h"

using namespace egressa;

namespace {

// Copies the bit pattern with memcpy, since reading an integer through a float pointer is
// undefined. Pattern 1 is the smallest float above zero.
float FromBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Six significant digits with an exponent of at least three digits. 999999 stays plain, while
// 9999995 rounds up to 1e+007; 0.0001 stays plain and 1e-5 becomes 1e-005. The sign of minus zero
// is kept.
TEST(NumberFormat, Coordinates) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, "0"},
      {-0.0f, "-0"},
      {5.0f, "5"},
      {-40.5f, "-40.5"},
      {17.3f, "17.3"},
      {142.857147f, "142.857"},
      {28.5714302f, "28.5714"},
      {1e6f, "1e+006"},
      {-1.42857e6f, "-1.42857e+006"},
      {1e-5f, "1e-005"},
      {0.0001f, "0.0001"},
      {123456.0f, "123456"},
      {999999.0f, "999999"},
      {9999995.0f, "1e+007"},
      {1.5e-38f, "1.5e-038"},
      {3.4028235e38f, "3.40282e+038"},
      {FromBits(0x00000001), "1.4013e-045"},
      {0.1f, "0.1"},
      {-123.456f, "-123.456"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatCoordinate(c.value), c.text);
  }
}

// Integers never switch to an exponent: 1000000 stays as it is, where a coordinate of that size
// becomes 1e+006.
TEST(NumberFormat, Integers) {
  const struct {
    int64_t value;
    const char* text;
  } cases[] = {{0, "0"}, {1, "1"}, {-1, "-1"}, {396, "396"}, {-2147483648LL, "-2147483648"}, {1000000, "1000000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatInteger(c.value), c.text);
  }
}

// z is the extent over 0.7, x its negative and y a fifth of z: 70 gives -100, 20, 100.
TEST(NumberFormat, CameraFromExtent) {
  const struct {
    int32_t extent;
    const char* x;
    const char* y;
    const char* z;
  } cases[] = {
      {0, "0", "0", "0"},
      {100, "-142.857", "28.5714", "142.857"},
      {70, "-100", "20", "100"},
      {700000, "-1e+006", "200000", "1e+006"},
      {1, "-1.42857", "0.285714", "1.42857"},
      {-70, "100", "-20", "-100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extent);
    const CameraPosition camera = CameraFromExtent(c.extent);
    EXPECT_EQ(FormatCoordinate(camera.x), c.x);
    EXPECT_EQ(FormatCoordinate(camera.y), c.y);
    EXPECT_EQ(FormatCoordinate(camera.z), c.z);
    // Compares the floats themselves, so a difference lost in six digits still fails.
    EXPECT_EQ(camera.x, -camera.z);
  }
}

}  // namespace

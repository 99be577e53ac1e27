// View transform: pixels to world units and back, at equal scale on both axes.
#include "floorplan/ViewTransform.h"

#include <algorithm>
#include <cmath>

namespace egressa {

// Maps pixels to world units and back from the client size, extent, zoom and centre. The scale is
// derived anew on each use, and zooming, view coordinates and the visible rectangle all go through
// ToWorld. Sizes of at least 1 and an extent of at least 0 keep the divisors above zero.
void ViewTransform::SetClientSize(int width, int height) {
  m_width = std::max(width, 1);
  m_height = std::max(height, 1);
}

void ViewTransform::SetExtent(float extent) {
  // Infinity counts as 0 too.
  m_extent = std::isfinite(extent) && extent > 0.0f ? static_cast<double>(extent) : 0.0;
}

void ViewTransform::Fit() {
  m_zoom = 1.0;
  m_centre = WorldXZ{};
}

double ViewTransform::PixelsPerUnit() const {
  // For 800 x 600 pixels, extent 9 and zoom 1 this is 300 / 10 = 30 pixels per unit.
  return m_zoom * 0.5 * std::min(m_width, m_height) / (m_extent + 1.0);
}

void ViewTransform::ZoomAbout(double px, double py, double factor) {
  // The negated test also turns away NaN.
  if (!(factor > 0.0) || !std::isfinite(factor)) return;
  // Must be taken before the zoom changes.
  const WorldXZ anchor = ToWorld(px, py);
  m_zoom = std::clamp(m_zoom * factor, kMinZoom, kMaxZoom);
  // Put the anchor back under the same pixel.
  const double s = PixelsPerUnit();
  m_centre.x = anchor.x - (px - 0.5 * m_width) / s;
  m_centre.z = anchor.z - (py - 0.5 * m_height) / s;
}

void ViewTransform::PanBy(double dx, double dy) {
  const double s = PixelsPerUnit();
  // Moving the picture right moves the centre left.
  m_centre.x -= dx / s;
  m_centre.z -= dy / s;
}

WorldXZ ViewTransform::ToWorld(double px, double py) const {
  const double s = PixelsPerUnit();
  return WorldXZ{m_centre.x + (px - 0.5 * m_width) / s, m_centre.z + (py - 0.5 * m_height) / s};
}

PixelXY ViewTransform::ToPixel(WorldXZ world) const {
  const double s = PixelsPerUnit();
  return PixelXY{0.5 * m_width + (world.x - m_centre.x) * s, 0.5 * m_height + (world.z - m_centre.z) * s};
}

ViewPoint ViewTransform::ToView(double px, double py) const {
  const WorldXZ w = ToWorld(px, py);
  return ViewPoint{static_cast<float>(w.x / (m_extent + 1.0)), static_cast<float>(w.z / (m_extent + 1.0))};
}

WorldRect ViewTransform::Visible() const {
  const WorldXZ topLeft = ToWorld(0.0, 0.0);
  const WorldXZ bottomRight = ToWorld(m_width, m_height);
  return WorldRect{topLeft.x, bottomRight.x, topLeft.z, bottomRight.z};
}

double ScaleBarUnits(double maxUnits) {
  if (!(maxUnits > 0.0) || !std::isfinite(maxUnits)) return 0.0;
  const double power = std::pow(10.0, std::floor(std::log10(maxUnits)));
  // Largest first: for 37 the power is 10, 50 is too long and 20 fits.
  for (double step : {5.0, 2.0, 1.0}) {
    if (step * power <= maxUnits) return step * power;
  }
  return power;
}

}  // namespace egressa

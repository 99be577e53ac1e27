// View transform: pixels to world units and back, at equal scale on both axes.
#include "floorplan/ViewTransform.h"

#include <algorithm>
#include <cmath>

namespace egressa {

void ViewTransform::SetClientSize(int width, int height) {
  // At least one pixel keeps PixelsPerUnit above zero, which WorldX, WorldZ and PanBy divide by.
  m_width = std::max(width, 1);
  m_height = std::max(height, 1);
}

void ViewTransform::SetExtent(float extent) {
  m_extent = std::isfinite(extent) && extent > 0.0f ? static_cast<double>(extent) : 0.0;
  // The added unit keeps the half sizes at 1 or more, so an extent of 0 still gives PixelsPerUnit
  // a nonzero divisor. Zoom and centre stay as they are until Fit is called.
  m_fitHalfX = m_fitHalfZ = m_extent + 1.0;
  m_fitCentreX = m_fitCentreZ = 0.0;
}

void ViewTransform::Fit() {
  m_zoom = 1.0;
  m_centreX = m_fitCentreX;
  m_centreZ = m_fitCentreZ;
}

void ViewTransform::FitRect(const WorldRect& rect) {
  const double halfX = 0.5 * (rect.right - rect.left), halfZ = 0.5 * (rect.bottom - rect.top);
  // The negated comparisons also turn away NaN, and returning before the first assignment leaves
  // the previous fit whole.
  if (!(halfX > 0.0) || !(halfZ > 0.0) || !std::isfinite(halfX) || !std::isfinite(halfZ)) return;
  m_fitHalfX = halfX;
  m_fitHalfZ = halfZ;
  m_fitCentreX = 0.5 * (rect.left + rect.right);
  m_fitCentreZ = 0.5 * (rect.top + rect.bottom);
  Fit();
}

double ViewTransform::PixelsPerUnit() const {
  // The smaller scale wins so that both axes fit: 800 x 600 pixels over half sizes of 10 give 40
  // and 30, hence 30 at zoom 1.
  return m_zoom * std::min(0.5 * m_width / m_fitHalfX, 0.5 * m_height / m_fitHalfZ);
}

void ViewTransform::ZoomAbout(double px, double py, double factor) {
  if (!(factor > 0.0) || !std::isfinite(factor)) return;
  // Taken before m_zoom changes, since both depend on the old scale.
  const double anchorX = WorldX(px), anchorZ = WorldZ(py);
  m_zoom = std::clamp(m_zoom * factor, kMinZoom, kMaxZoom);
  // Put the anchor back under the same pixel.
  const double s = PixelsPerUnit();
  m_centreX = anchorX - (px - 0.5 * m_width) / s;
  m_centreZ = anchorZ - (py - 0.5 * m_height) / s;
}

void ViewTransform::PanBy(double dx, double dy) {
  const double s = PixelsPerUnit();
  // Subtracted because the picture moves right when the centre moves left in the world.
  m_centreX -= dx / s;
  m_centreZ -= dy / s;
}

double ViewTransform::WorldX(double px) const { return m_centreX + (px - 0.5 * m_width) / PixelsPerUnit(); }
double ViewTransform::WorldZ(double py) const { return m_centreZ + (py - 0.5 * m_height) / PixelsPerUnit(); }

WorldPosition ViewTransform::ToWorld(double px, double py) const {
  return WorldPosition{static_cast<float>(WorldX(px)), static_cast<float>(WorldZ(py))};
}

PixelXY ViewTransform::ToPixel(WorldPosition world) const {
  const double s = PixelsPerUnit();
  return PixelXY{0.5 * m_width + (world.x - m_centreX) * s, 0.5 * m_height + (world.z - m_centreZ) * s};
}

WorldRect ViewTransform::Visible() const {
  return WorldRect{WorldX(0.0), WorldX(m_width), WorldZ(0.0), WorldZ(m_height)};
}

double ScaleBarUnits(double maxUnits) {
  if (!(maxUnits > 0.0) || !std::isfinite(maxUnits)) return 0.0;
  // For 37 the power is 10: 50 is too long, so 20 is returned.
  const double power = std::pow(10.0, std::floor(std::log10(maxUnits)));
  for (double step : {5.0, 2.0, 1.0}) {
    if (step * power <= maxUnits) return step * power;
  }
  return power;
}

}  // namespace egressa

// View transform: the floor view's mapping between client pixels and world units, with equal units on
// both axes, zoom and pan.
//
// World x runs to the right and world z downward, as the floor has always been drawn from above. Fitting
// shows world -(extent + 1) .. (extent + 1) across the shorter side of the client area, centred on the world
// origin, so every floor point (its coordinates are within the extent) is in sight. Zoom is relative to that
// fit and held within kMinZoom..kMaxZoom; the centre is kept when the client area changes size, so the floor
// grows with the window.
//
// View coordinates (the placement model's, see Placements.h) are the world point divided by (extent + 1):
// in a square client area at the fitted zoom they are exactly the old stretched mapping of a click.
// Pure: no windows, no GL.
#pragma once

#include "floorplan/Placements.h"

namespace egressa {

struct WorldXZ {
  double x = 0.0;
  double z = 0.0;
};

struct PixelXY {
  double x = 0.0;  // to the right
  double y = 0.0;  // downward
};

// The world rectangle in sight: x from left to right, z from top (smallest) to bottom (largest).
struct WorldRect {
  double left = 0.0, right = 0.0, top = 0.0, bottom = 0.0;
};

class ViewTransform {
 public:
  static constexpr double kMinZoom = 0.05;
  static constexpr double kMaxZoom = 2000.0;

  // Sizes below 1 count as 1.
  void SetClientSize(int width, int height);
  // The floor extent the fit and the view coordinates use; NaN or negative counts as 0.
  void SetExtent(float extent);
  // Centre on the world origin at zoom 1.
  void Fit();
  // Multiplies the zoom by `factor` (held within the limits) keeping the world point under pixel (px, py)
  // where it is.
  void ZoomAbout(double px, double py, double factor);
  // Moves the picture by (dx, dy) pixels.
  void PanBy(double dx, double dy);

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  double Zoom() const { return m_zoom; }
  WorldXZ Centre() const { return m_centre; }
  double PixelsPerUnit() const;

  WorldXZ ToWorld(double px, double py) const;
  PixelXY ToPixel(WorldXZ world) const;
  // The view coordinates of the world point under pixel (px, py).
  ViewPoint ToView(double px, double py) const;
  WorldRect Visible() const;

 private:
  int m_width = 1, m_height = 1;
  double m_extent = 0.0;
  double m_zoom = 1.0;
  WorldXZ m_centre;
};

// The length of a scale bar no longer than `maxUnits`: the largest 1, 2 or 5 times a power of ten that fits;
// 0 when maxUnits is not a positive finite number.
double ScaleBarUnits(double maxUnits);

}  // namespace egressa

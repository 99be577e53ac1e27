// View transform: the floor view's mapping between client pixels and world units, with equal units on
// both axes, zoom and pan.
//
// World x runs to the right and world z downward, as the floor has always been drawn from above. Fitting
// shows world -(extent + 1) .. (extent + 1) across the shorter side of the client area, centred on the world
// origin, so every floor point (its coordinates are within the extent) is in sight; or, once FitRect was
// given a rectangle, that whole rectangle as large as it fits, centred. Zoom is relative to that fit and held
// within kMinZoom..kMaxZoom; the centre is kept when the client area changes size, so the floor grows with
// the window.
//
// World points are WorldPosition (the model's single-precision point); the arithmetic is done in double.
// Pure: no windows, no GL.
#pragma once

#include "floorplan/ScenePicture.h"
#include "model/ScenarioFacts.h"

namespace egressa {

// A point in the view's client area, in pixels.
struct PixelXY {
  double x = 0.0;  // to the right
  double y = 0.0;  // downward
};

class ViewTransform {
 public:
  static constexpr double kMinZoom = 0.05;
  static constexpr double kMaxZoom = 2000.0;

  // Sizes below 1 count as 1.
  void SetClientSize(int width, int height);
  // The floor extent the fit and the view coordinates use; NaN or negative counts as 0.
  void SetExtent(float extent);
  // Back to the fit at zoom 1: centred on the world origin, or on the rectangle FitRect was given last.
  void Fit();
  // Fits the rectangle `rect` (world units) into the client area at zoom 1, centred, and keeps it as what
  // Fit returns to until the next SetExtent. A rectangle without area or not finite changes nothing.
  void FitRect(const WorldRect& rect);
  // Multiplies the zoom by `factor` (held within the limits) keeping the world point under pixel (px, py)
  // where it is.
  void ZoomAbout(double px, double py, double factor);
  // Moves the picture by (dx, dy) pixels.
  void PanBy(double dx, double dy);

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  double Zoom() const { return m_zoom; }
  double CentreX() const { return m_centreX; }
  double CentreZ() const { return m_centreZ; }
  double PixelsPerUnit() const;

  // The world point under pixel (px, py), rounded to single precision, and the pixel of a world point.
  WorldPosition ToWorld(double px, double py) const;
  PixelXY ToPixel(WorldPosition world) const;
  // The world rectangle in sight.
  WorldRect Visible() const;

 private:
  double WorldX(double px) const;
  double WorldZ(double py) const;

  int m_width = 1, m_height = 1;
  double m_extent = 0.0;
  // What zoom 1 shows: half its width and height, and its centre.
  double m_fitHalfX = 1.0, m_fitHalfZ = 1.0, m_fitCentreX = 0.0, m_fitCentreZ = 0.0;
  double m_zoom = 1.0;
  double m_centreX = 0.0, m_centreZ = 0.0;
};

// The length of a scale bar no longer than `maxUnits`: the largest 1, 2 or 5 times a power of ten that fits;
// 0 when maxUnits is not a positive finite number.
double ScaleBarUnits(double maxUnits);

}  // namespace egressa

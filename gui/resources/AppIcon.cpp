// Draws the application icon in code, once per size, on a transparent image.
#include "AppIcon.h"

#include <memory>

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/icon.h>
#include <wx/pen.h>

namespace egressa {

wxImage DrawAppIconImage(int size) {
  wxImage image(size, size);
  image.InitAlpha();
  unsigned char* alpha = image.GetAlpha();
  for (int i = 0; i < size * size; ++i) alpha[i] = 0;  // start fully transparent

  {
    // The context writes its drawing back into the image when it is destroyed.
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
    if (gc) {
      gc->Scale(size / 32.0, size / 32.0);

      // The floor: a dark L-shaped plan with a light outline.
      wxGraphicsPath plan = gc->CreatePath();
      plan.MoveToPoint(2, 3);
      plan.AddLineToPoint(29, 3);
      plan.AddLineToPoint(29, 20);
      plan.AddLineToPoint(17, 20);
      plan.AddLineToPoint(17, 29);
      plan.AddLineToPoint(2, 29);
      plan.CloseSubpath();
      gc->SetBrush(wxBrush(wxColour(30, 40, 70)));
      gc->SetPen(wxPen(wxColour(200, 220, 255), size >= 32 ? 2 : 3));
      gc->DrawPath(plan);

      // The exit: a green door in the right wall.
      gc->SetPen(*wxTRANSPARENT_PEN);
      gc->SetBrush(wxBrush(wxColour(40, 220, 80)));
      gc->DrawRectangle(25, 7, 6, 10);

      // Groups of people: orange dots.
      gc->SetBrush(wxBrush(wxColour(255, 170, 40)));
      const double radius = size >= 32 ? 2.2 : 3.0;
      const double dots[][2] = {{8, 9}, {14, 12}, {7, 17}, {11, 24}, {21, 10}};
      for (const auto& d : dots) {
        gc->DrawEllipse(d[0] - radius, d[1] - radius, 2 * radius, 2 * radius);
      }
    }
  }
  return image;
}

wxIconBundle MakeAppIcons() {
  wxIconBundle icons;
  for (int size : {32, 16}) {
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(DrawAppIconImage(size)));
    icons.AddIcon(icon);
  }
  return icons;
}

}  // namespace egressa

// Anti-aliased lines, arcs, circles and polygons on a device context: an area of the context is
// copied out, drawn on by cairo and copied back when the object goes (or at Flush). Angles are
// degrees clockwise on the screen from the 3 o'clock direction.
#pragma once

#include <memory>
#include <span>

#include "platform/Gdi.h"
#include "controls/Graphics.h"

namespace qw {

class TSmoothGraphics {
public:
  /// Area is in DC's logical coordinates; drawing outside it is lost.
  TSmoothGraphics(HDC DC, const TRect& Area);
  ~TSmoothGraphics();
  TSmoothGraphics(const TSmoothGraphics&) = delete;
  TSmoothGraphics& operator=(const TSmoothGraphics&) = delete;

  /// The pen of the outline calls: an opaque colour, a width in pixels, round or flat ends.
  void SetPen(TColor Color, double Width, bool RoundCaps = true);
  void DrawLine(double X1, double Y1, double X2, double Y2);
  /// The arc of the circle around (CX, CY) from StartAngle sweeping Sweep degrees.
  void DrawArc(double CX, double CY, double Radius, double StartAngle, double Sweep);
  void FillCircle(double CX, double CY, double Diameter, TColor Color);
  void DrawCircle(double CX, double CY, double Diameter);
  void FillPolygon(std::span<const TSinglePoint> Points, TColor Color);
  void DrawPolygon(std::span<const TSinglePoint> Points);
  /// Writes what was drawn back into the DC (the destructor does it too).
  void Flush();

private:
  struct TImpl;
  std::unique_ptr<TImpl> F;
};

}  // namespace qw

// The smooth drawing path on cairo: the area is copied into a 32-bit picture, cairo draws on its
// pixels (the alpha bytes are kept apart, since cairo's RGB format leaves them undefined), and
// the picture goes back into the device context through its clipping.
#include "instruments/SmoothGraphics.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/DrawingLibraries.h"
#include "ui/Graphics.h"

namespace qw {

// Surface draws straight into the memory of Pixels, so Pixels must outlive it; the destructor body
// releases cairo's objects before the members are destroyed.
struct TSmoothGraphics::TImpl {
  HDC Target;
  TRect Area;
  xp::TPixelDC Pixels;
  std::vector<Byte> Alpha;
  cairo_surface_t* Surface = nullptr;
  cairo_t* CR = nullptr;
  double R = 0, G = 0, B = 0;
  bool Dirty = false;

  // A width or height below 1 is raised to 1, so the picture has at least one pixel even for an
  // empty area.
  TImpl(HDC DC, const TRect& A) : Target(DC), Area(A), Pixels(std::max(A.Width(), 1), std::max(A.Height(), 1)) {
    BitBlt(Pixels.DC(), 0, 0, Pixels.Width(), Pixels.Height(), DC, A.Left, A.Top, SRCCOPY);
    const size_t N = size_t(Pixels.Width()) * Pixels.Height();
    Alpha.resize(N);
    for (size_t I = 0; I < N; ++I) Alpha[I] = Byte(Pixels.Bits()[I] >> 24);
    Surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(Pixels.Bits()), CAIRO_FORMAT_RGB24,
                                                  Pixels.Width(), Pixels.Height(), Pixels.Width() * 4);
    CR = cairo_create(Surface);
    // Callers keep using the device context's coordinates: with Area.Left at 100, X = 105 lands on
    // column 5 of the picture.
    cairo_translate(CR, -A.Left, -A.Top);
    cairo_set_antialias(CR, CAIRO_ANTIALIAS_GOOD);
  }
  ~TImpl() {
    cairo_destroy(CR);
    cairo_surface_destroy(Surface);
  }
  // Changes only cairo's current colour and leaves R, G and B alone, which is why Stroke sets the
  // pen colour again before each outline.
  void Source(TColor C) {
    const Integer V = ColorToRGB(C);
    cairo_set_source_rgb(CR, GetRValue(V) / 255.0, GetGValue(V) / 255.0, GetBValue(V) / 255.0);
  }
  void Path(std::span<const TSinglePoint> Points) {
    cairo_new_path(CR);
    for (size_t I = 0; I < Points.size(); ++I)
      if (I)
        cairo_line_to(CR, Points[I].X, Points[I].Y);
      else
        cairo_move_to(CR, Points[I].X, Points[I].Y);
    cairo_close_path(CR);
  }
  void Stroke() {
    cairo_set_source_rgb(CR, R, G, B);
    cairo_stroke(CR);
    Dirty = true;
  }
};

TSmoothGraphics::TSmoothGraphics(HDC DC, const TRect& Area) : F(std::make_unique<TImpl>(DC, Area)) {}

// The last copy happens here, so the device context must still be valid when the object goes.
TSmoothGraphics::~TSmoothGraphics() { Flush(); }

void TSmoothGraphics::SetPen(TColor Color, double Width, bool RoundCaps) {
  const Integer V = ColorToRGB(Color);
  F->R = GetRValue(V) / 255.0, F->G = GetGValue(V) / 255.0, F->B = GetBValue(V) / 255.0;
  cairo_set_line_width(F->CR, std::max(Width, 1.0));
  cairo_set_line_cap(F->CR, RoundCaps ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(F->CR, CAIRO_LINE_JOIN_ROUND);
}

void TSmoothGraphics::DrawLine(double X1, double Y1, double X2, double Y2) {
  cairo_new_path(F->CR);
  cairo_move_to(F->CR, X1, Y1);
  cairo_line_to(F->CR, X2, Y2);
  F->Stroke();
}

void TSmoothGraphics::DrawArc(double CX, double CY, double Radius, double StartAngle, double Sweep) {
  constexpr double D = std::numbers::pi / 180;
  // Drops any current point; cairo_arc would otherwise join it to the start of the arc with a
  // straight line.
  cairo_new_path(F->CR);
  // cairo_arc runs toward growing angles and adds full turns to an end that lies before the start.
  // From 90 with a sweep of -30 it would draw 330 degrees up to 420, so negative sweeps take the
  // other call.
  if (Sweep >= 0) cairo_arc(F->CR, CX, CY, Radius, StartAngle * D, (StartAngle + Sweep) * D);
  else cairo_arc_negative(F->CR, CX, CY, Radius, StartAngle * D, (StartAngle + Sweep) * D);
  F->Stroke();
}

void TSmoothGraphics::FillCircle(double CX, double CY, double Diameter, TColor Color) {
  cairo_new_path(F->CR);
  cairo_arc(F->CR, CX, CY, Diameter / 2, 0, 2 * std::numbers::pi);
  F->Source(Color);
  cairo_fill(F->CR);
  F->Dirty = true;
}

void TSmoothGraphics::DrawCircle(double CX, double CY, double Diameter) {
  cairo_new_path(F->CR);
  cairo_arc(F->CR, CX, CY, Diameter / 2, 0, 2 * std::numbers::pi);
  F->Stroke();
}

void TSmoothGraphics::FillPolygon(std::span<const TSinglePoint> Points, TColor Color) {
  if (Points.size() < 3) return;
  F->Path(Points);
  F->Source(Color);
  cairo_fill(F->CR);
  F->Dirty = true;
}

void TSmoothGraphics::DrawPolygon(std::span<const TSinglePoint> Points) {
  // Two points are enough here: the closed path runs to the second and back.
  if (Points.size() < 2) return;
  F->Path(Points);
  F->Stroke();
}

void TSmoothGraphics::Flush() {
  if (!F->Dirty) return;
  cairo_surface_flush(F->Surface);
  DWORD* P = F->Pixels.Bits();
  // Puts each saved alpha byte back over whatever cairo left there: colour 0x00112233 with a saved
  // 0x80 becomes 0x80112233.
  for (size_t I = 0; I < F->Alpha.size(); ++I) P[I] = (P[I] & 0x00FFFFFF) | DWORD(F->Alpha[I]) << 24;
  BitBlt(F->Target, F->Area.Left, F->Area.Top, F->Area.Width(), F->Area.Height(), F->Pixels.DC(), 0, 0, SRCCOPY);
  // The pixels were changed without cairo's knowledge, so it has to be told before it draws again.
  cairo_surface_mark_dirty(F->Surface);
  F->Dirty = false;
}

}  // namespace qw

// The instruments' artwork, drawn with cairo into premultiplied pictures and added to the
// resources either in the library's compressed alpha format (RCDATA) or as bitmaps (BITMAP).
#include "instruments/InstrumentArt.h"

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>

#include "base/Streams.h"
#include "platform/DrawingLibraries.h"
#include "controls/AlphaImage.h"

namespace qw {

namespace {

constexpr double Pi = std::numbers::pi;

// Straight colour components from 0 to 1, the range cairo takes. Nothing here multiplies them by
// alpha; cairo does that while drawing.
struct TRgbF {
  double R, G, B;
};

/// A cairo picture of W x H, premultiplied ARGB, top row first.
class TArt {
public:
  // cairo hands out a new image surface cleared to zero, so whatever is never drawn on keeps alpha
  // 0. Bitmap and the alpha format both rely on that for their transparent areas.
  TArt(int W, int H) : FW(W), FH(H) {
    FSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    CR = cairo_create(FSurface);
  }
  ~TArt() {
    // The context holds its own reference to the surface, so the pixels are released only by the
    // second call.
    cairo_destroy(CR);
    cairo_surface_destroy(FSurface);
  }
  // The class owns two raw cairo handles, and a copy would destroy both a second time.
  TArt(const TArt&) = delete;
  TArt& operator=(const TArt&) = delete;

  int Width() const { return FW; }
  void Flush() { cairo_surface_flush(FSurface); }
  int Height() const { return FH; }
  /// A pixel; call Flush first when cairo drew since.
  DWORD Pixel(int X, int Y) {
    // The stride counts bytes, so it is applied to the byte pointer before the cast to DWORD. Each
    // DWORD holds alpha in its top byte, then red, green and blue. X and Y are not range checked.
    const auto* Row = reinterpret_cast<const DWORD*>(cairo_image_surface_get_data(FSurface) +
                                                     Y * cairo_image_surface_get_stride(FSurface));
    return Row[X];
  }

  /// The compressed alpha format (straight colours, bottom row first).
  std::string Compressed() {
    cairo_surface_flush(FSurface);
    TAlphaSection S = xp::CreateAlphaDIB(FW, FH);
    // Rows are turned upside down here: in a 24 x 12 picture, pixel (0, 0) lands at index 11 * 24
    // = 264. The values are copied as cairo left them, still premultiplied.
    for (int Y = 0; Y < FH; ++Y)
      for (int X = 0; X < FW; ++X) S.Bits[size_t(FH - 1 - Y) * FW + X] = Pixel(X, Y);
    TStringStream Out("");
    xp::WriteAlphaStream(&Out, S);
    // The section is released only after the stream has been written, because S.Bits belongs to
    // it.
    DeleteObject(S.Handle);
    return Out.DataString();
  }

  /// A BMP of the picture over Key, every pixel that stays transparent keeping Key exactly.
  std::string Bitmap(TColor Key) {
    cairo_surface_flush(FSurface);
    TBitmap B;
    // 24 bits leave no room for alpha, so transparency survives only as pixels of the colour Key.
    B.SetPixelFormat(pf24bit);
    B.SetSize(FW, FH);
    for (int Y = 0; Y < FH; ++Y)
      for (int X = 0; X < FW; ++X) {
        const DWORD P = Pixel(X, Y);
        const int A = int(P >> 24);
        // Pre already carries its share of alpha, so only the key is scaled by what alpha leaves
        // over. With A = 128, Pre = 64 and K = 255 the result is 64 + 255 * 127 / 255 = 191. The
        // clamp keeps the sum within a byte.
        auto Over = [A](int Pre, int K) { return Byte(std::clamp(Pre + K * (255 - A) / 255, 0, 255)); };
        const TColor C = A == 0 ? Key
                                : RGB(Over(int((P >> 16) & 0xFF), GetRValue(Key)),
                                      Over(int((P >> 8) & 0xFF), GetGValue(Key)), Over(int(P & 0xFF), GetBValue(Key)));
        B.Canvas()->SetPixels(X, Y, C);
      }
    TStringStream Out("");
    B.SaveToStream(&Out);
    return Out.DataString();
  }

  // Public so that the drawing functions can use it directly. It belongs to this object and must
  // not be used after it is gone.
  cairo_t* CR;

private:
  int FW, FH;
  cairo_surface_t* FSurface;
};

void Source(cairo_t* CR, TRgbF C, double A = 1) { cairo_set_source_rgba(CR, C.R, C.G, C.B, A); }

// Linear blend: F = 0 gives A and F = 1 gives B. F is not clamped, so callers keep it between 0
// and 1.
TRgbF Mix(TRgbF A, TRgbF B, double F) { return {A.R + (B.R - A.R) * F, A.G + (B.G - A.G) * F, A.B + (B.B - A.B) * F}; }

/// A round lamp in the cell at X0: a dark bezel, a body of Body with a highlight, and for a lit
/// lamp a glow around it.
void RoundLamp(cairo_t* CR, double X0, double Size, TRgbF Body, bool Lit) {
  // The radius stops one pixel short of the cell edge to leave space for the glow. The right cell
  // of a 24 x 12 picture has X0 = 12 and Size = 12, which gives C = 18, Y = 6 and R = 5.
  const double C = X0 + Size / 2, Y = Size / 2, R = Size / 2 - 1;
  // The glow goes down first so that the opaque bezel covers its middle and only the ring outside
  // R shows.
  if (Lit) {
    cairo_pattern_t* Glow = cairo_pattern_create_radial(C, Y, R * 0.6, C, Y, Size / 2);
    cairo_pattern_add_color_stop_rgba(Glow, 0, Body.R, Body.G, Body.B, 0.8);
    cairo_pattern_add_color_stop_rgba(Glow, 1, Body.R, Body.G, Body.B, 0);
    cairo_set_source(CR, Glow);
    cairo_arc(CR, C, Y, Size / 2, 0, 2 * Pi);
    cairo_fill(CR);
    cairo_pattern_destroy(Glow);
  }
  Source(CR, {0.12, 0.12, 0.12});
  cairo_arc(CR, C, Y, R, 0, 2 * Pi);
  cairo_fill(CR);
  // An unlit lamp is its own colour pulled most of the way to near black: a red of 0.95 becomes
  // 0.95 - 0.85 * 0.72 = 0.338.
  const TRgbF Core = Lit ? Body : Mix(Body, {0.1, 0.1, 0.1}, 0.72);
  // The small inner circle sits up and to the left of the centre, which puts the highlight there.
  // The body ends 0.8 inside R, so a thin ring of the bezel stays visible.
  cairo_pattern_t* P = cairo_pattern_create_radial(C - R * 0.3, Y - R * 0.3, R * 0.1, C, Y, R - 0.8);
  const TRgbF Hi = Mix(Core, {1, 1, 1}, Lit ? 0.75 : 0.3);
  cairo_pattern_add_color_stop_rgb(P, 0, Hi.R, Hi.G, Hi.B);
  cairo_pattern_add_color_stop_rgb(P, 1, Core.R, Core.G, Core.B);
  cairo_set_source(CR, P);
  cairo_arc(CR, C, Y, R - 0.8, 0, 2 * Pi);
  cairo_fill(CR);
  cairo_pattern_destroy(P);
}

/// A flat rectangular lamp filling its cell but the corner pixels.
void RectLamp(cairo_t* CR, double X0, double W, double H, TRgbF Body, bool Lit) {
  Source(CR, {0.1, 0.1, 0.1});
  // Two overlapping rectangles form one path: one lacks the outer columns, the other the outer
  // rows. Their union is the whole cell without its four corner pixels, which stay transparent.
  // Both run in the same direction, so the overlap is filled as well.
  cairo_rectangle(CR, X0 + 1, 0, W - 2, H);
  cairo_rectangle(CR, X0, 1, W, H - 2);
  cairo_fill(CR);
  const TRgbF Core = Lit ? Body : Mix(Body, {0.08, 0.08, 0.08}, 0.75);
  // The gradient varies only with Y, so it needs no X0 and fits either cell.
  cairo_pattern_t* P = cairo_pattern_create_linear(0, 1, 0, H - 1);
  const TRgbF Hi = Mix(Core, {1, 1, 1}, Lit ? 0.55 : 0.2);
  cairo_pattern_add_color_stop_rgb(P, 0, Hi.R, Hi.G, Hi.B);
  cairo_pattern_add_color_stop_rgb(P, 0.6, Core.R, Core.G, Core.B);
  cairo_pattern_add_color_stop_rgb(P, 1, Core.R * 0.8, Core.G * 0.8, Core.B * 0.8);
  cairo_set_source(CR, P);
  cairo_rectangle(CR, X0 + 1, 1, W - 2, H - 2);
  cairo_fill(CR);
  cairo_pattern_destroy(P);
}

/// A square push button: a grey cap, sunk and lit with its light when on.
void ButtonLamp(cairo_t* CR, double X0, double Size, bool On) {
  Source(CR, {0.15, 0.15, 0.15});
  cairo_rectangle(CR, X0 + 1, 1, Size - 2, Size - 2);
  cairo_fill(CR);
  cairo_pattern_t* P = cairo_pattern_create_linear(0, 2, 0, Size - 2);
  // Switching on reverses the shading: off runs from light at the top to dark below, on from 0.55
  // down to a lighter 0.7, so the cap looks pressed in.
  const double Top = On ? 0.55 : 0.85, Bottom = On ? 0.7 : 0.5;
  cairo_pattern_add_color_stop_rgb(P, 0, Top, Top, Top * 0.98);
  cairo_pattern_add_color_stop_rgb(P, 1, Bottom, Bottom, Bottom * 0.98);
  cairo_set_source(CR, P);
  // The larger inset leaves a wider dark frame around a pressed cap. For Size = 17 the cap shrinks
  // from 13 x 13 to 11 x 11.
  const double Inset = On ? 3 : 2;
  cairo_rectangle(CR, X0 + Inset, Inset, Size - 2 * Inset, Size - 2 * Inset);
  cairo_fill(CR);
  cairo_pattern_destroy(P);
  if (On) {
    Source(CR, {1, 0.85, 0.3});
    cairo_rectangle(CR, X0 + Size / 2 - 3, Size / 2 - 1, 6, 2);
    cairo_fill(CR);
  }
}

// One lamp resource: its name, the body colours of the unlit and lit cells, and the Kind that
// selects both drawing function and storage format. Off is given at full strength, since the lamp
// functions darken it themselves. Button rows ignore both colours.
struct TLampRow {
  const char* Name;
  TRgbF Off, On;
  enum { Round, Rect, Button } Kind;
};

constexpr TRgbF cRed{0.95, 0.1, 0.08}, cGreen{0.15, 0.9, 0.15}, cAmber{1, 0.55, 0.05}, cBlue{0.2, 0.5, 1},
    cPurple{0.75, 0.25, 0.95}, cYellow{1, 0.92, 0.15}, cWhite{0.97, 0.97, 0.95};

// Only the mixed lamp changes hue between its states. The other coloured rows repeat one colour
// and differ only by the Lit flag.
constexpr TLampRow cLamps[] = {
    {"INSTRUMENT_CHECK_MIXED", cRed, cGreen, TLampRow::Round},
    {"INSTRUMENT_CHECK_RED", cRed, cRed, TLampRow::Round},
    {"INSTRUMENT_CHECK_GREEN", cGreen, cGreen, TLampRow::Round},
    {"INSTRUMENT_CHECK_BUTTON", {}, {}, TLampRow::Button},
    {"INSTRUMENT_CHECK_RECT_AMBER", cAmber, cAmber, TLampRow::Rect},
    {"INSTRUMENT_CHECK_RECT_BLUE", cBlue, cBlue, TLampRow::Rect},
    {"INSTRUMENT_CHECK_RECT_GREEN", cGreen, cGreen, TLampRow::Rect},
    {"INSTRUMENT_CHECK_RECT_PURPLE", cPurple, cPurple, TLampRow::Rect},
    {"INSTRUMENT_CHECK_RECT_RED", cRed, cRed, TLampRow::Rect},
    {"INSTRUMENT_CHECK_RECT_YELLOW", cYellow, cYellow, TLampRow::Rect},
    {"INSTRUMENT_CHECK_ORANGE", cAmber, cAmber, TLampRow::Round},
    {"INSTRUMENT_CHECK_BLUE", cBlue, cBlue, TLampRow::Round},
    {"INSTRUMENT_CHECK_PURPLE", cPurple, cPurple, TLampRow::Round},
    {"INSTRUMENT_CHECK_YELLOW", cYellow, cYellow, TLampRow::Round},
    {"INSTRUMENT_CHECK_WHITE", cWhite, cWhite, TLampRow::Round},
};

/// The transparent colour of the bitmap pieces; their bottom-left pixel keeps it.
constexpr TColor cKey = 0xFF00FF;

// A map never moves its existing elements when others are inserted, so pointers registered earlier
// stay valid as the store grows.
std::map<std::string, std::string>& Store() {
  static std::map<std::string, std::string> S;  // the resources point into these
  return S;
}

// The type is part of the key, so one name can exist under both types. Adding the same name and
// type again would replace bytes that an earlier registration points at, which is why the public
// register functions run only once.
void Add(const std::string& Name, std::string_view Type, std::string Data) {
  std::string& Kept = Store()[Name + "/" + std::string(Type)] = std::move(Data);
  // The pointer is taken from the stored string after the move, never from Data, whose buffer may
  // have changed hands or been left behind.
  RegisterResource(Name, Type, {reinterpret_cast<const Byte*>(Kept.data()), Kept.size()});
}

void AddLamps() {
  for (const TLampRow& L : cLamps) {
    if (L.Kind == TLampRow::Round) {
      // Each lamp picture is two equal cells side by side, unlit on the left and lit on the right.
      TArt A(24, 12);
      RoundLamp(A.CR, 0, 12, L.Off, false);
      RoundLamp(A.CR, 12, 12, L.On, true);
      // Round lamps go out with real alpha because their glow fades gradually, which a single key
      // colour cannot express.
      Add(L.Name, RT_RCDATA, A.Compressed());
    } else if (L.Kind == TLampRow::Rect) {
      TArt A(32, 8);
      RectLamp(A.CR, 0, 16, 8, L.Off, false);
      RectLamp(A.CR, 16, 16, 8, L.On, true);
      Add(L.Name, "BITMAP", A.Bitmap(cKey));
    } else {
      TArt A(34, 17);
      ButtonLamp(A.CR, 0, 17, false);
      ButtonLamp(A.CR, 17, 17, true);
      Add(L.Name, "BITMAP", A.Bitmap(cKey));
    }
  }
}

/// The end pieces of a caption header: dark, with a slanted outer edge; white is transparent.
void AddHeaders() {
  {
    // The left piece: its straight side is the right edge at X = 17, and the curve from (8, 0) to
    // (2, 14) forms the outer slant.
    TArt A(17, 14);
    Source(A.CR, {0.125, 0.125, 0.125});
    cairo_move_to(A.CR, 17, 0);
    cairo_line_to(A.CR, 8, 0);
    cairo_curve_to(A.CR, 3, 0, 0, 4, 2, 14);
    cairo_line_to(A.CR, 17, 14);
    cairo_close_path(A.CR);
    cairo_fill(A.CR);
    Add("INSTRUMENT_HEADER1", "BITMAP", A.Bitmap(clWhite));
  }
  {
    // The right piece: its straight side is the left edge at X = 0, closed by cairo_close_path,
    // and the outline tapers towards the right.
    TArt A(12, 14);
    Source(A.CR, {0.125, 0.125, 0.125});
    cairo_move_to(A.CR, 0, 0);
    cairo_line_to(A.CR, 2, 0);
    cairo_curve_to(A.CR, 6, 0, 7, 4, 11, 4);
    cairo_line_to(A.CR, 12, 4);
    cairo_line_to(A.CR, 12, 0);
    cairo_line_to(A.CR, 12, 4);
    cairo_curve_to(A.CR, 6, 5, 6, 14, 0, 14);
    cairo_close_path(A.CR);
    cairo_fill(A.CR);
    Add("INSTRUMENT_HEADER2", "BITMAP", A.Bitmap(clWhite));
  }
}

void AddMountingHole() {
  TArt A(11, 11);
  // The focus lies one pixel up and left of the centre, so the dark middle looks off axis and the
  // rim grows lighter. The corners outside the disc become white, the colour
  // InstrumentMountingHole declares transparent.
  cairo_pattern_t* P = cairo_pattern_create_radial(4.5, 4.5, 0.5, 5.5, 5.5, 5.5);
  cairo_pattern_add_color_stop_rgb(P, 0, 0.05, 0.05, 0.05);
  cairo_pattern_add_color_stop_rgb(P, 0.75, 0.18, 0.18, 0.18);
  cairo_pattern_add_color_stop_rgb(P, 1, 0.45, 0.45, 0.45);
  cairo_set_source(A.CR, P);
  cairo_arc(A.CR, 5.5, 5.5, 5.2, 0, 2 * Pi);
  cairo_fill(A.CR);
  cairo_pattern_destroy(P);
  Add("INSTRUMENT_MOUNTING_HOLE", "BITMAP", A.Bitmap(clWhite));
}

/// A slider handle: a metal cap with a dark grip line across the track.
void AddSliderHandle(const char* Name, int W, int H, bool Vertical) {
  TArt A(W, H);
  // The shading runs across the short side, at right angles to the direction of travel.
  cairo_pattern_t* P = Vertical ? cairo_pattern_create_linear(0, 0, W, 0) : cairo_pattern_create_linear(0, 0, 0, H);
  cairo_pattern_add_color_stop_rgb(P, 0, 0.93, 0.93, 0.92);
  cairo_pattern_add_color_stop_rgb(P, 0.5, 0.75, 0.75, 0.74);
  cairo_pattern_add_color_stop_rgb(P, 1, 0.45, 0.45, 0.44);
  cairo_set_source(A.CR, P);
  cairo_paint(A.CR);
  cairo_pattern_destroy(P);
  Source(A.CR, {0.2, 0.2, 0.2});
  cairo_set_line_width(A.CR, 1);
  // Half-pixel coordinates centre the one-pixel line on whole pixels, so the frame is sharp
  // instead of smeared over two rows.
  cairo_rectangle(A.CR, 0.5, 0.5, W - 1, H - 1);
  cairo_stroke(A.CR);
  if (Vertical) {
    // H / 2 is an integer division, and the added half hits the centre of a pixel row: H = 9 gives
    // 4.5, the middle row.
    cairo_move_to(A.CR, 1, H / 2 + 0.5);
    cairo_line_to(A.CR, W - 1, H / 2 + 0.5);
  } else {
    cairo_move_to(A.CR, W / 2 + 0.5, 1);
    cairo_line_to(A.CR, W / 2 + 0.5, H - 1);
  }
  cairo_stroke(A.CR);
  Add(Name, "BITMAP", A.Bitmap(clWhite));
}

// ---- Knob strips

/// Frames per style (standard, X50B, X80A, X80B), and whether the strip runs across.
constexpr int cKnobFrames[] = {63, 50, 61, 61};

/// One knob frame at (X0, Y0) of side D turned to Turn (0 to 1 over 300 degrees).
void KnobFrame(cairo_t* CR, double X0, double Y0, double D, double Turn, TRgbF Cap, bool Skirt, TRgbF Mark) {
  const double C = D / 2, CX = X0 + C, CY = Y0 + C;
  // Shadow.
  cairo_pattern_t* S = cairo_pattern_create_radial(CX + 1, CY + 1.5, C * 0.6, CX + 1, CY + 1.5, C);
  cairo_pattern_add_color_stop_rgba(S, 0, 0, 0, 0, 0.55);
  cairo_pattern_add_color_stop_rgba(S, 1, 0, 0, 0, 0);
  cairo_set_source(CR, S);
  cairo_arc(CR, CX + 1, CY + 1.5, C, 0, 2 * Pi);
  cairo_fill(CR);
  cairo_pattern_destroy(S);
  // A knob with a skirt keeps R for the pale disc and shrinks the cap to 72 percent of it. Without
  // one the cap takes all of R. For D = 24 and no skirt, R = 12 * 0.92 = 11.04.
  const double R = Skirt ? C * 0.86 : C * 0.92;
  if (Skirt) {
    Source(CR, {0.78, 0.78, 0.8});
    cairo_arc(CR, CX, CY, R, 0, 2 * Pi);
    cairo_fill(CR);
  }
  const double CapR = Skirt ? R * 0.72 : R;
  cairo_pattern_t* P = cairo_pattern_create_radial(CX - CapR * 0.35, CY - CapR * 0.45, CapR * 0.1, CX, CY, CapR);
  const TRgbF Hi = Mix(Cap, {1, 1, 1}, 0.45);
  cairo_pattern_add_color_stop_rgb(P, 0, Hi.R, Hi.G, Hi.B);
  cairo_pattern_add_color_stop_rgb(P, 1, Cap.R * 0.55, Cap.G * 0.55, Cap.B * 0.55);
  cairo_set_source(CR, P);
  cairo_arc(CR, CX, CY, CapR, 0, 2 * Pi);
  cairo_fill(CR);
  cairo_pattern_destroy(P);
  // The pointer: from the lower left (turn 0) clockwise over the top to the lower right.
  const double A = (240 - 300 * Turn) * Pi / 180;
  // With a skirt the pointer reaches past the cap almost to the skirt's rim; otherwise it ends
  // inside the cap.
  const double Inner = Skirt ? R * 0.2 : CapR * 0.35, Outer = Skirt ? R * 0.97 : CapR * 0.92;
  Source(CR, Mark);
  cairo_set_line_width(CR, std::max(1.0, D / 16));
  cairo_set_line_cap(CR, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(CR, CX + Inner * std::cos(A), CY - Inner * std::sin(A));
  cairo_line_to(CR, CX + Outer * std::cos(A), CY - Outer * std::sin(A));
  cairo_stroke(CR);
}

// Draws the frames in order of rising turn, the first at 0 and the last at exactly 1. With 63
// frames each step is 300 / 62, about 4.84 degrees. A single frame stays at turn 0, which avoids
// dividing by zero.
void AddKnobStrip(const std::string& Name, int Side, int Frames, bool Across, TRgbF Cap, bool Skirt, TRgbF Mark) {
  TArt A(Across ? Side * Frames : Side, Across ? Side : Side * Frames);
  for (int I = 0; I < Frames; ++I)
    KnobFrame(A.CR, Across ? I * Side : 0, Across ? 0 : I * Side, Side, Frames > 1 ? double(I) / (Frames - 1) : 0, Cap,
              Skirt, Mark);
  Add(Name, RT_RCDATA, A.Compressed());
}

// Set once by the two register functions and never cleared, so the artwork is built at most once
// per run.
bool GArt = false, GKnobs = false;
// The mounting hole decoded on first use and owned here until FreeInstrumentArt.
std::unique_ptr<TBitmap> GHole;

}  // namespace

void RegisterInstrumentArt() {
  if (GArt) return;
  GArt = true;
  AddLamps();
  AddHeaders();
  AddMountingHole();
  const struct {
    const char* Name;
    int W, H;
    bool Vertical;
  } Handles[] = {{"INSTRUMENT_SLIDER_SMALL_VERT", 6, 9, true},    {"INSTRUMENT_SLIDER_MEDIUM_VERT", 8, 13, true},
                 {"INSTRUMENT_SLIDER_LARGE_VERT", 11, 17, true},  {"INSTRUMENT_SLIDER_SMALL_HORZ", 10, 6, false},
                 {"INSTRUMENT_SLIDER_MEDIUM_HORZ", 13, 8, false}, {"INSTRUMENT_SLIDER_LARGE_HORZ", 18, 11, false}};
  for (const auto& H : Handles) AddSliderHandle(H.Name, H.W, H.H, H.Vertical);
}

// Kept apart from RegisterInstrumentArt with its own flag, so either set can be registered without
// the other. Standard strips run across and combine every size with every colour, as in
// INSTRUMENT_KNOB_SMALL_BLUE; the styled ones run downwards.
void RegisterInstrumentKnobArt() {
  if (GKnobs) return;
  GKnobs = true;
  const std::pair<const char*, TRgbF> Colors[] = {{"BLACK", {0.22, 0.22, 0.24}},
                                                  {"BLUE", {0.15, 0.3, 0.75}},
                                                  {"GREEN", {0.15, 0.55, 0.2}},
                                                  {"RED", {0.75, 0.12, 0.1}},
                                                  {"YELLOW", {0.9, 0.78, 0.15}}};
  const std::pair<const char*, int> Sizes[] = {{"XSMALL", 24}, {"SMALL", 32}, {"LARGE", 48}};
  for (const auto& [SizeName, Side] : Sizes)
    for (const auto& [ColorName, Cap] : Colors)
      AddKnobStrip(std::string("INSTRUMENT_KNOB_") + SizeName + "_" + ColorName, Side, cKnobFrames[0], true, Cap, false,
                   {0.97, 0.97, 0.97});
  const TRgbF Black{0.16, 0.16, 0.17}, Orange{1, 0.5, 0.1};
  AddKnobStrip("INSTRUMENT_KNOB_SMALL_X50B", 35, cKnobFrames[1], false, Black, true, Orange);
  AddKnobStrip("INSTRUMENT_KNOB_MEDIUM_X50B", 52, cKnobFrames[1], false, Black, true, Orange);
  AddKnobStrip("INSTRUMENT_KNOB_LARGE_X50B", 70, cKnobFrames[1], false, Black, true, Orange);
  AddKnobStrip("INSTRUMENT_KNOB_SMALL_X80A", 35, cKnobFrames[2], false, {0.35, 0.35, 0.38}, true, {1, 1, 1});
  AddKnobStrip("INSTRUMENT_KNOB_SMALL_X80B", 26, cKnobFrames[3], false, {0.55, 0.55, 0.58}, false, {0.1, 0.1, 0.1});
}

// Style indexes the same table the strips are built from, so the count matches the picture. Values
// from 4 up count as a single frame.
Integer InstrumentKnobFrames(Byte Style) { return Style < 4 ? cKnobFrames[Style] : 1; }

// Registration comes first because the bitmap is loaded by its resource name. The caller receives
// a borrowed pointer that must not be deleted and is valid until FreeInstrumentArt.
TBitmap* InstrumentMountingHole() {
  if (!GHole) {
    RegisterInstrumentArt();
    GHole = std::make_unique<TBitmap>();
    GHole->LoadFromResourceName(0, "INSTRUMENT_MOUNTING_HOLE");
    GHole->SetPixelFormat(pf32bit);
    GHole->SetTransparentColor(clWhite);
  }
  return GHole.get();
}

// Drops only the decoded bitmap. The registered resources and their bytes remain, so a later
// InstrumentMountingHole call can load it again.
void FreeInstrumentArt() { GHole.reset(); }

}  // namespace qw

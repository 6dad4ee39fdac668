// TCanvas: drawing with a pen, a brush and a font on a device context.
#include <vector>

#include "base/Published.h"
#include "platform/Gdi.h"
#include "ui/Graphics.h"

namespace qw {

QW_PUBLISHED(TCanvas, "Graphics", Property("CopyMode", &TCanvas::CopyMode, &TCanvas::SetCopyMode).Default(cmSrcCopy),
             Property("Font", &TCanvas::Font, &TCanvas::SetFont), Property("Pen", &TCanvas::Pen, &TCanvas::SetPen),
             Property("Brush", &TCanvas::Brush, &TCanvas::SetBrush))

namespace {

/// Changing before and Changed after a drawing call, whatever happens in between.
class TDrawing {
public:
  // Before runs inside the constructor, so if it throws, the object was never built and After is
  // not called.
  TDrawing(TCanvas& C, void (TCanvas::*Before)(), void (TCanvas::*After)()) : FCanvas(C), FAfter(After) {
    (C.*Before)();
  }
  // Runs on early returns and exceptions too, for instance when RequiredState throws because there
  // is no device context, so each Changing that returned is matched by one Changed.
  ~TDrawing() { (FCanvas.*FAfter)(); }
  // A copy would call After a second time for the same drawing call.
  TDrawing(const TDrawing&) = delete;
  TDrawing& operator=(const TDrawing&) = delete;

private:
  TCanvas& FCanvas;
  void (TCanvas::*FAfter)();
};

}  // namespace

// The canvas owns its font, pen and brush for its whole life. All three report to ObjectChanged
// with this canvas bound in, and the Sender argument tells them apart there.
TCanvas::TCanvas()
    : FFont(std::make_unique<TFont>()), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {
  TNotifyEvent Changed(&TCanvas::ObjectChanged, this);
  FFont->OnChange = Changed;
  FPen->OnChange = Changed;
  FBrush->OnChange = Changed;
}

// Detaching here, before the members are destroyed, puts stock objects back into the device
// context while the font, pen and brush still exist. The device context itself is not deleted
// here.
TCanvas::~TCanvas() { SetHandle(0); }

// Makes sure a device context exists but selects no font, pen or brush, so a caller drawing with
// the raw handle gets whatever was last selected.
HDC TCanvas::Handle() {
  RequiredState({csHandleValid});
  return FHandle;
}

// Swaps the device context and carries the pen position over. If the pen stood at (5, 7) when the
// handle went to 0, PenPos keeps answering (5, 7), and the next handle attached starts there.
// Setting the same handle again changes nothing.
void TCanvas::SetHandle(HDC Value) {
  if (FHandle == Value) return;
  if (FHandle) {
    DeselectHandles();
    // Must come before FHandle is replaced, since PenPos asks the device context that is still
    // attached.
    FPenPos = PenPos();
  }
  FHandle = Value;
  // Nothing of ours is selected in the new device context, so every valid flag is dropped and the
  // tools are selected again on demand.
  FState = {};
  if (Value) {
    FState.Include(csHandleValid);
    MoveToEx(Value, FPenPos.X, FPenPos.Y, nullptr);
  }
}

// Takes the canvas's tools out of the device context by selecting stock objects in their place. A
// slot whose flag is clear holds nothing of ours and is left alone. csHandleValid stays set, so
// the device context remains in use and the next drawing call selects the tools again.
void TCanvas::DeselectHandles() {
  if (!FHandle) return;
  if (FState.Contains(csPenValid)) SelectObject(FHandle, GetStockObject(BLACK_PEN));
  if (FState.Contains(csBrushValid)) SelectObject(FHandle, GetStockObject(HOLLOW_BRUSH));
  if (FState.Contains(csFontValid)) SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
  FState -= TCanvasStates{csPenValid, csBrushValid, csFontValid};
}

// Brings the device context to the state a drawing call needs, doing just the missing part. With
// the handle and pen valid and handle, pen and brush asked for, Needed is the brush alone and only
// CreateBrush runs. Drawing methods call this before touching FHandle, since the handle may still
// be 0.
void TCanvas::RequiredState(TCanvasStates ReqState) {
  TCanvasStates Needed = ReqState - FState;
  if (Needed.Empty()) return;
  // The handle comes first, because the three tool steps below select into it.
  if (Needed.Contains(csHandleValid)) {
    CreateHandle();
    // CreateHandle reports failure by leaving FHandle at 0. The exception then ends the drawing
    // call before GDI is reached.
    if (!FHandle) throw EInvalidOperation("Canvas does not allow drawing");
    FState.Include(csHandleValid);
  }
  if (Needed.Contains(csFontValid)) CreateFont();
  if (Needed.Contains(csPenValid)) CreatePen();
  if (Needed.Contains(csBrushValid)) CreateBrush();
}

// The text colour belongs to the device context and not to the font handle, so it is set along
// with the selection. A change of colour therefore has to clear csFontValid to take effect.
void TCanvas::CreateFont() {
  SelectObject(FHandle, FFont->Handle());
  SetTextColor(FHandle, COLORREF(ColorToRGB(FFont->Color())));
  FState.Include(csFontValid);
}

void TCanvas::CreatePen() {
  SelectObject(FHandle, FPen->Handle());
  // The pen's mode is the raster operation of the whole device context, so it also governs how
  // filled shapes combine with what is already there.
  SetROP2(FHandle, PenModeToRop2(FPen->Mode()));
  FState.Include(csPenValid);
}

// Besides selecting the brush, this sets the background colour and mode, which GDI also uses
// behind text and in the gaps of broken lines. Methods that draw text or lines therefore ask for
// csBrushValid as well.
void TCanvas::CreateBrush() {
  SelectObject(FHandle, FBrush->Handle());
  if (FBrush->Style() == bsSolid) {
    SetBkColor(FHandle, COLORREF(ColorToRGB(FBrush->Color())));
    SetBkMode(FHandle, OPAQUE);
  } else {
    // For a brush that is not solid the background is the complement of its colour, cut to 24
    // bits: red 0x0000FF gives 0xFFFF00. Without the mask the top byte would be 0xFF and no longer
    // a plain RGB value.
    SetBkColor(FHandle, ~COLORREF(ColorToRGB(FBrush->Color())) & 0xFFFFFF);
    SetBkMode(FHandle, TRANSPARENT);
  }
  FState.Include(csBrushValid);
}

// Called when the font, pen or brush changes. The tool is swapped for a stock object and its flag
// cleared, and the next RequiredState that needs it selects the new version. Several changes in a
// row thus cost one selection. A tool that is not selected needs nothing, as it will be read
// afresh anyway.
void TCanvas::ObjectChanged(TObject* Sender) {
  if (!FHandle) return;
  if (Sender == FFont.get() && FState.Contains(csFontValid)) {
    SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
    FState.Exclude(csFontValid);
  } else if (Sender == FPen.get() && FState.Contains(csPenValid)) {
    SelectObject(FHandle, GetStockObject(BLACK_PEN));
    FState.Exclude(csPenValid);
  } else if (Sender == FBrush.get() && FState.Contains(csBrushValid)) {
    SelectObject(FHandle, GetStockObject(HOLLOW_BRUSH));
    FState.Exclude(csBrushValid);
  }
}

// Makes the next drawing call select the tools anew, which is needed after other code has selected
// its own objects into the same device context.
void TCanvas::Refresh() { DeselectHandles(); }

void TCanvas::Changing() { OnChanging(this); }
void TCanvas::Changed() { OnChange(this); }

// While a handle is attached the device context holds the true position; FPenPos is just the value
// kept between handles.
TPoint TCanvas::PenPos() {
  if (!FHandle) return FPenPos;
  TPoint P;
  GetCurrentPositionEx(FHandle, &P);
  return P;
}

TColor TCanvas::Pixels(Integer X, Integer Y) {
  RequiredState({csHandleValid});
  COLORREF C = GetPixel(FHandle, X, Y);
  // GetPixel gives CLR_INVALID for a point it cannot read, such as one outside the clipping
  // region, and the caller sees that as -1.
  return C == CLR_INVALID ? TColor(-1) : TColor(C);
}

void TCanvas::SetPixels(Integer X, Integer Y, TColor Value) {
  TDrawing D(*this, &TCanvas::Changing, &TCanvas::Changed);
  RequiredState({csHandleValid, csPenValid});
  SetPixelV(FHandle, X, Y, COLORREF(ColorToRGB(Value)));
}

TRect TCanvas::ClipRect() {
  RequiredState({csHandleValid});
  TRect R;
  GetClipBox(FHandle, &R);
  return R;
}

// Moves the pen without raising Changing or Changed, as nothing is drawn.
void TCanvas::MoveTo(Integer X, Integer Y) {
  RequiredState({csHandleValid});
  MoveToEx(FHandle, X, Y, nullptr);
}

void TCanvas::LineTo(Integer X, Integer Y) {
  TDrawing D(*this, &TCanvas::Changing, &TCanvas::Changed);
  // The brush is asked for because the gaps of a dashed pen follow the background colour and mode
  // set by CreateBrush.
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::qw::LineTo(FHandle, X, Y);
}

void TCanvas::Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2) {
  TDrawing D(*this, &TCanvas::Changing, &TCanvas::Changed);
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::qw::Rectangle(FHandle, X1, Y1, X2, Y2);
}

void TCanvas::RoundRect(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3) {
  TDrawing D(*this, &TCanvas::Changing, &TCanvas::Changed);
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::qw::RoundRect(FHandle, X1, Y1, X2, Y2, X3, Y3);
}

void TCanvas::Ellipse(Integer X1, Integer Y1, Integer X2, Integer Y2) {
  TDrawing D(*this, &TCanvas::Changing, &TCanvas::Changed);
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::qw::Ellipse(FHandle, X1, Y1, X2, Y2);
}

void TCanvas::Arc(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4) {
  TDrawing D(*this, &TCanvas::Changing, &TCanvas::Changed);
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::qw::Arc(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TCanvas::Chord(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4) {
  TDrawing D(*this, &TCanvas::Changing, &TCanvas::Changed);
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::qw::Chord(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TCanvas::Pie(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4) {
  TDrawing D(*this, &TCanvas::Changing, &TCanvas::Changed);
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::qw::Pie(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TCanvas::Polygon(std::span<const TPoint> Points) {
  TDrawing D(*this, &TCanvas::Changing, &TCanvas::Changed);
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::qw::Polygon(FHandle, Points.data(), int(Points.size()));
}

void TCanvas::Polyline(std::span<const TPoint> Points) {
  TDrawing D(*this, &TCanvas::Changing, &TCanvas::Changed);
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::qw::Polyline(FHandle, Points.data(), int(Points.size()));
}

void TCanvas::PolyBezier(std::span<const TPoint> Points) {
  TDrawing D(*this, &TCanvas::Changing, &TCanvas::Changed);
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::qw::PolyBezier(FHandle, Points.data(), DWORD(Points.size()));
}

void TCanvas::FillRect(const TRect& R) {
  TDrawing D(*this, &TCanvas::Changing, &TCanvas::Changed);
  // The brush handle is passed explicitly, yet csBrushValid is still required for the background
  // colour and mode that go with it.
  RequiredState({csHandleValid, csBrushValid});
  ::qw::FillRect(FHandle, R, FBrush->Handle());
}

void TCanvas::FrameRect(const TRect& R) {
  TDrawing D(*this, &TCanvas::Changing, &TCanvas::Changed);
  RequiredState({csHandleValid, csBrushValid});
  ::qw::FrameRect(FHandle, R, FBrush->Handle());
}

void TCanvas::DrawFocusRect(const TRect& R) {
  TDrawing D(*this, &TCanvas::Changing, &TCanvas::Changed);
  RequiredState({csHandleValid, csBrushValid});
  ::qw::DrawFocusRect(FHandle, R);
}

// Fills the connected area round (X, Y), going up, down, left and right but not diagonally. With
// fsSurface the area is the pixels equal to Color; with any other style it is the pixels that
// differ from Color, which then acts as the border. The search runs on a snapshot, so the colours
// painted at the end cannot influence it.
void TCanvas::FloodFill(Integer X, Integer Y, TColor Color, TFillStyle FillStyle) {
  TDrawing D(*this, &TCanvas::Changing, &TCanvas::Changed);
  RequiredState({csHandleValid, csBrushValid});
  TRect Box;
  GetClipBox(FHandle, &Box);
  // A start outside the clip box would index outside the snapshot. Changed is still raised on this
  // return, because D already exists.
  if (!Box.Contains(TPoint(X, Y))) return;
  const Integer W = Box.Width(), H = Box.Height();
  // Work on a copy of the visible pixels, then fill the spans found with the brush.
  BITMAPINFO BI;
  BI.bmiHeader.biWidth = W;
  // A negative height makes the bitmap top-down, so row 0 is the top one and, at 32 bits with no
  // row padding, a pixel sits at PY * W + PX.
  BI.bmiHeader.biHeight = -H;
  BI.bmiHeader.biBitCount = 32;
  DWORD* Bits = nullptr;
  HDC Mem = CreateCompatibleDC(FHandle);
  HBITMAP Bm = CreateDIBSection(Mem, &BI, DIB_RGB_COLORS, reinterpret_cast<void**>(&Bits), 0, 0);
  HGDIOBJ Old = SelectObject(Mem, Bm);
  BitBlt(Mem, 0, 0, W, H, FHandle, Box.Left, Box.Top, SRCCOPY);
  const DWORD Key = DWORD(ColorToRGB(Color)) & 0xFFFFFF;
  auto RGBAt = [&](Integer PX, Integer PY) {
    DWORD P = Bits[size_t(PY) * W + PX];
    // Bitmap pixels hold red in the high byte and colour values hold it in the low one, so the two
    // are swapped: 0xFF8000 becomes 0x0080FF and can be compared with Key.
    return ((P >> 16) & 0xFF) | (P & 0xFF00) | ((P & 0xFF) << 16);
  };
  // The snapshot keeps its colours, so this record of visited pixels is what makes the loop end.
  std::vector<bool> Done(size_t(W) * H);
  auto Fillable = [&](Integer PX, Integer PY) {
    if (Done[size_t(PY) * W + PX]) return false;
    bool Match = RGBAt(PX, PY) == Key;
    return FillStyle == fsSurface ? Match : !Match;
  };
  struct TSpan {
    Integer Y, X1, X2;
  };
  std::vector<TSpan> Spans;
  std::vector<TPoint> Stack{{X - Box.Left, Y - Box.Top}};
  while (!Stack.empty()) {
    TPoint P = Stack.back();
    Stack.pop_back();
    // The same run can be pushed from the row above and the row below; the second time it is
    // already done and is dropped.
    if (!Fillable(P.X, P.Y)) continue;
    Integer L = P.X, R = P.X;
    while (L > 0 && Fillable(L - 1, P.Y)) --L;
    while (R + 1 < W && Fillable(R + 1, P.Y)) ++R;
    for (Integer I = L; I <= R; ++I) Done[size_t(P.Y) * W + I] = true;
    Spans.push_back({P.Y, L, R});
    for (Integer NY : {P.Y - 1, P.Y + 1}) {
      if (NY < 0 || NY >= H) continue;
      // Pushes one seed for each run of fillable pixels touching the span, at its first pixel
      // within L..R. If columns 2, 3 and 6 are fillable under a span 0..7, seeds go to 2 and 6. A
      // run reaching beyond the span is widened when its seed is popped.
      for (Integer I = L; I <= R; ++I)
        if (Fillable(I, NY) && (I == L || !Fillable(I - 1, NY))) Stack.push_back({I, NY});
    }
  }
  // The bitmap has to leave the memory device context before it can be deleted.
  SelectObject(Mem, Old);
  DeleteObject(Bm);
  DeleteDC(Mem);
  HBRUSH B = FBrush->Handle();
  // Spans are inclusive and relative to the clip box, while FillRect excludes right and bottom,
  // hence the + 1. With the box at (10, 20), columns 2..4 of row 3 become the rectangle 12, 23,
  // 15, 24.
  for (const TSpan& S : Spans)
    ::qw::FillRect(FHandle, {Box.Left + S.X1, Box.Top + S.Y, Box.Left + S.X2 + 1, Box.Top + S.Y + 1}, B);
}

void TCanvas::TextOut(Integer X, Integer Y, std::string_view Text) {
  {
    TDrawing D(*this, &TCanvas::Changing, &TCanvas::Changed);
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    ExtTextOut(FHandle, X, Y, UINT(FTextFlags), nullptr, Text.data(), UINT(Text.size()), nullptr);
  }
  // Leaves the pen at the end of the text: writing at X = 10 a text 40 wide puts it at 50. The
  // block above has closed, so Changed handlers run before this move.
  MoveTo(X + TextWidth(Text), Y);
}

void TCanvas::TextRect(const TRect& R, Integer X, Integer Y, std::string_view Text) {
  TDrawing D(*this, &TCanvas::Changing, &TCanvas::Changed);
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  UINT Options = ETO_CLIPPED | UINT(FTextFlags);
  // With ETO_OPAQUE the whole of R is filled with the background colour, not just the cells behind
  // the characters. A clear brush leaves the old picture showing.
  if (FBrush->Style() != bsClear) Options |= ETO_OPAQUE;
  ExtTextOut(FHandle, X, Y, Options, &R, Text.data(), UINT(Text.size()), nullptr);
}

UINT TextFormatToFlags(TTextFormat Format) {
  // Indexed by the value of each TTextFormats member, so the entries must stay in the order of
  // that enumeration. A 0 entry contributes no flag.
  static constexpr UINT cFlags[] = {DT_BOTTOM,       DT_CALCRECT,      DT_CENTER,        DT_EDITCONTROL,
                                    DT_END_ELLIPSIS, DT_PATH_ELLIPSIS, DT_EXPANDTABS,    DT_EXTERNALLEADING,
                                    DT_LEFT,         DT_MODIFYSTRING,  DT_NOCLIP,        DT_NOPREFIX,
                                    DT_RIGHT,        DT_RTLREADING,    DT_SINGLELINE,    DT_TOP,
                                    DT_VCENTER,      DT_WORDBREAK,     DT_HIDEPREFIX,    DT_NOFULLWIDTHCHARBREAK,
                                    DT_PREFIXONLY,   DT_TABSTOP,       DT_WORD_ELLIPSIS, 0};
  UINT Flags = 0;
  for (TTextFormats F : Format) Flags |= cFlags[F];
  return Flags;
}

void TCanvas::TextRect(TRect& R, AnsiString& Text, TTextFormat Format) {
  TDrawing D(*this, &TCanvas::Changing, &TCanvas::Changed);
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  // DT_MODIFYSTRING would let DrawText write the shortened text back into the buffer, but c_str()
  // is read-only, so the flag is removed and Text stays as it was. R can change: with DT_CALCRECT
  // the call measures into R and draws nothing.
  UINT Flags = TextFormatToFlags(Format) & ~DT_MODIFYSTRING;
  DrawText(FHandle, Text.c_str(), int(Text.size()), &R, Flags);
}

TSize TCanvas::TextExtent(std::string_view Text) {
  RequiredState({csHandleValid, csFontValid});
  TSize S;
  GetTextExtentPoint32(FHandle, Text.data(), int(Text.size()), &S);
  return S;
}

Integer TCanvas::TextWidth(std::string_view Text) { return TextExtent(Text).cx; }
Integer TCanvas::TextHeight(std::string_view Text) { return TextExtent(Text).cy; }

void TCanvas::Draw(Integer X, Integer Y, TGraphic* Graphic) {
  // Leaving before D is built means that a missing or empty graphic raises neither Changing nor
  // Changed.
  if (!Graphic || Graphic->Empty()) return;
  TDrawing D(*this, &TCanvas::Changing, &TCanvas::Changed);
  RequiredState({csHandleValid});
  Graphic->Draw(this, Bounds(X, Y, Graphic->Width(), Graphic->Height()));
}

void TCanvas::StretchDraw(const TRect& R, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  TDrawing D(*this, &TCanvas::Changing, &TCanvas::Changed);
  RequiredState({csHandleValid});
  Graphic->Draw(this, R);
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
  TDrawing D(*this, &TCanvas::Changing, &TCanvas::Changed);
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  // The source canvas may not have its device context yet, so this has to run before its FHandle
  // is read below. The background colours of both sides matter when one of them is monochrome.
  Canvas->RequiredState({csHandleValid, csBrushValid});
  StretchBlt(FHandle, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), Canvas->FHandle, Source.Left, Source.Top,
             Source.Width(), Source.Height(), DWORD(FCopyMode));
}

// Copies Source to Dest, scaled if the sizes differ, with pixels of Color shown in the brush's
// colour. Changing and Changed come from the closing CopyRect, which also applies this canvas's
// copy mode.
void TCanvas::BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color) {
  if (!Bitmap || Bitmap->Empty()) return;
  // A copy of the source part with the key colour replaced by the brush's colour.
  TBitmap Work;
  Work.SetPixelFormat(pf32bit);
  Work.SetSize(Source.Width(), Source.Height());
  Work.Canvas()->CopyRect({0, 0, Source.Width(), Source.Height()}, Bitmap->Canvas(), Source);
  const DWORD Key = DWORD(ColorToRGB(Color)) & 0xFFFFFF;
  const DWORD Fill = DWORD(ColorToRGB(FBrush->Color()));
  // Turns the brush's colour into a bitmap pixel with an opaque top byte: red 0x0000FF becomes
  // 0xFFFF0000.
  const DWORD FillPixel = 0xFF000000u | ((Fill & 0xFF) << 16) | (Fill & 0xFF00) | ((Fill >> 16) & 0xFF);
  for (Integer Y = 0; Y < Work.Height(); ++Y) {
    auto* Row = static_cast<DWORD*>(Work.ScanLine(Y));
    for (Integer X = 0; X < Work.Width(); ++X) {
      DWORD P = Row[X];
      // The top byte is left out, so pixels match Key whatever it holds.
      DWORD RGB = ((P >> 16) & 0xFF) | (P & 0xFF00) | ((P & 0xFF) << 16);
      if (RGB == Key) Row[X] = FillPixel;
    }
  }
  CopyRect(Dest, Work.Canvas(), {0, 0, Work.Width(), Work.Height()});
}

void TCanvas::Lock() {
  FLock.lock();
  // The count is changed while the lock is held, here and in Unlock, so two threads cannot change
  // it at once.
  ++FLockCount;
}

void TCanvas::Unlock() {
  --FLockCount;
  FLock.unlock();
}

// Does not wait. Unlock must follow only when this returned true, as a failed try leaves the count
// alone.
bool TCanvas::TryLock() {
  if (!FLock.try_lock()) return false;
  ++FLockCount;
  return true;
}

}  // namespace qw

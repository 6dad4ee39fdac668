/*
 * Draws a container panel in one of eight background kinds and keeps its children clear of the
 * decoration. Setters store a value and ask for a repaint, several of them only when the current
 * kind uses it, and those that change the margins also realign the children. Paint gives way to
 * OnPaint when assigned; otherwise PaintKind picks the routine for FKind. AdjustClientRect repeats
 * distances used by the painters, so the two have to change together. The epkMSMoney kind also
 * clips its window with a region, tracked by FRegion. Color and UseDefaultColor are tied through
 * CMColorChanged, so the order of assignments matters.
 */
#include "controls/Panels.h"

#include <algorithm>
#include <cmath>

#include "base/ClassRegistry.h"
#include "base/Published.h"
#include "base/Strings.h"
#include "runtime/Windows.h"
#include "controls/Startup.h"
#include "controls/Graphics.h"
#include "controls/ThemeParts.h"
#include "controls/ThemeContainers.h"
#include "controls/Utils.h"

namespace qw {

// The accessors are given here once and stay unpublished; TXPExtPanel below publishes them by name
// alone. Each Default agrees with the state of a new panel, so a changed field initialiser needs
// the same change here. UseDefaultColor is the odd one: its field starts false and the constructor
// turns it on.
QW_PUBLISHED(
    TXPCustomExtPanel, "XPPanels",
    Property("Kind", &TXPCustomExtPanel::Kind, &TXPCustomExtPanel::SetKind).Default(epkBackground).Unpublished(),
    Property("BeginColor", &TXPCustomExtPanel::BeginColor, &TXPCustomExtPanel::SetBeginColor)
        .As(TypeInfoTColor())
        .Default(cl3DDkShadow)
        .Unpublished(),
    Property("EndColor", &TXPCustomExtPanel::EndColor, &TXPCustomExtPanel::SetEndColor)
        .As(TypeInfoTColor())
        .Default(clBtnFace)
        .Unpublished(),
    Property("GradientStyle", &TXPCustomExtPanel::GradientStyle, &TXPCustomExtPanel::SetGradientStyle)
        .Default(gsTopShadow)
        .Unpublished(),
    Property("Bitmap", &TXPCustomExtPanel::Bitmap, &TXPCustomExtPanel::SetBitmap).Unpublished(),
    Property("BitmapTransparent", &TXPCustomExtPanel::BitmapTransparent, &TXPCustomExtPanel::SetBitmapTransparent)
        .Default(false)
        .Unpublished(),
    Property("Alignment", &TXPCustomExtPanel::Alignment, &TXPCustomExtPanel::SetAlignment)
        .Default(taLeftJustify)
        .Unpublished(),
    Property("Layout", &TXPCustomExtPanel::Layout, &TXPCustomExtPanel::SetLayout).Default(tlTop).Unpublished(),
    Property("Stretch", &TXPCustomExtPanel::Stretch, &TXPCustomExtPanel::SetStretch).Default(false).Unpublished(),
    Property("BorderColor", &TXPCustomExtPanel::BorderColor, &TXPCustomExtPanel::SetBorderColor)
        .As(TypeInfoTColor())
        .Default(cl3DDkShadow)
        .Unpublished(),
    Property("BorderWidth", &TXPCustomExtPanel::BorderWidth, &TXPCustomExtPanel::SetBorderWidth)
        .Default(0)
        .Unpublished(),
    Property("ShowBorder", &TXPCustomExtPanel::ShowBorder, &TXPCustomExtPanel::SetShowBorder)
        .Default(false)
        .Unpublished(),
    Property("ShowTop", &TXPCustomExtPanel::ShowTop, &TXPCustomExtPanel::SetShowTop).Default(true).Unpublished(),
    Property("ShowBottom", &TXPCustomExtPanel::ShowBottom, &TXPCustomExtPanel::SetShowBottom)
        .Default(true)
        .Unpublished(),
    Property("ShowLeft", &TXPCustomExtPanel::ShowLeft, &TXPCustomExtPanel::SetShowLeft).Default(true).Unpublished(),
    Property("ShowRight", &TXPCustomExtPanel::ShowRight, &TXPCustomExtPanel::SetShowRight).Default(true).Unpublished(),
    Property("Transparent", &TXPCustomExtPanel::Transparent, &TXPCustomExtPanel::SetTransparent)
        .Default(true)
        .Unpublished(),
    Property("UseDefaultColor", &TXPCustomExtPanel::UseDefaultColor, &TXPCustomExtPanel::SetUseDefaultColor)
        .Default(true)
        .Unpublished(),
    Event("OnPaint", &TXPCustomExtPanel::OnPaint).Unpublished(),
    Message(WM_ERASEBKGND, &TXPCustomExtPanel::WMEraseBkgnd), Message(WM_DESTROY, &TXPCustomExtPanel::WMDestroy),
    Message(WM_SIZE, &TXPCustomExtPanel::WMSize), Message(CM_COLORCHANGED, &TXPCustomExtPanel::CMColorChanged),
    Message(CM_TEXTCHANGED, &TXPCustomExtPanel::CMTextChanged))

QW_PUBLISHED(TXPExtPanel, "XPPanels", Property("Align"), Property("Alignment"), Property("Anchors"),
             Property("AutoSize"), Property("BeginColor"), Property("Bitmap"), Property("BitmapTransparent"),
             Property("BorderColor"), Property("BorderWidth"), Property("Caption"),
             Property("Color").Default(cXPExtPanelColor), Property("Constraints"), Property("DragCursor"),
             Property("DragMode"), Property("Enabled"), Property("EndColor"), Property("Font"),
             Property("GradientStyle"), Property("Kind"), Property("Layout"), Property("ParentColor").Default(false),
             Property("ParentFont"), Property("ParentShowHint"), Property("PopupMenu"), Property("ShowBorder"),
             Property("ShowBottom"), Property("ShowHint"), Property("ShowLeft"), Property("ShowRight"),
             Property("ShowTop"), Property("Stretch"), Property("TabOrder"), Property("TabStop").Default(false),
             Property("Transparent"), Property("UseDefaultColor"), Property("Visible"), Event("OnCanResize"),
             Event("OnClick"), Event("OnConstrainedResize"), Event("OnContextPopup"), Event("OnDblClick"),
             Event("OnDragDrop"), Event("OnDragOver"), Event("OnEndDrag"), Event("OnEnter"), Event("OnExit"),
             Event("OnMouseDown"), Event("OnMouseEnter"), Event("OnMouseLeave"), Event("OnMouseMove"),
             Event("OnMouseUp"), Event("OnPaint"), Event("OnResize"), Event("OnStartDrag"))

TColor XPPanelColor() { return XPBtnFaceColor; }

TXPCustomExtPanel::TXPCustomExtPanel(TComponent* AOwner)
    : TXPCustomControl(AOwner), FBitmap(std::make_unique<TBitmap>()) {
  SetBounds(Left(), Top(), 185, 41);
  FControlStyle.Include(csAcceptsControls);
  FControlStyle.Exclude(csOpaque);
  SetColor(cXPExtPanelColor);
  // Edits made directly on the object returned by Bitmap() reach the panel through this hook,
  // without going through SetBitmap.
  FBitmap->OnChange = TNotifyEvent(&TXPCustomExtPanel::BitmapChanged, this);
  // The field starts false, so this call gets past the setter's equality test and really takes the
  // library's panel colour in place of the one set above.
  SetUseDefaultColor(true);
  SetParentColor(false);
  SetTabStop(false);
}

// The hook is cut before the members are destroyed, so a change notice sent while the bitmap goes
// away cannot call into a half-destroyed panel.
TXPCustomExtPanel::~TXPCustomExtPanel() { FBitmap->OnChange = nullptr; }

void TXPCustomExtPanel::BitmapChanged(TObject*) { Invalidate(); }

void TXPCustomExtPanel::Loaded() {
  TXPCustomControl::Loaded();
  if (!FUseDefaultColor) return;
  // Taking the scheme's colour again keeps the panel following it.
  SetColor(XPPanelColor());
  // The colour change runs CMColorChanged, which can clear the flag, so it has to be set again
  // after SetColor and not before.
  FUseDefaultColor = true;
}

// ---- Setters

void TXPCustomExtPanel::SetKind(TXPExtPanelKind Value) {
  if (FKind == Value) return;
  FKind = Value;
  // The region and the children's margins both depend on FKind, so both are renewed once the new
  // kind is stored. UpdateRegion also takes the old region away when the new kind has none.
  UpdateRegion();
  Realign();
  Invalidate();
}

void TXPCustomExtPanel::SetBeginColor(TColor Value) {
  if (FBeginColor == Value) return;
  FBeginColor = Value;
  // Only the two gradient kinds read this colour; for the others the value is kept and shows up
  // when the kind changes.
  if (FKind == epkGradient || FKind == epkGradientWithBitmap) Invalidate();
}

void TXPCustomExtPanel::SetEndColor(TColor Value) {
  if (FEndColor == Value) return;
  FEndColor = Value;
  if (FKind == epkGradient || FKind == epkGradientWithBitmap) Invalidate();
}

void TXPCustomExtPanel::SetGradientStyle(TGradientPanelStyle Value) {
  if (FGradientStyle == Value) return;
  FGradientStyle = Value;
  if (FKind == epkGradient || FKind == epkGradientWithBitmap) Invalidate();
}

// Value is assigned into the panel's own bitmap and the FBitmap pointer is never replaced. That
// keeps the OnChange hook from the constructor in place, and the repaint comes from there.
void TXPCustomExtPanel::SetBitmap(TBitmap* Value) { FBitmap->Assign(Value); }

void TXPCustomExtPanel::SetBitmapTransparent(bool Value) {
  if (FBitmapTransparent == Value) return;
  FBitmapTransparent = Value;
  if (!PictureKind()) return;
  FBitmap->SetTransparent(Value);
  Invalidate();
}

void TXPCustomExtPanel::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  if (PictureKind()) Invalidate();
}

void TXPCustomExtPanel::SetLayout(TTextLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  if (PictureKind()) Invalidate();
}

void TXPCustomExtPanel::SetStretch(bool Value) {
  if (FStretch == Value) return;
  FStretch = Value;
  if (PictureKind()) Invalidate();
}

void TXPCustomExtPanel::SetBorderColor(TColor Value) {
  if (FBorderColor == Value) return;
  FBorderColor = Value;
  if (FKind == epkSimple) Invalidate();
}

void TXPCustomExtPanel::SetBorderWidth(Integer Value) {
  if (FBorderWidth == Value) return;
  FBorderWidth = Value;
  // The width is a margin that AdjustClientRect takes off every side, so the children have to be
  // laid out again as well as the panel repainted.
  Realign();
  Invalidate();
}

// Field is a reference to one of the panel's own switches, so the comparison, the store and the
// repaint test are written once. The repaint is limited to epkSimple, the kind whose painter reads
// these switches.
void TXPCustomExtPanel::SetSimpleBorderFlag(bool& Field, bool Value) {
  if (Field == Value) return;
  Field = Value;
  if (FKind == epkSimple) Invalidate();
}

void TXPCustomExtPanel::SetShowBorder(bool Value) { SetSimpleBorderFlag(FShowBorder, Value); }

void TXPCustomExtPanel::SetShowTop(bool Value) {
  if (FShowTop == Value) return;
  FShowTop = Value;
  Invalidate();
}

void TXPCustomExtPanel::SetShowBottom(bool Value) { SetSimpleBorderFlag(FShowBottom, Value); }

void TXPCustomExtPanel::SetShowLeft(bool Value) { SetSimpleBorderFlag(FShowLeft, Value); }

void TXPCustomExtPanel::SetShowRight(bool Value) { SetSimpleBorderFlag(FShowRight, Value); }

void TXPCustomExtPanel::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  if (PictureKind()) {
    if (Value) FControlStyle.Exclude(csOpaque);
    else FControlStyle.Include(csOpaque);
  }
  Invalidate();
}

void TXPCustomExtPanel::SetUseDefaultColor(bool Value) {
  if (FUseDefaultColor == Value) return;
  // SetColor comes first because its change message can clear FUseDefaultColor; storing the flag
  // before it could lose the new value. Turning the flag off leaves the present colour as it is.
  if (Value) SetColor(XPPanelColor());
  FUseDefaultColor = Value;
  Invalidate();
}

// ---- Region

HRGN TXPCustomExtPanel::DoCreateRegion() {
  // The far edges passed to CreateRoundRectRgn are not part of the region, hence the extra 1:
  // without it the last column and row of the client area would be cut off. The corners are
  // rounded by an ellipse 5 pixels wide and high.
  return CreateRoundRectRgn(0, 0, ClientWidth() + 1, ClientHeight() + 1, 5, 5);
}

void TXPCustomExtPanel::UpdateRegion() {
  if (UseRegion()) {
    RemoveRegion();
    ApplyRegion();
  } else {
    RemoveRegion();
  }
}

void TXPCustomExtPanel::ApplyRegion() {
  // With no window there is nothing to clip and FRegion stays 0. Testing this first also avoids
  // creating a region that no window would take over.
  if (!HandleAllocated()) return;
  FRegion = DoCreateRegion();
  // The window owns the region from here on; FRegion only tells that one is applied.
  SetWindowRgn(Handle(), FRegion, true);
}

void TXPCustomExtPanel::RemoveRegion() {
  if (!FRegion) return;
  // The handle is not deleted here because the window owns it. The window is not redrawn either:
  // callers apply a new region or repaint on their own.
  if (HandleAllocated()) SetWindowRgn(Handle(), 0, false);
  FRegion = 0;
}

// ---- Messages

void TXPCustomExtPanel::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TXPCustomExtPanel::WMDestroy(TMessage& Message) {
  // This runs before the inherited handler, while the window still exists. It also resets FRegion,
  // so a window created later does not start out looking as if it were already clipped.
  if (UseRegion()) RemoveRegion();
  InheritedMessage(TXPCustomExtPanel::StaticClass(), &Message);
}

void TXPCustomExtPanel::WMSize(TMessage& Message) {
  // The inherited handler goes first so that the region is built from the new client size. A
  // region does not grow with its window, so without the rebuild an enlarged panel would stay
  // clipped to its old outline.
  InheritedMessage(TXPCustomExtPanel::StaticClass(), &Message);
  if (!UseRegion()) return;
  RemoveRegion();
  ApplyRegion();
}

void TXPCustomExtPanel::CMColorChanged(TMessage& Message) {
  InheritedMessage(TXPCustomExtPanel::StaticClass(), &Message);
  // An explicit colour ends the following of the library's colour. At run time a colour set while
  // loading leaves the flag alone, so Loaded can still see whether the scheme's colour is wanted;
  // in the designer every change counts.
  if (ComponentState().Contains(csDesigning) || !ComponentState().Contains(csLoading)) FUseDefaultColor = false;
}

void TXPCustomExtPanel::CMTextChanged(TMessage& Message) {
  InheritedMessage(TXPCustomExtPanel::StaticClass(), &Message);
  // PaintMSMoney is the only painter that draws the caption.
  if (FKind == epkMSMoney) Invalidate();
}

// ---- Layout

void TXPCustomExtPanel::AdjustClientRect(TRect& Rect) {
  TXPCustomControl::AdjustClientRect(Rect);
  // The margins add up: a BorderWidth of 5 on an epkBackground panel keeps children 8 pixels from
  // each edge, 5 here and 3 for the drawn frame.
  Rect.Inflate(-FBorderWidth, -FBorderWidth);
  if (FKind == epkBackground) {
    Rect.Inflate(-3, -3);
  } else if (FKind == epkMSMoney) {
    Rect.Inflate(-7, -7);
    // With no BorderWidth the left edge becomes 7 + 60 = 67, the column where PaintMSMoney starts
    // its heading and the line below it.
    Rect.Left += 60;
    Canvas()->SetFont(Font());
    // The canvas needs the panel's font before measuring. For a text height of 13 and no
    // BorderWidth, the children start at 7 + 13 + 7 = 27, leaving room for the heading and its
    // line.
    Rect.Top += Canvas()->TextHeight("Wj") + 7;
  }
}

// ---- Painting

void TXPCustomExtPanel::Paint() {
  if (OnPaint) {
    OnPaint(this);
    return;
  }
  PaintKind(Canvas()->Handle());
}

void TXPCustomExtPanel::PaintKind(HDC DC) {
  switch (FKind) {
    case epkBackground: PaintBackground(DC); break;
    case epkBitmap: PaintBitmap(DC, true); break;
    case epkGradient: PaintGradient(DC); break;
    case epkSimple: PaintSimple(DC); break;
    case epkMSMoney: PaintMSMoney(DC); break;
    case epkWavy: PaintWavy(DC, false); break;
    case epkGradientWithBitmap:
      // The gradient has to come first, as it covers the whole client area. Passing false then
      // makes PaintBitmap draw the picture alone and leave the background untouched.
      PaintGradient(DC);
      PaintBitmap(DC, false);
      break;
    case epkVerticalWavy: PaintWavy(DC, true); break;
  }
}

void TXPCustomExtPanel::FillClient(HDC DC) {
  // Color may be a system colour such as clBtnFace, which GDI does not accept as it stands, so
  // ColorToRGB resolves it first.
  HBRUSH B = CreateSolidBrush(ColorToRGB(Color()));
  FillRect(DC, ClientRect(), B);
  DeleteObject(B);
}

namespace {

// Draws a connected line through the points, of which there must be at least one. LineTo leaves
// out its end point, so callers give an end one pixel past the last one wanted: from 2 to W - 2
// colours columns 2 to W - 3.
void PenLine(HDC DC, TColor C, std::initializer_list<TPoint> Points) {
  HPEN Pen = CreatePen(PS_SOLID, 1, ColorToRGB(C));
  HGDIOBJ Old = SelectObject(DC, Pen);
  auto It = Points.begin();
  MoveToEx(DC, It->X, It->Y, nullptr);
  for (++It; It != Points.end(); ++It) LineTo(DC, It->X, It->Y);
  // The old pen goes back before the delete, because GDI does not delete a pen that is still
  // selected into a DC.
  SelectObject(DC, Old);
  DeleteObject(Pen);
}

}  // namespace

void TXPCustomExtPanel::PaintBackground(HDC DC) {
  TRect R = ClientRect();
  const Integer W = R.Width(), H = R.Height();
  switch (GetThemeDrawMode()) {
    case tdmClassic: DrawFrameControl(DC, R, DFC_BUTTON, DFCS_BUTTONPUSH); break;
    case tdmSkin: {
      // The empty brush makes Rectangle draw outlines only. The frame is then built inwards, one
      // pixel per ring: two outlines in the same colour at 0 and 1, a darker ring at 2 and a
      // lighter one at 3.
      HGDIOBJ OldBrush = SelectObject(DC, GetStockObject(NULL_BRUSH));
      HPEN Pen = CreatePen(PS_SOLID, 1, ColorToRGB(TColor(16250879)));
      HGDIOBJ OldPen = SelectObject(DC, Pen);
      Rectangle(DC, 0, 0, W, H);
      Rectangle(DC, 1, 1, W - 1, H - 1);
      SelectObject(DC, OldPen);
      DeleteObject(Pen);
      SelectObject(DC, OldBrush);
      PenLine(DC, TColor(10264480), {{2, 2}, {W - 2, 2}});
      PenLine(DC, TColor(10264480), {{2, H - 3}, {W - 2, H - 3}});
      PenLine(DC, TColor(12106427), {{2, 3}, {2, H - 3}});
      PenLine(DC, TColor(12106427), {{W - 3, 3}, {W - 3, H - 3}});
      PenLine(DC, clWhite, {{3, H - 4}, {3, 3}, {W - 3, 3}});
      PenLine(DC, TColor(14211288), {{W - 4, 4}, {W - 4, H - 4}, {3, H - 4}});
      xp::FillSolid(DC, {4, 4, W - 3, H - 3}, TColor(14215660));
      break;
    }
    default: xp::DrawThemeTabPane(DC, R); break;
  }
}

void TXPCustomExtPanel::PaintBitmap(HDC DC, bool Fill) {
  const bool Designing = ComponentState().Contains(csDesigning);
  // A transparent panel shows its parent behind the picture. The designer gets a plain fill
  // instead, and without Fill the background has already been painted by the caller.
  if (Fill && FTransparent && !Designing) XPPaintParentBackground(this, DC);
  const TRect C = ClientRect();
  if (FBitmap->Empty() || GetDrawingMode() != xdmFull) {
    if (Fill) FillClient(DC);
    return;
  }
  const Integer BW = FBitmap->Width(), BH = FBitmap->Height(), W = C.Width(), H = C.Height();
  TRect Target = C;
  if (!FStretch) {
    // For a client width of 200 and a picture 50 wide, X is 0, 150 or 75 for left, right and
    // centre. A picture larger than the panel gives a negative X when centred or right-aligned and
    // so loses its overhanging part.
    const Integer X = FAlignment == taLeftJustify ? 0 : FAlignment == taRightJustify ? W - BW : (W - BW) / 2;
    const Integer Y = FLayout == tlTop ? 0 : FLayout == tlCenter ? (H - BH) / 2 : H - BH + 1;
    Target = Bounds(X, Y, BW, BH);
  }
  if (Fill) {
    HRGN Saved = 0;
    // The clip around the picture's rectangle is set for an opaque picture only. A transparent one
    // lets the background through, so the fill has to reach underneath it too.
    if (!FBitmapTransparent) ClipRectSave(DC, Target, Saved, true);
    if (!FTransparent || Designing) FillClient(DC);
    if (!FBitmapTransparent) ClipRegionRestore(DC, Saved);
  }
  HDC Src = FBitmap->Canvas()->Handle();
  // Stretch is tested first, so a stretched picture is copied whole. The transparent case takes
  // the pixel in the top left corner as the colour to leave out.
  if (FStretch) {
    StretchBlt(DC, Target.Left, Target.Top, Target.Width(), Target.Height(), Src, 0, 0, BW, BH, SRCCOPY);
  } else if (FBitmapTransparent) {
    TransparentBlit(DC, Target.Left, Target.Top, BW, BH, Src, 0, 0, FBitmap->Canvas()->Pixels(0, 0));
  } else {
    BitBlt(DC, Target.Left, Target.Top, BW, BH, Src, 0, 0, SRCCOPY);
  }
}

void TXPCustomExtPanel::PaintGradient(HDC DC) {
  const TRect C = ClientRect();
  if (FGradientStyle != gsTopShadow) {
    TCanvas Canvas;
    Canvas.SetHandle(DC);
    DrawLinearGradient(&Canvas, C, TColor(ColorToRGB(FBeginColor)), TColor(ColorToRGB(FEndColor)),
                       FGradientStyle == gsLeftToRight);
    // The DC belongs to the caller, so the temporary canvas lets go of it before being destroyed.
    Canvas.SetHandle(0);
    return;
  }
  // gsTopShadow is four single rows moving from BeginColor towards EndColor in uneven steps: the
  // first is pure BeginColor, the fourth 95 percent of the way. Everything from row 4 down is
  // filled with Color.
  const double Fractions[4] = {0, 0.6, 0.8, 0.95};
  for (Integer Y = 0; Y < 4; ++Y)
    PenLine(DC, InterpolateColor(FBeginColor, FEndColor, Fractions[Y]), {{0, Y}, {C.Width(), Y}});
  HBRUSH B = CreateSolidBrush(ColorToRGB(Color()));
  const TRect Rest{0, 4, C.Width(), C.Height()};
  FillRect(DC, Rest, B);
  DeleteObject(B);
}

void TXPCustomExtPanel::PaintSimple(HDC DC) {
  if (!FTransparent || ComponentState().Contains(csDesigning)) FillClient(DC);
  else XPPaintParentBackground(this, DC);
  if (!FShowBorder) return;
  const TRect C = ClientRect();
  if (FShowTop) PenLine(DC, FBorderColor, {{C.Left, C.Top}, {C.Right, C.Top}});
  // Bottom and Right lie just outside the client area, so the last visible row and column are one
  // less.
  if (FShowBottom) PenLine(DC, FBorderColor, {{C.Left, C.Bottom - 1}, {C.Right, C.Bottom - 1}});
  if (FShowLeft) PenLine(DC, FBorderColor, {{C.Left, C.Top}, {C.Left, C.Bottom}});
  if (FShowRight) PenLine(DC, FBorderColor, {{C.Right - 1, C.Top}, {C.Right - 1, C.Bottom}});
}

void TXPCustomExtPanel::PaintWavy(HDC DC, bool Vertical) {
  Byte Hue = 0, Sat = 0, Light = 0;
  ColorToHSL(Color(), Hue, Sat, Light);
  const TRect C = ClientRect();
  const Integer N = Vertical ? C.Width() : C.Height();
  for (Integer I = 0; I < N; ++I) {
    const double L = 3 * std::sin(I - N / 2.0) + Light - 20.0 * I / N;
    const TColor Row = HSLToColor(Hue, Sat, Byte(std::lround(std::clamp(L, 0.0, 255.0))));
    if (Vertical) PenLine(DC, Row, {{I, 0}, {I, C.Height()}});
    else PenLine(DC, Row, {{0, I}, {C.Width(), I}});
  }
}

void TXPCustomExtPanel::PaintMSMoney(HDC DC) {
  PaintWavy(DC, false);
  if (GetDrawingMode() != xdmFull) return;
  Byte Hue = 0, Sat = 0, Light = 0;
  ColorToHSL(Color(), Hue, Sat, Light);
  // The heading's line keeps the hue at two thirds of the lightness, such as 140 for 210. The
  // product is an int, so it does not overflow a Byte before the division.
  const TColor Heading = HSLToColor(Hue, Sat, Byte(Light * 2 / 3));
  TFont Bold;
  // The bold style is set on a copy; changing Font() itself would alter the panel's own font.
  Bold.Assign(Font());
  TFontStyles Style = Bold.Style();
  Style.Include(fsBold);
  Bold.SetStyle(Style);
  const TRect C = ClientRect();
  DrawCaptionDC(DC, {67, 7, C.Width(), C.Height()}, Utf8ToWide(Caption()), &Bold, Font()->Color(), taLeftJustify,
                tlCenter, TXPDrawCaptionFlags{dcfMultiline}, epEndEllipsis);
  HGDIOBJ Old = SelectObject(DC, Bold.Handle());
  TRect M{0, 0, 0, 0};
  // DT_CALCRECT only measures. The bold font is selected for it so that the line's position
  // follows the height of the heading's font: a height of 13 puts the line at 20.
  DrawText(DC, "Wj", 2, &M, DT_CALCRECT);
  SelectObject(DC, Old);
  const Integer Y = M.Height() + 7;
  PenLine(DC, Heading, {{67, Y}, {C.Width() - 7, Y}});
}

// Only the concrete class is registered; TXPCustomExtPanel serves as a base.
void Initialize_XPPanels() { RegisterClasses({TXPExtPanel::StaticClass()}); }

}  // namespace qw

// The instrument list box.
#include "instruments/InstrumentLists.h"

#include "base/Published.h"
#include "base/Strings.h"
#include "instruments/InstrumentChecks.h"
#include "instruments/InstrumentProps.h"
#include "instruments/InstrumentScrolls.h"
#include "controls/AlphaImage.h"
#include "controls/Graphics.h"
#include "controls/Utils.h"

namespace qw {

// Paints a list box as an instrument face with lamps for check boxes, by overriding the sizing,
// area and drawing hooks of its base class. The panel style picks the lamps and the selection
// colour, while the display style derived from it picks the face. The sizes reported for lamps and
// text use the same bitmaps and caption flags as the drawing, so the two must be changed together.
QW_PUBLISHED(TCustomInstrumentListBox, "InstrumentLists",
             Property("CheckStyle", &TCustomInstrumentListBox::CheckStyle, &TCustomInstrumentListBox::SetCheckStyle)
                 .Default(icsRed)
                 .Unpublished())
QW_PUBLISHED(TInstrumentListBox, "InstrumentLists", QW_LIST_BOX_PROPS(TInstrumentListBox))

TCustomInstrumentListBox::TCustomInstrumentListBox(TComponent* AOwner)
    : TCustomXPListBox(AOwner), FDisplayStyle(GetPanelDisplayStyle(ipsDarkGray)) {
  SetBorderStyle(bsNone);
  SetParentFont(false);
  Font()->SetName("Arial Black");
  Font()->SetSize(7);
  Font()->SetStyle({});
  Font()->SetColor(clBlack);
}

bool TCustomInstrumentListBox::IsFontStored() const {
  TFont* F = Font();
  // These values must match the ones set in the constructor; otherwise a font taken for the
  // default would come back different after loading.
  return F->Name() != "Arial Black" || F->Size() != 7 || F->Style() != TFontStyles{} || F->Color() != clBlack;
}

void TCustomInstrumentListBox::CreateParams(TCreateParams& Params) {
  // The base fills in the styles first; the border bits are then cleared so that Windows draws no
  // frame around the painted face.
  TCustomXPListBox::CreateParams(Params);
  Params.Style &= ~DWORD(WS_BORDER);
  Params.ExStyle &= ~DWORD(WS_EX_CLIENTEDGE);
}

void TCustomInstrumentListBox::UpdateFromPanelStyle(TInstrumentPanelStyle Style) {
  // Both styles are set together, because a change of one alone would mix lamps of one style with
  // the face of another.
  FPanelStyle = Style;
  FDisplayStyle = GetPanelDisplayStyle(Style);
  Invalidate();
}

void TCustomInstrumentListBox::SetCheckStyle(TInstrumentCheckStyle Value) {
  if (FCheckStyle == Value) return;
  FCheckStyle = Value;
  // Lamps of another style may differ in size, so the row height and layout are worked out again
  // before repainting.
  UpdateItemHeight();
  UpdateLayout();
  Invalidate();
}

TClass TCustomInstrumentListBox::GetScrollBarClass() { return TCustomInstrumentScrollBar::StaticClass(); }

TRect TCustomInstrumentListBox::GetItemsClientRect() {
  const TRect C = ClientRect();
  // With margins of 5, 5, 3 and 3, a client area of 100 x 80 gives the rectangle 5, 5, 96, 76.
  return {C.Left + FInnerMargins.Left, C.Top + FInnerMargins.Top, C.Right - FInnerMargins.Right - 1,
          C.Bottom - FInnerMargins.Bottom - 1};
}

TPoint TCustomInstrumentListBox::GetThemeCheckSize() {
  TAlphaBitmap* Lamp = GetInstrumentCheckBitmap(FCheckStyle, FPanelStyle);
  // The bitmap holds the unchecked and checked lamps side by side, so one lamp is half its width.
  return {Lamp->Width() / 2, Lamp->Height()};
}

namespace {

TPoint MeasureText(TCanvas* Canvas, std::string_view Text, TFont* Font) {
  TPoint Size;
  // The large rectangle keeps the bounds from limiting the text, and the flags equal those in
  // DoDrawItem, so measured and drawn widths agree.
  MeasureCaption(Canvas, {0, 0, 0x7FFF, 0x7FFF}, Utf8ToWide(Text), Font, {dcfNoPrefix, dcfSmoothText}, epNone, Size);
  return Size;
}

}  // namespace

Integer TCustomInstrumentListBox::GetItemTextWidth(Integer Index) {
  return MeasureText(Canvas(), (*Items())[Index], Font()).X;
}

// Measures a tall letter with a descending one, so a single height serves the rows whatever their
// text.
Integer TCustomInstrumentListBox::GetItemTextHeight() { return MeasureText(Canvas(), "Wj", Font()).Y; }

void TCustomInstrumentListBox::PaintListBackground(TCanvas* Canvas, Integer X, Integer Y) {
  auto Face = NewBitmap32(Width(), Height());
  auto* Plate = GetParentInstrumentBackgroundPanel(this, true);
  // A list with no plate above it is drawn as not primary.
  DrawDisplayStyleBackground(Face.get(), ClientRect(), Plate && Plate->Primary(), FDisplayStyle, true);
  Canvas->Draw(X, Y, Face.get());
}

void TCustomInstrumentListBox::DoDrawEmptySpace() { PaintListBackground(Canvas(), 0, 0); }

void TCustomInstrumentListBox::DoDrawCheck(Integer Index) {
  if (Index < 0 || Index >= Count()) return;
  TAlphaBitmap* Lamp = GetInstrumentCheckBitmap(FCheckStyle, FPanelStyle);
  const Integer W = Lamp->Width() / 2, H = Lamp->Height();
  const TPoint P = GetItemPosition(Index);
  const Integer Y = P.Y + (RowHeight() - H) / 2;
  // For a 26 x 13 bitmap W is 13: a checked item copies from column 13, an unchecked one from 0.
  // In a row 17 high the lamp sits 2 pixels down.
  const Integer From = Checked(Index) ? W : 0;
  Lamp->DrawPart(Canvas(), Bounds(From, 0, W, H), Bounds(P.X, Y, W, H));
}

void TCustomInstrumentListBox::DoDrawItem(Integer Index) {
  if (UseCheckBoxes()) DoDrawCheck(Index);
  const TPoint P = GetItemPosition(Index);
  // Starts after the text shift, so the selection fill and the focus frame leave the lamp
  // uncovered.
  const TRect R(P.X + GetTextShift(), P.Y, P.X + GetColumnWidth(), P.Y + RowHeight());
  TColor Text = Font()->Color();
  if (Selected(Index)) {
    Canvas()->Brush()->SetStyle(bsSolid);
    if (Enabled()) {
      Canvas()->Brush()->SetColor(GetButtonBaseColor(FPanelStyle));
    } else {
      Canvas()->Brush()->SetColor(XPGrayTextColor);
      Text = clBtnHighlight;
    }
    Canvas()->FillRect(R);
  }
  // Guards the item lookup. An index outside the list gets no text but can still show the focus
  // frame, as ItemIndex may point at no item.
  if (Index >= 0 && Index < Count()) {
    TRect T = R;
    T.Left += 2;
    // Keeps the text 2 pixels clear of the next column.
    if (Columns() > 0) T.Right -= 2;
    DrawCaption(Canvas(), T, Utf8ToWide((*Items())[Index]), Font(), Text, taLeftJustify, tlCenter,
                {dcfNoPrefix, dcfSmoothText}, epNone);
  }
  if (Focused() && Index == ItemIndex()) {
    TRect F = R;
    // A column can reach past the items area, so the frame is cut off at its right edge.
    F.Right = std::min(F.Right, ItemsArea().Right);
    ::qw::DrawFocusRect(Canvas()->Handle(), F);
  }
}

}  // namespace qw

// Instrument labels and captions.
#include "instruments/InstrumentLabels.h"

#include <cstdlib>
#include <memory>

#include "base/Published.h"
#include "instruments/InstrumentProps.h"
#include "base/Strings.h"
#include "instruments/InstrumentArt.h"
#include "controls/BitmapUtils.h"
#include "controls/Utils.h"

namespace qw {


// Sizes and draws label text, and draws section captions over a header built from two cached end
// pieces and filled rectangles. Changes of text, font, enabled state or AutoSize lead to
// AdjustInstrumentBounds, which measures the text and resizes the label. A label directly on a
// background plate is printed into the plate's image by PaintOnPanel, and at run time its own
// Paint then draws nothing. Captions share the measuring and flags but draw themselves in Paint
// even on a plate.
QW_PUBLISHED(TCustomInstrumentLabel, "InstrumentLabels",
             Property("EllipsisPosition", &TCustomInstrumentLabel::EllipsisPosition,
                      &TCustomInstrumentLabel::SetEllipsisPosition)
                 .Default(epNone)
                 .Unpublished(),
             Message(CM_ENABLEDCHANGED, &TCustomInstrumentLabel::CMEnabledChanged),
             Message(CM_TEXTCHANGED, &TCustomInstrumentLabel::CMTextChanged),
             Message(CM_FONTCHANGED, &TCustomInstrumentLabel::CMFontChanged))
QW_PUBLISHED(TInstrumentLabel, "InstrumentLabels", QW_LABEL_PROPS, Property("AutoSize").Default(true),
             Property("Layout").Default(tlTop))
QW_CLASS_IMPL(TCustomInstrumentCaption, "InstrumentLabels")
QW_PUBLISHED(TInstrumentCaption, "InstrumentLabels", QW_LABEL_PROPS, Property("AutoSize").Default(false))

namespace {

struct THeaders {
  TBitmap Left, Right;
};
// Shared by the captions, loaded on first use and kept until FreeHeaderBitmaps.
std::unique_ptr<THeaders> GHeaders;

THeaders& Headers() {
  if (!GHeaders) {
    RegisterInstrumentArt();
    auto H = std::make_unique<THeaders>();
    H->Left.LoadFromResourceName(0, "INSTRUMENT_HEADER1");
    H->Right.LoadFromResourceName(0, "INSTRUMENT_HEADER2");
    for (TBitmap* B : {&H->Left, &H->Right}) {
      B->SetTransparentColor(clWhite);
      B->SetTransparent(true);
    }
    // Stored once both bitmaps are ready, so an exception while loading leaves GHeaders null and
    // the next call starts afresh.
    GHeaders = std::move(H);
  }
  return *GHeaders;
}

}  // namespace

// The next call of Headers loads the pieces again, but references it returned earlier are no
// longer valid.
void FreeHeaderBitmaps() { GHeaders.reset(); }

void DrawCaptionHeader(TCanvas* Canvas, Integer X, Integer Y, Integer TitleWidth, Integer TotalWidth) {
  THeaders& H = Headers();
  Canvas->Draw(X, Y, &H.Left);
  Canvas->Draw(X + TitleWidth, Y, &H.Right);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(0x202020);
  Canvas->Pen()->SetStyle(psClear);
  // With a clear pen, Rectangle fills one pixel less at the right and bottom, hence the + 1: the
  // body ends just before X + TitleWidth, where the right piece starts.
  Canvas->Rectangle(X + H.Left.Width(), Y, X + TitleWidth + 1, Y + H.Left.Height() + 1);
  // Continues the header to its full width as a thin strip. Because of the clear pen it covers
  // three rows, Y to Y + 2.
  Canvas->Rectangle(X + TitleWidth, Y, X + TotalWidth + 1, Y + 4);
  // Leaves a solid pen behind, since the same canvas, such as that of the plate image, is used for
  // further drawing.
  Canvas->Pen()->SetStyle(psSolid);
}

// ---- Label

TCustomInstrumentLabel::TCustomInstrumentLabel(TComponent* AOwner) : TCustomLabel(AOwner) {
  // Detaches the label from the parent's font first, so that the font settings below are its own.
  SetParentFont(false);
  Font()->SetName("Arial Black");
  Font()->SetSize(7);
  Font()->SetStyle({});
  Font()->SetColor(clWhite);
  SetTransparent(true);
}

void TCustomInstrumentLabel::SetEllipsisPosition(TEllipsisPosition Value) {
  if (FEllipsisPosition == Value) return;
  FEllipsisPosition = Value;
  Invalidate();
}

void TCustomInstrumentLabel::UpdateFromDisplayStyle(TDisplayStyle Style) {
  Font()->SetColor(GetLabelOnPanelFontColor(Style));
}

// The search for a panel walks up the Parent chain, so the base must link the new parent first.
// Outside an instrument panel the colour stays as it was.
void TCustomInstrumentLabel::SetParent(TWinControl* AParent) {
  TCustomLabel::SetParent(AParent);
  if (TCustomInstrumentPanel* P = GetParentInstrumentPanel(this)) UpdateFromDisplayStyle(P->DisplayStyle());
}

TXPDrawCaptionFlags TCustomInstrumentLabel::TextFlags() {
  TXPDrawCaptionFlags F{dcfSmoothText, dcfMultiline};
  if (!Enabled()) F.Include(dcfSunkenDisabled);
  if (!ShowAccelChar()) F.Include(dcfNoPrefix);
  return F;
}

void TCustomInstrumentLabel::AdjustInstrumentBounds() {
  if (IsLoadingOrReading(this) || !AutoSize()) return;
  TXPDrawCaptionFlags F{dcfSmoothText};
  if (!Enabled()) F.Include(dcfSunkenDisabled);
  if (!ShowAccelChar()) F.Include(dcfNoPrefix);
  // The 1 x 1 bitmap just provides a canvas to measure on, so the label's own canvas is not
  // needed.
  auto B = NewBitmap32(1, 1);
  TPoint Size;
  MeasureCaption(B->Canvas(), {0, 0, 0, 0}, Utf8ToWide(Caption()), Font(), F, FEllipsisPosition, Size);
  // A disabled label gets one pixel more each way for its sunken text: a measured 40 x 11 becomes
  // 41 x 12.
  if (!Enabled()) ++Size.X, ++Size.Y;
  SetBounds(Left(), Top(), Size.X, Size.Y);
}

void TCustomInstrumentLabel::SetAutoSize(bool Value) {
  TCustomLabel::SetAutoSize(Value);
  AdjustInstrumentBounds();
}

void TCustomInstrumentLabel::CMEnabledChanged(TMessage& Message) {
  // The enabled state is part of the measured size, so the label is fitted again here.
  AdjustInstrumentBounds();
  InheritedMessage(TCustomInstrumentLabel::StaticClass(), &Message);
  UpdateParentBackgroundPanel(this);
}

void TCustomInstrumentLabel::CMTextChanged(TMessage& Message) {
  InheritedMessage(TCustomInstrumentLabel::StaticClass(), &Message);
  AdjustInstrumentBounds();
  // A label directly on a plate is seen through the plate's image, so the image must be rebuilt or
  // the old text would remain.
  UpdateParentBackgroundPanel(this);
}

void TCustomInstrumentLabel::CMFontChanged(TMessage& Message) {
  InheritedMessage(TCustomInstrumentLabel::StaticClass(), &Message);
  AdjustInstrumentBounds();
}

void TCustomInstrumentLabel::Loaded() {
  TCustomLabel::Loaded();
  // Calls made during loading returned early, so the size is settled here, after the base has
  // finished loading.
  AdjustInstrumentBounds();
}

void TCustomInstrumentLabel::PaintOnPanel(TCustomInstrumentBackgroundPanel* Panel) {
  const TRect R = RectOnPanel(this, Panel);
  DoPaint(Panel->Image()->Canvas(), R);
  // Reaches one pixel past the label on each side, so the text edges blend into the plate.
  SmoothRect32(Panel->Image(), R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom + 1, 10);
}

void TCustomInstrumentLabel::Paint() {
  // The plate image already shows this label at run time. When designing, the plate prints no
  // controls, so the label has to draw itself.
  if (GetParentInstrumentBackgroundPanel(this, false) && !IsDesigning(this)) return;
  if (!Transparent()) {
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
  }
  DoPaint(Canvas(), ClientRect());
}

void TCustomInstrumentLabel::DoPaint(TCanvas* Canvas, const TRect& Rect) {
  DrawCaption(Canvas, Rect, Utf8ToWide(Caption()), Font(), Font()->Color(), Alignment(), Layout(), TextFlags(),
              FEllipsisPosition);
}

// ---- Caption

TCustomInstrumentCaption::TCustomInstrumentCaption(TComponent* AOwner) : TCustomInstrumentLabel(AOwner) {
  // Switched off first, since a font change with AutoSize on would fit the caption to its text.
  // The caption's width sets the length of the header.
  SetAutoSize(false);
  Font()->SetSize(9);
  SetBounds(Left(), Top(), 200, 14);
}

void TCustomInstrumentCaption::DoPaint(TCanvas* Canvas, const TRect& Rect) {
  const TXPDrawCaptionFlags Flags = TextFlags();
  const WideString Text = Utf8ToWide(Caption());
  TPoint Size;
  MeasureCaption(Canvas, Rect, Text, Font(), Flags, EllipsisPosition(), Size);
  THeaders& H = Headers();
  // The title part covers the left piece, the text and 8 pixels of space: a 12 wide piece and 60
  // wide text give 80. The strip then runs on to Width.
  DrawCaptionHeader(Canvas, Rect.Left, Rect.Top, H.Left.Width() + Size.X + 8, Width());
  TRect TextRect = Rect;
  TextRect.Left += H.Left.Width();
  // Font height can be negative, so its absolute value is used: -12 gives a text area 14 high.
  TextRect.Bottom = Rect.Top + std::abs(Font()->Height()) + 2;
  TColor C = Font()->Color();
  if (TCustomInstrumentBackgroundPanel* Plate = GetParentInstrumentBackgroundPanel(this, true)) {
    C = Plate->BackgroundColor();
    Byte Hue = 0, Sat = 0, Light = 0;
    ColorToHSL(C, Hue, Sat, Light);
    // Darker plates get both factors, about 1.32 together, and lighter ones just the 1.1 below, so
    // the text stands out from the header in the plate's own hue.
    if (Light < 150) C = ScaleColorBrightness(C, 1.2);
    C = ScaleColorBrightness(C, 1.1);
  }
  DrawCaption(Canvas, TextRect, Text, Font(), C, taLeftJustify, tlCenter, Flags, EllipsisPosition());
}

void TCustomInstrumentCaption::Paint() { DoPaint(Canvas(), ClientRect()); }

}  // namespace qw

// Bevels, shapes, images, paint boxes, panels, splitters, radio groups and timers.
#include "ui/ExtCtrls.h"

#include <algorithm>

#include "base/ClassRegistry.h"
#include "base/Filer.h"
#include "base/Published.h"
#include "ui/ControlProps.h"
#include "ui/ExtControls.h"
#include "ui/Forms.h"
#include "ui/GridPanels.h"
#include "platform/Gdi.h"
#include "ui/Menus.h"
#include "ui/Startup.h"

namespace qw {

// Implements the simple visual controls, the radio group and the timer, and lists for each class
// the properties, events and messages that are reached by name, with their defaults. A typical
// setter returns at once on an unchanged value; otherwise it stores the value and asks for the
// repaint, new layout or new window that the change needs, and Paint later draws from the fields
// alone. TSplitter resizes its neighbour across a press, moves and a release. TCustomRadioGroup
// keeps its buttons in step with its string list, and holds that work back while it is being read
// from a stream. TTimer turns WM_TIMER messages of a window of its own into OnTimer calls.
QW_PUBLISHED(TBevel, "ExtCtrls", Property("Align"), Property("Anchors"), Property("Constraints"),
             Property("ParentShowHint"), Property("Shape", &TBevel::Shape, &TBevel::SetShape).Default(bsBox),
             Property("ShowHint"), Property("Style", &TBevel::Style, &TBevel::SetStyle).Default(bsLowered),
             Property("Visible"))
QW_PUBLISHED(TShape, "ExtCtrls", Property("Align"), Property("Brush", &TShape::Brush, &TShape::SetBrush),
             Property("Pen", &TShape::Pen, &TShape::SetPen),
             Property("Shape", &TShape::Shape, &TShape::SetShape).Default(stRectangle), QW_CONTROL_PROPS,
             QW_MOUSE_EVENTS)
QW_PUBLISHED(TImage, "ExtCtrls", Property("Align"), Property("AutoSize"),
             Property("Center", &TImage::Center, &TImage::SetCenter).Default(false),
             Property("Picture", &TImage::Picture, &TImage::SetPicture),
             Property("Proportional", &TImage::Proportional, &TImage::SetProportional).Default(false),
             Property("Stretch", &TImage::Stretch, &TImage::SetStretch).Default(false),
             Property("Transparent", &TImage::Transparent, &TImage::SetTransparent).Default(false), QW_CONTROL_PROPS,
             QW_MOUSE_EVENTS)
QW_PUBLISHED(TPaintBox, "ExtCtrls", Property("Align"), Property("Color"), QW_CONTROL_PROPS, Property("ParentColor"),
             QW_MOUSE_EVENTS, Event("OnPaint", &TPaintBox::OnPaint))
QW_PUBLISHED(
    TCustomPanel, "ExtCtrls",
    Property("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment).Default(taCenter).Unpublished(),
    Property("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner).Default(bvNone).Unpublished(),
    Property("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter).Default(bvRaised).Unpublished(),
    Property("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth).Default(1).Unpublished(),
    Property("BorderStyle", &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle).Default(bsNone).Unpublished(),
    Property("FullRepaint", &TCustomPanel::FullRepaint, &TCustomPanel::SetFullRepaint).Default(true).Unpublished(),
    Property("Locked", &TCustomPanel::Locked, &TCustomPanel::SetLocked).Default(false).Unpublished(),
    Property("ShowCaption", &TCustomPanel::ShowCaption, &TCustomPanel::SetShowCaption).Default(true).Unpublished(),
    Property("VerticalAlignment", &TCustomPanel::VerticalAlignment, &TCustomPanel::SetVerticalAlignment)
        .Default(tlCenter)
        .Unpublished(),
    Message(CM_TEXTCHANGED, &TCustomPanel::CMTextChanged))
QW_PUBLISHED(TPanel, "ExtCtrls", Property("Align"), Property("Alignment"), Property("Padding"), Property("AutoSize"),
             Property("BevelInner"), Property("BevelOuter"), Property("BevelWidth"), Property("BorderWidth"),
             Property("BorderStyle"), Property("Caption"), Property("Color"), Property("FullRepaint"),
             Property("Locked"), Property("ShowCaption"), Property("VerticalAlignment"), QW_CONTROL_PROPS,
             Property("ParentColor"), QW_TAB_PROPS(false), QW_MOUSE_EVENTS, Event("OnCanResize"),
             Event("OnConstrainedResize"), Event("OnEnter"), Event("OnExit"), Event("OnResize"))
QW_PUBLISHED(TSplitter, "ExtCtrls", Property("Align").Default(alLeft),
             Property("AutoSnap", &TSplitter::AutoSnap, &TSplitter::SetAutoSnap).Default(true), Property("Color"),
             Property("Cursor").Default(crHSplit),
             Property("MinSize", &TSplitter::MinSize, &TSplitter::SetMinSize).Default(30), Property("ParentColor"),
             Property("ResizeStyle", &TSplitter::ResizeStyle, &TSplitter::SetResizeStyle).Default(rsPattern),
             Property("Visible"), Event("OnCanResize", &TSplitter::OnCanResize), Event("OnMoved", &TSplitter::OnMoved),
             Event("OnPaint", &TSplitter::OnPaint))
QW_PUBLISHED(
    TCustomRadioGroup, "ExtCtrls",
    Property("Columns", &TCustomRadioGroup::Columns, &TCustomRadioGroup::SetColumns).Default(1).Unpublished(),
    Property("ItemIndex", &TCustomRadioGroup::ItemIndex, &TCustomRadioGroup::SetItemIndex).Default(-1).Unpublished(),
    Property("Items", &TCustomRadioGroup::Items, &TCustomRadioGroup::SetItems).Unpublished(),
    Message(WM_SIZE, &TCustomRadioGroup::WMSize), Message(CM_ENABLEDCHANGED, &TCustomRadioGroup::CMEnabledChanged),
    Message(CM_FONTCHANGED, &TCustomRadioGroup::CMFontChanged))
QW_PUBLISHED(TRadioGroup, "ExtCtrls", Property("Align"), Property("Caption"), Property("Color"), Property("Columns"),
             Property("ItemIndex"), Property("Items"), QW_CONTROL_PROPS, Property("ParentColor"), QW_TAB_PROPS(false),
             Event("OnClick"), Event("OnContextPopup"), Event("OnEnter"), Event("OnExit"))
QW_PUBLISHED(TTimer, "ExtCtrls", Property("Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Default(true),
             Property("Interval", &TTimer::Interval, &TTimer::SetInterval).Default(1000),
             Event("OnTimer", &TTimer::OnTimer, &TTimer::SetOnTimer))

void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, Integer Width) {
  // Draws Width nested one-pixel rings and leaves Rect as the area inside them, so calls can be
  // chained from the outside in. Right and Bottom are exclusive on entry; the two decrements make
  // them the last pixel drawn, and the end of the function undoes that. With (0, 0, 185, 41) and
  // Width 1 the ring runs to pixel (184, 40) and Rect comes back as (1, 1, 184, 40). A Width of
  // zero or less leaves Rect unchanged.
  Canvas->Pen()->SetWidth(1);
  --Rect.Bottom;
  --Rect.Right;
  while (Width-- > 0) {
    TPoint TopRight(Rect.Right, Rect.Top), BottomLeft(Rect.Left, Rect.Bottom);
    Canvas->Pen()->SetColor(TopColor);
    TPoint Top[] = {BottomLeft, Rect.TopLeft(), TopRight};
    Canvas->Polyline(Top);
    Canvas->Pen()->SetColor(BottomColor);
    // Polyline does not paint its end point, so the line is carried one pixel further left to give
    // the bottom left corner BottomColor.
    --BottomLeft.X;
    TPoint Bottom[] = {TopRight, Rect.BottomRight(), BottomLeft};
    Canvas->Polyline(Bottom);
    Rect.Inflate(-1, -1);
  }
  ++Rect.Bottom;
  ++Rect.Right;
}

// ---- TBevel

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle.Include(csReplicatable);
  FWidth = 50;
  FHeight = 50;
}

void TBevel::SetShape(TBevelShape Value) {
  if (FShape == Value) return;
  FShape = Value;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Invalidate();
}

// C1 is the upper left colour and C2 the lower right one. Lowered puts the shadow at the top left,
// raised puts the highlight there, and the cases below need only these two.
void TBevel::Paint() {
  TCanvas* C = Canvas();
  C->Pen()->SetWidth(1);
  TColor C1 = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
  TColor C2 = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
  // R holds the last pixels here, not exclusive edges, which is why the callers pass FWidth - 1
  // and FHeight - 1.
  auto BevelRect = [&](TRect R, TColor A, TColor B) {
    C->Pen()->SetColor(A);
    TPoint P1[] = {{R.Left, R.Bottom}, {R.Left, R.Top}, {R.Right, R.Top}};
    C->Polyline(P1);
    C->Pen()->SetColor(B);
    TPoint P2[] = {{R.Right, R.Top}, {R.Right, R.Bottom}, {R.Left, R.Bottom}};
    C->Polyline(P2);
  };
  auto Line = [&](TColor Color, Integer X1, Integer Y1, Integer X2, Integer Y2) {
    C->Pen()->SetColor(Color);
    C->MoveTo(X1, Y1);
    C->LineTo(X2, Y2);
  };
  switch (FShape) {
    case bsBox: BevelRect({0, 0, FWidth - 1, FHeight - 1}, C1, C2); break;
    case bsFrame:
      // The groove is two whole outlines one pixel apart. At 50 by 50 the C2 outline runs from (1,
      // 1) to (49, 49), and the C1 outline from (0, 0) to (48, 48) is drawn after it, so C1 wins
      // where they cross.
      BevelRect({1, 1, FWidth - 1, FHeight - 1}, C2, C2);
      BevelRect({0, 0, FWidth - 2, FHeight - 2}, C1, C1);
      break;
    case bsTopLine:
      Line(C1, 0, 0, FWidth, 0);
      Line(C2, 0, 1, FWidth, 1);
      break;
    case bsBottomLine:
      Line(C1, 0, FHeight - 2, FWidth, FHeight - 2);
      Line(C2, 0, FHeight - 1, FWidth, FHeight - 1);
      break;
    case bsLeftLine:
      Line(C1, 0, 0, 0, FHeight);
      Line(C2, 1, 0, 1, FHeight);
      break;
    case bsRightLine:
      Line(C1, FWidth - 2, 0, FWidth - 2, FHeight);
      Line(C2, FWidth - 1, 0, FWidth - 1, FHeight);
      break;
    // A spacer only takes up room and paints nothing.
    case bsSpacer: break;
  }
}

// ---- TShape

TShape::TShape(TComponent* AOwner)
    : TGraphicControl(AOwner), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {
  FControlStyle.Include(csReplicatable);
  FWidth = 65;
  FHeight = 65;
  // The pen and brush can be changed directly through their accessors, without a setter of the
  // shape, so their change events have to ask for the repaint.
  TNotifyEvent Changed([this](TObject*) { Invalidate(); });
  FPen->OnChange = Changed;
  FBrush->OnChange = Changed;
}

TShape::~TShape() = default;

void TShape::SetShape(TShapeType Value) {
  if (FShape == Value) return;
  FShape = Value;
  Invalidate();
}

void TShape::Paint() {
  TCanvas* C = Canvas();
  C->SetPen(FPen.get());
  C->SetBrush(FBrush.get());
  // The outline is centred on its path, so the path is moved in by half the pen width to keep a
  // thick line inside the control. At width 65 with a pen of 3, X is 1 and W is 63: the path ends
  // at pixel 63 and the line covers pixels 0 to 64.
  Integer PW = FPen->Width();
  Integer X = PW / 2, Y = X;
  Integer W = FWidth - PW + 1, H = FHeight - PW + 1;
  // A pen of width 0 still draws one pixel wide, so W and H are brought back to what a pen of 1
  // would give, 65 and not 66 for a control of 65.
  if (PW == 0) {
    --W;
    --H;
  }
  Integer S = std::min(W, H);
  // The equal-sided shapes take the shorter side and are centred along the longer one. In 100 by
  // 60 with a pen of 1, S is 60 and X becomes 20.
  if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
    X += (W - S) / 2;
    Y += (H - S) / 2;
    W = H = S;
  }
  switch (FShape) {
    case stRectangle:
    case stSquare: C->Rectangle(X, Y, X + W, Y + H); break;
    case stRoundRect:
    case stRoundSquare: C->RoundRect(X, Y, X + W, Y + H, S / 4, S / 4); break;
    case stEllipse:
    case stCircle: C->Ellipse(X, Y, X + W, Y + H); break;
  }
}

// ---- TImage

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), FPicture(std::make_unique<TPicture>()) {
  FControlStyle.Include(csReplicatable);
  FPicture->OnChange = TNotifyEvent(&TImage::PictureChanged, this);
  FWidth = 105;
  FHeight = 105;
}

TImage::~TImage() = default;

void TImage::SetCenter(bool Value) {
  if (FCenter == Value) return;
  FCenter = Value;
  PictureChanged(this);
}

void TImage::SetStretch(bool Value) {
  if (FStretch == Value) return;
  FStretch = Value;
  PictureChanged(this);
}

void TImage::SetProportional(bool Value) {
  if (FProportional == Value) return;
  FProportional = Value;
  PictureChanged(this);
}

void TImage::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  PictureChanged(this);
}

// Gives the rectangle, in control coordinates, that the picture is drawn into. Both Paint and the
// opacity test in PictureChanged use it, so the two agree on what is covered.
TRect TImage::DestRect() {
  Integer W = FPicture->Width(), H = FPicture->Height(), CW = FWidth, CH = FHeight;
  // Proportional alone only shrinks a picture that is too large; together with Stretch it also
  // enlarges a small one. A picture that meets neither condition keeps its own size.
  if (FStretch || (FProportional && (W > CW || H > CH))) {
    if (FProportional && W > 0 && H > 0) {
      // The longer side is fitted first, and the other side takes over if the result still
      // overflows. A 200 by 100 picture in a 105 by 105 control has an aspect of 2 and becomes 105
      // by 52; with Center it is then moved down by 26. The tests for W and H above zero keep the
      // division valid.
      double Aspect = double(W) / H;
      if (W > H) {
        W = CW;
        H = Integer(CW / Aspect);
        if (H > CH) {
          H = CH;
          W = Integer(CH * Aspect);
        }
      } else {
        H = CH;
        W = Integer(CH * Aspect);
        if (W > CW) {
          W = CW;
          H = Integer(CW / Aspect);
        }
      }
    } else {
      W = CW;
      H = CH;
    }
  }
  TRect R(0, 0, W, H);
  if (FCenter) R.Offset((CW - W) / 2, (CH - H) / 2);
  return R;
}

// Runs when the picture changes and when one of the layout setters does. Automatic sizing comes
// first, because DestRect and the coverage test below read the control's current size.
void TImage::PictureChanged(TObject*) {
  if (FAutoSize && FPicture->Width() > 0 && FPicture->Height() > 0)
    SetBounds(FLeft, FTop, FPicture->Width(), FPicture->Height());
  if (TGraphic* G = FPicture->Graphic()) {
    if (!G->Is<TIcon>()) G->SetTransparent(FTransparent);
    TRect D = DestRect();
    // The control may count as opaque only if a graphic that is not transparent covers all of it.
    // With any gap, what lies behind must still be painted, or old pixels would show there.
    if (!G->Transparent() && D.Left <= 0 && D.Top <= 0 && D.Right >= FWidth && D.Bottom >= FHeight)
      FControlStyle.Include(csOpaque);
    else FControlStyle.Exclude(csOpaque);
  } else {
    FControlStyle.Exclude(csOpaque);
  }
  Invalidate();
}

// Refuses while the picture has no size, so an empty image is not collapsed to nothing.
bool TImage::CanAutoSize(Integer& NewWidth, Integer& NewHeight) {
  if (FPicture->Width() <= 0 || FPicture->Height() <= 0) return false;
  NewWidth = FPicture->Width();
  NewHeight = FPicture->Height();
  return true;
}

// Gives the canvas of the picture's bitmap, not of the control, so what is drawn on it becomes
// part of the picture. An empty picture first gets a bitmap of the control's present size; a
// graphic of another kind, such as an icon, raises EInvalidOperation.
TCanvas* TImage::Canvas() {
  if (!FPicture->Graphic()) {
    TBitmap Bm;
    Bm.SetSize(FWidth, FHeight);
    FPicture->SetGraphic(&Bm);
  }
  if (auto* B = dynamic_cast<TBitmap*>(FPicture->Graphic())) return B->Canvas();
  throw EInvalidOperation("Can only modify an image if it contains a bitmap");
}

void TImage::Paint() {
  if (ComponentState().Contains(csDesigning)) {
    // The inherited canvas is named outright because TImage's own Canvas would create a bitmap in
    // an empty picture, or raise for a graphic that is not a bitmap.
    TCanvas* C = TGraphicControl::Canvas();
    C->Pen()->SetStyle(psDash);
    C->Brush()->SetStyle(bsClear);
    C->Rectangle(0, 0, FWidth, FHeight);
  }
  if (TGraphic* G = FPicture->Graphic()) TGraphicControl::Canvas()->StretchDraw(DestRect(), G);
}

// ---- TPaintBox

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle.Include(csReplicatable);
  FWidth = 105;
  FHeight = 105;
}

void TPaintBox::Paint() {
  // The font and brush are set before OnPaint so that the handler starts with the control's own
  // font and colour.
  Canvas()->SetFont(FFont.get());
  Canvas()->Brush()->SetColor(FColor);
  if (ComponentState().Contains(csDesigning)) {
    Canvas()->Pen()->SetStyle(psDash);
    Canvas()->Brush()->SetStyle(bsClear);
    Canvas()->Rectangle(0, 0, FWidth, FHeight);
  }
  OnPaint(this);
}

// ---- TCustomPanel

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  // This assignment replaces the whole style set left by the inherited constructor, so a flag that
  // the panel needs must be listed here.
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents,  csSetCaption,
                   csOpaque,          csDoubleClicks, csReplicatable, csParentBackground};
  FWidth = 185;
  FHeight = 41;
  FColor = clBtnFace;
  FBrush->SetColor(clBtnFace);
}

void TCustomPanel::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomPanel::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

// The bevels take room from the client area through AdjustClientRect, so a change has to lay out
// the aligned children again as well as repaint. SetBevelOuter and SetBevelWidth do the same for
// this reason.
void TCustomPanel::SetBevelInner(TBevelCut Value) {
  if (FBevelInner == Value) return;
  FBevelInner = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut Value) {
  if (FBevelOuter == Value) return;
  FBevelOuter = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelWidth(Integer Value) {
  if (FBevelWidth == Value) return;
  FBevelWidth = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // The border is an extended window style chosen in CreateParams, so the window is made again to
  // apply it.
  RecreateWnd();
}

void TCustomPanel::SetVerticalAlignment(TTextLayout Value) {
  if (FVerticalAlignment == Value) return;
  FVerticalAlignment = Value;
  Invalidate();
}

void TCustomPanel::SetShowCaption(bool Value) {
  if (FShowCaption == Value) return;
  FShowCaption = Value;
  Invalidate();
}

void TCustomPanel::CMTextChanged(TMessage&) { Invalidate(); }

// Keeps aligned children off the bevels. Each bevel that is present takes FBevelWidth on every
// side: with both bevels and a width of 2, the rectangle shrinks by 4 pixels all round.
void TCustomPanel::AdjustClientRect(TRect& Rect) {
  TCustomControl::AdjustClientRect(Rect);
  Integer Bevel = (FBevelOuter != bvNone ? FBevelWidth : 0) + (FBevelInner != bvNone ? FBevelWidth : 0);
  Rect.Inflate(-Bevel, -Bevel);
}

// Works from the outside in: outer bevel, border, inner bevel, then the fill and the caption. Each
// Frame3D call shrinks R, so the order of the calls decides where each part lands.
void TCustomPanel::Paint() {
  TCanvas* C = Canvas();
  TRect R = ClientRect();
  auto Colors = [](TBevelCut Cut, TColor& Top, TColor& Bottom) {
    Top = Cut == bvLowered ? clBtnShadow : clBtnHighlight;
    Bottom = Cut == bvLowered ? clBtnHighlight : clBtnShadow;
  };
  TColor Top, Bottom;
  if (FBevelOuter != bvNone) {
    Colors(FBevelOuter, Top, Bottom);
    Frame3D(C, R, Top, Bottom, FBevelWidth);
  }
  // The border is drawn as rings in the panel's own colour, which makes it a plain gap between the
  // two bevels.
  Frame3D(C, R, FColor, FColor, FBorderWidth);
  if (FBevelInner != bvNone) {
    Colors(FBevelInner, Top, Bottom);
    Frame3D(C, R, Top, Bottom, FBevelWidth);
  }
  C->Brush()->SetColor(FColor);
  C->FillRect(R);
  if (!FShowCaption) return;
  C->Brush()->SetStyle(bsClear);
  C->SetFont(FFont.get());
  AnsiString Text = Caption();
  if (Text.empty()) return;
  // The height of one line places the caption vertically. With R from 1 to 40 and a line of 13,
  // the centred Top is 14 and Bottom is 27. For the top layout R stays as it is.
  Integer H = C->TextHeight("W");
  if (FVerticalAlignment == tlCenter) {
    R.Top = (R.Bottom + R.Top - H) / 2;
    R.Bottom = R.Top + H;
  } else if (FVerticalAlignment == tlBottom) {
    R.Top = R.Bottom - H;
  }
  TTextFormat F{tfExpandTabs, tfSingleLine};
  F.Include(FAlignment == taLeftJustify ? tfLeft : FAlignment == taRightJustify ? tfRight : tfCenter);
  // This must follow SetFont, which would otherwise put the control's normal text colour back.
  if (!FEnabled) C->Font()->SetColor(clGrayText);
  C->TextRect(R, Text, F);
}

// ---- TSplitter

TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner) {
  FAlign = alLeft;
  FAnchors = AnchorAlign(alLeft);
  FWidth = 3;
  FHeight = 100;
  FCursor = crHSplit;
  FColor = clBtnFace;
}

// Finds the control to resize by probing the point one pixel outside the splitter's top left
// corner, on the side it is aligned to. A left-aligned splitter at (100, 0) probes (99, 0). Hidden
// and disabled controls are passed over, and an alignment other than the four sides gives null.
TControl* TSplitter::FindControl() {
  if (!FParent) return nullptr;
  TPoint P(FLeft, FTop);
  switch (FAlign) {
    case alLeft: --P.X; break;
    case alRight: P.X += FWidth; break;
    case alTop: --P.Y; break;
    case alBottom: P.Y += FHeight; break;
    default: return nullptr;
  }
  for (Integer I = 0; I < FParent->ControlCount(); ++I) {
    TControl* C = FParent->Controls(I);
    if (C == this || !C->Visible() || !C->Enabled()) continue;
    TRect R = C->BoundsRect();
    // A control snapped shut has no width or height and would contain no point. It is widened by
    // one pixel towards the splitter so that it can be found and dragged open again.
    if (R.Width() == 0) {
      if (FAlign == alTop || FAlign == alLeft) --R.Left;
      else ++R.Right;
    }
    if (R.Height() == 0) {
      if (FAlign == alTop || FAlign == alLeft) --R.Top;
      else ++R.Bottom;
    }
    if (R.Contains(P)) return C;
  }
  return nullptr;
}

void TSplitter::Paint() {
  TCanvas* C = Canvas();
  C->Brush()->SetColor(FColor);
  C->FillRect(ClientRect());
  OnPaint(this);
}

// OnCanResize comes first and may change NewSize or refuse it; the minimum is applied afterwards,
// so it also holds for a size set by the handler. With MinSize 30 and AutoSnap, 30 or less closes
// the control to 0 and 31 stays. Without AutoSnap, 20 becomes 30.
bool TSplitter::DoCanResize(Integer& NewSize) {
  bool Accept = true;
  OnCanResize(this, NewSize, Accept);
  if (Accept && NewSize <= FMinSize && FAutoSnap) NewSize = 0;
  else if (Accept && NewSize < FMinSize) NewSize = FMinSize;
  return Accept;
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  // The neighbour is looked up anew at each press, since the layout may have changed since the
  // last drag. If there is none, no drag starts.
  SetControl(FindControl());
  if (!FControl) return;
  FDownPos = ClientToScreen({X, Y});
  FStartSize = FAlign == alLeft || FAlign == alRight ? FControl->Width() : FControl->Height();
  FDragging = true;
}

void TSplitter::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!FDragging || !FControl) return;
  // The splitter moves with the edge: the distance is measured on the screen from the press.
  TPoint Now = ClientToScreen({X, Y});
  bool Horizontal = FAlign == alLeft || FAlign == alRight;
  Integer Delta = Horizontal ? Now.X - FDownPos.X : Now.Y - FDownPos.Y;
  // A control at the right or bottom grows when the mouse moves left or up, so the sign is turned.
  // Dragging 15 pixels to the left makes a right-hand control of 200 into 215.
  if (FAlign == alRight || FAlign == alBottom) Delta = -Delta;
  // The size is worked out from the one at the press, not from the present one, so snapping or the
  // minimum adds up no error and moving the mouse back restores the earlier size.
  Integer NewSize = FStartSize + Delta;
  if (!DoCanResize(NewSize)) return;
  if (Horizontal) FControl->SetWidth(NewSize);
  else FControl->SetHeight(NewSize);
  if (FParent) FParent->Update();
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  StopSizing();
}

// Without a drag under way this does nothing, so a plain click that found no control raises no
// OnMoved. The drag state is cleared before the event, and the handler sees a finished drag.
void TSplitter::StopSizing() {
  if (!FDragging) return;
  FDragging = false;
  SetControl(nullptr);
  OnMoved(this);
}

void TSplitter::SetControl(TControl* Value) { ReplaceReference(FControl, Value); }

void TSplitter::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  // The control may be freed in the middle of a drag. Clearing the pointer makes MouseMove ignore
  // further moves until the button is released.
  if (Operation == opRemove && AComponent == FControl) FControl = nullptr;
}

void TSplitter::RequestAlignSplitter() { RequestAlign(); }

// ---- TCustomRadioGroup

TCustomRadioGroup::TCustomRadioGroup(TComponent* AOwner)
    : TCustomGroupBox(AOwner), FItems(std::make_unique<TControlStrings>()) {
  FControlStyle = {csSetCaption, csDoubleClicks, csParentBackground};
  FItems->OnChange = TNotifyEvent([this](TObject*) {
    // During reading the list may change many times; ReadState builds the buttons once at the end.
    if (FReading) return;
    // When the list gets shorter, the choice moves to the last item: index 4 with 3 items left
    // becomes 2, and an empty list gives -1.
    if (FItemIndex >= FItems->Count()) FItemIndex = FItems->Count() - 1;
    UpdateButtons();
  });
}

TCustomRadioGroup::~TCustomRadioGroup() {
  // The event is detached first so that nothing done to the list during destruction can call
  // UpdateButtons on a group that is going away. The buttons were created without an owner, so the
  // group deletes them itself.
  FItems->OnChange = nullptr;
  for (TRadioButton* B : FButtons) delete B;
}

TStrings* TCustomRadioGroup::Items() const { return FItems.get(); }
void TCustomRadioGroup::SetItems(TStrings* Value) { FItems->Assign(Value); }

TRadioButton* TCustomRadioGroup::Buttons(Integer Index) const {
  if (Index < 0 || Index >= ButtonCount()) TList::Error("List index out of bounds (%d)", Index);
  return FButtons[size_t(Index)];
}

void TCustomRadioGroup::SetColumns(Integer Value) {
  // At least one column is kept because ArrangeButtons divides by this number.
  Value = std::clamp(Value, 1, 16);
  if (FColumns == Value) return;
  FColumns = Value;
  ArrangeButtons();
  Invalidate();
}

void TCustomRadioGroup::SetItemIndex(Integer Value) {
  // While reading, the index can arrive before the buttons exist, and clamping it then would lose
  // it. It is stored as it comes, and UpdateButtons checks the matching button afterwards.
  if (FReading) {
    FItemIndex = Value;
    return;
  }
  // An index out of range is brought to the nearest valid one: with three buttons, 7 becomes 2. A
  // value of -1 leaves no button checked.
  Value = std::clamp(Value, -1, ButtonCount() - 1);
  if (FItemIndex == Value) return;
  if (FItemIndex >= 0 && FItemIndex < ButtonCount()) FButtons[size_t(FItemIndex)]->SetChecked(false);
  FItemIndex = Value;
  if (Value >= 0) FButtons[size_t(Value)]->SetChecked(true);
}

// Takes a user's choice from the buttons. Calls during UpdateButtons are ignored, and so is a
// button that is not checked, so only the newly chosen one sets the index and leads to Click.
void TCustomRadioGroup::ButtonClick(TObject* Sender) {
  if (FUpdating) return;
  auto It = std::find(FButtons.begin(), FButtons.end(), Sender);
  if (It == FButtons.end() || !(*It)->Checked()) return;
  FItemIndex = Integer(It - FButtons.begin());
  Click();
}

// Brings the buttons in line with the items. Existing ones are reused, and only the difference in
// number is created or freed at the end of the list; captions, enabled state and the check mark
// are then set again for all.
void TCustomRadioGroup::UpdateButtons() {
  // The buttons are the group's own (not the form's components): they are never written.
  while (Integer(FButtons.size()) < FItems->Count()) {
    auto* B = new TRadioButton(nullptr);
    // A new button stays hidden until ArrangeButtons has given it a place, so it does not flash at
    // its default position.
    B->SetVisible(false);
    B->SetParent(this);
    B->OnClick = TNotifyEvent(&TCustomRadioGroup::ButtonClick, this);
    FButtons.push_back(B);
  }
  while (Integer(FButtons.size()) > FItems->Count()) {
    TRadioButton* B = FButtons.back();
    // The button leaves the list before it is freed, so FButtons holds no pointer to a freed
    // button.
    FButtons.pop_back();
    Free(B);  // it may be the one whose click rebuilds the items
  }
  // Setting the check marks here is not a choice by the user; the flag makes ButtonClick ignore
  // whatever it causes.
  FUpdating = true;
  for (Integer I = 0; I < ButtonCount(); ++I) {
    FButtons[size_t(I)]->SetCaption(FItems->Strings(I));
    FButtons[size_t(I)]->SetEnabled(FEnabled);
    FButtons[size_t(I)]->SetChecked(I == FItemIndex);
  }
  FUpdating = false;
  ArrangeButtons();
  Invalidate();
}

// Fills the columns from top to bottom. Five items in two columns give 3 per column; with a group
// of 185 by 105 and a text height of 13, each button is 87 by 29 and the first row starts at 14.
// Item 3 then opens the second column at (95, 14).
void TCustomRadioGroup::ArrangeButtons() {
  // An empty list would make PerCol zero and the division below fail.
  if (FButtons.empty() || FReading) return;
  TEXTMETRIC TM = ScreenTextMetrics(FFont->Handle());
  Integer N = ButtonCount();
  Integer PerCol = (N + FColumns - 1) / FColumns;
  Integer ButtonWidth = (FWidth - 10) / FColumns;
  Integer Room = FHeight - TM.tmHeight - 5;
  Integer ButtonHeight = Room / PerCol;
  // The pixels left over from dividing the rows are split, and half of them go above the first
  // row.
  Integer TopMargin = TM.tmHeight + 1 + (Room % PerCol) / 2;
  for (Integer I = 0; I < N; ++I) {
    TRadioButton* B = FButtons[size_t(I)];
    B->SetBounds((I / PerCol) * ButtonWidth + 8, (I % PerCol) * ButtonHeight + TopMargin, ButtonWidth, ButtonHeight);
    B->SetVisible(true);
  }
}

void TCustomRadioGroup::ReadState(TReader* Reader) {
  {
    // The flag is cleared at the end of this inner block, even when reading raises an exception.
    // It has to be off before UpdateButtons runs, because ArrangeButtons does nothing while it is
    // set.
    FReading = true;
    TScopeExit Reading([this] { FReading = false; });
    TCustomGroupBox::ReadState(Reader);
  }
  UpdateButtons();
}

void TCustomRadioGroup::Loaded() {
  TCustomGroupBox::Loaded();
  ArrangeButtons();
}

void TCustomRadioGroup::WMSize(TMessage& Message) {
  TWinControl::WMSize(Message);
  ArrangeButtons();
}

void TCustomRadioGroup::CMEnabledChanged(TMessage& Message) {
  InheritedMessage(TCustomRadioGroup::StaticClass(), &Message);
  for (TRadioButton* B : FButtons) B->SetEnabled(FEnabled);
}

void TCustomRadioGroup::CMFontChanged(TMessage& Message) {
  InheritedMessage(TCustomRadioGroup::StaticClass(), &Message);
  // The text height sets the top margin and the room for the rows, so a new font needs a new
  // layout.
  ArrangeButtons();
}

// ---- TTimer

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
  // The timer is not a control and has no window, so it allocates one to receive its WM_TIMER
  // messages.
  FWindow = AllocateHWnd([this](TMessage& M) { WndProc(M); });
}

TTimer::~TTimer() {
  // With FEnabled off, UpdateTimer only stops the timer. That must happen while the window still
  // exists.
  FEnabled = false;
  UpdateTimer();
  DeallocateHWnd(FWindow);
}

void TTimer::WndProc(TMessage& Message) {
  if (Message.Msg == WM_TIMER) {
    // An exception from OnTimer is handed to the application so that it does not escape through
    // the window procedure. Without an Application object it is thrown on.
    try {
      Timer();
    } catch (...) {
      if (!Application) throw;
      Application->HandleException(this);
    }
    return;
  }
  Message.Result = DefWindowProc(FWindow, Message.Msg, Message.WParam, Message.LParam);
}

// Stops the timer and starts it again only if it is enabled, has a nonzero interval and has a
// handler. Each effective change therefore begins a full new period: going from 1000 to 500 after
// 900 ms gives the next tick 500 ms later. A failed SetTimer raises EOutOfResources.
void TTimer::UpdateTimer() {
  KillTimer(FWindow, 1);
  if (FInterval != 0 && FEnabled && FOnTimer && !SetTimer(FWindow, 1, FInterval, nullptr))
    throw EOutOfResources("Not enough timers available");
}

void TTimer::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  UpdateTimer();
}

void TTimer::SetInterval(Cardinal Value) {
  if (FInterval == Value) return;
  FInterval = Value;
  UpdateTimer();
}

// There is no test for an equal value here, so assigning the same handler again also restarts the
// period. Assigning an empty one stops the timer.
void TTimer::SetOnTimer(const TNotifyEvent& Value) {
  FOnTimer = Value;
  UpdateTimer();
}

void TTimer::Timer() { FOnTimer(this); }

void Initialize_ExtCtrls() {
  // Registers the classes so that they can be found by name when a form is read. The list also
  // takes in the flow and grid panels and the controls declared in ExtControls.h; of the TCustom
  // classes, only their concrete descendants are registered.
  RegisterClasses({TBevel::StaticClass(), TShape::StaticClass(), TImage::StaticClass(), TPaintBox::StaticClass(),
                   TPanel::StaticClass(), TSplitter::StaticClass(), TRadioGroup::StaticClass(), TTimer::StaticClass(),
                   TFlowPanel::StaticClass(), TGridPanel::StaticClass(), TLabeledEdit::StaticClass(),
                   TColorBox::StaticClass(), TColorListBox::StaticClass(), TNotebook::StaticClass(),
                   TPage::StaticClass(), THeader::StaticClass(), TControlBar::StaticClass(),
                   TTrayIcon::StaticClass()});
}

}  // namespace qw

/*
 * Draws and runs flat buttons, a scroll box whose arrow buttons scroll while the mouse rests on
 * them, and a panel that can show its caption on a tab. TXPCustomButton turns mouse, key and focus
 * messages into a state, paints frame and background from it and leaves the inside to
 * InternalPaint, which descendants fill with a bitmap or an image-list picture. The scroll box
 * hangs its arrow buttons on its own parent and drives them by their hover event and a timer. The
 * panel works out the tab's shape both in Paint and in IsPointOnCaptionText, and the two have to
 * agree.
 */
#include "controls/FlatButtons.h"

#include <cmath>
#include <vector>

#include "base/ClassRegistry.h"
#include "base/Published.h"
#include "base/Strings.h"
#include "controls/Startup.h"
#include "controls/Graphics.h"
#include "controls/ThemeParts.h"
#include "controls/Skins.h"
#include "controls/Utils.h"
#include "ui/Forms.h"

namespace qw {

// Unpublished here, so that a descendant decides what its forms show: TXPButton and TXPButtonEx
// publish most of these by name through one shared list. State and MenuDropped are not stored, as
// they describe the moment and not the design.
QW_PUBLISHED(
    TXPCustomButton, "XPButton",
    Property("Alignment", &TXPCustomButton::Alignment, &TXPCustomButton::SetAlignment).Default(taCenter).Unpublished(),
    Property("CanBeDown", &TXPCustomButton::CanBeDown, &TXPCustomButton::SetCanBeDown).Default(false).Unpublished(),
    Property("Cancel", &TXPCustomButton::Cancel, &TXPCustomButton::SetCancel).Default(false).Unpublished(),
    Property("Default", &TXPCustomButton::Default, &TXPCustomButton::SetDefault).Default(false).Unpublished(),
    Property("Down", &TXPCustomButton::Down, &TXPCustomButton::SetDown).Default(false).Unpublished(),
    Property("DownColor", &TXPCustomButton::DownColor, &TXPCustomButton::SetDownColor)
        .As(TypeInfoTColor())
        .Default(clBtnFace)
        .Unpublished(),
    Property("FrameColor", &TXPCustomButton::FrameColor, &TXPCustomButton::SetFrameColor)
        .As(TypeInfoTColor())
        .Default(clWindowFrame)
        .Unpublished(),
    Property("HotColor", &TXPCustomButton::HotColor, &TXPCustomButton::SetHotColor)
        .As(TypeInfoTColor())
        .Default(TColor(0xD2BDB6))
        .Unpublished(),
    Property("HotFrameColor", &TXPCustomButton::HotFrameColor, &TXPCustomButton::SetHotFrameColor)
        .As(TypeInfoTColor())
        .Default(TColor(0x6A240A))
        .Unpublished(),
    Property("ModalResult", &TXPCustomButton::ModalResult, &TXPCustomButton::SetModalResult).Default(0).Unpublished(),
    Property("MultilineCaption", &TXPCustomButton::MultilineCaption, &TXPCustomButton::SetMultilineCaption)
        .Default(false)
        .Unpublished(),
    Property("OnlyDrawBitmap", &TXPCustomButton::OnlyDrawBitmap, &TXPCustomButton::SetOnlyDrawBitmap)
        .Default(false)
        .Unpublished(),
    Property("PressedColor", &TXPCustomButton::PressedColor, &TXPCustomButton::SetPressedColor)
        .As(TypeInfoTColor())
        .Default(TColor(0xB59285))
        .Unpublished(),
    Property("ShiftOnPress", &TXPCustomButton::ShiftOnPress, &TXPCustomButton::SetShiftOnPress)
        .Default(true)
        .Unpublished(),
    Property("State", &TXPCustomButton::State, &TXPCustomButton::SetState).Stored(false).Unpublished(),
    Property("MenuDropped", &TXPCustomButton::MenuDropped, &TXPCustomButton::SetMenuDropped)
        .Stored(false)
        .Unpublished(),
    Event("OnMouseHover", &TXPCustomButton::OnMouseHover).Unpublished(),
    Message(CM_DIALOGCHAR, &TXPCustomButton::CMDialogChar), Message(CM_DIALOGKEY, &TXPCustomButton::CMDialogKey),
    Message(CM_ENABLEDCHANGED, &TXPCustomButton::CMRepaint), Message(CM_TEXTCHANGED, &TXPCustomButton::CMRepaint),
    Message(CM_FOCUSCHANGED, &TXPCustomButton::CMFocusChanged), Message(CM_MOUSEENTER, &TXPCustomButton::CMMouseEnter),
    Message(CM_MOUSELEAVE, &TXPCustomButton::CMMouseLeave), Message(WM_CANCELMODE, &TXPCustomButton::WMCancelMode),
    Message(WM_LBUTTONUP, &TXPCustomButton::WMLButtonUp),
    Message(WM_CAPTURECHANGED, &TXPCustomButton::WMCaptureChanged))

#define QW_XP_FLAT_BUTTON_PROPS                                                                                    \
  Property("Align"), Property("Alignment"), Property("Anchors"), Property("CanBeDown"), Property("Cancel"),        \
      Property("Caption"), Property("Color").Default(clBtnFace), Property("Constraints"), Property("Default"),     \
      Property("Down"), Property("DownColor"), Property("DragCursor"), Property("DragMode"), Property("Enabled"),  \
      Property("Font"), Property("FrameColor"), Property("Hint"), Property("HotColor"), Property("HotFrameColor"), \
      Property("ModalResult"), Property("MultilineCaption"), Property("OnlyDrawBitmap"),                           \
      Property("ParentColor").Default(true), Property("ParentFont"), Property("ParentShowHint"),                   \
      Property("PopupMenu"), Property("PressedColor"), Property("ShiftOnPress"), Property("ShowHint"),             \
      Property("SmoothDraw"), Property("TabOrder"), Property("TabStop").Default(true), Property("Visible"),        \
      Event("OnClick"), Event("OnContextPopup"), Event("OnDblClick"), Event("OnDragDrop"), Event("OnDragOver"),    \
      Event("OnEndDrag"), Event("OnEnter"), Event("OnExit"), Event("OnKeyDown"), Event("OnKeyPress"),              \
      Event("OnKeyUp"), Event("OnMouseDown"), Event("OnMouseEnter"), Event("OnMouseHover"), Event("OnMouseLeave"), \
      Event("OnMouseMove"), Event("OnMouseUp"), Event("OnStartDrag")

QW_PUBLISHED(TXPButton, "XPButton", QW_XP_FLAT_BUTTON_PROPS,
             Property("Bitmap", &TXPButton::Bitmap, &TXPButton::SetBitmap),
             Property("DownBitmap", &TXPButton::DownBitmap, &TXPButton::SetDownBitmap),
             Property("HotBitmap", &TXPButton::HotBitmap, &TXPButton::SetHotBitmap),
             Property("PressedBitmap", &TXPButton::PressedBitmap, &TXPButton::SetPressedBitmap),
             Property("DarkBitmap", &TXPButton::DarkBitmap, &TXPButton::SetDarkBitmap),
             Property("LightBitmap", &TXPButton::LightBitmap, &TXPButton::SetLightBitmap))

QW_PUBLISHED(
    TXPButtonEx, "XPButton", QW_XP_FLAT_BUTTON_PROPS, Property("Images", &TXPButtonEx::Images, &TXPButtonEx::SetImages),
    Property("BitmapIndex", &TXPButtonEx::BitmapIndex, &TXPButtonEx::SetBitmapIndex).Default(-1),
    Property("DownBitmapIndex", &TXPButtonEx::DownBitmapIndex, &TXPButtonEx::SetDownBitmapIndex).Default(-1),
    Property("HotBitmapIndex", &TXPButtonEx::HotBitmapIndex, &TXPButtonEx::SetHotBitmapIndex).Default(-1),
    Property("PressedBitmapIndex", &TXPButtonEx::PressedBitmapIndex, &TXPButtonEx::SetPressedBitmapIndex).Default(-1),
    Property("DarkBitmapIndex", &TXPButtonEx::DarkBitmapIndex, &TXPButtonEx::SetDarkBitmapIndex).Default(-1),
    Property("LightBitmapIndex", &TXPButtonEx::LightBitmapIndex, &TXPButtonEx::SetLightBitmapIndex).Default(-1))

QW_PUBLISHED(TXPCustomGraphicButton, "XPButton",
             Property("Glyph", &TXPCustomGraphicButton::Glyph, &TXPCustomGraphicButton::SetGlyph).Unpublished(),
             Property("ShiftOnPress", &TXPCustomGraphicButton::ShiftOnPress, &TXPCustomGraphicButton::SetShiftOnPress)
                 .Default(true)
                 .Unpublished())

QW_PUBLISHED(TXPGraphicButton, "XPButton", Property("Align"), Property("Anchors"), Property("Caption"),
             Property("Color").Default(clWindow), Property("Constraints"), Property("DragCursor"), Property("DragMode"),
             Property("Enabled"), Property("Font"), Property("Glyph"), Property("ParentColor"), Property("ParentFont"),
             Property("ParentShowHint"), Property("PopupMenu"), Property("ShiftOnPress"), Property("ShowHint"),
             Property("Visible"), Event("OnClick"), Event("OnContextPopup"), Event("OnDblClick"), Event("OnDragDrop"),
             Event("OnDragOver"), Event("OnEndDrag"), Event("OnMouseDown"), Event("OnMouseEnter"),
             Event("OnMouseLeave"), Event("OnMouseMove"), Event("OnMouseUp"), Event("OnStartDrag"))

QW_CLASS_IMPL(TXPScrollUpButton, "XPButton")
QW_CLASS_IMPL(TXPScrollDownButton, "XPButton")

QW_PUBLISHED(TXPScrollBox, "XPButton", Property("Align"), Property("Anchors"), Property("AutoScroll").Default(true),
             Property("AutoSize"),
             Property("BorderStyle", &TXPScrollBox::BorderStyle, &TXPScrollBox::SetBorderStyle).Default(bsSingle),
             Property("Color"), Property("Constraints"), Property("DragCursor"), Property("DragMode"),
             Property("Enabled"), Property("Font"), Property("ParentColor").Default(true), Property("ParentFont"),
             Property("ParentShowHint"), Property("PopupMenu"),
             Property("ScrollDelay", &TXPScrollBox::ScrollDelay, &TXPScrollBox::SetScrollDelay).Default(20),
             Property("ScrollDelta", &TXPScrollBox::ScrollDelta, &TXPScrollBox::SetScrollDelta).Default(1),
             Property("ShowHint"), Property("TabOrder"), Property("TabStop"),
             Property("Transparent", &TXPScrollBox::Transparent, &TXPScrollBox::SetTransparent).Default(false),
             Property("Visible"), Event("OnClick"), Event("OnDblClick"), Event("OnEnter"), Event("OnExit"),
             Event("OnMouseDown"), Event("OnMouseMove"), Event("OnMouseUp"), Event("OnResize"),
             Event("OnScroll", &TXPScrollBox::OnScroll), Message(WM_ERASEBKGND, &TXPScrollBox::WMEraseBkgnd))

QW_PUBLISHED(TXPPanel, "XPButton",
             Property("CaptionPos", &TXPPanel::CaptionPos, &TXPPanel::SetCaptionPos).Default(cpTop),
             Property("DrawLines", &TXPPanel::DrawLines, &TXPPanel::SetDrawLines).Default(false),
             Property("ShowTab", &TXPPanel::ShowTab, &TXPPanel::SetShowTab).Default(true))

namespace {

// Adds N to each channel and stops at 255, so that a bright channel cannot carry into the next
// one. Example: 0xFAF0E6 lightened by 10 gives 0xFFFAF0. A system colour is resolved first, so the
// result is a fixed colour that does not follow a later change of scheme.
TColor Lighten(TColor C, Integer N) {
  const Integer V = ColorToRGB(C);
  auto Ch = [&](Integer Shift) { return std::min<Integer>(255, ((V >> Shift) & 0xFF) + N) << Shift; };
  return TColor(Ch(0) | Ch(8) | Ch(16));
}

// The counterpart of Lighten, stopping at 0: a channel of 20 darkened by 30 gives 0, not a
// negative value that would spill into the other channels.
TColor Darken(TColor C, Integer N) {
  const Integer V = ColorToRGB(C);
  auto Ch = [&](Integer Shift) { return std::max<Integer>(0, ((V >> Shift) & 0xFF) - N) << Shift; };
  return TColor(Ch(0) | Ch(8) | Ch(16));
}

// Ranges from 0 for black to 765 for white; the buttons use it to tell dark and light backgrounds
// apart.
Integer ChannelSum(TColor C) {
  const Integer V = ColorToRGB(C);
  return (V & 0xFF) + ((V >> 8) & 0xFF) + ((V >> 16) & 0xFF);
}

bool HasImage(TBitmap* B) { return B && !B->Empty(); }

}  // namespace

// The weights add up to 256, so white stays 255. Values below 200 are moved three quarters of the
// way towards 200, which leaves a disabled picture pale but readable: black becomes 150 and 100
// becomes 175, while 200 and above are kept.
Byte XPDisabledGrey(Byte R, Byte G, Byte B) {
  Integer Grey = (77 * R + 151 * G + 28 * B) / 256;
  if (Grey < 200) Grey += Integer(std::lrint(0.75 * (200 - Grey)));
  return Byte(std::min<Integer>(Grey, 255));
}

// A null or empty bitmap draws nothing, so callers need no test of their own. The top-left pixel
// gives the transparent colour.
void XPDrawCentredBitmap(TCanvas* Canvas, TBitmap* Bitmap, const TRect& Q, bool Enabled) {
  if (!HasImage(Bitmap)) return;
  const Integer W = Bitmap->Width(), H = Bitmap->Height();
  // An odd remainder is rounded up, and a bitmap larger than Q starts at its edge instead of
  // before it. Example: 15 wide in 0 to 20 gives (20 - 15 + 1) / 2 = 3; 30 wide gives 0.
  const Integer L = std::max<Integer>(Q.Left, (Q.Left + Q.Right - W + 1) / 2);
  const Integer T = std::max<Integer>(Q.Top, (Q.Top + Q.Bottom - H + 1) / 2);
  const TColor Key = Bitmap->Canvas()->Pixels(0, 0);
  if (Enabled) {
    TransparentBlit(Canvas->Handle(), L, T, W, H, Bitmap->Canvas()->Handle(), 0, 0, Key);
    return;
  }
  // The grey version is made in a copy, so the caller's bitmap keeps its colours for when the
  // control is enabled again.
  TBitmap Grey;
  Grey.SetPixelFormat(pf24bit);
  Grey.SetSize(W, H);
  TCanvas* G = Grey.Canvas();
  G->CopyRect({0, 0, W, H}, Bitmap->Canvas(), {0, 0, W, H});
  const Integer KeyRGB = ColorToRGB(Key);
  for (Integer Y = 0; Y < H; ++Y)
    for (Integer X = 0; X < W; ++X) {
      const Integer P = ColorToRGB(G->Pixels(X, Y));
      // Background pixels have to keep the key colour, because the final blit finds them by it;
      // greyed, they would show as a box around the picture.
      if (P == KeyRGB) continue;
      const Byte V = XPDisabledGrey(Byte(P & 0xFF), Byte((P >> 8) & 0xFF), Byte((P >> 16) & 0xFF));
      G->SetPixels(X, Y, TColor(V | V << 8 | V << 16));
    }
  TransparentBlit(Canvas->Handle(), L, T, W, H, G->Handle(), 0, 0, Key);
}

// The order matters: the hot colours are derived from the Color and FrameColor set just before.
// Example: with clBtnFace at 0xF0F0F0 the frame becomes 0xD2D2D2, the face 0xFAFAFA, the hot face
// 0xFFFFFF (250 + 10 stops at 255) and the hot frame 0xC3C3C3.
void SetFrameButtonColors(TXPCustomButton* Button) {
  Button->Font()->SetColor(cl3DDkShadow);
  Button->SetFrameColor(Darken(clBtnFace, 30));
  Button->SetColor(Lighten(clBtnFace, 10));
  Button->SetHotColor(Lighten(Button->Color(), 10));
  Button->SetHotFrameColor(Darken(Button->FrameColor(), 15));
  Button->SetDownColor(clBtnFace);
  Button->SetPressedColor(clBtnFace);
}

// ---- TXPCustomButton

TXPCustomButton::TXPCustomButton(TComponent* AOwner) : TXPCustomControl(AOwner) {
  SetCaption("");
  // With the mouse captured, the button hears of the release even when it happens outside; the
  // pressed state depends on that.
  FControlStyle.Include(csCaptureMouse);
  SetColor(clBtnFace);
  SetDoubleBuffered(true);
  SetTabStop(true);
}

// Shared by the colour setters: Field is the member itself, and a repaint is asked for only when
// the value differs.
void TXPCustomButton::Changed(TColor& Field, TColor Value) {
  if (Field == Value) return;
  Field = Value;
  Invalidate();
}

void TXPCustomButton::SetDownColor(TColor Value) { Changed(FDownColor, Value); }
void TXPCustomButton::SetFrameColor(TColor Value) { Changed(FFrameColor, Value); }
void TXPCustomButton::SetHotColor(TColor Value) { Changed(FHotColor, Value); }
void TXPCustomButton::SetHotFrameColor(TColor Value) { Changed(FHotFrameColor, Value); }
void TXPCustomButton::SetPressedColor(TColor Value) { Changed(FPressedColor, Value); }

void TXPCustomButton::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

void TXPCustomButton::SetDown(bool Value) {
  if (FDown == Value) return;
  FDown = Value;
  Invalidate();
}

void TXPCustomButton::SetMultilineCaption(bool Value) {
  if (FMultilineCaption == Value) return;
  FMultilineCaption = Value;
  Invalidate();
}

void TXPCustomButton::SetOnlyDrawBitmap(bool Value) {
  if (FOnlyDrawBitmap == Value) return;
  FOnlyDrawBitmap = Value;
  Invalidate();
}

void TXPCustomButton::SetShiftOnPress(bool Value) {
  if (FShiftOnPress == Value) return;
  FShiftOnPress = Value;
  Invalidate();
}

void TXPCustomButton::SetState(TXPButtonState Value) {
  // While a menu is dropped this state wins over whatever is asked for, so mouse messages cannot
  // change the look of the button under its open menu.
  if (FMenuDropped) Value = xbsMenuDropped;
  if (FState == Value) return;
  FState = Value;
  Invalidate();
}

void TXPCustomButton::SetMenuDropped(bool Value) {
  // The flag has to be set before the update: when true, SetState pins the menu state; when false,
  // the button falls back to hot or none by where the mouse is now.
  FMenuDropped = Value;
  UpdateStateFromMouse();
}

void TXPCustomButton::SetDefault(bool Value) {
  if (FDefault == Value) return;
  FDefault = Value;
  if (!HandleAllocated()) return;
  // Sending the focus message again makes the buttons that receive it work out anew which one
  // answers Enter; see CMFocusChanged. Without a window this is left to CreateWnd.
  if (TCustomForm* Form = GetParentForm(this)) Form->Perform(CM_FOCUSCHANGED, 0, LPARAM(Form->ActiveControl()));
}

void TXPCustomButton::CreateWnd() {
  TXPCustomControl::CreateWnd();
  FActive = FDefault;
}

// Finds the state from the real cursor position and not from the last message. The window under
// the cursor is checked too, since a point inside the client area may be covered by another
// window. The result is hot or none, never pressed; a button without a window gets none.
void TXPCustomButton::UpdateStateFromMouse() {
  TPoint Screen;
  GetCursorPos(&Screen);
  bool Hot = false;
  if (HandleAllocated()) {
    const TPoint P = ScreenToClient(Screen);
    const TRect C = ClientRect();
    Hot = P.X >= C.Left && P.X < C.Right && P.Y >= C.Top && P.Y < C.Bottom && WindowFromPoint(Screen) == Handle();
  }
  SetState(Hot ? xbsHot : xbsNone);
}

void TXPCustomButton::Click() {
  if (Enabled())
    if (TCustomForm* Form = GetParentForm(this)) Form->SetModalResult(FModalResult);
  TXPCustomControl::Click();
}

void TXPCustomButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // The state is set before the inherited call, so a mouse-down handler already sees the button
  // pressed.
  if (Button == mbLeft) {
    SetState(xbsPressed);
    FMouseIsDown = true;
  }
  TXPCustomControl::MouseDown(Button, Shift, X, Y);
}

void TXPCustomButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TXPCustomControl::MouseUp(Button, Shift, X, Y);
  FMouseIsDown = false;
}

void TXPCustomButton::WMLButtonUp(TMessage& Message) {
  // Down follows a click: a press that leaves the button before it is released changes nothing.
  const TPoint P{SmallInt(Message.LParam & 0xFFFF), SmallInt((Message.LParam >> 16) & 0xFFFF)};
  const TRect C = ClientRect();
  const bool Inside = P.X >= C.Left && P.X < C.Right && P.Y >= C.Top && P.Y < C.Bottom;
  // Has to run before the inherited handling, whose MouseUp clears FMouseIsDown; it also means
  // that Down already has its new value when the release is passed on.
  if (FCanBeDown && FMouseIsDown && Inside) SetDown(!FDown);
  UpdateStateFromMouse();
  InheritedMessage(TXPCustomButton::StaticClass(), &Message);
}

void TXPCustomButton::WMCaptureChanged(TMessage& Message) {
  // Once the capture is gone the release may never arrive, so the press is forgotten here;
  // otherwise the next entry of the mouse would show the button pressed.
  DefaultHandler(&Message);
  FMouseIsDown = false;
}

void TXPCustomButton::WMCancelMode(TMessage& Message) {
  InheritedMessage(TXPCustomButton::StaticClass(), &Message);
  // A cancelled press gets no release to end it, so the pressed look is taken back here.
  UpdateStateFromMouse();
}

void TXPCustomButton::CMMouseEnter(TMessage& Message) {
  InheritedMessage(TXPCustomButton::StaticClass(), &Message);
  // Coming back with the button still held shows it pressed again, as CMMouseLeave resets the
  // state but not FMouseIsDown. The hover event reports the entry in both cases; the scroll box
  // starts its timer on it.
  SetState(FMouseIsDown ? xbsPressed : xbsHot);
  DoMouseHover(msEntered);
}

void TXPCustomButton::CMMouseLeave(TMessage& Message) {
  InheritedMessage(TXPCustomButton::StaticClass(), &Message);
  // A held button dragged off its area looks released, though the press is remembered for a
  // return.
  if ((!FMouseIsDown && FState == xbsHot) || (FMouseIsDown && FState == xbsPressed)) SetState(xbsNone);
  DoMouseHover(msLeaved);
}

void TXPCustomButton::CMDialogKey(TMessage& Message) {
  // Enter goes to the button that FActive marks, which need not be the one with Default set;
  // Escape goes by Cancel alone. A result of 1 reports the key as used.
  if ((Message.WParam == VK_RETURN && FActive) || (Message.WParam == VK_ESCAPE && FCancel)) {
    Click();
    Message.Result = 1;
    return;
  }
  InheritedMessage(TXPCustomButton::StaticClass(), &Message);
}

void TXPCustomButton::CMDialogChar(TMessage& Message) {
  const WideChar Key = WideChar(Message.WParam);
  const bool Ours = IsAccel(Key, Caption()) || (Key == VK_RETURN && FActive) || (Key == VK_ESCAPE && FCancel);
  if (Ours && CanFocus()) {
    SetFocus();
    // Moving the focus can fail, for instance when the control being left takes it back; the click
    // is then dropped, but the key still counts as used.
    if (Focused()) Click();
    Message.Result = 1;
    return;
  }
  InheritedMessage(TXPCustomButton::StaticClass(), &Message);
}

void TXPCustomButton::CMFocusChanged(TMessage& Message) {
  auto* Focused = reinterpret_cast<TWinControl*>(Message.LParam);
  // When the focus is on a button of this family, that button alone answers Enter; with the focus
  // on any other control, or on none, the one with Default set does. Example: with OK as default
  // and the focus on Cancel, Enter clicks Cancel; in an edit field it clicks OK.
  FActive = Focused && Focused->Is<TXPCustomButton>() ? Focused == this : FDefault;
  Invalidate();
  InheritedMessage(TXPCustomButton::StaticClass(), &Message);
}

void TXPCustomButton::CMRepaint(TMessage& Message) {
  InheritedMessage(TXPCustomButton::StaticClass(), &Message);
  Invalidate();
}

void TXPCustomButton::DrawButtonCaption(const TRect& R) {
  const WideString Text = Utf8ToWide(Caption());
  if (Text.empty()) return;
  // The shift is made on a copy, so the caller's rectangle stays as it was.
  TRect T = R;
  if (FState == xbsPressed && FShiftOnPress) T.Offset(1, 1);
  TXPDrawCaptionFlags Flags;
  if (FMultilineCaption) Flags.Include(dcfMultiline);
  if (!Enabled()) Flags.Include(dcfSunkenDisabled);
  if (SmoothDraw()) Flags.Include(dcfSmoothText);
  DrawCaption(Canvas(), T, Text, Font(), Font()->Color(), FAlignment, tlCenter, Flags, epNone);
}

// Prepaint may draw an outer edge and shrink R, as the scroll buttons do. The state then gives pen
// and brush, the frame is drawn, and InternalPaint gets what is left inside. With OnlyDrawBitmap
// the parent's background takes the place of frame and face, and R is not reduced.
void TXPCustomButton::Paint() {
  TCanvas* C = Canvas();
  if (FOnlyDrawBitmap) XPPaintParentBackground(this, C->Handle());
  TRect R = ClientRect();
  Prepaint(R);
  TColor Pen = FFrameColor, Brush = Color();
  switch (FState) {
    case xbsNone:
      if (FDown) Pen = FHotFrameColor, Brush = FDownColor;
      break;
    case xbsHot:
      Pen = FHotFrameColor;
      // A button that is down goes to the pressed colour under the mouse, so it can still be told
      // from one that is up.
      Brush = FDown ? FPressedColor : FHotColor;
      break;
    case xbsPressed: Pen = FHotFrameColor, Brush = FPressedColor; break;
    case xbsMenuDropped: Pen = Brush = TColor(0xDEEDEF); break;
  }
  C->Pen()->SetColor(Pen);
  C->Brush()->SetColor(Brush);
  C->Brush()->SetStyle(bsSolid);
  if (FState == xbsMenuDropped) {
    C->Rectangle(R);
    // The bottom edge stays open towards the dropped menu.
    C->Pen()->SetColor(TColor(0x7A868A));
    C->MoveTo(R.Left, R.Bottom);
    C->LineTo(R.Left, R.Top);
    C->LineTo(R.Right - 1, R.Top);
    C->LineTo(R.Right - 1, R.Bottom);
    C->Pen()->SetColor(Pen);
  }
  if (!FOnlyDrawBitmap) {
    if (FState != xbsMenuDropped) C->Rectangle(R);
    // The default button has a second frame inside the first, so its contents lose two pixels on
    // each side instead of one.
    if (FDefault) {
      R.Inflate(-1, -1);
      C->Rectangle(R);
    }
    R.Inflate(-1, -1);
  }
  InternalPaint(R);
}

// ---- TXPButton

TXPButton::TXPButton(TComponent* AOwner)
    : TXPCustomButton(AOwner),
      FBitmap(std::make_unique<TBitmap>()),
      FDownBitmap(std::make_unique<TBitmap>()),
      FHotBitmap(std::make_unique<TBitmap>()),
      FPressedBitmap(std::make_unique<TBitmap>()),
      FDarkBitmap(std::make_unique<TBitmap>()),
      FLightBitmap(std::make_unique<TBitmap>()) {
  FBitmap->OnChange = TNotifyEvent(&TXPButton::BitmapChanged, this);
  FPressedBitmap->OnChange = TNotifyEvent(&TXPButton::BitmapChanged, this);
  // A push button's size, as the class library's.
  SetBounds(Left(), Top(), 75, 25);
}

TXPButton::~TXPButton() {
  // The bitmaps are destroyed after this body has run; a change reported by then would reach a
  // button that is partly gone.
  FBitmap->OnChange = nullptr;
  FPressedBitmap->OnChange = nullptr;
}

// Tries the picture of the state first, then the one for a dark or light face, then the normal
// one. Down comes before hot and pressed, and if its bitmap is empty the hot one is not tried.
// Example: a face of 0x202020 has the sum 96 and takes the dark bitmap, 0xF0F0F0 has 720 and takes
// the light one; from 150 to 600 neither is used. The result is null when nothing has an image.
TBitmap* TXPButton::CurrentBitmap() {
  TBitmap* B = Down()                  ? FDownBitmap.get()
               : State() == xbsHot     ? FHotBitmap.get()
               : State() == xbsPressed ? FPressedBitmap.get()
                                       : nullptr;
  if (!HasImage(B)) {
    const Integer Sum = ChannelSum(Color());
    B = Sum < 150 ? FDarkBitmap.get() : Sum > 600 ? FLightBitmap.get() : nullptr;
  }
  if (!HasImage(B)) B = FBitmap.get();
  return HasImage(B) ? B : nullptr;
}

void TXPButton::InternalPaint(TRect& R) {
  TBitmap* G = CurrentBitmap();
  const bool Shift = ShiftOnPress();
  // With just a picture or just a caption, the whole inside is used and the missing part draws
  // nothing.
  if (!G || Caption().empty()) {
    if (State() == xbsPressed && Shift) R.Offset(1, 1);
    XPDrawCentredBitmap(Canvas(), G, R, Enabled());
    DrawButtonCaption({R.Left + 3, R.Top, R.Right - 3, R.Bottom});
  } else if (OnlyDrawBitmap()) {
    // In this layout the caption is not drawn, and the bitmap goes to the corner as it is, without
    // a transparent colour or a disabled look.
    const Integer D = State() == xbsHot || State() == xbsPressed ? 1 : 0;
    Canvas()->Draw(R.Left + D, R.Top + D, G);
  } else {
    // The picture gets a column of its own width at the left and the caption the rest. Example: a
    // bitmap 16 wide fills 3 to 19 and the caption starts at 22.
    TRect GR = Bounds(3, R.Top, G->Width(), R.Height());
    if (State() == xbsPressed && Shift) GR.Offset(1, 1);
    XPDrawCentredBitmap(Canvas(), G, GR, Enabled());
    DrawButtonCaption({GR.Right + 3, R.Top, R.Right, R.Bottom});
  }
}

// ---- TXPButtonEx

TXPButtonEx::TXPButtonEx(TComponent* AOwner) : TXPCustomButton(AOwner), FChangeLink(std::make_unique<TChangeLink>()) {
  FChangeLink->OnChange = TNotifyEvent(&TXPButtonEx::ImagesChanged, this);
  SetBounds(Left(), Top(), 75, 25);
}

TXPButtonEx::~TXPButtonEx() {
  // The link dies with the button, so the image list, which may live on, must not keep a pointer
  // to it.
  if (FImages) FImages->UnRegisterChanges(FChangeLink.get());
}

void TXPButtonEx::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  // The old list has to let go of the link before FImages is replaced, as it cannot be reached
  // afterwards.
  if (FImages) FImages->UnRegisterChanges(FChangeLink.get());
  ReplaceReference(FImages, Value);
  if (FImages) FImages->RegisterChanges(FChangeLink.get());
  Invalidate();
}

void TXPButtonEx::Notification(TComponent* AComponent, TOperation Operation) {
  TXPCustomButton::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FImages) {
    // The list is being destroyed; clearing the pointer keeps Paint and the destructor from using
    // it.
    FImages = nullptr;
    Invalidate();
  }
}

// Which is the position in FIndex and is not checked, so it has to come from the index properties
// of this class.
void TXPButtonEx::SetIndex(Integer Which, Integer Value) {
  if (FIndex[Which] == Value) return;
  FIndex[Which] = Value;
  Invalidate();
}

// The same order of choice as in TXPButton::CurrentBitmap, with indexes: state, then dark or light
// face, then the normal picture, or -1 for none. InternalPaint draws from FImages for an index of
// 0 or more without testing the list again, so ValidIndex has to refuse an index while there is no
// list.
Integer TXPButtonEx::CurrentIndex() {
  Integer I = Down()                  ? DownBitmapIndex()
              : State() == xbsHot     ? HotBitmapIndex()
              : State() == xbsPressed ? PressedBitmapIndex()
                                      : -1;
  if (!ValidIndex(I)) {
    const Integer Sum = ChannelSum(Color());
    I = Sum < 150 ? DarkBitmapIndex() : Sum > 600 ? LightBitmapIndex() : -1;
  }
  if (!ValidIndex(I)) I = BitmapIndex();
  return ValidIndex(I) ? I : -1;
}

void TXPButtonEx::InternalPaint(TRect& R) {
  const Integer I = CurrentIndex();
  const Integer W = FImages ? FImages->Width() : 0, H = FImages ? FImages->Height() : 0;
  auto Centred = [&](const TRect& Q) {
    if (I < 0) return;
    // The same rounding and clamping as in XPDrawCentredBitmap, so both kinds of button place
    // pictures alike.
    const Integer L = std::max<Integer>(Q.Left, (Q.Left + Q.Right - W + 1) / 2);
    const Integer T = std::max<Integer>(Q.Top, (Q.Top + Q.Bottom - H + 1) / 2);
    FImages->Draw(Canvas(), L, T, I, Enabled());
  };
  const bool Shift = ShiftOnPress();
  if (I < 0 || Caption().empty()) {
    if (State() == xbsPressed && Shift) R.Offset(1, 1);
    Centred(R);
    DrawButtonCaption({R.Left + 3, R.Top, R.Right - 3, R.Bottom});
  } else if (OnlyDrawBitmap()) {
    const Integer D = State() == xbsPressed ? 1 : 0;
    FImages->Draw(Canvas(), R.Left + D, R.Top + D, I, Enabled());
    if (State() == xbsHot) Canvas()->Rectangle(R);
  } else {
    TRect GR = Bounds(3, R.Top, W, R.Height());
    if (State() == xbsPressed && Shift) GR.Offset(1, 1);
    Centred(GR);
    DrawButtonCaption({GR.Right + 3, R.Top, R.Right, R.Bottom});
  }
}

// ---- TXPCustomGraphicButton

TXPCustomGraphicButton::TXPCustomGraphicButton(TComponent* AOwner)
    : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>()) {
  FGlyph->OnChange = TNotifyEvent([this](TObject*) { Invalidate(); });
}

// The handler refers to this button, so it is removed before the glyph is destroyed.
TXPCustomGraphicButton::~TXPCustomGraphicButton() { FGlyph->OnChange = nullptr; }

void TXPCustomGraphicButton::SetShiftOnPress(bool Value) {
  if (FShiftOnPress == Value) return;
  FShiftOnPress = Value;
  Invalidate();
}

void TXPCustomGraphicButton::Paint() {
  TCanvas* C = Canvas();
  TRect R = ClientRect();
  C->Brush()->SetColor(Color());
  C->Brush()->SetStyle(bsSolid);
  C->FillRect(R);
  if (FPressed && FShiftOnPress) R.Offset(1, 1);
  // A caption takes the place of the glyph: the glyph is drawn only while the caption is empty.
  const WideString Text = Utf8ToWide(Caption());
  if (!Text.empty()) {
    // The margin is applied after the press shift, so the text moves with the button. Example: it
    // starts at 4, and at 5 while pressed.
    R.Left += 4;
    TXPDrawCaptionFlags Flags;
    if (!Enabled()) Flags.Include(dcfSunkenDisabled);
    DrawCaption(C, R, Text, Font(), clDefault, taLeftJustify, tlCenter, Flags, epEndEllipsis);
  } else {
    XPDrawCentredBitmap(C, FGlyph.get(), R, Enabled());
  }
}

void TXPCustomGraphicButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  FPressed = true;
  Invalidate();
}

void TXPCustomGraphicButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  FPressed = false;
  Invalidate();
}

// ---- The scroll box's buttons

namespace {

/// The arrow bitmap of the skins: black on white, white being the transparent colour.
void LoadArrow(TXPButton* B, const char* Name) {
  // The images have to be registered before the arrow can be loaded by name. Both constructors
  // come through here, so the call is made again for each button.
  RegisterXPSkinImages();
  B->Bitmap()->LoadFromResourceName(0, Name);
  B->SetAnchors(TAnchors{});
  B->SetHeight(11);
  B->SetColor(TColor(0xC8D0D4));
  B->SetFrameColor(clBtnShadow);
  // Hidden from the start; UpdateScrollButtons shows the button once there is something to scroll
  // to.
  B->SetVisible(false);
}

}  // namespace

TXPScrollUpButton::TXPScrollUpButton(TComponent* AOwner) : TXPButton(AOwner) { LoadArrow(this, "ARROWUP"); }
TXPScrollDownButton::TXPScrollDownButton(TComponent* AOwner) : TXPButton(AOwner) { LoadArrow(this, "ARROWDOWN"); }

// Draws a white edge on the left, top and right and leaves the bottom open towards the contents. R
// loses a pixel on those three sides: 0, 0, 100, 11 becomes 1, 1, 99, 11.
void TXPScrollUpButton::Prepaint(TRect& R) {
  TCanvas* C = Canvas();
  C->Pen()->SetColor(clWhite);
  C->MoveTo(R.Left, R.Bottom - 1);
  C->LineTo(R.Left, R.Top);
  C->LineTo(R.Right - 1, R.Top);
  C->LineTo(R.Right - 1, R.Bottom);
  R = {R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom};
}

// The mirror image, open at the top: 0, 0, 100, 11 becomes 1, 0, 99, 10. LineTo does not draw its
// end point, so the last line aims one pixel above the top to include the top one.
void TXPScrollDownButton::Prepaint(TRect& R) {
  TCanvas* C = Canvas();
  C->Pen()->SetColor(clWhite);
  C->MoveTo(R.Left, R.Top);
  C->LineTo(R.Left, R.Bottom - 1);
  C->LineTo(R.Right - 1, R.Bottom - 1);
  C->LineTo(R.Right - 1, R.Top - 1);
  R = {R.Left + 1, R.Top, R.Right - 1, R.Bottom - 1};
}

// ---- TXPScrollBox

TXPScrollBox::TXPScrollBox(TComponent* AOwner)
    : TScrollingWinControl(AOwner),
      FDownButton(new TXPScrollDownButton(nullptr)),
      FTimer(new TTimer(this)),
      FUpButton(new TXPScrollUpButton(nullptr)) {
  // The arrow buttons have no owner and will be children of the box's parent, which may destroy
  // them before the box goes. These notifications let the box hear of it.
  FUpButton->FreeNotification(this);
  FDownButton->FreeNotification(this);
  FUpButton->OnMouseHover = TXPMouseHoverEvent(&TXPScrollBox::UpButtonHover, this);
  FDownButton->OnMouseHover = TXPMouseHoverEvent(&TXPScrollBox::DownButtonHover, this);
  // The timer runs only while the mouse is on an arrow button.
  FTimer->SetEnabled(false);
  FTimer->SetInterval(20);
  FTimer->SetOnTimer(TNotifyEvent(&TXPScrollBox::TimerTick, this));
  FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents};
  SetParentColor(false);
  SetColor(clWhite);
  SetAutoScroll(false);
}

TXPScrollBox::~TXPScrollBox() {
  // No owner frees these buttons, so the box does. A button that was destroyed earlier has been
  // set to null by Notification, and deleting null does nothing.
  delete FUpButton;
  delete FDownButton;
}

void TXPScrollBox::Notification(TComponent* AComponent, TOperation Operation) {
  TScrollingWinControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FUpButton) FUpButton = nullptr;
  if (AComponent == FDownButton) FDownButton = nullptr;
}

void TXPScrollBox::CreateParams(TCreateParams& Params) {
  TScrollingWinControl::CreateParams(Params);
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TXPScrollBox::CreateWnd() {
  TScrollingWinControl::CreateWnd();
  // The buttons are siblings of the box and not children, so they neither scroll with the contents
  // nor count as part of them. The box's parent is known by the time its window is made.
  for (TXPButton* B : {static_cast<TXPButton*>(FUpButton), static_cast<TXPButton*>(FDownButton)})
    if (B) B->SetParent(Parent());
}

void TXPScrollBox::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // The edge is a window style that CreateParams applies, so the window has to be made anew.
  RecreateWnd();
}

void TXPScrollBox::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  Invalidate();
}

Cardinal TXPScrollBox::ScrollDelay() const { return FTimer->Interval(); }
void TXPScrollBox::SetScrollDelay(Cardinal Value) { FTimer->SetInterval(Value); }

// The position is the offset of the contents: 0 at the top and negative when scrolled down.
// Example: going from 0 to -30 moves the controls up by 30. The realignment then brings the arrow
// buttons up to date through AlignControls.
void TXPScrollBox::SetPosition(Integer Value) {
  const Integer Delta = Value - FPosition;
  FPosition = Value;
  if (!Delta) return;
  ScrollBy(0, Delta);
  Realign();
}

void TXPScrollBox::SetEnableScrollButtons(bool Value) {
  if (FEnableScrollButtons == Value) return;
  FEnableScrollButtons = Value;
  // Visibility is settled first, as PlaceScrollButtons skips hidden buttons.
  UpdateScrollButtons();
  PlaceScrollButtons();
}

void TXPScrollBox::UpdateScrollButtons() {
  if (!FUpButton || !FDownButton) return;
  if (!FEnableScrollButtons) {
    FUpButton->SetVisible(false);
    FDownButton->SetVisible(false);
    return;
  }
  // The lowest edge of the visible controls, measured where they stand now, scrolling included.
  // Example: in a client area 100 high with a control ending at 130 the down button shows; at
  // position -30 the control ends at 100, and the button goes while the up button stays.
  Integer Bottom = 0;
  for (Integer I = 0; I < ControlCount(); ++I)
    if (TControl* C = Controls(I); C->Visible()) Bottom = std::max(Bottom, C->Top() + C->Height());
  FUpButton->SetVisible(FPosition < 0);
  FDownButton->SetVisible(ClientHeight() < Bottom);
}

void TXPScrollBox::PlaceScrollButtons() {
  if (!HandleAllocated() || !FEnableScrollButtons || !FUpButton || !FDownButton) return;
  // The bounds are in the parent's coordinates, hence the box's own Left and Top are added. The
  // buttons lie over the top and bottom of the box and take no room from the contents.
  TRect R = ClientRect();
  AdjustClientRect(R);
  if (FDownButton->Visible())
    FDownButton->SetBounds(Left() + R.Left, Top() + R.Bottom - FDownButton->Height(), R.Width(), FDownButton->Height());
  if (FUpButton->Visible()) FUpButton->SetBounds(Left() + R.Left, Top() + R.Top, R.Width(), FUpButton->Height());
}

// Unlike SetPosition(0) this moves no control, so the contents have to stand at their unscrolled
// places already.
void TXPScrollBox::Reset() {
  FPosition = 0;
  if (FUpButton) FUpButton->SetVisible(false);
  if (FDownButton) FDownButton->SetVisible(false);
}

// The entry of the mouse starts the timer and its leaving stops it; the direction is kept in
// FScrollingDown for TimerTick.
void TXPScrollBox::UpButtonHover(TObject*, TMouseState State) {
  FTimer->SetEnabled(State == msEntered);
  FScrollingDown = false;
}

void TXPScrollBox::DownButtonHover(TObject*, TMouseState State) {
  FTimer->SetEnabled(State == msEntered);
  FScrollingDown = true;
}

void TXPScrollBox::TimerTick(TObject*) {
  // Scrolling down moves the contents up, hence the minus sign; the conversion comes first so that
  // the negation is done on a signed number. With a delay of 20 ms and a delta of 1 this makes at
  // most 50 pixels a second.
  const Integer D = FScrollingDown ? -Integer(FScrollDelta) : Integer(FScrollDelta);
  FPosition += D;
  ScrollBy(0, D);
  Realign();  // the buttons follow the contents
}

void TXPScrollBox::AlignControls(TControl* AControl, TRect& Rect) {
  TScrollingWinControl::AlignControls(AControl, Rect);
  // Runs after the inherited alignment, because the buttons are judged by where the controls have
  // ended up.
  UpdateScrollButtons();
  PlaceScrollButtons();
  if (!FTransparent) return;
  // A transparent box shows its parent's background, which must not travel along with the scrolled
  // pixels, so it is repainted whole.
  Invalidate();
  DoScroll();
}

void TXPScrollBox::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // With the size unchanged the contents need no new alignment, so AlignControls cannot be counted
  // on; the arrow buttons, being siblings, still have to follow the box.
  const bool Moved = AWidth == Width() && AHeight == Height();
  TScrollingWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (Moved) PlaceScrollButtons();
}

void TXPScrollBox::WMEraseBkgnd(TMessage& Message) {
  if (!FTransparent) {
    InheritedMessage(TXPScrollBox::StaticClass(), &Message);
    return;
  }
  XPPaintParentBackground(this, HDC(Message.WParam));
  // Tells Windows that the background is done, so that it does not erase over it.
  Message.Result = 1;
}

// ---- TXPPanel

namespace {

/// One tab end: a line from A to B on red (the mask colour), the side holding Seed filled white.
void TabEnd(TCanvas* C, Integer W, Integer H, TPoint A, TPoint B, TPoint Seed) {
  C->Brush()->SetColor(clRed);
  C->FillRect({0, 0, W, H});
  C->Pen()->SetColor(clBlack);
  C->MoveTo(A.X, A.Y);
  C->LineTo(B.X, B.Y);
  // LineTo leaves out its end point; without this pixel the line would have a gap at the border.
  C->SetPixels(B.X, B.Y, clBlack);
  std::vector<TPoint> Stack{Seed};
  const Integer Red = ColorToRGB(clRed);
  // A flood fill with its own stack: a pixel that is outside or no longer red is dropped, which
  // also ends the loop. It goes to the four direct neighbours only, since by way of the corners it
  // would slip through the slanted line.
  while (!Stack.empty()) {
    const TPoint P = Stack.back();
    Stack.pop_back();
    if (P.X < 0 || P.Y < 0 || P.X >= W || P.Y >= H || ColorToRGB(C->Pixels(P.X, P.Y)) != Red) continue;
    C->SetPixels(P.X, P.Y, clWhite);
    Stack.insert(Stack.end(), {{P.X + 1, P.Y}, {P.X - 1, P.Y}, {P.X, P.Y + 1}, {P.X, P.Y - 1}});
  }
}

struct TTabEndShape {
  TPoint A, B, Seed;
};
// The order is fixed by Paint: 0 and 1 are the left and right ends of a tab at the top, 2 and 3
// those of a tab at the bottom.
constexpr TTabEndShape cTopEnds[4] = {
    {{0, 13}, {6, 0}, {5, 12}}, {{6, 13}, {0, 0}, {1, 5}}, {{0, 0}, {6, 13}, {6, 1}}, {{6, 0}, {0, 13}, {1, 1}}};
// For tabs at the side: 0 and 1 are the upper and lower ends with the caption at the right, 2 and
// 3 the same with the caption at the left.
constexpr TTabEndShape cSideEnds[4] = {
    {{13, 6}, {0, 0}, {1, 5}}, {{0, 6}, {13, 0}, {1, 1}}, {{0, 6}, {13, 0}, {13, 1}}, {{13, 6}, {0, 0}, {13, 5}}};

}  // namespace

TXPPanel::TXPPanel(TComponent* AOwner) : TPanel(AOwner) { FShowTab = true; }

TXPPanel::~TXPPanel() = default;

void TXPPanel::SetCaptionPos(TCaptionPos Value) {
  FCaptionPos = Value;
  Invalidate();
}

void TXPPanel::SetDrawLines(bool Value) {
  FDrawLines = Value;
  Invalidate();
}

void TXPPanel::SetShowTab(bool Value) {
  FShowTab = Value;
  Invalidate();
}

// The four tab ends are drawn at the first request and kept in a list for each direction, 7 by 14
// for top and bottom and 14 by 7 for the sides. Red becomes transparent, so the panel's colour
// shows outside the slanted line.
TCustomImageList* TXPPanel::TabImages(bool Side) {
  auto& List = Side ? FSideImages : FTopImages;
  if (List) return List.get();
  const Integer W = Side ? 14 : 7, H = Side ? 7 : 14;
  List = std::make_unique<TCustomImageList>(nullptr, W, H);
  TBitmap B;
  B.SetSize(W, H);
  for (const TTabEndShape& S : Side ? cSideEnds : cTopEnds) {
    TabEnd(B.Canvas(), W, H, S.A, S.B, S.Seed);
    List->AddMasked(&B, clRed);
  }
  return List.get();
}

Integer TXPPanel::CaptionWidth() {
  // Measured in the font that Paint uses, so that the hit test matches what is drawn.
  Canvas()->SetFont(Font());
  return Canvas()->TextWidth(Caption());
}

void TXPPanel::Paint() {
  TCanvas* C = Canvas();
  C->SetFont(Font());
  const TRect Client = ClientRect();
  const Integer CW = Client.Width(), CH = Client.Height();
  C->Brush()->SetColor(Color());
  C->Brush()->SetStyle(bsSolid);
  C->FillRect(Client);
  const AnsiString Text = Caption();
  // An empty caption still needs a line height, which is taken from "0".
  const Integer W = C->TextWidth(Text), TH = C->TextHeight(Text.empty() ? AnsiString("0") : Text);
  const bool Side = FCaptionPos == cpLeft || FCaptionPos == cpRight;
  HDC DC = C->Handle();
  auto Vertical = [&](const TRect& R, bool Clockwise, bool Opaque) {
    // The background is filled beforehand and the text drawn in black on a copy of the font, so
    // the panel's own font keeps its colour.
    if (Opaque) xp::FillSolid(DC, R, clWhite);
    TXPDrawCaptionFlags Flags{dcfVertical, dcfNoPrefix};
    if (Clockwise) Flags.Include(dcfVertClockwise);
    TFont F;
    F.Assign(Font());
    if (Opaque) F.SetColor(clBlack);
    DrawCaptionDC(DC, R, Utf8ToWide(Text), &F, F.Color(), taLeftJustify, tlTop, Flags, epNone);
  };
  if (!Side) {
    const bool Top = FCaptionPos == cpTop;
    if (FShowTab) {
      TCustomImageList* L = TabImages(false);
      const Integer Y = Top ? 2 : 0;
      // Along the edge the tab is made of an end at 2 to 9, white to 13, the text, 4 more white
      // pixels and the other end. Example: a text 50 wide lies at 13 to 63, and the second end at
      // 67 to 74.
      L->Draw(C, 2, Y, Top ? 0 : 2);
      L->Draw(C, W + 17, Y, Top ? 1 : 3);
      C->Brush()->SetColor(clWhite);
      const Integer Y0 = Top ? 3 : 0, Y1 = Top ? CH : CH - 3;
      C->FillRect({9, Y0, 13, Y1});
      C->FillRect({W + 13, Y0, W + 17, Y1});
      C->Pen()->SetColor(clBlack);
      const Integer LineY = Top ? 2 : CH - 3;
      C->MoveTo(9, LineY);
      C->LineTo(W + 17, LineY);
      C->Font()->SetColor(clBlack);
      // The two white strips leave out the text's own stretch; opaque text fills that gap with the
      // white of the brush.
      SetBkMode(DC, OPAQUE);
      C->TextOut(13, Top ? 3 : 0, Text);
    } else {
      SetBkMode(DC, TRANSPARENT);
      C->TextOut(2, Top ? 1 : 0, Text);
    }
  } else {
    const bool Right = FCaptionPos == cpRight;
    if (FShowTab) {
      TCustomImageList* L = TabImages(true);
      const Integer X = Right ? 0 : CW - 14;
      L->Draw(C, X, 2, Right ? 0 : 2);
      L->Draw(C, X, W + 17, Right ? 1 : 3);
      C->Brush()->SetColor(clWhite);
      const Integer X0 = Right ? 0 : CW - 14, X1 = Right ? CW - 3 : CW;
      C->FillRect({X0, 9, X1, 14});
      C->FillRect({X0, W + 13, X1, W + 17});
      C->Pen()->SetColor(clBlack);
      const Integer LineX = Right ? CW - 2 : CW - 15;
      C->MoveTo(LineX, 9);
      C->LineTo(LineX, W + 17);
      // The reference point of text turned a quarter: its top-right corner clockwise, its
      // bottom-left one the other way.
      if (Right) Vertical({CW - 3 - TH, 13, CW - 3, 13 + W}, true, true);
      else Vertical({CW - 14, 13, CW - 14 + TH, W + 13}, false, true);
    } else {
      if (Right) Vertical({CW - TH, 2, CW, 2 + W}, true, false);
      else Vertical({-2, 4, -2 + TH, W + 4}, false, false);
    }
  }
  // The brush may still be white from the tab, and the rest has to be filled in the panel's
  // colour.
  C->Brush()->SetColor(Color());
  const Integer E = FShowTab ? W + 22 : W;
  if (FDrawLines) {
    C->Pen()->SetColor(TColor(0xA0A0A0));
    for (Integer Offset : {5, 7, 9, 11}) {
      switch (FCaptionPos) {
        case cpTop: C->MoveTo(E + 11, Offset), C->LineTo(CW - 3, Offset); break;
        case cpBottom: C->MoveTo(E + 11, CH - 1 - Offset), C->LineTo(CW - 3, CH - 1 - Offset); break;
        case cpLeft: C->MoveTo(Offset, E + 11), C->LineTo(Offset, CH - 3); break;
        case cpRight: C->MoveTo(CW - 1 - Offset, E + 11), C->LineTo(CW - 1 - Offset, CH - 3); break;
      }
    }
  } else {
    // Starts right behind the caption: for a text 50 wide E is 72 with a tab, so the fill begins
    // at 2 + 72 = 74, where the tab ends. Without a tab it begins at 52.
    TRect Rest{2, 2, CW, CH};
    if (Side) Rest.Top += E;
    else Rest.Left += E;
    C->FillRect(Rest);
  }
}

bool TXPPanel::IsPointOnCaptionText(Integer X, Integer Y) {
  const Integer W = CaptionWidth();
  const TRect C = ClientRect();
  const Integer CW = C.Width(), CH = C.Height();
  if (!FShowTab) {
    // Without a tab the hit area is a strip as long as the text, starting at 2: for a text 50
    // wide, positions 2 to 51 along the edge.
    TRect R{2, 2, CW, CH};
    if (FCaptionPos == cpTop || FCaptionPos == cpBottom) R.Right = std::min(R.Right, 2 + W);
    else R.Bottom = std::min(R.Bottom, 2 + W);
    return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
  }
  // The corners repeat the tab as Paint draws it, so a change of its measures has to be made in
  // both places. Example: for a text 50 wide at the top, the shape runs from 2 to 74 at the bottom
  // and from 9 to 67 at the top; a point at 3, 3 is beside the slanted end and does not count.
  TPoint P[4];
  switch (FCaptionPos) {
    case cpTop: P[0] = {2, CH}, P[1] = {9, 2}, P[2] = {W + 17, 2}, P[3] = {W + 24, CH}; break;
    case cpLeft: P[0] = {CW, 2}, P[1] = {CW - 14, 9}, P[2] = {CW - 14, W + 17}, P[3] = {CW, W + 24}; break;
    case cpRight: P[0] = {0, 2}, P[1] = {14, 9}, P[2] = {14, W + 17}, P[3] = {0, W + 24}; break;
    case cpBottom: P[0] = {2, 0}, P[1] = {9, CH - 3}, P[2] = {W + 17, CH - 3}, P[3] = {W + 24, 0}; break;
  }
  HRGN Rgn = CreatePolygonRgn(P, 4, ALTERNATE);
  const bool In = PtInRegion(Rgn, X, Y);
  // The region is a GDI object made anew for each call; left undeleted, it would use up the
  // process's handles.
  DeleteObject(Rgn);
  return In;
}

// Makes these classes known by name so that forms can create them. The arrow buttons are missing
// because the scroll box makes its own.
void Initialize_XPButton() {
  RegisterClasses({TXPButton::StaticClass(), TXPButtonEx::StaticClass(), TXPGraphicButton::StaticClass(),
                   TXPScrollBox::StaticClass(), TXPPanel::StaticClass()});
}

}  // namespace qw

/*
 * Push buttons, picture buttons, check boxes and radio buttons that follow mouse and keyboard
 * themselves and paint in a classic or themed look. Messages reach a common base, which keeps the
 * pressed, tracking and hover flags and repaints on a change; painting turns those flags into a
 * theme state number or into frame flags. FSuppressClick is shared by the focus, key and mouse
 * handlers: it is set while a click moves the focus or while Space holds the button down. Picture
 * strips of the theme states are shared by all controls, built on first use and freed by the
 * finalizer.
 */
#include "controls/PushButtons.h"

#include <array>

#include "base/ClassRegistry.h"
#include "base/Published.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "platform/Window.h"
#include "controls/AlphaImage.h"
#include "controls/Startup.h"
#include "controls/StrUtils.h"
#include "ui/Buttons.h"
#include "ui/Forms.h"
#include "runtime/Windows.h"

namespace qw {

namespace {

// What a standard kind presets. SetKind copies a row onto the button, and Kind later compares the
// button with the same row to see whether it still fits.
struct TKind {
  const char* Caption;
  TModalResult Result;
  bool Default, Cancel;
};
// Indexed directly by TBitBtnKind, so the rows must keep the order of the enumeration, and a new
// kind needs its row at the matching place.
constexpr TKind cKinds[] = {
    {"", mrNone, false, false},          {"OK", mrOk, true, false},        {"Cancel", mrCancel, false, true},
    {"&Help", mrNone, false, false},     {"&Yes", mrYes, true, false},     {"&No", mrNo, false, true},
    {"&Close", mrNone, false, false},    {"Abort", mrAbort, false, false}, {"&Retry", mrRetry, false, false},
    {"&Ignore", mrIgnore, false, false}, {"&All", mrAll, false, false}};

/// The glyph of a standard kind: its picture and a grey copy beside it (normal and disabled).
TBitmap* KindGlyph(TBitBtnKind Kind) {
  // One slot for each kind up to bkAll, filled when the kind is first asked for. The cache owns
  // the bitmaps; callers only borrow the pointer.
  static std::array<std::unique_ptr<TBitmap>, bkAll + 1> Cache;
  auto& G = Cache[size_t(Kind)];
  if (!G) {
    TBitmap* Up = BitBtnGlyph(Kind);
    const Integer W = Up->Width(), H = Up->Height();
    G = std::make_unique<TBitmap>();
    // The strip is twice as wide as the picture: an 18 by 18 picture gives 36 by 18, and its pixel
    // (5, 3) appears in grey at (23, 3).
    G->SetSize(2 * W, H);
    G->Canvas()->Draw(0, 0, Up);
    // The bottom left pixel gives the transparent colour. It is copied ungreyed, because
    // RebuildImageList masks every cell with one key; a greyed background would no longer match it
    // and would show as a solid block in the disabled cell.
    const TColor Key = Up->Canvas()->Pixels(0, H - 1);
    for (Integer Y = 0; Y < H; ++Y)
      for (Integer X = 0; X < W; ++X) {
        TColor C = Up->Canvas()->Pixels(X, Y);
        G->Canvas()->SetPixels(W + X, Y, C == Key ? C : ColorToGrey(C));
      }
  }
  return G.get();
}

/// The caption's flags common to the buttons.
TXPDrawCaptionFlags CaptionFlags(bool WordWrap, bool Smooth) {
  TXPDrawCaptionFlags F;
  if (WordWrap) F.Include(dcfMultiline);
  if (Smooth) F.Include(dcfSmoothText);
  return F;
}

}  // namespace

// Each Message entry ties a message number to a handler below. A handler passes the message on
// with InheritedMessage and names its own class, so that the search goes on above that class and
// does not come back to the same handler.
QW_PUBLISHED(TWinXPCustomButtonControl, "WinXPButtons",
             Property("WordWrap", &TWinXPCustomButtonControl::WordWrap, &TWinXPCustomButtonControl::SetWordWrap)
                 .Default(false)
                 .Unpublished(),
             Message(WM_LBUTTONDOWN, &TWinXPCustomButtonControl::WMLButtonDown),
             Message(WM_LBUTTONDBLCLK, &TWinXPCustomButtonControl::WMLButtonDblClk),
             Message(WM_MOUSEMOVE, &TWinXPCustomButtonControl::WMMouseMove),
             Message(WM_LBUTTONUP, &TWinXPCustomButtonControl::WMLButtonUp),
             Message(WM_KEYDOWN, &TWinXPCustomButtonControl::WMKeyDown),
             Message(WM_KEYUP, &TWinXPCustomButtonControl::WMKeyUp),
             Message(WM_SETFOCUS, &TWinXPCustomButtonControl::WMSetFocus),
             Message(WM_KILLFOCUS, &TWinXPCustomButtonControl::WMKillFocus),
             Message(CM_ENABLEDCHANGED, &TWinXPCustomButtonControl::CMEnabledChanged),
             Message(CM_TEXTCHANGED, &TWinXPCustomButtonControl::CMTextChanged),
             Message(CM_MOUSEENTER, &TWinXPCustomButtonControl::CMMouseEnter),
             Message(CM_MOUSELEAVE, &TWinXPCustomButtonControl::CMMouseLeave))

QW_PUBLISHED(
    TWinXPCustomButton, "WinXPButtons",
    Property("Cancel", &TWinXPCustomButton::Cancel, &TWinXPCustomButton::SetCancel).Default(false).Unpublished(),
    Property("Default", &TWinXPCustomButton::Default, &TWinXPCustomButton::SetDefault).Default(false).Unpublished(),
    Property("ModalResult", &TWinXPCustomButton::ModalResult, &TWinXPCustomButton::SetModalResult)
        .Default(0)
        .Unpublished(),
    Property("Style", &TWinXPCustomButton::Style, &TWinXPCustomButton::SetStyle).Default(xpbsWindows).Unpublished(),
    Property("FrameColor", &TWinXPCustomButton::FrameColor, &TWinXPCustomButton::SetFrameColor)
        .As(TypeInfoTColor())
        .Default(clWindowFrame)
        .Unpublished(),
    Property("HotColor", &TWinXPCustomButton::HotColor, &TWinXPCustomButton::SetHotColor)
        .As(TypeInfoTColor())
        .Default(0xD2BDB6)
        .Unpublished(),
    Property("HotFrameColor", &TWinXPCustomButton::HotFrameColor, &TWinXPCustomButton::SetHotFrameColor)
        .As(TypeInfoTColor())
        .Default(0x6A240A)
        .Unpublished(),
    Property("PressedColor", &TWinXPCustomButton::PressedColor, &TWinXPCustomButton::SetPressedColor)
        .As(TypeInfoTColor())
        .Default(0xB59285)
        .Unpublished(),
    // A second name for WordWrap that older forms hold: read, never written.
    Property("MultilineCaption", &TWinXPCustomButton::WordWrap, &TWinXPCustomButton::SetWordWrap)
        .Stored(false)
        .Unpublished(),
    Message(CM_FOCUSCHANGED, &TWinXPCustomButton::CMFocusChanged),
    Message(CM_DIALOGKEY, &TWinXPCustomButton::CMDialogKey), Message(CM_DIALOGCHAR, &TWinXPCustomButton::CMDialogChar))

#define QW_XP_BUTTON_PROPS                                                                                         \
  Property("Action"), Property("Align"), Property("Anchors"), Property("Caption"), Property("Constraints"),        \
      Property("DragCursor"), Property("DragMode"), Property("Enabled"), Property("Font"), Property("ParentFont"), \
      Property("ParentShowHint"), Property("PopupMenu"), Property("ShowHint"), Property("SmoothDraw"),             \
      Property("TabOrder"), Property("TabStop").Default(true), Property("Visible"), Property("WordWrap")
#define QW_XP_BUTTON_EVENTS                                                                                         \
  Event("OnClick"), Event("OnContextPopup"), Event("OnDragDrop"), Event("OnDragOver"), Event("OnEndDrag"),          \
      Event("OnEnter"), Event("OnExit"), Event("OnKeyDown"), Event("OnKeyPress"), Event("OnKeyUp"),                 \
      Event("OnMouseEnter"), Event("OnMouseLeave"), Event("OnMouseDown"), Event("OnMouseMove"), Event("OnMouseUp"), \
      Event("OnStartDrag")
#define QW_XP_BUTTON_COLORS                                                                                      \
  Property("Color").Default(clBtnFace), Property("FrameColor"), Property("HotColor"), Property("HotFrameColor"), \
      Property("PressedColor")

QW_PUBLISHED(TWinXPButton, "WinXPButtons", QW_XP_BUTTON_PROPS, Property("Cancel"), Property("Default"),
             Property("ModalResult"), Property("MultilineCaption"), Property("Style"), QW_XP_BUTTON_COLORS,
             QW_XP_BUTTON_EVENTS)

QW_PUBLISHED(
    TXPCustomBitBtn, "WinXPButtons",
    Property("Glyph", &TXPCustomBitBtn::Glyph, &TXPCustomBitBtn::SetGlyph).Unpublished(),
    Property("Kind", &TXPCustomBitBtn::Kind, &TXPCustomBitBtn::SetKind).Default(bkCustom).Unpublished(),
    Property("Layout", &TXPCustomBitBtn::Layout, &TXPCustomBitBtn::SetLayout).Default(blGlyphLeft).Unpublished(),
    Property("Margin", &TXPCustomBitBtn::Margin, &TXPCustomBitBtn::SetMargin).Default(-1).Unpublished(),
    Property("NumGlyphs", &TXPCustomBitBtn::NumGlyphs, &TXPCustomBitBtn::SetNumGlyphs).Default(1).Unpublished(),
    Property("Spacing", &TXPCustomBitBtn::Spacing, &TXPCustomBitBtn::SetSpacing).Default(4).Unpublished())

QW_PUBLISHED(TXPBitBtn, "WinXPButtons", QW_XP_BUTTON_PROPS, Property("Cancel").Stored(&TXPCustomBitBtn::IsCustom),
             Property("Default").Stored(&TXPCustomBitBtn::IsCustom),
             Property("Glyph").Stored(&TXPCustomBitBtn::IsCustom), Property("Kind"), Property("Layout"),
             Property("Margin"), Property("ModalResult").Stored(&TXPCustomBitBtn::IsCustom),
             Property("MultilineCaption"), Property("NumGlyphs"), Property("Spacing"), Property("Style"),
             QW_XP_BUTTON_COLORS, QW_XP_BUTTON_EVENTS)

QW_PUBLISHED(TXPCheckControl, "WinXPButtons",
             Property("Alignment", &TXPCheckControl::Alignment, &TXPCheckControl::SetAlignment)
                 .Default(lrRightJustify)
                 .Unpublished(),
             Property("DrawFocusRect", &TXPCheckControl::DrawFocusRect, &TXPCheckControl::SetDrawFocusRect)
                 .Default(true)
                 .Unpublished(),
             Message(CM_FONTCHANGED, &TXPCheckControl::CMFontChanged),
             Message(CM_DIALOGCHAR, &TXPCheckControl::CMDialogChar))

QW_PUBLISHED(TXPCheckBox, "WinXPButtons",
             Property("AllowGrayed", &TXPCheckBox::AllowGrayed, &TXPCheckBox::SetAllowGrayed).Default(false),
             Property("Checked", &TXPCheckBox::GetChecked, &TXPCheckBox::SetChecked).Stored(false),
             Property("State", &TXPCheckBox::State, &TXPCheckBox::SetState).Default(cbUnchecked), QW_XP_BUTTON_PROPS,
             Property("Alignment"), Property("Color").Stored(false), Property("DrawFocusRect"),
             Property("ParentColor").Stored(false), QW_XP_BUTTON_EVENTS, Event("OnDblClick"))

QW_PUBLISHED(TXPRadioButton, "WinXPButtons",
             Property("Checked", &TXPRadioButton::GetChecked, &TXPRadioButton::SetChecked).Default(false),
             Property("GroupIndex", &TXPRadioButton::GroupIndex, &TXPRadioButton::SetGroupIndex).Default(0),
             QW_XP_BUTTON_PROPS, Property("Alignment"), Property("Color").Stored(false), Property("DrawFocusRect"),
             Property("ParentColor").Stored(false), QW_XP_BUTTON_EVENTS, Event("OnDblClick"),
             Message(WM_LBUTTONDOWN, &TXPRadioButton::WMLButtonDown))

// ---- TWinXPCustomButtonControl

namespace {

// Filled together and reset together: LoadThemeImages tests only the push button strip to decide
// whether all three exist.
std::unique_ptr<TAlphaImage> GPushButtonImage, GCheckBoxImage, GRadioButtonImage;

/// A strip of the theme's button states First to First + Count - 1, one cell each.
std::unique_ptr<TAlphaImage> ThemeStrip(Integer Width, Integer Height, Integer First, Integer Count) {
  return std::unique_ptr<TAlphaImage>(TAlphaImage::CreateStrip(
      Width, Height, Count,
      [First](HDC DC, const TRect& Cell, Integer I) { xp::DrawThemeButton(DC, Cell, First + I); }));
}

}  // namespace

void WinXPButtons::LoadThemeImages() {
  if (GPushButtonImage) return;
  // The counts follow the state numbers that GetControlState works out: five for push buttons,
  // three groups of four looks for check boxes, two groups of four for radio buttons. Cell 6 of
  // the check box strip, for example, is checked and pressed (4 + 2).
  GPushButtonImage = ThemeStrip(20, 23, tbPushButtonNormal, 5);
  GCheckBoxImage = ThemeStrip(13, 13, tbCheckBoxUncheckedNormal, 12);
  GRadioButtonImage = ThemeStrip(13, 13, tbRadioButtonUncheckedNormal, 8);
}

// The strip stays owned here. Loading on demand lets a caller ask before any button exists; a call
// after the finalizer builds the strips again.
TAlphaImage* GetPushButtonAlphaImage() {
  WinXPButtons::LoadThemeImages();
  return GPushButtonImage.get();
}
TAlphaImage* GetCheckBoxAlphaImage() {
  WinXPButtons::LoadThemeImages();
  return GCheckBoxImage.get();
}
TAlphaImage* GetRadioButtonAlphaImage() {
  WinXPButtons::LoadThemeImages();
  return GRadioButtonImage.get();
}

TWinXPCustomButtonControl::TWinXPCustomButtonControl(TComponent* AOwner) : TXPCustomControl(AOwner) {
  WinXPButtons::LoadThemeImages();
  SetDoubleBuffered(true);
  SetTabStop(true);
}

void TWinXPCustomButtonControl::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  Invalidate();
}

// Where a released Space ends up. It is kept apart from Click so that a control can answer the key
// differently, as the radio button does.
void TWinXPCustomButtonControl::CompulsoryClick() { Click(); }

// Tracking marks a press held by the mouse, as against one held by Space. While it lasts,
// WMKeyDown leaves the pressed state alone.
void TWinXPCustomButtonControl::ButtonMouseDown(Integer, Integer) {
  FMouseTracking = true;
  SetPressed(true);
}

// During a mouse press the button looks pressed only while the pointer is over it. On a 75 by 25
// button, dragging to (80, 10) releases the look and coming back restores it.
void TWinXPCustomButtonControl::ButtonMouseMove(Integer X, Integer Y) {
  if (FMouseTracking) SetPressed(ClientRect().Contains(TPoint(X, Y)));
}

void TWinXPCustomButtonControl::ButtonMouseUp(Integer, Integer) {
  FMouseTracking = false;
  SetPressed(false);
}

// The early return keeps a drag inside the button from repainting it on each mouse move.
void TWinXPCustomButtonControl::SetPressed(bool Value) {
  if (FPressed == Value) return;
  FPressed = Value;
  Invalidate();
}

// True during a press by mouse or Space, while a click is moving the focus, and while the form
// loads. TXPCheckBox::SetState asks this before it raises a click of its own.
bool TWinXPCustomButtonControl::IsBusy() const {
  return FMouseTracking || FSuppressClick || ComponentState().Contains(csLoading);
}

Integer TWinXPCustomButtonControl::CurrentControlState() {
  return GetControlState(Enabled(), FPressed, FMouseInControl);
}

void TWinXPCustomButtonControl::WndProc(TMessage& Message) {
  // This runs before the message handlers. At design time the click passes straight on without
  // moving the focus.
  if ((Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) && !ComponentState().Contains(csDesigning) &&
      !Focused()) {
    // A click first focuses the button; when the focus cannot move here the click is lost.
    FSuppressClick = true;
    {
      // The flag must be down again before the message is dispatched below, since WMLButtonDown
      // ignores a press while it is set. While it is up, handlers that run inside SetFocus, such
      // as TXPRadioButton::DoEnter, can tell that a mouse click brought the focus.
      TScopeExit Clear([&] { FSuppressClick = false; });
      if (CanFocus()) SetFocus();
    }
    if (!Focused()) return;
  }
  TXPCustomControl::WndProc(Message);
}

void TWinXPCustomButtonControl::WMLButtonDown(TMessage& Message) {
  if (!FSuppressClick) ButtonMouseDown(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  InheritedMessage(TWinXPCustomButtonControl::StaticClass(), &Message);
}

void TWinXPCustomButtonControl::WMLButtonDblClk(TMessage& Message) {
  // Windows sends a double click message in place of the second button down. Replaying it as up
  // and down starts a new press, so the second of two quick clicks presses the button too.
  Perform(WM_LBUTTONUP, Message.WParam, Message.LParam);
  Perform(WM_LBUTTONDOWN, Message.WParam, Message.LParam);
  InheritedMessage(TWinXPCustomButtonControl::StaticClass(), &Message);
}

void TWinXPCustomButtonControl::WMMouseMove(TMessage& Message) {
  ButtonMouseMove(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  InheritedMessage(TWinXPCustomButtonControl::StaticClass(), &Message);
}

void TWinXPCustomButtonControl::WMLButtonUp(TMessage& Message) {
  // Tracking and the pressed state end before the inherited handler runs, so code called from
  // there already finds the button released.
  if (!FSuppressClick) ButtonMouseUp(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  InheritedMessage(TWinXPCustomButtonControl::StaticClass(), &Message);
}

void TWinXPCustomButtonControl::WMKeyDown(TMessage& Message) {
  // Space starts a press, and any other key pressed meanwhile cancels it: after Space down, Tab
  // down, Space up there is no click. Keys do not disturb a press held by the mouse.
  if (!FMouseTracking) {
    SetPressed(Message.WParam == VK_SPACE);
    FSuppressClick = FPressed;
  }
  InheritedMessage(TWinXPCustomButtonControl::StaticClass(), &Message);
}

void TWinXPCustomButtonControl::WMKeyUp(TMessage& Message) {
  // Decided before SetPressed clears the flag it depends on. The click itself comes last, when the
  // button is released and FSuppressClick is down.
  const bool Click = !FMouseTracking && FPressed;
  SetPressed(false);
  FSuppressClick = false;
  InheritedMessage(TWinXPCustomButtonControl::StaticClass(), &Message);
  if (Click) CompulsoryClick();
}

void TWinXPCustomButtonControl::WMSetFocus(TMessage& Message) {
  // The focus rectangle depends on Focused, so the repaint is asked for after the inherited
  // handling.
  InheritedMessage(TWinXPCustomButtonControl::StaticClass(), &Message);
  Invalidate();
}

void TWinXPCustomButtonControl::WMKillFocus(TMessage& Message) {
  InheritedMessage(TWinXPCustomButtonControl::StaticClass(), &Message);
  // A press held by Space ends without a click.
  if (!FMouseTracking) FSuppressClick = false;
  // With FPressed cleared, a Space released later no longer counts as a click in WMKeyUp.
  SetPressed(false);
  Invalidate();
}

void TWinXPCustomButtonControl::CMEnabledChanged(TMessage& Message) {
  InheritedMessage(TWinXPCustomButtonControl::StaticClass(), &Message);
  Invalidate();
}

void TWinXPCustomButtonControl::CMTextChanged(TMessage& Message) {
  InheritedMessage(TWinXPCustomButtonControl::StaticClass(), &Message);
  Invalidate();
}

// The hover flag selects the hot look of the themed face and of the flat style. The classic face
// ignores it but is repainted all the same.
void TWinXPCustomButtonControl::CMMouseEnter(TMessage& Message) {
  InheritedMessage(TWinXPCustomButtonControl::StaticClass(), &Message);
  FMouseInControl = true;
  Invalidate();
}

void TWinXPCustomButtonControl::CMMouseLeave(TMessage& Message) {
  InheritedMessage(TWinXPCustomButtonControl::StaticClass(), &Message);
  FMouseInControl = false;
  Invalidate();
}

// ---- TWinXPCustomButton

TWinXPCustomButton::TWinXPCustomButton(TComponent* AOwner) : TWinXPCustomButtonControl(AOwner) {
  // A colour of its own, not the parent's. It fills the resting button in the flat style and
  // equals the default declared for the published Color property.
  SetColor(clBtnFace);
  SetParentColor(false);
  SetBounds(Left(), Top(), 75, 25);
}

// The form is told of a focus change that did not happen, with its present active control, so that
// buttons receiving the notice work out again which one shows as default. Without a window handle
// nothing is sent; CreateWnd takes FDefault over later.
void TWinXPCustomButton::SetDefault(bool Value) {
  FDefault = Value;
  if (HandleAllocated()) {
    if (TCustomForm* Form = GetParentForm(this)) Form->Perform(CM_FOCUSCHANGED, 0, LPARAM(Form->ActiveControl()));
  }
}

void TWinXPCustomButton::SetStyle(TXPButtonStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Invalidate();
}

// Shared by the colour setters: Field refers to the member to change, and an equal value causes no
// repaint.
void TWinXPCustomButton::Changed(TColor& Field, TColor Value) {
  if (Field == Value) return;
  Field = Value;
  Invalidate();
}

void TWinXPCustomButton::SetHotColor(TColor Value) { Changed(FHotColor, Value); }
void TWinXPCustomButton::SetPressedColor(TColor Value) { Changed(FPressedColor, Value); }
void TWinXPCustomButton::SetHotFrameColor(TColor Value) { Changed(FHotFrameColor, Value); }
void TWinXPCustomButton::SetFrameColor(TColor Value) { Changed(FFrameColor, Value); }

// The order of the tests is the precedence: a disabled button looks disabled even if pressed, and
// pressed wins over hot. The default look appears only on a button at rest.
Integer TWinXPCustomButton::GetControlState(bool AEnabled, bool APressed, bool AHot) {
  if (!AEnabled) return tbPushButtonDisabled;
  if (APressed) return tbPushButtonPressed;
  if (AHot) return tbPushButtonHot;
  return FShowsDefault ? tbPushButtonDefaulted : tbPushButtonNormal;
}

void TWinXPCustomButton::CreateWnd() {
  TWinXPCustomButtonControl::CreateWnd();
  // SetDefault sends no notice while there is no window, so the shown state starts from the
  // property here.
  FShowsDefault = FDefault;
}

void TWinXPCustomButton::CMFocusChanged(TMessage& Message) {
  // LParam holds the control that now has the focus, or null. A focused button of this family
  // shows as default itself; for any other control the button with Default set does. If OK is the
  // default, moving to Cancel takes the look away from OK, and moving on to an edit field gives it
  // back.
  auto* Sender = reinterpret_cast<TWinControl*>(Message.LParam);
  FShowsDefault = Sender && Sender->Is<TWinXPCustomButton>() ? Sender == this : FDefault;
  Invalidate();
  InheritedMessage(TWinXPCustomButton::StaticClass(), &Message);
}

void TWinXPCustomButton::CMDialogKey(TMessage& Message) {
  // Enter goes to the button that shows as default at the moment, which may not be the one with
  // Default set. Escape goes by FCancel, wherever the focus is.
  if (Enabled() && ((Message.WParam == VK_RETURN && FShowsDefault) || (Message.WParam == VK_ESCAPE && FCancel))) {
    Click();
    Message.Result = 1;
    return;
  }
  InheritedMessage(TWinXPCustomButton::StaticClass(), &Message);
}

void TWinXPCustomButton::CMDialogChar(TMessage& Message) {
  const WideChar Key = WideChar(Message.WParam);
  if (Enabled() && (IsAccel(Key, Caption()) || (Key == VK_RETURN && FShowsDefault) || (Key == VK_ESCAPE && FCancel))) {
    // The focus moves first, and the click follows only if it arrived. If another control keeps
    // the focus, nothing is clicked, yet the key still counts as handled.
    if (CanFocus()) SetFocus();
    if (Focused()) Click();
    Message.Result = 1;
    return;
  }
  InheritedMessage(TWinXPCustomButton::StaticClass(), &Message);
}

void TWinXPCustomButton::Click() {
  // The form's modal result is set before the inherited click, so code run from there finds it in
  // place and can still change it. A disabled button leaves the form's result alone.
  if (Enabled())
    if (TCustomForm* Form = GetParentForm(this)) Form->SetModalResult(FModalResult);
  TXPCustomControl::Click();
}

void TWinXPCustomButton::ReDrawCaption(TRect ARect, TColor AFontColor) {
  const WideString Text = Utf8ToWide(Caption());
  if (Text.empty()) return;
  TRect R = ClientRect();
  // The inset keeps the text clear of the frame: a 75 by 25 button leaves 3, 3 to 72, 22. The area
  // is then cut to ARect, which in a picture button is the place laid out for the text.
  R.Inflate(-3, -3);
  R = R.Intersect(ARect);
  if (GetThemeDrawMode() == tdmClassic && FPressed) R.Offset(1, 1);
  TXPDrawCaptionFlags Flags = CaptionFlags(FWordWrap, SmoothDraw());
  if (!Enabled()) Flags.Include(dcfSunkenDisabled);
  DrawCaption(Canvas(), R, Text, Font(), AFontColor, taCenter, tlCenter, Flags, epNone);
}

void TWinXPCustomButton::ReDrawInside(TRect ARect, TColor AFontColor) { ReDrawCaption(ARect, AFontColor); }

// The state comes in as parameters, so a face can be drawn in a state other than the current one;
// the default look is still read from FShowsDefault. The clip region saved at the start must be
// restored at the end, so an early return in between would leave the clipping in force.
void TWinXPCustomButton::DrawButtonFace(TColor AFontColor, TRect ARect, const TRect* AClipRect, bool AEnabled,
                                        bool APressed, bool AHot, bool ADrawInside) {
  HDC DC = Canvas()->Handle();
  HRGN Saved = 0;
  if (AClipRect) ClipRectSave(DC, *AClipRect, Saved, false);
  if (GetThemeDrawMode() == tdmClassic) {
    // DrawFrameControl has no look for a default button, so the dark frame is drawn by hand and
    // the face shrinks by one pixel on each side to fit inside it.
    if (FShowsDefault) {
      FrameRect(DC, ARect, GetSysColorBrush(COLOR_WINDOWFRAME));
      ARect.Inflate(-1, -1);
    }
    // DFCS_ADJUSTRECT makes DrawFrameControl reduce the rectangle to the inside of the edge, and
    // ReDrawInside then works in what is left. The themed branch leaves ARect whole.
    UINT State = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
    if (APressed) State |= DFCS_PUSHED;
    if (!AEnabled) State |= DFCS_INACTIVE;
    DrawFrameControl(DC, ARect, DFC_BUTTON, State);
  } else {
    {
      // The parent's background goes down first, because a themed face need not cover its corners.
      // The inner block ends the saver's life before the face is drawn.
      TDCSaver Saver(DC);
      XPPaintParentBackground(this, DC);
    }
    xp::DrawThemeButton(DC, ARect, GetControlState(AEnabled, APressed, AHot));
  }
  if (ADrawInside) ReDrawInside(ARect, AFontColor);
  if (AClipRect) ClipRegionRestore(DC, Saved);
}

void TWinXPCustomButton::Paint() {
  const TColor FontColor = Enabled() ? Font()->Color() : XPGrayTextColor;
  TRect R = ClientRect();
  if (FStyle == xpbsWindows) {
    DrawButtonFace(FontColor, R, nullptr, Enabled(), FPressed, FMouseInControl, true);
  } else {
    // The same precedence as in GetControlState: disabled, pressed, hot, and otherwise the
    // button's own colours.
    TColor Pen = FFrameColor, Brush = Color();
    if (!Enabled()) Pen = XPShadowColor, Brush = XPLightColor;
    else if (FPressed) Pen = FHotFrameColor, Brush = FPressedColor;
    else if (FMouseInControl) Pen = FHotFrameColor, Brush = FHotColor;
    Canvas()->Pen()->SetColor(Pen);
    Canvas()->Brush()->SetColor(Brush);
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Rectangle(R);
    R.Inflate(-1, -1);
    // A second rectangle one pixel further in makes the default button's frame two pixels thick;
    // the contents then move in by one more pixel.
    if (FShowsDefault) {
      Canvas()->Rectangle(R);
      R.Inflate(-1, -1);
    }
    ReDrawInside(R, FontColor);
  }
  if (Focused()) {
    TRect F = ClientRect();
    // DrawFocusRect works by XOR, so it must come after everything beneath it, and a second call
    // with the same rectangle would wipe it out again.
    F.Inflate(FStyle == xpbsWindows ? -3 : -1, FStyle == xpbsWindows ? -3 : -1);
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Font()->SetColor(clBlack);
    ::qw::DrawFocusRect(Canvas()->Handle(), F);
  }
}

// ---- TXPCustomBitBtn

TXPCustomBitBtn::TXPCustomBitBtn(TComponent* AOwner)
    : TWinXPCustomButton(AOwner),
      FImageList(std::make_unique<TCustomImageList>(nullptr)),
      FGlyph(std::make_unique<TBitmap>()) {
  // The hook is set only now because GlyphChanged uses both the image list and the glyph.
  FGlyph->OnChange = TNotifyEvent(&TXPCustomBitBtn::GlyphChanged, this);
}

// Unhooked first, so that a change reported while the glyph is being destroyed cannot reach a
// half-destroyed button.
TXPCustomBitBtn::~TXPCustomBitBtn() { FGlyph->OnChange = nullptr; }

// The glyph object itself stays the same. Counting the cells, rebuilding the image list and
// repainting happen in GlyphChanged, through the OnChange hook.
void TXPCustomBitBtn::SetGlyph(TBitmap* Value) { FGlyph->Assign(Value); }

void TXPCustomBitBtn::GlyphChanged(TObject*) {
  const Integer W = FGlyph->Width(), H = FGlyph->Height();
  // The count is derived by taking the cells as square: 32 by 16 gives 2 and 16 by 16 gives 1.
  // With 40 by 16 the width is no multiple of the height, and the earlier count stays. Testing H
  // first avoids a division by zero.
  if (FGlyph->Empty()) FNumGlyphs = 1;
  else if (H > 0 && W % H == 0) FNumGlyphs = W / H;
  RebuildImageList();
  Invalidate();
}

void TXPCustomBitBtn::RebuildImageList() {
  FImageList->Clear();
  // Any rebuild not caused by SetKind marks the picture as the user's own, and Kind then reports
  // bkCustom.
  FModifiedGlyph = !FSettingKind;
  // Whole division: a 50 pixel strip with 3 cells gives cells of 16, and the last 2 pixels are not
  // used. Without a usable cell the list stays empty, and ReDrawInside then draws only the
  // caption.
  const Integer W = FNumGlyphs > 0 ? FGlyph->Width() / FNumGlyphs : 0, H = FGlyph->Height();
  if (W == 0 || H == 0) return;
  FImageList->SetWidth(W);
  FImageList->SetHeight(H);
  const TColor Key = FGlyph->Canvas()->Pixels(0, H - 1);
  TBitmap Cell;
  Cell.SetSize(W, H);
  for (Integer I = 0; I < FNumGlyphs; ++I) {
    Cell.Canvas()->CopyRect({0, 0, W, H}, FGlyph->Canvas(), {I * W, 0, I * W + W, H});
    FImageList->AddMasked(&Cell, Key);
  }
}

void TXPCustomBitBtn::SetLayout(TButtonLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  Invalidate();
}

void TXPCustomBitBtn::SetMargin(Integer Value) {
  // -1 is the lowest value taken; anything below it is ignored and the old margin stays.
  if (Value < -1 || FMargin == Value) return;
  FMargin = Value;
  Invalidate();
}

void TXPCustomBitBtn::SetSpacing(Integer Value) {
  if (FSpacing == Value) return;
  FSpacing = Value;
  Invalidate();
}

// A count set here lasts until the picture changes, when GlyphChanged may derive it anew. To force
// a count, set it after the glyph.
void TXPCustomBitBtn::SetNumGlyphs(Integer Value) {
  if (Value < 1 || FNumGlyphs == Value) return;
  FNumGlyphs = Value;
  RebuildImageList();
  Invalidate();
}

// Reading the kind can change it: once Default, Cancel, ModalResult or the glyph differs from the
// preset, FKind drops to bkCustom and stays there. An OK button given mrYes reads as custom, and
// still does after going back to mrOk. The caption is not compared, so a reworded or translated
// one keeps the kind.
TBitBtnKind TXPCustomBitBtn::Kind() {
  if (FKind != bkCustom) {
    const TKind& K = cKinds[FKind];
    if (Default() != K.Default || Cancel() != K.Cancel || ModalResult() != K.Result || FModifiedGlyph) FKind = bkCustom;
  }
  return FKind;
}

void TXPCustomBitBtn::SetKind(TBitBtnKind Value) {
  if (Value != bkCustom) {
    const TKind& K = cKinds[Value];
    SetDefault(K.Default);
    SetCancel(K.Cancel);
    // While the form loads, a caption that is already there is kept; the standard one only fills
    // an empty caption.
    if (!ComponentState().Contains(csLoading) || Caption().empty()) SetCaption(K.Caption);
    SetModalResult(K.Result);
    // Keeps RebuildImageList from taking the standard picture for one of the user's own. The scope
    // guard lowers the flag even if an assignment below throws.
    FSettingKind = true;
    TScopeExit Clear([&] { FSettingKind = false; });
    FGlyph->Assign(KindGlyph(Value));
    // KindGlyph makes two cells. GlyphChanged finds that by itself only for square ones: a strip
    // of 38 by 16 would keep the earlier count, which this call corrects.
    SetNumGlyphs(2);
    FModifiedGlyph = false;
  }
  FKind = Value;
  Invalidate();
}

void TXPCustomBitBtn::ReDrawInside(TRect ARect, TColor AFontColor) {
  // With an empty list the glyph size is 0 by 0, so the layout has only the caption to place.
  const bool HasGlyph = FImageList->Count() > 0;
  const TPoint GlyphSize = HasGlyph ? TPoint{FImageList->Width(), FImageList->Height()} : TPoint{0, 0};
  TPoint Total, GlyphPos;
  TRect TextBounds;
  CalcButtonLayout(Canvas(), ARect, Font(), Utf8ToWide(Caption()), GlyphSize, FLayout, FMargin, FSpacing, Total,
                   GlyphPos, TextBounds, CaptionFlags(FWordWrap, SmoothDraw()));
  if (HasGlyph) {
    // Cell 0 is the normal picture, 1 the disabled and 2 the pressed one. A pressed button with
    // only two cells keeps showing cell 0.
    Integer Cell = 0;
    if (!Enabled() && FNumGlyphs >= 2) Cell = 1;
    else if (FPressed && FNumGlyphs >= 3) Cell = 2;
    if (GetShiftContentIfPressed() && FPressed) GlyphPos.Offset(1, 1);
    // Without a disabled cell the list draws its own disabled look.
    FImageList->Draw(Canvas(), GlyphPos.X, GlyphPos.Y, Cell, Enabled() || Cell == 1);
  }
  TWinXPCustomButton::ReDrawInside(TextBounds, AFontColor);
}

void TXPCustomBitBtn::Click() {
  // Asks Kind, not FKind, so a help or close button whose preset was altered acts as an ordinary
  // button. The help and close cases return without the base Click, so they set no modal result.
  switch (Kind()) {
    case bkHelp:
      // Climbs from the button through its parents to the nearest help context that is not 0. If
      // none has one, the click does nothing.
      for (TControl* C = this; C; C = C->Parent())
        if (C->HelpContext() != 0) {
          Application->HelpContext(C->HelpContext());
          return;
        }
      return;
    case bkClose:
      if (TCustomForm* Form = GetParentForm(this)) Form->Close();
      return;
    default: TWinXPCustomButton::Click();
  }
}

// ---- TXPCheckControl

TXPCheckControl::TXPCheckControl(TComponent* AOwner) : TWinXPCustomButtonControl(AOwner) {
  SetBounds(Left(), Top(), 113, 17);
}

void TXPCheckControl::SetAlignment(TLeftRight Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

void TXPCheckControl::SetDrawFocusRect(bool Value) {
  if (FDrawFocusRect == Value) return;
  FDrawFocusRect = Value;
  Invalidate();
}

TPoint TXPCheckControl::BoxSize() {
  if (GetThemeDrawMode() == tdmThemed) return xp::ThemePartSize(GetPartId());
  return {13, 13};
}

void TXPCheckControl::CreateHandle() {
  TWinXPCustomButtonControl::CreateHandle();
  // Room for the box and 4 pixels more: a 13 pixel box needs a height of 17, which is also the
  // height set in the constructor. A taller control is left as it is.
  const Integer Min = BoxSize().Y + 4;
  if (Height() < Min) SetHeight(Min);
  // CMFontChanged stops early while there is no window, so the height for the text is worked out
  // here, once the handle exists.
  Perform(CM_FONTCHANGED, 0, 0);
}

void TXPCheckControl::CMFontChanged(TMessage& Message) {
  InheritedMessage(TXPCheckControl::StaticClass(), &Message);
  if (!HandleAllocated()) return;
  Canvas()->SetFont(Font());
  // Measures on the screen's device context with a canvas of its own. The control only grows: text
  // 20 pixels high needs at least 22, and a smaller font later does not shrink it.
  HDC DC = GetDC(0);
  TScopeExit Release([&] { ReleaseDC(0, DC); });
  TCanvas Measure;
  Measure.SetHandle(DC);
  Measure.SetFont(Font());
  const Integer H = Measure.TextHeight(RemoveAccelChars(Caption())) + 2;
  // The canvas lets go of the device context before the guard gives it back to Windows.
  Measure.SetHandle(0);
  if (Height() < H) SetHeight(H);
}

void TXPCheckControl::CMDialogChar(TMessage& Message) {
  if (IsAccel(WideChar(Message.WParam), Caption()) && CanFocus()) {
    SetFocus();
    Toggle();
    Message.Result = 1;
  }
}

void TXPCheckControl::ReDrawCaption(TColor, TColor AFontColor) {
  const TPoint Box = BoxSize();
  const TRect Client = ClientRect();
  TXPDrawCaptionFlags Flags = CaptionFlags(FWordWrap, SmoothDraw());
  if (Focused() && FDrawFocusRect) Flags.Include(dcfFocusRect);
  TPoint Total, GlyphPos;
  TRect TextBounds;
  const bool BoxLeft = FAlignment == lrRightJustify;
  // The box is passed as if it were a glyph, with margin 0 and a gap of 3, so the layout leaves
  // room for it beside the text. Only the text bounds are used; Paint places the box itself.
  CalcButtonLayout(Canvas(), Client, Font(), Utf8ToWide(Caption()), Box, BoxLeft ? blGlyphLeft : blGlyphRight, 0, 3,
                   Total, GlyphPos, TextBounds, CaptionFlags(FWordWrap, SmoothDraw()));
  // With the box on the right the text starts at the left edge: bounds from 20 to 80 become 0 to
  // 60.
  if (!BoxLeft) TextBounds.Offset(-TextBounds.Left, 0);
  TRect Inner = Client;
  Inner.Inflate(-1, -1);
  DrawCaption(Canvas(), TextBounds.Intersect(Inner), Utf8ToWide(Caption()), Font(), AFontColor, taLeftJustify, tlCenter,
              Flags, epNone);
}

void TXPCheckControl::Paint() {
  HDC DC = Canvas()->Handle();
  const Byte Mode = GetThemeDrawMode();
  {
    // The control has no face of its own, so the parent's background is laid down before the box
    // and the caption.
    TDCSaver Saver(DC);
    XPPaintParentBackground(this, DC);
  }
  TColor TextColor = Font()->Color();
  if (!Enabled()) TextColor = Mode == tdmClassic ? clGrayText : XPShadowColor;
  const TRect Client = ClientRect();
  const TPoint Box = BoxSize();
  const bool BoxLeft = Alignment() == lrRightJustify;
  if (Mode == tdmClassic) {
    TPoint G;
    GetCheckBoxGlyphSize(G);
    const Integer X = BoxLeft ? 0 : Client.Width() - G.X - 1;
    // Centres the box in the height: with a height of 17 and a 13 pixel box the top is (17 - 13) /
    // 2 = 2.
    TRect R = Bounds(X, (Client.Height() - G.Y) / 2, G.X, G.Y);
    DrawFrameControl(DC, R, DFC_BUTTON, GetFrameCtrlStateFlags());
  } else {
    const Integer X = BoxLeft ? 0 : Client.Width() - Box.X;
    xp::DrawThemeButton(DC, {X, Client.Top, X + Box.X, Client.Bottom}, CurrentControlState());
  }
  ReDrawCaption(Color(), TextColor);
}

// ---- TXPCheckBox

TXPCheckBox::TXPCheckBox(TComponent* AOwner) : TXPCheckControl(AOwner) {}

Integer TXPCheckBox::GetControlState(bool AEnabled, bool APressed, bool AHot) {
  // The state number is a group of four plus a look within it: normal 0, hot 1, pressed 2,
  // disabled 3. Checked and hot gives 4 + 1 = 5 above the first state, so the theme constants must
  // stay in this order.
  const Integer Look = !AEnabled ? 3 : APressed ? 2 : AHot ? 1 : 0;
  const Integer Group = FState == cbChecked ? 4 : FState == cbGrayed ? 8 : 0;
  return tbCheckBoxUncheckedNormal + Group + Look;
}

UINT TXPCheckBox::GetFrameCtrlStateFlags() {
  UINT F = DFCS_BUTTONCHECK | DFCS_ADJUSTRECT;
  if (FPressed) F |= DFCS_PUSHED;
  // The classic look shows the grayed state as a check mark on an inactive box, so it sets both
  // this flag and the checked one below.
  if (!Enabled() || FState == cbGrayed) F |= DFCS_INACTIVE;
  if (FState != cbUnchecked) F |= DFCS_CHECKED;
  return F;
}

void TXPCheckBox::Toggle() {
  switch (FState) {
    // With AllowGrayed the cycle is unchecked, grayed, checked, unchecked. Without it the box only
    // alternates, but a grayed state set by code still moves on to checked.
    case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TXPCheckBox::SetState(TCheckBoxState Value) {
  if (FState == Value) return;
  FState = Value;
  // A state set by code also raises a click. FInStateClick tells Click that the state has already
  // changed, so that it does not toggle a second time. During a press or while loading no click is
  // raised here.
  if (!IsBusy()) {
    FInStateClick = true;
    TScopeExit Clear([&] { FInStateClick = false; });
    Click();
  }
  Invalidate();
}

void TXPCheckBox::Click() {
  // A user's click toggles, which calls SetState, which may call Click again; this guard ends that
  // inner call, so the inherited click runs once. It also stops a handler that changes the state
  // from starting another round.
  if (FInClick) return;
  FInClick = true;
  TScopeExit Clear([&] { FInClick = false; });
  if (!FInStateClick) Toggle();
  TXPCheckControl::Click();
}

// ---- TXPRadioButton

TXPRadioButton::TXPRadioButton(TComponent* AOwner) : TXPCheckControl(AOwner) { SetTabStop(false); }

// The same four looks as in the check box, counted from the checked or the unchecked base; there
// is no third group.
Integer TXPRadioButton::GetControlState(bool AEnabled, bool APressed, bool AHot) {
  const Integer Look = !AEnabled ? 3 : APressed ? 2 : AHot ? 1 : 0;
  return (FChecked ? tbRadioButtonCheckedNormal : tbRadioButtonUncheckedNormal) + Look;
}

UINT TXPRadioButton::GetFrameCtrlStateFlags() {
  UINT F = DFCS_BUTTONRADIO | DFCS_ADJUSTRECT;
  if (FPressed) F |= DFCS_PUSHED;
  if (!Enabled()) F |= DFCS_INACTIVE;
  if (FChecked) F |= DFCS_CHECKED;
  return F;
}

void TXPRadioButton::UncheckSiblings() {
  TWinControl* P = Parent();
  if (!P) return;
  // Only radio buttons directly on the same parent and with the same GroupIndex are touched.
  // Unchecking raises no click and does not come back here, so there is no recursion.
  for (Integer I = 0; I < P->ControlCount(); ++I)
    if (auto* R = dynamic_cast<TXPRadioButton*>(P->Controls(I)); R && R != this && R->FGroupIndex == FGroupIndex)
      R->SetChecked(false);
}

void TXPRadioButton::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  // The tab stop follows the check, so Tab leads to the checked button of a group and passes by
  // the others.
  SetTabStop(Value);
  Invalidate();
  // Only checking has consequences. If A is checked and B gets checked, A is cleared without a
  // click, the parent receives CM_CHANGED, and B clicks once. While loading all this is left out,
  // and Loaded clears the siblings.
  if (Value && !ComponentState().Contains(csLoading)) {
    UncheckSiblings();
    if (Parent()) Parent()->Perform(CM_CHANGED, 0, LPARAM(this));
    TXPCheckControl::Click();
  }
}

void TXPRadioButton::SetGroupIndex(Integer Value) {
  if (FGroupIndex == Value) return;
  FGroupIndex = Value;
  // A button that changes group arrives unchecked, so the button already checked there keeps its
  // place. While loading, the check read from the form must survive.
  if (!ComponentState().Contains(csLoading)) SetChecked(false);
}

void TXPRadioButton::CompulsoryClick() {
  // Space on an unchecked button checks it (which clicks); a checked one stays as it is.
  if (!FChecked) Toggle();
}

void TXPRadioButton::Loaded() {
  TXPCheckControl::Loaded();
  // If several buttons of a group were stored as checked, the first one to get here stays checked
  // and clears the others.
  if (FChecked) UncheckSiblings();
}

void TXPRadioButton::DoEnter() {
  // Focus that arrives by keyboard toggles the button at once. When a mouse click brings it,
  // FSuppressClick is set and WMLButtonDown does the toggling instead.
  if (!FSuppressClick) Toggle();
  TXPCheckControl::DoEnter();
}

void TXPRadioButton::WMLButtonDown(TMessage& Message) {
  InheritedMessage(TXPRadioButton::StaticClass(), &Message);
  // Toggles on the press, not on the release, after the inherited handler has started the pressed
  // look.
  Toggle();
}

void Initialize_WinXPButtons() {
  // Registers the four concrete classes, not their bases, so that they can be found by name when a
  // form is read.
  RegisterClasses({TWinXPButton::StaticClass(), TXPBitBtn::StaticClass(), TXPCheckBox::StaticClass(),
                   TXPRadioButton::StaticClass()});
}

void Finalize_WinXPButtons() {
  // Frees the strips at a chosen moment, not during the destruction of globals. All three go
  // together, as LoadThemeImages expects.
  GPushButtonImage.reset();
  GCheckBoxImage.reset();
  GRadioButtonImage.reset();
}

}  // namespace qw

// Labels, push buttons, check boxes, radio buttons, group boxes and scroll bars.
#include "ui/StdCtrls.h"

#include <algorithm>

#include "base/ClassRegistry.h"
#include "base/Published.h"
#include "base/Strings.h"
#include "ui/Forms.h"
#include "platform/Gdi.h"
#include "ui/Menus.h"
#include "ui/ControlProps.h"
#include "ui/Startup.h"

namespace qw {

// Draws and runs the simple controls itself on Windows messages, together with the string list
// that reports its own changes through callbacks. The tables below tie property names and messages
// to the methods. Buttons turn mouse and key messages into the shared FDown state and mouse
// capture and end in Pressed(), while the check setters call Click() unless FClicksDisabled is
// set. Scroll bar input goes through DoScroll, which clamps the position, reports it and then
// stores it. Labels and static texts measure their caption in AdjustBounds whenever something that
// affects their size changes, but not while a form is loading.
QW_CLASS_IMPL(TControlStrings, "StdCtrls")
QW_CLASS_IMPL(TButtonActionLink, "StdCtrls")

QW_PUBLISHED(
    TCustomLabel, "StdCtrls",
    Property("Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment).Default(taLeftJustify).Unpublished(),
    Property("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl).Unpublished(),
    Property("Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout).Default(tlTop).Unpublished(),
    Property("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar)
        .Default(true)
        .Unpublished(),
    Property("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent).Default(false).Unpublished(),
    Property("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap).Default(false).Unpublished(),
    Message(CM_TEXTCHANGED, &TCustomLabel::CMTextChanged), Message(CM_FONTCHANGED, &TCustomLabel::CMFontChanged),
    Message(CM_DIALOGCHAR, &TCustomLabel::CMDialogChar))
QW_PUBLISHED(TLabel, "StdCtrls", Property("Align"), Property("Alignment"), Property("AutoSize").Default(true),
             Property("Caption"), Property("Color"), Property("FocusControl"), Property("Layout"),
             Property("ShowAccelChar"), Property("Transparent"), Property("WordWrap"), QW_CONTROL_PROPS,
             Property("ParentColor"), QW_MOUSE_EVENTS)

QW_PUBLISHED(TButtonControl, "StdCtrls",
             Property("WordWrap", &TButtonControl::WordWrap, &TButtonControl::SetWordWrap).Default(false).Unpublished(),
             Message(WM_ERASEBKGND, &TButtonControl::WMEraseBkgnd), Message(WM_KEYDOWN, &TButtonControl::WMKeyDown),
             Message(WM_KEYUP, &TButtonControl::WMKeyUp), Message(WM_LBUTTONDOWN, &TButtonControl::WMLButtonDown),
             Message(WM_LBUTTONDBLCLK, &TButtonControl::WMLButtonDblClk),
             Message(WM_MOUSEMOVE, &TButtonControl::WMMouseMove), Message(WM_LBUTTONUP, &TButtonControl::WMLButtonUp),
             Message(WM_SETFOCUS, &TButtonControl::WMSetFocus), Message(WM_KILLFOCUS, &TButtonControl::WMKillFocus),
             Message(WM_PAINT, &TButtonControl::WMPaint), Message(CM_TEXTCHANGED, &TButtonControl::CMTextChanged),
             Message(CM_ENABLEDCHANGED, &TButtonControl::CMEnabledChanged),
             Message(CM_DIALOGCHAR, &TButtonControl::CMDialogChar))
QW_PUBLISHED(TButton, "StdCtrls", Property("Action"), Property("Align"),
             Property("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(false), Property("Caption"),
             Property("Default", &TButton::Default, &TButton::SetDefault).Default(false),
             Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(0), Property("WordWrap"),
             QW_CONTROL_PROPS, Property("ParentColor").Default(false), QW_TAB_PROPS(true), QW_MOUSE_EVENTS,
             QW_KEY_EVENTS, Message(CM_DIALOGKEY, &TButton::CMDialogKey),
             Message(CM_FOCUSCHANGED, &TButton::CMFocusChanged), Message(WM_GETDLGCODE, &TButton::WMGetDlgCode))
QW_PUBLISHED(TCustomCheckBox, "StdCtrls",
             Property("Alignment", &TCustomCheckBox::Alignment, &TCustomCheckBox::SetAlignment)
                 .Default(lrRightJustify)
                 .Unpublished(),
             Property("AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed)
                 .Default(false)
                 .Unpublished(),
             Property("Checked", &TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked).Default(false).Unpublished(),
             Property("State", &TCustomCheckBox::State, &TCustomCheckBox::SetState).Default(cbUnchecked).Unpublished(),
             Message(WM_GETDLGCODE, &TCustomCheckBox::WMGetDlgCode))
QW_PUBLISHED(TCheckBox, "StdCtrls", Property("Action"), Property("Alignment"), Property("AllowGrayed"),
             Property("Caption"), Property("Checked"), Property("Color"), Property("State"), Property("WordWrap"),
             QW_CONTROL_PROPS, Property("ParentColor"), QW_TAB_PROPS(true), QW_MOUSE_EVENTS, QW_KEY_EVENTS)
QW_PUBLISHED(TRadioButton, "StdCtrls", Property("Action"),
             Property("Alignment", &TRadioButton::Alignment, &TRadioButton::SetAlignment).Default(lrRightJustify),
             Property("Caption"), Property("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked).Default(false),
             Property("Color"), Property("WordWrap"), QW_CONTROL_PROPS, Property("ParentColor"), QW_TAB_PROPS(false),
             QW_MOUSE_EVENTS, QW_KEY_EVENTS, Message(WM_GETDLGCODE, &TRadioButton::WMGetDlgCode),
             Message(WM_SETFOCUS, &TRadioButton::WMSetFocus))
QW_PUBLISHED(TCustomGroupBox, "StdCtrls", Message(CM_TEXTCHANGED, &TCustomGroupBox::CMTextChanged),
             Message(CM_DIALOGCHAR, &TCustomGroupBox::CMDialogChar))
QW_PUBLISHED(TGroupBox, "StdCtrls", Property("Align"), Property("Caption"), Property("Color"), QW_CONTROL_PROPS,
             Property("ParentColor"), QW_TAB_PROPS(false), QW_MOUSE_EVENTS, Event("OnEnter"), Event("OnExit"))
QW_PUBLISHED(TScrollBar, "StdCtrls", Property("Align"),
             Property("Kind", &TScrollBar::Kind, &TScrollBar::SetKind).Default(sbHorizontal),
             Property("LargeChange", &TScrollBar::LargeChange, &TScrollBar::SetLargeChange).Default(1),
             Property("Max", &TScrollBar::Max, &TScrollBar::SetMax).Default(100),
             Property("Min", &TScrollBar::Min, &TScrollBar::SetMin).Default(0),
             Property("PageSize", &TScrollBar::PageSize, &TScrollBar::SetPageSize),
             Property("Position", &TScrollBar::Position, &TScrollBar::SetPosition).Default(0),
             Property("SmallChange", &TScrollBar::SmallChange, &TScrollBar::SetSmallChange).Default(1),
             QW_CONTROL_PROPS, Property("ParentColor"), QW_TAB_PROPS(true), QW_KEY_EVENTS,
             Event("OnChange", &TScrollBar::OnChange), Event("OnScroll", &TScrollBar::OnScroll),
             Event("OnContextPopup"), Event("OnDragDrop"), Event("OnDragOver"), Event("OnEndDrag"),
             Event("OnStartDrag"), Message(WM_PAINT, &TScrollBar::WMPaint),
             Message(WM_ERASEBKGND, &TScrollBar::WMEraseBkgnd), Message(WM_GETDLGCODE, &TScrollBar::WMGetDlgCode),
             Message(WM_KEYDOWN, &TScrollBar::WMKeyDown), Message(WM_LBUTTONDOWN, &TScrollBar::WMLButtonDown),
             Message(WM_MOUSEMOVE, &TScrollBar::WMMouseMove), Message(WM_LBUTTONUP, &TScrollBar::WMLButtonUp))

QW_PUBLISHED(
    TCustomStaticText, "StdCtrls",
    Property("Alignment", &TCustomStaticText::Alignment, &TCustomStaticText::SetAlignment)
        .Default(taLeftJustify)
        .Unpublished(),
    Property("BorderStyle", &TCustomStaticText::BorderStyle, &TCustomStaticText::SetBorderStyle)
        .Default(sbsNone)
        .Unpublished(),
    Property("FocusControl", &TCustomStaticText::FocusControl, &TCustomStaticText::SetFocusControl).Unpublished(),
    Property("ShowAccelChar", &TCustomStaticText::ShowAccelChar, &TCustomStaticText::SetShowAccelChar)
        .Default(true)
        .Unpublished(),
    Message(WM_PAINT, &TCustomStaticText::WMPaint), Message(WM_ERASEBKGND, &TCustomStaticText::WMEraseBkgnd),
    Message(CM_TEXTCHANGED, &TCustomStaticText::CMTextChanged),
    Message(CM_FONTCHANGED, &TCustomStaticText::CMFontChanged),
    Message(CM_DIALOGCHAR, &TCustomStaticText::CMDialogChar))
QW_PUBLISHED(TStaticText, "StdCtrls", Property("Align"), Property("Alignment"), Property("AutoSize").Default(true),
             Property("BorderStyle"), Property("Caption"), Property("Color"), Property("FocusControl"),
             Property("ShowAccelChar"), QW_CONTROL_PROPS, Property("ParentColor"), QW_TAB_PROPS(false),
             QW_MOUSE_EVENTS)

namespace {

/// Selects a control's font into a DC for the scope, with its colour as the text colour.
class TFontScope {
public:
  // The font that was in the DC is kept so the destructor can put it back, which means Font must
  // outlive the scope. Only the font is restored: the text colour and the transparent background
  // mode stay set on the DC afterwards.
  TFontScope(HDC DC, TFont* Font) : FDC(DC), FOld(SelectObject(DC, Font->Handle())) {
    SetTextColor(DC, COLORREF(ColorToRGB(Font->Color())));
    SetBkMode(DC, TRANSPARENT);
  }
  ~TFontScope() { SelectObject(FDC, FOld); }
  // A copy would restore the old font a second time when it ends, possibly into a DC already
  // released.
  TFontScope(const TFontScope&) = delete;
  TFontScope& operator=(const TFontScope&) = delete;

private:
  HDC FDC;
  HGDIOBJ FOld;
};

/// The accelerator of a caption focuses the control it names (a label's or static text's
/// FocusControl): the dialog character is then handled.
void FocusByAccel(TWinControl* Target, const AnsiString& Caption, TMessage& Message) {
  // WParam carries the typed character. When the target is null, the character is not the
  // caption's accelerator or the target cannot take the focus, Message.Result is left untouched,
  // so the character does not count as handled.
  if (Target && IsAccel(WideChar(Message.WParam), Caption) && Target->CanFocus()) {
    Target->SetFocus();
    Message.Result = 1;
  }
}

}  // namespace

// Disabled text is drawn twice to look engraved: first in the highlight colour one pixel right and
// down (a rectangle at 4,4 is drawn at 5,5), then in the shadow colour at its own place. The order
// matters, since the second pass must cover the first. Color is used only for enabled text, and
// the DC keeps the last text colour set.
void DrawControlText(HDC DC, const AnsiString& Text, TRect R, UINT Flags, bool Enabled, TColor Color) {
  if (Enabled) {
    SetTextColor(DC, COLORREF(ColorToRGB(Color)));
    DrawText(DC, Text.c_str(), int(Text.size()), &R, Flags);
    return;
  }
  TRect Shadow = R.Translated(1, 1);
  SetTextColor(DC, COLORREF(ColorToRGB(clBtnHighlight)));
  DrawText(DC, Text.c_str(), int(Text.size()), &Shadow, Flags);
  SetTextColor(DC, COLORREF(ColorToRGB(clBtnShadow)));
  DrawText(DC, Text.c_str(), int(Text.size()), &R, Flags);
}

// ---- TControlStrings

void TControlStrings::Clear() {
  // The list changes first and the callback runs after it, so a handler that reads the list sees
  // the new contents. The other overrides keep the same order, and an unset callback is skipped.
  TStringList::Clear();
  if (OnReset) OnReset();
}

void TControlStrings::Delete(Integer Index) {
  TStringList::Delete(Index);
  // By now the string is gone: Index tells where it was, and in the list that place holds the
  // string that followed it, if there was one.
  if (OnDeleted) OnDeleted(Index);
}

void TControlStrings::Exchange(Integer Index1, Integer Index2) {
  TStringList::Exchange(Index1, Index2);
  // A swap is neither one insertion nor one deletion, so the listener is told to take the whole
  // list again. Sort and Put report themselves the same way.
  if (OnReset) OnReset();
}

void TControlStrings::Sort() {
  TStringList::Sort();
  if (OnReset) OnReset();
}

void TControlStrings::InsertItem(Integer Index, const AnsiString& S, TObject* AObject) {
  TStringList::InsertItem(Index, S, AObject);
  if (OnInserted) OnInserted(Index);
}

void TControlStrings::Put(Integer Index, const AnsiString& S) {
  TStringList::Put(Index, S);
  if (OnReset) OnReset();
}

// ---- TCustomLabel

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  // csOpaque doubles as the store of the Transparent setting: SetTransparent takes it out or puts
  // it back. A new label is therefore opaque.
  FControlStyle += TControlStyle{csOpaque, csReplicatable};
  // The fields are written directly rather than through the setters, so nothing is measured or
  // repainted during construction.
  FWidth = 65;
  FHeight = 17;
  FAutoSize = true;
}

void TCustomLabel::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* Value) { ReplaceReference(FFocusControl, Value); }

void TCustomLabel::SetLayout(TTextLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
  if (FShowAccelChar == Value) return;
  FShowAccelChar = Value;
  Invalidate();
}

void TCustomLabel::SetTransparent(bool Value) {
  if (Transparent() == Value) return;
  if (Value) FControlStyle.Exclude(csOpaque);
  else FControlStyle.Include(csOpaque);
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  // Wrapping changes the measured height, so the bounds are worked out again before the repaint.
  // Alignment and layout only move the text inside the box and need the repaint alone.
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  AdjustBounds();
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  // The focus control is not owned by the label. Dropping the pointer when that control goes away
  // keeps CMDialogChar from focusing a destroyed one.
  if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  // AdjustBounds returns at once while the label is being read, so its size is worked out here,
  // when caption, font and wrapping all have their final values.
  AdjustBounds();
}

void TCustomLabel::DoDrawText(TRect& Rect, UINT Flags) {
  AnsiString Text = Caption();
  // An empty caption, or a lone "&" that DrawText would swallow as a prefix, has nothing to
  // measure. The added space gives an auto-sized label the height of one line instead of letting
  // it collapse.
  if ((Flags & DT_CALCRECT) && (Text.empty() || (FShowAccelChar && Text == "&"))) Text += ' ';
  // Without DT_NOPREFIX DrawText removes each single "&" and underlines the character after it.
  if (!FShowAccelChar) Flags |= DT_NOPREFIX;
  HDC DC = Canvas()->Handle();
  TFontScope F(DC, FFont.get());
  // When measuring, the result comes back through Rect and nothing is drawn. When drawing,
  // DrawControlText works on a copy, so the caller's Rect stays as it was.
  if (Flags & DT_CALCRECT) {
    DrawText(DC, Text.c_str(), int(Text.size()), &Rect, Flags);
    return;
  }
  DrawControlText(DC, Text, Rect, Flags, FEnabled, FFont->Color());
}

void TCustomLabel::Paint() {
  TRect R = ClientRect();
  if (!Transparent()) {
    Canvas()->Brush()->SetColor(FColor);
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->FillRect(R);
  }
  UINT Flags = DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0) |
               (FAlignment == taRightJustify ? DT_RIGHT
                : FAlignment == taCenter     ? DT_CENTER
                                             : DT_LEFT);
  // The text is measured with the same flags it is drawn with, then moved down by the free height.
  // In a label 40 high with text 16 high, tlBottom moves it by 24 and the centred layout by 12.
  // Text taller than the label gives a negative offset and starts above its top edge.
  if (FLayout != tlTop) {
    TRect Calc = R;
    DoDrawText(Calc, Flags | DT_CALCRECT);
    R.Offset(0, FLayout == tlBottom ? FHeight - Calc.Bottom : (FHeight - Calc.Bottom) / 2);
  }
  DoDrawText(R, Flags);
}

void TCustomLabel::AdjustBounds() {
  if (ComponentState().Contains(csReading) || ComponentState().Contains(csLoading) || !FAutoSize) return;
  // Measuring starts from the current client area because word wrapping needs a width to break at:
  // the width acts as the limit and the height grows. Without wrapping the width follows the text.
  TRect R = ClientRect();
  HDC DC = GetDC(0);
  // A label has no window of its own, so the canvas borrows the screen's DC for measuring. The
  // handle is cleared again before ReleaseDC, or the canvas would go on holding a DC that has been
  // given back.
  Canvas()->SetHandle(DC);
  DoDrawText(R, DT_EXPANDTABS | DT_CALCRECT | (FWordWrap ? DT_WORDBREAK : 0));
  Canvas()->SetHandle(0);
  ReleaseDC(0, DC);
  Integer X = FLeft;
  // Right-aligned text keeps its right edge in place. A label at 100 with width 65 whose text now
  // needs 40 moves to 125, so its right edge stays at 165.
  if (FAlignment == taRightJustify) X += FWidth - R.Right;
  SetBounds(X, FTop, R.Right, R.Bottom);
}

void TCustomLabel::CMTextChanged(TMessage&) {
  // The area the old caption covered is marked for repainting before AdjustBounds can shrink or
  // move the label.
  Invalidate();
  AdjustBounds();
}

void TCustomLabel::CMFontChanged(TMessage& Message) {
  InheritedMessage(TCustomLabel::StaticClass(), &Message);
  AdjustBounds();
}

void TCustomLabel::CMDialogChar(TMessage& Message) {
  // With ShowAccelChar off an "&" is plain text and names no accelerator, and a disabled label
  // does not pass the focus on.
  if (FEnabled && FShowAccelChar) FocusByAccel(FFocusControl, Caption(), Message);
}

// ---- TButtonControl

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {
  // This replaces the inherited style set instead of adding to it. csClickEvents is left out, so
  // WMLButtonDblClk raises no DblClick unless a descendant adds that style; ordinary presses go
  // through Pressed().
  FControlStyle = {csSetCaption, csDoubleClicks};
  FClickFocus = true;
  FTabStop = true;
}

void TButtonControl::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  Invalidate();
}

TClass TButtonControl::GetActionLinkClass() const { return TButtonActionLink::StaticClass(); }

bool TButtonActionLink::IsCheckedLinked() {
  auto* A = dynamic_cast<TCustomAction*>(Action());
  auto* Button = dynamic_cast<TButtonControl*>(Client());
  // The link holds only while the button and the action show the same checked state. A button
  // whose state has drifted from its action's is thus left alone by SetChecked below.
  return TControlActionLink::IsCheckedLinked() && A && Button && Button->Checked() == A->Checked();
}

void TButtonActionLink::SetChecked(bool Value) {
  if (!IsCheckedLinked()) return;
  auto* Button = static_cast<TButtonControl*>(Client());
  // A change of the checked state calls Click(), as if the user had pressed the button. The flag
  // lets the action's new state reach the button without that click. The cast above relies on
  // IsCheckedLinked having tested the client's type.
  Button->FClicksDisabled = true;
  Button->SetChecked(Value);
  Button->FClicksDisabled = false;
}

void TButtonControl::ActionChange(TObject* Sender, bool CheckDefaults) {
  TWinControl::ActionChange(Sender, CheckDefaults);
  // With CheckDefaults the action's state is taken over only while the button is still unchecked,
  // so a button that is already checked keeps its own. As in the action link, the change makes no
  // click.
  if (auto* A = dynamic_cast<TCustomAction*>(Sender))
    if (!CheckDefaults || !Checked()) {
      FClicksDisabled = true;
      SetChecked(A->Checked());
      FClicksDisabled = false;
    }
}

// A result of 1 tells Windows that the background is done. WMPaint fills the whole client area
// itself, and erasing here as well would only make the button flicker.
void TButtonControl::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TButtonControl::WMPaint(TMessage& Message) {
  PAINTSTRUCT PS;
  // A non-zero WParam is a DC the sender wants the button painted into. BeginPaint is then
  // skipped, and EndPaint must be skipped by the same test, because the two have to be paired.
  HDC DC = Message.WParam ? HDC(Message.WParam) : BeginPaint(FHandle, &PS);
  TRect R = ClientRect();
  FillRect(DC, R, FBrush->Handle());
  {
    // The inner block ends the font scope before EndPaint, while the DC can still take its old
    // font back.
    TFontScope F(DC, FFont.get());
    PaintButton(DC);
  }
  if (!Message.WParam) EndPaint(FHandle, &PS);
}

void TButtonControl::WMKeyDown(TMessage& Message) {
  if (DoKeyDown(Message)) return;
  // Holding the space bar repeats WM_KEYDOWN; FSpaceDown lets only the first one count.
  if (Message.WParam == VK_SPACE && !FSpaceDown) {
    FSpaceDown = FDown = true;
    Invalidate();
  }
  DefaultHandler(&Message);
}

void TButtonControl::WMKeyUp(TMessage& Message) {
  if (DoKeyUp(Message)) return;
  // The press needs a space bar that went down on this button: if the key went down elsewhere and
  // the focus then moved here, its release does nothing. The flags are cleared before Pressed(),
  // so the code that runs finds the button up.
  if (Message.WParam == VK_SPACE && FSpaceDown) {
    FSpaceDown = FDown = false;
    Invalidate();
    Pressed();
  }
  DefaultHandler(&Message);
}

void TButtonControl::WMLButtonDown(TMessage& Message) {
  TWinControl::WMLButtonDown(Message);
  // The inherited handler can move the focus and run other code, after which the button may have
  // no window left to capture the mouse with.
  if (!FHandle) return;
  SetCapture(FHandle);
  FDown = FMouseInside = true;
  Invalidate();
}

void TButtonControl::WMLButtonDblClk(TMessage& Message) {
  // Windows sends a double click in place of the second button-down message. Treating it as a
  // button-down makes the sequence down, up, double click, up give two presses, so fast clicking
  // loses none.
  TMessage Down = Message;
  Down.Msg = WM_LBUTTONDOWN;
  WMLButtonDown(Down);
  if (FControlStyle.Contains(csClickEvents)) DblClick();
}

void TButtonControl::WMMouseMove(TMessage& Message) {
  TControl::WMMouseMove(Message);
  // Only a press that began on this button is followed. Dragging the mouse off the button lets it
  // up and dragging it back pushes it down again, while the capture lasts.
  if (!FHandle || GetCapture() != FHandle) return;
  bool Inside = ClientRect().Contains(TPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)));
  if (Inside != FDown) {
    FDown = Inside;
    Invalidate();
  }
}

void TButtonControl::WMLButtonUp(TMessage& Message) {
  // The capture is tested before it is released, since afterwards GetCapture no longer names this
  // window. A press needs both the capture and a release inside the client area, so a user can
  // cancel by dragging off the button.
  bool Captured = FHandle && GetCapture() == FHandle;
  bool Inside = ClientRect().Contains(TPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)));
  if (Captured) ReleaseCapture();
  bool WasDown = FDown;
  FDown = false;
  if (WasDown) Invalidate();
  // The press happens before the mouse-up event, as the platform's buttons report it.
  if (Captured && Inside) Pressed();
  TControl::WMLButtonUp(Message);
}

void TButtonControl::WMSetFocus(TMessage& Message) {
  DefaultHandler(&Message);
  Invalidate();
}

void TButtonControl::WMKillFocus(TMessage& Message) {
  DefaultHandler(&Message);
  // Losing the focus in the middle of a press cancels it. With the capture and FSpaceDown gone,
  // the later mouse or key release no longer reaches Pressed().
  if (FDown) {
    FDown = FSpaceDown = false;
    if (FHandle && GetCapture() == FHandle) ReleaseCapture();
  }
  Invalidate();
}

void TButtonControl::CMTextChanged(TMessage&) { Invalidate(); }

void TButtonControl::CMEnabledChanged(TMessage& Message) {
  InheritedMessage(TButtonControl::StaticClass(), &Message);
  Invalidate();
}

void TButtonControl::CMDialogChar(TMessage& Message) {
  if (IsAccel(WideChar(Message.WParam), Caption()) && CanFocus()) {
    SetFocus();
    // The focus change can fail or be redirected by code that runs during it, so the button is
    // pressed only if the focus arrived. The character counts as handled either way.
    if (Focused()) Pressed();
    Message.Result = 1;
  }
}

// ---- TButton

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
  FWidth = 75;
  FHeight = 25;
  // The button keeps the system's face colour instead of following its parent. FColor is written
  // directly here, so the brush is set as well: it is the brush that WMPaint and PaintFace fill
  // with.
  FParentColor = false;
  FColor = clBtnFace;
  FBrush->SetColor(clBtnFace);
}

void TButton::SetDefault(bool Value) {
  FDefault = Value;
  // Once there is a window, the form is sent a focus change with its current active control, so
  // that FActive is decided by the rule in CMFocusChanged: a focused button stays the active one
  // even if another becomes Default. Before that, no focus exists and FActive simply follows the
  // property.
  if (FHandle) {
    if (TCustomForm* Form = GetParentForm(this)) Form->Perform(CM_FOCUSCHANGED, 0, LPARAM(Form->ActiveControl()));
  } else {
    FActive = Value;
  }
}

void TButton::SetButtonStyle(bool ADefault) {
  if (ADefault == FActive) return;
  FActive = ADefault;
  Invalidate();
}

void TButton::Click() {
  // The form gets the modal result before the click event runs, so a handler can still change it,
  // for example back to 0 to keep a dialog open.
  if (TCustomForm* Form = GetParentForm(this)) Form->SetModalResult(FModalResult);
  TButtonControl::Click();
}

void TButton::CMDialogKey(TMessage& Message) {
  // Enter goes by FActive, not FDefault: with the focus on another button, that button is clicked
  // instead of the default one. A held Shift, Ctrl or Alt, or a button that cannot take the focus,
  // leaves the key to the inherited handler.
  if (((Message.WParam == VK_RETURN && FActive) || (Message.WParam == VK_ESCAPE && FCancel)) &&
      KeyDataToShiftState(Message.LParam).Empty() && CanFocus()) {
    Click();
    Message.Result = 1;
    return;
  }
  InheritedMessage(TButton::StaticClass(), &Message);
}

void TButton::CMFocusChanged(TMessage& Message) {
  auto* Sender = reinterpret_cast<TWinControl*>(Message.LParam);
  // LParam is the control that now has the focus, or null. If it is a TButton, that one alone
  // becomes active; otherwise the role falls back to the button marked Default. Moving from an
  // edit to a Cancel button thus takes the heavy frame away from OK, and moving back returns it.
  bool Active = Sender && Sender->Is<TButton>() ? Sender == this : FDefault;
  if (Active != FActive) {
    FActive = Active;
    Invalidate();
  }
  InheritedMessage(TButton::StaticClass(), &Message);
}

void TButton::WMGetDlgCode(TMessage& Message) {
  Message.Result = DLGC_BUTTON | (FActive ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

void TButton::PaintFace(HDC DC) {
  TRect R = ClientRect();
  // The active or focused button gets a black frame, and the face shrinks by one pixel on each
  // side so that it does not paint over it.
  if (FActive || Focused()) {
    FrameRect(DC, R, HBRUSH(GetStockObject(BLACK_BRUSH)));
    R.Inflate(-1, -1);
  }
  if (FDown) {
    FrameRect(DC, R, GetSysColorBrush(COLOR_BTNSHADOW));
    TRect Inner = R;
    Inner.Inflate(-1, -1);
    FillRect(DC, Inner, FBrush->Handle());
  } else {
    DrawFrameControl(DC, R, DFC_BUTTON, DFCS_BUTTONPUSH);
  }
}

void TButton::PaintButton(HDC DC) {
  PaintFace(DC);
  TRect T = ClientRect();
  T.Inflate(-4, -4);
  if (FDown) T.Offset(1, 1);
  // DT_VCENTER works only together with DT_SINGLELINE, so a wrapped caption is measured and
  // centred by hand. In a button 41 high the inset leaves 33; a caption 26 high then moves down by
  // (33 - 26) / 2 = 3.
  UINT Flags = DT_CENTER | (FWordWrap ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
  if (FWordWrap) {
    TRect Calc = T;
    AnsiString S = Caption();
    DrawText(DC, S.c_str(), int(S.size()), &Calc, Flags | DT_CALCRECT);
    T.Offset(0, (T.Height() - Calc.Height()) / 2);
  }
  DrawControlText(DC, Caption(), T, Flags, FEnabled, FFont->Color());
  if (Focused()) {
    // The focus rectangle stays put while the caption shifts by a pixel on a press. DrawFocusRect
    // inverts pixels, so drawing it twice would remove it; this works because WMPaint fills the
    // background before each painting.
    TRect F = ClientRect();
    F.Inflate(-4, -4);
    DrawFocusRect(DC, F);
  }
}

// ---- TCustomCheckBox and TRadioButton

namespace {

/// The box (or circle) of a check box or radio button and its caption beside it.
void PaintCheck(TButtonControl& C, HDC DC, UINT Kind, bool Checked, bool Grayed, bool Down, TLeftRight Alignment) {
  TRect R = C.ClientRect();
  // The box is a square of the system's check mark width, centred vertically: 13 pixels in a
  // control 17 high start at 2. Alignment names the side of the caption, so lrRightJustify puts
  // the box on the left.
  Integer S = GetSystemMetrics(SM_CXMENUCHECK);
  TRect Box = Alignment == lrRightJustify ? Bounds(R.Left, R.Top + (R.Height() - S) / 2, S, S)
                                          : Bounds(R.Right - S, R.Top + (R.Height() - S) / 2, S, S);
  UINT State =
      Kind | (Checked || Grayed ? DFCS_CHECKED : 0) | (Down ? DFCS_PUSHED : 0) | (C.Enabled() ? 0 : DFCS_INACTIVE);
  // The grayed state is the three-state box drawn with its check mark, hence DFCS_CHECKED above
  // for a box that is not checked.
  if (Grayed) State |= DFCS_BUTTON3STATE;
  DrawFrameControl(DC, Box, DFC_BUTTON, State);
  TRect T = Alignment == lrRightJustify ? TRect(Box.Right + 4, R.Top, R.Right, R.Bottom)
                                        : TRect(R.Left, R.Top, Box.Left - 4, R.Bottom);
  AnsiString Text = C.Caption();
  UINT Flags = (C.WordWrap() ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER) | DT_LEFT;
  TRect Calc = T;
  DrawText(DC, Text.c_str(), int(Text.size()), &Calc, Flags | DT_CALCRECT);
  DrawControlText(DC, Text, T, Flags, C.Enabled(), C.Font()->Color());
  if (C.Focused() && !Text.empty()) {
    // The focus mark surrounds the measured caption with a margin of one pixel. For text 13 high
    // in an area 17 high starting at 0, it runs from 1 to 16. The intersection below keeps it
    // inside the control when the caption is too long, and an empty caption gets no mark.
    TRect F(T.Left - 1, T.Top + (T.Height() - Calc.Height()) / 2 - 1, T.Left + Calc.Width() + 1,
            T.Top + (T.Height() - Calc.Height()) / 2 + Calc.Height() + 1);
    DrawFocusRect(DC, F.Intersect(C.ClientRect()));
  }
}

}  // namespace

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
  FWidth = 97;
  FHeight = 17;
}

void TCustomCheckBox::SetAlignment(TLeftRight Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomCheckBox::SetState(TCheckBoxState Value) {
  // Setting the state it already has must not count as a click. Any real change does, even one
  // made by code, unless FClicksDisabled is set; the click comes last so that its handler reads
  // the new state.
  if (FState == Value) return;
  FState = Value;
  Invalidate();
  if (!FClicksDisabled) Click();
}

void TCustomCheckBox::Toggle() {
  // With AllowGrayed the cycle is unchecked, grayed, checked, unchecked; without it, only
  // unchecked and checked alternate. A box that code has set to grayed goes on to checked in both
  // cases.
  switch (FState) {
    case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TCustomCheckBox::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_BUTTON; }

void TCustomCheckBox::PaintButton(HDC DC) {
  PaintCheck(*this, DC, DFCS_BUTTONCHECK, FState == cbChecked, FState == cbGrayed, FDown, FAlignment);
}

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
  FWidth = 113;
  FHeight = 17;
  // A radio button becomes a tab stop only when checked (see SetChecked), so Tab enters a group at
  // its checked button instead of stopping at each one.
  FTabStop = false;
}

void TRadioButton::SetAlignment(TLeftRight Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

void TRadioButton::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  SetTabStop(Value);
  Invalidate();
  // Unchecking ends here, without a click and without touching the other buttons. This also ends
  // the recursion, as the loop below calls SetChecked(false) on the siblings.
  if (!Value) return;
  // The group is formed by the radio buttons that share a parent, so those in a group box are
  // independent of those on the form around it. They are unchecked before Click(), and its handler
  // therefore finds only this one checked.
  if (FParent)
    for (Integer I = 0; I < FParent->ControlCount(); ++I)
      if (auto* R = dynamic_cast<TRadioButton*>(FParent->Controls(I)); R && R != this) R->SetChecked(false);
  if (!FClicksDisabled) Click();
}

void TRadioButton::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_BUTTON | DLGC_RADIOBUTTON; }

void TRadioButton::WMSetFocus(TMessage& Message) {
  TButtonControl::WMSetFocus(Message);
  // Moving onto a radio button with the arrow keys checks it.
  for (int Key : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN})
    if (GetKeyState(Key) < 0) {
      // A negative GetKeyState means the key is down. Focus that arrives without an arrow key, by
      // Tab for instance, leaves the group's choice as it was.
      SetChecked(true);
      break;
    }
}

void TRadioButton::PaintButton(HDC DC) { PaintCheck(*this, DC, DFCS_BUTTONRADIO, FChecked, false, FDown, FAlignment); }

// ---- TCustomGroupBox

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents,     csSetCaption,
                   csDoubleClicks,    csReplicatable, csParentBackground};
  FWidth = 185;
  FHeight = 105;
}

void TCustomGroupBox::AdjustClientRect(TRect& Rect) {
  TCustomControl::AdjustClientRect(Rect);
  // The canvas must have the box's font before measuring. The height of "0" stands for the caption
  // line, so its room is kept even when the caption is empty. With a line of 13, an area of 0,0 to
  // 185,105 becomes 2,15 to 183,103.
  Canvas()->Font()->Assign(FFont.get());
  Rect.Top += Canvas()->TextHeight("0");
  Rect.Inflate(-2, -2);
}

void TCustomGroupBox::Paint() {
  TCanvas* C = Canvas();
  C->Font()->Assign(FFont.get());
  Integer H = C->TextHeight("0");
  // The frame starts halfway down the caption line, so the text sits on its top edge. With H = 13
  // the top is 5: the highlight frame is drawn from 1,6 and the shadow frame over it from 0,5,
  // which gives the etched line.
  TRect R(0, H / 2 - 1, FWidth, FHeight);
  R.Left += 1;
  R.Top += 1;
  C->Brush()->SetColor(clBtnHighlight);
  C->FrameRect(R);
  R.Offset(-1, -1);
  C->Brush()->SetColor(clBtnShadow);
  C->FrameRect(R);
  AnsiString Text = Caption();
  if (Text.empty()) return;
  // The rectangle starts with no width and tfCalcRect widens it to the caption. Filling it removes
  // the piece of frame behind the text, and this has to come before the brush is made clear.
  TRect T(8, 0, 0, H);
  C->TextRect(T, Text, {tfSingleLine, tfCalcRect});
  C->Brush()->SetColor(FColor);
  C->FillRect(T);
  C->Brush()->SetStyle(bsClear);
  if (!FEnabled) C->Font()->SetColor(clGrayText);
  C->TextRect(T, Text, {tfSingleLine});
}

void TCustomGroupBox::CMTextChanged(TMessage&) {
  Invalidate();
  Realign();
}

void TCustomGroupBox::CMDialogChar(TMessage& Message) {
  if (IsAccel(WideChar(Message.WParam), Caption()) && CanFocus()) {
    // The accelerator leads into the box's contents rather than to the box itself. Characters that
    // do not match go on to the inherited handler.
    SelectFirst();
    Message.Result = 1;
    return;
  }
  InheritedMessage(TCustomGroupBox::StaticClass(), &Message);
}

// ---- TScrollBar

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner) {
  FWidth = 121;
  FHeight = GetSystemMetrics(SM_CYHSCROLL);
  FTabStop = true;
  FClickFocus = true;
  FControlStyle = {csFramed, csDoubleClicks, csOpaque};
}

void TScrollBar::SetKind(TScrollBarKind Value) {
  if (FKind == Value) return;
  FKind = Value;
  // Turning the bar swaps its sides: 121 by 17 becomes 17 by 121. While loading, the size read
  // from the form already belongs to the kind and must not be swapped.
  if (!ComponentState().Contains(csLoading)) SetBounds(FLeft, FTop, FHeight, FWidth);
  Invalidate();
}

void TScrollBar::SetPageSize(Integer Value) {
  if (FPageSize == Value) return;
  // A page may not be larger than the number of positions: 0 to 100 allows 101. The check is left
  // out while loading, because Min and Max may not have been read yet.
  if (Value > FMax - FMin + 1 && !ComponentState().Contains(csLoading))
    throw EInvalidOperation("Scrollbar property out of range");
  FPageSize = Value;
  Invalidate();
}

void TScrollBar::SetParams(Integer APosition, Integer AMin, Integer AMax) {
  // Impossible limits are refused before any field changes, whereas a position outside the limits
  // is just moved to the nearest one.
  if (AMax < AMin || AMax < FPageSize) throw EInvalidOperation("Scrollbar property out of range");
  APosition = std::clamp(APosition, AMin, AMax);
  bool Redraw = FMin != AMin || FMax != AMax;
  // The limits are stored before Change() runs, so its handler sees values that fit together.
  // Lowering Max from 100 to 50 with the position at 80 moves it to 50 and reports the change; if
  // the position still fits, only a repaint follows.
  FMin = AMin;
  FMax = AMax;
  if (FPosition != APosition) {
    FPosition = APosition;
    Redraw = true;
    Invalidate();
    Change();
  }
  if (Redraw) Invalidate();
}

void TScrollBar::DoScroll(TScrollCode Code, Integer Pos) {
  // The position is the start of the visible page, so it stops one page short of the end. With Max
  // 100 and PageSize 10 the last position is 91, whose page covers 91 to 100; without a page it is
  // 100.
  Integer MaxPos = FMax - std::max(FPageSize - 1, 0);
  Integer ScrollPos = FPosition;
  switch (Code) {
    case scLineUp: ScrollPos -= FSmallChange; break;
    case scLineDown: ScrollPos += FSmallChange; break;
    case scPageUp: ScrollPos -= FLargeChange; break;
    case scPageDown: ScrollPos += FLargeChange; break;
    case scPosition:
    case scTrack: ScrollPos = Pos; break;
    case scTop: ScrollPos = FMin; break;
    case scBottom: ScrollPos = MaxPos; break;
    default: break;
  }
  // Min, Max and PageSize can be set so that MaxPos falls below FMin, and std::clamp needs its
  // lower bound not to exceed the upper one. Scroll() is then called before SetPosition, so
  // Position still holds the old value at that moment.
  ScrollPos = std::clamp(ScrollPos, FMin, std::max(FMin, MaxPos));
  Scroll(Code, ScrollPos);
  SetPosition(ScrollPos);
}

// Returns an empty rectangle when the bar is disabled or too short for a thumb, and the callers
// take that as having none. A horizontal bar of 121 by 17 has arrows of 17 and a track of 87. With
// 0 to 100 and a page of 10 the thumb is 8 long, and at position 91 it starts at 17 + 79 = 96 and
// ends at 104, just where the right arrow begins.
TRect TScrollBar::ThumbRect() {
  TRect R = ClientRect();
  bool H = FKind == sbHorizontal;
  Integer Arrow = H ? R.Height() : R.Width();
  Integer Track = (H ? R.Width() : R.Height()) - 2 * Arrow;
  Integer Range = FMax - FMin + 1;
  if (Track <= 0 || Range <= 0 || !FEnabled) return {};
  // The products are formed in Int64, as a long track times a large page or position could
  // overflow an Integer. A thumb with a page is at least 8 pixels long so that it can be grabbed;
  // without one it is as long as an arrow.
  Integer Size = FPageSize > 0 ? std::max(8, Integer(Int64(Track) * FPageSize / Range)) : Arrow;
  if (Size >= Track) return {};
  Integer Span = FMax - std::max(FPageSize - 1, 0) - FMin;
  // When the page covers the whole range Span is 0; the thumb then stays at the start and the
  // division is avoided.
  Integer Off = Span > 0 ? Integer(Int64(Track - Size) * (FPosition - FMin) / Span) : 0;
  return H ? Bounds(Arrow + Off, 0, Size, R.Height()) : Bounds(0, Arrow + Off, R.Width(), Size);
}

void TScrollBar::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TScrollBar::WMPaint(TMessage& Message) {
  PAINTSTRUCT PS;
  HDC DC = Message.WParam ? HDC(Message.WParam) : BeginPaint(FHandle, &PS);
  TRect R = ClientRect();
  bool H = FKind == sbHorizontal;
  Integer Arrow = H ? R.Height() : R.Width();
  FillRect(DC, R, GetSysColorBrush(COLOR_SCROLLBAR));
  TRect A1 = H ? Bounds(0, 0, Arrow, R.Height()) : Bounds(0, 0, R.Width(), Arrow);
  TRect A2 = H ? Bounds(R.Right - Arrow, 0, Arrow, R.Height()) : Bounds(0, R.Bottom - Arrow, R.Width(), Arrow);
  UINT Off = FEnabled ? 0 : DFCS_INACTIVE;
  DrawFrameControl(DC, A1, DFC_SCROLL, (H ? DFCS_SCROLLLEFT : DFCS_SCROLLUP) | Off);
  DrawFrameControl(DC, A2, DFC_SCROLL, (H ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN) | Off);
  TRect Thumb = ThumbRect();
  if (!Thumb.IsEmpty()) {
    FillRect(DC, Thumb, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(DC, Thumb, EDGE_RAISED, BF_RECT);
  }
  if (Focused() && !Thumb.IsEmpty()) {
    TRect F = Thumb;
    F.Inflate(-3, -3);
    DrawFocusRect(DC, F);
  }
  if (!Message.WParam) EndPaint(FHandle, &PS);
}

// Without this the arrow keys would be taken for moving between controls and never reach
// WMKeyDown.
void TScrollBar::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS; }

void TScrollBar::WMKeyDown(TMessage& Message) {
  if (DoKeyDown(Message)) return;
  switch (Message.WParam) {
    case VK_LEFT:
    case VK_UP: DoScroll(scLineUp, 0); break;
    case VK_RIGHT:
    case VK_DOWN: DoScroll(scLineDown, 0); break;
    case VK_PRIOR: DoScroll(scPageUp, 0); break;
    case VK_NEXT: DoScroll(scPageDown, 0); break;
    case VK_HOME: DoScroll(scTop, 0); break;
    case VK_END: DoScroll(scBottom, 0); break;
    // Other keys leave here, so scEndScroll below is sent only after a key that scrolled. That
    // code leaves the position unchanged and merely reports that the movement is over.
    default: DefaultHandler(&Message); return;
  }
  DoScroll(scEndScroll, FPosition);
}

void TScrollBar::WMLButtonDown(TMessage& Message) {
  TWinControl::WMLButtonDown(Message);
  TPoint P(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  TRect R = ClientRect();
  bool H = FKind == sbHorizontal;
  // The arrows are as long as the bar is thick. ThumbRect, WMPaint and WMMouseMove work this out
  // in the same way, and all four must agree or clicks would miss what is drawn.
  Integer Arrow = H ? R.Height() : R.Width();
  Integer At = H ? P.X : P.Y, Length = H ? R.Width() : R.Height();
  TRect Thumb = ThumbRect();
  if (At < Arrow) DoScroll(scLineUp, 0);
  else if (At >= Length - Arrow) DoScroll(scLineDown, 0);
  else if (!Thumb.IsEmpty() && Thumb.Contains(P)) {
    // FDragOffset is where in the thumb it was grabbed, so the thumb does not jump under the
    // mouse, and a value of 0 or more also marks a drag in progress. The return skips scEndScroll,
    // which WMLButtonUp sends when the drag ends.
    FDragOffset = H ? P.X - Thumb.Left : P.Y - Thumb.Top;
    SetCapture(FHandle);
    return;
  } else if (!Thumb.IsEmpty()) {
    // A click on the track beside the thumb moves one page towards the click.
    DoScroll((H ? P.X < Thumb.Left : P.Y < Thumb.Top) ? scPageUp : scPageDown, 0);
  }
  DoScroll(scEndScroll, FPosition);
}

void TScrollBar::WMMouseMove(TMessage& Message) {
  TControl::WMMouseMove(Message);
  if (FDragOffset < 0) return;
  TPoint P(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  TRect R = ClientRect();
  bool H = FKind == sbHorizontal;
  Integer Arrow = H ? R.Height() : R.Width();
  Integer Track = (H ? R.Width() : R.Height()) - 2 * Arrow;
  TRect Thumb = ThumbRect();
  Integer Size = H ? Thumb.Width() : Thumb.Height();
  Integer Span = FMax - std::max(FPageSize - 1, 0) - FMin;
  // No room to move the thumb, or no range to move through, leaves nothing to track and would make
  // the division below fail.
  if (Track - Size <= 0 || Span <= 0) return;
  Integer Off = (H ? P.X : P.Y) - FDragOffset - Arrow;
  // This is the reverse of ThumbRect's calculation. With 79 pixels of travel and a span of 91, an
  // offset of 40 gives 40 * 91 / 79 = 46. Dragging past either end gives a value outside the
  // range, which DoScroll clamps.
  DoScroll(scTrack, FMin + Integer(Int64(Off) * Span / (Track - Size)));
}

void TScrollBar::WMLButtonUp(TMessage& Message) {
  if (FDragOffset >= 0) {
    // The drag mark is cleared before the handlers run, so mouse moves that arrive meanwhile no
    // longer scroll. The position already follows from tracking; scPosition reports it as final
    // and scEndScroll closes the movement.
    FDragOffset = -1;
    ReleaseCapture();
    DoScroll(scPosition, FPosition);
    DoScroll(scEndScroll, FPosition);
  }
  TControl::WMLButtonUp(Message);
}

// ---- TCustomStaticText

TCustomStaticText::TCustomStaticText(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csReplicatable, csDoubleClicks};
  FWidth = 65;
  FHeight = 17;
  FAutoSize = true;
}

void TCustomStaticText::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomStaticText::SetBorderStyle(TStaticBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  AdjustBounds();
  Invalidate();
}

void TCustomStaticText::SetFocusControl(TWinControl* Value) {
  FFocusControl = Value;
  // FreeNotification asks the other control to announce its destruction even if it has a different
  // owner; Notification then clears the pointer.
  if (Value) Value->FreeNotification(this);
}

void TCustomStaticText::SetShowAccelChar(bool Value) {
  if (FShowAccelChar == Value) return;
  FShowAccelChar = Value;
  // Showing or hiding the "&" changes the width of the caption, so the size has to be measured
  // again.
  AdjustBounds();
  Invalidate();
}

void TCustomStaticText::SetAutoSize(bool Value) {
  TWinControl::SetAutoSize(Value);
  AdjustBounds();
}

void TCustomStaticText::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TCustomStaticText::Loaded() {
  TWinControl::Loaded();
  AdjustBounds();
}

UINT TCustomStaticText::TextFlags() const {
  // AdjustBounds and WMPaint both take their flags from here, so the text is measured as it will
  // be drawn.
  return DT_EXPANDTABS | DT_SINGLELINE | (FShowAccelChar ? 0 : DT_NOPREFIX) |
         (FAlignment == taRightJustify ? DT_RIGHT
          : FAlignment == taCenter     ? DT_CENTER
                                       : DT_LEFT);
}

void TCustomStaticText::AdjustBounds() {
  if (ComponentState().Contains(csReading) || ComponentState().Contains(csLoading) || !FAutoSize) return;
  AnsiString Text = Caption();
  if (Text.empty()) Text = " ";
  HDC DC = GetDC(0);
  TRect R(0, 0, 0, 0);
  {
    // The scope must end before ReleaseDC, because its destructor selects the old font back into
    // this DC.
    TFontScope F(DC, FFont.get());
    DrawText(DC, Text.c_str(), int(Text.size()), &R, TextFlags() | DT_CALCRECT);
  }
  ReleaseDC(0, DC);
  // The border takes its width on both sides. As with the label, right-aligned text keeps its
  // right edge, here counted with the border included.
  const Integer B = 2 * BorderWidth();
  Integer X = FLeft;
  if (FAlignment == taRightJustify) X += FWidth - (R.Right + B);
  SetBounds(X, FTop, R.Right + B, R.Bottom + B);
}

void TCustomStaticText::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TCustomStaticText::WMPaint(TMessage& Message) {
  PAINTSTRUCT PS;
  HDC DC = Message.WParam ? HDC(Message.WParam) : BeginPaint(FHandle, &PS);
  TRect R = ClientRect();
  // The brush is made for this painting alone and has to be deleted, or each repaint would leak a
  // GDI object.
  HBRUSH Back = CreateSolidBrush(COLORREF(ColorToRGB(FColor)));
  FillRect(DC, R, Back);
  DeleteObject(Back);
  if (FBorderStyle == sbsSingle) FrameRect(DC, R, GetSysColorBrush(COLOR_WINDOWFRAME));
  else if (FBorderStyle == sbsSunken) DrawEdge(DC, R, EDGE_SUNKEN, BF_RECT);
  // The text area shrinks by the same border width that AdjustBounds added, so an auto-sized
  // caption fits exactly.
  R.Inflate(-BorderWidth(), -BorderWidth());
  {
    TFontScope F(DC, FFont.get());
    DrawControlText(DC, Caption(), R, TextFlags(), FEnabled, FFont->Color());
  }
  if (!Message.WParam) EndPaint(FHandle, &PS);
}

void TCustomStaticText::CMTextChanged(TMessage&) {
  AdjustBounds();
  Invalidate();
}

void TCustomStaticText::CMFontChanged(TMessage&) {
  AdjustBounds();
  Invalidate();
}

void TCustomStaticText::CMDialogChar(TMessage& Message) {
  if (FEnabled && FShowAccelChar) FocusByAccel(FFocusControl, Caption(), Message);
}

void Initialize_StdCtrls() {
  // Only the finished controls are listed. Their bases, such as TCustomLabel and TButtonControl,
  // whose properties are marked Unpublished, stay out.
  RegisterClasses({TLabel::StaticClass(), TEdit::StaticClass(), TMemo::StaticClass(), TButton::StaticClass(),
                   TCheckBox::StaticClass(), TRadioButton::StaticClass(), TGroupBox::StaticClass(),
                   TListBox::StaticClass(), TComboBox::StaticClass(), TScrollBar::StaticClass(), TStaticText::StaticClass()});
}

}  // namespace qw

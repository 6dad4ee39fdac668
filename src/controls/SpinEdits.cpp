/*
 * Turns the library's edit into an integer field whose value lives in the text alone: Value parses
 * the text on every call and SetValue writes it back. The arrow keys and the wheel ask the
 * embedded up-down to step, and the edit, as the up-down's host, turns a step into Value plus or
 * minus Increment. A change of the text goes through InternalCheckAndSetValue, which brings the
 * number inside the limits and sets the text again if it has to. The 32-bit and 64-bit classes
 * differ in the parser and the value type, while keys, layout and painting sit in the shared base.
 */
#include "controls/SpinEdits.h"

#include "base/ClassRegistry.h"
#include "base/Published.h"
#include "base/Strings.h"
#include "platform/Window.h"
#include "controls/Startup.h"
#include "controls/Utils.h"

namespace qw {

// The accessors are bound here and marked unpublished; the two final classes publish the property
// by listing its bare name in QW_SPIN_EDIT_PROPS.
QW_PUBLISHED(TBaseXPSpinEdit, "XPEdits",
             Property("EditorEnabled", &TBaseXPSpinEdit::EditorEnabled, &TBaseXPSpinEdit::SetEditorEnabled)
                 .Default(true)
                 .Unpublished(),
             Message(WM_MOUSEWHEEL, &TBaseXPSpinEdit::WMMouseWheel),
             Message(CM_TEXTCHANGED, &TBaseXPSpinEdit::CMTextChanged), Message(CM_EXIT, &TBaseXPSpinEdit::CMExit),
             Message(CM_MOUSEENTER, &TBaseXPSpinEdit::CMMouseEnter),
             Message(CM_MOUSELEAVE, &TBaseXPSpinEdit::CMMouseLeave),
             Message(CM_ENABLEDCHANGED, &TBaseXPSpinEdit::CMEnabledChanged))

QW_PUBLISHED(
    TCustomXPSpinEdit, "XPEdits",
    Property("Increment", &TCustomXPSpinEdit::Increment, &TCustomXPSpinEdit::SetIncrement).Default(1).Unpublished(),
    Property("MaxValue", &TCustomXPSpinEdit::MaxValue, &TCustomXPSpinEdit::SetMaxValue).Default(0).Unpublished(),
    Property("MinValue", &TCustomXPSpinEdit::MinValue, &TCustomXPSpinEdit::SetMinValue).Default(0).Unpublished(),
    Property("Value", &TCustomXPSpinEdit::Value, &TCustomXPSpinEdit::SetValue).Default(0).Unpublished())

QW_PUBLISHED(
    TCustomXPWideSpinEdit, "XPEdits",
    Property("Increment", &TCustomXPWideSpinEdit::Increment, &TCustomXPWideSpinEdit::SetIncrement)
        .Default(1)
        .Unpublished(),
    Property("MaxValue", &TCustomXPWideSpinEdit::MaxValue, &TCustomXPWideSpinEdit::SetMaxValue)
        .Default(0)
        .Unpublished(),
    Property("MinValue", &TCustomXPWideSpinEdit::MinValue, &TCustomXPWideSpinEdit::SetMinValue)
        .Default(0)
        .Unpublished(),
    Property("Value", &TCustomXPWideSpinEdit::Value, &TCustomXPWideSpinEdit::SetValue).Default(0).Unpublished())

// The two published spin edits differ only in the width of their values.
#define QW_SPIN_EDIT_PROPS                                                                                             \
  Property("Align"), Property("Anchors"), Property("AutoSelect"), Property("AutoSize").Default(true),                  \
      Property("BorderStyle"), Property("Color"), Property("Constraints"), Property("Cursor"), Property("DragCursor"), \
      Property("DragMode"), Property("EditorEnabled"), Property("Enabled"), Property("Font"),                          \
      Property("HideSelection"), Property("HotTrack"), Property("Increment"), Property("MaxLength"),                   \
      Property("MaxValue"), Property("MinValue"), Property("ParentColor"), Property("ParentFont"),                     \
      Property("ParentShowHint"), Property("PopupMenu"), Property("ReadOnly"), Property("ShowHint"),                   \
      Property("TabOrder"), Property("TabStop"), Property("Transparent"), Property("Value"), Property("Visible"),      \
      Event("OnChange"), Event("OnClick"), Event("OnContextPopup"), Event("OnDblClick"), Event("OnDragDrop"),          \
      Event("OnDragOver"), Event("OnEndDrag"), Event("OnEnter"), Event("OnExit"), Event("OnKeyDown"),                  \
      Event("OnKeyPress"), Event("OnKeyUp"), Event("OnMouseEnter"), Event("OnMouseLeave"), Event("OnMouseDown"),       \
      Event("OnMouseMove"), Event("OnMouseUp"), Event("OnStartDrag")

QW_PUBLISHED(TXPSpinEdit, "XPEdits", QW_SPIN_EDIT_PROPS)
QW_PUBLISHED(TXPWideSpinEdit, "XPEdits", QW_SPIN_EDIT_PROPS)

void Initialize_XPSpinEdits() {
  RegisterClasses({TXPUpDown::StaticClass(), TXPSpinEdit::StaticClass(), TXPWideSpinEdit::StaticClass()});
}

// ---- TBaseXPSpinEdit

TBaseXPSpinEdit::TBaseXPSpinEdit(TComponent* AOwner) : TCustomXPEdit(AOwner) {
  // With csSetCaption a control takes its name as its text, which would put a word where a number
  // belongs.
  FControlStyle.Exclude(csSetCaption);
  // The edit owns the button, so no destructor has to free it. The field is set before the calls
  // below, because laying out the edit can ask GetEditorBounds, which reads it.
  FButton = new TXPUpDown(this);
  FButton->SetKind(udkVertical);
  FButton->SetWidth(19);
  FButton->SetAlign(alRight);
  FButton->SetParent(this);
  SetText("0");
}

// Judges one character without regard to its place, so a text like 1-2 can be typed; Value then
// reads it as MinValue.
bool TBaseXPSpinEdit::IsValidChar(char32_t Key) {
  // The decimal separator has no place in an integer.
  bool Valid = Key == U'+' || Key == U'-' || (Key >= U'0' && Key <= U'9') || (Key < 32 && Key != 13);
  // Control characters other than Backspace still pass here, so Ctrl+C (code 3) can copy from an
  // edit whose editor is disabled.
  if (!FEditorEnabled && Valid && (Key >= 32 || Key == 8)) Valid = false;
  return Valid;
}

void TBaseXPSpinEdit::KeyDown(Word& Key, TShiftState Shift) {
  // The step goes through the up-down, so keys and wheel share one path. It comes before the
  // inherited handling, which therefore meets the new value, and Key is passed on unchanged.
  if (Key == VK_UP) FButton->StepUp();
  else if (Key == VK_DOWN) FButton->StepDown();
  TCustomXPEdit::KeyDown(Key, Shift);
}

void TBaseXPSpinEdit::KeyPress(WideChar& Key) {
  // With a 16-bit WideChar, Key holds just the low part of a wider character: U+10031 arrives as
  // 0x31, the digit 1. When the pending character narrows to Key, its full code is judged instead.
  const char32_t C = Key == WideChar(FPendingChar) ? FPendingChar : char32_t(Key);
  // A refused key is zeroed for the caller and skips the inherited handling; Enter is among them.
  if (!IsValidChar(C)) Key = 0;
  if (Key != 0) TCustomXPEdit::KeyPress(Key);
}

void TBaseXPSpinEdit::WMMouseWheel(TMessage& Message) {
  // The high word is the signed wheel distance: 0xFF88 becomes -120 and steps down. One message
  // gives one step, however large the distance.
  const SmallInt Delta = SmallInt((Message.WParam >> 16) & 0xFFFF);
  if (Delta > 0) FButton->StepUp();
  else if (Delta < 0) FButton->StepDown();
  Message.Result = 1;
}

void TBaseXPSpinEdit::CMTextChanged(TMessage& Message) {
  // Runs first so that the inherited handling finds a number within the limits. With limits 5 and
  // 10, the text 42 is replaced by 10, which brings the control back here; now Value equals the
  // checked value, SetValue returns at once and the recursion ends.
  InternalCheckAndSetValue();
  InheritedMessage(TBaseXPSpinEdit::StaticClass(), &Message);
}

void TBaseXPSpinEdit::CMExit(TMessage& Message) {
  InheritedMessage(TBaseXPSpinEdit::StaticClass(), &Message);
  // The setters of MinValue and MaxValue leave the text alone, so leaving the field is also where
  // a limit changed in the meantime takes hold. Running after the inherited handling covers a text
  // set by an exit handler too.
  InternalCheckAndSetValue();
}

void TBaseXPSpinEdit::CMMouseEnter(TMessage& Message) {
  InheritedMessage(TBaseXPSpinEdit::StaticClass(), &Message);
  // Showing or hiding the button changes the width GetEditorBounds returns, hence the repaint that
  // follows.
  UpdateButtonVisibility();
  Invalidate();
}

void TBaseXPSpinEdit::CMMouseLeave(TMessage& Message) {
  InheritedMessage(TBaseXPSpinEdit::StaticClass(), &Message);
  UpdateButtonVisibility();
  Invalidate();
}

void TBaseXPSpinEdit::CMEnabledChanged(TMessage& Message) {
  InheritedMessage(TBaseXPSpinEdit::StaticClass(), &Message);
  FButton->SetEnabled(Enabled());
}

void TBaseXPSpinEdit::UpdateButtonVisibility() { FButton->SetVisible(EmbeddedButtonVisible()); }

void TBaseXPSpinEdit::SetTransparent(bool Value) {
  TCustomXPEdit::SetTransparent(Value);
  // Before the window exists this is skipped; for a transparent edit Paint settles the button's
  // visibility later.
  if (HandleAllocated()) UpdateButtonVisibility();
}

TRect TBaseXPSpinEdit::GetEditorBounds() {
  TRect R = TCustomXPEdit::GetEditorBounds();
  // A visible button takes its 19 pixels from the text area: a right edge of 98 becomes 79.
  // GetAutoWidth adds the same width, and the two must stay in step.
  if (FButton->Visible()) R.Right -= FButton->Width();
  return R;
}

TRect TBaseXPSpinEdit::GetExcludeRect() { return FButton->BoundsRect(); }

Integer TBaseXPSpinEdit::GetAutoWidth() {
  return TCustomXPEdit::GetAutoWidth() + (FButton->Visible() ? FButton->Width() : 0);
}

void TBaseXPSpinEdit::AdjustClientRect(TRect& Rect) {
  TCustomXPEdit::AdjustClientRect(Rect);
  // Aligned children are kept inside the frame; otherwise the right-aligned button would cover it.
  Rect.Inflate(-FrameWidth(), -FrameWidth());
}

void TBaseXPSpinEdit::Paint() {
  if (Transparent()) {
    UpdateButtonVisibility();
  } else {
    // The margin up to the button is filled before the inherited painting, which then draws over
    // it.
    PaintMarginBefore(FButton->Left(), Enabled() ? XPWindowColor : XPLightColor);
  }
  TCustomXPEdit::Paint();
}

// ---- Values

Integer TCustomXPSpinEdit::Value() {
  const AnsiString S = Trim(Text());
  Integer V;
  // An empty text, a lone minus sign or a number beyond 32 bits, such as 3000000000, reads as
  // MinValue without an error. An emptied field also stays empty while the user retypes, since
  // SetValue finds the value already equal to MinValue.
  if (S.empty() || !TryStrToInt(S, V)) return FMinValue;
  return V;
}

void TCustomXPSpinEdit::SetValue(Integer Value) {
  // Compares the number as given, before clamping.
  if (Value == this->Value()) return;
  // With limits 0 and 100, an increment of 7 and a value of 98, a step up asks for 105 and 100 is
  // written.
  SetText(IntToStr(CheckValue(Value)));
}

Int64 TCustomXPWideSpinEdit::Value() {
  const AnsiString S = Trim(Text());
  Int64 V;
  // Same rule as the 32-bit Value, but 3000000000 is a valid number here.
  if (S.empty() || !TryStrToInt64(S, V)) return FMinValue;
  return V;
}

void TCustomXPWideSpinEdit::SetValue(Int64 Value) {
  if (Value == this->Value()) return;
  SetText(IntToStr(CheckValue(Value)));
}

}  // namespace qw

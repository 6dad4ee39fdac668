// TControl: bounds, alignment requests, anchors, looks, mouse messages and events, actions.
#include "ui/Controls.h"

#include <algorithm>

#include "base/Filer.h"
#include "base/Format.h"
#include "base/Lifetime.h"
#include "base/Modules.h"
#include "base/Published.h"
#include "base/Strings.h"
#include "ui/Docking.h"
#include "ui/DragImageList.h"
#include "ui/Forms.h"
#include "platform/Gdi.h"
#include "ui/Menus.h"

namespace qw {

namespace {
// A parent frees its controls: a handler that frees the parent of a control in use waits for it.
[[maybe_unused]] const bool ParentsHoldControls = [] {
  // The callback answers null both for an object that is no control and for a control without a
  // parent, so it names a holder only for a control that sits in a parent.
  RegisterDestroyedWith([](const TObject* Obj) -> TObject* {
    auto* C = dynamic_cast<const TControl*>(Obj);
    return C ? C->Parent() : nullptr;
  });
  return true;
}();
}  // namespace

// A limit of 0 means no limit in that direction: DoConstrainedResize applies a limit only when it
// is positive, and the setters turn negative values into 0.
QW_PUBLISHED(TSizeConstraints, "Controls",
             Property("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight).Default(0),
             Property("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).Default(0),
             Property("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight).Default(0),
             Property("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).Default(0))
QW_CLASS_IMPL(TDragObject, "Controls")
QW_CLASS_IMPL(TControlActionLink, "Controls")
QW_CLASS_IMPL(TMouse, "Controls")

QW_PUBLISHED(
    TControl, "Controls", Property("Left", &TControl::Left, &TControl::SetLeft),
    Property("Top", &TControl::Top, &TControl::SetTop), Property("Width", &TControl::Width, &TControl::SetWidth),
    Property("Height", &TControl::Height, &TControl::SetHeight),
    Property("Cursor", &TControl::Cursor, &TControl::SetCursor).As(TypeInfoTCursor()).Default(crDefault),
    Property("Hint", &TControl::Hint, &TControl::SetHint).Stored(&TControl::IsHintStored),
    Property("HelpType", &TControl::HelpType, &TControl::SetHelpType).Default(htContext),
    Property("HelpKeyword", &TControl::HelpKeyword, &TControl::SetHelpKeyword),
    Property("HelpContext", &TControl::HelpContext, &TControl::SetHelpContext)
        .Stored(&TControl::IsHelpContextStored)
        .Default(0),
    Property("Action", &TControl::Action, &TControl::SetAction).Unpublished(),
    Property("Align", &TControl::Align, &TControl::SetAlign).Default(alNone).Unpublished(),
    Property("AlignWithMargins", &TControl::AlignWithMargins, &TControl::SetAlignWithMargins)
        .Default(false)
        .Unpublished(),
    Property("Margins", &TControl::Margins, &TControl::SetMargins).Unpublished(),
    Property("Anchors", &TControl::Anchors, &TControl::SetAnchors).Default(TAnchors{akLeft, akTop}).Unpublished(),
    Property("AutoSize", &TControl::AutoSize, &TControl::SetAutoSize).Default(false).Unpublished(),
    Property("Caption", &TControl::Caption, &TControl::SetCaption).Stored(&TControl::IsCaptionStored).Unpublished(),
    Property("Color", &TControl::Color, &TControl::SetColor)
        .As(TypeInfoTColor())
        .Stored(&TControl::IsColorStored)
        .Unpublished(),
    Property("Constraints", &TControl::Constraints, &TControl::SetConstraints).Unpublished(),
    Property("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor)
        .As(TypeInfoTCursor())
        .Default(crDrag)
        .Unpublished(),
    Property("DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual).Unpublished(),
    Property("Enabled", &TControl::Enabled, &TControl::SetEnabled)
        .Stored(&TControl::IsEnabledStored)
        .Default(true)
        .Unpublished(),
    Property("Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored).Unpublished(),
    Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(true).Unpublished(),
    Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true).Unpublished(),
    Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true).Unpublished(),
    Property("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu).Unpublished(),
    Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored(&TControl::IsShowHintStored).Unpublished(),
    Property("Text", &TControl::Text, &TControl::SetText).Unpublished(),
    Property("Visible", &TControl::Visible, &TControl::SetVisible)
        .Stored(&TControl::IsVisibleStored)
        .Default(true)
        .Unpublished(),
    Event("OnCanResize", &TControl::OnCanResize).Unpublished(),
    Event("OnClick", &TControl::OnClick).Stored(&TControl::IsOnClickStored).Unpublished(),
    Event("OnConstrainedResize", &TControl::OnConstrainedResize).Unpublished(),
    Event("OnContextPopup", &TControl::OnContextPopup).Unpublished(),
    Event("OnDblClick", &TControl::OnDblClick).Unpublished(), Event("OnDragDrop", &TControl::OnDragDrop).Unpublished(),
    Event("OnDragOver", &TControl::OnDragOver).Unpublished(), Event("OnEndDrag", &TControl::OnEndDrag).Unpublished(),
    Event("OnMouseDown", &TControl::OnMouseDown).Unpublished(),
    Event("OnMouseEnter", &TControl::OnMouseEnter).Unpublished(),
    Event("OnMouseLeave", &TControl::OnMouseLeave).Unpublished(),
    Event("OnMouseMove", &TControl::OnMouseMove).Unpublished(), Event("OnMouseUp", &TControl::OnMouseUp).Unpublished(),
    Event("OnMouseWheel", &TControl::OnMouseWheel).Unpublished(),
    Event("OnMouseWheelDown", &TControl::OnMouseWheelDown).Unpublished(),
    Event("OnMouseWheelUp", &TControl::OnMouseWheelUp).Unpublished(),
    Event("OnResize", &TControl::OnResize).Unpublished(), Event("OnStartDrag", &TControl::OnStartDrag).Unpublished(),
    Message(WM_LBUTTONDOWN, &TControl::WMLButtonDown), Message(WM_RBUTTONDOWN, &TControl::WMRButtonDown),
    Message(WM_MBUTTONDOWN, &TControl::WMMButtonDown), Message(WM_LBUTTONDBLCLK, &TControl::WMLButtonDblClk),
    Message(WM_RBUTTONDBLCLK, &TControl::WMRButtonDblClk), Message(WM_MBUTTONDBLCLK, &TControl::WMMButtonDblClk),
    Message(WM_MOUSEMOVE, &TControl::WMMouseMove), Message(WM_LBUTTONUP, &TControl::WMLButtonUp),
    Message(WM_RBUTTONUP, &TControl::WMRButtonUp), Message(WM_MBUTTONUP, &TControl::WMMButtonUp),
    Message(WM_MOUSEWHEEL, &TControl::WMMouseWheel), Message(WM_CANCELMODE, &TControl::WMCancelMode),
    Message(WM_CONTEXTMENU, &TControl::WMContextMenu), Message(CM_VISIBLECHANGED, &TControl::CMVisibleChanged),
    Message(CM_ENABLEDCHANGED, &TControl::CMEnabledChanged), Message(CM_FONTCHANGED, &TControl::CMFontChanged),
    Message(CM_COLORCHANGED, &TControl::CMColorChanged),
    Message(CM_PARENTCOLORCHANGED, &TControl::CMParentColorChanged),
    Message(CM_PARENTFONTCHANGED, &TControl::CMParentFontChanged),
    Message(CM_PARENTSHOWHINTCHANGED, &TControl::CMParentShowHintChanged), Message(CM_HITTEST, &TControl::CMHitTest),
    Message(CM_PARENTBIDIMODECHANGED, &TControl::CMParentBiDiModeChanged),
    Message(CM_MOUSEENTER, &TControl::CMMouseEnter), Message(CM_MOUSELEAVE, &TControl::CMMouseLeave),
    Message(CM_HINTSHOW, &TControl::CMHintShow), Message(CM_SYSCOLORCHANGE, &TControl::CMSysColorChange))

namespace {

// The table serves both directions, name to number and number to name. A cursor that is missing
// from it has no name, and CursorToString then writes its number.
constexpr TIdentMapEntry cCursors[] = {
    {crDefault, "crDefault"},
    {crArrow, "crArrow"},
    {crCross, "crCross"},
    {crIBeam, "crIBeam"},
    {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},
    {crSizeNWSE, "crSizeNWSE"},
    {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},
    {crHourGlass, "crHourGlass"},
    {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},
    {crHSplit, "crHSplit"},
    {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"},
    {crSQLWait, "crSQLWait"},
    {crNo, "crNo"},
    {crAppStart, "crAppStart"},
    {crHelp, "crHelp"},
    {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"},
    {crNone, "crNone"},
};

}  // namespace

// An aligned control is anchored to the edges it lies along, so alTop gives left, top and right
// and the control follows the parent's width. Values without an edge of their own fall back to
// left and top, the declared default of Anchors. SetAlign passes the result to SetAnchors.
TAnchors AnchorAlign(TAlign A) {
  switch (A) {
    case alTop: return {akLeft, akTop, akRight};
    case alBottom: return {akLeft, akRight, akBottom};
    case alLeft: return {akLeft, akTop, akBottom};
    case alRight: return {akRight, akTop, akBottom};
    case alClient: return {akLeft, akTop, akRight, akBottom};
    default: return {akLeft, akTop};
  }
}

bool CursorToIdent(Integer Cursor, AnsiString& Ident) { return IntToIdent(Cursor, Ident, cCursors); }
bool IdentToCursor(std::string_view Ident, Integer& Cursor) { return IdentToInt(Ident, Cursor, cCursors); }

AnsiString CursorToString(TCursor Cursor) {
  AnsiString Name;
  return CursorToIdent(Cursor, Name) ? Name : IntToStr(Integer(Cursor));
}

// Reads back what CursorToString writes: a name from the table first, and any other text is taken
// as a number.
TCursor StringToCursor(std::string_view S) {
  Integer C;
  return TCursor(IdentToCursor(S, C) ? C : StrToInt(S));
}

// The type info is made and its name converters are registered on the first call only; later calls
// return the same pointer. Being a local static, it does not depend on the order in which global
// objects are initialised.
const TTypeInfo* TypeInfoTCursor() {
  static const TTypeInfo* const Info = [] {
    const TTypeInfo* T = NewIntegerTypeInfo("TCursor", otSWord, -32768, 32767);
    RegisterIntegerConsts(T, IdentToCursor, CursorToIdent);
    return T;
  }();
  return Info;
}

// Alt is read from bit 29 of the key message itself, while Shift and Ctrl are not in the message
// and have to be asked of the keyboard state. GetKeyState returns a negative value while a key is
// down.
TShiftState KeyDataToShiftState(LPARAM KeyData) {
  TShiftState S;
  if (GetKeyState(VK_SHIFT) < 0) S.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) S.Include(ssCtrl);
  if (KeyData & 0x20000000) S.Include(ssAlt);
  return S;
}

// The key flags of a mouse message have no bit for Alt, so that one key is asked of the keyboard
// state.
TShiftState KeysToShiftState(WPARAM Keys) {
  TShiftState S;
  if (Keys & MK_SHIFT) S.Include(ssShift);
  if (Keys & MK_CONTROL) S.Include(ssCtrl);
  if (Keys & MK_LBUTTON) S.Include(ssLeft);
  if (Keys & MK_RBUTTON) S.Include(ssRight);
  if (Keys & MK_MBUTTON) S.Include(ssMiddle);
  if (GetKeyState(VK_MENU) < 0) S.Include(ssAlt);
  return S;
}

// Only the first single "&" counts, and "&&" is skipped as a literal ampersand. In "Save && &Exit"
// the pair is passed over and the key is compared with E. The bound I + 1 < size() ignores an "&"
// at the very end and keeps an empty caption out of the loop.
bool IsAccel(WideChar Key, std::string_view Caption) {
  for (size_t I = 0; I + 1 < Caption.size(); ++I) {
    if (Caption[I] != '&') continue;
    if (Caption[I + 1] == '&') {
      ++I;
      continue;
    }
    char C = Caption[I + 1];
    // Only the letters a to z are folded, so e and E match while letters beyond ASCII must match
    // exactly. The Byte cast on the next line keeps a char above 127 from becoming a sign-extended
    // value.
    auto Up = [](WideChar K) { return K >= 'a' && K <= 'z' ? WideChar(K - 32) : K; };
    return Up(WideChar(Byte(C))) == Up(Key);
  }
  return false;
}

// A marker is dropped and the character after it is copied without being looked at, so "&File"
// gives "File" and "A && B" gives "A & B". A lone "&" at the end disappears.
AnsiString StripHotkey(std::string_view Text) {
  AnsiString R;
  for (size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] == '&' && I + 1 < Text.size()) ++I;
    else if (Text[I] == '&') continue;
    R += Text[I];
  }
  return R;
}

// With TopForm the climb goes on to the outermost parent, past any form embedded in another;
// without it the nearest form wins, which may be Control itself. The result is null for a null
// Control, and when the climb ends at something that is not a form.
TCustomForm* GetParentForm(TControl* Control, bool TopForm) {
  while (Control && Control->Parent()) {
    if (!TopForm && Control->Is<TCustomForm>()) break;
    Control = Control->Parent();
  }
  return Control && Control->Is<TCustomForm>() ? static_cast<TCustomForm*>(Control) : nullptr;
}

TCustomForm* ValidParentForm(TControl* Control, bool TopForm) {
  TCustomForm* F = GetParentForm(Control, TopForm);
  if (!F)
    throw EInvalidOperation(Format("Control '%s' has no parent form", {Control ? Control->Name() : AnsiString()}));
  return F;
}

// The window under the point may not belong to a control, so the search climbs through the parent
// windows until FindControl knows one. ControlAtPos then looks for a child control at that point,
// and the windowed control itself is the answer when there is none.
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled) {
  HWND Wnd = WindowFromPoint(Pos);
  while (Wnd) {
    if (TWinControl* C = FindControl(Wnd)) {
      TControl* Inner = C->ControlAtPos(C->ScreenToClient(Pos), AllowDisabled);
      return Inner ? Inner : C;
    }
    Wnd = GetParent(Wnd);
  }
  return nullptr;
}

// ---- TSizeConstraints

void TSizeConstraints::Assign(TPersistent* Source) {
  // The fields are copied directly so that OnChange fires once, with all four limits in place.
  // Going through the setters could fire it up to four times and let a half-copied pair of limits
  // adjust each other.
  if (auto* S = dynamic_cast<TSizeConstraints*>(Source)) {
    FMaxHeight = S->FMaxHeight;
    FMaxWidth = S->FMaxWidth;
    FMinHeight = S->FMinHeight;
    FMinWidth = S->FMinWidth;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

void TSizeConstraints::Changed() { OnChange(this); }

// A new maximum below the minimum pulls the minimum down with it: with a minimum of 100, setting
// the maximum to 60 leaves both at 60. A maximum of 0 means no limit and so leaves the minimum
// alone.
void TSizeConstraints::SetMaxHeight(Integer Value) {
  if (Value == FMaxHeight) return;
  FMaxHeight = std::max(Value, 0);
  if (FMaxHeight > 0 && FMaxHeight < FMinHeight) FMinHeight = FMaxHeight;
  Changed();
}

void TSizeConstraints::SetMaxWidth(Integer Value) {
  if (Value == FMaxWidth) return;
  FMaxWidth = std::max(Value, 0);
  if (FMaxWidth > 0 && FMaxWidth < FMinWidth) FMinWidth = FMaxWidth;
  Changed();
}

// The mirror of SetMaxHeight: with a maximum of 50, setting the minimum to 80 lifts the maximum to
// 80. A maximum of 0 is not raised, as that would create a limit where there was none.
void TSizeConstraints::SetMinHeight(Integer Value) {
  if (Value == FMinHeight) return;
  FMinHeight = std::max(Value, 0);
  if (FMaxHeight > 0 && FMinHeight > FMaxHeight) FMaxHeight = FMinHeight;
  Changed();
}

void TSizeConstraints::SetMinWidth(Integer Value) {
  if (Value == FMinWidth) return;
  FMinWidth = std::max(Value, 0);
  if (FMaxWidth > 0 && FMinWidth > FMaxWidth) FMaxWidth = FMinWidth;
  Changed();
}

// ---- TControl

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner),
      FMargins(std::make_unique<TMargins>(this)),
      FFont(std::make_unique<TFont>()),
      FConstraints(std::make_unique<TSizeConstraints>(this)) {
  // Perform sends its messages through FWindowProc, so code that replaces it sees them before
  // WndProc does and must pass on whatever it does not handle.
  FWindowProc = [this](TMessage& M) { WndProc(M); };
  FFont->OnChange = TNotifyEvent(&TControl::FontChanged, this);
  FConstraints->OnChange = TNotifyEvent([this](TObject*) { AdjustSize(); });
  // Margins take part in the layout only while AlignWithMargins is on, so other changes to them
  // need no new alignment.
  FMargins->OnChange = TNotifyEvent([this](TObject*) {
    if (FAlignWithMargins) RequestAlign();
  });
  FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
}

namespace {
// Declared ahead because Leave needs it, while the drag state it works on is defined further down.
void DragLosesControl(TControl* C);
}  // namespace

// When BeforeDestruction has already run Leave, the second call finds no parent, no dock site and
// no capture to give up. The action link is freed only after that, so it still exists while the
// control leaves its parent.
TControl::~TControl() {
  Destroying();
  Leave();
  FActionLink.reset();
}

// Leaving happens here, before any destructor body runs, so the messages sent on the way out still
// reach a whole object.
void TControl::BeforeDestruction() {
  Destroying();
  Leave();
  TComponent::BeforeDestruction();
}

// Nothing native points at a freed control any more, even while its destructor waits: it leaves
// its parent (its window goes), its dock site, the capture, a drag, the application's hover.
void TControl::Leave() {
  if (Application) Application->ControlDestroyed(this);
  DragLosesControl(this);
  if (TWinControl::CaptureControl() == this) TWinControl::SetCaptureControl(nullptr);
  // The field is emptied before the site is told, so a look at this control during the removal no
  // longer finds a dock site. The site knows the control in two places, its dock manager and its
  // client list, and both entries must go or a dangling pointer stays behind.
  if (TWinControl* Site = std::exchange(FHostDockSite, nullptr)) {
    if (Site->FDockManager) Site->FDockManager->RemoveControl(this);
    std::erase(Site->FDockClients, this);
  }
  SetParent(nullptr);
}

// ---- Place

void TControl::SetParent(TWinControl* AParent) {
  // CheckChild comes before the removal, so if it throws, the control is still in its old parent.
  // FParent is not written here: RemoveControl and InsertControl have to keep it. The anchor rules
  // are taken last because they record the size of the new parent.
  if (FParent == AParent) return;
  if (AParent) AParent->CheckChild(this);
  if (FParent) FParent->RemoveControl(this);
  if (AParent) {
    AParent->InsertControl(this);
    UpdateAnchorRules();
  }
}

TComponent* TControl::GetParentComponent() const { return FParent; }

// The text follows the name only while the two are equal, and that has to be decided before the
// rename. A control named and captioned Button1 that becomes OkButton shows OkButton; one
// captioned "OK" keeps its text. Nothing follows while the control or its owner is loading, when
// the stream supplies the text.
void TControl::SetName(const AnsiString& NewName) {
  auto* OwnerControl = dynamic_cast<TControl*>(Owner());
  bool ChangeText = FControlStyle.Contains(csSetCaption) && !ComponentState().Contains(csLoading) &&
                    Name() == GetText() && (!OwnerControl || !OwnerControl->ComponentState().Contains(csLoading));
  TComponent::SetName(NewName);
  if (ChangeText) SetText(NewName);
}

// A component that is not a windowed control cannot be a parent here and is ignored without an
// error.
void TControl::SetParentComponent(TComponent* Value) {
  if (auto* P = dynamic_cast<TWinControl*>(Value)) SetParent(P);
}

bool TControl::DoCanResize(Integer& NewWidth, Integer& NewHeight) {
  bool Result = CanResize(NewWidth, NewHeight);
  if (Result) DoConstrainedResize(NewWidth, NewHeight);
  return Result;
}

bool TControl::CanResize(Integer& NewWidth, Integer& NewHeight) {
  bool Result = true;
  OnCanResize(this, NewWidth, NewHeight, Result);
  return Result;
}

bool TControl::CanAutoSize(Integer&, Integer&) { return true; }

void TControl::ConstrainedResize(Integer& MinWidth, Integer& MinHeight, Integer& MaxWidth, Integer& MaxHeight) {
  OnConstrainedResize(this, MinWidth, MinHeight, MaxWidth, MaxHeight);
}

// ConstrainedResize may change the four limits for this one call without touching the Constraints
// object. A width of 30 with a minimum of 50 becomes 50, while a width of 500 with a maximum of 0
// stays 500.
void TControl::DoConstrainedResize(Integer& NewWidth, Integer& NewHeight) {
  Integer MinW = FConstraints->MinWidth(), MinH = FConstraints->MinHeight();
  Integer MaxW = FConstraints->MaxWidth(), MaxH = FConstraints->MaxHeight();
  ConstrainedResize(MinW, MinH, MaxW, MaxH);
  if (MinW > 0 && NewWidth < MinW) NewWidth = MinW;
  else if (MaxW > 0 && NewWidth > MaxW) NewWidth = MaxW;
  if (MinH > 0 && NewHeight < MinH) NewHeight = MinH;
  else if (MaxH > 0 && NewHeight > MaxH) NewHeight = MaxH;
}

// The order is veto, auto size, constraints, so the limits have the last word over the automatic
// size. The work is done on copies, which leaves the caller's numbers untouched when CanResize
// refuses.
bool TControl::CheckNewSize(Integer& NewWidth, Integer& NewHeight) {
  Integer W = NewWidth, H = NewHeight;
  if (!CanResize(W, H)) return false;
  if (FAutoSize && !ComponentState().Contains(csLoading)) {
    Integer AW = W, AH = H;
    if (CanAutoSize(AW, AH)) {
      W = AW;
      H = AH;
    }
  }
  DoConstrainedResize(W, H);
  NewWidth = W;
  NewHeight = H;
  return true;
}

// CheckNewSize may change the requested size, so the comparison with the present bounds comes
// after it: a request that is cut back to the current size ends here without repainting or events.
void TControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  if (!CheckNewSize(AWidth, AHeight)) return;
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  // This marks the old rectangle and so must run before the fields change; the Invalidate call
  // further down marks the new one. Without the first call a moved control would leave its image
  // behind.
  InvalidateControl(FVisible, false);
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  // The rules are taken from the new place before RequestAlign lets the parent lay out its
  // controls, which may call back into SetBounds.
  UpdateAnchorRules();
  UpdateExplicitBounds();
  Invalidate();
  Perform(WM_WINDOWPOSCHANGED, 0, 0);
  RequestAlign();
  if (!ComponentState().Contains(csLoading)) Resize();
}

// Remembers the last place the control was given other than by streaming or by a move made under
// FAnchorMove, so a layout pass does not overwrite it.
void TControl::UpdateExplicitBounds() {
  if (!ComponentState().Contains(csReading) && !FAnchorMove) FExplicitBounds = BoundsRect();
}

void TControl::Resize() { OnResize(this); }

TRect TControl::ClientRect() { return {0, 0, FWidth, FHeight}; }

void TControl::SetClientSize(TSize Value) { SetBounds(FLeft, FTop, Value.cx, Value.cy); }

// The origins add up along the parent chain: a parent whose client area starts at (200, 100) on
// the screen and a control at (10, 5) in it give (210, 105). Without a parent there is no place on
// the screen, hence the exception.
TPoint TControl::ClientOrigin() {
  if (!FParent) throw EInvalidOperation(Format("Control '%s' has no parent window", {Name()}));
  TPoint P = FParent->ClientOrigin();
  return {P.X + FLeft, P.Y + FTop};
}

// Adds the offset of each control passed on the way up. The point (1, 1) in a control at (10, 20)
// on a panel at (5, 5) becomes (16, 26) in the panel's parent. A null AParent means the direct
// parent; if that is null too, only the control's own offset is added. An AParent that is not on
// the chain raises an exception.
TPoint TControl::ClientToParent(const TPoint& P, TWinControl* AParent) {
  if (!AParent) AParent = FParent;
  TPoint R = P;
  TControl* C = this;
  while (C && C != AParent) {
    R.Offset(C->FLeft, C->FTop);
    C = C->FParent;
  }
  if (C != AParent) throw EInvalidOperation("The control is not a child of the parent given");
  return R;
}

TPoint TControl::ParentToClient(const TPoint& P, TWinControl* AParent) {
  TPoint Origin = ClientToParent({0, 0}, AParent);
  return P - Origin;
}

// FAlign is stored before the anchors and the size change, so the alignment requests these cause
// already see the new value. RequestAlign at the end runs even when the value has not changed.
void TControl::SetAlign(TAlign Value) {
  if (FAlign != Value) {
    TAlign Old = FAlign;
    FAlign = Value;
    SetAnchors(AnchorAlign(Value));
    if (!ComponentState().Contains(csLoading) && (!ComponentState().Contains(csDesigning) || FParent)) {
      // Both flags agree only on a turn: a row (top or bottom) becoming a column (left or right),
      // or the reverse. A bar of 400 by 30 going from alTop to alLeft becomes 30 by 400, keeping
      // its thickness. Going from alTop to alBottom makes the flags differ, and the size is kept.
      bool Vertical = Old == alTop || Old == alBottom, Horizontal = Value == alLeft || Value == alRight;
      if (Vertical == Horizontal && Old != alNone && Old != alClient && Value != alNone && Value != alClient)
        SetBounds(FLeft, FTop, FHeight, FWidth);  // turned between a row and a column: swap the sizes
      else AdjustSize();
    }
  }
  RequestAlign();
}

void TControl::SetAnchors(TAnchors Value) {
  if (FAnchors == Value) return;
  FAnchors = Value;
  if (!ComponentState().Contains(csLoading)) UpdateAnchorRules();
}

// Records what has to stay constant when the parent changes size, together with the parent's size
// at this moment. It does nothing while FAnchorMove is set, as taking new rules in the middle of
// such a move would lose the reference they are measured from.
void TControl::UpdateAnchorRules() {
  if (FAnchorMove || ComponentState().Contains(csLoading)) return;
  // Left and top anchors need no correction when the parent grows, so the recorded parent size is
  // simply cleared.
  if (FAnchors == TAnchors{akLeft, akTop}) {
    FOriginalParentSize = {};
    return;
  }
  // With both sides anchored the width is kept as the value, with the right side alone the left
  // position, and otherwise the centre. For Left 300 and Width 80 these are 80, 300 and 340. The
  // vertical rule below works the same way with top and bottom.
  if (FAnchors.Contains(akRight)) FAnchorRules.X = FAnchors.Contains(akLeft) ? FWidth : FLeft;
  else FAnchorRules.X = FLeft + FWidth / 2;
  if (FAnchors.Contains(akBottom)) FAnchorRules.Y = FAnchors.Contains(akTop) ? FHeight : FTop;
  else FAnchorRules.Y = FTop + FHeight / 2;
  if (!FParent) return;
  // While the parent is being read its live size may not be the final one, so the recorded design
  // size is used. Later the client area is the right measure, but it is asked for only once the
  // window exists; until then the outer size stands in.
  if (FParent->ComponentState().Contains(csReading)) {
    if (!ComponentState().Contains(csDesigning)) FOriginalParentSize = FParent->FDesignSize;
  } else if (FParent->HandleAllocated()) {
    FOriginalParentSize = FParent->ClientRect().BottomRight();
  } else {
    FOriginalParentSize = {FParent->Width(), FParent->Height()};
  }
}

void TControl::SetAlignWithMargins(bool Value) {
  if (FAlignWithMargins == Value) return;
  FAlignWithMargins = Value;
  RequestAlign();
}

void TControl::RequestAlign() {
  if (FParent) FParent->AlignControl(this);
}

void TControl::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  if (Value) AdjustSize();
}

// SetBounds asks CanAutoSize once more through CheckNewSize, so an override has to give a steady
// answer when it is handed its own result.
void TControl::AdjustSize() {
  if (!FAutoSize || ComponentState().Contains(csLoading)) return;
  Integer W = FWidth, H = FHeight;
  if (CanAutoSize(W, H)) SetBounds(FLeft, FTop, W, H);
}

void TControl::ChangeScale(Integer, Integer) {}

// ---- Looks

void TControl::SetVisible(bool Value) {
  // VisibleChanging runs while FVisible still holds the old value, and CM_VISIBLECHANGED once it
  // holds the new one. The parent is asked to align last, so the layout sees the final state.
  if (FVisible == Value) return;
  VisibleChanging();
  FVisible = Value;
  Perform(CM_VISIBLECHANGED, Value, 0);
  RequestAlign();
}

void TControl::Show() {
  if (FParent) FParent->ShowControl(this);
  SetVisible(true);
}

// Visible tells only the control's own setting; this also asks each ancestor, since a control in a
// hidden parent does not show.
bool TControl::IsVisible() {
  for (TControl* C = this; C; C = C->FParent)
    if (!C->FVisible) return false;
  return true;
}

void TControl::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

// A colour set directly ends the link to the parent's colour, and the flag is cleared before the
// message so that handlers see the final state. CMParentColorChanged also comes through here and
// has to set the flag again afterwards.
void TControl::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  FParentColor = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value) {
  if (FParentColor == Value) return;
  FParentColor = Value;
  // Switching the flag on makes CMParentColorChanged take the parent's colour at once; switching
  // it off sends the message too, but the handler then returns. While reading nothing is sent,
  // because ReadState sends the message once after all properties are in.
  if (FParent && !ComponentState().Contains(csReading)) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

// Runs on each change the font object reports, including a font copied from the parent, which is
// why CMParentFontChanged sets ParentFont again after its SetFont.
void TControl::FontChanged(TObject*) {
  FParentFont = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  if (FParent && !ComponentState().Contains(csReading)) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetShowHint(bool Value) {
  if (FShowHint == Value) return;
  FShowHint = Value;
  FParentShowHint = false;
  Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool Value) {
  if (FParentShowHint == Value) return;
  FParentShowHint = Value;
  if (FParent && !ComponentState().Contains(csReading)) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::SetPopupMenu(TPopupMenu* Value) { ReplaceReference(FPopupMenu, Value); }

void TControl::SetBiDiMode(TBiDiMode Value) {
  if (FBiDiMode == Value) return;
  FBiDiMode = Value;
  FParentBiDiMode = false;
  Perform(CM_BIDIMODECHANGED, 0, 0);
}

void TControl::SetParentBiDiMode(bool Value) {
  if (FParentBiDiMode == Value) return;
  FParentBiDiMode = Value;
  if (FParent && !ComponentState().Contains(csReading)) Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
}

void TControl::CMParentBiDiModeChanged(TMessage&) {
  if (!FParentBiDiMode || !FParent) return;
  SetBiDiMode(FParent->BiDiMode());
  FParentBiDiMode = true;
}

HDC TControl::GetDeviceContext(HWND& WindowHandle) {
  if (!FParent) throw EInvalidOperation(Format("Control '%s' has no parent window", {Name()}));
  HDC DC = FParent->GetDeviceContext(WindowHandle);
  // The origin is moved first, so the clip rectangle can be given in the control's own coordinates
  // from (0, 0). In the other order it would cut out the parent's top left corner instead of the
  // control's area.
  SetViewportOrgEx(DC, FLeft, FTop, nullptr);
  IntersectClipRect(DC, 0, 0, FWidth, FHeight);
  return DC;
}

// A non-empty keyword also switches the help type to htKeyword, while clearing it leaves the type
// alone. SetHelpContext does the same for htContext, so whoever sets several help values must set
// the type last.
void TControl::SetHelpKeyword(const AnsiString& Value) {
  FHelpKeyword = Value;
  if (!Value.empty()) FHelpType = htKeyword;
}

void TControl::SetHelpContext(THelpContext Value) {
  FHelpContext = Value;
  if (Value) FHelpType = htContext;
}

// The text is fetched by messages, so a control that keeps its text elsewhere can answer them in
// its own way. The buffer has one more byte for the terminating zero. The count returned is
// clamped, as the text may differ between the two messages and a negative answer must not become a
// huge size.
AnsiString TControl::GetText() {
  LRESULT Len = Perform(WM_GETTEXTLENGTH, 0, 0);
  if (Len <= 0) return "";
  AnsiString S(size_t(Len) + 1, '\0');
  LRESULT Got = Perform(WM_GETTEXT, WPARAM(S.size()), LPARAM(S.data()));
  S.resize(size_t(std::clamp<LRESULT>(Got, 0, Len)));
  return S;
}

void TControl::SetText(const AnsiString& Value) {
  if (GetText() != Value) SetTextValue(Value);
}

// Always ends the text with a zero, unless the buffer is empty. "Hello" in a buffer of 4 bytes
// becomes "Hel" and the result is 3; the zero is not counted. The cut is made by bytes, so it can
// split a multibyte character.
Integer TControl::GetTextBuf(std::span<char> Buffer) {
  if (Buffer.empty()) return 0;
  const AnsiString T = GetText();
  const size_t N = std::min(T.size(), Buffer.size() - 1);
  std::copy_n(T.data(), N, Buffer.data());
  Buffer[N] = 0;
  return Integer(N);
}

// The text ends at the first zero byte, so the unused rest of a fixed buffer is not taken in.
// Without a zero the whole view is used.
void TControl::SetTextBuf(std::string_view Buffer) { SetText(AnsiString(Buffer.substr(0, Buffer.find('\0')))); }

void TControl::SetTextValue(const AnsiString& Value) {
  Perform(WM_SETTEXT, 0, LPARAM(Value.c_str()));
  Perform(CM_TEXTCHANGED, 0, 0);
}

// ---- Actions

TBasicAction* TControl::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

// The link is made once and reused when one action replaces another; a null Value frees it. The
// cast requires that GetActionLinkClass names a class derived from TControlActionLink. During
// loading the properties are taken over with defaults checked, so values of the control that are
// already set win over the action's.
void TControl::SetAction(TBasicAction* Value) {
  if (!Value) {
    FActionLink.reset();
    FControlStyle.Exclude(csActionClient);
    return;
  }
  FControlStyle.Include(csActionClient);
  if (!FActionLink) {
    FActionLink.reset(static_cast<TControlActionLink*>(GetActionLinkClass()->Create(this)));
    FActionLink->OnChange = TNotifyEvent(&TControl::DoActionChange, this);
  }
  FActionLink->SetAction(Value);
  ActionChange(Value, ComponentState().Contains(csLoading));
  Value->FreeNotification(this);
}

TClass TControl::GetActionLinkClass() const { return TControlActionLink::StaticClass(); }

void TControl::DoActionChange(TObject* Sender) {
  // Compared with the present action, so a late notice from one that has been replaced changes
  // nothing.
  if (Sender == Action()) ActionChange(Sender, false);
}

// Without CheckDefaults the control takes over the action's values. With it, only properties that
// still look untouched are filled: a caption that is empty or equals the name, a flag still true,
// an empty hint. A button named Button1 with the caption "Store" keeps it, while one captioned
// "Button1" takes the action's caption.
void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* A = dynamic_cast<TCustomAction*>(Sender);
  if (!A) return;
  if (!CheckDefaults || Caption().empty() || Caption() == Name()) SetCaption(A->Caption());
  if (!CheckDefaults || FEnabled) SetEnabled(A->Enabled());
  if (!CheckDefaults || FHint.empty()) SetHint(A->Hint());
  if (!CheckDefaults || FVisible) SetVisible(A->Visible());
  if (!CheckDefaults || !OnClick) OnClick = A->OnExecute();
  if (!CheckDefaults || FHelpContext == 0) SetHelpContext(A->HelpContext());
  if (!CheckDefaults || FHelpKeyword.empty()) SetHelpKeyword(A->HelpKeyword());
  // Last, as giving a context or a keyword chooses the help type.
  if (!CheckDefaults || FHelpType == htContext) SetHelpType(A->HelpType());
}

void TControl::InitiateAction() {
  if (FActionLink) FActionLink->Update();
}

// A value that still equals the action's is left out of the stream; Loaded takes it from the
// action again. Only a value that differs has to be stored with the control. The functions below
// follow the same rule for their properties.
bool TControl::IsCaptionStored() const { return !FActionLink || !FActionLink->IsCaptionLinked(); }
bool TControl::IsEnabledStored() const { return !FActionLink || !FActionLink->IsEnabledLinked(); }
bool TControl::IsHintStored() const { return !FActionLink || !FActionLink->IsHintLinked(); }
bool TControl::IsVisibleStored() const { return !FActionLink || !FActionLink->IsVisibleLinked(); }
bool TControl::IsHelpContextStored() const { return !FActionLink || !FActionLink->IsHelpContextLinked(); }
bool TControl::IsOnClickStored() const { return !FActionLink || !FActionLink->IsOnExecuteLinked(); }

// Clears the pointer to a pop-up menu or an action that is being removed, so none dangles. For the
// action, SetAction(nullptr) frees the whole link and also drops csActionClient.
void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FPopupMenu) FPopupMenu = nullptr;
  else if (FActionLink && AComponent == FActionLink->Action()) SetAction(nullptr);
}

// ---- Messages

LRESULT TControl::Perform(UINT Msg, WPARAM W, LPARAM L) {
  // The message goes straight to FWindowProc as a plain call and does not pass through the Windows
  // message queue. The result is 0 unless a handler sets another.
  TMessage M{Msg, W, L, 0};
  // In use while it handles the message; what its handlers free goes when the operation that
  // sent it ends (see TWinControl::MainWndProc).
  TOperationScope Scope(this, TFreeAtEnd::Never);
  if (FWindowProc) FWindowProc(M);
  return M.Result;
}

// Filters a message before Dispatch takes it to the handlers in the message table: keys are first
// offered to the form, and mouse messages update the hint, the button state or an automatic drag.
// A return from here means that no handler of this control sees the message.
void TControl::WndProc(TMessage& Message) {
  UINT Msg = Message.Msg;
  if (Msg >= WM_KEYFIRST && Msg <= WM_KEYLAST) {
    TCustomForm* Form = GetParentForm(this);
    if (Form && Form->WantChildKey(this, Message)) return;
  } else if (Msg >= WM_MOUSEFIRST && Msg <= WM_MOUSELAST) {
    // Controls without csDoubleClicks get a second press instead of a double-click. The distance
    // between the two messages is the same for all three buttons, so one subtraction serves them.
    // Msg is changed along with the message, so the switch below treats it as a press.
    if (!FControlStyle.Contains(csDoubleClicks) &&
        (Msg == WM_LBUTTONDBLCLK || Msg == WM_RBUTTONDBLCLK || Msg == WM_MBUTTONDBLCLK))
      Message.Msg = Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    switch (Msg) {
      case WM_MOUSEMOVE:
        if (Application) Application->HintMouseMessage(this, Message);
        break;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        // With automatic dragging the press belongs to the drag: it is not dispatched, so it
        // causes neither OnMouseDown nor the start of a click. The designer is excluded, as it
        // needs the mouse for itself.
        if (FDragMode == dmAutomatic && !ComponentState().Contains(csDesigning)) {
          BeginDrag(Mouse->DragImmediate(), Mouse->DragThreshold());
          return;
        }
        FControlState.Include(csLButtonDown);
        break;
      case WM_LBUTTONUP: FControlState.Exclude(csLButtonDown); break;
      default: break;
    }
  }
  Dispatch(&Message);
}

// A control without a window of its own keeps its text in FText, and the text messages sent by
// GetText and SetTextValue end here. A null pointer in WM_SETTEXT gives an empty text.
void TControl::DefaultHandler(void* Message) {
  auto& M = *static_cast<TMessage*>(Message);
  switch (M.Msg) {
    case WM_GETTEXT: M.Result = AnswerGetText(FText, M.WParam, M.LParam); break;
    case WM_GETTEXTLENGTH: M.Result = LRESULT(FText.size()); break;
    case WM_SETTEXT:
      FText = M.LParam ? reinterpret_cast<const char*>(M.LParam) : "";
      M.Result = 1;
      break;
    default: break;
  }
}

void TControl::SendCancelMode() {
  TControl* C = this;
  while (C && !C->Is<TCustomForm>()) C = C->FParent;
  // The loop above stops only at a form or at null, which is what makes this static_cast valid.
  if (auto* F = static_cast<TCustomForm*>(C)) F->SendCancelMode(this);
}

void TControl::DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Shift) {
  if (FControlStyle.Contains(csNoStdEvents)) return;
  // The flags in the message cannot express a double-click, so the caller adds ssDouble through
  // Shift. The coordinates are read as signed numbers, because with the mouse captured the pointer
  // can be left of or above the control.
  MouseDown(Button, KeysToShiftState(Message.WParam) + Shift, GET_X_LPARAM(Message.LParam),
            GET_Y_LPARAM(Message.LParam));
}

void TControl::DoMouseUp(TMessage& Message, TMouseButton Button) {
  if (FControlStyle.Contains(csNoStdEvents)) return;
  MouseUp(Button, KeysToShiftState(Message.WParam), GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
}

// The capture makes sure the release arrives here even if the pointer has left the control, and
// csClicked marks that a click has begun; WMLButtonUp uses up both. They are set before the event,
// so an OnMouseDown handler that cancels the press finds the complete state.
void TControl::WMLButtonDown(TMessage& Message) {
  SendCancelMode();
  DefaultHandler(&Message);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  if (FControlStyle.Contains(csClickEvents)) FControlState.Include(csClicked);
  DoMouseDown(Message, mbLeft, {});
}

void TControl::WMRButtonDown(TMessage& Message) {
  SendCancelMode();
  DefaultHandler(&Message);
  DoMouseDown(Message, mbRight, {});
}

void TControl::WMMButtonDown(TMessage& Message) {
  SendCancelMode();
  DefaultHandler(&Message);
  DoMouseDown(Message, mbMiddle, {});
}

void TControl::WMLButtonDblClk(TMessage& Message) {
  SendCancelMode();
  DefaultHandler(&Message);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  // csClicked is not set here, so the release after a double-click causes no second Click. The
  // full sequence is press, Click, release event, then DblClick, press event with ssDouble,
  // release event.
  if (FControlStyle.Contains(csClickEvents)) DblClick();
  DoMouseDown(Message, mbLeft, {ssDouble});
}

void TControl::WMRButtonDblClk(TMessage& Message) {
  DefaultHandler(&Message);
  DoMouseDown(Message, mbRight, {ssDouble});
}

void TControl::WMMButtonDblClk(TMessage& Message) {
  DefaultHandler(&Message);
  DoMouseDown(Message, mbMiddle, {ssDouble});
}

void TControl::WMMouseMove(TMessage& Message) {
  DefaultHandler(&Message);
  if (!FControlStyle.Contains(csNoStdEvents))
    MouseMove(KeysToShiftState(Message.WParam), GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
}

// The capture is given up and csClicked cleared before Click, since its handler may open another
// window or run messages of its own. A release outside the client area, such as at (-3, 10), is no
// click, but OnMouseUp still follows.
void TControl::WMLButtonUp(TMessage& Message) {
  DefaultHandler(&Message);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
  if (FControlState.Contains(csClicked)) {
    FControlState.Exclude(csClicked);
    if (ClientRect().Contains(TPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)))) Click();
  }
  DoMouseUp(Message, mbLeft);
}

void TControl::WMRButtonUp(TMessage& Message) {
  DefaultHandler(&Message);
  DoMouseUp(Message, mbRight);
}

void TControl::WMMButtonUp(TMessage& Message) {
  DefaultHandler(&Message);
  DoMouseUp(Message, mbMiddle);
}

void TControl::WMMouseWheel(TMessage& Message) {
  if (MouseWheelHandled(Message)) Message.Result = 1;
  else DefaultHandler(&Message);
}

// The low word holds the key flags and the high word the signed wheel distance: 0xFF88 read as
// SmallInt is -120. Unlike the other mouse messages, this one carries screen coordinates, and they
// are passed on unchanged.
bool TControl::MouseWheelHandled(const TMessage& Message) {
  TShiftState Shift = KeysToShiftState(WPARAM(Message.WParamLo()));
  TPoint Pos(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  return DoMouseWheel(Shift, SmallInt(Message.WParamHi()), Pos);
}

// The general event comes first, and only when it leaves Handled false does the one for the
// direction follow. A distance of 0 raises neither of the two.
bool TControl::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  bool Handled = false;
  OnMouseWheel(this, Shift, WheelDelta, MousePos, Handled);
  if (!Handled) {
    if (WheelDelta < 0) OnMouseWheelDown(this, Shift, MousePos, Handled);
    else if (WheelDelta > 0) OnMouseWheelUp(this, Shift, MousePos, Handled);
  }
  return Handled;
}

void TControl::CMMouseWheel(TMessage& Message) { WMMouseWheel(Message); }

// Gives up the capture and forgets a press in progress, so the release that follows later does not
// count as a click.
void TControl::WMCancelMode(TMessage& Message) {
  DefaultHandler(&Message);
  if (MouseCapture()) {
    SetMouseCapture(false);
    if (FControlState.Contains(csLButtonDown)) {
      FControlState.Exclude(csLButtonDown);
      FControlState.Exclude(csClicked);
    }
  }
}

void TControl::WMWindowPosChanged(TMessage& Message) { DefaultHandler(&Message); }

// A result that is already set means someone else has answered. The position is needed twice: Temp
// in client coordinates for the event, Pt in screen coordinates for the menu. A menu called by
// keyboard comes with (-1, -1); the event gets that value as it is, and the menu opens at the
// control's top left corner.
void TControl::WMContextMenu(TMessage& Message) {
  if (Message.Result || ComponentState().Contains(csDesigning)) return;
  TPoint Pt(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  bool FromKeyboard = Pt.X == -1 && Pt.Y == -1;
  TPoint Temp = Pt;
  if (!FromKeyboard) {
    Temp = ScreenToClient(Pt);
    if (!ClientRect().Contains(Temp)) {
      DefaultHandler(&Message);
      return;
    }
  }
  bool Handled = false;
  // The event is asked before the control's own menu, so a handler can show something else or
  // suppress the menu by setting Handled.
  DoContextPopup(Temp, Handled);
  Message.Result = Handled;
  if (Handled) return;
  if (FPopupMenu && FPopupMenu->AutoPopup()) {
    SendCancelMode();
    FPopupMenu->SetPopupComponent(this);
    if (FromKeyboard) Pt = ClientToScreen({0, 0});
    FPopupMenu->Popup(Pt.X, Pt.Y);
    Message.Result = 1;
  }
  if (!Message.Result) DefaultHandler(&Message);
}

void TControl::DoContextPopup(TPoint MousePos, bool& Handled) { OnContextPopup(this, MousePos, Handled); }

// The first argument is true because after hiding FVisible is already false, yet the area must
// still be repainted. A control that has just been hidden is not treated as opaque, so the
// background behind it is erased.
void TControl::CMVisibleChanged(TMessage&) { InvalidateControl(true, FVisible && FControlStyle.Contains(csOpaque)); }

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }
void TControl::CMFontChanged(TMessage&) { Invalidate(); }
void TControl::CMColorChanged(TMessage&) { Invalidate(); }
void TControl::CMSysColorChange(TMessage&) { Invalidate(); }

// The sender may pass the colour in LParam with a nonzero WParam; otherwise it is read from the
// parent. SetColor clears ParentColor, so the flag is set again at the end, or the control would
// follow its parent only once. The font, hint and reading direction handlers restore their flags
// in the same way.
void TControl::CMParentColorChanged(TMessage& Message) {
  if (!FParentColor) return;
  if (Message.WParam) SetColor(TColor(Message.LParam));
  else if (FParent) SetColor(FParent->FColor);
  FParentColor = true;
}

void TControl::CMParentFontChanged(TMessage& Message) {
  if (!FParentFont) return;
  if (Message.WParam) SetFont(reinterpret_cast<TFont*>(Message.LParam));
  else if (FParent) SetFont(FParent->FFont.get());
  FParentFont = true;
}

void TControl::CMParentShowHintChanged(TMessage&) {
  if (!FParentShowHint || !FParent) return;
  SetShowHint(FParent->FShowHint);
  FParentShowHint = true;
}

void TControl::CMHitTest(TMessage& Message) { Message.Result = HTCLIENT; }

// Each parent is told with a nonzero LParam and passes the notice on to its own parent. The event
// fires only where LParam is 0, at the control the message was first sent to, so ancestors learn
// of the pointer without raising OnMouseEnter.
void TControl::CMMouseEnter(TMessage& Message) {
  if (FParent) FParent->Perform(CM_MOUSEENTER, 0, LPARAM(this));
  if (Message.LParam == 0) OnMouseEnter(this);
}

void TControl::CMMouseLeave(TMessage& Message) {
  if (FParent) FParent->Perform(CM_MOUSELEAVE, 0, LPARAM(this));
  if (Message.LParam == 0) OnMouseLeave(this);
}

void TControl::CMHintShow(TMessage& Message) {
  // An action's OnHint may change or suppress the hint.
  auto* Info = reinterpret_cast<THintInfo*>(Message.LParam);
  if (!Info || !FActionLink) return;
  if (auto* A = dynamic_cast<TCustomAction*>(FActionLink->Action()))
    if (!A->DoHint(Info->HintStr)) Message.Result = 1;
}

// ---- Events

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, Integer X, Integer Y) { OnMouseMove(this, Shift, X, Y); }

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  OnMouseUp(this, Button, Shift, X, Y);
}

// An OnClick of the control's own takes precedence over the action. When OnClick is just the
// action's handler or is empty, the link executes the action, so the click takes the action's full
// route. In the designer or without a link, OnClick is called directly.
void TControl::Click() {
  TBasicAction* A = Action();
  if (OnClick && A && !(OnClick == A->OnExecute())) OnClick(this);
  else if (!ComponentState().Contains(csDesigning) && FActionLink) FActionLink->Execute(this);
  else OnClick(this);
}

void TControl::DblClick() { OnDblClick(this); }

// ---- Painting

void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
  // In the designer hidden controls are invalidated too. The rectangle is in the parent's
  // coordinates, as it is the parent's window that gets repainted. Its background is erased only
  // if neither the control nor the parent is opaque, which avoids flicker.
  if ((IsVisible || ComponentState().Contains(csDesigning)) && FParent && FParent->HandleAllocated()) {
    TRect R = BoundsRect();
    InvalidateRect(FParent->Handle(), &R, !(IsOpaque || FParent->FControlStyle.Contains(csOpaque)));
  }
}

void TControl::Invalidate() { InvalidateControl(FVisible, FControlStyle.Contains(csOpaque)); }

void TControl::Update() {
  if (FParent) FParent->Update();
}

void TControl::Repaint() {
  if (!FVisible || !FParent || !FParent->HandleAllocated()) return;
  // An opaque control covers its whole area, so it can be painted at once, clipped to its bounds.
  // For any other the parent's background has to be drawn again first, which takes the way through
  // invalidation.
  if (FControlStyle.Contains(csOpaque)) {
    HDC DC = GetDC(FParent->Handle());
    IntersectClipRect(DC, FLeft, FTop, FLeft + FWidth, FTop + FHeight);
    FParent->PaintControls(DC, this);
    ReleaseDC(FParent->Handle(), DC);
  } else {
    Invalidate();
    Update();
  }
}

// The end of the parent's list is the top of the order, so TopMost appends the control and
// otherwise it goes to the front.
void TControl::SetZOrder(bool TopMost) {
  if (!FParent) return;
  auto& L = FParent->FControls;
  auto It = std::find(L.begin(), L.end(), this);
  if (It == L.end()) return;
  L.erase(It);
  if (TopMost) L.push_back(this);
  else L.insert(L.begin(), this);
  InvalidateControl(FVisible, true);
}

// ---- Mouse capture and dragging

bool TControl::MouseCapture() {
  if (TWinControl::CaptureControl() == this) return true;
  auto* W = dynamic_cast<TWinControl*>(this);
  return W && W->HandleAllocated() && GetCapture() == W->Handle();
}

void TControl::SetMouseCapture(bool Value) {
  // Releasing acts only if this control holds the capture, so it cannot take the mouse away from
  // another one.
  if (MouseCapture() == Value) return;
  TWinControl::SetCaptureControl(Value ? this : nullptr);
}

namespace {

/// The drag in progress (one at a time, as the mouse is one).
struct TDragOperation {
  TControl* Source = nullptr;
  TDragObject* Object = nullptr;
  // True when the object has to be deleted with the operation; otherwise it belongs to the code
  // that supplied it.
  bool OwnObject = false;
  TControl* Target = nullptr;
  TPoint Start;
  Integer Threshold = -1;  // >= 0 until the pointer has moved that far
  // The last answer of the present target; DragDone drops only when it is true.
  bool Accepted = false;
};
// Null means that no drag is under way. Event handlers may end the drag, so gDrag must be checked
// again after each call that can run one.
TDragOperation* gDrag = nullptr;

TPoint TargetPos(TControl* Target, TPoint Screen) { return Target->ScreenToClient(Screen); }

}  // namespace

bool TControl::Dragging() const { return gDrag && gDrag->Source == this; }

/// Moves the drag to a screen point: the controls left and entered are told.
void DragTo(TPoint Screen) {
  if (!gDrag) return;
  // Small movements during a click must not start a drag. With a threshold of 5, a move by (3, 4)
  // is ignored and one by (5, 0) starts the drag. From then on -1 switches the test off, even if
  // the pointer comes back.
  if (gDrag->Threshold >= 0) {
    if (std::abs(Screen.X - gDrag->Start.X) < gDrag->Threshold &&
        std::abs(Screen.Y - gDrag->Start.Y) < gDrag->Threshold)
      return;
    gDrag->Threshold = -1;
  }
  gDrag->Object->DragPos = Screen;
  TControl* Target = FindDragTarget(Screen, false);
  if (Target) gDrag->Object->DragTargetPos = TargetPos(Target, Screen);
  // The old target hears dsDragLeave before the new one hears dsDragEnter. The new target is
  // stored before its event runs, so if the handler frees that control, DragLosesControl finds the
  // pointer and clears it.
  if (Target != gDrag->Target) {
    if (gDrag->Target) {
      bool Accept = false;
      TPoint P = TargetPos(gDrag->Target, Screen);
      gDrag->Target->DragOver(gDrag->Source, P.X, P.Y, dsDragLeave, Accept);
      if (!gDrag) return;  // a handler freed the control the drag went with
    }
    gDrag->Target = Target;
    gDrag->Object->DragTarget = Target;
    if (Target) {
      bool Accept = false;
      TPoint P = TargetPos(Target, Screen);
      Target->DragOver(gDrag->Source, P.X, P.Y, dsDragEnter, Accept);
      if (!gDrag) return;
      gDrag->Accepted = Accept;
    }
  } else if (Target) {
    bool Accept = false;
    TPoint P = TargetPos(Target, Screen);
    Target->DragOver(gDrag->Source, P.X, P.Y, dsDragMove, Accept);
    if (!gDrag) return;
    gDrag->Accepted = Accept;
  }
  const TPoint P = gDrag->Object->DragTargetPos;
  const TCursor Cursor = gDrag->Object->GetDragCursor(gDrag->Accepted, P.X, P.Y);
  // The parameter named Screen hides the global object, hence the full qualification.
  if (::qw::Screen) SetCursor(::qw::Screen->Cursors(Cursor));
}

/// Ends the drag: drops on the target that accepted it, then tells the source.
void DragDone(bool Drop) {
  if (!gDrag) return;
  // The global pointer is emptied first, so a handler that calls EndDrag, or a loss of the
  // capture, finds no drag and cannot end it twice. The local owner keeps the operation alive
  // until the end of this function.
  std::unique_ptr<TDragOperation> Op(gDrag);
  gDrag = nullptr;
  TWinControl::SetCaptureControl(nullptr);
  // A threshold still waiting means the pointer never moved far enough: nothing was entered, so
  // nothing is dropped on or left.
  TControl* Target = Op->Threshold >= 0 ? nullptr : Op->Target;
  TPoint P;
  if (Target) P = TargetPos(Target, Op->Object->DragPos);
  bool Dropped = Drop && Target && Op->Accepted;
  // A target that was entered but gets no drop still has to hear dsDragLeave, so it can undo any
  // highlighting.
  if (Target && !Dropped) {
    bool Accept = false;
    Target->DragOver(Op->Source, P.X, P.Y, dsDragLeave, Accept);
  }
  Op->Object->Dropped = Dropped;
  if (Dropped) Target->DragDrop(Op->Source, P.X, P.Y);
  // A control's drag object tells its control; the source hears of other objects' ends here.
  Op->Object->Finished(Dropped ? Target : nullptr, P.X, P.Y, Dropped);
  if (!dynamic_cast<TBaseDragControlObject*>(Op->Object)) Op->Source->DoEndDrag(Dropped ? Target : nullptr, P.X, P.Y);
  // The object goes last, because Finished and the test for its class above still use it.
  if (Op->OwnObject) delete Op->Object;
}

TDragObject* ActiveDragObject() { return gDrag ? gDrag->Object : nullptr; }

namespace {

/// A control freed while a drag knows it: the drag it started ends without a word (its events
/// would go to a control that is gone), and a drag over it loses it as its target.
void DragLosesControl(TControl* C) {
  if (!gDrag) return;
  // The target pointers are cleared before the source is looked at, because the control may be the
  // target of a drag that another control started. Such a drag goes on, just without a target.
  if (gDrag->Object && gDrag->Object->Control == C) gDrag->Object->Control = nullptr;
  if (gDrag->Object && gDrag->Object->DragTarget == C) gDrag->Object->DragTarget = nullptr;
  if (gDrag->Target == C) gDrag->Target = nullptr;
  if (gDrag->Source != C) return;
  std::unique_ptr<TDragOperation> Op(std::exchange(gDrag, nullptr));
  if (Op->OwnObject) delete Op->Object;
}

}  // namespace

/// Whether a drag is under way (the window procedures route the mouse to it).
bool DragActive() { return gDrag != nullptr; }

// ---- TDragObject

void TDragObject::Assign(TDragObject* Source) {
  if (!Source) return;
  Control = Source->Control;
  DragTarget = Source->DragTarget;
  DragHandle = Source->DragHandle;
  DragPos = Source->DragPos;
  DragTargetPos = Source->DragTargetPos;
  MouseDeltaX = Source->MouseDeltaX;
  MouseDeltaY = Source->MouseDeltaY;
  Dropped = Source->Dropped;
  Cancelling = Source->Cancelling;
  RightClickCancels = Source->RightClickCancels;
  AlwaysShowDragImages = Source->AlwaysShowDragImages;
}

HINSTANCE TDragObject::Instance() { return GetModuleHandle(nullptr); }

void TDragObject::HideDragImage() {
  if (TDragImageList* Images = GetDragImages()) Images->HideDragImage();
}

void TDragObject::ShowDragImage() {
  if (TDragImageList* Images = GetDragImages()) Images->ShowDragImage();
}

TCursor TDragObject::GetDragCursor(bool Accepted, Integer, Integer) { return Accepted ? crDrag : crNoDrop; }

void TDragObject::WndProc(TMessage& Msg) {
  // An object whose drag has ended may still receive messages; it must not steer a later drag.
  if (ActiveDragObject() != this) return;
  // Mouse messages give positions relative to the window that has the capture, which BeginDrag
  // stored in DragHandle, while the drag works in screen coordinates.
  auto PointerAt = [&] {
    TPoint P(GET_X_LPARAM(Msg.LParam), GET_Y_LPARAM(Msg.LParam));
    if (DragHandle) ::qw::ClientToScreen(DragHandle, &P);
    return P;
  };
  switch (Msg.Msg) {
    case WM_MOUSEMOVE: DragTo(PointerAt()); break;
    case WM_LBUTTONUP:
      // The last position is processed before the drop, so the target is the control under the
      // pointer at the release and not the one from the previous move.
      DragTo(PointerAt());
      DragDone(true);  // may free this object
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      if (!RightClickCancels) break;
      // Set before DragDone, so the end handlers can tell a cancelled drag from a missed drop;
      // afterwards this object may be gone.
      Cancelling = true;
      DragDone(false);
      break;
    case WM_KEYDOWN:
      if (Msg.WParam != WPARAM(VK_ESCAPE)) break;
      Cancelling = true;
      DragDone(false);
      break;
    default: break;
  }
}

void TControl::BeginDrag(bool Immediate, Integer Threshold) {
  // Only one drag exists at a time, so a second request is ignored, as is one in the designer. A
  // negative threshold stands for the setting in Mouse.
  if (gDrag || ComponentState().Contains(csDesigning)) return;
  if (Threshold < 0) Threshold = Mouse->DragThreshold();
  auto Op = std::make_unique<TDragOperation>();
  Op->Source = this;
  TDragObject* Obj = nullptr;
  // The handler may supply a drag object of its own; if it leaves Obj null, a plain one is made
  // below. gDrag is still null here, so an exception in the handler leaves no half-started drag
  // behind.
  OnStartDrag(this, Obj);
  Op->OwnObject = Obj == nullptr || FreedAtDragEnd(Obj);
  Op->Object = Obj ? Obj : new TDragObject;
  Op->Object->Control = this;
  GetCursorPos(&Op->Start);
  Op->Object->DragPos = Op->Start;
  const TPoint Grip = ScreenToClient(Op->Start);
  // The grip is kept as a fraction of the control's size, so a control 200 wide taken at 50 gives
  // 0.25. A width or height of 0 gives 0 instead of a division by zero.
  Op->Object->MouseDeltaX = FWidth > 0 ? double(Grip.X) / FWidth : 0;
  Op->Object->MouseDeltaY = FHeight > 0 ? double(Grip.Y) / FHeight : 0;
  Op->Threshold = Immediate ? -1 : Threshold;
  // The drag is published before the mouse is captured, since DragActive and ActiveDragObject must
  // already answer when captured messages come in. The window that got the capture is then noted
  // as the base for mouse positions.
  gDrag = Op.release();
  TWinControl::SetCaptureControl(this);
  gDrag->Object->DragHandle = GetCapture();
  if (Immediate) DragTo(gDrag->Start);
}

void TControl::EndDrag(bool Drop) {
  if (Dragging()) DragDone(Drop);
}

void TControl::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
  // A handler that leaves Accept alone accepts the drag, while a control without a handler refuses
  // it.
  Accept = static_cast<bool>(OnDragOver);
  OnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DragDrop(TObject* Source, Integer X, Integer Y) { OnDragDrop(this, Source, X, Y); }

void TControl::DoEndDrag(TObject* Target, Integer X, Integer Y) { OnEndDrag(this, Target, X, Y); }

// ---- Streams

void TControl::ReadState(TReader* Reader) {
  auto Reading = ScopedInclude(FControlState, csReadingState);
  // The parent is set before the properties are read, so position, alignment and inherited looks
  // already apply to the right parent.
  if (auto* P = dynamic_cast<TWinControl*>(Reader->Parent())) SetParent(P);
  TComponent::ReadState(Reader);
  // The setters send no parent messages while csReading is set, so the parent's colour, font and
  // hint setting are taken over here, once the flags have their final values.
  if (FParent) {
    Perform(CM_PARENTCOLORCHANGED, 0, 0);
    Perform(CM_PARENTFONTCHANGED, 0, 0);
    Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
  }
}

// UpdateAnchorRules and other methods do nothing while csLoading is set, so the inherited Loaded
// has to run first. The action fills only values still at their defaults, so what the stream gave
// the control is kept.
void TControl::Loaded() {
  TComponent::Loaded();
  if (TBasicAction* A = Action()) ActionChange(A, true);
  UpdateAnchorRules();
}

void TControl::DefineProperties(TFiler* Filer) {
  TComponent::DefineProperties(Filer);
  // Where an aligned or anchored control was placed by hand, kept for the designer.
  auto Explicit = [&](const char* Name, Integer TRect::*Part, bool Size) {
    Filer->DefineProperty(
        Name, [this, Part](TReader* R) { FExplicitBounds.*Part = R->ReadInteger(); },
        [this, Part, Size](TWriter* W) {
          W->WriteInteger(Size ? (Part == &TRect::Right ? FExplicitBounds.Width() : FExplicitBounds.Height())
                               : FExplicitBounds.*Part);
        },
        false);
  };
  // Read only: the explicit bounds are made again from the live bounds.
  Explicit("ExplicitLeft", &TRect::Left, false);
  Explicit("ExplicitTop", &TRect::Top, false);
  // The stream holds a width but the field is a right edge, so ExplicitLeft has to be read first:
  // Left 10 and a width of 80 give Right 90. ExplicitTop and the height depend on each other in
  // the same way.
  Filer->DefineProperty(
      "ExplicitWidth", [this](TReader* R) { FExplicitBounds.Right = FExplicitBounds.Left + R->ReadInteger(); }, nullptr,
      false);
  Filer->DefineProperty(
      "ExplicitHeight", [this](TReader* R) { FExplicitBounds.Bottom = FExplicitBounds.Top + R->ReadInteger(); },
      nullptr, false);
}

// ---- TControlActionLink

TControlActionLink::TControlActionLink(TObject* AClient) : TActionLink(AClient) {
  // Named with its class because a virtual call in a constructor does not reach overrides in
  // derived classes anyway. It throws for a client that is not a control, so a finished link has a
  // valid FClient.
  TControlActionLink::AssignClient(AClient);
}

void TControlActionLink::AssignClient(TObject* AClient) {
  auto* C = dynamic_cast<TControl*>(AClient);
  if (!C) throw EInvalidCast("The client of a control's action link must be a control");
  FClient = C;
}

namespace {

TCustomAction* CustomAction(TBasicAction* A) { return dynamic_cast<TCustomAction*>(A); }

}  // namespace

// Linked means that the control still shows the action's present value: changing the control's
// caption from "Open" to "Open file" unlinks it. Since the setters below test this first, an
// action must tell its links before it stores a new value itself, or the comparison would already
// fail.
bool TControlActionLink::IsCaptionLinked() {
  auto* A = CustomAction(FAction);
  return TActionLink::IsCaptionLinked() && A && FClient->Caption() == A->Caption();
}

bool TControlActionLink::IsEnabledLinked() {
  auto* A = CustomAction(FAction);
  return TActionLink::IsEnabledLinked() && A && FClient->Enabled() == A->Enabled();
}

bool TControlActionLink::IsHintLinked() {
  auto* A = CustomAction(FAction);
  return TActionLink::IsHintLinked() && A && FClient->Hint() == A->Hint();
}

bool TControlActionLink::IsHelpContextLinked() {
  auto* A = CustomAction(FAction);
  return TActionLink::IsHelpContextLinked() && A && FClient->HelpContext() == A->HelpContext();
}

// Context, keyword and type must all match, because setting one of them on the control can change
// the help type.
bool TControlActionLink::IsHelpLinked() {
  auto* A = CustomAction(FAction);
  return TActionLink::IsHelpLinked() && A && FClient->HelpContext() == A->HelpContext() &&
         FClient->HelpKeyword() == A->HelpKeyword() && FClient->HelpType() == A->HelpType();
}

bool TControlActionLink::IsVisibleLinked() {
  auto* A = CustomAction(FAction);
  return TActionLink::IsVisibleLinked() && A && FClient->Visible() == A->Visible();
}

bool TControlActionLink::IsOnExecuteLinked() {
  return TActionLink::IsOnExecuteLinked() && FAction && FClient->OnClick == FAction->OnExecute();
}

void TControlActionLink::SetCaption(const AnsiString& Value) {
  if (IsCaptionLinked()) FClient->SetCaption(Value);
}

void TControlActionLink::SetEnabled(bool Value) {
  if (IsEnabledLinked()) FClient->SetEnabled(Value);
}

void TControlActionLink::SetHint(const AnsiString& Value) {
  if (IsHintLinked()) FClient->SetHint(Value);
}

void TControlActionLink::SetHelpContext(THelpContext Value) {
  if (!IsHelpContextLinked()) return;
  // Taken before the context changes, as afterwards the comparison with the action would fail. A
  // nonzero context switches the client to htContext, so a client that was fully linked gets the
  // action's type back.
  const bool Linked = IsHelpLinked();
  FClient->SetHelpContext(Value);
  if (Linked) FClient->SetHelpType(CustomAction(FAction)->HelpType());
}

// The client's help type stays the action's, although a new keyword or context chooses it.
void TControlActionLink::SetHelpKeyword(const AnsiString& Value) {
  if (!IsHelpLinked()) return;
  FClient->SetHelpKeyword(Value);
  FClient->SetHelpType(CustomAction(FAction)->HelpType());
}

void TControlActionLink::SetHelpType(THelpType Value) {
  if (IsHelpLinked()) FClient->SetHelpType(Value);
}

void TControlActionLink::SetVisible(bool Value) {
  if (IsVisibleLinked()) FClient->SetVisible(Value);
}

void TControlActionLink::SetOnExecute(const TNotifyEvent& Value) {
  if (IsOnExecuteLinked()) FClient->OnClick = Value;
}

// ---- TMouse

namespace {
TMouse gMouse;
}  // namespace

TMouse* Mouse = &gMouse;

TPoint TMouse::CursorPos() const {
  TPoint P;
  GetCursorPos(&P);
  return P;
}

// Qualified because the member of the same name hides the Windows function.
void TMouse::SetCursorPos(const TPoint& Value) { ::qw::SetCursorPos(Value.X, Value.Y); }
HWND TMouse::Capture() const { return GetCapture(); }

UINT TMouse::RegWheelMessage() const { return RegisterWindowMessage("MSWHEEL_ROLLMSG"); }

// Reads the wheel setting again when it is named or when Setting is 0. If Windows does not answer,
// the old number of lines stays.
void TMouse::SettingChanged(Integer Setting) {
  if (Setting != 0 && UINT(Setting) != SPI_GETWHEELSCROLLLINES) return;
  UINT Lines = 0;
  if (SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &Lines, 0)) FWheelScrollLines = Integer(Lines);
}

void TMouse::SetCapture(HWND Value) {
  // A null handle gives the capture up; any other window receives it.
  if (Value) ::qw::SetCapture(Value);
  else ReleaseCapture();
}

}  // namespace qw

/*
 * Draws a flat, drop-down or colour-fading tool-bar button and builds the shared skins and arrows
 * that other controls can look up. Mouse, action and enabled-state handlers change a few shared
 * fields (FState, FDown, FMouseInControl, FPressing, FDropDownPushed) and request a redraw; Paint
 * turns those fields into a skin state, a glyph cell and a content offset. Buttons of one group
 * stay exclusive through a message broadcast by the parent. The skins are built by the first
 * constructor that runs and stay until Finalize_XPSpeedButtons, so pointers handed out before that
 * call must not be used after it.
 */
#include "controls/SpeedButtons.h"

#include <map>

#include "base/ClassRegistry.h"
#include "base/Published.h"
#include "base/Strings.h"
#include "platform/Gdi.h"
#include "platform/Window.h"
#include "controls/Startup.h"
#include "controls/BitmapUtils.h"
#include "controls/Graphics.h"
#include "controls/ThemeParts.h"
#include "controls/Utils.h"
#include "ui/ActnList.h"
#include "ui/ImgList.h"

namespace qw {

// The base class supplies accessors and defaults but keeps its properties unpublished;
// TXPSpeedButton then publishes them by name alone. The Message entries tie window and control
// messages to their handler methods, so a new handler needs an entry here too.
QW_PUBLISHED(
    TXPCustomSpeedButton, "XPExtCtrls",
    Property("AllowAllUp", &TXPCustomSpeedButton::AllowAllUp, &TXPCustomSpeedButton::SetAllowAllUp)
        .Default(false)
        .Unpublished(),
    Property("Down", &TXPCustomSpeedButton::Down, &TXPCustomSpeedButton::SetDown).Default(false).Unpublished(),
    Property("DropdownMenu", &TXPCustomSpeedButton::DropdownMenu, &TXPCustomSpeedButton::SetDropdownMenu).Unpublished(),
    Property("Flat", &TXPCustomSpeedButton::Flat, &TXPCustomSpeedButton::SetFlat).Default(false).Unpublished(),
    Property("Glyph", &TXPCustomSpeedButton::Glyph, &TXPCustomSpeedButton::SetGlyph).Unpublished(),
    Property("GroupIndex", &TXPCustomSpeedButton::GroupIndex, &TXPCustomSpeedButton::SetGroupIndex)
        .Default(0)
        .Unpublished(),
    Property("Kind", &TXPCustomSpeedButton::Kind, &TXPCustomSpeedButton::SetKind).Default(xskStandard).Unpublished(),
    Property("Layout", &TXPCustomSpeedButton::Layout, &TXPCustomSpeedButton::SetLayout)
        .Default(blGlyphLeft)
        .Unpublished(),
    Property("Margin", &TXPCustomSpeedButton::Margin, &TXPCustomSpeedButton::SetMargin).Default(-1).Unpublished(),
    Property("NumGlyphs", &TXPCustomSpeedButton::NumGlyphs, &TXPCustomSpeedButton::SetNumGlyphs)
        .Default(1)
        .Unpublished(),
    Property("Spacing", &TXPCustomSpeedButton::Spacing, &TXPCustomSpeedButton::SetSpacing).Default(4).Unpublished(),
    Property("Style", &TXPCustomSpeedButton::Style, &TXPCustomSpeedButton::SetStyle).Default(xssButton).Unpublished(),
    Message(CM_MOUSEENTER, &TXPCustomSpeedButton::CMMouseEnter),
    Message(CM_MOUSELEAVE, &TXPCustomSpeedButton::CMMouseLeave),
    Message(CM_DIALOGCHAR, &TXPCustomSpeedButton::CMDialogChar),
    Message(CM_BUTTONPRESSED, &TXPCustomSpeedButton::CMButtonPressed),
    Message(CM_ENABLEDCHANGED, &TXPCustomSpeedButton::CMEnabledChanged),
    Message(CM_SYSCOLORCHANGE, &TXPCustomSpeedButton::CMSysColorChange),
    Message(CM_FONTCHANGED, &TXPCustomSpeedButton::CMFontChanged),
    Message(CM_TEXTCHANGED, &TXPCustomSpeedButton::CMTextChanged),
    Message(WM_LBUTTONDBLCLK, &TXPCustomSpeedButton::WMLButtonDblClk),
    Message(WM_ERASEBKGND, &TXPCustomSpeedButton::WMEraseBkgnd), Message(WM_SIZE, &TXPCustomSpeedButton::WMSize))

QW_PUBLISHED(TXPSpeedButton, "XPExtCtrls", Property("Action"), Property("Align"), Property("AllowAllUp"),
             Property("Anchors"), Property("Caption"), Property("Color"), Property("Constraints"), Property("Down"),
             Property("DragCursor"), Property("DragMode"), Property("DropdownMenu"), Property("Enabled"),
             Property("Flat"), Property("Font"), Property("Glyph"), Property("GroupIndex"), Property("Kind"),
             Property("Layout"), Property("Margin"), Property("NumGlyphs"), Property("ParentColor"),
             Property("ParentFont"), Property("ParentShowHint"), Property("PopupMenu"), Property("ShowHint"),
             Property("SmoothDraw"), Property("Spacing"), Property("Style"), Property("Transparent").Default(true),
             Property("Visible"), Event("OnClick"), Event("OnContextPopup"), Event("OnDblClick"), Event("OnDragDrop"),
             Event("OnDragOver"), Event("OnEndDrag"), Event("OnMouseDown"), Event("OnMouseEnter"),
             Event("OnMouseLeave"), Event("OnMouseMove"), Event("OnMouseUp"), Event("OnStartDrag"))

void Initialize_XPSpeedButtons() { RegisterClasses({TXPSpeedButton::StaticClass()}); }

namespace {

// The flat theme's tool-bar button by skin state (normal, hot, pressed, disabled, checked,
// checked-hot): fill and border; a normal or disabled button shows no face.
struct TThemedFace {
  // When false, both painters return before they read Fill and Border, so the zeros in such rows
  // are not colours.
  bool Drawn;
  TColor Fill, Border;
};
// Indexed directly by skin state, so the row order must match the cBtnState values, and a new
// state needs a new row.
constexpr TThemedFace cThemedFaces[] = {
    {false, 0, 0}, {true, TColor(0xFFF6EF), TColor(0xB99D7F)}, {true, TColor(0xE3CBB9), TColor(0x9D7F5A)},
    {false, 0, 0}, {true, TColor(0xF0E2D8), TColor(0xB99D7F)}, {true, TColor(0xE8D4C6), TColor(0x9D7F5A)},
};

// ---- The skins

std::map<AnsiString, std::unique_ptr<TAlphaImage>>* GSkins = nullptr;
// Owned here and lent out by ExtCtrlsArrows; null before the first load and after finalization.
TBitmap* GArrows = nullptr;

/// A triangle pointing in Direction (0 up, 1 down, 2 left, 3 right), centred in R.
void Triangle(HDC DC, const TRect& R, Integer Direction, TColor C) {
  const bool Vertical = Direction < 2;
  // Each step away from the tip adds a pixel on both sides, so the depth is limited by half the
  // base as well as by the room along the axis. In a 7 x 6 cell an upward triangle gets min(6, 4)
  // = 4 rows, 1, 3, 5 and 7 pixels wide.
  const Integer Depth = std::min(Vertical ? R.Height() : R.Width(), ((Vertical ? R.Width() : R.Height()) + 1) / 2);
  const Integer CX = (R.Left + R.Right) / 2, CY = (R.Top + R.Bottom) / 2;
  for (Integer I = 0; I < Depth; ++I) {
    // Up and left start at the tip; down and right run the same steps backwards, so that the tip
    // comes last.
    const Integer Step = Direction == 0 || Direction == 2 ? I : Depth - 1 - I;  // the tip is step 0
    if (Vertical) {
      const Integer Y = CY - Depth / 2 + I;
      xp::FillSolid(DC, {CX - Step, Y, CX + Step + 1, Y + 1}, C);
    } else {
      const Integer X = CX - Depth / 2 + I;
      xp::FillSolid(DC, {X, CY - Step, X + 1, CY + Step + 1}, C);
    }
  }
}

}  // namespace

// Every button constructor calls this, and GSkins serves as the "already built" mark: later calls
// return at once until finalization clears it.
void LoadExtCtrlsImages() {
  if (GSkins) return;
  GSkins = new std::map<AnsiString, std::unique_ptr<TAlphaImage>>;
  auto Add = [](const char* Name, Integer W, Integer H, Integer Cells, auto Draw) {
    (*GSkins)[Name].reset(TAlphaImage::CreateStrip(W, H, Cells, Draw));
  };
  // Speed buttons: the flat theme's face per state; normal and disabled show none.
  auto Face = [](HDC DC, const TRect& R, Integer State) {
    const TThemedFace& F = cThemedFaces[State];
    if (!F.Drawn) return;
    xp::FillSolid(DC, R, F.Border);
    xp::FillSolid(DC, {R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1}, F.Fill);
  };
  // Six cells, one for each row of cThemedFaces; the cell number passed to Face is the skin state.
  Add("XPSPEEDBTN", 20, 23, 6, Face);
  Add("XPSPEEDDROPDOWN", 11, 23, 6, Face);
  Add("XPSPEEDSPLIT", 24, 23, 6, Face);
  // Up-down buttons in the looks normal, hot, pressed and disabled, and their arrows.
  const char* const Directions[] = {"UP", "DOWN", "LEFT", "RIGHT"};
  for (Integer D = 0; D < 4; ++D) {
    Add(("XPSPINBTN" + AnsiString(Directions[D])).c_str(), 15, 16, 4, [](HDC DC, const TRect& R, Integer Look) {
      const xp::TThemeLook L = xp::ThemeLook(Look, false);
      xp::FillSolid(DC, R, L.Border);
      xp::FillSolid(DC, {R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1}, L.Face);
    });
    const bool Vertical = D < 2;
    // The cell is one pixel longer across the base than along the axis (7 x 6 for up and down, 6 x
    // 7 for left and right). The odd base gives the triangle a one-pixel tip in the middle.
    Add(("XPSPINGLYPH" + AnsiString(Directions[D])).c_str(), Vertical ? 7 : 6, Vertical ? 6 : 7, 4,
        [D](HDC DC, const TRect& R, Integer Look) {
          Triangle(DC, R, D, Look == 3 ? xp::cThemeDisabledArrow : xp::cThemeArrow);
        });
  }
  G_SPEEDBUTTON = (*GSkins)["XPSPEEDBTN"].get();
  // The classic arrows: 8 x 8 cells, enabled and disabled columns; rows down, up, then the
  // horizontal halves right and left; magenta is transparent.
  GArrows = new TBitmap;
  // Two columns by four rows of 8 x 8 cells make 16 x 32. The magenta ground has to be filled
  // before the triangles are drawn over it.
  GArrows->SetSize(16, 32);
  TCanvas* C = GArrows->Canvas();
  C->Brush()->SetColor(TColor(0xFF00FF));
  C->FillRect({0, 0, 16, 32});
  const Integer RowDirection[] = {1, 0, 3, 2};
  for (Integer Row = 0; Row < 4; ++Row)
    for (Integer Col = 0; Col < 2; ++Col)
      Triangle(C->Handle(), Bounds(Col * 8, Row * 8, 8, 8), RowDirection[Row], Col ? clGrayText : clBtnText);
}

// Borrowed shortcut to the XPSPEEDBTN strip; GSkins owns the image, so it must not be deleted
// through this pointer.
TAlphaImage* G_SPEEDBUTTON = nullptr;

// Keys are stored in upper case, hence the conversion, which makes the lookup independent of case.
// Returns null for an unknown name and also before loading or after finalization; the map keeps
// ownership of the result.
TAlphaImage* ExtCtrlsSkin(std::string_view Name) {
  if (!GSkins) return nullptr;
  auto It = GSkins->find(UpperCase(Name));
  return It == GSkins->end() ? nullptr : It->second.get();
}

TBitmap* ExtCtrlsArrows() { return GArrows; }

// Clears the borrowed pointer before the map that owns its image goes. Resetting the globals to
// null lets LoadExtCtrlsImages build everything again and makes a second call harmless.
void Finalize_XPSpeedButtons() {
  G_SPEEDBUTTON = nullptr;
  delete GSkins;
  GSkins = nullptr;
  delete GArrows;
  GArrows = nullptr;
}

TXPCustomSpeedButton::TXPCustomSpeedButton(TComponent* AOwner)
    : TXPCustomTransparentControl(AOwner), FGlyph(std::make_unique<TAlphaBitmap>()) {
  // Must come before anything that paints or looks up a skin.
  LoadExtCtrlsImages();
  FGlyph->OnChange = TNotifyEvent(&TXPCustomSpeedButton::GlyphChanged, this);
  SetBounds(0, 0, 24, 24);
  // Without csSetCaption the control's caption does not follow its component name, so a new button
  // starts with no text.
  FControlStyle.Exclude(csSetCaption);
  FControlStyle.Include(csDisplayDragImage);
  SetParentFont(true);
  SetParentColor(true);
  SetTabStop(false);
}

// The timer's event points at this object, so the timer is dropped before the rest of the button
// is torn down.
TXPCustomSpeedButton::~TXPCustomSpeedButton() { StopFade(); }

// ---- Properties

void TXPCustomSpeedButton::SetGlyph(TAlphaBitmap* Value) { FGlyph->Assign(Value); }

// Runs when the glyph bitmap reports a change and guesses the number of cells from square
// proportions: 64 x 16 gives 4. A width that is no whole multiple of the height, such as 20 x 16,
// keeps the earlier count, and an empty glyph resets it to 1.
void TXPCustomSpeedButton::GlyphChanged(TObject*) {
  const Integer W = FGlyph->Empty() ? 0 : FGlyph->Width(), H = FGlyph->Empty() ? 0 : FGlyph->Height();
  if (H == 0) FNumGlyphs = 1;
  else if (W % H == 0 && W / H > 0) FNumGlyphs = W / H;
  AppearanceChanged(acProperty);
}

void TXPCustomSpeedButton::SetMargin(Integer Value) {
  // Anything below -1 is stored as -1, the default.
  Value = std::max(Value, -1);
  if (FMargin == Value) return;
  FMargin = Value;
  AppearanceChanged(acProperty);
}

void TXPCustomSpeedButton::SetSpacing(Integer Value) {
  if (FSpacing == Value) return;
  FSpacing = Value;
  Invalidate();
}

void TXPCustomSpeedButton::SetNumGlyphs(Integer Value) {
  Value = std::clamp(Value, 1, 4);
  if (FNumGlyphs == Value) return;
  FNumGlyphs = Value;
  AppearanceChanged(acProperty);
}

void TXPCustomSpeedButton::SetLayout(TButtonLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  AppearanceChanged(acProperty);
}

void TXPCustomSpeedButton::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  AppearanceChanged(acProperty);
}

void TXPCustomSpeedButton::SetFadeStrength(TXPFadeStrength Value) {
  if (FFadeStrength == Value) return;
  FFadeStrength = Value;
  AppearanceChanged(acProperty);
}

void TXPCustomSpeedButton::SetKind(TXPSpeedKind Value) {
  if (FKind == Value) return;
  FKind = Value;
  // A fade repaints the control on each timer tick, so the fading kind is double buffered to keep
  // it from flickering.
  SetDoubleBuffered(Value == xskFading);
  AppearanceChanged(acProperty);
}

void TXPCustomSpeedButton::SetStyle(TXPSpeedStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  AppearanceChanged(acProperty);
  // While a form loads, its stored width already fits the style; adjusting it here would add or
  // remove the drop-down strip a second time.
  if (ComponentState().Contains(csLoading)) return;
  // The width changes only when the shape suggests it is needed: a square 24 x 24 button grows by
  // cDropDownWidth, while one already wider than tall keeps its width. Going back to xssButton
  // takes the strip away only from a button wider than tall.
  if (Value == xssDropDown && Width() <= Height()) SetWidth(Width() + cDropDownWidth);
  else if (Value == xssButton && Width() > Height()) SetWidth(Width() - cDropDownWidth);
}

void TXPCustomSpeedButton::SetDropdownMenu(TPopupMenu* Value) {
  if (FDropdownMenu == Value) return;
  FDropdownMenu = Value;
  // Asks the menu to announce its destruction, so that Notification can clear the pointer before
  // it dangles.
  if (Value) Value->FreeNotification(this);
}

void TXPCustomSpeedButton::Notification(TComponent* AComponent, TOperation Operation) {
  TXPCustomTransparentControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDropdownMenu) FDropdownMenu = nullptr;
}

void TXPCustomSpeedButton::SetGroupIndex(Integer Value) {
  if (FGroupIndex == Value) return;
  FGroupIndex = Value;
  UpdateExclusive();
}

void TXPCustomSpeedButton::SetAllowAllUp(bool Value) {
  if (FAllowAllUp == Value) return;
  FAllowAllUp = Value;
  UpdateExclusive();
}

void TXPCustomSpeedButton::SetDown(bool Value) {
  // A button that is down refuses to come up unless AllowAllUp is set, which keeps one button of
  // the group down. Releases that must succeed regardless go round this test: CMButtonPressed
  // writes the fields itself and ResetDown calls SetDownInternal.
  if (Value == FDown || (FDown && !FAllowAllUp)) return;
  SetDownInternal(Value);
}

void TXPSpeedButton::SetDown(bool Value) {
  // A form file names Down before GroupIndex: the group is checked once both are read.
  const bool Reading = ComponentState().Contains(csLoading) || ComponentState().Contains(csReading);
  // Outside loading, a button with group 0 turns a request for true into false, so it cannot stay
  // down. During loading the value passes through unchecked and Loaded settles it.
  TXPCustomSpeedButton::SetDown((Reading || GroupIndex() != 0) && Value);
}

void TXPSpeedButton::Loaded() {
  TXPCustomSpeedButton::Loaded();
  // Uses ResetDown because SetDown(false) would be refused while AllowAllUp is false.
  if (GroupIndex() == 0) ResetDown();
}

// FDown has to be set before UpdateExclusive sends its message, since the other buttons read the
// sender's FDown and ignore one that is up. Callers do their own checks; this method applies the
// value unconditionally.
void TXPCustomSpeedButton::SetDownInternal(bool Value) {
  FDown = Value;
  if (Value) {
    // After a mouse press the state is already bsDown, so this call is skipped and MouseUp
    // announces the change itself.
    if (FState == bsUp) AppearanceChanged(acState);
    FState = bsExclusive;
    UpdateExclusive();
  } else {
    FState = bsUp;
    AppearanceChanged(acState);
  }
}

void TXPCustomSpeedButton::ResetDown() {
  if (FDown) SetDownInternal(false);
}

void TXPCustomSpeedButton::UpdateExclusive() {
  // Group 0 means no group. During loading the siblings may not have their group or Down values
  // yet, so nothing is sent.
  if (FGroupIndex == 0 || !Parent() || ComponentState().Contains(csLoading)) return;
  // The group travels in WParam and the sender in LParam; CMButtonPressed casts LParam back to a
  // button, so the sender must be a TXPCustomSpeedButton.
  TMessage Msg{CM_BUTTONPRESSED, WPARAM(FGroupIndex), LPARAM(this), 0};
  Parent()->Broadcast(Msg);
}

void TXPCustomSpeedButton::CMButtonPressed(TMessage& Message) {
  DefaultHandler(&Message);
  auto* Sender = reinterpret_cast<TXPCustomSpeedButton*>(Message.LParam);
  // Only a button that is down, in the same group and not the sender gives way, and only to a
  // sender that is down itself. A broadcast caused by changing GroupIndex on a raised button
  // therefore releases nobody.
  if (Integer(Message.WParam) != FGroupIndex || Sender == this || !Sender || !Sender->FDown || !FDown) return;
  FDown = false;
  FState = bsUp;
  // FDown is already false here, so a SetDown(false) that comes back through the action link finds
  // nothing to change and returns.
  if (auto* A = dynamic_cast<TCustomAction*>(Action())) A->SetChecked(false);
  AppearanceChanged(acState);
}

TClass TXPCustomSpeedButton::GetActionLinkClass() const { return TXPSpeedButtonActionLink::StaticClass(); }

void TXPCustomSpeedButton::ActionChange(TObject* Sender, bool CheckDefaults) {
  TXPCustomTransparentControl::ActionChange(Sender, CheckDefaults);
  auto* A = dynamic_cast<TCustomAction*>(Sender);
  if (!A) return;
  // An own non-zero group survives when CheckDefaults is false; otherwise the action's group
  // replaces it.
  if (CheckDefaults || FGroupIndex == 0) SetGroupIndex(A->GroupIndex());
  TCustomImageList* Images = A->ActionList() ? A->ActionList()->Images() : nullptr;
  // The action's image is used only where the button has no glyph of its own and the index lies
  // between 0 and Count - 1. Pixels the image list leaves untouched keep the fuchsia ground.
  if (FGlyph->Empty() && Images && A->ImageIndex() >= 0 && A->ImageIndex() < Images->Count()) {
    TBitmap Image;
    Image.SetSize(Images->Width(), Images->Height());
    TCanvas* C = Image.Canvas();
    C->Brush()->SetColor(clFuchsia);
    C->Brush()->SetStyle(bsSolid);
    C->FillRect({0, 0, Images->Width(), Images->Height()});
    Images->Draw(C, 0, 0, A->ImageIndex());
    FGlyph->Assign(&Image);
  }
}

// ---- The action link

QW_CLASS_IMPL(TXPSpeedButtonActionLink, "XPExtCtrls")

TXPSpeedButtonActionLink::TXPSpeedButtonActionLink(TObject* AClient)
    : TControlActionLink(AClient), FButton(dynamic_cast<TXPCustomSpeedButton*>(AClient)) {}

// The checked state counts as linked only in a group with AllowAllUp, where the button can go both
// ways, and only while both sides agree. A button whose Down has drifted from the action is then
// left alone by SetChecked.
bool TXPSpeedButtonActionLink::IsCheckedLinked() {
  auto* A = dynamic_cast<TCustomAction*>(FAction);
  return TControlActionLink::IsCheckedLinked() && FButton && A && FButton->GroupIndex() != 0 && FButton->AllowAllUp() &&
         A->Checked() == FButton->Down();
}

// Also guards SetGroupIndex: FButton is null when the client is no speed button, and this returns
// false before it is used.
bool TXPSpeedButtonActionLink::IsGroupIndexLinked() {
  auto* A = dynamic_cast<TCustomAction*>(FAction);
  return FButton && A && A->GroupIndex() == FButton->GroupIndex();
}

void TXPSpeedButtonActionLink::SetChecked(bool Value) {
  if (IsCheckedLinked()) FButton->SetDown(Value);
}

void TXPSpeedButtonActionLink::SetGroupIndex(Integer Value) {
  if (IsGroupIndexLinked()) FButton->SetGroupIndex(Value);
}

// ---- States

Integer TXPCustomSpeedButton::GetButtonSkinState() {
  // The order of the tests sets the priority: design mode, then disabled, then down, then a mouse
  // press, and hover last. A disabled button that is down thus looks disabled, not checked.
  if (ComponentState().Contains(csDesigning)) return FDown ? cBtnStateChecked : cBtnStateHot;
  if (!Enabled()) return cBtnStateDisabled;
  if (FDown) return FMouseInControl ? cBtnStateCheckedHot : cBtnStateChecked;
  if (FState == bsDown || FState == bsExclusive) return cBtnStatePressed;
  // The normal state has no face, so it is left to flat buttons without the mouse; a button that
  // is not flat takes the hot face even at rest.
  if (!FMouseInControl && FFlat) return cBtnStateNormal;
  return cBtnStateHot;
}

// The strip looks pressed by itself while its menu is open, and otherwise follows the main part.
Integer TXPCustomSpeedButton::GetDropDownSkinState() {
  if (FDropDownPushed && Enabled() && !ComponentState().Contains(csDesigning)) return cBtnStatePressed;
  return GetButtonSkinState();
}

Integer TXPCustomSpeedButton::GetImageState() {
  const Integer State = Enabled() ? Integer(FState) : 1;
  // The state number doubles as the glyph cell, with cell 1 for disabled. When the bitmap lacks
  // that cell the first one is used: with two glyphs, disabled shows cell 1 but states 2 and 3
  // fall back to cell 0.
  return State < FNumGlyphs ? State : 0;
}

bool TXPCustomSpeedButton::GetGlyphSize(TPoint& Size) {
  if (FGlyph->Empty()) {
    Size = {0, 0};
    return false;
  }
  // The size of one cell: a 64 x 16 bitmap with 4 glyphs gives 16 x 16. An empty glyph reports 0 x
  // 0 and false, and the layout then works with the zero size.
  Size = {FGlyph->Width() / std::max(FNumGlyphs, 1), FGlyph->Height()};
  return true;
}

TXPDrawCaptionFlags TXPCustomSpeedButton::GetDrawCaptionFlags() {
  TXPDrawCaptionFlags Flags;
  if (!Enabled()) Flags.Include(dcfSunkenDisabled);
  if (SmoothDraw()) Flags.Include(dcfSmoothText);
  return Flags;
}

// ---- Mouse

void TXPCustomSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TXPCustomTransparentControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
  // A click on the strip opens the menu and leaves FPressing false, so the matching MouseUp does
  // nothing and no click event follows.
  if (FStyle == xssDropDown && X >= ClientWidth() - cDropDownWidth) {
    SetDropDownPushed(!FDropDownPushed);
    return;
  }
  if (!FDown) {
    FState = bsDown;
    AppearanceChanged(acState);
  }
  FPressing = true;
}

bool TXPCustomSpeedButton::CursorOverMe() {
  if (!HandleAllocated()) return false;
  TPoint P;
  qw::GetCursorPos(&P);
  // Compares the topmost window under the cursor, so a spot covered by another window does not
  // count as over the button.
  return WindowFromPoint(P) == Handle();
}

void TXPCustomSpeedButton::SetDropDownPushed(bool Value) {
  if (FDropDownPushed == Value) return;
  FDropDownPushed = Value;
  FMouseInControl = CursorOverMe();
  // Paints at once, because Popup does not return until the menu closes and the pushed look must
  // be visible meanwhile.
  Repaint();
  if (Value && FDropdownMenu) {
    FDropdownMenu->SetPopupComponent(this);
    const TPoint P = ClientToScreen({0, Height()});
    FDropdownMenu->Popup(P.X, P.Y);
  }
  // The flag drops back whatever was asked for, so one call covers a whole open-and-close cycle
  // and the next request for true is accepted again.
  FDropDownPushed = false;
  FMouseInControl = CursorOverMe();
  Invalidate();
}

void TXPCustomSpeedButton::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TXPCustomTransparentControl::MouseMove(Shift, X, Y);
  // Makes up for a missed enter message: a move over a button that is not marked hot checks the
  // cursor again. During a press the state is left to MouseUp.
  if (!FPressing && !FMouseInControl) UpdateHotState();
}

void TXPCustomSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TXPCustomTransparentControl::MouseUp(Button, Shift, X, Y);
  if (!FPressing) return;
  FPressing = false;
  const bool Inside = X >= 0 && Y >= 0 && X < ClientWidth() && Y < ClientHeight();
  // Settles the state before VCLClick, so a click handler already sees the new Down value. Group 0
  // springs back up. In a group, a release inside toggles when AllowAllUp is set and otherwise
  // leaves the button down; a release outside restores the look that matches FDown.
  if (!PushOnClick()) {
    if (!FDown) FState = bsUp;
    FMouseInControl = false;
  } else if (FGroupIndex == 0) {
    FState = bsUp;
    FMouseInControl = false;
  } else if (Inside) {
    SetDown(!(FAllowAllUp && FDown));
  } else {
    FState = FDown ? bsExclusive : bsUp;
  }
  AppearanceChanged(acState);
  if (Inside) VCLClick();
  UpdateHotState();
}

void TXPCustomSpeedButton::UpdateHotState() {
  if (!Enabled()) return;
  const bool Over = CursorOverMe();
  // Set to the opposite of the truth on purpose: the enter and leave handlers act only on a
  // change, so this makes them store the right value and repaint.
  FMouseInControl = !Over;
  Perform(Over ? CM_MOUSEENTER : CM_MOUSELEAVE, CMouseMsgSignature, 0);
}

void TXPCustomSpeedButton::CMMouseEnter(TMessage& Message) {
  InheritedMessage(TXPCustomSpeedButton::StaticClass(), &Message);
  // With automatic dragging, or while some window of the thread holds the mouse capture, the
  // button does not turn hot.
  if (!FMouseInControl && Enabled() && DragMode() != dmAutomatic && GetCapture() == 0) {
    FMouseInControl = true;
    Invalidate();
  }
  // UpdateHotState marks its own messages with the signature in WParam; those refresh the hover
  // state without starting a fade. Direction 1 is entering, 2 leaving.
  if (Message.WParam != CMouseMsgSignature) StartFade(1);
}

void TXPCustomSpeedButton::CMMouseLeave(TMessage& Message) {
  InheritedMessage(TXPCustomSpeedButton::StaticClass(), &Message);
  // A pressed button stays marked as hovered when the cursor slides off it; MouseUp sorts that out
  // afterwards.
  if (FMouseInControl && Enabled() && !FPressing) {
    FMouseInControl = false;
    Invalidate();
  }
  if (Message.WParam != CMouseMsgSignature) StartFade(2);
}

void TXPCustomSpeedButton::CMDialogChar(TMessage& Message) {
  // Acts as a click when the character is the caption's accelerator. A result of 1 reports the key
  // as handled, so it is not offered to the inherited handler.
  if (IsAccel(WideChar(Message.WParam), Caption()) && Enabled() && Visible() && Parent() && Parent()->Showing()) {
    VCLClick();
    Message.Result = 1;
    return;
  }
  InheritedMessage(TXPCustomSpeedButton::StaticClass(), &Message);
}

void TXPCustomSpeedButton::WMLButtonDblClk(TMessage& Message) {
  InheritedMessage(TXPCustomSpeedButton::StaticClass(), &Message);
  if (FDown) DblClick();
}

void TXPCustomSpeedButton::CMEnabledChanged(TMessage& Message) {
  InheritedMessage(TXPCustomSpeedButton::StaticClass(), &Message);
  UpdateHotState();
  StopFade();
  // Stopping the timer alone would leave the last direction in place, and painting would go on
  // tinting with it.
  FFadeDirection = 0;
  AppearanceChanged(acProperty);
}

void TXPCustomSpeedButton::CMSysColorChange(TMessage& Message) {
  InheritedMessage(TXPCustomSpeedButton::StaticClass(), &Message);
  AppearanceChanged(acProperty);
}

void TXPCustomSpeedButton::CMFontChanged(TMessage& Message) {
  InheritedMessage(TXPCustomSpeedButton::StaticClass(), &Message);
  Invalidate();
}

void TXPCustomSpeedButton::CMTextChanged(TMessage& Message) {
  InheritedMessage(TXPCustomSpeedButton::StaticClass(), &Message);
  Invalidate();
}

// Claims the background as erased, because Paint covers the whole client area itself and a
// separate erase would flicker.
void TXPCustomSpeedButton::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TXPCustomSpeedButton::WMSize(TMessage& Message) {
  InheritedMessage(TXPCustomSpeedButton::StaticClass(), &Message);
  // A transparent button shows its parent's background, which has to be taken afresh when the size
  // changes.
  if (Transparent()) AppearanceChanged(acSize);
}

// ---- Fading

void TXPCustomSpeedButton::StartFade(Byte Direction) {
  // Ends a running fade even if no new one may start; entering or leaving halfway through restarts
  // the count at step 0.
  StopFade();
  if (!Enabled() || FKind != xskFading || ComponentState().Contains(csLoading)) return;
  FFadeDirection = Direction;
  FFadeStep = 0;
  FFadeTimer = std::make_unique<TTimer>(nullptr);
  FFadeTimer->SetInterval(20);
  FFadeTimer->SetOnTimer(TNotifyEvent(&TXPCustomSpeedButton::FadeTick, this));
  FFadeTimer->SetEnabled(true);
}

void TXPCustomSpeedButton::StopFade() { FFadeTimer.reset(); }

void TXPCustomSpeedButton::FadeTick(TObject*) {
  // The timer rests while the button repaints, so a slow paint cannot pile up ticks.
  FFadeTimer->SetEnabled(false);
  ++FFadeStep;
  Repaint();
  // Steps 1 to 8 at 20 ms take at least 160 ms. Afterwards the step and direction keep their
  // values, so later paints hold the final colour.
  if (FFadeStep >= 8) StopFade();
  else FFadeTimer->SetEnabled(true);
}

// ---- Painting

void TXPCustomSpeedButton::Paint() {
  TCanvas* C = Canvas();
  const TRect Client = ClientRect();
  if (Transparent()) {
    XPPaintParentBackground(this, C->Handle());
  } else {
    C->Brush()->SetColor(Color());
    C->Brush()->SetStyle(bsSolid);
    C->FillRect(Client);
  }
  // With a drop-down strip the client area is split: R loses cDropDownWidth on the right and RD
  // takes it. Glyph and caption are later laid out in R alone, so they stay clear of the arrow.
  TRect R = Client, RD;
  if (NeedPaintDropdown()) {
    R.Right -= cDropDownWidth;
    RD = {R.Right, Client.Top, Client.Right, Client.Bottom};
  }
  const bool Pushed = FState == bsDown || FState == bsExclusive || FDropDownPushed;
  if (FKind == xskStandard) PaintStandard(R, RD, Pushed);
  else PaintFading(RD, Pushed);
  RedrawInside(R, Enabled() ? Font()->Color() : XPGrayTextColor);
}

void TXPCustomSpeedButton::DrawDropDownArrow(const TRect& ARect, TColor Colour, Integer Offset, bool Pushed) {
  TCanvas* C = Canvas();
  C->Brush()->SetColor(Colour);
  C->Brush()->SetStyle(bsSolid);
  Integer X = (ARect.Left + ARect.Right) / 2 + Offset, Y = ARect.Top + (ARect.Bottom - ARect.Top) / 2 + Offset - 2;
  if (Pushed && GetShiftContentIfPressed()) ++X, ++Y;
  // Three rows, 5, 3 and 1 pixels wide, form an arrow pointing down around X.
  for (Integer Row = 0; Row < 3; ++Row) C->FillRect({X - 2 + Row, Y + Row, X + 3 - Row, Y + Row + 1});
}

void TXPCustomSpeedButton::PaintStandard(TRect ARect, TRect ARectDrop, bool APushed) {
  TCanvas* C = Canvas();
  const bool DropDown = FStyle == xssDropDown;
  if (GetThemeDrawMode() != tdmClassic) {
    // The flat theme's tool-bar button (the own-skin mode draws the same).
    auto Face = [&](const TRect& R, Integer State) {
      const TThemedFace& F = cThemedFaces[State];
      if (!F.Drawn) return;
      C->Brush()->SetColor(F.Fill);
      C->Brush()->SetStyle(bsSolid);
      C->FillRect(R);
      C->Brush()->SetColor(F.Border);
      C->FrameRect(R);
    };
    Face(ARect, GetButtonSkinState());
    if (DropDown) {
      Face(ARectDrop, GetDropDownSkinState());
      DrawDropDownArrow(ARectDrop, Enabled() ? clBtnText : clBtnShadow, 0, false);
    }
    return;
  }
  // The main part overlaps the strip by one pixel, so the two frames share a column; the strip is
  // drawn later and covers it.
  if (DropDown && !FFlat) ++ARect.Right;
  // The classic look reads FState directly, so it is brought into line with Enabled before the
  // parts are drawn. Clearing FPressing makes a pending mouse release ineffective; on enabling,
  // the state is rebuilt from FDown and the group.
  if (!Enabled()) {
    FState = bsDisabled;
    FPressing = false;
  } else if (FState == bsDisabled) {
    FState = FDown && FGroupIndex ? bsExclusive : bsUp;
  }
  C->SetFont(Font());
  auto Part = [&](TRect R, bool Pressed) {
    if (FFlat) {
      if (Pressed || (FMouseInControl && FState != bsDisabled) || ComponentState().Contains(csDesigning)) {
        UINT Flags = BF_RECT;
        // BF_MIDDLE would fill the inside and hide the parent's background, so a transparent
        // button draws the edge alone.
        if (!Transparent()) Flags |= BF_MIDDLE;
        DrawEdge(C->Handle(), R, Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, Flags);
      } else if (!Transparent()) {
        C->Brush()->SetColor(Color());
        C->Brush()->SetStyle(bsSolid);
        C->FillRect(R);
      }
    } else {
      DrawFrameControl(C->Handle(), R, DFC_BUTTON, DFCS_BUTTONPUSH | (Pressed ? DFCS_PUSHED : 0));
    }
  };
  Part(ARect, FState == bsDown || FState == bsExclusive);
  if (FState == bsExclusive && (!FFlat || !FMouseInControl)) {
    // The dither of a button that stays down.
    const COLORREF A = ColorToRGB(clBtnFace), B = ColorToRGB(clBtnHighlight);
    // A checkerboard of face and highlight colours, chosen by whether X + Y is even or odd. It
    // stays one pixel inside the rectangle so as not to overwrite the outer edge.
    for (Integer Y = ARect.Top + 1; Y < ARect.Bottom - 1; ++Y)
      for (Integer X = ARect.Left + 1; X < ARect.Right - 1; ++X) SetPixel(C->Handle(), X, Y, (X + Y) % 2 ? B : A);
  }
  if (DropDown) {
    Part(ARectDrop, APushed);
    if (Enabled()) {
      DrawDropDownArrow(ARectDrop, clBtnText, 0, APushed);
    } else {
      // The light copy, one pixel down and right, must come first; the dark arrow then covers most
      // of it and leaves an engraved look.
      DrawDropDownArrow(ARectDrop, clBtnHighlight, 1, false);
      DrawDropDownArrow(ARectDrop, clBtnShadow, 0, false);
    }
  }
}

// Draws no face: a button of this kind shows its state through the glyph and caption colours that
// RedrawInside fades. The dashed frame makes it visible in the designer.
void TXPCustomSpeedButton::PaintFading(const TRect& ARectDrop, bool) {
  TCanvas* C = Canvas();
  if (ComponentState().Contains(csDesigning)) {
    C->Pen()->SetColor(clBtnText);
    C->Pen()->SetStyle(psDash);
    C->Brush()->SetStyle(bsClear);
    C->Rectangle(ClientRect());
  }
  if (NeedPaintDropdown()) DrawDropDownArrow(ARectDrop, Enabled() ? clBtnText : clBtnShadow, 0, false);
}

void TXPCustomSpeedButton::CalculatePositions(const TRect& ARect, TPoint& TotalSize, TPoint& GlyphPos,
                                              TRect& TextBounds) {
  TPoint GlyphSize;
  GetGlyphSize(GlyphSize);
  CalcButtonLayout(Canvas(), ARect, Font(), Utf8ToWide(Caption()), GlyphSize, FLayout, FMargin, FSpacing, TotalSize,
                   GlyphPos, TextBounds, GetDrawCaptionFlags());
}

void TXPCustomSpeedButton::RedrawInside(const TRect& ARect, TColor AFontColor) {
  TRect R2 = ARect;
  R2.Inflate(-1, -1);
  const Integer Skin = GetButtonSkinState();
  // Moves the whole content one pixel down and right for the pressed and both checked looks. The
  // rectangle is shifted before the layout, so glyph and text move together.
  if (GetShiftContentIfPressed() &&
      (Skin == cBtnStatePressed || Skin == cBtnStateChecked || Skin == cBtnStateCheckedHot))
    R2.Offset(1, 1);
  TPoint Total, GlyphPos, GlyphSize;
  TRect TextBounds;
  CalculatePositions(R2, Total, GlyphPos, TextBounds);
  if (GetGlyphSize(GlyphSize))
    RedrawGlyph(FGlyph.get(), FNumGlyphs, {GlyphPos.X, GlyphPos.Y, GlyphPos.X + GlyphSize.X, GlyphPos.Y + GlyphSize.Y});
  // Clips the text to the inner area, so a long caption is shortened by the ellipsis setting
  // instead of running over the border.
  TextBounds = {std::max(TextBounds.Left, R2.Left), std::max(TextBounds.Top, R2.Top),
                std::min(TextBounds.Right, R2.Right), std::min(TextBounds.Bottom, R2.Bottom)};
  // A disabled button keeps the grey that Paint passed in. With fading switched off the direction
  // is 0, whatever fade ran last.
  if (Enabled() && FKind == xskFading)
    AFontColor = FadeColor(AFontColor, GetFadingEnabled() ? FFadeDirection : 0, FFadeStep, FFadeStrength);
  RedrawCaption(TextBounds, Caption(), AFontColor);
}

void TXPCustomSpeedButton::RedrawCaption(const TRect& ARect, const AnsiString& ACaption, TColor AFontColor) {
  if (ACaption.empty()) return;
  DrawCaption(Canvas(), ARect, Utf8ToWide(ACaption), Font(), AFontColor, taLeftJustify, tlCenter, GetDrawCaptionFlags(),
              GetEllipsisPosition());
}

void TXPCustomSpeedButton::RedrawGlyph(TAlphaBitmap* AGlyph, Integer ANumGlyphs, const TRect& ARect) {
  const Integer W = ARect.Width(), H = ARect.Height();
  const TRect Cell{GetImageState() * W, 0, GetImageState() * W + W, H};
  if (!Enabled()) {
    // A single glyph has no disabled picture, so a greyed copy stands in; with two or more,
    // GetImageState picks cell 1.
    if (ANumGlyphs < 2) {
      TAlphaBitmap Copy;
      Copy.Assign(AGlyph);
      Copy.SetGrayed(true);
      Copy.DrawAt(Canvas(), ARect.Left, ARect.Top);
    } else {
      AGlyph->DrawPart(Canvas(), Cell, ARect);
    }
    return;
  }
  if (FKind == xskFading) {
    TAlphaBitmap Copy;
    // Recolours a fresh copy at each paint, so a step is computed from the glyph's own colours and
    // not from the result of the step before.
    Copy.Assign(AGlyph);
    Copy.Unshare();
    const Byte Kind = GetFadingEnabled() ? FFadeDirection : 0;
    Copy.BeginUpdate();
    for (Integer Row = 0; Row < Copy.Height(); ++Row) {
      DWORD* P = Copy.ScanLine(Row);
      for (Integer X = 0; X < Copy.Width(); ++X) {
        const DWORD A = P[X] & 0xFF000000;
        // The bitmap keeps red in bits 16 to 23, a TColor in the lowest byte, so red and blue
        // trade places: 0xFF112233 becomes 0x332211. The write below swaps them back and puts the
        // saved alpha on top, so the fade leaves transparency unchanged.
        const TColor C = TColor(((P[X] >> 16) & 0xFF) | (P[X] & 0xFF00) | ((P[X] & 0xFF) << 16));
        const COLORREF F = ColorToRGB(FadeColor(C, Kind, FFadeStep, FFadeStrength));
        P[X] = A | ((F & 0xFF) << 16) | (F & 0xFF00) | ((F >> 16) & 0xFF);
      }
    }
    Copy.EndUpdate();
    if (ANumGlyphs < 2) Copy.StretchDrawTo(Canvas(), ARect);
    else Copy.DrawPart(Canvas(), {0, 0, W, H}, ARect);
    return;
  }
  if (ANumGlyphs < 2) AGlyph->DrawAt(Canvas(), ARect.Left, ARect.Top);
  else AGlyph->DrawPart(Canvas(), Cell, ARect);
}

}  // namespace qw

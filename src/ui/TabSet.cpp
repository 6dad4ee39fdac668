/*
 * Draws a row of tabs from the top edge downwards and lets the user select and scroll them.
 * FFirstIndex is the leftmost tab shown, and the scroller's position mirrors it: each side updates
 * the other, and the exchange ends because both setters return on an unchanged value. Nothing of
 * the layout is stored; ItemWidth measures the tabs anew, and VisibleTabs and ItemRect build on it
 * for painting, hit testing and scrolling alike.
 */
#include "ui/TabSet.h"

#include <algorithm>

#include "ui/ControlProps.h"

namespace qw {

QW_CLASS_IMPL(TTabList, "Tabs")
QW_CLASS_IMPL(TScroller, "Tabs")
QW_PUBLISHED(TTabSet, "Tabs", Property("Tabs", &TTabSet::Tabs, &TTabSet::SetTabs),
             Property("TabIndex", &TTabSet::TabIndex, &TTabSet::SetTabIndex).Default(-1),
             Property("Style", &TTabSet::Style, &TTabSet::SetStyle).Default(tsStandard),
             Property("TabHeight", &TTabSet::TabHeight, &TTabSet::SetTabHeight).Default(20),
             Property("StartMargin", &TTabSet::StartMargin, &TTabSet::SetStartMargin).Default(5),
             Property("EndMargin", &TTabSet::EndMargin, &TTabSet::SetEndMargin).Default(15),
             Property("SelectedColor", &TTabSet::SelectedColor, &TTabSet::SetSelectedColor)
                 .As(TypeInfoTColor())
                 .Default(clBtnFace),
             Property("UnselectedColor", &TTabSet::UnselectedColor, &TTabSet::SetUnselectedColor)
                 .As(TypeInfoTColor())
                 .Default(clWindow),
             Property("Align"), QW_CONTROL_PROPS, QW_TAB_PROPS(false), Event("OnChange", &TTabSet::OnChange),
             Event("OnMeasureTab", &TTabSet::OnMeasureTab), QW_MOUSE_EVENTS)

namespace {
constexpr Integer cTabMargin = 8;       // between a tab's caption and its sides
constexpr Integer cScrollerWidth = 32;  // the two arrow buttons
}  // namespace

// ---- TScroller

TScroller::TScroller(TComponent* AOwner) : TCustomControl(AOwner) {
  FWidth = cScrollerWidth;
  FHeight = 16;
}

void TScroller::SetMin(Integer Value) {
  FMin = Value;
  SetPosition(FPosition);
}
void TScroller::SetMax(Integer Value) {
  FMax = Value;
  SetPosition(FPosition);
}
void TScroller::SetPosition(Integer Value) {
  // The upper bound is raised to FMin when FMax is below it, since std::clamp needs ordered
  // bounds: with FMin 5 and FMax 0 the position is 5.
  Value = std::clamp(Value, FMin, std::max(FMin, FMax));
  if (Value == FPosition) return;
  FPosition = Value;
  Invalidate();
  // Called after the position is stored, because the tab set's handler reads it back from the
  // scroller.
  OnChange(this);
}

void TScroller::Paint() {
  TCanvas* C = Canvas();
  const Integer Half = FWidth / 2;
  for (TScrollBtn B : {sbLeft, sbRight}) {
    const TRect R{B == sbLeft ? 0 : Half, 0, B == sbLeft ? Half : FWidth, FHeight};
    C->Brush()->SetColor(clBtnFace);
    C->FillRect(R);
    C->Brush()->SetColor(clBtnShadow);
    C->FrameRect(R);
    // An arrow is greyed when the position is at its end of the range.
    const bool Active = B == sbLeft ? FPosition > FMin : FPosition < FMax;
    C->Brush()->SetColor(Active ? clBtnText : clGrayText);
    C->Pen()->SetColor(Active ? clBtnText : clGrayText);
    // In a scroller 32 wide and 16 high the centres are at 8 and 24, so the left arrow has its tip
    // at 6 and its base at 10, from 4 to 12 down.
    const Integer X = (R.Left + R.Right) / 2, Y = FHeight / 2;
    const TPoint Arrow[] = {
        {X + (B == sbLeft ? -2 : 2), Y}, {X + (B == sbLeft ? 2 : -2), Y - 4}, {X + (B == sbLeft ? 2 : -2), Y + 4}};
    C->Polygon(Arrow);
  }
}

void TScroller::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  // The same split at half the width as in Paint, so a click goes to the button drawn there.
  if (Button == mbLeft) Step(X < FWidth / 2 ? sbLeft : sbRight);
}

// ---- TTabSet

TTabSet::TTabSet(TComponent* AOwner) : TCustomControl(AOwner), FTabs(std::make_unique<TTabList>(this)) {
  FControlStyle = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  FWidth = 185;
  FHeight = 21;
  FTabs->OnChange = [this](TObject*) { TabsChanged(); };
  FScroller = new TScroller(this);
  FScroller->SetVisible(false);
  FScroller->SetParent(this);
  FScroller->OnChange = [this](TObject*) { SetFirstIndex(FScroller->Position()); };
}

// Keeps the list from calling TabsChanged while the members are being destroyed.
TTabSet::~TTabSet() { FTabs->OnChange = nullptr; }

TStrings* TTabSet::Tabs() const { return FTabs.get(); }
void TTabSet::SetTabs(TStrings* Value) { FTabs->Assign(Value); }

void TTabSet::TabsChanged() {
  // The selection falls back to the last tab, or to -1 when the list is empty; OnChange is not
  // asked, as there is nothing to refuse.
  if (FTabIndex >= FTabs->Count()) FTabIndex = FTabs->Count() - 1;
  FFirstIndex = std::clamp(FFirstIndex, 0, std::max(FTabs->Count() - 1, 0));
  UpdateScroller();
  Invalidate();
}

void TTabSet::SetTabIndex(Integer Value) {
  // -1 is a valid value and means that no tab is selected.
  if (Value < -1 || Value >= FTabs->Count() || Value == FTabIndex) return;
  bool Allow = true;
  OnChange(this, Value, Allow);
  // The handler may have changed the tabs: a tab that is gone is not selected.
  if (!Allow || Value >= FTabs->Count()) return;
  FTabIndex = Value;
  // The selected tab is brought into view.
  if (Value >= 0 && Value < FFirstIndex) SetFirstIndex(Value);
  // Scrolls one tab at a time because widths differ and the number that fits must be counted
  // again. With three equal tabs fitting, selecting tab 4 from first index 0 moves it to 1, then
  // 2, where tabs 2 to 4 show. A tab wider than the row ends the loop once it is the first.
  while (Value >= 0 && Value >= FFirstIndex + VisibleTabs() && FFirstIndex < Value) {
    const Integer First = FFirstIndex;
    SetFirstIndex(First + 1);
    if (FFirstIndex == First) break;
  }
  Invalidate();
}

void TTabSet::SetFirstIndex(Integer Value) {
  Value = std::clamp(Value, 0, std::max(FTabs->Count() - 1, 0));
  if (Value == FFirstIndex) return;
  // Stored before UpdateScroller, whose SetPosition calls back into this method; the call then
  // finds the value unchanged and returns.
  FFirstIndex = Value;
  UpdateScroller();
  Invalidate();
}

void TTabSet::SetStyle(TTabSetStyle Value) {
  FStyle = Value;
  TabsChanged();
}
void TTabSet::SetTabHeight(Integer Value) {
  FTabHeight = std::max(Value, 1);
  TabsChanged();
}
// A margin is held within the window system's largest extent, so that sums of margins and widths
// stay Integers.
void TTabSet::SetStartMargin(Integer Value) {
  FStartMargin = std::clamp(Value, 0, 0x7FFF);
  TabsChanged();
}
void TTabSet::SetEndMargin(Integer Value) {
  FEndMargin = std::clamp(Value, 0, 0x7FFF);
  TabsChanged();
}
void TTabSet::SetSelectedColor(TColor Value) {
  FSelectedColor = Value;
  Invalidate();
}
void TTabSet::SetUnselectedColor(TColor Value) {
  FUnselectedColor = Value;
  Invalidate();
}

Integer TTabSet::ItemWidth(Integer Index) {
  if (Index < 0 || Index >= FTabs->Count()) TList::Error("List index out of bounds (%d)", Index);
  // Measured in the font that DrawTab uses, so that the caption fits: 40 pixels of text make a tab
  // of 56.
  Canvas()->Font()->Assign(Font());
  Integer W = Canvas()->TextWidth(FTabs->Strings(Index)) + 2 * cTabMargin;
  if (FStyle == tsOwnerDraw) MeasureTab(Index, W);
  return W;
}

Integer TTabSet::VisibleTabs() {
  // For a width of 185, margins of 5 and 15 and the scroller shown, the limit is 138: tabs 50 wide
  // end at 55, 105 and 155, so two are visible. The scroller's visibility must therefore be up to
  // date before this is called.
  const Integer Right = FWidth - FEndMargin - (FScroller->Visible() ? cScrollerWidth : 0);
  Integer X = FStartMargin, N = 0;
  for (Integer I = FFirstIndex; I < FTabs->Count(); ++I) {
    X += ItemWidth(I);
    // The first tab counts even when it is too wide, so a list with tabs shows at least one.
    if (X > Right && N > 0) break;
    ++N;
  }
  return N;
}

void TTabSet::UpdateScroller() {
  Integer All = FStartMargin + FEndMargin;
  // Adds up all tabs, not just those from FFirstIndex on, so that the scroller does not come and
  // go while scrolling. Tabs 50 wide with margins of 5 and 15 need 170 for three and 220 for four;
  // at a width of 185 the fourth brings it up.
  for (Integer I = 0; I < FTabs->Count(); ++I) All += ItemWidth(I);
  const bool Needed = All > FWidth && FTabs->Count() > 1;
  FScroller->SetBounds(FWidth - cScrollerWidth, 1, cScrollerWidth, std::min(FTabHeight - 2, 16));
  FScroller->SetVisible(Needed);
  // The range goes first, as SetPosition clamps to it and would cut off an index beyond the old
  // maximum.
  FScroller->SetMax(std::max(FTabs->Count() - 1, 0));
  FScroller->SetPosition(FFirstIndex);
}

void TTabSet::Resize() {
  TCustomControl::Resize();
  UpdateScroller();
}

TRect TTabSet::ItemRect(Integer Index) {
  // A tab scrolled out or not fitting has an empty rectangle.
  if (Index < FFirstIndex || Index >= FFirstIndex + VisibleTabs()) return {};
  Integer X = FStartMargin;
  for (Integer I = FFirstIndex; I < Index; ++I) X += ItemWidth(I);
  return {X, 0, X + ItemWidth(Index), FTabHeight};
}

Integer TTabSet::ItemAtPos(TPoint Pos, bool IgnoreTabHeight) {
  if (!IgnoreTabHeight && (Pos.Y < 0 || Pos.Y >= FTabHeight)) return -1;
  const Integer Shown = VisibleTabs();
  for (Integer I = FFirstIndex; I < FFirstIndex + Shown; ++I) {
    const TRect R = ItemRect(I);
    // The right edge is excluded, so the pixel where two tabs meet belongs to the second.
    if (Pos.X >= R.Left && Pos.X < R.Right) return I;
  }
  return -1;
}

TRect TTabSet::MinClientRect() {
  Integer W = FStartMargin + FEndMargin;
  for (Integer I = 0; I < FTabs->Count(); ++I) W += ItemWidth(I);
  return {0, 0, W, FTabHeight};
}

void TTabSet::SelectNext(bool Direction) {
  const Integer N = FTabs->Count();
  if (N == 0) return;
  // Wraps at both ends; N - 1 steps back without a negative remainder. With four tabs, forward
  // from 3 gives 0 and back from 0 gives 3; with none selected, forward gives 0 and back gives 3.
  // OnChange can still refuse the move.
  SetTabIndex(((FTabIndex < 0 ? (Direction ? -1 : 0) : FTabIndex) + (Direction ? 1 : N - 1)) % N);
}

Integer TTabSet::GetImageIndex(Integer TabIndex) {
  Integer Image = TabIndex;
  // Image starts as the tab's own index, which stands unless the handler sets another.
  OnGetImageIndex(this, TabIndex, Image);
  return Image;
}

void TTabSet::DrawTab(TCanvas* TabCanvas, const TRect& R, Integer Index, bool Selected) {
  // A tab hangs below the line: slanted sides, the selected one joined to the area above.
  TabCanvas->Brush()->SetColor(Selected ? FSelectedColor : FUnselectedColor);
  TabCanvas->Pen()->SetColor(clWindowFrame);
  const TPoint Shape[] = {{R.Left, R.Top}, {R.Left + 4, R.Bottom - 1}, {R.Right - 4, R.Bottom - 1}, {R.Right, R.Top}};
  TabCanvas->Polygon(Shape);
  TabCanvas->Font()->Assign(Font());
  // The caption is drawn without a background, over the tab's fill; the solid style is put back
  // below because later drawing shares this brush.
  TabCanvas->Brush()->SetStyle(bsClear);
  const AnsiString Text = FTabs->Strings(Index);
  TabCanvas->TextOut(R.Left + cTabMargin, R.Top + (R.Height() - TabCanvas->TextHeight(Text)) / 2, Text);
  TabCanvas->Brush()->SetStyle(bsSolid);
}

void TTabSet::Paint() {
  TCanvas* C = Canvas();
  C->Brush()->SetColor(Color());
  C->FillRect(ClientRect());
  // The unselected tabs first, then the selected one over its neighbours.
  const Integer Shown = VisibleTabs();
  for (Integer I = FFirstIndex; I < FFirstIndex + Shown; ++I)
    if (I != FTabIndex) DrawTab(C, ItemRect(I), I, false);
  // Drawn after the unselected tabs and before the selected one, which thus lies over the line.
  C->Pen()->SetColor(clWindowFrame);
  C->MoveTo(0, 0);
  C->LineTo(FWidth, 0);
  if (FTabIndex >= FFirstIndex && FTabIndex < FFirstIndex + Shown) DrawTab(C, ItemRect(FTabIndex), FTabIndex, true);
}

void TTabSet::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  const Integer Index = ItemAtPos({X, Y});
  // A click beside the tabs gives -1, which SetTabIndex would take as clearing the selection.
  if (Index >= 0) SetTabIndex(Index);
}

}  // namespace qw

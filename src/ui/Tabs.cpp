// Tab controls, tab sheets and page controls: the tabs' layout and painting, choosing a tab by
// mouse and keys, and the pages shown one at a time.
#include <algorithm>

#include "base/Published.h"
#include "ui/ComCtrls.h"
#include "ui/ControlProps.h"
#include "ui/Forms.h"
#include "platform/Gdi.h"
#include "ui/Menus.h"

namespace qw {

// The accessors are bound here once and marked Unpublished; TTabControl and TPageControl then
// publish the ones they want by name alone. TPageControl leaves out Tabs and TabIndex, because its
// tabs come from its pages.
QW_PUBLISHED(
    TCustomTabControl, "ComCtrls",
    Property("HotTrack", &TCustomTabControl::HotTrack, &TCustomTabControl::SetHotTrack).Default(false).Unpublished(),
    Property("Images", &TCustomTabControl::Images, &TCustomTabControl::SetImages).Unpublished(),
    Property("MultiLine", &TCustomTabControl::MultiLine, &TCustomTabControl::SetMultiLine).Default(false).Unpublished(),
    Property("Style", &TCustomTabControl::Style, &TCustomTabControl::SetStyle).Default(tsTabs).Unpublished(),
    Property("TabHeight", &TCustomTabControl::TabHeight, &TCustomTabControl::SetTabHeight).Default(0).Unpublished(),
    Property("TabIndex", &TCustomTabControl::TabIndex, &TCustomTabControl::SetTabIndex).Default(-1).Unpublished(),
    Property("TabPosition", &TCustomTabControl::TabPosition, &TCustomTabControl::SetTabPosition)
        .Default(tpTop)
        .Unpublished(),
    Property("TabWidth", &TCustomTabControl::TabWidth, &TCustomTabControl::SetTabWidth).Default(0).Unpublished(),
    Property("Tabs", &TCustomTabControl::Tabs, &TCustomTabControl::SetTabs).Unpublished(),
    Event("OnChange", &TCustomTabControl::OnChange).Unpublished(),
    Event("OnChanging", &TCustomTabControl::OnChanging).Unpublished(),
    Event("OnDrawTab", &TCustomTabControl::OnDrawTab).Unpublished(),
    Event("OnGetImageIndex", &TCustomTabControl::OnGetImageIndex).Unpublished(),
    Message(WM_LBUTTONDOWN, &TCustomTabControl::WMLButtonDown), Message(WM_KEYDOWN, &TCustomTabControl::WMKeyDown),
    Message(WM_GETDLGCODE, &TCustomTabControl::WMGetDlgCode), Message(WM_SIZE, &TCustomTabControl::WMSize),
    Message(CM_DIALOGCHAR, &TCustomTabControl::CMDialogChar))
QW_PUBLISHED(TTabControl, "ComCtrls", Property("Align"), Property("HotTrack"), Property("Images"),
             Property("MultiLine"), Property("Style"), Property("TabHeight"), Property("TabPosition"),
             Property("TabWidth"), QW_CONTROL_PROPS, QW_TAB_PROPS(true), Event("OnChange"), Event("OnChanging"),
             Event("OnDrawTab"), Event("OnGetImageIndex"), QW_MOUSE_EVENTS, QW_KEY_EVENTS, Event("OnResize"),
             Property("Tabs"), Property("TabIndex"))
QW_PUBLISHED(TTabSheet, "ComCtrls", Property("BorderWidth"), Property("Caption"), Property("Constraints"),
             Property("DragMode"), Property("Enabled"), Property("Font"),
             Property("Highlighted", &TTabSheet::Highlighted, &TTabSheet::SetHighlighted).Default(false),
             Property("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex).Default(0),
             Property("ParentFont"), Property("ParentShowHint"), Property("PopupMenu"), Property("ShowHint"),
             Property("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible).Default(true),
             Event("OnContextPopup"), Event("OnDragDrop"), Event("OnDragOver"), Event("OnEndDrag"), Event("OnEnter"),
             Event("OnExit"), Event("OnHide", &TTabSheet::OnHide), Event("OnMouseDown"), Event("OnMouseMove"),
             Event("OnMouseUp"), Event("OnResize"), Event("OnShow", &TTabSheet::OnShow), Event("OnStartDrag"),
             Message(CM_TEXTCHANGED, &TTabSheet::CMTextChanged),
             Message(CM_SHOWINGCHANGED, &TTabSheet::CMShowingChanged))
QW_PUBLISHED(TPageControl, "ComCtrls", Property("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage),
             Property("Align"), Property("HotTrack"), Property("Images"), Property("MultiLine"), Property("Style"),
             Property("TabHeight"), Property("TabPosition"), Property("TabWidth"), QW_CONTROL_PROPS, QW_TAB_PROPS(true),
             Event("OnChange"), Event("OnChanging"), Event("OnDrawTab"), Event("OnGetImageIndex"), QW_MOUSE_EVENTS,
             QW_KEY_EVENTS, Event("OnResize"), Message(CM_DIALOGKEY, &TPageControl::CMDialogKey))

namespace {

// Counted on both sides, so a 40 pixel caption without an image makes a 52 pixel tab.
constexpr Integer cTabPad = 6;   // between a tab's edge and its text
// The layout also keeps this margin at the far end of the row, so a single row has FWidth - 4
// pixels for its tabs.
constexpr Integer cTabLead = 2;  // before the first tab and above the tab row
// Applied on all four sides, but only in the tsTabs style, where a frame is drawn.
constexpr Integer cFrame = 4;    // between the display frame and the display area

bool Vertical(TTabPosition P) { return P == tpLeft || P == tpRight; }

}  // namespace

// ---- TCustomTabControl

TCustomTabControl::TCustomTabControl(TComponent* AOwner)
    : TCustomControl(AOwner), FTabs(std::make_unique<TControlStrings>()) {
  FControlStyle = {csAcceptsControls, csDoubleClicks, csOpaque};
  FWidth = 289;
  FHeight = 193;
  FTabStop = true;
  FClickFocus = true;
  // The list reports its changes through these three callbacks, which keep FTabIndex on the same
  // tab where possible and then lay out the children again, since the number of tab rows may have
  // changed.
  FTabs->OnInserted = [this](Integer Index) {
    // A tab inserted at or before the selected one pushes it along: with tab 2 selected, an
    // insertion at 0 or at 2 makes it 3. With nothing selected the first tab is chosen, except
    // while loading, when the stored TabIndex must stand.
    if (FTabIndex >= Index && FTabIndex >= 0) ++FTabIndex;
    else if (FTabIndex < 0 && !ComponentState().Contains(csLoading)) FTabIndex = 0;
    Realign();
    Invalidate();
  };
  FTabs->OnDeleted = [this](Integer Index) {
    // Deleting a tab before the selected one moves the index down with it. Deleting the selected
    // tab itself leaves the index alone, so the next tab becomes selected, unless it was the last
    // one; deleting the only tab gives -1.
    if (FTabIndex > Index || FTabIndex >= FTabs->Count()) --FTabIndex;
    Realign();
    Invalidate();
  };
  FTabs->OnReset = [this] {
    // After a wholesale change there is no single position to follow, so the index is only capped;
    // an empty list gives -1.
    if (FTabIndex >= FTabs->Count()) FTabIndex = FTabs->Count() - 1;
    Realign();
    Invalidate();
  };
}

// The callbacks capture this, and FTabs outlives this destructor's body. They are cleared first so
// that a late change in the list cannot call back into a control that is being taken apart.
TCustomTabControl::~TCustomTabControl() {
  FTabs->OnInserted = nullptr;
  FTabs->OnDeleted = nullptr;
  FTabs->OnReset = nullptr;
}

TStrings* TCustomTabControl::Tabs() const { return FTabs.get(); }
// Copies the strings into the control's own list; the list object behind Tabs() stays the same,
// and so do its callbacks.
void TCustomTabControl::SetTabs(TStrings* Value) { FTabs->Assign(Value); }

// Changes the selection without asking or telling anyone: OnChanging and OnChange are raised by
// SelectTab, not here.
void TCustomTabControl::SetTabIndex(Integer Value) {
  // While loading, any value is kept, because the index may be read before the tabs it refers to.
  // Loaded applies the upper limit afterwards.
  if (!ComponentState().Contains(csLoading) && (Value < -1 || Value >= TabCount())) Value = -1;
  if (FTabIndex == Value) return;
  FTabIndex = Value;
  Invalidate();
}

void TCustomTabControl::Loaded() {
  TCustomControl::Loaded();
  // Pulls in an index that was accepted unchecked during loading; with no tabs, an index of 0 or
  // more becomes -1.
  if (FTabIndex >= TabCount()) FTabIndex = TabCount() - 1;
}

void TCustomTabControl::SetMultiLine(bool Value) {
  if (FMultiLine == Value) return;
  FMultiLine = Value;
  Realign();
  Invalidate();
}

void TCustomTabControl::SetTabPosition(TTabPosition Value) {
  if (FTabPosition == Value) return;
  FTabPosition = Value;
  Realign();
  Invalidate();
}

// Zero means a height worked out from the font and images (see TabRowHeight); negative values are
// ignored.
void TCustomTabControl::SetTabHeight(Integer Value) {
  if (FTabHeight == Value || Value < 0) return;
  FTabHeight = Value;
  Realign();
  Invalidate();
}

// Zero means that each tab is as wide as its own content; negative values are ignored.
void TCustomTabControl::SetTabWidth(Integer Value) {
  if (FTabWidth == Value || Value < 0) return;
  FTabWidth = Value;
  Realign();
  Invalidate();
}

void TCustomTabControl::SetStyle(TTabStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Realign();
  Invalidate();
}

void TCustomTabControl::SetImages(TCustomImageList* Value) {
  if (!ReplaceReference(FImages, Value)) return;
  Realign();
  Invalidate();
}

void TCustomTabControl::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  // The image list belongs to someone else and may be freed first. Dropping the reference here
  // keeps layout and painting from using a dead pointer.
  if (Operation == opRemove && AComponent == FImages) SetImages(nullptr);
}

// An explicit TabHeight wins. Otherwise the row fits the font's text plus 5 pixels, or the images
// plus 4 if that is more: 13 pixel text with 16 pixel images gives max(18, 20) = 20.
Integer TCustomTabControl::TabRowHeight() {
  if (FTabHeight > 0) return FTabHeight;
  Canvas()->Font()->Assign(FFont.get());
  Integer H = Canvas()->TextHeight("Ag") + 5;
  if (FImages) H = std::max(H, FImages->Height() + 4);
  return H;
}

// Computes every tab's rectangle in client coordinates and sets AreaDepth to the strip the tabs
// take from the control's edge, 0 without tabs. Nothing is cached: painting, hit testing and
// DisplayRect each call it afresh. It also corrects FFirstTab, so it is not a pure query.
std::vector<TRect> TCustomTabControl::LayoutTabs(Integer& AreaDepth) {
  std::vector<TRect> Result;
  Integer N = TabCount();
  Integer RowH = TabRowHeight();
  // The canvas font may have been changed by drawing code, so it is set again before any caption
  // is measured.
  Canvas()->Font()->Assign(FFont.get());
  std::vector<Integer> Widths;
  for (Integer I = 0; I < N; ++I) {
    Integer W = FTabWidth;
    if (W <= 0) {
      // The hotkey mark takes no room on screen and is stripped before measuring. An image adds
      // its width and a 3 pixel gap; this must agree with DrawTab and GetHitTestInfoAt, which
      // centre the same content.
      W = Canvas()->TextWidth(StripHotkey(TabCaption(I))) + 2 * cTabPad;
      if (FImages) W += FImages->Width() + 3;
    }
    Widths.push_back(W);
  }
  if (Vertical(FTabPosition)) {
    // One column of tabs down the side, as wide as the widest.
    Integer ColW = cTabPad;
    for (Integer W : Widths) ColW = std::max(ColW, W);
    Integer Y = cTabLead;
    for (Integer I = 0; I < N; ++I) {
      Integer X = FTabPosition == tpLeft ? cTabLead : FWidth - cTabLead - ColW;
      Result.push_back({X, Y, X + ColW, Y + RowH});
      Y += RowH;
    }
    AreaDepth = N ? ColW + cTabLead : 0;
    return Result;
  }
  // For example, widths 60, 80 and 70 in a multi-line control 150 wide: Avail is 146, the first
  // two tabs span 2 to 142, and the third would end at 212, past 148, so it starts row 1 at 2.
  Integer Avail = FWidth - 2 * cTabLead;
  Integer X = cTabLead, Row = 0;
  std::vector<Integer> RowOf;
  // A single row that does not fit starts at its first shown tab (the ones before lie to the left).
  Integer Total = 0;
  for (Integer W : Widths) Total += W;
  // Scrolling makes sense only for a single row that is too long. Resetting here brings all tabs
  // back once the control grows or MultiLine is switched on.
  if (FMultiLine || Total <= Avail) FFirstTab = 0;
  // Tabs may have gone since the last scroll. The inner max keeps the upper bound at 0 when there
  // are no tabs, as std::clamp needs low <= high.
  FFirstTab = std::clamp(FFirstTab, 0, std::max(N - 1, 0));
  // Shifts the start left by the tabs scrolled away: with widths 60, 80 and 70 and FFirstTab 1, X
  // starts at -58, so tab 0 ends at 2 and tab 1 begins there. Scrolled tabs keep their place in
  // the result, so its indexes stay tab indexes.
  for (Integer I = 0; I < FFirstTab; ++I) X -= Widths[size_t(I)];
  for (Integer I = 0; I < N; ++I) {
    // The X > cTabLead test keeps a tab wider than the whole row in the row it starts, instead of
    // leaving an empty row before it.
    if (FMultiLine && X > cTabLead && X + Widths[size_t(I)] > cTabLead + Avail) {
      ++Row;
      X = cTabLead;
    }
    // Only the horizontal extent is known yet; top and bottom depend on the final number of rows
    // and are filled in below.
    Result.push_back({X, 0, X + Widths[size_t(I)], 0});
    RowOf.push_back(Row);
    X += Widths[size_t(I)];
  }
  Integer Rows = N ? Row + 1 : 0;
  for (Integer I = 0; I < N; ++I) {
    // Row 0 is the one next to the display area.
    Integer Depth = Rows - 1 - RowOf[size_t(I)];
    TRect& R = Result[size_t(I)];
    if (FTabPosition == tpTop) {
      // With two rows of 20 pixels, row 0 has Depth 1 and spans 22 to 42, row 1 spans 2 to 22, and
      // AreaDepth is 42.
      R.Top = cTabLead + Depth * RowH;
      R.Bottom = R.Top + RowH;
    } else {
      R.Bottom = FHeight - cTabLead - Depth * RowH;
      R.Top = R.Bottom - RowH;
    }
  }
  AreaDepth = Rows ? Rows * RowH + cTabLead : 0;
  return Result;
}

Integer TCustomTabControl::RowCount() {
  Integer Depth;
  std::vector<TRect> Tabs = LayoutTabs(Depth);
  if (Tabs.empty()) return 0;
  if (Vertical(FTabPosition)) return 1;
  // Works back from the strip's depth: 42 pixels with 20 pixel rows is (42 - 2) / 20 = 2. A
  // vertical layout counts as one row however many tabs it holds.
  return std::max(1, (Depth - cTabLead) / std::max(TabRowHeight(), 1));
}

// Where the two scroll arrows go, or an empty rectangle when none are needed: only a single
// horizontal row that is scrolled or too long has them. Paint and WMLButtonDown both ask here, so
// the picture and the clickable area match.
TRect TCustomTabControl::ScrollerRect() {
  Integer Depth;
  // The layout must run before FFirstTab is tested below, since it may reset it to 0.
  std::vector<TRect> Tabs = LayoutTabs(Depth);
  if (FMultiLine || Vertical(FTabPosition) || Tabs.empty()) return {};
  if (FFirstTab == 0 && Tabs.back().Right <= FWidth - cTabLead) return {};
  const TRect& Row = Tabs.front();
  const Integer H = std::min(Row.Height(), 16);
  // Two squares side by side at the right end, on the row's bottom edge. In a control 150 wide
  // with a row from 2 to 22, H is 16 and the result is (118, 6, 150, 22).
  return {FWidth - 2 * H, Row.Bottom - H, FWidth, Row.Bottom};
}

void TCustomTabControl::ScrollTabs(Integer Delta) {
  const Integer Old = FFirstTab;
  FFirstTab = std::clamp(FFirstTab + Delta, 0, std::max(TabCount() - 1, 0));
  Integer Depth;
  // Run for its effect on FFirstTab, which it puts back to 0 when everything fits; the comparison
  // below then sees the final value and repaints only after a real move.
  LayoutTabs(Depth);
  if (FFirstTab != Old) Invalidate();
}

// Returns a set of hit bits. Outside the control they give the direction, and two can be set at
// once, such as above and to the left; inside, the answer is nowhere, or on a tab together with
// its icon or label.
Integer TCustomTabControl::GetHitTestInfoAt(Integer X, Integer Y) {
  Integer Hits = 0;
  if (Y < 0) Hits |= HitBit(THitTest::htAbove);
  if (Y >= FHeight) Hits |= HitBit(THitTest::htBelow);
  if (X < 0) Hits |= HitBit(THitTest::htToLeft);
  if (X >= FWidth) Hits |= HitBit(THitTest::htToRight);
  if (Hits) return Hits;
  const Integer I = IndexOfTabAt(X, Y);
  if (I < 0) return HitBit(THitTest::htNowhere);
  // The image stands before the caption, both centred in the tab.
  const TRect R = TabRect(I);
  bool OnIcon = false;
  if (FImages && GetImageIndex(I) >= 0) {
    Canvas()->Font()->Assign(FFont.get());
    // Repeats DrawTab's centring. With 40 pixel text and a 16 pixel image, W is 59; in a tab from
    // 2 to 73 the image starts at 8 and covers 8 to 23. The rest of the tab, the gap included,
    // counts as label.
    const Integer W = Canvas()->TextWidth(StripHotkey(TabCaption(I))) + FImages->Width() + 3;
    const Integer Left = R.Left + (R.Width() - W) / 2;
    OnIcon = X >= Left && X < Left + FImages->Width();
  }
  return HitBit(THitTest::htOnItem) | HitBit(OnIcon ? THitTest::htOnIcon : THitTest::htOnLabel);
}

bool TCustomTabControl::CanShowTab(Integer) { return true; }

// By default tab N shows image N. A handler may put another index in Image, and a negative one
// means no image.
Integer TCustomTabControl::GetImageIndex(Integer TabIndex) {
  Integer Image = TabIndex;
  OnGetImageIndex(this, TabIndex, Image);
  return Image;
}

TRect TCustomTabControl::TabRect(Integer Index) {
  Integer Depth;
  std::vector<TRect> Tabs = LayoutTabs(Depth);
  if (Index < 0 || Index >= Integer(Tabs.size())) return {};
  return Tabs[size_t(Index)];
}

// Tests against the unclipped layout, so in a scrolled row a tab can also be found under the
// arrows. A caller that cares must test ScrollerRect first.
Integer TCustomTabControl::IndexOfTabAt(Integer X, Integer Y) {
  Integer Depth;
  std::vector<TRect> Tabs = LayoutTabs(Depth);
  for (Integer I = 0; I < Integer(Tabs.size()); ++I)
    if (Tabs[size_t(I)].Contains({X, Y})) return I;
  return -1;
}

// The area left for the content. At the initial 289 by 193 with a 22 pixel strip on top, tsTabs
// gives (4, 26, 285, 189), while the button styles give (0, 25, 289, 193).
TRect TCustomTabControl::DisplayRect() {
  Integer Depth;
  LayoutTabs(Depth);
  TRect R(0, 0, FWidth, FHeight);
  switch (FTabPosition) {
    case tpTop: R.Top += Depth; break;
    case tpBottom: R.Bottom -= Depth; break;
    case tpLeft: R.Left += Depth; break;
    case tpRight: R.Right -= Depth; break;
  }
  if (FStyle == tsTabs) R.Inflate(-cFrame, -cFrame);
  else if (Depth) {
    // Buttons leave a gap between themselves and the display area.
    switch (FTabPosition) {
      case tpTop: R.Top += 3; break;
      case tpBottom: R.Bottom -= 3; break;
      case tpLeft: R.Left += 3; break;
      case tpRight: R.Right -= 3; break;
    }
  }
  // A control smaller than its tabs and frame would give a negative size; it is collapsed to an
  // empty area instead.
  if (R.Right < R.Left) R.Right = R.Left;
  if (R.Bottom < R.Top) R.Bottom = R.Top;
  return R;
}

// Aligned children are laid out inside the display area. This is why every change that can alter
// the strip's depth calls Realign.
void TCustomTabControl::AdjustClientRect(TRect& Rect) {
  Rect = DisplayRect();
  TCustomControl::AdjustClientRect(Rect);
}

void TCustomTabControl::DrawTab(Integer Index, const TRect& Rect, bool Active) {
  TCanvas* C = Canvas();
  TRect R = Rect;
  // A handler replaces all of the content drawing, including image, caption and focus mark; the
  // tab's edges are drawn by Paint before this call.
  if (OnDrawTab) {
    OnDrawTab(this, Index, R, Active);
    return;
  }
  const Integer Image = FImages ? GetImageIndex(Index) : -1;
  AnsiString Text = TabCaption(Index);
  // The tab's face is already filled, so the text is drawn without a background of its own.
  C->Brush()->SetStyle(bsClear);
  C->Font()->Assign(FFont.get());
  if (!FEnabled || !CanShowTab(Index)) C->Font()->SetColor(clGrayText);
  Integer TextW = C->TextWidth(StripHotkey(Text));
  Integer ImgW = Image >= 0 ? FImages->Width() + 3 : 0;
  Integer X = R.Left + (R.Width() - TextW - ImgW) / 2;
  if (Image >= 0) {
    FImages->Draw(C, X, R.Top + (R.Height() - FImages->Height()) / 2, Image, FEnabled);
    X += ImgW;
  }
  TRect T(X, R.Top, X + TextW, R.Bottom);
  C->TextRect(T, Text, {tfSingleLine, tfVerticalCenter});
  if (Active && Focused()) {
    TRect F(T.Left - 2, R.Top + 2, T.Right + 2, R.Bottom - 2);
    C->Brush()->SetStyle(bsSolid);
    C->DrawFocusRect(F);
  }
}

void TCustomTabControl::Paint() {
  TCanvas* C = Canvas();
  HDC DC = C->Handle();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(FColor);
  C->FillRect({0, 0, FWidth, FHeight});
  Integer Depth;
  // One layout serves the whole painting; its Depth places the frame, so frame and tabs meet
  // exactly.
  std::vector<TRect> Tabs = LayoutTabs(Depth);
  TRect Frame(0, 0, FWidth, FHeight);
  switch (FTabPosition) {
    case tpTop: Frame.Top += Depth; break;
    case tpBottom: Frame.Bottom -= Depth; break;
    case tpLeft: Frame.Left += Depth; break;
    case tpRight: Frame.Right -= Depth; break;
  }
  if (FStyle == tsTabs) {
    TRect F = Frame;
    DrawEdge(DC, F, EDGE_RAISED, BF_RECT);
  }
  for (Integer I = 0; I < Integer(Tabs.size()); ++I) {
    TRect R = Tabs[size_t(I)];
    bool Active = I == FTabIndex;
    if (FStyle != tsTabs) {
      TRect B = R;
      B.Inflate(-1, -1);
      if (Active) DrawEdge(DC, B, EDGE_SUNKEN, BF_RECT);
      else if (FStyle == tsButtons) DrawEdge(DC, B, EDGE_RAISED, BF_RECT);
      // The content of the pressed button moves one pixel right and down with its sunken edge.
      if (Active) R.Offset(1, 1);
      DrawTab(I, R, Active);
      continue;
    }
    // The active tab stands out by two pixels and opens into the display frame.
    if (Active) {
      switch (FTabPosition) {
        case tpTop:
          R.Inflate(2, 0);
          R.Top -= 2;
          R.Bottom += 1;
          break;
        case tpBottom:
          R.Inflate(2, 0);
          R.Bottom += 2;
          R.Top -= 1;
          break;
        case tpLeft:
          R.Inflate(0, 2);
          R.Left -= 2;
          R.Right += 1;
          break;
        case tpRight:
          R.Inflate(0, 2);
          R.Right += 2;
          R.Left -= 1;
          break;
      }
    }
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(FColor);
    C->FillRect(R);
    // The side facing the display area gets no edge, so that the tab joins the frame there.
    UINT Sides = FTabPosition == tpTop      ? BF_LEFT | BF_TOP | BF_RIGHT
                 : FTabPosition == tpBottom ? BF_LEFT | BF_BOTTOM | BF_RIGHT
                 : FTabPosition == tpLeft   ? BF_LEFT | BF_TOP | BF_BOTTOM
                                            : BF_RIGHT | BF_TOP | BF_BOTTOM;
    TRect E = R;
    DrawEdge(DC, E, EDGE_RAISED, Sides);
    // The caption is placed from the plain layout rectangle, not the enlarged one; an active tab
    // on a horizontal row moves it by just one pixel, away from the display area.
    TRect Text = Tabs[size_t(I)];
    if (Active) Text.Offset(0, FTabPosition == tpTop ? -1 : FTabPosition == tpBottom ? 1 : 0);
    DrawTab(I, Text, Active);
  }
  // Drawn last, because the tabs of a long row run on beneath the arrows.
  const TRect S = ScrollerRect();
  if (!S.IsEmpty()) {
    const Integer W = S.Width() / 2;
    TRect L(S.Left, S.Top, S.Left + W, S.Bottom), R(S.Left + W, S.Top, S.Right, S.Bottom);
    DrawFrameControl(DC, L, DFC_SCROLL, DFCS_SCROLLLEFT | (FFirstTab == 0 ? DFCS_INACTIVE : 0));
    DrawFrameControl(DC, R, DFC_SCROLL, DFCS_SCROLLRIGHT);
  }
}

bool TCustomTabControl::CanChange() {
  // Starts as true, so the change goes ahead unless a handler clears it.
  bool Allow = true;
  OnChanging(this, Allow);
  return Allow;
}

void TCustomTabControl::Change() { OnChange(this); }

// The path for a user's choice: the index is checked first, so OnChanging is raised only for a
// real change to a tab that can be shown, and OnChange follows once the new index is in place.
void TCustomTabControl::SelectTab(Integer Index) {
  if (Index < 0 || Index >= TabCount() || Index == FTabIndex || !CanShowTab(Index)) return;
  if (!CanChange()) return;
  SetTabIndex(Index);
  Change();
}

void TCustomTabControl::WMLButtonDown(TMessage& Message) {
  TCustomControl::WMLButtonDown(Message);
  const TPoint P(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  const TRect S = ScrollerRect();
  // The arrows lie over the tabs and must be tested first, or a click on them would select the tab
  // below. The left half scrolls back by one tab, the right half forward.
  if (S.Contains(P)) return ScrollTabs(P.X < S.Left + S.Width() / 2 ? -1 : 1);
  Integer I = IndexOfTabAt(P.X, P.Y);
  if (I >= 0) SelectTab(I);
}

// Without this answer a dialog would use the arrow keys to move between controls, and WMKeyDown
// would not get them.
void TCustomTabControl::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS; }

void TCustomTabControl::WMKeyDown(TMessage& Message) {
  // The key handlers come first; a key they used up does not move the selection as well.
  if (DoKeyDown(Message)) return;
  Integer N = TabCount();
  switch (Message.WParam) {
    case VK_LEFT:
    case VK_UP:
      if (FTabIndex > 0) SelectTab(FTabIndex - 1);
      return;
    case VK_RIGHT:
    case VK_DOWN:
      if (FTabIndex < N - 1) SelectTab(FTabIndex + 1);
      return;
    case VK_HOME: SelectTab(0); return;
    // Without tabs this passes -1, which SelectTab ignores.
    case VK_END: SelectTab(N - 1); return;
    default: break;
  }
  DefaultHandler(&Message);
}

void TCustomTabControl::WMSize(TMessage& Message) {
  TCustomControl::WMSize(Message);
  // Tabs on the right and bottom, wrapped rows and the arrows all depend on the size, so a repaint
  // of the newly exposed part would not do.
  Invalidate();
}

void TCustomTabControl::CMDialogChar(TMessage& Message) {
  // A tab's accelerator chooses it.
  for (Integer I = 0; I < TabCount(); ++I) {
    // The first matching tab takes the key, even when it is already selected or OnChanging refuses
    // the change: the focus still moves here and the search ends.
    if (IsAccel(WideChar(Message.WParam), TabCaption(I)) && CanFocus()) {
      SelectTab(I);
      SetFocus();
      Message.Result = 1;
      return;
    }
  }
  TCustomControl::CMDialogChar(Message);
}

// ---- TTabSheet

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
  // csSetCaption: a sheet named in the designer shows its name on its tab.
  FControlStyle = {csAcceptsControls, csSetCaption, csNoDesignVisible, csParentBackground};
  FAlign = alClient;
  // A sheet starts hidden; ChangeActivePage is what shows it.
  FVisible = false;
  FImageIndex = 0;
}

TTabSheet::~TTabSheet() {
  // Marks the sheet as being destroyed before it leaves its page control, which may show another
  // page and run event handlers on the way.
  Destroying();
  if (FPageControl) FPageControl->RemovePage(this);
}

void TTabSheet::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  // These class styles repaint the entire window whenever its size changes; without them a resize
  // causes less flicker.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// Being the child of a page control and being in its page list go together. The sheet leaves the
// old list before the parent changes and joins the new one afterwards, so InsertPage can show it
// under its new parent. Any other parent, or none, leaves it without a page control.
void TTabSheet::SetParent(TWinControl* AParent) {
  auto* Pages = dynamic_cast<TPageControl*>(AParent);
  if (FPageControl && FPageControl != Pages) {
    TPageControl* Old = FPageControl;
    Old->RemovePage(this);
  }
  TWinControl::SetParent(AParent);
  if (Pages && FPageControl != Pages) Pages->InsertPage(this);
}

void TTabSheet::SetPageControl(TPageControl* Value) { SetParent(Value); }

Integer TTabSheet::PageIndex() const {
  if (!FPageControl) return -1;
  auto& P = FPageControl->FPages;
  return Integer(std::find(P.begin(), P.end(), this) - P.begin());
}

void TTabSheet::SetPageIndex(Integer Value) {
  if (!FPageControl) return;
  auto& P = FPageControl->FPages;
  // The value is the final position, after removal. Moving A to 1 in A, B, C first leaves B, C and
  // then gives B, A, C; the last valid value, size - 1, appends.
  Value = std::clamp(Value, 0, Integer(P.size()) - 1);
  P.erase(std::find(P.begin(), P.end(), this));
  P.insert(P.begin() + Value, this);
  FPageControl->UpdateTabs();
}

// Counts only pages with a visible tab, unlike PageIndex. If the second of three pages hides its
// tab, the third has PageIndex 2 but TabIndex 1. PageOfTab is the reverse mapping.
Integer TTabSheet::TabIndex() const {
  if (!FPageControl || !FTabVisible) return -1;
  Integer Result = 0;
  for (TTabSheet* P : FPageControl->FPages) {
    if (P == this) return Result;
    if (P->FTabVisible) ++Result;
  }
  return -1;
}

void TTabSheet::SetTabVisible(bool Value) {
  if (FTabVisible == Value) return;
  FTabVisible = Value;
  // The tabs after this one shift, so the selected index is worked out again. The active page
  // stays the same; if it is this one and its tab is now hidden, TabIndex becomes -1.
  if (FPageControl) FPageControl->UpdateTabs();
}

void TTabSheet::SetImageIndex(TImageIndex Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  if (FPageControl) FPageControl->Invalidate();
}

void TTabSheet::SetHighlighted(bool Value) {
  if (FHighlighted == Value) return;
  FHighlighted = Value;
  if (FPageControl) FPageControl->Invalidate();
}

void TTabSheet::CMTextChanged(TMessage&) {
  if (FPageControl) {
    // The caption sets the tab's width, which can change the number of rows and so the room for
    // the pages.
    FPageControl->Realign();
    FPageControl->Invalidate();
  }
}

void TTabSheet::CMShowingChanged(TMessage& Message) {
  TWinControl::CMShowingChanged(Message);
  // Runs on each change of actual visibility, so OnShow can run inside ChangeActivePage, in its
  // call to SetVisible.
  if (FShowing) DoShow();
  else DoHide();
}

// ---- TPageControl

TPageControl::TPageControl(TComponent* AOwner) : TCustomTabControl(AOwner) { FControlStyle.Exclude(csAcceptsControls); }

TPageControl::~TPageControl() {
  // Sheets destroyed after this must not call RemovePage on a page control that is already gone,
  // so their back pointers are cut first.
  for (TTabSheet* P : FPages) P->FPageControl = nullptr;
  FPages.clear();
  FActivePage = nullptr;
}

TTabSheet* TPageControl::Pages(Integer Index) const {
  if (Index < 0 || Index >= PageCount()) TList::Error("List index out of bounds (%d)", Index);
  return FPages[size_t(Index)];
}

void TPageControl::InsertPage(TTabSheet* Page) {
  FPages.push_back(Page);
  Page->FPageControl = this;
  // The first page of a page control made at run time becomes its active page.
  if (!FActivePage && !ComponentState().Contains(csLoading) && !Page->ComponentState().Contains(csLoading))
    ChangeActivePage(Page);
  else UpdateTabs();
}

void TPageControl::RemovePage(TTabSheet* Page) {
  auto It = std::find(FPages.begin(), FPages.end(), Page);
  if (It == FPages.end()) return;
  TTabSheet* Next = nullptr;
  if (Page == FActivePage && !ComponentState().Contains(csDestroying)) {
    // The successor must be found while Page is still in the list, as the search starts from its
    // position. In the designer, pages with hidden tabs qualify too.
    Next = FindNextPage(Page, true, !ComponentState().Contains(csDesigning));
    if (Next == Page) Next = nullptr;
  }
  FPages.erase(It);
  Page->FPageControl = nullptr;
  if (Page == FActivePage) {
    // Cleared before the switch, so that ChangeActivePage neither hides the departing page nor
    // moves the focus away from it.
    FActivePage = nullptr;
    if (Next) ChangeActivePage(Next);
  }
  UpdateTabs();
}

// A tab whose page is disabled is drawn grey by DrawTab.
bool TPageControl::CanShowTab(Integer TabIndex) {
  TTabSheet* Page = PageOfTab(TabIndex);
  return Page && Page->Enabled();
}

Integer TPageControl::GetImageIndex(Integer TabIndex) {
  TTabSheet* Page = PageOfTab(TabIndex);
  Integer Image = Page ? Page->ImageIndex() : TabIndex;
  OnGetImageIndex(this, TabIndex, Image);
  return Image;
}

Integer TPageControl::TabCount() {
  Integer N = 0;
  for (TTabSheet* P : FPages)
    if (P->FTabVisible) ++N;
  return N;
}

// TabIndex is counted down over the visible tabs only. An index that is negative or too large
// matches none and gives null, which callers rely on.
TTabSheet* TPageControl::PageOfTab(Integer TabIndex) const {
  for (TTabSheet* P : FPages) {
    if (!P->FTabVisible) continue;
    if (TabIndex-- == 0) return P;
  }
  return nullptr;
}

AnsiString TPageControl::TabCaption(Integer Index) {
  TTabSheet* P = PageOfTab(Index);
  return P ? P->Caption() : AnsiString();
}

void TPageControl::UpdateTabs() {
  // For a page control the active page is the truth and FTabIndex follows from it. Anything that
  // reorders, hides, adds or removes pages must end up here.
  FTabIndex = FActivePage ? FActivePage->TabIndex() : -1;
  Realign();
  Invalidate();
}

Integer TPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(Integer Value) {
  // An index out of range selects no page, rather than raising an error as Pages does.
  SetActivePage(Value >= 0 && Value < PageCount() ? FPages[size_t(Value)] : nullptr);
}

void TPageControl::SetActivePage(TTabSheet* Page) {
  if (Page && Page->FPageControl != this) return;
  ChangeActivePage(Page);
  if (!Page) FTabIndex = -1;
}

// All changes of page come through here. It moves the focus, shows the new page, hides the old one
// and then updates the tabs; it raises neither OnChanging nor OnChange, which is left to SelectTab
// and SelectNextPage.
void TPageControl::ChangeActivePage(TTabSheet* Page) {
  if (FActivePage == Page) {
    UpdateTabs();
    return;
  }
  TCustomForm* Form = GetParentForm(this);
  if (Form && FActivePage && FActivePage->ContainsControl(Form->ActiveControl())) {
    // The focus leaves the page that goes: to the new page when it can take it, else the tabs.
    if (Page && Page->CanFocus()) Form->SetActiveControl(Page);
    else if (CanFocus()) Form->SetActiveControl(this);
  }
  if (Page) {
    Page->BringToFront();
    Page->SetVisible(true);
    // Its OnShow may free it (it left the pages at once) or show another: that change stands.
    if (Page->FPageControl != this || FActivePage == Page) return UpdateTabs();
  }
  // The old page is hidden only after the new one is up, so the display area is not left bare in
  // between.
  if (FActivePage) FActivePage->SetVisible(false);
  FActivePage = Page;
  UpdateTabs();
  // If the focus landed on the page itself, it is passed on to the first control inside.
  if (Form && FActivePage && Form->ActiveControl() == FActivePage) FActivePage->SelectFirst();
}

void TPageControl::UpdateActivePage() {
  if (TTabSheet* Page = PageOfTab(FTabIndex)) ChangeActivePage(Page);
}

void TPageControl::SelectTab(Integer Index) {
  TTabSheet* Page = PageOfTab(Index);
  if (!Page || Page == FActivePage) return;
  if (!CanChange()) return;
  ChangeActivePage(Page);
  Change();
}

// Walks round the list from CurPage and tries CurPage itself last, so it can return the page it
// was given when no other qualifies; callers compare for that.
TTabSheet* TPageControl::FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) {
  Integer N = PageCount();
  if (N == 0) return nullptr;
  auto It = std::find(FPages.begin(), FPages.end(), CurPage);
  // For a page not in the list, null included, the start is chosen so that the first step lands on
  // page 0 going forward, or on the last page going back.
  Integer Start = It == FPages.end() ? (GoForward ? N - 1 : 0) : Integer(It - FPages.begin());
  Integer I = Start;
  do {
    I = GoForward ? (I + 1) % N : (I + N - 1) % N;
    TTabSheet* P = FPages[size_t(I)];
    if (!CheckTabVisible || P->FTabVisible) return P;
  } while (I != Start);
  return nullptr;
}

void TPageControl::SelectNextPage(bool GoForward, bool CheckTabVisible) {
  TTabSheet* Page = FindNextPage(FActivePage, GoForward, CheckTabVisible);
  // CanChange is tested last, so OnChanging is not raised when there is no other page to go to.
  if (!Page || Page == FActivePage || !CanChange()) return;
  ChangeActivePage(Page);
  Change();
}

void TPageControl::ShowControl(TControl* AControl) {
  if (auto* Page = dynamic_cast<TTabSheet*>(AControl); Page && Page->FPageControl == this) SetActivePage(Page);
  TCustomTabControl::ShowControl(AControl);
}

void TPageControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (TTabSheet* P : FPages)
    if (P->Owner() == Root) Proc(P);
}

void TPageControl::SetChildOrder(TComponent* Child, Integer Order) {
  if (auto* Page = dynamic_cast<TTabSheet*>(Child)) Page->SetPageIndex(Order);
}

void TPageControl::Loaded() {
  TCustomTabControl::Loaded();
  TTabSheet* Page = FActivePage;
  // Cleared so that ChangeActivePage does not take its shortcut for an unchanged page and really
  // shows it. Without a stored page, the first one with a visible tab is used.
  FActivePage = nullptr;
  if (!Page && !FPages.empty()) Page = FindNextPage(nullptr, true, true);
  for (TTabSheet* P : FPages)
    if (P != Page) P->SetVisible(false);
  ChangeActivePage(Page);
}

void TPageControl::CMDialogKey(TMessage& Message) {
  // Ctrl+Tab and Ctrl+Shift+Tab turn the pages when the focus is on them or their tabs.
  TCustomForm* Form = GetParentForm(this);
  if (Message.WParam == VK_TAB && GetKeyState(VK_CONTROL) < 0 && Form && ContainsControl(Form->ActiveControl())) {
    // A negative key state means the key is down, so Ctrl+Tab goes forward and Ctrl+Shift+Tab
    // back. The key counts as handled even if no page change follows.
    SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
    Message.Result = 1;
    return;
  }
  TCustomTabControl::CMDialogKey(Message);
}

}  // namespace qw

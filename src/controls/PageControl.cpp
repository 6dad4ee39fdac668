/*
 * Draws and runs a tab strip above or below a pane, either over a plain list of strings or over a
 * list of page controls. The base class measures tabs, scrolls them, paints them and turns mouse
 * and key input into SetActiveTab; the page control overrides the hooks that tie an index to a
 * page. FActiveIndex and FActivePage describe the same choice from two sides, and FSwitching stops
 * the two setters from calling each other without end. Changes to the page list run between
 * BeginTabUpdate and EndTabUpdate, so layout happens once when the outermost pair closes. Layout
 * must come before work that reads FStripRect or FPaneRect.
 */
#include "controls/PageControl.h"

#include <algorithm>
#include <optional>

#include "base/ClassRegistry.h"
#include "base/Filer.h"
#include "base/Published.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "host-contract/Hooks.h"
#include "runtime/Windows.h"
#include "server/ModuleForms.h"
#include "controls/AlphaImage.h"
#include "controls/SmoothText.h"
#include "controls/Startup.h"
#include "controls/Graphics.h"
#include "controls/Skins.h"
#include "controls/ThemeContainers.h"
#include "controls/UpDown.h"
#include "controls/Utils.h"
#include "ui/Forms.h"

namespace qw {

// Accessors are bound here once and kept unpublished; TWinXPTabControl and TWinXPPageControl then
// publish the ones they want by name alone, through QW_XP_TAB_CONTROL_PROPS. A new property needs
// its getter and setter here and its name in that list.
QW_PUBLISHED(TWinXPCustomTabControl, "XPPageControl",
             Property("Images", &TWinXPCustomTabControl::Images, &TWinXPCustomTabControl::SetImages).Unpublished(),
             Property("PassFocusOnChange", &TWinXPCustomTabControl::PassFocusOnChange,
                      &TWinXPCustomTabControl::SetPassFocusOnChange)
                 .Default(false)
                 .Unpublished(),
             Property("TabPosition", &TWinXPCustomTabControl::TabPosition, &TWinXPCustomTabControl::SetTabPosition)
                 .Default(tpTop)
                 .Unpublished(),
             Property("Tabs", &TWinXPCustomTabControl::Tabs, &TWinXPCustomTabControl::SetTabs).Unpublished(),
             Property("TabIndex", &TWinXPCustomTabControl::TabIndex, &TWinXPCustomTabControl::SetTabIndex)
                 .Default(-1)
                 .Unpublished(),
             Event("OnChange", &TWinXPCustomTabControl::OnChange).Unpublished(),
             Event("OnChanging", &TWinXPCustomTabControl::OnChanging).Unpublished(),
             Message(WM_ERASEBKGND, &TWinXPCustomTabControl::WMEraseBkgnd),
             Message(WM_NCCALCSIZE, &TWinXPCustomTabControl::WMNCCalcSize),
             Message(WM_GETDLGCODE, &TWinXPCustomTabControl::WMGetDlgCode),
             Message(WM_LBUTTONDOWN, &TWinXPCustomTabControl::WMLButtonDown),
             Message(WM_MOUSEMOVE, &TWinXPCustomTabControl::WMMouseMove),
             Message(WM_SETFOCUS, &TWinXPCustomTabControl::WMSetFocus),
             Message(WM_KILLFOCUS, &TWinXPCustomTabControl::WMKillFocus),
             Message(CM_CONTROLLISTCHANGE, &TWinXPCustomTabControl::CMControlListChange),
             Message(CM_DESIGNHITTEST, &TWinXPCustomTabControl::CMDesignHitTest),
             Message(CM_DIALOGCHAR, &TWinXPCustomTabControl::CMDialogChar),
             Message(CM_DIALOGKEY, &TWinXPCustomTabControl::CMDialogKey),
             Message(CM_ENABLEDCHANGED, &TWinXPCustomTabControl::CMEnabledChanged),
             Message(CM_FONTCHANGED, &TWinXPCustomTabControl::CMFontChanged),
             Message(CM_MOUSELEAVE, &TWinXPCustomTabControl::CMMouseLeave))

#define QW_XP_TAB_CONTROL_PROPS                                                                                   \
  Property("Align"), Property("Anchors"), Property("Constraints"), Property("DragCursor"), Property("DragMode"),  \
      Property("Enabled"), Property("Font"), Property("HelpContext"), Property("Images"), Property("ParentFont"), \
      Property("ParentShowHint"), Property("PassFocusOnChange"), Property("PopupMenu"), Property("ShowHint"),     \
      Property("SmoothDraw"), Property("TabOrder"), Property("TabPosition"), Property("TabStop").Default(true),   \
      Property("Visible"), Event("OnChange"), Event("OnChanging"), Event("OnClick"), Event("OnContextPopup"),     \
      Event("OnDblClick"), Event("OnDragDrop"), Event("OnDragOver"), Event("OnEndDrag"), Event("OnEnter"),        \
      Event("OnExit"), Event("OnKeyDown"), Event("OnKeyPress"), Event("OnKeyUp"), Event("OnMouseDown"),           \
      Event("OnMouseEnter"), Event("OnMouseLeave"), Event("OnMouseMove"), Event("OnMouseUp"), Event("OnResize"),  \
      Event("OnStartDrag")

QW_PUBLISHED(TWinXPTabControl, "XPPageControl", QW_XP_TAB_CONTROL_PROPS, Property("Tabs"), Property("TabIndex"))

QW_PUBLISHED(TWinXPPageControl, "XPPageControl", QW_XP_TAB_CONTROL_PROPS,
             Property("ActivePage", &TWinXPPageControl::ActivePage, &TWinXPPageControl::SetActivePage),
             Property("TabIndex").Stored(false))

QW_CLASS_IMPL(TTabControlStrings, "XPPageControl")
QW_CLASS_IMPL(TPageControlStrings, "XPPageControl")

QW_PUBLISHED(TWinXPTabSheet, "XPPageControl", Property("BorderWidth"), Property("Caption"),
             Property("Color").Default(clWindow), Property("Constraints"), Property("DragMode"), Property("Enabled"),
             Property("Font"), Property("HelpContext"),
             Property("ImageIndex", &TWinXPTabSheet::ImageIndex, &TWinXPTabSheet::SetImageIndex).Default(-1),
             Property("PageIndex", &TWinXPTabSheet::PageIndex, &TWinXPTabSheet::SetPageIndex).Stored(false),
             Property("ParentColor"), Property("ParentFont"), Property("ParentShowHint"), Property("PopupMenu"),
             Property("ShowHint"),
             Property("TabVisible", &TWinXPTabSheet::TabVisible, &TWinXPTabSheet::SetTabVisible).NoDefault(),
             Property("Visible"), Property("Left").Stored(false), Property("Top").Stored(false),
             Property("Width").Stored(false), Property("Height").Stored(false),
             Event("OnHide", &TWinXPTabSheet::OnHide), Event("OnShow", &TWinXPTabSheet::OnShow),
             Event("OnContextPopup"), Event("OnDragDrop"), Event("OnDragOver"), Event("OnEndDrag"), Event("OnEnter"),
             Event("OnExit"), Event("OnMouseDown"), Event("OnMouseEnter"), Event("OnMouseLeave"), Event("OnMouseMove"),
             Event("OnMouseUp"), Event("OnResize"), Event("OnStartDrag"),
             Message(CM_SHOWINGCHANGED, &TWinXPTabSheet::CMShowingChanged),
             Message(CM_ENABLEDCHANGED, &TWinXPTabSheet::CMEnabledChanged),
             Message(CM_TEXTCHANGED, &TWinXPTabSheet::CMTextChanged),
             Message(WM_ERASEBKGND, &TWinXPTabSheet::WMEraseBkgnd))

namespace {

/// The insets of the pane's edge towards the strip, and the right and bottom border that a resize
/// redraws, by drawing mode.
struct TPaneInsets {
  Integer Top, Bottom, Right, Low;
};

// Top and Bottom say how far the pane reaches under the strip. Layout subtracts them and
// WMEraseBkgnd adds them back, so both must read the same mode: in classic mode a strip 21 high
// puts the pane's top at 19, and erasing starts at 19 + 2 = 21, just where the strip ends.
TPaneInsets PaneInsets() {
  switch (GetThemeDrawMode()) {
    case tdmClassic: return {2, 2, 3, 3};
    case tdmSkin: return {1, 3, 4, 4};
    default: {
      // The theme is measured on a pane of size 20, so 20 minus a far edge gives the border on
      // that side. A content rectangle running from 3 to 17 vertically would yield Top 2, Bottom 2
      // and Low 3.
      const TRect C = xp::ThemeTabPaneContent(20);
      return {C.Top - 1, 20 - C.Bottom - 1, 20 - C.Right, 20 - C.Bottom};
    }
  }
}

/// The skins of the library's own look, cut into their cells: one shared holder.
class TThemePageControlData {
public:
  // The object is built on the first call and shared by the controls that draw through it; it
  // holds no state of its own.
  static TThemePageControlData& Instance() {
    static TThemePageControlData Data;
    return Data;
  }
  // R is the whole pane, even when a part of it is wanted: callers set a clip first, so that the
  // edges fall in the same place whether the strip or the pane area is being painted.
  void DrawPane(HDC DC, const TRect& R) {
    switch (GetThemeDrawMode()) {
      case tdmThemed: xp::DrawThemeTabPane(DC, R); break;
      case tdmSkin: {
        TAlphaImage* I = XPSkinImage("TABPANEEDGE");
        DrawSkinBitmap(R, {2, 2, 43, 43}, {0, 0, 48, 48}, DC, I->Handle(), false);
        break;
      }
      default: {
        TRect E = R;
        DrawEdge(DC, E, EDGE_RAISED, BF_SOFT | BF_MIDDLE | BF_RECT);
        break;
      }
    }
  }
  /// A skinned tab of Part (the theme's element numbers) in State (0 normal .. 4 focused).
  void DrawSkinTab(HDC DC, Integer Part, Integer State, const TRect& R) {
    // Any part other than the three edge parts falls through to the plain middle tab.
    const char* Name = Part == xp::ttTabItemLeftEdge    ? "TABITEMTOPLEFT"
                       : Part == xp::ttTabItemRightEdge ? "TABITEMTOPRIGHT"
                       : Part == xp::ttTabItemBothEdges ? "TABITEMTOPBOTH"
                                                        : "TABITEMTOP";
    TAlphaImage* I = XPSkinImage(Name);
    // States are stacked downwards in cells 18 high, so state 2 is cut from rows 36 to 53.
    DrawSkinBitmap(R, {5, 5, 12, 12}, Bounds(0, 18 * State, 18, 18), DC, I->Handle(), true);
  }
};

// The casts to SmallInt keep the sign. A point one pixel left of the window arrives as 0xFFFF and
// must become -1, not 65535, or the hit tests would see it far to the right.
TPoint MessagePoint(const TMessage& M) { return {SmallInt(M.LParam & 0xFFFF), SmallInt((M.LParam >> 16) & 0xFFFF)}; }

}  // namespace

// ---- TTabControlStrings

void TTabControlStrings::Changed() {
  TStringList::Changed();
  // While a batch of edits is open UpdateCount is above zero, and the strip is not measured again
  // for each line.
  if (UpdateCount() == 0) FControl->UpdateTabs();
}

// ---- TWinXPCustomTabControl

TWinXPCustomTabControl::TWinXPCustomTabControl(TComponent* AOwner)
    : TXPCustomControl(AOwner), FImageChangeLink(std::make_unique<TChangeLink>()) {
  FControlStyle.Include(csAcceptsControls);
  FControlStyle.Include(csDoubleClicks);
  SetParentColor(true);
  FImageChangeLink->OnChange = TNotifyEvent(&TWinXPCustomTabControl::ImagesChanged, this);
  // During this constructor the call resolves to this class's own CreateTabs, even when a
  // TWinXPPageControl is being built. That is why the page control's constructor deals with its
  // tabs again.
  FTabs.reset(CreateTabs());
  FScrollButtons = new TXPUpDown(this);
  TControlStyle S = FScrollButtons->ControlStyle();
  S.Include(csNoDesignVisible);
  FScrollButtons->SetControlStyle(S);
  FScrollButtons->SetParent(this);
  FScrollButtons->SetVisible(false);
  FScrollButtons->OnUpClick = TNotifyEvent(&TWinXPCustomTabControl::ScrollUp, this);
  FScrollButtons->OnDownClick = TNotifyEvent(&TWinXPCustomTabControl::ScrollDown, this);
  // Reaches UpdateScrollButtons through the overridden SetBounds, so the default size is set after
  // the buttons exist.
  SetBounds(Left(), Top(), 289, 193);
  SetTabStop(true);
}

TWinXPCustomTabControl::~TWinXPCustomTabControl() {
  // The image list may outlive this control, so it must let go of the change link before the link
  // is destroyed with the other members.
  if (FImages) FImages->UnRegisterChanges(FImageChangeLink.get());
  delete FScrollButtons;
  // Cleared because UpdateScrollButtons and ScrollLimit test this pointer and may still be reached
  // while the rest is torn down.
  FScrollButtons = nullptr;
  FTabs.reset();
}

TStrings* TWinXPCustomTabControl::CreateTabs() { return new TTabControlStrings(this); }

void TWinXPCustomTabControl::ScrollUp(TObject*) {
  // With the flag off, ScrollStep does not pull the strip back to the active tab, so the user can
  // scroll that tab out of sight.
  FKeepActiveVisible = false;
  ScrollStep(FFirstVisible - 1);
}

void TWinXPCustomTabControl::ScrollDown(TObject*) {
  FKeepActiveVisible = false;
  ScrollStep(FFirstVisible + 1);
}

void TWinXPCustomTabControl::SetImages(TCustomImageList* Value) {
  if (FImages) FImages->UnRegisterChanges(FImageChangeLink.get());
  // Setting the same list again must still register the link, since the line above has just
  // removed it; the test on Value covers that case.
  if (ReplaceReference(FImages, Value) || Value) {
    if (FImages) FImages->RegisterChanges(FImageChangeLink.get());
  }
  ImagesChanged(FImages);
}

void TWinXPCustomTabControl::ImagesChanged(TObject* Sender) {
  // Notices from a list that is no longer in use are ignored. Both sides may be null, which lets a
  // removed list trigger a new layout.
  if (!HandleAllocated() || Sender != FImages) return;
  Layout();
  KeepActiveVisible();
  InvalidateStrip();
}

void TWinXPCustomTabControl::Notification(TComponent* AComponent, TOperation Operation) {
  TXPCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FImages) {
    // Cleared before ImagesChanged, so that the tabs are measured without the dying list and the
    // null sender matches FImages.
    FImages = nullptr;
    ImagesChanged(nullptr);
  }
}

void TWinXPCustomTabControl::SetTabPosition(TWinXPTabPosition Value) {
  if (FTabPosition == Value) return;
  FTabPosition = Value;
  // The scroll buttons take their place from FStripRect and the children take theirs from
  // FPaneRect, so both steps wait for Layout.
  Layout();
  UpdateScrollButtons();
  Realign();
  Invalidate();
}

// ---- Tabs, visibility and indexes

bool TWinXPCustomTabControl::IsTabVisible(Integer Index) { return Index >= 0 && Index < FTabs->Count(); }
bool TWinXPCustomTabControl::IsTabUseImage(Integer Index) { return Index >= 0 && Index < FTabs->Count(); }

Integer TWinXPCustomTabControl::VisibleTabCount() {
  Integer N = 0;
  for (Integer I = 0; I < FTabs->Count(); ++I) N += IsTabVisible(I);
  return N;
}

// Gives the active tab's position among the visible tabs, whereas FActiveIndex counts hidden ones
// too. With tab 0 hidden and tab 2 active, the loop counts two visible tabs and returns 1. If
// nothing up to the active tab is visible the result is -1.
Integer TWinXPCustomTabControl::GetTabIndex() {
  if (FActiveIndex < 0) return -1;
  Integer N = 0;
  for (Integer I = 0; I <= FActiveIndex && I < FTabs->Count(); ++I) N += IsTabVisible(I);
  return N - 1;
}

// The reverse of GetTabIndex: with tab 0 hidden, 1 maps to tab 2. A negative value is passed
// through, and one past the last visible tab gives Count(), which SetActiveTab then lowers to the
// last tab.
Integer TWinXPCustomTabControl::VisibleToTab(Integer Value) {
  if (Value < 0) return Value;
  Integer Seen = -1;
  for (Integer I = 0; I < FTabs->Count(); ++I)
    if (IsTabVisible(I) && ++Seen == Value) return I;
  return FTabs->Count();
}

void TWinXPCustomTabControl::SetTabIndex(Integer Value) { SetActiveTab(VisibleToTab(Value)); }

bool TWinXPCustomTabControl::CanChange() {
  bool Allow = true;
  OnChanging(this, Allow);
  return Allow;
}

bool TWinXPCustomTabControl::Changing() {
  bool Allow = true;
  OnChanging(this, Allow);
  return Allow;
}

void TWinXPCustomTabControl::Change() {
  if (ComponentState().Contains(csLoading)) return;
  OnChange(this);
}

void TWinXPCustomTabControl::SetFocusAfterTabChange() {
  if (CanFocus()) SetFocus();
}

// The one place where FActiveIndex changes by selection. An index past the end is cut to the last
// tab, and with no tabs that works out as -1, meaning none. Asking for the tab that is already
// active ends early, without events.
void TWinXPCustomTabControl::SetActiveTab(Integer Index) {
  if (ComponentState().Contains(csLoading)) {
    // The value -2 marks an empty slot, so the first index asked for during loading is kept and
    // later ones are dropped. Loaded applies it once the tabs have been read.
    if (FPendingIndex == -2) FPendingIndex = Index;
    return;
  }
  // SetActiveTabIndex leads the page control into SetActivePage, which calls back here. The flag
  // ends that second call, and the scope guard clears it on every way out, exceptions included.
  if (FSwitching) return;
  FSwitching = true;
  TScopeExit Clear([this] { FSwitching = false; });
  if (Index < 0) Index = -1;
  else if (Index >= FTabs->Count()) Index = FTabs->Count() - 1;
  if (Index == FActiveIndex) return;
  // Putting back the index read from the form is not a user's change, so neither OnChanging nor
  // OnChange is raised for it.
  const bool Restoring = Index == FPendingIndex;
  if (!Restoring && !Changing()) return;
  // Stored before the page is switched and before scrolling, because TabWidth's callers and
  // ScrollStep size and place the active tab by FActiveIndex.
  FActiveIndex = Index;
  SetActiveTabIndex(Index);
  KeepActiveVisible();
  if (!Restoring) Change();
  InvalidateStrip();
}

// Walks round the ring of tabs and skips hidden ones. With four visible tabs and tab 3 active,
// going forward lands on 0. After N steps the walk is back where it began, so a single visible tab
// leads to no change.
void TWinXPCustomTabControl::SelectNextPage(bool GoForward) {
  const Integer N = FTabs->Count();
  if (N == 0) return;
  Integer I = FActiveIndex;
  for (Integer Step = 0; Step < N; ++Step) {
    I = GoForward ? (I + 1 + N) % N : (I - 1 + N) % N;
    if (IsTabVisible(I)) break;
  }
  if (!IsTabVisible(I) || I == FActiveIndex || !CanChange()) return;
  SetActiveTab(I);
}

void TWinXPCustomTabControl::EndTabUpdate() {
  // The count guards against an unmatched call, and nested updates refresh the strip once, when
  // the outermost one ends.
  if (FUpdateCount > 0 && --FUpdateCount == 0) UpdateTabs();
}

// Brings everything derived from the tabs up to date: choice, rectangles, buttons, shown page,
// children. It does nothing without a window or inside an update; CreateHandle and EndTabUpdate
// make up for those two cases.
void TWinXPCustomTabControl::UpdateTabs() {
  if (!HandleAllocated() || FUpdateCount > 0) return;
  // Tabs with no choice among them get the first visible one. This must wait while loading, or it
  // would take the pending slot ahead of the stored index.
  if (GetTabIndex() < 0 && VisibleTabCount() > 0 && !ComponentState().Contains(csLoading)) SetTabIndex(0);
  Layout();
  UpdateScrollButtons();
  UpdateActivePage();
  Realign();
  InvalidateStrip();
}

void TWinXPCustomTabControl::Loaded() {
  TXPCustomControl::Loaded();
  // The pending index is reset after this call, not before, since SetActiveTab compares against it
  // to tell that it is restoring. If nothing was pending, -2 is treated as -1.
  SetActiveTab(FPendingIndex);
  FPendingIndex = -2;
  UpdateTabs();
}

void TWinXPCustomTabControl::CreateHandle() {
  TXPCustomControl::CreateHandle();
  UpdateTabs();
  UpdateScrollButtons();
}

void TWinXPCustomTabControl::CreateParams(TCreateParams& Params) {
  TXPCustomControl::CreateParams(Params);
  // Keeps this window's own drawing off the areas of its child windows, so that painting the pane
  // does not wipe the page on it.
  Params.Style |= WS_CLIPCHILDREN;
}

// ---- Metrics and layout

Integer TWinXPCustomTabControl::TabHeight(Integer Index) {
  if (!IsTabVisible(Index)) return 0;
  Integer H = ScreenTextMetrics(Font()->Handle()).tmHeight;
  if (FImages) H = std::max(H, FImages->Height());
  return Index == FActiveIndex ? H + 8 : H + 6;
}

// Inactive top tabs start 2 lower, which evens out their smaller height: 0 + 21 and 2 + 19 end on
// the same row. Bottom tabs all hang from the strip's top edge.
Integer TWinXPCustomTabControl::TabTop(Integer Index) {
  return FStripRect.Top + (TopTabs() && IsTabVisible(Index) && Index != FActiveIndex ? 2 : 0);
}

Integer TWinXPCustomTabControl::TabWidth(Integer Index) {
  if (!IsTabVisible(Index)) return 0;
  const WideString Caption = Utf8ToWide(FTabs->Strings(Index));
  Canvas()->SetFont(Font());
  Integer W = SmoothDraw() ? SmoothTextWidth(Canvas(), Caption) : Canvas()->TextWidth(FTabs->Strings(Index));
  if (FImages && !IsTabUseImage(Index)) W += FImages->Width() + 2;
  // The 12 is split as 6 on each side of the caption, and 42 is the least width: a caption 20 wide
  // still gets a tab of 42. Hidden tabs return 0 earlier, so sums of widths skip them.
  return std::max<Integer>(W + 12, 42);
}

// Computes FStripRect and FPaneRect from the tab heights. With a client height of 200 and tabs 21
// high, the classic bottom strip runs from 178 to 200 and the pane ends at 180, two rows inside
// the strip, so that tabs and pane edge join.
void TWinXPCustomTabControl::Layout() {
  if (!HandleAllocated()) return;
  // The client size is the one noted by WMNCCalcSize. Until that message has arrived it is zero,
  // and the outer size stands in.
  const Integer CW = FClientWidth > 0 ? FClientWidth : Width(), CH = FClientHeight > 0 ? FClientHeight : Height();
  FPaneRect = {0, 0, CW, CH};
  Integer A = FTabs->Count() == 0 ? 2 : 0;
  const TRect SavedStrip = FStripRect;
  // TabTop adds FStripRect.Top. Without this temporary zero, a bottom strip would add its old
  // offset to the height and grow with each layout.
  FStripRect = {0, 0, Width(), 0};  // tab tops measured from 0
  for (Integer I = 0; I < FTabs->Count(); ++I) A = std::max(A, TabTop(I) + TabHeight(I));
  FStripRect = SavedStrip;
  const TPaneInsets In = PaneInsets();
  if (TopTabs()) {
    FStripRect = {0, 0, Width(), A};
    FPaneRect.Top = A - In.Top;
  } else {
    FStripRect = {0, FPaneRect.Bottom - A - 1, Width(), FPaneRect.Bottom};
    FPaneRect.Bottom = FStripRect.Top + In.Bottom;
  }
}

void TWinXPCustomTabControl::AdjustClientRect(TRect& Rect) {
  if (!HandleAllocated()) {
    TXPCustomControl::AdjustClientRect(Rect);
    return;
  }
  Layout();
  // Children are aligned inside the pane, 4 pixels in from its edges. Layout runs first because
  // alignment can be asked for before the rectangles match the new size.
  Rect = FPaneRect;
  Rect.Inflate(-4, -4);
  TXPCustomControl::AdjustClientRect(Rect);
}

// Gives the right end that TabRect would report if the strip began at From, so scrolling can try
// positions without changing FFirstVisible. With widths 50, 60 and 70, inactive tab 2 seen from
// tab 1 ends at 60 + 2 + 70 = 132.
Integer TWinXPCustomTabControl::TabRightFrom(Integer Index, Integer From) {
  Integer X = 0;
  for (Integer I = From; I < Index; ++I) X += TabWidth(I);
  return Index == FActiveIndex ? X + TabWidth(Index) + 6 : X + 2 + TabWidth(Index);
}

TRect TWinXPCustomTabControl::TabRect(Integer Index) {
  // Tabs scrolled off to the left get an empty rectangle, which no point can hit.
  if (Index < FFirstVisible || Index < 0 || Index >= FTabs->Count()) return {};
  Integer X = 0;
  for (Integer I = FFirstVisible; I < Index; ++I) X += TabWidth(I);
  const Integer W = TabWidth(Index);
  // The active tab reaches over both neighbours: it starts 2 before its inactive place and ends 4
  // past the left edge of the next tab. Painting it last depends on this overlap.
  if (Index == FActiveIndex) return {X, FStripRect.Top, X + W + 6, FStripRect.Bottom};
  if (TopTabs()) return {X + 2, TabTop(Index), X + 2 + W, FPaneRect.Top};
  return {X + 2, FPaneRect.Bottom, X + 2 + W, FStripRect.Bottom - 2};
}

// Right and bottom edges are excluded, so a hidden tab of zero width is not hit. Where the active
// tab overlaps a neighbour, the lower index wins.
Integer TWinXPCustomTabControl::IndexOfTabAt(Integer X, Integer Y) {
  for (Integer I = 0; I < FTabs->Count(); ++I) {
    const TRect R = TabRect(I);
    if (X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom) return I;
  }
  return -1;
}

Integer TWinXPCustomTabControl::TabAtPress(Integer X, Integer Y) {
  // A press on the leftmost column of the strip picks the tab just before the first one shown,
  // which brings it into view. With the strip unscrolled this gives -1, and the press is ignored.
  if (X == 0 && Y >= FStripRect.Top && Y < FStripRect.Bottom) return FFirstVisible - 1;
  return IndexOfTabAt(X, Y);
}

Integer TWinXPCustomTabControl::ScrollLimit() {
  return FScrollButtons && FScrollButtons->Visible() ? FScrollButtons->Left() : Width();
}

// Sizes the pair of buttons from the strip and decides whether they are needed. A strip 21 high
// gives a side of 17, so the pair is 34 wide and starts at 255 in a control 289 wide.
void TWinXPCustomTabControl::UpdateScrollButtons() {
  if (!FScrollButtons || !HandleAllocated() || FUpdateCount > 0) return;
  const Integer S = std::max<Integer>(FStripRect.Height() - 4, 1);
  FScrollButtons->SetBounds(Width() - 2 * S, FStripRect.Top + 1, 2 * S, S);
  const Integer Last = FTabs->Count() - 1;
  // Measured from tab 0, not from the first shown tab; otherwise scrolling to the end would make
  // the tabs seem to fit and the buttons would vanish.
  const bool Show = Last >= 0 && TabRightFrom(Last, 0) > Width() - 6;
  FScrollButtons->SetVisible(Show);
  if (!Show) ScrollStep(0);
}

// Sets the first shown tab. The wish in Position is held within the list, pulled back so that the
// end of the strip is filled, and then, if FKeepActiveVisible is set, moved on until the active
// tab fits.
void TWinXPCustomTabControl::ScrollStep(Integer Position) {
  if (!HandleAllocated()) return;
  const Integer Last = FTabs->Count() - 1;
  Position = std::clamp<Integer>(Position, 0, std::max<Integer>(Last, 0));
  const Integer Old = FFirstVisible;
  const Integer Limit = ScrollLimit();
  // An active tab hidden on the left becomes the first one shown, whatever Position asked for.
  if (FKeepActiveVisible && FActiveIndex >= 0 && FActiveIndex < FFirstVisible) {
    FFirstVisible = FActiveIndex;
  } else {
    // Go back while the last tab still fits, so no room is left after it.
    FFirstVisible = Position;
    // Take five inactive tabs of width 100, a limit of 255 and a wish for 4. From 4 the last tab
    // ends at 102 and from 3 at 202, but from 2 it would end at 302, so the loop stops and 3 is
    // used.
    while (FFirstVisible > 0) {
      if (Last >= 0 && TabRightFrom(Last, FFirstVisible) > Limit) break;
      Position = FFirstVisible;
      --FFirstVisible;
    }
    FFirstVisible = Position;
    if (FKeepActiveVisible && FActiveIndex >= 0) {
      // With tabs of width 100, limit 255 and tab 3 active, its right end is 406 from tab 0, 306
      // from tab 1 and 206 from tab 2, so 2 is chosen. A tab as wide as the limit or wider could
      // not fit, so the strip is not moved for it.
      while (FFirstVisible < FActiveIndex && TabRightFrom(FActiveIndex, FFirstVisible) > Limit &&
             TabWidth(FActiveIndex) < Limit)
        ++FFirstVisible;
    }
  }
  if (FFirstVisible != Old) InvalidateStrip();
}

// Runs ScrollStep with the flag set for this one call, so later clicks on the scroll buttons are
// not held to the active tab.
void TWinXPCustomTabControl::KeepActiveVisible() {
  FKeepActiveVisible = true;
  TScopeExit Clear([this] { FKeepActiveVisible = false; });
  ScrollStep(FFirstVisible);
}

void TWinXPCustomTabControl::ScrollTabs(Integer Delta) { ScrollStep(FFirstVisible + Delta); }

void TWinXPCustomTabControl::InvalidateStrip() {
  if (!HandleAllocated()) return;
  InvalidateRect(Handle(), &FStripRect, false);
}

void TWinXPCustomTabControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TXPCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  UpdateScrollButtons();
}

void TWinXPCustomTabControl::Resize() {
  // KeepActiveVisible must see the new size, so the rectangles are computed first. Scrolling comes
  // last, after the inherited resize.
  Layout();
  TXPCustomControl::Resize();
  KeepActiveVisible();
}

void TWinXPCustomTabControl::SmoothDrawChanged() {
  Layout();
  KeepActiveVisible();
  Invalidate();
}

// ---- Painting

void TWinXPCustomTabControl::Paint() {
  // The strip is built in a bitmap and copied in one go, so the overlapping layers do not flicker.
  // The order matters: pane edge, background around the tabs, inactive tabs, then the active tab
  // over its neighbours.
  const TRect Strip = FStripRect;
  if (Strip.Width() <= 0 || Strip.Height() <= 0) return;
  TBitmap Buffer;
  Buffer.SetSize(Width(), Strip.Height());
  TCanvas* C = Buffer.Canvas();
  HDC DC = C->Handle();
  // Shifts the origin so that drawing code can use the control's coordinates: with a bottom strip
  // starting at row 178, row 178 lands on row 0 of the bitmap.
  SetWindowOrgEx(DC, Strip.Left, Strip.Top, nullptr);
  // DrawTab draws on this canvas while it is set. The guard clears it on exit, as the bitmap is
  // local and the pointer would be left dangling.
  FTabCanvas = C;
  TScopeExit Done([this] { FTabCanvas = nullptr; });
  {
    // The pane's edge that shows between the tabs.
    HRGN Saved = 0;
    ClipRectSave(DC, Strip, Saved, false);
    TThemePageControlData::Instance().DrawPane(DC, FPaneRect);
    ClipRegionRestore(DC, Saved);
  }
  {
    TDCSaver Saver(DC);
    TRect Outside = Strip;
    if (TopTabs()) Outside.Bottom = std::min(Outside.Bottom, FPaneRect.Top);
    else Outside.Top = std::max(Outside.Top, FPaneRect.Bottom);
    // Keeps the parent's background off the pane edge drawn just before. The saver puts the clip
    // back at the end of the block, so the tabs can reach over that edge.
    IntersectClipRect(DC, Outside.Left, Outside.Top, Outside.Right, Outside.Bottom);
    if (FScrollButtons->Visible()) {
      const TRect B = FScrollButtons->BoundsRect();
      ExcludeClipRect(DC, B.Left, B.Top, B.Right, B.Bottom);
    }
    XPPaintParentBackground(this, DC, &Outside);
  }
  C->SetFont(Font());
  for (Integer I = 0; I < FTabs->Count(); ++I)
    if (I != FActiveIndex) DrawTab(I, TabRect(I), false);
  if (FActiveIndex >= 0 && FActiveIndex < FTabs->Count()) DrawTab(FActiveIndex, TabRect(FActiveIndex), true);
  // The copy reads from 0, 0 of the bitmap, so the shifted origin must be undone first.
  SetWindowOrgEx(DC, 0, 0, nullptr);
  BitBlt(Canvas()->Handle(), Strip.Left, Strip.Top, Strip.Width(), Strip.Height(), DC, 0, 0, SRCCOPY);
  if (FScrollButtons->Visible()) FScrollButtons->Invalidate();
}

// Erases the pane outside the strip and leaves the strip to Paint, which covers it in full. Pages
// also send this message here with their own device context, to get the part of the pane that lies
// behind them.
void TWinXPCustomTabControl::WMEraseBkgnd(TMessage& Message) {
  HDC DC = HDC(Message.WParam);
  TRect Clip = FPaneRect;
  const TPaneInsets In = PaneInsets();
  if (TopTabs()) Clip.Top += In.Top;
  else Clip.Bottom -= In.Bottom;
  HRGN Saved = 0;
  ClipRectSave(DC, Clip, Saved, false);
  TThemePageControlData::Instance().DrawPane(DC, FPaneRect);
  ClipRegionRestore(DC, Saved);
  // A nonzero result tells Windows that the background is done, so it does not fill it with the
  // class brush.
  Message.Result = 1;
}

void TWinXPCustomTabControl::DrawTabBackground(TCanvas* C, Integer Part, Integer State, const TRect& R,
                                               const TRect& Clip) {
  HDC DC = C->Handle();
  const Byte Mode = GetThemeDrawMode();
  HRGN Saved = 0;
  ClipRectSave(DC, Clip, Saved, false);
  // The flipped case below returns early, in two places; the guard restores the clip there too.
  TScopeExit Restore([&] { ClipRegionRestore(DC, Saved); });
  if (Mode != tdmClassic && !TopTabs()) {
    // Bottom tabs are the top ones turned upside down.
    const Integer W = R.Width(), H = R.Height();
    if (W <= 0 || H <= 0) return;
    xp::TPixelDC Up(W, H);
    BitBlt(Up.DC(), 0, 0, W, H, DC, R.Left, R.Top, SRCCOPY);  // what lies behind, for the skins' alpha
    // Turns the copied background upside down by swapping rows from the outside in. With H = 5,
    // rows 0 and 4 and rows 1 and 3 change places and row 2 stays. A skin with alpha is then
    // blended over the right rows once the result is flipped again.
    for (Integer Y = 0; Y < H / 2; ++Y)
      std::swap_ranges(Up.Bits() + size_t(Y) * W, Up.Bits() + size_t(Y + 1) * W, Up.Bits() + size_t(H - 1 - Y) * W);
    if (Mode == tdmSkin) TThemePageControlData::Instance().DrawSkinTab(Up.DC(), Part, State, {0, 0, W, H});
    else xp::DrawThemeTabItem(Up.DC(), {0, 0, W, H}, Part + State);
    // The second flip: row 0 of the buffer goes to R.Bottom - 1 and the last row to R.Top. The
    // background ends up the right way round and the tab upside down.
    for (Integer Y = 0; Y < H; ++Y) BitBlt(DC, R.Left, R.Bottom - 1 - Y, W, 1, Up.DC(), 0, Y, SRCCOPY);
    return;
  }
  if (Mode == tdmThemed) {
    xp::DrawThemeTabItem(DC, R, Part + State);
  } else if (Mode == tdmSkin) {
    TThemePageControlData::Instance().DrawSkinTab(DC, Part, State, R);
  } else {
    // The right edge comes from Clip, so a tab cut short on that side still shows its border and
    // rounded corners. The side facing the pane gets no edge, which leaves the tab open towards
    // it.
    TRect E{R.Left, R.Top, Clip.Right, R.Bottom};
    DrawEdge(DC, E, EDGE_RAISED, BF_SOFT | BF_MIDDLE | BF_LEFT | BF_RIGHT | (TopTabs() ? BF_TOP : BF_BOTTOM));
    // Round the two corners of the tab's free end.
    const Integer L = R.Left, Rt = Clip.Right - 1;
    const Integer Y0 = TopTabs() ? R.Top : R.Bottom - 1, Y1 = TopTabs() ? R.Top + 1 : R.Bottom - 2;
    const TColor Face = clBtnFace;
    // Three pixels in each corner take the face colour. For a top tab at column 10, row 0, these
    // are (10,0), (11,0) and (10,1); the highlight then goes to (11,1) to close the curve.
    for (auto [X, Y] : {std::pair{L, Y0}, {L + 1, Y0}, {L, Y1}, {Rt, Y0}, {Rt - 1, Y0}, {Rt, Y1}})
      C->SetPixels(X, Y, Face);
    C->SetPixels(L + 1, Y1, clBtnHighlight);
    C->SetPixels(Rt - 1, Y1, cl3DDkShadow);
  }
}

void TWinXPCustomTabControl::DrawTab(Integer ATabIndex, TRect ARect, bool AActive) {
  if (!IsTabVisible(ATabIndex) || ATabIndex < FFirstVisible) return;
  TCanvas* C = FTabCanvas ? FTabCanvas : Canvas();
  // First and last are judged among the visible tabs, so a hidden tab at either end does not rob
  // its neighbour of the edge shape.
  bool First = true, Last = true;
  for (Integer I = 0; I < ATabIndex; ++I) First = First && !IsTabVisible(I);
  for (Integer I = ATabIndex + 1; I < FTabs->Count(); ++I) Last = Last && !IsTabVisible(I);
  const Integer Part = First && Last ? xp::ttTabItemBothEdges
                       : First       ? xp::ttTabItemLeftEdge
                       : Last        ? xp::ttTabItemRightEdge
                                     : xp::ttTabItem;
  // The order of the tests sets the priority: disabled wins over active, and active over hot. A
  // disabled active tab is therefore drawn in state 3, even with the focus.
  const Integer State = !Enabled() || !CanShowTab(ATabIndex) ? 3
                        : AActive                            ? (Focused() ? 4 : 2)
                        : ATabIndex == FHotIndex             ? 1
                                                             : 0;
  TRect Clip = ARect, Focus = ARect;
  if (AActive && Last && !First) {
    Focus.Right -= 2;
    if (ARect.Right < Width() - 2) Clip.Right -= 2;
  }
  // Clip was copied before the tab grows by a row towards the pane, so that extra row is drawn
  // outside the clip and does not appear. The tab's closing edge is cut off and it runs into the
  // pane.
  if (AActive) {
    if (TopTabs()) ARect.Bottom += 1;
    else ARect.Top -= 1;
  }
  DrawTabBackground(C, Part, State, ARect, Clip);
  TRect Text = ARect;
  // Active tabs start 2 further left than inactive ones, so 8 and 6 put the caption at the same
  // column and it does not jump sideways when the tab is chosen.
  Text.Left += AActive ? 8 : 6;
  if (AActive) {
    Text.Bottom -= 2;
    Focus.Left += 3;
    Focus.Right -= 3;
    Focus.Top += TopTabs() ? 3 : 2;
    Focus.Bottom -= TopTabs() ? 2 : 3;
  }
  TXPDrawCaptionFlags Flags;
  if (SmoothDraw()) Flags.Include(dcfSmoothText);
  const WideString Caption = Utf8ToWide(FTabs->Strings(ATabIndex));
  const TColor Ink = State == 3 ? XPGrayTextColor : clBtnText;
  DrawCaption(C, Text, Caption, C->Font(), Ink, taLeftJustify, tlCenter, Flags, epNone);
  if (AActive && Focused()) DrawFocusRect(C->Handle(), Focus);
  if (FImages && FImages->Count() > 0 && !IsTabUseImage(ATabIndex)) {
    // The image goes 2 pixels to the right of the caption, so the caption has to be measured with
    // the same flags it was drawn with.
    TPoint Size;
    MeasureCaption(C, Text, Caption, C->Font(), Flags, epNone, Size);
    FImages->Draw(C, Text.Left + Size.X + 2, (AActive ? Focus.Top : ARect.Top) + 2, ATabIndex, State != 3);
  }
}

// ---- Mouse, keys and focus

void TWinXPCustomTabControl::WMNCCalcSize(TMessage& Message) {
  const TRect* R = Message.WParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0]
                                  : reinterpret_cast<TRect*>(Message.LParam);
  if (R) {
    FClientWidth = R->Width();
    FClientHeight = R->Height();
    Layout();
  }
  InheritedMessage(TWinXPCustomTabControl::StaticClass(), &Message);
}

// Asks for the arrow keys, which a dialog would otherwise use to move the focus, so that KeyDown
// gets them.
void TWinXPCustomTabControl::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS; }

void TWinXPCustomTabControl::WMLButtonDown(TMessage& Message) {
  InheritedMessage(TWinXPCustomTabControl::StaticClass(), &Message);
  const TPoint P = MessagePoint(Message);
  const Integer Index = TabAtPress(P.X, P.Y);
  // A press beside every tab leaves the active one as it is.
  if (Index < 0) return;
  SetActiveTab(Index);
  // Clicks in the designer must not move the focus, and a control left out of the tab order does
  // not take it on a click either.
  if (!ComponentState().Contains(csDesigning) && TabStop()) SetFocusAfterTabChange();
}

void TWinXPCustomTabControl::WMMouseMove(TMessage& Message) {
  InheritedMessage(TWinXPCustomTabControl::StaticClass(), &Message);
  const TPoint P = MessagePoint(Message);
  const Integer Hot = IndexOfTabAt(P.X, P.Y);
  // Mouse moves within one tab end here, so the strip is repainted when the hot tab changes and
  // not on each move.
  if (Hot == FHotIndex) return;
  FHotIndex = Hot;
  if (ComponentState().Contains(csDesigning)) return;
  InvalidateStrip();
  if (FScrollButtons->Visible()) FScrollButtons->Invalidate();
}

void TWinXPCustomTabControl::CMMouseLeave(TMessage& Message) {
  InheritedMessage(TWinXPCustomTabControl::StaticClass(), &Message);
  if (FHotIndex == -1) return;
  FHotIndex = -1;
  InvalidateStrip();
}

void TWinXPCustomTabControl::WMSetFocus(TMessage& Message) {
  InheritedMessage(TWinXPCustomTabControl::StaticClass(), &Message);
  InvalidateStrip();
}

void TWinXPCustomTabControl::WMKillFocus(TMessage& Message) {
  InheritedMessage(TWinXPCustomTabControl::StaticClass(), &Message);
  InvalidateStrip();
}

void TWinXPCustomTabControl::KeyDown(Word& Key, TShiftState Shift) {
  // SelectNextPage wraps round, so the ends are checked here: the arrow keys stop at the first and
  // last visible tab, while Ctrl+Tab goes round.
  if (Key == VK_LEFT && GetTabIndex() > 0) SelectNextPage(false);
  else if (Key == VK_RIGHT && GetTabIndex() < VisibleTabCount() - 1) SelectNextPage(true);
  TXPCustomControl::KeyDown(Key, Shift);
}

void TWinXPCustomTabControl::CMDialogKey(TMessage& Message) {
  const HWND Focus = GetFocus();
  // The key is taken when the focus is on this control or on a window inside it; otherwise it goes
  // on to the inherited handling.
  const bool Inside = HandleAllocated() && Focus && (Focus == Handle() || IsChild(Handle(), Focus));
  if (Inside && Message.WParam == VK_TAB && GetKeyState(VK_CONTROL) < 0) {
    // A negative key state means the key is down. Ctrl+Tab goes forward, and Shift held as well
    // goes back.
    SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
    Message.Result = 1;
    return;
  }
  InheritedMessage(TWinXPCustomTabControl::StaticClass(), &Message);
}

void TWinXPCustomTabControl::CMDialogChar(TMessage& Message) {
  for (Integer I = 0; I < FTabs->Count(); ++I)
    if (IsAccel(WideChar(Message.WParam), FTabs->Strings(I)) && CanShowTab(I) && CanFocus()) {
      Message.Result = 1;
      if (CanChange()) SetActiveTab(I);
      return;
    }
  InheritedMessage(TWinXPCustomTabControl::StaticClass(), &Message);
}

void TWinXPCustomTabControl::CMDesignHitTest(TMessage& Message) {
  const TPoint P = MessagePoint(Message);
  // In the designer a result of 1 hands the click to the control itself, so its tabs can be
  // switched there. Elsewhere the result is left alone and the click selects the control.
  if ((Message.WParam & MK_LBUTTON) && IndexOfTabAt(P.X, P.Y) >= 0) Message.Result = 1;
}

void TWinXPCustomTabControl::CMEnabledChanged(TMessage& Message) {
  InheritedMessage(TWinXPCustomTabControl::StaticClass(), &Message);
  Invalidate();
  for (Integer I = 0; I < ControlCount(); ++I) Controls(I)->Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TWinXPCustomTabControl::CMFontChanged(TMessage& Message) {
  InheritedMessage(TWinXPCustomTabControl::StaticClass(), &Message);
  Layout();
  KeepActiveVisible();
  Invalidate();
}

void TWinXPCustomTabControl::CMControlListChange(TMessage& Message) {
  // FScrollButtons is let through by identity, since it is a child of a page control too without
  // being a page.
  auto* Child = reinterpret_cast<TControl*>(Message.WParam);
  // A tab control holds any control in its pane; a page control (which takes no controls of its
  // own) only its pages. The check runs when a control comes in, never when one leaves.
  if (Message.LParam && Child && !ControlStyle().Contains(csAcceptsControls) && Child != FScrollButtons &&
      !dynamic_cast<TWinXPTabSheet*>(Child))
    throw Exception(AnsiString(Child->ClassName()) + " can't be inserted into " + AnsiString(ClassName()) + ".");
  InheritedMessage(TWinXPCustomTabControl::StaticClass(), &Message);
}

// ---- TWinXPPageControl

TWinXPPageControl::TWinXPPageControl(TComponent* AOwner) : TWinXPCustomTabControl(AOwner) {
  FControlStyle.Exclude(csAcceptsControls);
  // The override of CreateTabs can be reached from here on, which was not so while the base
  // constructor ran.
  ResetTabs();
}

TWinXPPageControl::~TWinXPPageControl() {
  // Pages belong to the page control's owner and may live longer. With the pointer cleared, their
  // own destruction does not call RemovePage on a control that is gone.
  for (TWinXPTabSheet* P : FPages) P->FPageControl = nullptr;
  FPages.clear();
  FActivePage = nullptr;
}

TStrings* TWinXPPageControl::CreateTabs() { return new TPageControlStrings(this); }

// The range is checked before the list is read. Exchange and Move also call this for the check
// alone and drop the result.
TWinXPTabSheet* TWinXPPageControl::Pages(Integer Index) const {
  if (Index < 0 || Index >= PageCount()) TList::Error("List index out of bounds (%d)", Index);
  return FPages[size_t(Index)];
}

Integer TWinXPPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

// Adds the page's own state: the tab of a disabled page is drawn grey and does not answer to its
// accelerator key.
bool TWinXPPageControl::CanShowTab(Integer Index) {
  return TWinXPCustomTabControl::CanShowTab(Index) && Index >= 0 && Index < PageCount() &&
         FPages[size_t(Index)]->Enabled();
}

bool TWinXPPageControl::IsTabVisible(Integer Index) {
  return TWinXPCustomTabControl::IsTabVisible(Index) && Index < PageCount() && FPages[size_t(Index)]->TabVisible();
}

bool TWinXPPageControl::IsTabUseImage(Integer Index) {
  if (!TWinXPCustomTabControl::IsTabUseImage(Index) || Index >= PageCount()) return false;
  const Integer I = FPages[size_t(Index)]->ImageIndex();
  return I < 0 || I > (Images() ? Images()->Count() : 0);
}

void TWinXPPageControl::SetActiveTabIndex(Integer Value) {
  SetActivePage(Value >= 0 && Value < PageCount() ? FPages[size_t(Value)] : nullptr);
}

void TWinXPPageControl::SetFocusAfterTabChange() {
  if (!PassFocusOnChange()) {
    TWinXPCustomTabControl::SetFocusAfterTabChange();
    return;
  }
  if (!FActivePage) return;
  // The first child that can take the focus gets it, in the order of Controls and not by tab
  // order. If there is none, the page itself is tried.
  for (Integer I = 0; I < FActivePage->ControlCount(); ++I)
    if (auto* W = dynamic_cast<TWinControl*>(FActivePage->Controls(I)); W && W->CanFocus()) {
      W->SetFocus();
      return;
    }
  if (FActivePage->CanFocus()) FActivePage->SetFocus();
}

void TWinXPPageControl::AttachPage(TWinXPTabSheet* Page) {
  // FPageControl is set first because UpdateTabShowing reads it to decide whether the tab shows.
  // The page stays hidden until ChangeActivePage shows it.
  Page->FPageControl = this;
  Page->SetParent(this);
  Page->SetAlign(alClient);
  Page->SetVisible(false);
  Page->UpdateTabShowing();
}

void TWinXPPageControl::InsertPage(TWinXPTabSheet* Page) { InsertPageAt(PageCount(), Page); }

void TWinXPPageControl::InsertPageAt(Integer Index, TWinXPTabSheet* Page) {
  BeginTabUpdate();
  TScopeExit End([this] { EndTabUpdate(); });
  Index = std::clamp<Integer>(Index, 0, PageCount());
  // The page must be in the list before AttachPage, since UpdateTabShowing asks for its index. The
  // UpdateTabs call made there does nothing while the update is open; the guard's EndTabUpdate
  // does the work.
  FPages.insert(FPages.begin() + Index, Page);
  AttachPage(Page);
}

// Takes the page out of the list without freeing it. A page that is not in the list is ignored.
// The next page, wrapping round, becomes the active one, whichever page was removed.
void TWinXPPageControl::RemovePage(TWinXPTabSheet* Page) {
  auto It = std::find(FPages.begin(), FPages.end(), Page);
  if (It == FPages.end()) return;
  BeginTabUpdate();
  TScopeExit End([this] { EndTabUpdate(); });
  // Looked up before the page is erased, because the search starts from its position. In the
  // designer pages with hidden tabs count too. If the page finds itself, it was the sole candidate
  // and nothing follows it.
  TWinXPTabSheet* Next = FindNextPage(Page, true, !ComponentState().Contains(csDesigning));
  if (Next == Page) Next = nullptr;
  FPages.erase(std::find(FPages.begin(), FPages.end(), Page));
  // Set directly, not through UpdateTabShowing, which would call TabHidden for a page that is
  // already out of the list.
  Page->FTabShowing = false;
  Page->FPageControl = nullptr;
  // With the leaving page forgotten, ChangeActivePage neither moves the focus through it nor hides
  // it.
  if (FActivePage == Page) FActivePage = nullptr;
  // With pages A, B and C and C active at 2, removing A makes this 1.
  FActiveIndex = FActivePage ? FActivePage->PageIndex() : -1;  // the tabs after it moved up
  SetActivePage(Next);
}

TWinXPTabSheet* TWinXPPageControl::FindNextPage(TWinXPTabSheet* CurPage, bool GoForward, bool CheckTabVisible) {
  const Integer N = PageCount();
  if (N == 0) return nullptr;
  auto It = std::find(FPages.begin(), FPages.end(), CurPage);
  Integer Start = It == FPages.end() ? -1 : Integer(It - FPages.begin());
  // An unknown page starts the walk one step outside the list: forward, N - 1 leads to 0, and
  // backward, 0 leads to N - 1.
  if (Start < 0) Start = GoForward ? N - 1 : 0;
  Integer I = Start;
  // The N-th step comes back to the starting page, so CurPage itself is returned when no other
  // page qualifies. Callers test for that.
  for (Integer Step = 0; Step < N; ++Step) {
    I = GoForward ? (I + 1) % N : (I + N - 1) % N;
    if (!CheckTabVisible || IsTabVisible(I)) return FPages[size_t(I)];
  }
  return nullptr;
}

void TWinXPPageControl::TabHidden(TWinXPTabSheet* Page, Integer OldIndex) {
  BeginTabUpdate();
  TScopeExit End([this] { EndTabUpdate(); });
  InvalidateStrip();
  if (Page != FActivePage) return;
  SetActiveTab(std::min<Integer>(OldIndex, PageCount() - 1));
  UpdateActivePage();
  // A page whose tab went away does not stay shown: the next page with a tab takes its place.
  if (FActivePage == Page) {
    // The tab of Page has just been hidden, so the search passes over it. If no page has a visible
    // tab left, the active page becomes null.
    TWinXPTabSheet* Next = FindNextPage(Page, true, true);
    SetActivePage(Next == Page ? nullptr : Next);
  }
}

void TWinXPPageControl::SetActivePage(TWinXPTabSheet* Page) {
  // A page of another control is refused, since its index would mean nothing here.
  if (Page && Page->FPageControl != this) return;
  // The page changes first, then the tab. SetActiveTab calls back into this method, but
  // FActivePage already matches and FSwitching ends the nested call.
  ChangeActivePage(Page);
  if (Page) SetActiveTab(Page->PageIndex());
  else if (!ComponentState().Contains(csLoading)) SetActiveTab(-1);
}

// Swaps the visible page while keeping the form's focus valid. The new page is shown before the
// old one is hidden, so the pane is not left bare and the focus has somewhere to go.
void TWinXPPageControl::ChangeActivePage(TWinXPTabSheet* Page) {
  TWinXPTabSheet* Current = FActivePage;
  if (Page == Current) return;
  TCustomForm* Form = GetParentForm(this);
  if (Form && Current && Current->ContainsControl(Form->ActiveControl())) {
    // The focus is moved from the control inside the page to the page itself. If the form keeps it
    // elsewhere, for instance because leaving the control failed, the old page stays and the
    // change is given up.
    Form->SetActiveControl(Current);
    if (Form->ActiveControl() != Current) {
      SetActiveTab(Current->PageIndex());
      return;
    }
  }
  if (Page) {
    Page->BringToFront();
    Page->SetVisible(true);
    if (Form && Current && Form->ActiveControl() == Current) {
      if (Page->CanFocus()) Form->SetActiveControl(Page);
      else Form->SetActiveControl(this);
    }
  }
  if (Current) Current->SetVisible(false);
  FActivePage = Page;
  // If the focus landed on the new page itself, it is passed on to a control inside it.
  if (Form && Page && Form->ActiveControl() == Page) Page->SelectFirst();
}

void TWinXPPageControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  // Pages come first and in tab order, so a saved form reads them back in that order. The second
  // loop leaves pages out, which keeps them from being written twice.
  for (TWinXPTabSheet* P : FPages) Proc(P);
  for (Integer I = 0; I < ControlCount(); ++I) {
    TControl* C = Controls(I);
    if (C->Owner() == Root && !dynamic_cast<TWinXPTabSheet*>(C)) Proc(C);
  }
}

// Showing something on a page must bring up that page first, or it would stay hidden behind the
// active one.
void TWinXPPageControl::ShowControl(TControl* AControl) {
  if (auto* Page = dynamic_cast<TWinXPTabSheet*>(AControl); Page && Page->FPageControl == this) SetActivePage(Page);
  TWinXPCustomTabControl::ShowControl(AControl);
}

// ---- TPageControlStrings

Integer TPageControlStrings::GetCount() { return FControl->PageCount(); }
AnsiString TPageControlStrings::Get(Integer Index) { return FControl->Pages(Index)->Caption(); }
TObject* TPageControlStrings::GetObject(Integer Index) { return FControl->Pages(Index)->FData; }

void TPageControlStrings::Put(Integer Index, const AnsiString& S) {
  FControl->BeginTabUpdate();
  TScopeExit End([this] { FControl->EndTabUpdate(); });
  FControl->Pages(Index)->SetCaption(S);
}

void TPageControlStrings::PutObject(Integer Index, TObject* AObject) { FControl->Pages(Index)->FData = AObject; }

void TPageControlStrings::InsertObject(Integer Index, const AnsiString& S, TObject* AObject) {
  FControl->BeginTabUpdate();
  TScopeExit End([this] { FControl->EndTabUpdate(); });
  // The new page is owned by the page control's owner, not by the page control. Caption and data
  // are set before it is inserted, while its tab does not show yet, so they cause no refresh.
  auto* Page = new TWinXPTabSheet(FControl->Owner());
  Page->SetCaption(S);
  Page->FData = AObject;
  FControl->InsertPageAt(Index, Page);
}

void TPageControlStrings::Delete(Integer Index) {
  FControl->BeginTabUpdate();
  TScopeExit End([this] { FControl->EndTabUpdate(); });
  // The page leaves FPages by itself, through RemovePage in its BeforeDestruction.
  Free(FControl->Pages(Index));  // a control on it may be the one whose click deletes it
}

void TPageControlStrings::Exchange(Integer Index1, Integer Index2) {
  FControl->BeginTabUpdate();
  TScopeExit End([this] { FControl->EndTabUpdate(); });
  // Both indexes are checked before the swap, so a bad one leaves the order as it was.
  FControl->Pages(Index1);
  FControl->Pages(Index2);
  std::swap(FControl->FPages[size_t(Index1)], FControl->FPages[size_t(Index2)]);
}

void TPageControlStrings::Move(Integer CurIndex, Integer NewIndex) {
  FControl->BeginTabUpdate();
  TScopeExit End([this] { FControl->EndTabUpdate(); });
  TWinXPTabSheet* Page = FControl->Pages(CurIndex);
  FControl->Pages(NewIndex);
  auto& P = FControl->FPages;
  // NewIndex is the final position. Moving 0 to 2 in A, B, C, D leaves B, C, D after the erase and
  // B, C, A, D after the insert.
  P.erase(P.begin() + CurIndex);
  P.insert(P.begin() + NewIndex, Page);
}

void TPageControlStrings::Clear() {
  FControl->BeginTabUpdate();
  TScopeExit End([this] { FControl->EndTabUpdate(); });
  // Runs from the end, so a page that leaves the list does not shift the ones still to be deleted.
  for (Integer I = FControl->PageCount() - 1; I >= 0; --I) Delete(I);
}

// ---- TWinXPTabSheet

TWinXPTabSheet::TWinXPTabSheet(TComponent* AOwner) : TXPCustomControl(AOwner) {
  SetAlign(alClient);
  FControlStyle.Include(csAcceptsControls);
  FControlStyle.Include(csDoubleClicks);
  FControlStyle.Include(csNoDesignVisible);
  SetVisible(false);
  SetTabStop(false);
  SetParentColor(true);
}

TWinXPTabSheet::~TWinXPTabSheet() {
  if (FPageControl) FPageControl->RemovePage(this);
}

void TWinXPTabSheet::BeforeDestruction() {
  // Leaves the page control while the object is still whole, before destructors start. RemovePage
  // clears FPageControl, so the same test in the destructor then finds nothing to do.
  if (FPageControl) FPageControl->RemovePage(this);
  TXPCustomControl::BeforeDestruction();
}

void TWinXPTabSheet::CreateParams(TCreateParams& Params) {
  TXPCustomControl::CreateParams(Params);
  Params.Style |= WS_CLIPCHILDREN;
  // Without these two class styles a resize does not repaint the whole page, just the part that
  // was uncovered.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TWinXPTabSheet::ReadState(TReader* Reader) {
  TXPCustomControl::ReadState(Reader);
  // Pages read from a form join their control here, in the order in which they are read.
  if (auto* P = dynamic_cast<TWinXPPageControl*>(Reader->Parent())) SetPageControl(P);
}

void TWinXPTabSheet::ValidateContainer(TComponent* AComponent) {
  TXPCustomControl::ValidateContainer(AComponent);
  if (Owner() && !dynamic_cast<TWinXPPageControl*>(AComponent))
    throw Exception(AnsiString(ClassName()) + " can be inserted only in TWinXPPageControl.");
}

void TWinXPTabSheet::SetPageControl(TWinXPPageControl* Value) {
  if (FPageControl == Value) return;
  if (FPageControl) FPageControl->RemovePage(this);
  // The old control has let go of the page by now. A null Value ends here, with the page left
  // without a parent.
  SetParent(Value);
  if (Value) Value->InsertPage(this);
}

Integer TWinXPTabSheet::PageIndex() const {
  if (!FPageControl) return -1;
  auto& P = FPageControl->FPages;
  return Integer(std::find(P.begin(), P.end(), this) - P.begin());
}

void TWinXPTabSheet::SetPageIndex(Integer Value) {
  if (!FPageControl) return;
  auto& P = FPageControl->FPages;
  Value = std::clamp<Integer>(Value, 0, Integer(P.size()) - 1);
  {
    FPageControl->BeginTabUpdate();
    TScopeExit End([this] { FPageControl->EndTabUpdate(); });
    // Value is the position after the move, since the page is taken out before it is put back. The
    // list holds at least this page, so the upper bound of the clamp is never below 0.
    P.erase(std::find(P.begin(), P.end(), this));
    P.insert(P.begin() + Value, this);
  }
  FPageControl->SetActiveTab(Value);
}

// Counts the showing tabs in front of this page, while PageIndex counts hidden ones too. Third in
// the list with the first one hidden, it has PageIndex 2 and TabIndex 1.
Integer TWinXPTabSheet::TabIndex() const {
  if (!FTabShowing) return -1;
  Integer N = 0;
  for (TWinXPTabSheet* P : FPageControl->FPages) {
    if (P == this) return N;
    N += P->FTabShowing;
  }
  return -1;
}

void TWinXPTabSheet::SetTabVisible(bool Value) {
  if (FTabVisible == Value) return;
  FTabVisible = Value;
  UpdateTabShowing();
}

void TWinXPTabSheet::SetImageIndex(Integer Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  // Passes the control's own list as sender, because ImagesChanged ignores any other.
  if (FTabShowing) FPageControl->ImagesChanged(FPageControl->Images());
}

// Keeps FTabShowing equal to having a page control and a visible tab. It acts when that value
// changes, so repeated calls cost nothing, and the flag is set before the control is told because
// that may lead back to this page.
void TWinXPTabSheet::UpdateTabShowing() {
  const bool Showing = FPageControl && FTabVisible;
  if (Showing == FTabShowing) return;
  const Integer OldIndex = PageIndex();
  FTabShowing = Showing;
  if (!FPageControl) return;
  if (Showing) FPageControl->UpdateTabs();
  else FPageControl->TabHidden(this, OldIndex);
}

void TWinXPTabSheet::CMShowingChanged(TMessage& Message) {
  InheritedMessage(TWinXPTabSheet::StaticClass(), &Message);
  // An exception from OnShow or OnHide is reported here and goes no further, so it cannot break
  // off the switch of pages that caused this message.
  try {
    if (Showing()) DoShow();
    else DoHide();
  } catch (...) {
    Application->HandleException(this);
  }
}

void TWinXPTabSheet::CMEnabledChanged(TMessage& Message) {
  InheritedMessage(TWinXPTabSheet::StaticClass(), &Message);
  for (Integer I = 0; I < ControlCount(); ++I) Controls(I)->Perform(CM_ENABLEDCHANGED, 0, 0);
  // The tab's grey state depends on the page being enabled, so the strip has to be painted again
  // as well.
  if (FPageControl) FPageControl->Invalidate();
}

void TWinXPTabSheet::CMTextChanged(TMessage& Message) {
  InheritedMessage(TWinXPTabSheet::StaticClass(), &Message);
  // The caption sets the tab's width, so a new text calls for a new layout and not just a repaint.
  if (FTabShowing) FPageControl->UpdateTabs();
}

void TWinXPTabSheet::WMEraseBkgnd(TMessage& Message) {
  HDC DC = HDC(Message.WParam);
  if (GetThemeDrawMode() == tdmThemed) {
    XPPaintParentBackground(this, DC);
  } else if (Parent()) {
    TPoint Old;
    // The parent draws in its own coordinates. For a page at 4, 25 the shift puts the parent's
    // point 4, 25 on the page's 0, 0, so the pane's pattern continues without a seam. The old
    // origin is put back afterwards.
    OffsetWindowOrgEx(DC, Left(), Top(), &Old);
    Parent()->Perform(WM_ERASEBKGND, WPARAM(DC), 0);
    SetWindowOrgEx(DC, Old.X, Old.Y, nullptr);
  }
  Message.Result = 1;
}

// ---- Start-up

namespace {
// Holds the hooks from Initialize_XPPageControl until Finalize_XPPageControl resets it.
std::optional<TScopedHooks<TRtlHooks>> PageHooks;
// The cast is unchecked, so the hook may be called with a TWinXPPageControl alone; that is the
// class registered beside it as PageControlClass.
TControl* ActivePageOf(TControl* PageControl) { return static_cast<TWinXPPageControl*>(PageControl)->ActivePage(); }
}  // namespace

void Initialize_XPPageControl() {
  RegisterClasses({TWinXPTabControl::StaticClass(), TWinXPPageControl::StaticClass(), TWinXPTabSheet::StaticClass()});
  // Help looks for topics in the library's pages.
  PageHooks.emplace([](TRtlHooks& H) {
    H.FormsControlLibrary.PageControlClass = TWinXPPageControl::StaticClass();
    H.FormsControlLibrary.TabSheetClass = TWinXPTabSheet::StaticClass();
    H.FormsControlLibrary.ActivePage = ActivePageOf;
  });
}

void Finalize_XPPageControl() { PageHooks.reset(); }

}  // namespace qw

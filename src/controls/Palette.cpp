// The palette, its categories and its items: layout, selection, hot tracking, sorting, painting.
#include "controls/Palette.h"

#include <algorithm>

#include "base/ListsSort.h"
#include "base/Published.h"
#include "base/ScopeExit.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "platform/Gdi.h"
#include "platform/Window.h"
#include "controls/AlphaImage.h"
#include "controls/Graphics.h"
#include "controls/Utils.h"
#include "ui/Graphics.h"

namespace qw {

// Lays out, paints and tracks a scrolling palette whose categories are collapsible panels holding
// glyph-and-caption items. Ownership is the link between the levels: an item finds its category,
// and a category its palette, by casting its owner, and a destroyed item or category takes itself
// out of the list above it. Changes flow down as options, sizes and colours that the lower levels
// read from the palette, while clicks, hot changes and comparisons flow up to the palette's
// events. Layout runs in two stages: a category places its items and takes its size from them,
// then the palette stacks the categories by those sizes. Update counts and the arranging and
// sizing flags hold these stages back while a batch runs or when one stage sets off the other.
QW_PUBLISHED(TXPCustomPaletteItem, "XPPalette", Message(CM_ENABLEDCHANGED, &TXPCustomPaletteItem::CMEnabledChanged),
             Message(CM_FONTCHANGED, &TXPCustomPaletteItem::CMRepaint),
             Message(CM_SYSCOLORCHANGE, &TXPCustomPaletteItem::CMRepaint),
             Message(CM_TEXTCHANGED, &TXPCustomPaletteItem::CMTextChanged),
             Message(CM_MOUSEENTER, &TXPCustomPaletteItem::CMMouseEnter),
             Message(CM_MOUSELEAVE, &TXPCustomPaletteItem::CMMouseLeave),
             Message(WM_MOUSEMOVE, &TXPCustomPaletteItem::WMMouseMove))
QW_PUBLISHED(TXPCustomPaletteCategory, "XPPalette", Message(WM_ERASEBKGND, &TXPCustomPaletteCategory::WMEraseBkgnd),
             Message(WM_MOUSEMOVE, &TXPCustomPaletteCategory::WMMouseMove),
             Message(CM_MOUSEENTER, &TXPCustomPaletteCategory::CMMouseEnter),
             Message(CM_MOUSELEAVE, &TXPCustomPaletteCategory::CMMouseLeave))
QW_CLASS_IMPL(TXPPaletteCategory, "XPPalette")
QW_PUBLISHED(TXPCustomPalette, "XPPalette", Message(WM_ERASEBKGND, &TXPCustomPalette::WMEraseBkgnd),
             Message(WM_MOUSEWHEEL, &TXPCustomPalette::WMMouseWheel),
             Message(CM_ENABLEDCHANGED, &TXPCustomPalette::CMEnabledChanged),
             Message(TXPCustomPalette::WM_CLEARSELECTION, &TXPCustomPalette::WMClearSelection))

namespace {

// The colours new categories take in turn.
constexpr TColor cCategoryColors[] = {clMaroon, clGreen, clNavy, clGray, clTeal};

// The range spans presses, releases and double-clicks of the left, right and middle buttons; mouse
// moves and the wheel lie outside it.
bool IsButtonMessage(UINT Msg) { return Msg >= WM_LBUTTONDOWN && Msg <= WM_MBUTTONDBLCLK; }

/// The colour without saturation, lightened to a tenth of its distance from white.
TColor Shade(TColor Color, bool Lighten) {
  // Zero saturation leaves a grey of the same lightness. With Lighten, a lightness of 55 lies 200
  // from white, keeps a tenth of that and becomes 235.
  Byte H, S, L;
  ColorToHSL(ColorToRGB(Color), H, S, L);
  S = 0;
  if (Lighten) L = Byte(255 - (255 - L) / 10);
  return HSLToColor(H, S, L);
}

/// Sorts by caption ignoring case, the event having the last word; an event that raises leaves
/// the list as it was.
template <class T, class TCompare>
void SortByCaption(std::vector<T*>& List, TCompare Event) {
  // The event receives the caption result already in Compare and may overwrite it. Equal captions
  // yield false both ways, as a strict ordering requires.
  SortWhole(List, [&](T* A, T* B) {
    Integer Compare = CompareText(A->Caption(), B->Caption());
    Event(A, B, Compare);
    return Compare < 0;
  });
}

}  // namespace

// Called from the window procedures of the palette and its categories ahead of their normal
// handling, so the palette has the focus before a press is acted on. A null palette is accepted
// because a category may have another kind of owner.
void FocusPaletteOnPress(TXPCustomPalette* Palette, const TMessage& Message) {
  if (!Palette || !IsButtonMessage(Message.Msg) || Palette->ComponentState().Contains(csDesigning)) return;
  if (!Palette->Focused() && Palette->CanFocus()) Palette->SetFocus();
}

// ---- Items

TXPCustomPaletteItem::TXPCustomPaletteItem(TComponent* AOwner)
    : TGraphicControl(AOwner), FGlyph(std::make_unique<TAlphaBitmap>()) {
  // Any change of the glyph, even one made directly on the bitmap, repaints the item.
  FGlyph->OnChange = TNotifyEvent([this](TObject*) { Invalidate(); });
  // Without this style the caption would follow the component's name.
  FControlStyle.Exclude(csSetCaption);
  FControlStyle.Include(csDisplayDragImage);
  SetParentFont(true);
  SetParentColor(true);
  SetParentShowHint(true);
  UpdateHeight();
  // The item's own click events carry clicks to the palette, so assigning another handler to them
  // cuts off the palette's item events.
  OnClick = TNotifyEvent(&TXPCustomPaletteItem::ItemClick, this);
  OnDblClick = TNotifyEvent(&TXPCustomPaletteItem::ItemDblClick, this);
}

// Leaving the category's list here keeps that list free of dangling pointers, and the category's
// destructor relies on it to end its loop.
TXPCustomPaletteItem::~TXPCustomPaletteItem() {
  Destroying();
  if (TXPCustomPaletteCategory* C = Category()) C->RemoveItem(this);
}

// The owner decides, not the parent; the result is null when the owner is no category.
TXPCustomPaletteCategory* TXPCustomPaletteItem::Category() const {
  return dynamic_cast<TXPCustomPaletteCategory*>(Owner());
}

// Null when either link is missing, so callers test the result before reading options or raising
// events.
TXPCustomPalette* TXPCustomPaletteItem::Palette() const {
  TXPCustomPaletteCategory* C = Category();
  return C ? C->Palette() : nullptr;
}

void TXPCustomPaletteItem::SetGlyph(TGraphic* Value) {
  if (Value) FGlyph->Assign(Value);
  else FGlyph->Assign(nullptr);
  Invalidate();
}

void TXPCustomPaletteItem::UpdateHeight() {
  TXPCustomPalette* P = Palette();
  if (!P) return;
  // In the list layout the glyph gets one pixel above and one below, so a glyph 16 high makes an
  // item 18 high. ArrangeItems uses the same sum.
  SetHeight(P->Options().Contains(xpoListLayout) ? P->GlyphHeight() + 2 : P->ItemHeight());
}

// Passes caption, hint and glyph through the palette's events before storing them, so handlers can
// replace what the caller supplied. Without a palette nothing is set, not even the plain values.
void TXPCustomPaletteItem::Setup(const AnsiString& ACaption, const AnsiString& AHint, TGraphic* AGlyph) {
  TXPCustomPalette* P = Palette();
  if (!P) return;
  AnsiString S = ACaption;
  P->DoGetItemCaption(this, S);
  SetCaption(S);
  S = AHint;
  P->DoGetItemHint(this, S);
  SetHint(S);
  // The event sees a copy of the glyph it may change or replace; a replacement stays the event's.
  std::unique_ptr<TGraphic> Copy;
  // A null glyph, or one whose class cannot be created, reaches the event as null, and the handler
  // may still supply one.
  if (AGlyph && AGlyph->ClassType()->CanCreate()) {
    Copy.reset(static_cast<TGraphic*>(AGlyph->ClassType()->Create()));
    Copy->Assign(AGlyph);
  }
  // The handler may redirect this plain pointer; Copy goes on owning the duplicate and frees it on
  // return, whichever graphic was chosen.
  TGraphic* G = Copy.get();
  P->DoGetItemGlyph(this, G);
  // A missing, empty or zero-sized graphic clears the glyph instead of being stored.
  if (!G || G->Empty() || G->Width() == 0 || G->Height() == 0) SetGlyph(nullptr);
  else SetGlyph(G);
}

void TXPCustomPaletteItem::SetDrawState(Byte Value) {
  if (FDrawState == Value) return;
  FDrawState = Value;
  Invalidate();
}

// Clearing affects this item alone, while selecting also clears the others in all categories of
// the palette. The calls made on the others take the clearing path, so the walk does not start
// again from them.
void TXPCustomPaletteItem::SetSelected(bool Value) {
  if (!Value) {
    FSelected = false;
    FDrawState = cPaletteItemNormal;
    Invalidate();
    return;
  }
  if (FSelected) return;
  FSelected = true;
  SetDrawState(cPaletteItemSelected);
  // During loading the flag is taken as it is and the other items are left alone.
  if (ComponentState().Contains(csLoading)) return;
  // One item is selected across the palette.
  if (TXPCustomPalette* P = Palette())
    for (Integer C = 0; C < P->CategoryCount(); ++C)
      for (Integer I = 0; I < P->Categories(C)->ItemCount(); ++I) {
        TXPCustomPaletteItem* Other = P->Categories(C)->Items(I);
        if (Other != this && Other->FSelected) Other->SetSelected(false);
      }
}

// The palette hears of both directions, going hot and going cold, and FHot already holds the new
// value when the event runs.
void TXPCustomPaletteItem::SetHot(bool Value) {
  if (FHot == Value) return;
  FHot = Value;
  Invalidate();
  if (TXPCustomPalette* P = Palette()) P->DoHotChanged(this);
}

// Asks which control really lies under the cursor, so an item covered by another control does not
// count as hot. A disabled item keeps its state here.
void TXPCustomPaletteItem::UpdateHot() {
  if (!Enabled()) return;
  TPoint P;
  GetCursorPos(&P);
  // Only a change of the hot state is news: an item that was not hot stays quiet.
  SetHot(FindDragTarget(P, true) == this);
}

void TXPCustomPaletteItem::ItemClick(TObject*) {
  if (TXPCustomPalette* P = Palette()) P->DoItemClick(this);
}

void TXPCustomPaletteItem::ItemDblClick(TObject*) {
  if (TXPCustomPalette* P = Palette()) P->DoItemDblClick(this);
}

void TXPCustomPaletteItem::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  // The second press of a double-click starts no new press, so the release that follows it is
  // ignored by MouseUp.
  if (Button != mbLeft || !Enabled() || Shift.Contains(ssDouble)) return;
  FPressing = true;
  // A selected item keeps its stored state; Paint shows it pressed through FPressing for as long
  // as it is held.
  if (!FSelected) FDrawState = cPaletteItemPressed;
  Invalidate();
}

// During a press the stored state follows the pointer in and out of the item, except that a
// selected item stays selected. Otherwise an item that is not yet hot checks the cursor, which
// catches up when CMMouseEnter declined to make it hot.
void TXPCustomPaletteItem::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (FPressing) {
    SetDrawState(FSelected ? cPaletteItemSelected : Inside(X, Y) ? cPaletteItemPressed : cPaletteItemNormal);
  } else if (!FHot) {
    UpdateHot();
  }
}

void TXPCustomPaletteItem::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  // A release without a press that began on this item does nothing more.
  if (!FPressing) return;
  FPressing = false;
  if (Inside(X, Y)) {
    // Selection comes before the click, so a click handler already finds this item selected and
    // the previous one cleared. A release outside cancels the press without either.
    SetSelected(true);
    Invalidate();
    TGraphicControl::Click();
  } else {
    SetDrawState(FSelected ? cPaletteItemSelected : cPaletteItemNormal);
    Invalidate();
  }
  // CMMouseLeave ignores a held item, so the hot state has to be brought up to date once the
  // button is up.
  UpdateHot();
}

void TXPCustomPaletteItem::CMEnabledChanged(TMessage& Message) {
  InheritedMessage(TXPCustomPaletteItem::StaticClass(), &Message);
  UpdateHot();
  Invalidate();
}

void TXPCustomPaletteItem::CMRepaint(TMessage& Message) {
  InheritedMessage(TXPCustomPaletteItem::StaticClass(), &Message);
  Invalidate();
}

void TXPCustomPaletteItem::CMTextChanged(TMessage& Message) {
  InheritedMessage(TXPCustomPaletteItem::StaticClass(), &Message);
  TXPCustomPalette* P = Palette();
  // A caption that is not drawn needs no repaint.
  if (P && P->Options().Contains(xpoShowItemCaptions)) Invalidate();
}

void TXPCustomPaletteItem::CMMouseEnter(TMessage& Message) {
  InheritedMessage(TXPCustomPaletteItem::StaticClass(), &Message);
  // While some window of the thread holds the mouse capture, as during a press on another item,
  // passing over this one does not make it hot. Items that start drags automatically are not made
  // hot here either.
  if (FHot || !Enabled() || DragMode() == dmAutomatic || GetCapture()) return;
  SetHot(true);
}

void TXPCustomPaletteItem::CMMouseLeave(TMessage& Message) {
  InheritedMessage(TXPCustomPaletteItem::StaticClass(), &Message);
  // A held item stays hot when the pointer leaves; MouseUp settles it afterwards.
  if (FHot && Enabled() && !FPressing) SetHot(false);
}

void TXPCustomPaletteItem::WMMouseMove(TMessage& Message) {
  InheritedMessage(TXPCustomPaletteItem::StaticClass(), &Message);
  // The message carries coordinates relative to the item, and its position is added to get the
  // category's: x 5 in an item at left 30 becomes 35. Passing the move on lets the category cool
  // the neighbours as well.
  if (TXPCustomPaletteCategory* C = Category())
    C->UpdateHotItems({GET_X_LPARAM(Message.LParam) + Left(), GET_Y_LPARAM(Message.LParam) + Top()});
}

void TXPCustomPaletteItem::Paint() {
  TXPCustomPalette* P = Palette();
  TXPCustomPaletteCategory* Cat = Category();
  // Colours, sizes and options come from the palette and the caption indent from the category, so
  // an item lacking either paints nothing.
  if (!P || !Cat) return;
  TCanvas* C = Canvas();
  const bool PaletteEnabled = P->Enabled();
  Byte State = FDrawState;
  // The palette's Enabled decides here, ahead of the item's stored state. Dropping the press makes
  // a later release do nothing.
  if (!PaletteEnabled) {
    State = cPaletteItemDisabled;
    FPressing = false;
  } else if (FPressing) {
    State = cPaletteItemPressed;
  }
  const TRect Client = ClientRect();
  // Hot wins over selected when both apply. The frame keeps the hue and saturation of the fill at
  // two thirds of its lightness, rounded: 100 becomes 201 / 3 = 67.
  if (FHot || State == cPaletteItemPressed || State == cPaletteItemSelected) {
    const TColor Back = FHot ? P->HotColor() : P->SelectedColor();
    Byte H, S, L;
    ColorToHSL(ColorToRGB(Back), H, S, L);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Back);
    C->Pen()->SetColor(HSLToColor(H, S, Byte((L * 2 + 1) / 3)));
    C->Rectangle(Client);
  }
  // The text area starts one pixel inside the item, clear of the frame, and then gives up the room
  // taken by the glyph.
  TRect T = Client;
  T.Inflate(-1, -1);
  TRect G;
  // The glyph stands beside the text only in a vertical list; a horizontal list puts it at the top
  // like the grid does.
  const bool List = P->Options().Contains(xpoListLayout) && P->Options().Contains(xpoVerticalLayout);
  if (P->GlyphWidth() > 0 && P->GlyphHeight() > 0) {
    if (List) {
      // Centred in the height: an item 18 high with a glyph 16 high puts it at 1. With a caption
      // indent of 4 and a glyph 16 wide, the text then starts at 1 + 20 = 21.
      const Integer Top = (Height() - P->GlyphHeight()) / 2;
      G = TRect(1, Top, 1 + P->GlyphWidth(), Top + P->GlyphHeight());
      T.Left += Cat->CaptionIndent() + P->GlyphWidth();
    } else {
      const Integer X = (Width() - P->GlyphWidth()) / 2;
      G = TRect(X, 1, X + P->GlyphWidth(), 1 + P->GlyphHeight());
      T.Top += Cat->CaptionIndent() + P->GlyphHeight();
    }
  }
  // Glyph and text move together by one pixel to look pushed in; an empty glyph rectangle stays
  // empty after the move.
  if (State == cPaletteItemPressed) {
    G.Offset(1, 1);
    T.Offset(1, 1);
  }
  if (!G.IsEmpty() && !FGlyph->Empty()) {
    if (PaletteEnabled) {
      FGlyph->StretchDrawTo(C, G);
    } else {
      // Greying works on a temporary copy. Greying FGlyph itself would lose its colours and set
      // off its OnChange, which invalidates the item in the middle of painting.
      TAlphaBitmap Gray;
      Gray.Assign(FGlyph.get());
      Gray.SetGrayed(true);
      Gray.StretchDrawTo(C, G);
    }
  }
  if (!P->Options().Contains(xpoShowItemCaptions)) return;
  const TColor Color = PaletteEnabled ? Font()->Color() : XPGrayTextColor;
  TXPDrawCaptionFlags Flags{dcfNoPrefix};
  if (!PaletteEnabled) Flags.Include(dcfSunkenDisabled);
  if (P->SmoothDraw()) Flags.Include(dcfSmoothText);
  TAlignment Align = taLeftJustify;
  TTextLayout Layout = tlCenter;
  // The grid wraps the caption, centred under the glyph. A horizontal list turns the text upright,
  // and a vertical list keeps the single line at the left set up above.
  if (!P->Options().Contains(xpoListLayout)) {
    Flags.Include(dcfMultiline);
    Align = taCenter;
    Layout = tlTop;
  } else if (!P->Options().Contains(xpoVerticalLayout)) {
    Flags.Include(dcfVertical);
    Align = taRightJustify;
  }
  DrawCaption(C, T, Utf8ToWide(Caption()), Font(), Color, Align, Layout, Flags, epNone);
}

// ---- Categories

TXPCustomPaletteCategory::TXPCustomPaletteCategory(TComponent* AOwner, const AnsiString& ACaption)
    : TXPCollapsePanel(AOwner) {
  // Buffered painting goes with WMEraseBkgnd, which leaves the background to PaintCategory.
  SetDoubleBuffered(true);
  SetKind(epkSimple);
  SetTransparent(false);
  SetUseDefaultColor(false);
  SetShowCloseButton(false);
  // The category handles its own panel events here, so assigning other handlers to them replaces
  // its painting, its automatic collapsing or its double-click.
  OnPaint = TNotifyEvent(&TXPCustomPaletteCategory::PaintCategory, this);
  OnExpandClick = TNotifyEvent(&TXPCustomPaletteCategory::ExpandClicked, this);
  OnDblClick = TNotifyEvent(&TXPCustomPaletteCategory::CaptionDblClick, this);
  SetParentFont(true);
  SetParentShowHint(false);
  SetCaption(ACaption);
  if (TXPCustomPalette* P = Palette()) {
    SetShowHint(P->Options().Contains(xpoShowTooltips));
    SetSmoothDraw(P->SmoothDraw());
    // AddCategory lists a category after creating it, so the count is that of the earlier ones:
    // the first takes entry 0, the sixth 5 % 5 = 0 again. The palette's event may then override
    // the colour.
    TColor Color = cCategoryColors[P->CategoryCount() % 5];
    P->DoGetCategoryColor(this, Color);
    SetColor(Color);
    TXPCollapsePanelOptions O = Options();
    // Categories collapse along the direction they are stacked in, so a vertical palette needs
    // them to shrink in height and a horizontal one in width.
    if (P->Options().Contains(xpoVerticalLayout)) O.Exclude(cpoHorizontalCollapse);
    else O.Include(cpoHorizontalCollapse);
    SetOptions(O);
  }
}

TXPCustomPaletteCategory::~TXPCustomPaletteCategory() {
  Destroying();
  // The items go first, while the category still knows them.
  while (!FItems.empty()) delete FItems.back();
  if (TXPCustomPalette* P = Palette()) P->RemoveCategory(this);
}

TXPCustomPalette* TXPCustomPaletteCategory::Palette() const { return dynamic_cast<TXPCustomPalette*>(Owner()); }

// The item is listed before it gets its parent, so an arrangement set off by SetParent already
// counts it. Sorting ends in ArrangeItems too, so both branches place the items.
void TXPCustomPaletteCategory::AddItem(TXPCustomPaletteItem* Item) {
  FItems.push_back(Item);
  Item->SetParent(this);
  TXPCustomPalette* P = Palette();
  if (P && P->Options().Contains(xpoSortItems)) SortItems();
  else ArrangeItems();
}

// Takes the item out without freeing it or closing the gap; the remaining items move at the next
// arrangement. An item not in the list is ignored.
void TXPCustomPaletteCategory::RemoveItem(TXPCustomPaletteItem* Item) {
  FItems.erase(std::remove(FItems.begin(), FItems.end(), Item), FItems.end());
}

void TXPCustomPaletteCategory::EndUpdate() {
  // Surplus calls are ignored, so the count cannot drop below zero; the call that brings it to
  // zero arranges the items.
  if (FUpdateCount > 0 && --FUpdateCount == 0) ArrangeItems();
}

void TXPCustomPaletteCategory::ArrangeItems() {
  TXPCustomPalette* P = Palette();
  // Moving items can come back here through AlignControls, and setting the category's size through
  // Resize; the two flags stop both. An empty category returns before UpdateSize and so keeps its
  // size.
  if (!P || FUpdateCount > 0 || !HandleAllocated() || FItems.empty() || FArranging || FSizing) return;
  DisableAlign();
  FArranging = true;
  {
    // The flag and the alignment lock are released even when placing an item raises.
    TScopeExit Done([this] {
      FArranging = false;
      EnableAlign();
    });
    const bool Vertical = P->Options().Contains(xpoVerticalLayout);
    const bool List = P->Options().Contains(xpoListLayout);
    const Integer M = P->Margin(), G = P->Gap(), H = GetCaptionHeight();
    const Integer Across = Vertical ? Width() : Height();
    // A is an item's extent along the stacking direction and C its extent across. A list item
    // fills the width between the margins, while grid cells are squares with ItemHeight as their
    // side.
    const Integer A = List ? P->GlyphHeight() + 2 : P->ItemHeight();
    const Integer C = List ? Across - 2 * M : P->ItemHeight();
    // Lanes side by side as far as they fit; items and gaps that take no room (or less than
    // none) make one lane.
    const Integer Pitch = P->ItemHeight() + G;
    // The last lane needs no gap after it, hence the added G. With 200 across, margin 4, gap 2 and
    // items of 24, (200 - 8 + 2) / 26 gives 7 lanes.
    const Integer L = List || Pitch <= 0 ? 1 : std::max(1, (Across - 2 * M + G) / Pitch);
    Integer N = 0;
    for (TXPCustomPaletteItem* Item : FItems) {
      // Hidden items use up no cell, so the visible ones close up.
      if (!Item->Visible()) continue;
      // Lanes fill before rows: with 7 lanes, the ninth visible item has N = 8 and lands in lane 1
      // of row 1.
      const Integer Lane = N % L, Row = N / L;
      if (Vertical) Item->SetBounds(M + Lane * (C + G), H + M + Row * (A + G), C, A);
      else Item->SetBounds(H + M + Row * (A + G), M + Lane * (C + G), A, C);
      ++N;
    }
  }
  // Stands outside the block because UpdateSize returns at once while FArranging is set.
  UpdateSize();
}

// Sizes the category to the far edge of its visible items plus the margin: with margin 4 and the
// lowest item ending at 76, the height becomes 80. The caption height is the least extent, so a
// category without visible items keeps its bar. While the palette updates nothing is done, and the
// palette's EndUpdate calls this again.
void TXPCustomPaletteCategory::UpdateSize() {
  TXPCustomPalette* P = Palette();
  if (!P || ComponentState().Contains(csLoading) || FUpdateCount > 0 || P->Updating() || FArranging || FSizing) return;
  // The new size triggers Resize and with it ArrangeItems, which this flag turns away.
  auto Guard = ScopedValue(FSizing, true);
  const bool Vertical = P->Options().Contains(xpoVerticalLayout);
  Integer S = GetCaptionHeight();
  for (TXPCustomPaletteItem* Item : FItems)
    if (Item->Visible()) S = std::max(S, Vertical ? Item->Top() + Item->Height() : Item->Left() + Item->Width());
  // Collapsed, the panel takes its size from its items again when it is expanded (Resize).
  if (!Expanded()) return;
  if (Vertical) SetHeight(P->Margin() + S);
  else SetWidth(P->Margin() + S);
}

void TXPCustomPaletteCategory::SortItems() {
  TXPCustomPalette* P = Palette();
  if (!P) return;
  // The list order is the placing order, so sorting the list and arranging again is enough to move
  // the items.
  SortByCaption(FItems, [P](TXPCustomPaletteItem* A, TXPCustomPaletteItem* B, Integer& Compare) {
    P->DoCompareItems(A, B, Compare);
  });
  ArrangeItems();
}

// Settles all visible items in one pass. Events follow list order, so moving the mouse to an
// earlier item reports that item hot before the old one reports going cold.
void TXPCustomPaletteCategory::UpdateHotItems(TPoint Pt) {
  for (TXPCustomPaletteItem* Item : FItems)
    if (Item->Visible()) Item->SetHot(Item->Enabled() && Item->BoundsRect().Contains(Pt));
}

void TXPCustomPaletteCategory::Loaded() {
  TXPCollapsePanel::Loaded();
  ArrangeItems();
}

void TXPCustomPaletteCategory::AlignControls(TControl*, TRect&) {
  // The items are placed by ArrangeItems, not aligned.
  PlaceButtons();
  ArrangeItems();
}

void TXPCustomPaletteCategory::Resize() {
  TXPCollapsePanel::Resize();
  ArrangeItems();
}

void TXPCustomPaletteCategory::ArrangeButtons() {
  TXPTransButton* B = ExpandButton();
  // The same offset serves both axes, keeping the button equally far from the left and top edges:
  // a caption of 20 and a button of 14 give 3.
  const Integer Top = (GetCaptionHeight() - B->Height()) / 2;
  B->SetBounds(Top, Top, B->Width(), B->Height());
  CloseButton()->SetVisible(false);
}

void TXPCustomPaletteCategory::CreateParams(TCreateParams& Params) {
  TXPCollapsePanel::CreateParams(Params);
  // Keeps the category from painting over child windows inside it.
  Params.Style |= WS_CLIPCHILDREN;
}

void TXPCustomPaletteCategory::WndProc(TMessage& Message) {
  // Items have no window of their own, so a press on an item passes through here too and focuses
  // the palette.
  FocusPaletteOnPress(Palette(), Message);
  TXPCollapsePanel::WndProc(Message);
}

// A result of 1 tells Windows the background is done; PaintCategory fills the panel, and erasing
// first would flicker.
void TXPCustomPaletteCategory::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TXPCustomPaletteCategory::WMMouseMove(TMessage& Message) {
  InheritedMessage(TXPCustomPaletteCategory::StaticClass(), &Message);
  UpdateHotItems({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
}

// Entering or leaving the category, the items under the cursor are hot and no others: an item the
// mouse entered straight from outside stays hot without going cold and hot again.
void TXPCustomPaletteCategory::CMMouseEnter(TMessage& Message) {
  InheritedMessage(TXPCustomPaletteCategory::StaticClass(), &Message);
  UpdateHotItemsAtCursor();
}

void TXPCustomPaletteCategory::CMMouseLeave(TMessage& Message) {
  InheritedMessage(TXPCustomPaletteCategory::StaticClass(), &Message);
  UpdateHotItemsAtCursor();
}

void TXPCustomPaletteCategory::UpdateHotItemsAtCursor() {
  TPoint P;
  // The cursor position is read afresh and converted from screen coordinates. With the cursor
  // outside the category no item contains the point, so all visible items go cold.
  GetCursorPos(&P);
  UpdateHotItems(ScreenToClient(P));
}

void TXPCustomPaletteCategory::PaintCategory(TObject*) {
  TXPCustomPalette* P = Palette();
  TCanvas* C = Canvas();
  const TRect R = ClientRect();
  // The category's colour contributes only its lightness: the frame and the fill are both greys.
  const TColor Border = Shade(Color(), false), Fill = Shade(Color(), true);
  C->Pen()->SetStyle(psSolid);
  C->Pen()->SetColor(Border);
  if (P && P->Options().Contains(xpoUseGradient)) {
    DrawLinearGradient(C, R, Fill, clWhite, !Options().Contains(cpoHorizontalCollapse));
    // A clear brush lets the rounded frame go over the gradient without filling it in.
    C->Brush()->SetStyle(bsClear);
  } else {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Fill);
  }
  C->RoundRect(R.Left, R.Top, R.Right, R.Bottom, 5, 5);
  C->Brush()->SetStyle(bsSolid);
  TXPDrawCaptionFlags Flags{dcfNoPrefix};
  if (P && !P->Enabled()) Flags.Include(dcfSunkenDisabled);
  if (SmoothDraw()) Flags.Include(dcfSmoothText);
  // Bold is set on a copy, since changing the category's own font would also reach the items that
  // use their parent's font.
  TFont Bold;
  Bold.Assign(Font());
  Bold.SetStyle(Bold.Style() + TFontStyles{fsBold});
  const Integer Bar = GetCaptionHeight();
  TXPTransButton* B = ExpandButton();
  // With horizontal collapsing the caption runs upright below the button in a strip as wide as the
  // bar; otherwise it stands to the right of the button.
  if (Options().Contains(cpoHorizontalCollapse)) {
    Flags.Include(dcfVertical);
    DrawCaption(C, TRect(0, B->Top() + B->Height() + CaptionIndent(), Bar, Height()), Utf8ToWide(Caption()), &Bold,
                clDefault, taRightJustify, tlTop, Flags, epNone);
  } else {
    DrawCaption(C, TRect(B->Left() + B->Width() + CaptionIndent(), 0, Width(), Bar), Utf8ToWide(Caption()), &Bold,
                clDefault, taLeftJustify, tlCenter, Flags, epNone);
  }
}

void TXPCustomPaletteCategory::ExpandClicked(TObject*) {
  TXPCustomPalette* P = Palette();
  // Expanded is tested after the click has taken effect, so opening a category closes the others
  // and closing one leaves them alone.
  if (!P || !Expanded() || !P->Options().Contains(xpoAutoCollapseCategories)) return;
  for (Integer I = 0; I < P->CategoryCount(); ++I)
    if (P->Categories(I) != this) P->Categories(I)->SetExpanded(false);
}

void TXPCustomPaletteCategory::CaptionDblClick(TObject*) { ClickExpandButton(); }

// ---- The palette

TXPCustomPalette::TXPCustomPalette(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  // The form designer may not drop arbitrary controls into the palette.
  FControlStyle.Exclude(csAcceptsControls);
  for (TControlScrollBar* B : {HorzScrollBar(), VertScrollBar()}) {
    // The content follows the scroll thumb while it is dragged.
    B->SetTracking(true);
    B->SetVisible(true);
  }
  SetAutoScroll(true);
}

TXPCustomPalette::~TXPCustomPalette() {
  Destroying();
  // The categories are owned components; they leave the list as they go.
  while (!FCategories.empty()) delete FCategories.back();
}

void TXPCustomPalette::RemoveCategory(TXPCustomPaletteCategory* Category) {
  FCategories.erase(std::remove(FCategories.begin(), FCategories.end(), Category), FCategories.end());
}

TClass TXPCustomPalette::GetCategoryClass() { return TXPPaletteCategory::StaticClass(); }

// Compares without regard to case and returns the first match, or null.
TXPCustomPaletteCategory* TXPCustomPalette::FindCategory(const AnsiString& Caption) const {
  for (TXPCustomPaletteCategory* C : FCategories)
    if (AnsiSameText(C->Caption(), Caption)) return C;
  return nullptr;
}

// A caption already present, in whatever case, returns the existing category instead of making a
// second one.
TXPCustomPaletteCategory* TXPCustomPalette::AddCategory(const AnsiString& Caption) {
  if (TXPCustomPaletteCategory* C = FindCategory(Caption)) return C;
  // The cast is unchecked, so the class given by GetCategoryClass must descend from
  // TXPCustomPaletteCategory.
  auto* C = static_cast<TXPCustomPaletteCategory*>(GetCategoryClass()->Create(this));
  C->SetCaption(Caption);
  FCategories.push_back(C);
  C->SetParent(this);
  if (FOptions.Contains(xpoSortCategories)) SortCategories();
  else ArrangeCategories();
  return C;
}

// The update bracket holds back restacking and repainting until all categories are collapsed, so
// both happen once.
void TXPCustomPalette::CollapseAll() {
  BeginUpdate();
  TScopeExit End([this] { EndUpdate(); });
  for (TXPCustomPaletteCategory* C : FCategories) C->SetExpanded(false);
}

void TXPCustomPalette::ExpandAll() {
  BeginUpdate();
  TScopeExit End([this] { EndUpdate(); });
  for (TXPCustomPaletteCategory* C : FCategories) C->SetExpanded(true);
}

void TXPCustomPalette::ShowCategory(const AnsiString& Caption) {
  TXPCustomPaletteCategory* C = FindCategory(Caption);
  if (!C) return;
  // Expanding comes first so that the scrolling works with the full size of the category, not just
  // its bar.
  C->SetExpanded(true);
  ScrollInView(C);
}

void TXPCustomPalette::GetCategoryNames(TStrings* Strings) const {
  Strings->Clear();
  for (TXPCustomPaletteCategory* C : FCategories) Strings->Add(C->Caption());
}

void TXPCustomPalette::Clear() {
  // Redrawing is off while the categories go. EndUpdate turns it on again and repaints, even
  // though the empty list leaves nothing to arrange.
  BeginUpdate();
  TScopeExit End([this] { EndUpdate(); });
  while (!FCategories.empty()) delete FCategories.back();
}

// The event is raised once at the end, also when no item was selected.
void TXPCustomPalette::ClearSelection() {
  for (TXPCustomPaletteCategory* C : FCategories)
    for (Integer I = 0; I < C->ItemCount(); ++I) C->Items(I)->SetSelected(false);
  OnClearSelection(this);
}

// Posting puts the clearing off until the messages now being handled are done. Without a window
// handle the request is dropped.
void TXPCustomPalette::PostClearSelection() {
  if (HandleAllocated()) PostMessage(Handle(), WM_CLEARSELECTION, 0, 0);
}

void TXPCustomPalette::WMClearSelection(TMessage&) { ClearSelection(); }

void TXPCustomPalette::BeginUpdate() {
  // Calls nest: the outermost one alone switches off automatic scroll ranges and redrawing, and it
  // must be matched by EndUpdate.
  if (FUpdateCount++ > 0) return;
  DisableAutoRange();
  if (HandleAllocated()) SendMessage(Handle(), WM_SETREDRAW, 0, 0);
}

void TXPCustomPalette::EndUpdate() {
  // A surplus call is ignored and an inner one merely counts down. At zero Updating no longer
  // holds back UpdateSize and ArrangeCategories, so the steps below can work.
  if (FUpdateCount == 0 || --FUpdateCount > 0) return;
  // The categories' sizes wait while the palette updates (a change of layout or item size
  // rearranges their items): take them from the items now, before stacking the categories.
  for (TXPCustomPaletteCategory* C : FCategories) C->UpdateSize();
  ArrangeCategories();
  // Comes after the stacking, so the scroll range is taken from the final places.
  EnableAutoRange();
  if (!HandleAllocated()) return;
  SendMessage(Handle(), WM_SETREDRAW, 1, 0);
  // Switching redrawing back on paints nothing by itself, so the palette and its child windows are
  // repainted explicitly.
  RedrawWindow(Handle(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW);
}

void TXPCustomPalette::ArrangeCategories() {
  // Placing a category can lead back here through AlignControls or Resize; FArranging ends that
  // round.
  if (FUpdateCount > 0 || !HandleAllocated() || FCategories.empty() || FArranging) return;
  DisableAlign();
  FArranging = true;
  TScopeExit Done([this] {
    FArranging = false;
    EnableAlign();
  });
  const bool Vertical = FOptions.Contains(xpoVerticalLayout);
  const Integer Extent = (Vertical ? ClientWidth() : ClientHeight()) - 2 * FMargin;
  // Child positions are relative to the visible area, so the scrolled distance is subtracted:
  // margin 4 with the bar at 50 starts the stack at -46.
  Integer Pos = FMargin - (Vertical ? VertScrollBar() : HorzScrollBar())->ScrollPos();
  Integer Order = 0;
  for (TXPCustomPaletteCategory* C : FCategories) {
    // Hidden categories get a tab order as well, but take no room.
    C->SetTabOrder(Order++);
    if (!C->Visible()) continue;
    const Integer Bar = C->GetCaptionHeight();
    // A collapsed category is cut to its caption bar, while an expanded one keeps the size
    // UpdateSize gave it.
    if (Vertical) C->SetBounds(FMargin, Pos, Extent, C->Expanded() ? C->Height() : Bar);
    else C->SetBounds(Pos, FMargin, C->Expanded() ? C->Width() : Bar, Extent);
    // The size is read again after SetBounds, because a new width can reflow the items and change
    // the height. With margin 4, gap 2 and heights 80 and 20, categories start at 4, 86 and 108.
    Pos += (Vertical ? C->Height() : C->Width()) + FGap;
  }
}

void TXPCustomPalette::SortCategories() {
  SortByCaption(FCategories, [this](TXPCustomPaletteCategory* A, TXPCustomPaletteCategory* B, Integer& Compare) {
    DoCompareCategories(A, B, Compare);
  });
  ArrangeCategories();
}

void TXPCustomPalette::InvalidateItems() {
  for (TXPCustomPaletteCategory* C : FCategories)
    for (Integer I = 0; I < C->ItemCount(); ++I) C->Items(I)->Invalidate();
}

// The palette's update count does not stop ArrangeItems, only the sizing after it, which EndUpdate
// then does once for all categories.
void TXPCustomPalette::RearrangeItems() {
  BeginUpdate();
  TScopeExit End([this] { EndUpdate(); });
  for (TXPCustomPaletteCategory* C : FCategories) C->ArrangeItems();
}

void TXPCustomPalette::UpdateItemSizes() {
  BeginUpdate();
  TScopeExit End([this] { EndUpdate(); });
  for (TXPCustomPaletteCategory* C : FCategories) {
    // Without this bracket each changed item height could arrange the whole category again.
    C->BeginUpdate();
    for (Integer I = 0; I < C->ItemCount(); ++I) C->Items(I)->UpdateHeight();
    C->EndUpdate();
  }
  // Runs inside the outer bracket, so its own bracket is nested and the palette still repaints
  // once.
  RearrangeItems();
}

void TXPCustomPalette::SetOptions(TXPPaletteOptions Value) {
  if (FOptions == Value) return;
  const TXPPaletteOptions Old = FOptions;
  // Stored before anything else happens, because the sorting and layout below read the options
  // back from the palette.
  FOptions = Value;
  auto Changed = [&](TXPPaletteOption O) { return Old.Contains(O) != Value.Contains(O); };
  auto SwitchedOn = [&](TXPPaletteOption O) { return !Old.Contains(O) && Value.Contains(O); };
  // Switching sorting on sorts at once; switching it off leaves the present order.
  if (SwitchedOn(xpoSortCategories)) SortCategories();
  const bool Relayout = Changed(xpoListLayout) || Changed(xpoShowItemCaptions) || Changed(xpoVerticalLayout);
  if (Relayout) BeginUpdate();
  TScopeExit End([&] {
    if (Relayout) EndUpdate();
  });
  if (Changed(xpoVerticalLayout)) {
    // The stacking direction changes, so a position scrolled along the old one no longer applies.
    VertScrollBar()->SetPosition(0);
    HorzScrollBar()->SetPosition(0);
  }
  for (TXPCustomPaletteCategory* C : FCategories) {
    if (Changed(xpoUseGradient)) C->Invalidate();
    if (Changed(xpoShowTooltips)) C->SetShowHint(Value.Contains(xpoShowTooltips));
    if (Changed(xpoVerticalLayout)) {
      // The category's options and the palette's must both be new before the items are placed.
      // EndUpdate then arranges them, which covers a simultaneous change of the list layout and
      // explains the else below.
      C->BeginUpdate();
      TXPCollapsePanelOptions O = C->Options();
      if (Value.Contains(xpoVerticalLayout)) O.Exclude(cpoHorizontalCollapse);
      else O.Include(cpoHorizontalCollapse);
      C->SetOptions(O);
      C->EndUpdate();
    } else if (Changed(xpoListLayout)) {
      C->ArrangeItems();
    }
    // Sorting comes after the orientation has been switched, so its arrangement already uses the
    // new direction.
    if (SwitchedOn(xpoSortItems)) C->SortItems();
  }
  if (Changed(xpoShowItemCaptions)) InvalidateItems();
}

// The setters generated here do nothing for an unchanged value and run the follow-up after
// storing, so the follow-up already sees the new setting.
#define QW_PALETTE_SETTER(Name, Type, Field, Then) \
  void TXPCustomPalette::Set##Name(Type Value) {   \
    if (Field == Value) return;                    \
    Field = Value;                                 \
    Then;                                          \
  }
// The follow-up depends on what a setting touches. Glyph sizes determine item heights in the list
// layout and need a new layout there, but elsewhere they affect only painting; the item colours
// need just a repaint.
QW_PALETTE_SETTER(Gap, Integer, FGap, RearrangeItems())
QW_PALETTE_SETTER(Margin, Integer, FMargin, ArrangeCategories())
QW_PALETTE_SETTER(ItemWidth, Integer, FItemWidth, UpdateItemSizes())
QW_PALETTE_SETTER(ItemHeight, Integer, FItemHeight, UpdateItemSizes())
QW_PALETTE_SETTER(GlyphWidth, Integer, FGlyphWidth,
                  FOptions.Contains(xpoListLayout) ? UpdateItemSizes() : InvalidateItems())
QW_PALETTE_SETTER(GlyphHeight, Integer, FGlyphHeight,
                  FOptions.Contains(xpoListLayout) ? UpdateItemSizes() : InvalidateItems())
QW_PALETTE_SETTER(HotColor, TColor, FHotColor, InvalidateItems())
QW_PALETTE_SETTER(SelectedColor, TColor, FSelectedColor, InvalidateItems())
QW_PALETTE_SETTER(Transparent, bool, FTransparent, Invalidate())
#undef QW_PALETTE_SETTER

void TXPCustomPalette::SetSmoothDraw(bool Value) {
  if (FSmoothDraw == Value) return;
  FSmoothDraw = Value;
  // Categories keep their own copy of this setting, whereas items read it from the palette when
  // they paint.
  for (TXPCustomPaletteCategory* C : FCategories) {
    C->SetSmoothDraw(Value);
    C->Invalidate();
  }
}

void TXPCustomPalette::DoCompareCategories(TXPCustomPaletteCategory* Category1, TXPCustomPaletteCategory* Category2,
                                           Integer& Compare) {
  // Compare arrives holding the caption comparison; whatever it holds afterwards decides the
  // order.
  OnCompareCategories(this, Category1, Category2, Compare);
}

void TXPCustomPalette::DoCompareItems(TXPCustomPaletteItem* Item1, TXPCustomPaletteItem* Item2, Integer& Compare) {
  OnCompareItems(this, Item1, Item2, Compare);
}

void TXPCustomPalette::DoGetCategoryColor(TXPCustomPaletteCategory* Category, TColor& Color) {
  OnGetCategoryColor(this, Category, Color);
}

void TXPCustomPalette::DoGetItemCaption(TXPCustomPaletteItem* Item, AnsiString& S) { OnGetItemCaption(this, Item, S); }
void TXPCustomPalette::DoGetItemGlyph(TXPCustomPaletteItem* Item, TGraphic*& Glyph) {
  OnGetItemGlyph(this, Item, Glyph);
}
void TXPCustomPalette::DoGetItemHint(TXPCustomPaletteItem* Item, AnsiString& S) { OnGetItemHint(this, Item, S); }
void TXPCustomPalette::DoHotChanged(TXPCustomPaletteItem* Item) { OnHotChanged(this, Item); }
void TXPCustomPalette::DoItemClick(TXPCustomPaletteItem* Item) { OnItemClick(this, Item); }
void TXPCustomPalette::DoItemDblClick(TXPCustomPaletteItem* Item) { OnItemDblClick(this, Item); }

void TXPCustomPalette::Loaded() {
  TScrollingWinControl::Loaded();
  ArrangeCategories();
}

void TXPCustomPalette::Resize() {
  TScrollingWinControl::Resize();
  ArrangeCategories();
}

void TXPCustomPalette::AlignControls(TControl* AControl, TRect& Rect) {
  // The categories are stacked first, so the inherited step works with their new places.
  ArrangeCategories();
  TScrollingWinControl::AlignControls(AControl, Rect);
}

void TXPCustomPalette::CreateParams(TCreateParams& Params) {
  TScrollingWinControl::CreateParams(Params);
  Params.Style |= WS_CLIPCHILDREN;
}

void TXPCustomPalette::WndProc(TMessage& Message) {
  FocusPaletteOnPress(this, Message);
  TScrollingWinControl::WndProc(Message);
}

void TXPCustomPalette::WMEraseBkgnd(TMessage& Message) {
  // In a running program the parent's background is painted into the device context passed with
  // the message; in the designer a transparent palette keeps its ordinary background.
  if (FTransparent && !ComponentState().Contains(csDesigning)) {
    XPPaintParentBackground(this, HDC(Message.WParam));
    Message.Result = 1;
    return;
  }
  InheritedMessage(TXPCustomPalette::StaticClass(), &Message);
}

void TXPCustomPalette::WMMouseWheel(TMessage& Message) {
  // The high word is signed: -240 gives -2 steps, and with 3 lines per step the position grows by
  // 2 * 10 * 3 = 60.
  const Integer Steps = SmallInt(Message.WParamHi()) / WHEEL_DELTA;
  if (Steps != 0) {
    TControlScrollBar* Bar = FOptions.Contains(xpoVerticalLayout) ? VertScrollBar() : HorzScrollBar();
    // Stays at 3 when the system setting cannot be read.
    UINT Lines = 3;
    SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &Lines, 0);
    Bar->SetPosition(Bar->Position() - Steps * 10 * Integer(Lines));
  }
  Message.Result = 1;
}

void TXPCustomPalette::CMEnabledChanged(TMessage& Message) {
  InheritedMessage(TXPCustomPalette::StaticClass(), &Message);
  // Categories and items look up the palette's enabled state while painting, so they have to be
  // repainted along with it.
  for (TXPCustomPaletteCategory* C : FCategories) C->Invalidate();
  Invalidate();
}

}  // namespace qw

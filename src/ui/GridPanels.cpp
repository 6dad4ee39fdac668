// Flow and grid panels.
#include "ui/GridPanels.h"

#include <algorithm>
#include <cmath>

#include "base/Format.h"
#include "base/Published.h"
#include "ui/ControlProps.h"

namespace qw {

QW_CLASS_IMPL(EGridPanelException, "ExtCtrls")
QW_PUBLISHED(TCustomFlowPanel, "ExtCtrls",
             Property("AutoWrap", &TCustomFlowPanel::AutoWrap, &TCustomFlowPanel::SetAutoWrap).Default(true).Unpublished(),
             Property("FlowStyle", &TCustomFlowPanel::FlowStyle, &TCustomFlowPanel::SetFlowStyle)
                 .Default(fsLeftRightTopBottom)
                 .Unpublished(),
             Message(CM_CONTROLLISTCHANGE, &TCustomFlowPanel::CMControlListChange))
QW_PUBLISHED(TFlowPanel, "ExtCtrls", Property("Align"), Property("Alignment"), Property("AutoSize"),
             Property("AutoWrap"), Property("BevelInner"), Property("BevelOuter"), Property("BevelWidth"),
             Property("BorderWidth"), Property("BorderStyle"), Property("Caption"), Property("Color"),
             Property("FlowStyle"), Property("FullRepaint"), Property("Locked"), Property("Padding"),
             Property("ShowCaption"), QW_CONTROL_PROPS, Property("ParentColor"), QW_TAB_PROPS(false), QW_MOUSE_EVENTS,
             Event("OnEnter"), Event("OnExit"), Event("OnResize"))
QW_PUBLISHED(TCellItem, "ExtCtrls",
             Property("SizeStyle", &TCellItem::SizeStyle, &TCellItem::SetSizeStyle).Default(ssPercent),
             Property("Value", &TCellItem::Value, &TCellItem::SetValue))
QW_CLASS_IMPL(TColumnItem, "ExtCtrls")
QW_CLASS_IMPL(TRowItem, "ExtCtrls")
QW_CLASS_IMPL(TCellCollection, "ExtCtrls")
QW_CLASS_IMPL(TColumnCollection, "ExtCtrls")
QW_CLASS_IMPL(TRowCollection, "ExtCtrls")
QW_PUBLISHED(TControlItem, "ExtCtrls", Property("Column", &TControlItem::Column, &TControlItem::SetColumn),
             Property("ColumnSpan", &TControlItem::ColumnSpan, &TControlItem::SetColumnSpan).Default(1),
             Property("Control", &TControlItem::Control, &TControlItem::SetControl),
             Property("Row", &TControlItem::Row, &TControlItem::SetRow),
             Property("RowSpan", &TControlItem::RowSpan, &TControlItem::SetRowSpan).Default(1))
QW_CLASS_IMPL(TControlCollection, "ExtCtrls")
QW_PUBLISHED(TCustomGridPanel, "ExtCtrls",
             Property("ColumnCollection", &TCustomGridPanel::ColumnCollection, &TCustomGridPanel::SetColumnCollection)
                 .Unpublished(),
             Property("ControlCollection", &TCustomGridPanel::ControlCollection,
                      &TCustomGridPanel::SetControlCollection)
                 .Unpublished(),
             Property("ExpandStyle", &TCustomGridPanel::ExpandStyle, &TCustomGridPanel::SetExpandStyle)
                 .Default(emAddRows)
                 .Unpublished(),
             Property("RowCollection", &TCustomGridPanel::RowCollection, &TCustomGridPanel::SetRowCollection)
                 .Unpublished(),
             Message(CM_CONTROLCHANGE, &TCustomGridPanel::CMControlChange))
QW_PUBLISHED(TGridPanel, "ExtCtrls", Property("Align"), Property("Alignment"), Property("BevelInner"),
             Property("BevelOuter"), Property("BevelWidth"), Property("BorderWidth"), Property("BorderStyle"),
             Property("Caption"), Property("Color"), Property("ColumnCollection"), Property("ControlCollection"),
             Property("ExpandStyle"), Property("FullRepaint"), Property("Locked"), Property("Padding"),
             Property("RowCollection"), Property("ShowCaption"), QW_CONTROL_PROPS, Property("ParentColor"),
             QW_TAB_PROPS(false), QW_MOUSE_EVENTS, Event("OnEnter"), Event("OnExit"), Event("OnResize"))

// ---- TCustomFlowPanel

TCustomFlowPanel::TCustomFlowPanel(TComponent* AOwner) : TCustomPanel(AOwner) {
  SetShowCaption(false);
}

void TCustomFlowPanel::SetAutoWrap(bool Value) {
  if (FAutoWrap == Value) return;
  FAutoWrap = Value;
  Realign();
}

void TCustomFlowPanel::SetFlowStyle(TFlowStyle Value) {
  if (FFlowStyle == Value) return;
  FFlowStyle = Value;
  Realign();
}

// FOrder is the order of layout, and a nonzero LParam means the control was added. Erasing first
// keeps a control from appearing twice, and a newcomer goes to the end.
void TCustomFlowPanel::CMControlListChange(TMessage& Message) {
  auto* Control = reinterpret_cast<TControl*>(Message.WParam);
  std::erase(FOrder, Control);
  if (Message.LParam) FOrder.push_back(Control);
}

// Returns -1 for a control that is not on the panel, which SetControlIndex relies on.
Integer TCustomFlowPanel::GetControlIndex(TControl* AControl) {
  auto It = std::find(FOrder.begin(), FOrder.end(), AControl);
  return It == FOrder.end() ? -1 : Integer(It - FOrder.begin());
}

void TCustomFlowPanel::SetControlIndex(TControl* AControl, Integer Index) {
  const Integer Current = GetControlIndex(AControl);
  if (Current < 0) return;
  // An index beyond either end means the first or last place. The list holds at least AControl by
  // now, so the upper bound cannot be negative.
  Index = std::clamp(Index, 0, Integer(FOrder.size()) - 1);
  if (Index == Current) return;
  FOrder.erase(FOrder.begin() + Current);
  // Index is the final place, counted after the removal: moving A from 0 to 2 turns A, B, C, D
  // into B, C, A, D.
  FOrder.insert(FOrder.begin() + Index, AControl);
  Realign();
}

void TCustomFlowPanel::AlignControls(TControl*, TRect& Rect) {
  // Laid out along the main axis (X for the left-right styles), lines stacked along the other;
  // the styles that run backwards mirror the positions inside Rect.
  const bool Vertical = FFlowStyle >= fsTopBottomLeftRight;
  bool MainBack = false, CrossBack = false;
  switch (FFlowStyle) {
    case fsRightLeftTopBottom: MainBack = true; break;
    case fsLeftRightBottomTop: CrossBack = true; break;
    case fsRightLeftBottomTop: MainBack = CrossBack = true; break;
    case fsBottomTopLeftRight: MainBack = true; break;
    case fsTopBottomRightLeft: CrossBack = true; break;
    case fsBottomTopRightLeft: MainBack = CrossBack = true; break;
    default: break;
  }
  const Integer MainExtent = Vertical ? Rect.Height() : Rect.Width();
  Integer Main = 0, Cross = 0, LineSize = 0;
  for (TControl* C : FOrder) {
    // Hidden controls take up no room, except in the designer, where they are still laid out.
    if (!C->Visible() && !ComponentState().Contains(csDesigning)) continue;
    const Integer CMain = Vertical ? C->Height() : C->Width(), CCross = Vertical ? C->Width() : C->Height();
    // In a width of 100, controls of 40, 40 and 30 reach 80 and then 110, so the third starts a
    // new line. The test for Main > 0 keeps a control wider than the panel from leaving an empty
    // line before it.
    if (FAutoWrap && Main > 0 && Main + CMain > MainExtent) {
      Cross += LineSize;
      Main = LineSize = 0;
    }
    Integer X = Vertical ? Cross : Main, Y = Vertical ? Main : Cross;
    const bool BackX = Vertical ? CrossBack : MainBack, BackY = Vertical ? MainBack : CrossBack;
    // Mirrors the position: in a width of 100, a control of 30 at 0 lands at 70.
    if (BackX) X = Rect.Width() - X - C->Width();
    if (BackY) Y = Rect.Height() - Y - C->Height();
    C->SetBounds(Rect.Left + X, Rect.Top + Y, C->Width(), C->Height());
    Main += CMain;
    // The largest control of a line decides how far away the next line starts.
    LineSize = std::max(LineSize, CCross);
  }
  ControlsAligned();
}

// ---- Cells

TCellItem::TCellItem(TCollection* Collection) : TCollectionItem(Collection) {}

void TCellItem::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TCellItem*>(Source)) {
    // The fields are copied directly rather than through the setters, so the panel is told once,
    // not twice.
    FSizeStyle = S->FSizeStyle;
    FValue = S->FValue;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(Source);
}

void TCellItem::SetSizeStyle(TSizeStyle Value) {
  if (FSizeStyle == Value) return;
  FSizeStyle = Value;
  Changed(false);
}

void TCellItem::SetValue(double Value) {
  // A negative size would make later cells overlap earlier ones; zero is allowed and gives a cell
  // without extent.
  if (Value < 0) throw EGridPanelException("Invalid value: " + FloatToStr(Value));
  if (FValue == Value) return;
  FValue = Value;
  Changed(false);
}

// Null when the collection belongs to something other than a grid panel, so callers test it.
TCustomGridPanel* TCellCollection::Owner() { return dynamic_cast<TCustomGridPanel*>(GetOwner()); }

// The whole panel is aligned whichever item changed, because the size of one cell shifts those
// after it.
void TCellCollection::Update(TCollectionItem*) {
  if (TCustomGridPanel* P = Owner()) P->Realign();
}

// ---- Controls of the grid

TControlItem::TControlItem(TCollection* Collection) : TCollectionItem(Collection) {}

TControlItem::~TControlItem() {
  // A control whose item goes stays on the panel, outside the grid's cells.
  FControl = nullptr;
}

void TControlItem::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TControlItem*>(Source)) {
    // The copy refers to the same control as the source; the control itself is not duplicated.
    FControl = S->FControl;
    FColumn = S->FColumn;
    FRow = S->FRow;
    FColumnSpan = S->FColumnSpan;
    FRowSpan = S->FRowSpan;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(Source);
}

TCustomGridPanel* TControlItem::GridPanel() const {
  // An item a script put in another kind of collection has no grid panel.
  auto* Items = dynamic_cast<TControlCollection*>(Collection());
  // The collection in turn may have no panel, so a null result covers both cases.
  return Items ? Items->Owner() : nullptr;
}

void TControlItem::SetControl(TControl* Value) {
  if (FControl == Value) return;
  FControl = Value;
  Changed(false);
}

// Takes any number: a negative column or row means the item has no place, and ControlItems and
// AlignControls pass over it.
void TControlItem::SetColumn(Integer Value) {
  if (FColumn == Value) return;
  FColumn = Value;
  Changed(false);
}

void TControlItem::SetRow(Integer Value) {
  if (FRow == Value) return;
  FRow = Value;
  Changed(false);
}

void TControlItem::SetColumnSpan(Integer Value) {
  // An item has to cover at least its own cell, or ControlItems would never find it.
  if (Value < 1) throw EGridPanelException("Column span must be at least 1");
  if (FColumnSpan == Value) return;
  FColumnSpan = Value;
  Changed(false);
}

void TControlItem::SetRowSpan(Integer Value) {
  if (Value < 1) throw EGridPanelException("Row span must be at least 1");
  if (FRowSpan == Value) return;
  FRowSpan = Value;
  Changed(false);
}

void TControlItem::SetLocation(Integer AColumn, Integer ARow, bool APushed) {
  if (AColumn == FColumn && ARow == FRow) return;
  // A move the user asked for swaps with the control in the way; a pushed one just goes there.
  auto* Items = dynamic_cast<TControlCollection*>(Collection());
  TControlItem* Other = !APushed && Items ? Items->ControlItems(AColumn, ARow) : nullptr;
  if (Other && Other != this) {
    // The other item takes the old place of this one: moving from column 0 to an occupied column 1
    // sends its occupant to column 0. Its fields are set directly, so the panel does not align
    // halfway through the swap.
    Other->FColumn = FColumn;
    Other->FRow = FRow;
  }
  FColumn = AColumn;
  FRow = ARow;
  // True says that more than this item may have changed, as happens in a swap.
  Changed(true);
}

TCustomGridPanel* TControlCollection::Owner() { return dynamic_cast<TCustomGridPanel*>(GetOwner()); }

void TControlCollection::Update(TCollectionItem*) {
  if (TCustomGridPanel* P = Owner()) P->Realign();
}

// Compares pointers and returns -1 when no item holds the control.
Integer TControlCollection::IndexOf(TControl* AControl) const {
  for (Integer I = 0; I < Count(); ++I)
    if (Items(I)->Control() == AControl) return I;
  return -1;
}

TControlItem* TControlCollection::ControlItems(Integer AColumn, Integer ARow) const {
  for (Integer I = 0; I < Count(); ++I) {
    TControlItem* It = Items(I);
    // Items without a place must not match, even when their span would reach into the grid.
    if (It->Column() < 0 || It->Row() < 0) continue;
    // The end is exclusive, so column 1 with a span of 2 covers columns 1 and 2. Where items
    // overlap, the one earlier in the collection wins.
    if (AColumn >= It->Column() && AColumn < It->Column() + It->ColumnSpan() && ARow >= It->Row() &&
        ARow < It->Row() + It->RowSpan())
      return It;
  }
  return nullptr;
}

TControl* TControlCollection::Controls(Integer AColumn, Integer ARow) const {
  TControlItem* It = ControlItems(AColumn, ARow);
  // Null stands both for a free cell and for an item that has no control.
  return It ? It->Control() : nullptr;
}

// An occupied cell keeps its item and its spans and only changes the control, so a null Value
// leaves an item without one. Null for a free cell does nothing.
void TControlCollection::SetControls(Integer AColumn, Integer ARow, TControl* Value) {
  if (TControlItem* It = ControlItems(AColumn, ARow)) {
    It->SetControl(Value);
    return;
  }
  if (Value) AddControl(Value, AColumn, ARow);
}

void TControlCollection::AddControl(TControl* AControl, Integer AColumn, Integer ARow) {
  // A control has at most one item through this path. This also ends the repeated call that can
  // come from SetParent below by way of CMControlChange.
  if (!AControl || IndexOf(AControl) >= 0) return;
  TCustomGridPanel* Panel = Owner();
  // A negative column or row asks for a search; with both given, the control goes there even if
  // the cell is taken.
  if (Panel && (AColumn < 0 || ARow < 0)) {
    // The first free cell, row by row (the given column or row only); none grows the grid.
    bool Found = false;
    // In a two by two grid with only the first cell taken, the search ends at column 1, row 0.
    // Cells covered by the span of another item count as taken.
    for (Integer R = 0; R < Panel->RowCount() && !Found; ++R)
      for (Integer C = 0; C < Panel->ColumnCount() && !Found; ++C)
        if ((AColumn < 0 || C == AColumn) && (ARow < 0 || R == ARow) && !ControlItems(C, R)) {
          AColumn = C;
          ARow = R;
          Found = true;
        }
    if (!Found) {
      switch (Panel->ExpandStyle()) {
        case emAddRows:
          // The new row is the last one and entirely free, so any column in it will do and 0 is
          // used when none was asked for.
          Panel->RowCollection()->Add();
          ARow = Panel->RowCount() - 1;
          if (AColumn < 0) AColumn = 0;
          break;
        case emAddColumns:
          Panel->ColumnCollection()->Add();
          AColumn = Panel->ColumnCount() - 1;
          if (ARow < 0) ARow = 0;
          break;
        // Thrown before an item is added, so the collection is left as it was.
        case emFixedSize: throw EGridPanelException("No free cell for " + AControl->Name());
      }
    }
  }
  // Without the update block each setter would align the panel, the first time with the item not
  // yet in its cell.
  BeginUpdate();
  TControlItem* Item = Add();
  Item->SetControl(AControl);
  Item->SetColumn(AColumn);
  Item->SetRow(ARow);
  EndUpdate();
  // The parent is set last, when the item already exists. The other way round, CMControlChange
  // could add the control in a cell of its own choosing first.
  if (Panel && AControl->Parent() != Panel) AControl->SetParent(Panel);
}

// Drops only the item: the control is not freed, and rows or columns added for it remain. A
// control without an item is ignored.
void TControlCollection::RemoveControl(TControl* AControl) {
  const Integer Index = IndexOf(AControl);
  if (Index >= 0) Delete(Index);
}

// ---- TCustomGridPanel

TCustomGridPanel::TCustomGridPanel(TComponent* AOwner)
    : TCustomPanel(AOwner),
      FColumns(std::make_unique<TColumnCollection>(this)),
      FRows(std::make_unique<TRowCollection>(this)),
      FControlItems(std::make_unique<TControlCollection>(this)) {
  // Two columns and two rows of half the panel each.
  for (TCellCollection* Cells : {static_cast<TCellCollection*>(FColumns.get()), static_cast<TCellCollection*>(FRows.get())}) {
    // Groups the additions so that each collection reports one change instead of several.
    Cells->BeginUpdate();
    for (int I = 0; I < 2; ++I) static_cast<TCellItem*>(Cells->TCollection::Add())->SetValue(50);
    Cells->EndUpdate();
  }
  SetShowCaption(false);
}

TCustomGridPanel::~TCustomGridPanel() {
  FPlacing = true;  // the collections go before the children: nothing is placed any more
  // Leaves the pointer null, which CMControlChange and AlignControls take as the sign to do
  // nothing.
  FControlItems.reset();
}

void TCustomGridPanel::CMControlChange(TMessage& Message) {
  // While loading, the items come from the stored ControlCollection with their own cells, so
  // placing the arriving controls automatically would interfere.
  if (!FControlItems || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
  auto* Control = reinterpret_cast<TControl*>(Message.WParam);
  if (Message.WParam == 0) return;
  // A nonzero LParam means the control was inserted, zero that it was removed.
  if (Message.LParam) FControlItems->AddControl(Control);
  else FControlItems->RemoveControl(Control);
}

// Sizes the columns from the width, then the rows from the height. Fixed and automatic cells are
// served first, and the percentages divide the remainder, so they need a second pass once it is
// known.
void TCustomGridPanel::ComputeSizes(const TRect& Client) {
  // Kept because CellsRect and Paint measure from it after the alignment is over.
  FClient = Client;
  for (int Axis = 0; Axis < 2; ++Axis) {
    TCellCollection* Cells = Axis == 0 ? static_cast<TCellCollection*>(FColumns.get()) : FRows.get();
    Integer Left = Axis == 0 ? Client.Width() : Client.Height();
    double PercentTotal = 0;
    for (Integer I = 0; I < Cells->Count(); ++I) {
      TCellItem* Cell = Cells->Items(I);
      if (Cell->SizeStyle() == ssAbsolute) {
        // The fraction is cut off, so a value of 12.7 gives 12 pixels.
        Cell->FSize = Integer(Cell->Value());
      } else if (Cell->SizeStyle() == ssAuto) {
        // The largest control alone in this column (row).
        Integer Size = 0;
        for (Integer K = 0; K < FControlItems->Count(); ++K) {
          TControlItem* It = FControlItems->Items(K);
          if (!It->Control() || (Axis == 0 ? It->Column() : It->Row()) != I) continue;
          // A control across several cells says nothing about the size of one of them, so it is
          // left out. An automatic column with no other control gets 0.
          if ((Axis == 0 ? It->ColumnSpan() : It->RowSpan()) != 1) continue;
          Size = std::max(Size, Axis == 0 ? It->Control()->Width() : It->Control()->Height());
        }
        Cell->FSize = Size;
      } else {
        // Only added up here; the size waits until every fixed and automatic cell has been
        // subtracted from Left.
        PercentTotal += Cell->Value();
        continue;
      }
      Left -= Cell->FSize;
    }
    // The percentages share what is left; the last one takes the rounding.
    Left = std::max(Left, 0);
    Integer Given = 0, LastPercent = -1;
    for (Integer I = 0; I < Cells->Count(); ++I) {
      TCellItem* Cell = Cells->Items(I);
      if (Cell->SizeStyle() != ssPercent) continue;
      // The values are shares of their own total and need not add up to 100: three cells of 50 get
      // a third each. With a total of 0 they get no size, which also avoids dividing by zero.
      Cell->FSize = PercentTotal > 0 ? Integer(std::floor(Left * Cell->Value() / PercentTotal)) : 0;
      Given += Cell->FSize;
      LastPercent = I;
    }
    // With 200 pixels left, values of 50 and 25 give 133 and 66, so the last cell grows by 1 to 67
    // and no gap remains at the edge.
    if (LastPercent >= 0 && PercentTotal > 0) Cells->Items(LastPercent)->FSize += Left - Given;
  }
}

// Adds up the cell sizes from the last ComputeSizes, so it must run after that.
TRect TCustomGridPanel::CellsRect(const TControlItem* Item) const {
  auto Offset = [](const TCellCollection* Cells, Integer Index) {
    Integer At = 0;
    // The bound lets a span run past the grid: with two columns of 50, column 1 with a span of 3
    // goes from 50 to 100.
    for (Integer I = 0; I < std::min(Index, Cells->Count()); ++I) At += Cells->Items(I)->Size();
    return At;
  };
  const Integer Left = Offset(FColumns.get(), Item->Column()), Top = Offset(FRows.get(), Item->Row());
  const Integer Right = Offset(FColumns.get(), Item->Column() + Item->ColumnSpan());
  const Integer Bottom = Offset(FRows.get(), Item->Row() + Item->RowSpan());
  return TRect(FClient.Left + Left, FClient.Top + Top, FClient.Left + Right, FClient.Top + Bottom);
}

void TCustomGridPanel::AlignControls(TControl*, TRect& Rect) {
  // Setting the bounds of a control can make the panel align again, and FPlacing stops that from
  // starting a second round inside this one.
  if (FPlacing || !FControlItems) return;
  FPlacing = true;
  ComputeSizes(Rect);
  for (Integer I = 0; I < FControlItems->Count(); ++I) {
    TControlItem* It = FControlItems->Items(I);
    TControl* C = It->Control();
    // Items without a control or with a place outside the grid are skipped, and such a control
    // keeps its bounds.
    if (!C || It->Column() < 0 || It->Row() < 0 || It->Column() >= ColumnCount() || It->Row() >= RowCount()) continue;
    const TRect Cell = CellsRect(It);
    Integer L = C->Left(), T = C->Top(), W = C->Width(), H = C->Height();
    const TAnchors A = C->Anchors();
    // Places a control along one axis. In a cell from 100 to 200, a control of 40 goes to 100 with
    // the near anchor, to 160 with the far one and to 130 with neither. Both anchors stretch it
    // over the whole cell.
    auto Place = [](Integer Lo, Integer Hi, bool NearAnchor, bool FarAnchor, Integer& Pos, Integer& Size) {
      if (NearAnchor && FarAnchor) {
        Pos = Lo;
        Size = Hi - Lo;
      } else if (FarAnchor) {
        Pos = Hi - Size;
      } else if (NearAnchor) {
        Pos = Lo;
      } else {
        Pos = Lo + (Hi - Lo - Size) / 2;
      }
    };
    // The alignment works inside the cell, not the panel, and takes precedence over the anchors,
    // which count only in the default case.
    switch (C->Align()) {
      case alClient: L = Cell.Left; T = Cell.Top; W = Cell.Width(); H = Cell.Height(); break;
      case alTop: L = Cell.Left; T = Cell.Top; W = Cell.Width(); break;
      // The control keeps its own height and is measured up from the lower edge of the cell.
      case alBottom: L = Cell.Left; T = Cell.Bottom - H; W = Cell.Width(); break;
      case alLeft: L = Cell.Left; T = Cell.Top; H = Cell.Height(); break;
      case alRight: L = Cell.Right - W; T = Cell.Top; H = Cell.Height(); break;
      default:
        Place(Cell.Left, Cell.Right, A.Contains(akLeft), A.Contains(akRight), L, W);
        Place(Cell.Top, Cell.Bottom, A.Contains(akTop), A.Contains(akBottom), T, H);
    }
    C->SetBounds(L, T, W, H);
  }
  // Cleared before ControlsAligned, so an alignment requested from there is not turned away.
  FPlacing = false;
  ControlsAligned();
}

// Gives the sizes from the last alignment; a value changed inside an update block does not show
// until the panel aligns.
TPoint TCustomGridPanel::CellSize(Integer AColumn, Integer ARow) {
  if (AColumn < 0 || AColumn >= ColumnCount() || ARow < 0 || ARow >= RowCount())
    throw EGridPanelException("Cell index out of bounds");
  return TPoint(FColumns->Items(AColumn)->Size(), FRows->Items(ARow)->Size());
}

TRect TCustomGridPanel::CellRect(Integer AColumn, Integer ARow) {
  CellSize(AColumn, ARow);  // checks the cell
  // A temporary item lets CellsRect do the work for one cell. It belongs to no collection, so
  // setting its column and row aligns nothing.
  TControlItem Probe(nullptr);
  Probe.SetColumn(AColumn);
  Probe.SetRow(ARow);
  return CellsRect(&Probe);
}

// Any cell under a spanning control gives its full span, not just the first one; 0 means the cell
// is free.
Integer TCustomGridPanel::ColumnSpanIndex(Integer AColumn, Integer ARow) const {
  TControlItem* It = FControlItems->ControlItems(AColumn, ARow);
  return It ? It->ColumnSpan() : 0;
}

Integer TCustomGridPanel::RowSpanIndex(Integer AColumn, Integer ARow) const {
  TControlItem* It = FControlItems->ControlItems(AColumn, ARow);
  return It ? It->RowSpan() : 0;
}

// A control that reaches in from a neighbouring column counts, while an item without a control
// does not.
bool TCustomGridPanel::IsColumnEmpty(Integer AColumn) const {
  for (Integer R = 0; R < RowCount(); ++R)
    if (FControlItems->Controls(AColumn, R)) return false;
  return true;
}

bool TCustomGridPanel::IsRowEmpty(Integer ARow) const {
  for (Integer C = 0; C < ColumnCount(); ++C)
    if (FControlItems->Controls(C, ARow)) return false;
  return true;
}

void TCustomGridPanel::Paint() {
  TCustomPanel::Paint();
  if (!ComponentState().Contains(csDesigning)) return;
  // The designer sees the cell lines.
  Canvas()->Pen()->SetStyle(psDot);
  Canvas()->Pen()->SetColor(clBlack);
  Integer X = FClient.Left;
  // Lines are drawn only between cells, so three columns get two lines and the outer edge none.
  for (Integer I = 0; I + 1 < ColumnCount(); ++I) {
    X += FColumns->Items(I)->Size();
    Canvas()->MoveTo(X, FClient.Top);
    Canvas()->LineTo(X, FClient.Bottom);
  }
  Integer Y = FClient.Top;
  for (Integer I = 0; I + 1 < RowCount(); ++I) {
    Y += FRows->Items(I)->Size();
    Canvas()->MoveTo(FClient.Left, Y);
    Canvas()->LineTo(FClient.Right, Y);
  }
  // The pen belongs to the canvas, so a dotted style left behind would carry over into later
  // drawing.
  Canvas()->Pen()->SetStyle(psSolid);
}

}  // namespace qw

// Panels that place their controls themselves: the flow panel (one after another, wrapping at
// the edge) and the grid panel (in the cells of sized columns and rows).
#pragma once

#include <vector>

#include "base/Collection.h"
#include "ui/ExtCtrls.h"

namespace qw {

QW_ENUM(TFlowStyle, fsLeftRightTopBottom, fsRightLeftTopBottom, fsLeftRightBottomTop, fsRightLeftBottomTop,
        fsTopBottomLeftRight, fsBottomTopLeftRight, fsTopBottomRightLeft, fsBottomTopRightLeft)
QW_ENUM(TSizeStyle, ssAbsolute, ssPercent, ssAuto)
QW_ENUM(TExpandStyle, emAddRows, emAddColumns, emFixedSize)

QW_EXCEPTION(EGridPanelException, Exception)

class TCustomGridPanel;

/// Lays its controls out one after another in FlowStyle's direction, starting a new line at the
/// edge when AutoWrap.
class TCustomFlowPanel : public TCustomPanel {
  QW_CLASS(TCustomFlowPanel, TCustomPanel)
public:
  explicit TCustomFlowPanel(TComponent* AOwner);

  bool AutoWrap() const { return FAutoWrap; }
  void SetAutoWrap(bool Value);
  TFlowStyle FlowStyle() const { return FFlowStyle; }
  void SetFlowStyle(TFlowStyle Value);
  /// The place of AControl in the flow; -1 when it is no child of the panel.
  Integer GetControlIndex(TControl* AControl);
  /// Moves AControl to place Index of the flow (clamped to the places there are).
  void SetControlIndex(TControl* AControl, Integer Index);

protected:
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void CMControlListChange(TMessage& Message);

private:
  /// The children in flow order: the order they joined unless SetControlIndex moved them.
  std::vector<TControl*> FOrder;
  bool FAutoWrap = true;
  TFlowStyle FFlowStyle = fsLeftRightTopBottom;
};

class TFlowPanel : public TCustomFlowPanel {
  QW_CLASS(TFlowPanel, TCustomFlowPanel)
public:
  explicit TFlowPanel(TComponent* AOwner) : TCustomFlowPanel(AOwner) {}
};

/// A column or row of a grid panel: an absolute size in pixels, a percentage of what the
/// absolute and automatic ones leave, or (ssAuto) the size of its largest control.
class TCellItem : public TCollectionItem {
  QW_CLASS(TCellItem, TCollectionItem)
public:
  explicit TCellItem(TCollection* Collection);
  void Assign(TPersistent* Source) override;
  TSizeStyle SizeStyle() const { return FSizeStyle; }
  void SetSizeStyle(TSizeStyle Value);
  double Value() const { return FValue; }
  void SetValue(double Value);
  /// The size in pixels of the last layout.
  Integer Size() const { return FSize; }

private:
  friend class TCustomGridPanel;
  TSizeStyle FSizeStyle = ssPercent;
  double FValue = 0;
  Integer FSize = 0;
};

class TColumnItem : public TCellItem {
  QW_CLASS(TColumnItem, TCellItem)
public:
  using TCellItem::TCellItem;
};

class TRowItem : public TCellItem {
  QW_CLASS(TRowItem, TCellItem)
public:
  using TCellItem::TCellItem;
};

/// The columns or rows of a grid panel.
class TCellCollection : public TOwnedCollection {
  QW_CLASS(TCellCollection, TOwnedCollection)
public:
  TCellCollection(TPersistent* AOwner, TClass ItemClass) : TOwnedCollection(AOwner, ItemClass) {}
  TCellItem* Items(Integer Index) const { return static_cast<TCellItem*>(TCollection::Items(Index)); }
  TCustomGridPanel* Owner();

protected:
  void Update(TCollectionItem* Item) override;
};

class TColumnCollection : public TCellCollection {
  QW_CLASS(TColumnCollection, TCellCollection)
public:
  explicit TColumnCollection(TPersistent* AOwner) : TCellCollection(AOwner, TColumnItem::StaticClass()) {}
  TColumnItem* Add() { return static_cast<TColumnItem*>(TCollection::Add()); }
};

class TRowCollection : public TCellCollection {
  QW_CLASS(TRowCollection, TCellCollection)
public:
  explicit TRowCollection(TPersistent* AOwner) : TCellCollection(AOwner, TRowItem::StaticClass()) {}
  TRowItem* Add() { return static_cast<TRowItem*>(TCollection::Add()); }
};

/// Where one control of a grid panel sits: its cell and how many columns and rows it spans.
class TControlItem : public TCollectionItem {
  QW_CLASS(TControlItem, TCollectionItem)
public:
  explicit TControlItem(TCollection* Collection);
  ~TControlItem() override;
  void Assign(TPersistent* Source) override;
  TControl* Control() const { return FControl; }
  void SetControl(TControl* Value);
  Integer Column() const { return FColumn; }
  void SetColumn(Integer Value);
  Integer Row() const { return FRow; }
  void SetRow(Integer Value);
  Integer ColumnSpan() const { return FColumnSpan; }
  void SetColumnSpan(Integer Value);
  Integer RowSpan() const { return FRowSpan; }
  void SetRowSpan(Integer Value);
  /// Moves the control to the cell at AColumn, ARow. Unless APushed (a move made by another
  /// move), a control already there takes this item's old cell.
  void SetLocation(Integer AColumn, Integer ARow, bool APushed = false);
  TCustomGridPanel* GridPanel() const;

private:
  TControl* FControl = nullptr;
  Integer FColumn = -1, FRow = -1, FColumnSpan = 1, FRowSpan = 1;
};

class TControlCollection : public TOwnedCollection {
  QW_CLASS(TControlCollection, TOwnedCollection)
public:
  explicit TControlCollection(TPersistent* AOwner) : TOwnedCollection(AOwner, TControlItem::StaticClass()) {}
  TControlItem* Add() { return static_cast<TControlItem*>(TCollection::Add()); }
  TControlItem* Items(Integer Index) const { return static_cast<TControlItem*>(TCollection::Items(Index)); }
  /// Puts AControl at AColumn, ARow; -1 for either takes the first free cell (growing the grid as
  /// the panel's ExpandStyle says).
  void AddControl(TControl* AControl, Integer AColumn = -1, Integer ARow = -1);
  void RemoveControl(TControl* AControl);
  Integer IndexOf(TControl* AControl) const;
  /// The control whose span covers the cell (nil: none) and its item.
  TControl* Controls(Integer AColumn, Integer ARow) const;
  void SetControls(Integer AColumn, Integer ARow, TControl* Value);
  TControlItem* ControlItems(Integer AColumn, Integer ARow) const;
  TCustomGridPanel* Owner();

protected:
  void Update(TCollectionItem* Item) override;
};

/// A panel whose controls sit in the cells of a grid of sized columns and rows: a control with
/// Align other than alNone fills its cell that way, one anchored on both sides of an axis
/// stretches across it, one anchored on neither is centred in it.
class TCustomGridPanel : public TCustomPanel {
  QW_CLASS(TCustomGridPanel, TCustomPanel)
public:
  explicit TCustomGridPanel(TComponent* AOwner);
  ~TCustomGridPanel() override;

  TColumnCollection* ColumnCollection() const { return FColumns.get(); }
  void SetColumnCollection(TColumnCollection* Value) { FColumns->Assign(Value); }
  TRowCollection* RowCollection() const { return FRows.get(); }
  void SetRowCollection(TRowCollection* Value) { FRows->Assign(Value); }
  TControlCollection* ControlCollection() const { return FControlItems.get(); }
  void SetControlCollection(TControlCollection* Value) { FControlItems->Assign(Value); }
  TExpandStyle ExpandStyle() const { return FExpandStyle; }
  void SetExpandStyle(TExpandStyle Value) { FExpandStyle = Value; }
  Integer ColumnCount() const { return FColumns->Count(); }
  Integer RowCount() const { return FRows->Count(); }
  Integer CellCount() const { return ColumnCount() * RowCount(); }
  /// The width and height of a cell, and its rectangle in the client area (last layout).
  TPoint CellSize(Integer AColumn, Integer ARow);
  TRect CellRect(Integer AColumn, Integer ARow);
  /// How many columns (rows) the control at the cell spans; 0 for an empty cell.
  Integer ColumnSpanIndex(Integer AColumn, Integer ARow) const;
  Integer RowSpanIndex(Integer AColumn, Integer ARow) const;
  bool IsColumnEmpty(Integer AColumn) const;
  bool IsRowEmpty(Integer ARow) const;
  /// Makes the column and row sizes of the client area anew and places the controls.
  void UpdateControlsColumn(Integer) { Realign(); }

protected:
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void CMControlChange(TMessage& Message);
  void Paint() override;

private:
  friend class TControlCollection;
  friend class TControlItem;
  void ComputeSizes(const TRect& Client);
  TRect CellsRect(const TControlItem* Item) const;
  std::unique_ptr<TColumnCollection> FColumns;
  std::unique_ptr<TRowCollection> FRows;
  std::unique_ptr<TControlCollection> FControlItems;
  TExpandStyle FExpandStyle = emAddRows;
  TRect FClient;
  bool FPlacing = false;
};

class TGridPanel : public TCustomGridPanel {
  QW_CLASS(TGridPanel, TCustomGridPanel)
public:
  explicit TGridPanel(TComponent* AOwner) : TCustomGridPanel(AOwner) {}
};

}  // namespace qw

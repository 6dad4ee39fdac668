// The data-aware grid: one row per record of the data source's dataset, one column per field
// (or per entry of Columns), the field names as titles, an indicator of the current record's
// state, and in-place editing that writes into the record. The older lookup list and combo
// (the dblookup unit) stand on it.
#pragma once

#include <memory>

#include "dbui/DBCtrls.h"
#include "ui/Grids.h"

namespace qw {

class TCustomDBGrid;

QW_ENUM(TDBGridOption, dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines,
        dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect)
QW_SET(TDBGridOptions, TDBGridOption)

/// One column of a data-aware grid: the field it shows, its title and width.
class TColumn : public TCollectionItem {
  QW_CLASS(TColumn, TCollectionItem)
public:
  explicit TColumn(TCollection* Collection);
  const AnsiString& FieldName() const { return FFieldName; }
  void SetFieldName(const AnsiString& Value);
  /// The title; the field's display name when none was given.
  AnsiString TitleCaption() const;
  void SetTitleCaption(const AnsiString& Value);
  /// The width in pixels; from the field's display width when none was given.
  Integer Width() const;
  void SetWidth(Integer Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  /// The column's field in the grid's dataset (nullptr while there is none).
  TField* Field() const;

private:
  friend class TCustomDBGrid;
  AnsiString FFieldName, FTitle;
  Integer FWidth = 0;
  bool FReadOnly = false, FVisible = true;
};

class TDBGridColumns : public TCollection {
  QW_CLASS(TDBGridColumns, TCollection)
public:
  explicit TDBGridColumns(TCustomDBGrid* Grid);
  TColumn* Items(Integer Index) const { return static_cast<TColumn*>(TCollection::Items(Index)); }
  /// A new column; the grid lays its columns out once the column is made.
  TColumn* Add();
  TCustomDBGrid* Grid() const { return FGrid; }
  TPersistent* GetOwner() override;

protected:
  void Update(TCollectionItem* Item) override;

private:
  TCustomDBGrid* FGrid;
};

/// The grid's link to its data source.
class TGridDataLink : public TDataLink {
  QW_CLASS(TGridDataLink, TDataLink)
public:
  explicit TGridDataLink(TCustomDBGrid* AGrid) : FGrid(AGrid) {}
  ~TGridDataLink() override { FGrid = nullptr; }

protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(Integer Distance) override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;
  void EditingChanged() override;
  void UpdateData() override;
  void FocusControl(TField** Field) override;

private:
  TCustomDBGrid* FGrid;
};

class TCustomDBGrid : public TCustomGrid {
  QW_CLASS(TCustomDBGrid, TCustomGrid)
public:
  explicit TCustomDBGrid(TComponent* AOwner);
  ~TCustomDBGrid() override;
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  TDBGridColumns* Columns() const { return FColumns.get(); }
  void SetColumns(TDBGridColumns* Value) { FColumns->Assign(Value); }
  TDBGridOptions DBOptions() const { return FDBOptions; }
  void SetDBOptions(TDBGridOptions Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  /// The columns shown: Columns, or one per visible field of the dataset when Columns is empty.
  Integer ShownColumnCount() const { return Integer(FShown.size()); }
  TField* ColumnField(Integer Index) const;
  /// The field of the current column.
  TField* SelectedField() const;
  Integer SelectedIndex() const { return Col() - IndicatorOffset(); }
  TGridDataLink* DataLink() const { return FDataLink.get(); }
  /// The text of a column's cell in the record Row (0 the first shown).
  AnsiString CellText(Integer Column, Integer Row);

  TNotifyEvent OnColEnter, OnColExit;

  // The class library's protected interface.
  void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) override;
  TInplaceEdit* CreateEditor() override;
  bool CanEditAcceptKey(WideChar Key) override;
  bool SelectCell(Integer ACol, Integer ARow) override;
  bool CanEditShow() override;
  bool CanEditModify() override;
  AnsiString GetEditText(Integer ACol, Integer ARow) override;
  void SetEditText(Integer ACol, Integer ARow, const AnsiString& Value) override;
  Integer GetEditLimit() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;

protected:
  friend class TGridDataLink;
  friend class TDBGridColumns;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CreateWnd() override;
  void WMVScroll(TMessage& Message);
  void UpdateScrollRange() override;
  void CMWantSpecialKey(TMessage& Message);
  void Resize() override;
  void DoExit() override;
  Integer IndicatorOffset() const { return FDBOptions.Contains(dgIndicator) ? 1 : 0; }
  Integer TitleOffset() const { return FDBOptions.Contains(dgTitles) ? 1 : 0; }
  /// What a key does in the grid: a record or a column moved to, an edit begun or cancelled.
  void MoveByKey(Word& Key, TShiftState Shift);
  /// Rebuilds the columns from Columns or the dataset's fields.
  virtual void LayoutChanged();
  /// Sizes the record window to the rows in view and puts the current row on the active record.
  void UpdateRows();
  void DataChanged();
  void EditingChanged();
  /// Writes the edited text into the current record's field.
  void UpdateData();
  /// Moves the dataset by Distance records, writing the edited cell first.
  void MoveRecord(Integer Distance);
  std::unique_ptr<TGridDataLink> FDataLink;
  std::unique_ptr<TDBGridColumns> FColumns;
  std::vector<TField*> FShown;
  std::vector<Integer> FShownWidths;
  TDBGridOptions FDBOptions;
  AnsiString FEditText;
  Integer FEditCol = -1;
  bool FEditModified = false;
  bool FReadOnly = false;
  bool FInternal = false;
};

class TDBGrid : public TCustomDBGrid {
  QW_CLASS(TDBGrid, TCustomDBGrid)
public:
  explicit TDBGrid(TComponent* AOwner) : TCustomDBGrid(AOwner) {}
};

// ---- The older lookup controls

namespace dblookup {
QW_ENUM(TDBLookupComboStyle, csDropDown, csDropDownList)
}  // namespace dblookup
using dblookup::TDBLookupComboStyle;
QW_ENUM(TDBLookupListOption, loColLines, loRowLines, loTitles)
QW_SET(TDBLookupListOptions, TDBLookupListOption)

/// A grid of the records of LookupSource that edits DataField of DataSource with the value of
/// LookupField of the chosen record; LookupDisplay names the fields shown (semicolon-separated).
class TDBLookupList : public TCustomDBGrid {
  QW_CLASS(TDBLookupList, TCustomDBGrid)
public:
  explicit TDBLookupList(TComponent* AOwner);
  ~TDBLookupList() override;
  TDataSource* LookupSource() const { return DataSource(); }
  void SetLookupSource(TDataSource* Value) { SetDataSource(Value); }
  TDataSource* FieldSource() const { return FFieldLink->DataSource(); }
  void SetFieldSource(TDataSource* Value);
  AnsiString DataField() const { return FFieldLink->FieldName(); }
  void SetDataField(const AnsiString& Value) { FFieldLink->SetFieldName(Value); }
  const AnsiString& LookupField() const { return FLookupField; }
  void SetLookupField(const AnsiString& Value);
  const AnsiString& LookupDisplay() const { return FLookupDisplay; }
  void SetLookupDisplay(const AnsiString& Value);
  TDBLookupListOptions Options() const { return FOptions; }
  void SetOptions(TDBLookupListOptions Value);
  /// The LookupField value of the chosen record; setting it chooses that record.
  AnsiString Value() const { return FValue; }
  void SetValue(const AnsiString& Value);
  /// The first LookupDisplay field of the chosen record.
  AnsiString DisplayValue() const { return FDisplayValue; }
  void SetDisplayValue(const AnsiString& Value);
  virtual bool CanEdit();
  /// The user chose the current record.
  virtual void ListClick();
  bool SelectCell(Integer ACol, Integer ARow) override;
  bool CanEditShow() override { return false; }

  TNotifyEvent OnListClick;

protected:
  void LayoutChanged() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void FieldChanged();
  void ReadCurrent();
  std::unique_ptr<TFieldDataLink> FFieldLink;
  AnsiString FLookupField, FLookupDisplay, FValue, FDisplayValue;
  TDBLookupListOptions FOptions;
};

/// The drop-down grid of a TDBLookupCombo.
class TPopupGrid : public TDBLookupList {
  QW_CLASS(TPopupGrid, TDBLookupList)
public:
  explicit TPopupGrid(TComponent* AOwner);
  Integer RowCount() const { return TCustomGrid::RowCount(); }
  void SetRowCount(Integer Value);
  void ListClick() override;
};

/// The button that drops a TDBLookupCombo's grid down.
class TComboButton : public TSpeedButton {
  QW_CLASS(TComboButton, TSpeedButton)
public:
  explicit TComboButton(TComponent* AOwner) : TSpeedButton(AOwner) {}
  void Paint() override;
};

/// An edit with a button that drops a TPopupGrid of the lookup records down.
class TDBLookupCombo : public TCustomEdit {
  QW_CLASS(TDBLookupCombo, TCustomEdit)
public:
  explicit TDBLookupCombo(TComponent* AOwner);
  ~TDBLookupCombo() override;
  TDataSource* DataSource() const { return FGrid->FieldSource(); }
  void SetDataSource(TDataSource* Value) { FGrid->SetFieldSource(Value); }
  AnsiString DataField() const { return FGrid->DataField(); }
  void SetDataField(const AnsiString& Value) { FGrid->SetDataField(Value); }
  TDataSource* LookupSource() const { return FGrid->LookupSource(); }
  void SetLookupSource(TDataSource* Value) { FGrid->SetLookupSource(Value); }
  AnsiString LookupField() const { return FGrid->LookupField(); }
  void SetLookupField(const AnsiString& Value) { FGrid->SetLookupField(Value); }
  AnsiString LookupDisplay() const { return FGrid->LookupDisplay(); }
  void SetLookupDisplay(const AnsiString& Value) { FGrid->SetLookupDisplay(Value); }
  TDBLookupComboStyle Style() const { return FStyle; }
  void SetStyle(TDBLookupComboStyle Value) { FStyle = Value; }
  AnsiString Value() const { return FGrid->Value(); }
  void SetValue(const AnsiString& Value);
  AnsiString DisplayValue() const { return FGrid->DisplayValue(); }
  void SetDisplayValue(const AnsiString& Value);
  bool ListVisible() const { return FGrid->Visible(); }
  TPopupGrid* Grid() const { return FGrid; }
  virtual void DropDown();
  virtual void CloseUp();
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

  TNotifyEvent OnDropDown;

protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void DoExit() override;

private:
  void ShowValue();
  TPopupGrid* FGrid;
  TComboButton* FButton;
  TDBLookupComboStyle FStyle = dblookup::csDropDown;
};

void Initialize_DBGrids();

}  // namespace qw

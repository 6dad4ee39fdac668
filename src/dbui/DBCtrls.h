// The data-aware controls: edits, labels, memos, rich edits, images, list and combo boxes, check
// boxes, radio groups, the lookup list and combo boxes and the dataset navigator. Each shows one
// field of the current record of its DataSource through a TFieldDataLink (the navigator and the
// lookup lists hold links of their own), follows the dataset's state, and writes what the user
// typed back into the field when the record is posted or the control is left.
#pragma once

#include <functional>
#include <memory>

#include "data/DB.h"
#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Mask.h"
#include "ui/StdCtrls.h"

namespace qw {

class TDBNavigator;
class TDBLookupControl;
class TPopupDataList;
class TDBLookupComboBox;

/// The link of a control to one field of its data source's dataset. The control hears of a new
/// value (OnDataChange), of the dataset entering or leaving an edit state (OnEditingChange), and
/// is asked for its value when the record is written (OnUpdateData, only after Modified).
class TFieldDataLink : public TDataLink {
  QW_CLASS(TFieldDataLink, TDataLink)
public:
  TFieldDataLink() = default;
  TComponent* Control() const { return FControl; }
  void SetControl(TComponent* Value) { FControl = Value; }
  const AnsiString& FieldName() const { return FFieldName; }
  void SetFieldName(const AnsiString& Value);
  /// The field named FieldName in the active dataset; nullptr while there is none.
  TField* Field() const { return FField; }
  /// Whether the field may be written: the link, the field and its dataset allow it.
  bool CanModify() const;
  /// The dataset is in an edit state and the field may be written.
  bool Editing() const { return FEditing; }
  /// Puts the dataset into edit mode when the field may be written; answers Editing.
  bool Edit();
  /// The control's value differs from the field's: it is written when the record is updated.
  void Modified() { FModified = true; }
  /// Gives the control the field's value again, dropping what was typed.
  void Reset();

  std::function<void()> OnDataChange, OnEditingChange, OnUpdateData, OnActiveChange;

protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void FocusControl(TField** Field) override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;
  void UpdateData() override;

private:
  void UpdateField();
  void SetField(TField* Value);
  void UpdateEditing();
  TComponent* FControl = nullptr;
  AnsiString FFieldName;
  TField* FField = nullptr;
  bool FEditing = false;
  bool FModified = false;
};

/// A link whose owner hears of every change of the data source through callbacks: the lookup
/// controls' link to the field they edit.
class TDataSourceLink : public TDataLink {
  QW_CLASS(TDataSourceLink, TDataLink)
public:
  TDataSourceLink() = default;
  std::function<void()> OnActiveChange, OnDataChange, OnLayoutChange;
  std::function<void(TField*)> OnRecordChange;

protected:
  void ActiveChanged() override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;
  void DataSetChanged() override;
};

/// The lookup controls' link to the dataset of their list.
class TListSourceLink : public TDataSourceLink {
  QW_CLASS(TListSourceLink, TDataSourceLink)
public:
  TListSourceLink() = default;
};

// ---- Edits, labels, memos

/// Edits the text of its field; read-only while the dataset cannot be edited.
class TDBEdit : public TCustomMaskEdit {
  QW_CLASS(TDBEdit, TCustomMaskEdit)
public:
  explicit TDBEdit(TComponent* AOwner);
  ~TDBEdit() override;
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  AnsiString DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const AnsiString& Value) { FDataLink->SetFieldName(Value); }
  bool DBReadOnly() const { return FDataLink->ReadOnly(); }
  void SetDBReadOnly(bool Value);
  TField* Field() const { return FDataLink->Field(); }
  TFieldDataLink* DataLink() const { return FDataLink.get(); }
  void Change() override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(WideChar& Key) override;
  void DoEnter() override;
  void DoExit() override;

private:
  void DataChange();
  void EditingChange();
  void UpdateData();
  std::unique_ptr<TFieldDataLink> FDataLink;
  bool FFocused = false;
};

/// Shows the display text of its field, as a label does.
class TDBText : public TCustomLabel {
  QW_CLASS(TDBText, TCustomLabel)
public:
  explicit TDBText(TComponent* AOwner);
  ~TDBText() override;
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  AnsiString DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const AnsiString& Value) { FDataLink->SetFieldName(Value); }
  TField* Field() const { return FDataLink->Field(); }
  TFieldDataLink* DataLink() const { return FDataLink.get(); }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void DataChange();
  std::unique_ptr<TFieldDataLink> FDataLink;
};

/// Edits a memo (or any text) field. Without AutoDisplay a blob is loaded only on LoadMemo or a
/// double click, so that scrolling a dataset of large texts stays quick.
class TDBMemo : public TCustomMemo {
  QW_CLASS(TDBMemo, TCustomMemo)
public:
  explicit TDBMemo(TComponent* AOwner);
  ~TDBMemo() override;
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  AnsiString DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const AnsiString& Value) { FDataLink->SetFieldName(Value); }
  bool DBReadOnly() const { return FDataLink->ReadOnly(); }
  void SetDBReadOnly(bool Value);
  bool AutoDisplay() const { return FAutoDisplay; }
  void SetAutoDisplay(bool Value);
  TField* Field() const { return FDataLink->Field(); }
  TFieldDataLink* DataLink() const { return FDataLink.get(); }
  /// Loads the field's text into the memo.
  virtual void LoadMemo();
  void Change() override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(WideChar& Key) override;
  void DoExit() override;
  void DblClick() override;

private:
  void DataChange();
  void EditingChange();
  void UpdateData();
  std::unique_ptr<TFieldDataLink> FDataLink;
  bool FAutoDisplay = true;
  bool FMemoLoaded = false;
  bool FLoading = false;
};

/// Edits a field of formatted text: the field holds the text as the rich edit saves it.
class TDBRichEdit : public TCustomRichEdit {
  QW_CLASS(TDBRichEdit, TCustomRichEdit)
public:
  explicit TDBRichEdit(TComponent* AOwner);
  ~TDBRichEdit() override;
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  AnsiString DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const AnsiString& Value) { FDataLink->SetFieldName(Value); }
  bool DBReadOnly() const { return FDataLink->ReadOnly(); }
  void SetDBReadOnly(bool Value);
  bool AutoDisplay() const { return FAutoDisplay; }
  void SetAutoDisplay(bool Value);
  TField* Field() const { return FDataLink->Field(); }
  TFieldDataLink* DataLink() const { return FDataLink.get(); }
  virtual void LoadMemo();
  void Change() override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(WideChar& Key) override;
  void DoExit() override;

private:
  void DataChange();
  void EditingChange();
  void UpdateData();
  std::unique_ptr<TFieldDataLink> FDataLink;
  bool FAutoDisplay = true;
  bool FMemoLoaded = false;
  bool FLoading = false;
};

/// Shows and edits a picture held in a blob field.
class TDBImage : public TCustomControl {
  QW_CLASS(TDBImage, TCustomControl)
public:
  explicit TDBImage(TComponent* AOwner);
  ~TDBImage() override;
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  AnsiString DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const AnsiString& Value) { FDataLink->SetFieldName(Value); }
  bool DBReadOnly() const { return FDataLink->ReadOnly(); }
  void SetDBReadOnly(bool Value);
  bool AutoDisplay() const { return FAutoDisplay; }
  void SetAutoDisplay(bool Value);
  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value);
  bool Center() const { return FCenter; }
  void SetCenter(bool Value);
  TField* Field() const { return FDataLink->Field(); }
  TFieldDataLink* DataLink() const { return FDataLink.get(); }
  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(TPicture* Value) { FPicture->Assign(Value); }
  /// Reads the picture from the field.
  void LoadPicture();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void Paint() override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void DoExit() override;
  void DblClick() override;

private:
  void DataChange();
  void UpdateData();
  void PictureChanged(TObject* Sender);
  std::unique_ptr<TFieldDataLink> FDataLink;
  std::unique_ptr<TPicture> FPicture;
  bool FAutoDisplay = true, FStretch = false, FCenter = true;
  bool FPictureLoaded = false, FLoading = false;
};

// ---- Lists and choices

/// Chooses its field's value from Items.
class TDBListBox : public TCustomListBox {
  QW_CLASS(TDBListBox, TCustomListBox)
public:
  explicit TDBListBox(TComponent* AOwner);
  ~TDBListBox() override;
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  AnsiString DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const AnsiString& Value) { FDataLink->SetFieldName(Value); }
  bool DBReadOnly() const { return FDataLink->ReadOnly(); }
  void SetDBReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }
  TField* Field() const { return FDataLink->Field(); }
  TFieldDataLink* DataLink() const { return FDataLink.get(); }
  void Click() override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(WideChar& Key) override;
  void DoExit() override;

private:
  void DataChange();
  void UpdateData();
  std::unique_ptr<TFieldDataLink> FDataLink;
};

/// Edits its field's text or chooses it from Items.
class TDBComboBox : public TCustomComboBox {
  QW_CLASS(TDBComboBox, TCustomComboBox)
public:
  explicit TDBComboBox(TComponent* AOwner);
  ~TDBComboBox() override;
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  AnsiString DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const AnsiString& Value) { FDataLink->SetFieldName(Value); }
  bool DBReadOnly() const { return FDataLink->ReadOnly(); }
  void SetDBReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }
  TField* Field() const { return FDataLink->Field(); }
  TFieldDataLink* DataLink() const { return FDataLink.get(); }
  void Change() override;
  void Select() override;
  void DropDown() override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(WideChar& Key) override;
  void DoExit() override;

private:
  void DataChange();
  void EditingChange();
  void UpdateData();
  void SetComboText(const AnsiString& Value);
  std::unique_ptr<TFieldDataLink> FDataLink;
  bool FSetting = false;
};

/// Checked when its field holds one of ValueChecked (a Boolean field: True); unchecked for one
/// of ValueUnchecked; grayed for another value or null. Both lists are semicolon-separated.
class TDBCheckBox : public TCustomCheckBox {
  QW_CLASS(TDBCheckBox, TCustomCheckBox)
public:
  explicit TDBCheckBox(TComponent* AOwner);
  ~TDBCheckBox() override;
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  AnsiString DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const AnsiString& Value) { FDataLink->SetFieldName(Value); }
  bool DBReadOnly() const { return FDataLink->ReadOnly(); }
  void SetDBReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }
  const AnsiString& ValueChecked() const { return FValueChecked; }
  void SetValueChecked(const AnsiString& Value);
  const AnsiString& ValueUnchecked() const { return FValueUnchecked; }
  void SetValueUnchecked(const AnsiString& Value);
  TField* Field() const { return FDataLink->Field(); }
  TFieldDataLink* DataLink() const { return FDataLink.get(); }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Toggle() override;
  void KeyPress(WideChar& Key) override;
  void DoExit() override;

private:
  TCheckBoxState FieldState() const;
  void DataChange();
  void UpdateData();
  std::unique_ptr<TFieldDataLink> FDataLink;
  AnsiString FValueChecked = "True", FValueUnchecked = "False";
};

/// Chooses its field's value with radio buttons: the button's entry of Values, or its caption
/// when Values has none.
class TDBRadioGroup : public TCustomRadioGroup {
  QW_CLASS(TDBRadioGroup, TCustomRadioGroup)
public:
  explicit TDBRadioGroup(TComponent* AOwner);
  ~TDBRadioGroup() override;
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  AnsiString DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const AnsiString& Value) { FDataLink->SetFieldName(Value); }
  bool DBReadOnly() const { return FDataLink->ReadOnly(); }
  void SetDBReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }
  TStrings* Values() const { return FValues.get(); }
  void SetValues(TStrings* Value) { FValues->Assign(Value); }
  const AnsiString& Value() const { return FValue; }
  void SetValue(const AnsiString& Value);
  TField* Field() const { return FDataLink->Field(); }
  TFieldDataLink* DataLink() const { return FDataLink.get(); }
  void Click() override;
  /// Runs OnChange after the value changed.
  virtual void Change();

  TNotifyEvent OnChange;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  bool CanModify() override;
  void DoExit() override;

private:
  AnsiString ButtonValue(Integer Index) const;
  void DataChange();
  void UpdateData();
  std::unique_ptr<TFieldDataLink> FDataLink;
  std::unique_ptr<TStringList> FValues;
  AnsiString FValue;
  bool FInSetValue = false;
};

// ---- The navigator

QW_ENUM(TNavigateBtn, nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh)
QW_SET(TButtonSet, TNavigateBtn)
QW_ENUM(TNavGlyph, ngEnabled, ngDisabled)
QW_ENUM(TNavButtonStyleItem, nsAllowTimer, nsFocusRect)
QW_SET(TNavButtonStyle, TNavButtonStyleItem)
QW_ENUM(TDropDownAlign, daLeft, daRight, daCenter)

QW_EVENT(ENavClick, void(TObject* Sender, TNavigateBtn Button),
         "procedure(Sender: TObject; Button: TNavigateBtn) of object");

/// How long a held navigator button waits before it repeats, and between repeats (ms); the
/// space between the button groups.
inline constexpr Word InitRepeatPause = 400;
inline constexpr Byte RepeatPause = 100;
inline constexpr Byte SpaceSize = 5;

/// One button of a navigator: draws its command's glyph; held down, Next and Prior repeat.
class TNavButton : public TSpeedButton {
  QW_CLASS(TNavButton, TSpeedButton)
public:
  explicit TNavButton(TComponent* AOwner);
  ~TNavButton() override;
  TNavigateBtn Index() const { return FIndex; }
  void SetIndex(TNavigateBtn Value) { FIndex = Value; }
  TNavButtonStyle NavStyle() const { return FNavStyle; }
  void SetNavStyle(TNavButtonStyle Value) { FNavStyle = Value; }
  void Paint() override;

protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
  void StopRepeat();
  TNavigateBtn FIndex = nbFirst;
  TNavButtonStyle FNavStyle;
  TTimer* FTimer = nullptr;
};

/// The navigator's link: it keeps the buttons' enabled states with the dataset.
class TNavDataLink : public TDataLink {
  QW_CLASS(TNavDataLink, TDataLink)
public:
  explicit TNavDataLink(TDBNavigator* ANav) : FNavigator(ANav) {}
  ~TNavDataLink() override;
  /// The navigator has been freed (a link a script made for it): the link's changes show nowhere
  /// from then on.
  void OwnerFreed() { FNavigator = nullptr; }

protected:
  void EditingChanged() override;
  void DataSetChanged() override;
  void ActiveChanged() override;

private:
  TDBNavigator* FNavigator;
};

/// A row of buttons that move through, edit, post, cancel and refresh the dataset of DataSource.
class TDBNavigator : public TCustomPanel {
  QW_CLASS(TDBNavigator, TCustomPanel)
public:
  explicit TDBNavigator(TComponent* AOwner);
  ~TDBNavigator() override;
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  TButtonSet VisibleButtons() const { return FVisibleButtons; }
  void SetVisibleButtons(TButtonSet Value);
  bool ConfirmDelete() const { return FConfirmDelete; }
  void SetConfirmDelete(bool Value) { FConfirmDelete = Value; }
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  TNavButton* Buttons(TNavigateBtn Index) const { return FButtons[size_t(Index)]; }
  /// Runs the command of button Index on the dataset (BeforeAction and OnClick around it).
  virtual void BtnClick(TNavigateBtn Index);
  /// Enables each button where its command makes sense now.
  void UpdateButtons();
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

  ENavClick BeforeAction, OnClick;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  friend class TNavButton;
  void ButtonClicked(TObject* Sender);
  void ArrangeButtons();
  std::unique_ptr<TNavDataLink> FDataLink;
  TNavButton* FButtons[10] = {};
  TButtonSet FVisibleButtons;
  bool FConfirmDelete = true, FFlat = false;
};

// ---- Lookup controls

/// What the lookup controls share: they edit the field DataField of DataSource with the value of
/// KeyField of a record of ListSource, and show that record's ListField.
class TDBLookupControl : public TCustomControl {
  QW_CLASS(TDBLookupControl, TCustomControl)
public:
  explicit TDBLookupControl(TComponent* AOwner);
  ~TDBLookupControl() override;
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  AnsiString DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const AnsiString& Value);
  TDataSource* ListSource() const { return FListLink->DataSource(); }
  void SetListSource(TDataSource* Value);
  const AnsiString& KeyField() const { return FKeyFieldName; }
  void SetKeyField(const AnsiString& Value);
  const AnsiString& ListField() const { return FListFieldName; }
  void SetListField(const AnsiString& Value);
  Integer ListFieldIndex() const { return FListFieldIndex; }
  void SetListFieldIndex(Integer Value) { FListFieldIndex = Value; }
  bool DBReadOnly() const { return FDataLink->ReadOnly(); }
  void SetDBReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }
  TField* Field() const { return FDataLink->Field(); }
  TFieldDataLink* DataLink() const { return FDataLink.get(); }
  TDataSet* ListDataSet() const { return FListLink->DataSet(); }
  /// The key of the chosen record (Null for none).
  const Variant& KeyValue() const { return FKeyValue; }
  void SetKeyValue(const Variant& Value);

  // The class library's protected interface.
  virtual bool CanModify();
  virtual Integer GetBorderSize();
  virtual Integer GetTextHeight();
  virtual void KeyValueChanged() {}
  virtual void ListLinkDataChanged() {}
  /// Makes the list's record with KeyValue the current one; false when there is none.
  virtual bool LocateKey();
  /// Finds the first list record whose list text starts with what was typed so far.
  virtual void ProcessSearchKey(WideChar Key);
  /// Sets the key (and the edited field, putting its dataset into edit mode).
  virtual void SelectKeyValue(const Variant& Value);
  virtual void UpdateDataFields();
  virtual void UpdateListFields();

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  /// The text of the list field in the list's current record.
  AnsiString ListText() const;
  TListSourceLink* ListLink() const { return FListLink.get(); }
  /// The list text of the record with KeyValue, found without moving the list's dataset.
  AnsiString KeyText() const;
  TField* FKeyField = nullptr;
  TField* FListField = nullptr;
  std::vector<TField*> FListFields;
  Variant FKeyValue;
  AnsiString FSearchText;
  bool FListActive = false;

private:
  void DataLinkRecordChanged();
  std::unique_ptr<TFieldDataLink> FDataLink;
  std::unique_ptr<TListSourceLink> FListLink;
  AnsiString FKeyFieldName, FListFieldName;
  Integer FListFieldIndex = 0;
};

/// The records of the list dataset, one line each; clicking one chooses its key.
class TDBLookupListBox : public TDBLookupControl {
  QW_CLASS(TDBLookupListBox, TDBLookupControl)
public:
  explicit TDBLookupListBox(TComponent* AOwner);
  ~TDBLookupListBox() override;
  Integer RowCount() const { return FRowCount; }
  void SetRowCount(Integer Value);
  /// The list text of the chosen record.
  AnsiString SelectedItem() const { return FSelectedItem; }
  void Paint() override;
  void KeyValueChanged() override;
  void ListLinkDataChanged() override;
  void UpdateListFields() override;

  void KeyDown(Word& Key, TShiftState Shift) override;

  TNotifyEvent OnClickItem;

protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void KeyPress(WideChar& Key) override;
  void Resize() override;
  /// Chooses the record of the list's line Row (0 the first shown).
  void SelectRow(Integer Row);
  virtual void RecordChosen() {}
  Integer FRowCount = 7;
  AnsiString FSelectedItem;
};

/// The drop-down list of a lookup combo box.
class TPopupDataList : public TDBLookupListBox {
  QW_CLASS(TPopupDataList, TDBLookupListBox)
public:
  explicit TPopupDataList(TComponent* AOwner);
  TDBLookupComboBox* Combo() const;

protected:
  void RecordChosen() override;
};

/// The chosen record's list text in a box with a button that drops the list of records down.
class TDBLookupComboBox : public TDBLookupControl {
  QW_CLASS(TDBLookupComboBox, TDBLookupControl)
public:
  explicit TDBLookupComboBox(TComponent* AOwner);
  ~TDBLookupComboBox() override;
  bool ListVisible() const { return FListVisible; }
  AnsiString Text() const { return FText; }
  Integer DropDownRows() const { return FDropDownRows; }
  void SetDropDownRows(Integer Value) { FDropDownRows = Value; }
  TDropDownAlign DropDownAlign() const { return FDropDownAlign; }
  void SetDropDownAlign(TDropDownAlign Value) { FDropDownAlign = Value; }
  Integer DropDownWidth() const { return FDropDownWidth; }
  void SetDropDownWidth(Integer Value) { FDropDownWidth = Value; }
  /// Closes the list; with Accept the list's current record becomes the choice.
  virtual void CloseUp(bool Accept);
  virtual void DropDown();
  void KeyValueChanged() override;
  void ListLinkDataChanged() override;
  void UpdateListFields() override;
  void Paint() override;
  TPopupDataList* DataList() const { return FDataList; }

  TNotifyEvent OnDropDown, OnCloseUp;

protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(WideChar& Key) override;
  void DoExit() override;

private:
  TPopupDataList* FDataList = nullptr;
  AnsiString FText;
  Integer FDropDownRows = 7, FDropDownWidth = 0;
  TDropDownAlign FDropDownAlign = daLeft;
  bool FListVisible = false;
};

/// A window control of a given class name, for the controls that paint through one.
class TPaintControl : public TObject {
  QW_CLASS(TPaintControl, TObject)
public:
  TPaintControl(TWinControl* AOwner, const AnsiString& ClassName);
  ~TPaintControl() override;
  /// The control has been freed (a paint control a script made for it), its window with the
  /// control's: a new window is refused from then on.
  void OwnerFreed() {
    FOwner.Release();
    FHandle = 0;
  }
  bool Ctl3DButton() const { return FCtl3DButton; }
  void SetCtl3DButton(bool Value);
  HWND Handle();
  void DestroyHandle();
  const AnsiString& ClassName() const { return FClassName; }

private:
  TOwnerRef<TWinControl> FOwner;
  AnsiString FClassName;
  HWND FHandle = 0;
  bool FCtl3DButton = false;
};

/// Whether a control may show Field with Alignment (a right-to-left form flips it).
bool OkToChangeFieldAlignment(TField* AField, TAlignment Alignment);
/// Whether AControl aligns the text of AField from the right in a right-to-left form.
bool DBUseRightToLeftAlignment(TControl* AControl, TField* AField);

/// Registers the data-aware controls' classes for form streams.
void Initialize_DBCtrls();

}  // namespace qw

// The editing protocol between the tree-list grid and the editors it opens in a cell, and the
// grid's own editors: a text edit, a drop-down and pick list, and an edit with a button.
//
// The grid opens an editor on a key, a click or ShowEditor: it makes it (CreateEditor), sets it
// read-only or not, loads the cell's text (SetEditingText, then SetModified(false)), places it on
// the cell and focuses it. Enter, leaving the cell or the focus going elsewhere posts: when the
// editor reports Modified, OnEditValidate may change or refuse the text, the node takes it and
// DoEdited runs. Escape cancels. While it is open, the editor reports every change of its text
// (Changed), and keys it does not want (WantsKey) go to the grid: Enter, Escape, Tab, and Up and
// Down, which post and move to the next row.
#pragma once

#include <vector>

#include "components/grid/TreeList.h"

namespace qw {

class TButton;

/// What the grid asks of a cell editor; an editor is a windowed control that also implements
/// this (its second base).
class TdxInplaceEdit {
public:
  virtual ~TdxInplaceEdit() = default;
  /// The editor's window.
  virtual TWinControl* Control() = 0;
  virtual WideString GetEditingText() = 0;
  virtual void SetEditingText(const WideString& Value) = 0;
  /// Whether the text changed since the grid loaded it.
  virtual bool GetModified() = 0;
  virtual void SetModified(bool Value) = 0;
  virtual void SetEditReadOnly(bool Value) = 0;
  virtual void SelectAllText() = 0;
  /// The list a drop-down or pick editor offers.
  virtual void SetPickList(const TStrings* /*Items*/, bool /*Sorted*/, bool /*CaseSensitive*/) {}
  /// How a text editor treats what is typed.
  virtual void SetTextOptions(TEditCharCase /*CharCase*/, Integer /*MaxLength*/, bool /*OEMConvert*/) {}
  /// Whether the editor handles Key itself instead of the grid.
  virtual bool WantsKey(Word /*Key*/, TShiftState /*Shift*/) { return false; }
  /// Draws a cell that is not being edited, as this editor shows text; false leaves it to the grid.
  virtual bool DrawViewData(const TdxViewData& /*Data*/) { return false; }
  /// The first character typed on a closed cell, handed to the opened editor.
  virtual void StartWithChar(WideChar Key);

  /// The grid the editor works for (set by the grid when it opens it).
  TdxTreeList* EditGrid() const { return FGrid; }
  void SetEditGrid(TdxTreeList* Value) { FGrid = Value; }
  /// The kind the editor was made for.
  TdxEditKind EditKind() const { return FKind; }
  void SetEditKind(TdxEditKind Value) { FKind = Value; }

protected:
  /// Tells the grid the text changed (its OnEditChange).
  void Changed();
  /// Tells the grid the editor's button was clicked (its OnEditButtonClick).
  void ButtonClicked();

private:
  TdxTreeList* FGrid = nullptr;
  TdxEditKind FKind = ekText;
};

/// The grid's own text editor, on the class library's edit.
class TdxInplaceTextEdit : public TCustomEdit, public TdxInplaceEdit {
  QW_CLASS(TdxInplaceTextEdit, TCustomEdit)
public:
  explicit TdxInplaceTextEdit(TComponent* AOwner);
  TWinControl* Control() override { return this; }
  WideString GetEditingText() override;
  void SetEditingText(const WideString& Value) override;
  bool GetModified() override;
  void SetModified(bool Value) override;
  void SetEditReadOnly(bool Value) override { SetReadOnly(Value); }
  void SelectAllText() override { SelectAll(); }
  void SetTextOptions(TEditCharCase ACharCase, Integer AMaxLength, bool AOEMConvert) override;

protected:
  void Change() override;
};

/// The grid's own drop-down and pick editor, on the class library's combo box.
class TdxInplacePickEdit : public TCustomComboBox, public TdxInplaceEdit {
  QW_CLASS(TdxInplacePickEdit, TCustomComboBox)
public:
  explicit TdxInplacePickEdit(TComponent* AOwner);
  TWinControl* Control() override { return this; }
  WideString GetEditingText() override;
  void SetEditingText(const WideString& Value) override;
  bool GetModified() override;
  void SetModified(bool Value) override { FLoaded = Value ? WideString(u"\x1") : GetEditingText(); }
  void SetEditReadOnly(bool Value) override { SetEnabled(!Value); }
  void SelectAllText() override {}
  void SetPickList(const TStrings* AItems, bool ASorted, bool ACaseSensitive) override;
  bool WantsKey(Word Key, TShiftState Shift) override;

protected:
  void Change() override;
  void KeyDown(Word& Key, TShiftState Shift) override;

private:
  WideString FLoaded;
};

/// The grid's own editor with a button at its right edge.
class TdxInplaceButtonEdit : public TdxInplaceTextEdit {
  QW_CLASS(TdxInplaceButtonEdit, TdxInplaceTextEdit)
public:
  explicit TdxInplaceButtonEdit(TComponent* AOwner);
  TButton* Button() const { return FButton; }
  bool WantsKey(Word Key, TShiftState Shift) override;

protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void Resize() override;

private:
  void ButtonClick(TObject* Sender);
  TButton* FButton;
};

}  // namespace qw

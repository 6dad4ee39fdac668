// Ready-made edits: the history edit (a combo whose list is the most recent texts entered, kept in
// the settings store), the directory and file-name edits (a button that opens the folder picker or
// a file dialog; files dropped on them reach OnDropFiles) and the plain button edit.
#pragma once

#include <memory>

#include "controls/ButtonEdits.h"
#include "controls/Combo.h"
#include "ui/Dialogs.h"

namespace qw {

/// The base key of the histories (the module's settings key followed by "\Forms\", set at
/// start-up); scripts may read and change it.
extern AnsiString XPHistoryEditRegKey;
/// The most entries a history keeps: the oldest ones go.
inline constexpr Integer cXPHistoryMaxEntries = 50;

class TXPHistoryEdit : public TXPCustomComboBox {
  QW_CLASS(TXPHistoryEdit, TXPCustomComboBox)
public:
  explicit TXPHistoryEdit(TComponent* AOwner);
  ~TXPHistoryEdit() override;

  const AnsiString& RegKey() const { return FRegKey; }
  void SetRegKey(const AnsiString& Value) { FRegKey = Value; }
  /// Kept for form files; it changes nothing.
  bool AddToHistoryOnExit() const { return FAddToHistoryOnExit; }
  void SetAddToHistoryOnExit(bool Value) { FAddToHistoryOnExit = Value; }
  TNotifyEvent OnEnterHit;

  /// Puts the text at the top of the history (once; an empty text is not kept).
  virtual void HistoryChanged();
  virtual void SaveHistory();
  virtual void LoadHistory();
  void EmptyHistory() { Items()->Clear(); }
  /// The settings key and value name of the history, and those of the older place it is read from.
  void HistoryKey(AnsiString& Key, AnsiString& Value);
  void OlderHistoryKey(AnsiString& Key, AnsiString& Value);

  void Loaded() override;
  void KeyPress(WideChar& Key) override;

protected:
  void CreateHandle() override;
  void DestroyWnd() override;
  void CMWantSpecialKey(TMessage& Message);
  void WMDestroy(TMessage& Message);

private:
  void EditWndProc(TMessage& Message);
  void TrimHistory();
  AnsiString OwnerClassName();

  AnsiString FRegKey, FOwnerClassName;
  bool FAddToHistoryOnExit = true;
  TWndMethod FEditWndProc;
};

/// What the directory and file-name edits share: accepting dropped files.
class TXPDropFilesEdit : public TXPCustomButtonEdit {
  QW_CLASS(TXPDropFilesEdit, TXPCustomButtonEdit)
public:
  explicit TXPDropFilesEdit(TComponent* AOwner);
  ~TXPDropFilesEdit() override;

  bool AcceptFiles() const { return FAcceptFiles; }
  void SetAcceptFiles(bool Value);
  /// The names of the files of the drop being reported (empty outside OnDropFiles).
  TStrings* DroppedFiles() const { return FDroppedFiles.get(); }
  TNotifyEvent OnDropFiles;

protected:
  void CreateHandle() override;
  void DestroyWindowHandle() override;
  void WMDropFiles(TMessage& Message);

private:
  bool FAcceptFiles = false;
  std::unique_ptr<TStringList> FDroppedFiles;
};

class TXPDirectoryEdit : public TXPDropFilesEdit {
  QW_CLASS(TXPDirectoryEdit, TXPDropFilesEdit)
public:
  explicit TXPDirectoryEdit(TComponent* AOwner) : TXPDropFilesEdit(AOwner) {}

  const AnsiString& DialogText() const { return FDialogText; }
  void SetDialogText(const AnsiString& Value) { FDialogText = Value; }
  const AnsiString& InitialDir() const { return FInitialDir; }
  void SetInitialDir(const AnsiString& Value) { FInitialDir = Value; }
  /// A chosen folder is added to the text after a ";".
  bool MultipleDirs() const { return FMultipleDirs; }
  void SetMultipleDirs(bool Value) { FMultipleDirs = Value; }

  /// Opens the folder picker on the last folder of the text.
  void ButtonClick() override;
  TBitmap* GetGlyph(TXPEditButton*) override { return GetDirectoryGlyph(); }

private:
  AnsiString FDialogText, FInitialDir;
  bool FMultipleDirs = false;
};

class TXPFileNameEdit : public TXPDropFilesEdit {
  QW_CLASS(TXPFileNameEdit, TXPDropFilesEdit)
public:
  explicit TXPFileNameEdit(TComponent* AOwner) : TXPDropFilesEdit(AOwner) {}

  /// Which dialog the first click makes (later changes do not swap it).
  bool UseSaveDialog() const { return FUseSaveDialog; }
  void SetUseSaveDialog(bool Value) { FUseSaveDialog = Value; }
  const AnsiString& DefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const AnsiString& Value) { FDefaultExt = Value; }
  const AnsiString& Filter() const { return FFilter; }
  void SetFilter(const AnsiString& Value) { FFilter = Value; }
  Integer FilterIndex() const { return FFilterIndex; }
  void SetFilterIndex(Integer Value) { FFilterIndex = Value; }
  const AnsiString& InitialDir() const { return FInitialDir; }
  void SetInitialDir(const AnsiString& Value) { FInitialDir = Value; }
  TOpenOptions Options() const { return FOptions; }
  void SetOptions(TOpenOptions Value) { FOptions = Value; }
  const AnsiString& Title() const { return FTitle; }
  void SetTitle(const AnsiString& Value) { FTitle = Value; }
  TOpenDialog* Dialog() const { return FDialog; }

  /// Opens the file dialog on the text's folder and name.
  void ButtonClick() override;
  TBitmap* GetGlyph(TXPEditButton*) override { return GetFileNameGlyph(); }

private:
  TOpenDialog* FDialog = nullptr;
  bool FUseSaveDialog = false;
  AnsiString FDefaultExt, FFilter;
  Integer FFilterIndex = 0;
  AnsiString FInitialDir;
  TOpenOptions FOptions{ofHideReadOnly, ofPathMustExist, ofFileMustExist, ofEnableSizing};
  AnsiString FTitle;
};

/// The published button edit with the ellipsis glyph.
class TXPButtonEdit : public TXPCustomButtonEdit {
  QW_CLASS(TXPButtonEdit, TXPCustomButtonEdit)
public:
  explicit TXPButtonEdit(TComponent* AOwner) : TXPCustomButtonEdit(AOwner) {}
  TBitmap* GetGlyph(TXPEditButton*) override { return GetEllipsisGlyph(); }
};

}  // namespace qw

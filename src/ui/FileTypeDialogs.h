// The newer open and save dialogs: the file types are a collection of (name, masks) items, the
// places a user goes back to are favourite links, and the choice is checked by events. They run
// through the same dialog service and forms as TOpenDialog and TSaveDialog.
#pragma once

#include "base/Collection.h"
#include "base/Com.h"
#include "base/Enumerators.h"
#include "ui/Dialogs.h"

namespace qw {

/// One entry of a dialog's file types: "Text files" with "*.txt;*.log".
class TFileTypeItem : public TCollectionItem {
  QW_CLASS(TFileTypeItem, TCollectionItem)
public:
  explicit TFileTypeItem(TCollection* Collection) : TCollectionItem(Collection) {}
  void Assign(TPersistent* Source) override;
  void SetDisplayName(const AnsiString& Value) override;
  const AnsiString& FileMask() const { return FFileMask; }
  void SetFileMask(const AnsiString& Value);
  /// The name and masks as the platform's dialog reads them.
  AnsiString DisplayNameWStr() const { return FDisplayName; }
  AnsiString FileMaskWStr() const { return FFileMask; }

protected:
  AnsiString GetDisplayName() override { return FDisplayName; }

private:
  AnsiString FDisplayName;
  AnsiString FFileMask;
};

class TFileTypeItems : public TOwnedCollection {
  QW_CLASS(TFileTypeItems, TOwnedCollection)
public:
  explicit TFileTypeItems(TPersistent* AOwner) : TOwnedCollection(AOwner, TFileTypeItem::StaticClass()) {}
  TFileTypeItem* Add() { return static_cast<TFileTypeItem*>(TCollection::Add()); }
  TFileTypeItem* Items(Integer Index) const { return static_cast<TFileTypeItem*>(TCollection::Items(Index)); }
  /// The types as an open dialog's filter: "Text files|*.txt|All files|*.*".
  AnsiString Filter() const;
};

/// A place the dialog offers besides the folders: a folder's path.
class TFavoriteLinkItem : public TCollectionItem {
  QW_CLASS(TFavoriteLinkItem, TCollectionItem)
public:
  explicit TFavoriteLinkItem(TCollection* Collection) : TCollectionItem(Collection) {}
  void Assign(TPersistent* Source) override;
  const AnsiString& Location() const { return FLocation; }
  void SetLocation(const AnsiString& Value);

protected:
  AnsiString GetDisplayName() override;

private:
  AnsiString FLocation;
};

class TFavoriteLinkItemsEnumerator;

class TFavoriteLinkItems : public TOwnedCollection {
  QW_CLASS(TFavoriteLinkItems, TOwnedCollection)
public:
  explicit TFavoriteLinkItems(TPersistent* AOwner)
      : TOwnedCollection(AOwner, TFavoriteLinkItem::StaticClass()) {}
  TFavoriteLinkItem* Add() { return static_cast<TFavoriteLinkItem*>(TCollection::Add()); }
  TFavoriteLinkItem* Items(Integer Index) const { return static_cast<TFavoriteLinkItem*>(TCollection::Items(Index)); }
  void SetItems(Integer Index, TFavoriteLinkItem* Value) { TCollection::SetItems(Index, Value); }
};

class TFavoriteLinkItemsEnumerator : public detail::TEnumeration {
  QW_CLASS(TFavoriteLinkItemsEnumerator, TObject)
public:
  explicit TFavoriteLinkItemsEnumerator(TFavoriteLinkItems* ACollection) : FItems(ACollection) {}
  TFavoriteLinkItem* GetCurrent() const { return FItems->Items(FIndex); }
  bool MoveNext() { return FItems && Step(FItems->Count()); }

private:
  TFavoriteLinkItems* FItems;
};

QW_ENUM(TFileDialogOption, fdoOverWritePrompt, fdoStrictFileTypes, fdoNoChangeDir, fdoPickFolders, fdoForceFileSystem,
        fdoAllNonStorageItems, fdoNoValidate, fdoAllowMultiSelect, fdoPathMustExist, fdoFileMustExist,
        fdoCreatePrompt, fdoShareAware, fdoNoReadOnlyReturn, fdoNoTestFileCreate, fdoHideMRUPlaces,
        fdoHidePinnedPlaces, fdoNoDereferenceLinks, fdoDontAddToRecent, fdoForceShowHidden, fdoDefaultNoMiniMode,
        fdoForcePreviewPaneOn)
QW_SET(TFileDialogOptions, TFileDialogOption)
QW_ENUM(TFileDialogOverwriteResponse, forDefault, forAccept, forRefuse)
QW_ENUM(TFileDialogShareViolationResponse, fsrDefault, fsrAccept, fsrRefuse)

QW_EVENT(TFileDialogCloseEvent, void(TObject* Sender, bool& CanClose),
         "procedure(Sender: TObject; var CanClose: Boolean) of object");
QW_EVENT(TFileDialogFolderChangingEvent, void(TObject* Sender, bool& CanChange),
         "procedure(Sender: TObject; var CanChange: Boolean) of object");

/// A file or folder a file dialog names: its full path.
struct IShellItem : IInterface {
  static constexpr GUID IID{"{6E4B2F31-8A0C-4D57-9B1E-2C7A5D90F3B4}"};
  virtual AnsiString Path() = 0;
};

/// The files or folders a file dialog names, in order.
struct IShellItemArray : IInterface {
  static constexpr GUID IID{"{A1C95E07-3F6D-4B28-8E41-7D0B2A6C94E5}"};
  virtual Integer Count() = 0;
  virtual ComPtr<IShellItem> Item(Integer Index) = 0;
};

/// The dialog a file dialog shows while it runs: an open or a save dialog of our own.
struct IFileDialog : IInterface {
  static constexpr GUID IID{"{3D8F6A12-B5E4-4C90-A7D3-91E0F2B6C58A}"};
  virtual TOpenDialog* Shown() = 0;
};

/// A file or folder by its path, and the names a dialog chose as items.
ComPtr<IShellItem> ShellItemOf(const AnsiString& Path);
ComPtr<IShellItemArray> ShellItemsOf(TStrings* Paths);

/// The common part of the newer open and save dialogs.
class TCustomFileDialog : public TComponent {
  QW_CLASS(TCustomFileDialog, TComponent)
public:
  explicit TCustomFileDialog(TComponent* AOwner);
  ~TCustomFileDialog() override;
  /// Shows the dialog; true when the user chose a file (or folder) the events accepted.
  virtual bool Execute();

  const AnsiString& ClientGuid() const { return FClientGuid; }
  void SetClientGuid(const AnsiString& Value) { FClientGuid = Value; }
  const AnsiString& DefaultExtension() const { return FDefaultExtension; }
  void SetDefaultExtension(const AnsiString& Value) { FDefaultExtension = Value; }
  const AnsiString& DefaultFolder() const { return FDefaultFolder; }
  void SetDefaultFolder(const AnsiString& Value) { FDefaultFolder = Value; }
  TFavoriteLinkItems* FavoriteLinks() const { return FFavoriteLinks.get(); }
  void SetFavoriteLinks(TFavoriteLinkItems* Value) { FFavoriteLinks->Assign(Value); }
  const AnsiString& FileName() const { return FFileName; }
  void SetFileName(const AnsiString& Value) { FFileName = Value; }
  const AnsiString& FileNameLabel() const { return FFileNameLabel; }
  void SetFileNameLabel(const AnsiString& Value) { FFileNameLabel = Value; }
  /// The names chosen (several with fdoAllowMultiSelect).
  TStrings* Files() const { return FFiles.get(); }
  TFileTypeItems* FileTypes() const { return FFileTypes.get(); }
  void SetFileTypes(TFileTypeItems* Value) { FFileTypes->Assign(Value); }
  /// The type chosen, from 1.
  Cardinal FileTypeIndex() const { return FFileTypeIndex; }
  void SetFileTypeIndex(Cardinal Value) { FFileTypeIndex = Value; }
  /// The dialog's window while it is shown (none: it is one of our forms).
  HWND Handle() const { return 0; }
  const AnsiString& OkButtonLabel() const { return FOkButtonLabel; }
  void SetOkButtonLabel(const AnsiString& Value) { FOkButtonLabel = Value; }
  TFileDialogOptions Options() const { return FOptions; }
  void SetOptions(TFileDialogOptions Value) { FOptions = Value; }
  const AnsiString& Title() const { return FTitle; }
  void SetTitle(const AnsiString& Value) { FTitle = Value; }
  /// The dialog shown while Execute runs (nil otherwise).
  IFileDialog* Dialog() const { return FDialog.Get(); }
  /// The item and the items chosen when the dialog last closed with a choice (nil before).
  IShellItem* ShellItem() const { return FShellItem.Get(); }
  IShellItemArray* ShellItems() const { return FShellItems.Get(); }

  TNotifyEvent OnExecute;
  TFileDialogCloseEvent OnFileOkClick;
  TNotifyEvent OnFolderChange;
  TFileDialogFolderChangingEvent OnFolderChanging;
  TNotifyEvent OnSelectionChange;
  TNotifyEvent OnTypeChange;

  virtual void DoOnExecute() { OnExecute(this); }
  virtual bool DoOnFileOkClick();
  virtual void DoOnFolderChange() { OnFolderChange(this); }
  virtual bool DoOnFolderChanging();
  virtual void DoOnSelectionChange() { OnSelectionChange(this); }
  virtual void DoOnTypeChange() { OnTypeChange(this); }
  /// Makes the dialog Execute shows: an open dialog, or a save dialog for the save dialogs.
  virtual ComPtr<IFileDialog> CreateFileDialog();
  /// Takes the names and the type from the dialog that ran; 0 (S_OK).
  virtual HRESULT GetResults();
  /// Files becomes the names of Items; E_INVALIDARG without items.
  HRESULT GetFileNames(IShellItemArray* Items);
  /// ItemName becomes the item's path; E_INVALIDARG without an item.
  HRESULT GetItemName(IShellItem* Item, AnsiString& ItemName);
  /// S_OK when OnFolderChanging lets the dialog go to the folder, S_FALSE when it does not.
  HRESULT FolderChanging(IShellItem* psiFolder);
  /// Replacing a file, or opening one another program holds: the dialog answers as the platform
  /// does by default (E_NOTIMPL, Response left as it is).
  HRESULT Overwrite(IShellItem* psiFile, Cardinal& Response);
  HRESULT ShareViolation(IShellItem* psiFile, Cardinal& Response);
  HRESULT FileOkClick() { return DoOnFileOkClick() ? 0 : 1; }
  HRESULT FolderChange() {
    DoOnFolderChange();
    return 0;
  }
  HRESULT SelectionChange() {
    DoOnSelectionChange();
    return 0;
  }
  HRESULT TypeChange() {
    DoOnTypeChange();
    return 0;
  }

protected:
  /// True for the save dialogs.
  virtual bool IsSave() const { return false; }

private:
  AnsiString FClientGuid, FDefaultExtension, FDefaultFolder, FFileName, FFileNameLabel, FOkButtonLabel, FTitle;
  std::unique_ptr<TFavoriteLinkItems> FFavoriteLinks;
  std::unique_ptr<TFileTypeItems> FFileTypes;
  std::unique_ptr<TStringList> FFiles;
  Cardinal FFileTypeIndex = 1;
  TFileDialogOptions FOptions;
  /// The dialog that ran last, read by GetResults.
  TOpenDialog* FRunning = nullptr;
  ComPtr<IFileDialog> FDialog;
  ComPtr<IShellItem> FShellItem;
  ComPtr<IShellItemArray> FShellItems;
};

class TCustomFileOpenDialog : public TCustomFileDialog {
  QW_CLASS(TCustomFileOpenDialog, TCustomFileDialog)
public:
  explicit TCustomFileOpenDialog(TComponent* AOwner);
};

class TFileOpenDialog : public TCustomFileOpenDialog {
  QW_CLASS(TFileOpenDialog, TCustomFileOpenDialog)
public:
  explicit TFileOpenDialog(TComponent* AOwner) : TCustomFileOpenDialog(AOwner) {}
};

class TCustomFileSaveDialog : public TCustomFileDialog {
  QW_CLASS(TCustomFileSaveDialog, TCustomFileDialog)
public:
  explicit TCustomFileSaveDialog(TComponent* AOwner) : TCustomFileDialog(AOwner) {}

protected:
  bool IsSave() const override { return true; }
};

class TFileSaveDialog : public TCustomFileSaveDialog {
  QW_CLASS(TFileSaveDialog, TCustomFileSaveDialog)
public:
  explicit TFileSaveDialog(TComponent* AOwner) : TCustomFileSaveDialog(AOwner) {}
};

}  // namespace qw

/*
 * Shows the newer open and save dialogs by driving a classic TOpenDialog or TSaveDialog. Execute
 * copies the component's settings into a freshly made classic dialog, forwards its events to the
 * component's own, and reads the choice back through GetResults. FDialog owns the classic dialog
 * and FRunning merely points at it, so both are cleared together when Execute leaves. Chosen paths
 * are also kept as shell items, which here are plain holders of a path. Picking a folder takes a
 * separate route through SelectDirectory.
 */
#include "ui/FileTypeDialogs.h"

#include "base/Published.h"
#include "base/StringList.h"
#include "base/Strings.h"

namespace qw {

QW_PUBLISHED(TFileTypeItem, "Dialogs",
             Property("DisplayName", &TFileTypeItem::DisplayName, &TFileTypeItem::SetDisplayName),
             Property("FileMask", &TFileTypeItem::FileMask, &TFileTypeItem::SetFileMask))
QW_CLASS_IMPL(TFileTypeItems, "Dialogs")
QW_PUBLISHED(TFavoriteLinkItem, "Dialogs",
             Property("Location", &TFavoriteLinkItem::Location, &TFavoriteLinkItem::SetLocation))
QW_CLASS_IMPL(TFavoriteLinkItems, "Dialogs")
QW_CLASS_IMPL(TFavoriteLinkItemsEnumerator, "Dialogs")
QW_PUBLISHED(
    TCustomFileDialog, "Dialogs",
    Property("ClientGuid", &TCustomFileDialog::ClientGuid, &TCustomFileDialog::SetClientGuid),
    Property("DefaultExtension", &TCustomFileDialog::DefaultExtension, &TCustomFileDialog::SetDefaultExtension),
    Property("DefaultFolder", &TCustomFileDialog::DefaultFolder, &TCustomFileDialog::SetDefaultFolder),
    Property("FavoriteLinks", &TCustomFileDialog::FavoriteLinks, &TCustomFileDialog::SetFavoriteLinks),
    Property("FileName", &TCustomFileDialog::FileName, &TCustomFileDialog::SetFileName),
    Property("FileNameLabel", &TCustomFileDialog::FileNameLabel, &TCustomFileDialog::SetFileNameLabel),
    Property("FileTypes", &TCustomFileDialog::FileTypes, &TCustomFileDialog::SetFileTypes),
    Property("FileTypeIndex", &TCustomFileDialog::FileTypeIndex, &TCustomFileDialog::SetFileTypeIndex).Default(1),
    Property("OkButtonLabel", &TCustomFileDialog::OkButtonLabel, &TCustomFileDialog::SetOkButtonLabel),
    Property("Options", &TCustomFileDialog::Options, &TCustomFileDialog::SetOptions)
        .Default(TFileDialogOptions{}),
    Property("Title", &TCustomFileDialog::Title, &TCustomFileDialog::SetTitle),
    Event("OnExecute", &TCustomFileDialog::OnExecute), Event("OnFileOkClick", &TCustomFileDialog::OnFileOkClick),
    Event("OnFolderChange", &TCustomFileDialog::OnFolderChange),
    Event("OnFolderChanging", &TCustomFileDialog::OnFolderChanging),
    Event("OnSelectionChange", &TCustomFileDialog::OnSelectionChange),
    Event("OnTypeChange", &TCustomFileDialog::OnTypeChange))
QW_CLASS_IMPL(TCustomFileOpenDialog, "Dialogs")
QW_CLASS_IMPL(TFileOpenDialog, "Dialogs")
QW_CLASS_IMPL(TCustomFileSaveDialog, "Dialogs")
QW_CLASS_IMPL(TFileSaveDialog, "Dialogs")

// ---- Items

void TFileTypeItem::Assign(TPersistent* Source) {
  // Writes both fields directly instead of through the setters, so the collection hears of one
  // change rather than two. A source of another class, or none, goes to the inherited Assign.
  if (auto* S = dynamic_cast<TFileTypeItem*>(Source)) {
    FDisplayName = S->FDisplayName;
    FFileMask = S->FFileMask;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(Source);
}

void TFileTypeItem::SetDisplayName(const AnsiString& Value) {
  FDisplayName = Value;
  Changed(false);
}

void TFileTypeItem::SetFileMask(const AnsiString& Value) {
  FFileMask = Value;
  Changed(false);
}

AnsiString TFileTypeItems::Filter() const {
  AnsiString Result;
  for (Integer I = 0; I < Count(); ++I) {
    // The bar goes before each item but the first, so the filter has no trailing separator, and an
    // empty collection gives an empty string.
    if (I) Result += '|';
    Result += Items(I)->DisplayNameWStr() + '|' + Items(I)->FileMaskWStr();
  }
  return Result;
}

void TFavoriteLinkItem::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TFavoriteLinkItem*>(Source)) {
    // Goes through the setter, which already reports the change, so no further Changed call is
    // needed here.
    SetLocation(S->FLocation);
    return;
  }
  TCollectionItem::Assign(Source);
}

void TFavoriteLinkItem::SetLocation(const AnsiString& Value) {
  FLocation = Value;
  Changed(false);
}

AnsiString TFavoriteLinkItem::GetDisplayName() {
  // A link without a path still needs something to show in a list, so the inherited name stands in
  // for it.
  return FLocation.empty() ? TCollectionItem::GetDisplayName() : FLocation;
}

// ---- The dialog

namespace {

/// The open-dialog options that say the same as the newer dialog's.
constexpr std::pair<TFileDialogOption, TOpenOption> cSameOptions[] = {
    {fdoOverWritePrompt, ofOverwritePrompt},   {fdoNoChangeDir, ofNoChangeDir},
    {fdoNoValidate, ofNoValidate},             {fdoAllowMultiSelect, ofAllowMultiSelect},
    {fdoPathMustExist, ofPathMustExist},       {fdoFileMustExist, ofFileMustExist},
    {fdoCreatePrompt, ofCreatePrompt},         {fdoShareAware, ofShareAware},
    {fdoNoReadOnlyReturn, ofNoReadOnlyReturn}, {fdoNoTestFileCreate, ofNoTestFileCreate},
    {fdoNoDereferenceLinks, ofNoDereferenceLinks}, {fdoDontAddToRecent, ofDontAddToRecent},
    {fdoForceShowHidden, ofForceShowHidden},
};

}  // namespace

// Both collections and the file list live as long as the dialog. SetFavoriteLinks and SetFileTypes
// copy into them rather than replace them, so pointers handed out by the getters stay valid.
TCustomFileDialog::TCustomFileDialog(TComponent* AOwner)
    : TComponent(AOwner),
      FFavoriteLinks(std::make_unique<TFavoriteLinkItems>(this)),
      FFileTypes(std::make_unique<TFileTypeItems>(this)),
      FFiles(std::make_unique<TStringList>()) {}

TCustomFileDialog::~TCustomFileDialog() = default;

TCustomFileOpenDialog::TCustomFileOpenDialog(TComponent* AOwner) : TCustomFileDialog(AOwner) {
  // Only the open dialogs begin with these two checks; the save dialogs keep the empty set, since
  // a name to save under need not exist yet.
  SetOptions(TFileDialogOptions{fdoPathMustExist, fdoFileMustExist});
}

bool TCustomFileDialog::DoOnFileOkClick() {
  // Starts as true, so a handler that leaves CanClose alone accepts the choice; setting it to
  // false keeps the dialog open.
  bool CanClose = true;
  OnFileOkClick(this, CanClose);
  return CanClose;
}

bool TCustomFileDialog::DoOnFolderChanging() {
  // Permission is the default here too; FolderChanging turns a refusal into S_FALSE.
  bool CanChange = true;
  OnFolderChanging(this, CanChange);
  return CanChange;
}

namespace {

class TShellItem : public TInterfacedObject, public IShellItem {
  QW_INTERFACES(TInterfacedObject, IShellItem)
public:
  explicit TShellItem(const AnsiString& Path) : FPath(Path) {}
  AnsiString Path() override { return FPath; }

private:
  AnsiString FPath;
};

class TShellItemArray : public TInterfacedObject, public IShellItemArray {
  QW_INTERFACES(TInterfacedObject, IShellItemArray)
public:
  // Takes a snapshot: each path is copied into its own item, so later changes to Paths do not
  // reach the array. Paths must not be null.
  explicit TShellItemArray(TStrings* Paths) {
    for (Integer I = 0; I < Paths->Count(); ++I) FItems.push_back(ShellItemOf(Paths->Strings(I)));
  }
  Integer Count() override { return Integer(FItems.size()); }
  ComPtr<IShellItem> Item(Integer Index) override {
    // An index outside the list gives a null item instead of failing: with two files, 0 and 1 are
    // valid, while -1 and 2 return null.
    return Index >= 0 && Index < Count() ? FItems[size_t(Index)] : nullptr;
  }

private:
  std::vector<ComPtr<IShellItem>> FItems;
};

/// The dialog a file dialog shows: it owns the open or save dialog.
class TShownFileDialog : public TInterfacedObject, public IFileDialog {
  QW_INTERFACES(TInterfacedObject, IFileDialog)
public:
  // Takes ownership of Dialog, which is deleted along with this wrapper. Shown lends the pointer
  // out, so callers must not delete it or keep it longer than the wrapper.
  explicit TShownFileDialog(TOpenDialog* Dialog) : FDialog(Dialog) {}
  TOpenDialog* Shown() override { return FDialog.get(); }

private:
  std::unique_ptr<TOpenDialog> FDialog;
};

}  // namespace

ComPtr<IShellItem> ShellItemOf(const AnsiString& Path) { return ComPtr<IShellItem>(new TShellItem(Path)); }

ComPtr<IShellItemArray> ShellItemsOf(TStrings* Paths) { return ComPtr<IShellItemArray>(new TShellItemArray(Paths)); }

ComPtr<IFileDialog> TCustomFileDialog::CreateFileDialog() {
  // The classic dialogs are made without an owner component because the wrapper's unique_ptr
  // deletes them; an owner would be a second party freeing the same object.
  return ComPtr<IFileDialog>(new TShownFileDialog(IsSave() ? new TSaveDialog(nullptr) : new TOpenDialog(nullptr)));
}

HRESULT TCustomFileDialog::GetResults() {
  // Outside a run there is nothing to read, so the earlier results stay as they are and the call
  // still succeeds.
  if (!FRunning) return 0;
  FFiles->Assign(FRunning->Files());
  FFileName = FRunning->FileName();
  // Types count from 1, so the index is raised to at least 1 before the cast to unsigned: 0
  // becomes 1 and 3 stays 3.
  FFileTypeIndex = Cardinal(std::max<Integer>(FRunning->FilterIndex(), 1));
  FShellItem = ShellItemOf(FFileName);
  // Built from FFiles, so it has to follow the Assign above or it would hold the previous choice.
  FShellItems = ShellItemsOf(FFiles.get());
  return 0;
}

HRESULT TCustomFileDialog::GetFileNames(IShellItemArray* Items) {
  // Checked before the list is cleared, so a call without items leaves Files untouched.
  if (!Items) return E_INVALIDARG;
  FFiles->Clear();
  for (Integer I = 0; I < Items->Count(); ++I) {
    AnsiString Name;
    // Null items are skipped, so Files can end up shorter than Items.
    if (GetItemName(Items->Item(I).Get(), Name) == 0) FFiles->Add(Name);
  }
  return 0;
}

HRESULT TCustomFileDialog::GetItemName(IShellItem* Item, AnsiString& ItemName) {
  if (!Item) return E_INVALIDARG;
  ItemName = Item->Path();
  return 0;
}

HRESULT TCustomFileDialog::FolderChanging(IShellItem*) { return DoOnFolderChanging() ? 0 : S_FALSE; }

HRESULT TCustomFileDialog::Overwrite(IShellItem*, Cardinal&) { return E_NOTIMPL; }

HRESULT TCustomFileDialog::ShareViolation(IShellItem*, Cardinal&) { return E_NOTIMPL; }

bool TCustomFileDialog::Execute() {
  // Made before OnExecute fires, so a handler can already reach it through Dialog.
  FDialog = CreateFileDialog();
  // Runs on every way out, early returns included. FRunning is cleared first because it points
  // into the dialog that FDialog may free.
  TScopeExit Done([this] {
    FRunning = nullptr;
    FDialog = nullptr;
  });
  // Comes before any setting is read, so a handler can still change the title, the file types or
  // even fdoPickFolders for this run.
  DoOnExecute();
  if (FOptions.Contains(fdoPickFolders)) {
    // The browser starts at the current name, or at the default folder when there is none.
    // Cancelling returns before any result field is written.
    AnsiString Folder = !FFileName.empty() ? FFileName : FDefaultFolder;
    if (!SelectDirectory(FTitle.empty() ? AnsiString("Select Folder") : FTitle, "", Folder)) return false;
    FFileName = Folder;
    FFiles->Clear();
    FFiles->Add(Folder);
    FShellItem = ShellItemOf(FFileName);
    FShellItems = ShellItemsOf(FFiles.get());
    return true;
  }
  // CreateFileDialog is virtual, so an override may supply no dialog; Execute then reports that
  // nothing was chosen.
  TOpenDialog* Dialog = FDialog ? FDialog->Shown() : nullptr;
  if (!Dialog) return false;
  Dialog->SetTitle(FTitle);
  Dialog->SetFileName(FFileName);
  Dialog->SetInitialDir(FDefaultFolder);
  Dialog->SetDefaultExt(FDefaultExtension);
  Dialog->SetFilter(FFileTypes->Filter());
  Dialog->SetFilterIndex(Integer(FFileTypeIndex));
  // Sizing is always on. Options without a pair in cSameOptions are not passed to the classic
  // dialog.
  TOpenOptions Options{ofEnableSizing};
  for (auto [Mine, Theirs] : cSameOptions)
    if (FOptions.Contains(Mine)) Options.Include(Theirs);
  Dialog->SetOptions(Options);
  // The results are read before OnFileOkClick is asked, so its handler sees the new FileName and
  // Files while the dialog is still open.
  Dialog->OnCanClose = [this](TObject* Sender, bool& CanClose) {
    FRunning = static_cast<TOpenDialog*>(Sender);
    GetResults();
    CanClose = DoOnFileOkClick();
  };
  Dialog->OnSelectionChange = [this](TObject*) { DoOnSelectionChange(); };
  Dialog->OnTypeChange = [this](TObject*) { DoOnTypeChange(); };
  Dialog->OnFolderChange = [this](TObject*) { DoOnFolderChange(); };
  // Set before the dialog runs, so GetResults also works when called from a selection, type or
  // folder handler.
  FRunning = Dialog;
  if (!Dialog->Execute()) return false;
  // Reads once more after closing, so the fields match the dialog's final state.
  GetResults();
  return true;
}

}  // namespace qw

/*
 * Keeps a combo's history in the registry and gives edits a button that opens a folder or file
 * dialog, or lets files be dropped on them. The history is read once the form is loaded, reordered
 * when Enter is pressed or the form closes with OK, and written as one string when the window
 * goes. The histories share one registry object and one base key, so Initialize_XPExtEdits must
 * run before the first of them loads. The dialog edits start from their current text and change it
 * only when the user confirms.
 */
#include "controls/ExtEdits.h"

#include "base/ClassRegistry.h"
#include "base/Paths.h"
#include "base/Published.h"
#include "base/Registry.h"
#include "base/Strings.h"
#include "platform/DropFiles.h"
#include "runtime/SpecialFolders.h"
#include "controls/Startup.h"
#include "controls/FileUtils.h"
#include "controls/StrUtils.h"
#include "ui/Forms.h"

namespace qw {

// Start of the path of each history, set by Initialize_XPExtEdits. It must end in a backslash,
// because HistoryKey appends names to it directly.
AnsiString XPHistoryEditRegKey;

// The properties the button edits publish, their own after them.
#define QW_XP_BUTTON_EDIT_PROPS                                                                                       \
  Property("Align"), Property("Anchors"), Property("AutoSelect"), Property("AutoSize").Default(true),                 \
      Property("BorderStyle"), Property("CharCase"), Property("Color").Default(clWindow), Property("Constraints"),    \
      Property("DragCursor"), Property("DragMode"), Property("Enabled"), Property("Font"), Property("HideSelection"), \
      Property("HotTrack"), Property("MaxLength"), Property("OEMConvert"), Property("ParentColor").Default(false),    \
      Property("ParentFont").Default(true), Property("ParentShowHint"), Property("PopupMenu"), Property("ReadOnly"),  \
      Property("ShowButton"), Property("ShowHint"), Property("TabOrder"), Property("TabStop").Default(true),          \
      Property("Text"), Property("Transparent"), Property("Visible"), Event("OnButtonClick"), Event("OnChange"),      \
      Event("OnClick"), Event("OnContextPopup"), Event("OnDblClick"), Event("OnDragDrop"), Event("OnDragOver"),       \
      Event("OnEndDrag"), Event("OnEnter"), Event("OnExit"), Event("OnKeyDown"), Event("OnKeyPress"),                 \
      Event("OnKeyUp"), Event("OnMouseEnter"), Event("OnMouseLeave"), Event("OnMouseDown"), Event("OnMouseMove"),     \
      Event("OnMouseUp"), Event("OnStartDrag")

QW_PUBLISHED(TXPHistoryEdit, "XPExtEdits", Property("Align"), Property("Anchors"), Property("AutoComplete"),
             Property("AutoCompleteDelay"), Property("AutoDropDown"), Property("AutoDropWidth"),
             Property("AutoSize").Default(true), Property("BorderStyle"), Property("CaseSensitive"),
             Property("CharCase"), Property("Color").Default(clWindow), Property("Constraints"), Property("DragCursor"),
             Property("DragMode"), Property("DropDownCount"), Property("Enabled"), Property("Font"),
             Property("HideSelection"), Property("HotTrack"), Property("ImeMode"), Property("ImeName"),
             Property("ItemHeight"), Property("Style"), Property("Items"), Property("ItemIndex"), Property("MaxLength"),
             Property("OEMConvert"), Property("ParentColor").Default(false), Property("ParentFont"),
             Property("ParentShowHint"), Property("PopupMenu"), Property("ReadOnly"),
             Property("RegKey", &TXPHistoryEdit::RegKey, &TXPHistoryEdit::SetRegKey),
             Property("AddToHistoryOnExit", &TXPHistoryEdit::AddToHistoryOnExit, &TXPHistoryEdit::SetAddToHistoryOnExit)
                 .Default(true),
             Property("ShowButton"), Property("ShowHint"), Property("Sorted"), Property("TabOrder"),
             Property("TabStop").Default(true), Property("Text"), Property("Transparent"), Property("Visible"),
             Event("OnChange"), Event("OnClick"), Event("OnCloseUp"), Event("OnContextPopup"), Event("OnDblClick"),
             Event("OnDragDrop"), Event("OnDragOver"), Event("OnDropDown"), Event("OnEndDrag"),
             Event("OnEnterHit", &TXPHistoryEdit::OnEnterHit), Event("OnEnter"), Event("OnExit"), Event("OnKeyDown"),
             Event("OnKeyPress"), Event("OnKeyUp"), Event("OnMouseEnter"), Event("OnMouseLeave"), Event("OnMouseDown"),
             Event("OnMouseMove"), Event("OnMouseUp"), Event("OnSelect"), Event("OnStartDrag"),
             Message(CM_WANTSPECIALKEY, &TXPHistoryEdit::CMWantSpecialKey),
             Message(WM_DESTROY, &TXPHistoryEdit::WMDestroy))

QW_PUBLISHED(TXPDropFilesEdit, "XPExtEdits",
             Property("AcceptFiles", &TXPDropFilesEdit::AcceptFiles, &TXPDropFilesEdit::SetAcceptFiles)
                 .Default(false)
                 .Unpublished(),
             Event("OnDropFiles", &TXPDropFilesEdit::OnDropFiles).Unpublished(),
             Message(WM_DROPFILES, &TXPDropFilesEdit::WMDropFiles))

QW_PUBLISHED(
    TXPDirectoryEdit, "XPExtEdits", QW_XP_BUTTON_EDIT_PROPS,
    Property("DialogText", &TXPDirectoryEdit::DialogText, &TXPDirectoryEdit::SetDialogText),
    Property("InitialDir", &TXPDirectoryEdit::InitialDir, &TXPDirectoryEdit::SetInitialDir), Property("AcceptFiles"),
    Property("MultipleDirs", &TXPDirectoryEdit::MultipleDirs, &TXPDirectoryEdit::SetMultipleDirs).Default(false),
    Event("OnDropFiles"))

QW_PUBLISHED(
    TXPFileNameEdit, "XPExtEdits", QW_XP_BUTTON_EDIT_PROPS,
    Property("UseSaveDialog", &TXPFileNameEdit::UseSaveDialog, &TXPFileNameEdit::SetUseSaveDialog).Default(false),
    Property("AcceptFiles"), Event("OnDropFiles"),
    Property("DefaultExt", &TXPFileNameEdit::DefaultExt, &TXPFileNameEdit::SetDefaultExt),
    Property("Filter", &TXPFileNameEdit::Filter, &TXPFileNameEdit::SetFilter),
    Property("FilterIndex", &TXPFileNameEdit::FilterIndex, &TXPFileNameEdit::SetFilterIndex).Default(0),
    Property("InitialDir", &TXPFileNameEdit::InitialDir, &TXPFileNameEdit::SetInitialDir),
    Property("Options", &TXPFileNameEdit::Options, &TXPFileNameEdit::SetOptions)
        .Default(TOpenOptions{ofHideReadOnly, ofPathMustExist, ofFileMustExist, ofEnableSizing}),
    Property("Title", &TXPFileNameEdit::Title, &TXPFileNameEdit::SetTitle))

QW_PUBLISHED(TXPButtonEdit, "XPExtEdits", QW_XP_BUTTON_EDIT_PROPS)

namespace {

/// The component pack's own place of histories, read when the module's key holds none.
constexpr const char* cOlderHistoryBase = "\\Software\\XPComponentPack\\";

std::unique_ptr<TRegistry> GRegistry;

// Made on first use and shared by all the history edits, so a key left open by one would still be
// open for the next; OpenFromRoot therefore closes it first.
TRegistry& Registry() {
  if (!GRegistry) GRegistry = std::make_unique<TRegistry>();
  return *GRegistry;
}

/// Splits Path at its last backslash into a key and a value name.
void SplitValuePath(const AnsiString& Path, AnsiString& Key, AnsiString& Value) {
  // "\A\B\Edit1" gives the key "\A\B" and the value name "Edit1". Without a backslash the key is
  // empty and the whole path is the value name.
  const size_t At = Path.rfind('\\');
  if (At == AnsiString::npos) {
    Key.clear();
    Value = Path;
    return;
  }
  // The cut leaves the separator on the key. The loop after it strips doubled ones too, as when a
  // RegKey that starts with a backslash follows the base.
  Key = Path.substr(0, At + 1);
  while (!Key.empty() && Key.back() == '\\') Key = RemoveTrailingBackslash(Key);
  Value = Path.substr(At + 1);
}

/// Opens Key from the root of the store.
bool OpenFromRoot(TRegistry& R, const AnsiString& Key, bool CanCreate) {
  // A path without a leading backslash would be taken relative to the open key, so one is added
  // where it is missing. Reading opens the key read-only and does not create it; only saving may.
  R.CloseKey();
  const AnsiString Path = !Key.empty() && Key[0] == '\\' ? Key : "\\" + Key;
  return CanCreate ? R.OpenKey(Path, true) : R.OpenKeyReadOnly(Path);
}

}  // namespace

// ---- TXPHistoryEdit

TXPHistoryEdit::TXPHistoryEdit(TComponent* AOwner) : TXPCustomComboBox(AOwner) {
  SetStyle(csDropDown);
  // The inner edit has the focus in the editable style: Enter is seen there.
  FEditWndProc = Edit()->WindowProc();
  // The procedure captures this object, so it must not stay on the edit after the combo is gone;
  // the destructor puts FEditWndProc back.
  Edit()->SetWindowProc([this](TMessage& M) { EditWndProc(M); });
}

// The edit outlives this part of the combo: it gets its own window procedure back.
TXPHistoryEdit::~TXPHistoryEdit() { Edit()->SetWindowProc(FEditWndProc); }

// The edit's own procedure answers CM_WANTSPECIALKEY first, then Enter moves the text to the top
// of the history. The Return character goes to KeyPress instead, which raises OnEnterHit and sets
// the key to 0, so the edit does not get it. Other messages pass through unchanged.
void TXPHistoryEdit::EditWndProc(TMessage& Message) {
  if (Message.Msg == CM_WANTSPECIALKEY) {
    FEditWndProc(Message);
    if (Message.WParam == VK_RETURN) HistoryChanged();
    return;
  }
  if (Message.Msg == WM_CHAR && Message.WParam == VK_RETURN) {
    WideChar Key = WideChar(VK_RETURN);
    KeyPress(Key);
    if (Key == 0) return;
  }
  FEditWndProc(Message);
}

// New entries go in at the top, so the oldest are at the end and are dropped first. Loading and
// saving call this as well, since the stored text or Items may hold more than the limit.
void TXPHistoryEdit::TrimHistory() {
  while (Items()->Count() > cXPHistoryMaxEntries) Items()->Delete(Items()->Count() - 1);
}

void TXPHistoryEdit::HistoryChanged() {
  // Taken before the deletion, which can change the text of the combo. With the items a, b, c and
  // the text "c", c is deleted and inserted again, giving c, a, b; selecting item 0 then shows the
  // text again. An empty text is not added.
  const AnsiString Current = Text();
  const Integer Found = Items()->IndexOf(Current);
  if (Found >= 0) Items()->Delete(Found);
  if (!Current.empty()) {
    Items()->Insert(0, Current);
    TrimHistory();
    SetItemIndex(0);
  }
}

// Refreshes the kept name on each call while the owner is intact, and returns the kept one during
// its destruction. Without an owner the result is empty.
AnsiString TXPHistoryEdit::OwnerClassName() {
  // A form being destroyed is no longer of its own class: the name it had is kept.
  if (Owner() && !Owner()->ComponentState().Contains(csDestroying)) FOwnerClassName = Owner()->ClassName();
  return Owner() ? FOwnerClassName : AnsiString();
}

// Without a RegKey, Edit1 on a TMainForm is stored as the value "Edit1" in the key "TMainForm"
// below the base. With one, form and name play no part, so edits with the same RegKey share a
// value and the last one saved wins.
void TXPHistoryEdit::HistoryKey(AnsiString& Key, AnsiString& Value) {
  AnsiString Path = XPHistoryEditRegKey;
  if (!FRegKey.empty()) Path += FRegKey;
  else Path += OwnerClassName() + "\\" + Name();
  SplitValuePath(Path, Key, Value);
}

// Used for reading only. Here the form's class is not in the path, and without a RegKey the value
// for Edit1 is named "Edit1Prop".
void TXPHistoryEdit::OlderHistoryKey(AnsiString& Key, AnsiString& Value) {
  SplitValuePath(AnsiString(cOlderHistoryBase) + "EditHistory\\" + (FRegKey.empty() ? Name() + "Prop" : FRegKey), Key,
                 Value);
}

void TXPHistoryEdit::SaveHistory() {
  if (ComponentState().Contains(csDesigning)) return;
  AnsiString Key, Value;
  HistoryKey(Key, Value);
  TRegistry& R = Registry();
  if (!OpenFromRoot(R, Key, true)) return;
  TrimHistory();
  // One string: the items, most recent first, each followed by CR LF.
  AnsiString Text;
  for (Integer I = 0; I < Items()->Count(); ++I) Text += Items()->Strings(I) + "\r\n";
  // An empty list is written too. The value then exists, so LoadHistory stops at it and does not
  // bring back entries from the older place.
  R.WriteString(Value, Text);
  R.CloseKey();
}

// The first place that has the value wins and the two are not merged. The selected index is kept
// over the change of items, unless the new list is too short for it.
void TXPHistoryEdit::LoadHistory() {
  if (ComponentState().Contains(csDesigning)) return;
  TRegistry& R = Registry();
  AnsiString Key, Value;
  for (int Place = 0; Place < 2; ++Place) {
    if (Place == 0) HistoryKey(Key, Value);
    else OlderHistoryKey(Key, Value);
    if (OpenFromRoot(R, Key, false) && R.ValueExists(Value)) {
      const Integer Index = ItemIndex();
      Items()->SetText(R.ReadString(Value));
      TrimHistory();
      if (Index < Items()->Count()) SetItemIndex(Index);
      R.CloseKey();
      return;
    }
  }
  // Neither place had the value. The last key may still have opened, so it is closed here, and
  // items set on the form are cleared as well.
  R.CloseKey();
  Items()->Clear();
}

// The inherited call comes first; by now the form's properties are read, so RegKey and Name are
// known and can form the path.
void TXPHistoryEdit::Loaded() {
  TXPCustomComboBox::Loaded();
  LoadHistory();
}

// Called only to store the owner's class name while it can still be had; the path is needed again
// when the window is destroyed.
void TXPHistoryEdit::CreateHandle() {
  TXPCustomComboBox::CreateHandle();
  OwnerClassName();
}

// Saves before the inherited call, while the window and its items are still there.
void TXPHistoryEdit::DestroyWnd() {
  SaveHistory();
  TXPCustomComboBox::DestroyWnd();
}

void TXPHistoryEdit::CMWantSpecialKey(TMessage& Message) {
  InheritedMessage(TXPHistoryEdit::StaticClass(), &Message);
  if (Message.WParam == VK_RETURN) HistoryChanged();
}

// Closing the form with OK adds the text as if Enter had been pressed; any other result leaves it
// out. Adding comes before saving, so that the new entry is stored.
void TXPHistoryEdit::WMDestroy(TMessage& Message) {
  if (TCustomForm* Form = GetParentForm(this); Form && Form->ModalResult() == mrOk) HistoryChanged();
  SaveHistory();
  InheritedMessage(TXPHistoryEdit::StaticClass(), &Message);
}

// The base class gets the key as 0 after Enter, so it does not act on Return itself.
void TXPHistoryEdit::KeyPress(WideChar& Key) {
  if (Key == WideChar(VK_RETURN)) {
    OnEnterHit(this);
    Key = 0;
  }
  TXPCustomComboBox::KeyPress(Key);
}

// ---- Dropped files

TXPDropFilesEdit::TXPDropFilesEdit(TComponent* AOwner)
    : TXPCustomButtonEdit(AOwner), FDroppedFiles(std::make_unique<TStringList>()) {}

TXPDropFilesEdit::~TXPDropFilesEdit() = default;

// Without a window only the flag is stored, and CreateHandle registers later. The registration
// belongs to the window handle, so it is made anew for each one.
void TXPDropFilesEdit::SetAcceptFiles(bool Value) {
  if (FAcceptFiles == Value) return;
  FAcceptFiles = Value;
  if (!ComponentState().Contains(csDesigning) && HandleAllocated()) DragAcceptFiles(Handle(), Value);
}

void TXPDropFilesEdit::CreateHandle() {
  TXPCustomButtonEdit::CreateHandle();
  if (FAcceptFiles) DragAcceptFiles(Handle(), true);
}

void TXPDropFilesEdit::DestroyWindowHandle() {
  DragAcceptFiles(Handle(), false);
  TXPCustomButtonEdit::DestroyWindowHandle();
}

void TXPDropFilesEdit::WMDropFiles(TMessage& Message) {
  const HDROP Drop = HDROP(Message.WParam);
  // The names are there for OnDropFiles while it runs; the drop is released in any case.
  struct TRelease {
    HDROP Drop;
    TStringList* Files;
    ~TRelease() {
      DragFinish(Drop);
      Files->Clear();
    }
  } Release{Drop, FDroppedFiles.get()};
  FDroppedFiles->Clear();
  // This index asks for the number of files instead of a name.
  const UINT Count = DragQueryFile(Drop, 0xFFFFFFFFu, nullptr, 0);
  for (UINT I = 0; I < Count; ++I) {
    // The first call returns the length without the closing null, the second the characters
    // copied. "C:\a.txt" needs a buffer of 9 and is cut back to 8, which drops the null.
    std::string Name(DragQueryFile(Drop, I, nullptr, 0) + 1, '\0');
    Name.resize(DragQueryFile(Drop, I, Name.data(), UINT(Name.size())));
    FDroppedFiles->Add(AnsiString(Name));
  }
  OnDropFiles(this);
  Message.Result = 0;
}

// ---- TXPDirectoryEdit

void TXPDirectoryEdit::ButtonClick() {
  const AnsiString Current = Text();
  AnsiString Start = FInitialDir;
  if (!Current.empty()) {
    // The dialog starts at the last folder of a list: "C:\A;D:\B" opens at D:\B. The initial
    // folder counts only when the text is empty.
    const size_t At = Current.rfind(';');
    Start = At == AnsiString::npos ? Current : Current.substr(At + 1);
  }
  const AnsiString Caption = FDialogText.empty() ? AnsiString("Select Directory") : FDialogText;
  AnsiString Directory = Start;
  if (!SelectDirectoryDialog(Caption, u"", Directory, TSelectDirExtOpts{sdNewUI}, nullptr)) return;
  // Picking E:\C then gives "C:\A;D:\B;E:\C"; without MultipleDirs it replaces the whole text.
  if (FMultipleDirs && !Current.empty()) SetText(Current + ";" + Directory);
  else SetText(Directory);
}

// ---- TXPFileNameEdit

void TXPFileNameEdit::ButtonClick() {
  // The kind of dialog is chosen when there is none yet. It is owned by the edit and used again,
  // so the settings below are passed on at each click.
  if (!FDialog) FDialog = FUseSaveDialog ? new TSaveDialog(this) : new TOpenDialog(this);
  const AnsiString Current = Text();
  FDialog->SetDefaultExt(FDefaultExt);
  const AnsiString Folder = ExtractFilePath(Current);
  FDialog->SetInitialDir(Folder.empty() ? FInitialDir : Folder);
  FDialog->SetFileName(ExtractFileName(Current));
  FDialog->SetFilter(FFilter);
  FDialog->SetFilterIndex(FFilterIndex);
  FDialog->SetOptions(FOptions);
  FDialog->SetTitle(FTitle);
  if (FDialog->Execute()) SetText(FDialog->FileName());
}

// ---- Start-up

void Initialize_XPExtEdits() {
  XPHistoryEditRegKey = SpecialKey_SoftwareVerdaneAppKelvo() + "\\Forms\\";
  RegisterClasses({TXPHistoryEdit::StaticClass(), TXPDirectoryEdit::StaticClass(), TXPFileNameEdit::StaticClass(),
                   TXPButtonEdit::StaticClass()});
}

// Frees the shared registry object. A history saved after this would make a new one through
// Registry().
void Finalize_XPExtEdits() { GRegistry.reset(); }

}  // namespace qw

/*
 * Browses the file system with linked controls: a file list, a folder list, a combo of mount
 * points and a combo of file masks. Choosing a mount point sends the folder list there; the folder
 * list passes its folder on to the file list, a label and back to the mount combo, while the mask
 * combo sets the file list's mask. FFollowing keeps the mount combo from answering the folder list
 * that moves it. The links are plain pointers that Notification clears when a partner is removed.
 * Folders are put through Normal before they are compared, so one folder spelled two ways counts
 * as the same.
 */
#include "ui/FileCtrl.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/ClassRegistry.h"
#include "base/Paths.h"
#include "base/Strings.h"
#include "platform/Gdi.h"
#include "ui/ControlProps.h"
#include "ui/Dialogs.h"
#include "ui/Graphics.h"
#include "ui/Startup.h"

namespace qw {

QW_PUBLISHED(TFileListBox, "FileCtrl", Property("Align"), Property("BorderStyle"), Property("Color"),
             Property("ExtendedSelect"), Property("FileEdit", &TFileListBox::FileEdit, &TFileListBox::SetFileEdit),
             Property("FileType", &TFileListBox::FileType, &TFileListBox::SetFileType).Default(TFileType{ftNormal}),
             Property("IntegralHeight"), Property("ItemHeight"),
             Property("Mask", &TFileListBox::Mask, &TFileListBox::SetMask),
             Property("MultiSelect"),
             Property("ShowGlyphs", &TFileListBox::ShowGlyphs, &TFileListBox::SetShowGlyphs).Default(false),
             QW_CONTROL_PROPS, Property("ParentColor").Default(false), QW_TAB_PROPS(true), Event("OnChange", &TFileListBox::OnChange),
             QW_MOUSE_EVENTS, QW_KEY_EVENTS)
QW_PUBLISHED(TDirectoryListBox, "FileCtrl", Property("Align"), Property("BorderStyle"), Property("Color"),
             Property("DirLabel", &TDirectoryListBox::DirLabel, &TDirectoryListBox::SetDirLabel),
             Property("FileList", &TDirectoryListBox::FileList, &TDirectoryListBox::SetFileList),
             Property("IntegralHeight"), Property("ItemHeight"), QW_CONTROL_PROPS,
             Property("ParentColor").Default(false), QW_TAB_PROPS(true), Event("OnChange", &TDirectoryListBox::OnChange), QW_MOUSE_EVENTS,
             QW_KEY_EVENTS)
QW_PUBLISHED(TDriveComboBox, "FileCtrl", Property("Align"), Property("Color"),
             Property("DirList", &TDriveComboBox::DirList, &TDriveComboBox::SetDirList),
             Property("TextCase", &TDriveComboBox::TextCase, &TDriveComboBox::SetTextCase).Default(tcLowerCase),
             QW_CONTROL_PROPS, Property("ParentColor").Default(false), QW_TAB_PROPS(true), Event("OnChange"),
             Event("OnDropDown"), QW_MOUSE_EVENTS, QW_KEY_EVENTS)
QW_PUBLISHED(TFilterComboBox, "FileCtrl", Property("Align"), Property("Color"),
             Property("FileList", &TFilterComboBox::FileList, &TFilterComboBox::SetFileList),
             Property("Filter", &TFilterComboBox::Filter, &TFilterComboBox::SetFilter),
             QW_CONTROL_PROPS, Property("ParentColor").Default(false), QW_TAB_PROPS(true), Event("OnChange"),
             Event("OnDropDown"), QW_MOUSE_EVENTS, QW_KEY_EVENTS)

namespace {

namespace fs = std::filesystem;

AnsiString CurrentFolder() {
  // With an error code current_path does not throw, so a working folder that has been deleted
  // gives "/" instead of an exception.
  std::error_code E;
  const fs::path P = fs::current_path(E);
  return E ? AnsiString("/") : AnsiString(P.string());
}

/// Path made absolute and plain (no "." or ".." parts, no trailing '/' but for the root).
AnsiString Normal(const AnsiString& Path) {
  fs::path P(Path.empty() ? CurrentFolder() : Path);
  if (P.is_relative()) P = fs::path(CurrentFolder()) / P;
  // Works on the text alone: the path need not exist and symbolic links are not followed.
  // "/a/b/../c/" becomes "/a/c/" here, and the loop below then takes off the last slash.
  AnsiString S = P.lexically_normal().string();
  while (S.size() > 1 && S.back() == '/') S.pop_back();
  return S;
}

// The root already ends in a slash, so it gets no second one: "/" and "etc" give "/etc", not
// "//etc".
AnsiString Join(const AnsiString& Dir, const AnsiString& Name) {
  return Dir == "/" ? "/" + Name : Dir + "/" + Name;
}

// True if Name fits one of the masks, which are separated by semicolons. Blank pieces are skipped,
// so an empty list matches nothing. "*.*" is taken as everything, names without a dot included.
bool MatchesAny(const AnsiString& Name, const AnsiString& Masks) {
  std::string_view Rest = Masks;
  while (!Rest.empty()) {
    const size_t End = std::min(Rest.find(';'), Rest.size());
    const AnsiString One = Trim(AnsiString(Rest.substr(0, End)));
    if (!One.empty() && (One == "*.*" || One == "*" || MatchesFileMask(Name, One))) return true;
    // After the last mask End equals the size, and End + 1 would reach past the end, which
    // remove_prefix does not allow; hence the min. For "*.c; *.h" the first pass removes four
    // characters and leaves " *.h", which Trim cleans.
    Rest.remove_prefix(std::min(End + 1, Rest.size()));
  }
  return false;
}

/// A small folder or page glyph at the left of R.
void DrawGlyph(TCanvas* Canvas, const TRect& R, bool Folder, bool Open) {
  // Centres on a height of 10: in a row 16 high, Y lies 3 below the top. The pen and brush colours
  // are changed and not put back, so callers save what they still need.
  const Integer X = R.Left + 2, Y = R.Top + (R.Height() - 10) / 2;
  Canvas->Pen()->SetColor(clGray);
  if (Folder) {
    Canvas->Brush()->SetColor(Open ? TColor(0x80FFFF) : TColor(0x40C0E0));
    Canvas->Rectangle(X, Y + 2, X + 14, Y + 11);
    Canvas->Rectangle(X, Y, X + 6, Y + 3);
  } else {
    Canvas->Brush()->SetColor(clWhite);
    Canvas->Rectangle(X + 2, Y, X + 12, Y + 12);
  }
}

}  // namespace

// ---- TFileListBox

TFileListBox::TFileListBox(TComponent* AOwner) : TCustomListBox(AOwner) {
  FStyle = lbOwnerDrawFixed;
  FDirectory = CurrentFolder();
  ReadFileNames();
}

void TFileListBox::SetDrive(char Value) {
  // There are no drive letters here: cRootDrive stands for the root folder and other values are
  // ignored.
  if (Value == cRootDrive) SetDirectory("/");
}

void TFileListBox::SetDirectory(const AnsiString& Value) {
  // The folder is not checked for existence; one that cannot be read just leaves ReadFileNames
  // without files to add.
  const AnsiString Dir = Normal(Value);
  if (Dir == FDirectory) return;
  FDirectory = Dir;
  ReadFileNames();
}

void TFileListBox::SetMask(const AnsiString& Value) {
  if (Value == FMask) return;
  FMask = Value;
  ReadFileNames();
}

void TFileListBox::SetFileType(TFileType Value) {
  if (Value == FFileType) return;
  FFileType = Value;
  ReadFileNames();
}

void TFileListBox::SetShowGlyphs(bool Value) {
  FShowGlyphs = Value;
  Invalidate();
}

void TFileListBox::SetFileEdit(TEdit* Value) {
  if (ReplaceReference(FFileEdit, Value)) Change();
}

void TFileListBox::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomListBox::Notification(AComponent, Operation);
  // Without this, Change would write to an edit that no longer exists.
  if (Operation == opRemove && AComponent == FFileEdit) FFileEdit = nullptr;
}

void TFileListBox::Loaded() {
  TCustomListBox::Loaded();
  // ReadFileNames returns at once while csLoading is set, so the properties read from a form do
  // not each scan the disk; the list is filled here, after the inherited Loaded.
  ReadFileNames();
}

// Reads the folder again, to show files that were added or deleted since; it is not a repaint.
void TFileListBox::Update() { ReadFileNames(); }

// Gives the folder with its closing slash, not the selected file, which FileName gives.
AnsiString TFileListBox::GetFilePath() { return IncludeTrailingPathDelimiter(FDirectory); }

void TFileListBox::ReadFileNames() {
  if (ComponentState().Contains(csLoading)) return;
  std::vector<AnsiString> Names;
  std::error_code E;
  // Added ahead of the scan, so neither the mask nor the hidden-file test applies to it; the root
  // has no parent to offer.
  if (FFileType.Contains(ftDirectory) && FDirectory != "/") Names.push_back("[..]");
  // Errors end the loop instead of throwing: a folder that cannot be opened adds no names, and one
  // that fails midway keeps those read so far.
  for (fs::directory_iterator It(FDirectory.c_str(), E), End; !E && It != End; It.increment(E)) {
    const AnsiString Name = It->path().filename().string();
    std::error_code Ignored;
    const bool Dir = It->is_directory(Ignored);
    const bool Hidden = Name.starts_with('.');
    if (Hidden && !FFileType.Contains(ftHidden)) continue;
    // Folders must match the mask too, so with "*.txt" a folder named "docs" is not listed.
    if (!MatchesAny(Name, FMask)) continue;
    if (Dir) {
      // The brackets mark a folder: FileName strips them again and DrawItem picks the glyph by
      // them.
      if (FFileType.Contains(ftDirectory)) Names.push_back("[" + Name + "]");
      continue;
    }
    // Read-only: no one may write it, whoever runs this.
    const bool ReadOnly =
        (It->status(Ignored).permissions() & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) ==
        fs::perms::none;
    // The kinds add up, and one that fits is enough. With only ftReadOnly set, a visible file of
    // mode 0444 is listed and one of mode 0644 is not; with only ftHidden, just the names starting
    // with a dot are.
    if (FFileType.Contains(ftNormal) || (Hidden && FFileType.Contains(ftHidden)) ||
        (ReadOnly && FFileType.Contains(ftReadOnly)))
      Names.push_back(Name);
  }
  std::sort(Names.begin(), Names.end());
  Items()->BeginUpdate();
  Items()->Clear();
  for (const AnsiString& N : Names) Items()->Add(N);
  Items()->EndUpdate();
  // No item index is -2, so Change cannot take the new list for the old selection and does tell
  // the edit and OnChange.
  FLastIndex = -2;
  Change();
}

AnsiString TFileListBox::FileName() {
  const Integer I = ItemIndex();
  if (I < 0 || I >= Items()->Count()) return "";
  AnsiString Name = Items()->Strings(I);
  if (Name.size() > 1 && Name.front() == '[' && Name.back() == ']') Name = Name.substr(1, Name.size() - 2);
  // Normal resolves the parent entry: in "/home/a", "[..]" turns into "/home/a/.." and then
  // "/home", while "[docs]" gives "/home/a/docs".
  return Normal(Join(FDirectory, Name));
}

void TFileListBox::SetFileName(const AnsiString& Value) {
  AnsiString Name = Value;
  if (Value.find('/') != AnsiString::npos) {
    const AnsiString Full = Normal(Value);
    // The folder must change before the lookup below, because IndexOf searches the names now
    // listed. A bare name is looked up in the present folder, and one not found leaves nothing
    // selected.
    SetDirectory(ExtractFileDir(Full));
    Name = ExtractFileName(Full);
  }
  SetItemIndex(Items()->IndexOf(Name));
  Change();
}

void TFileListBox::ApplyFilePath(const AnsiString& EditText) {
  if (EditText.empty()) return;
  const AnsiString Full = Normal(EditText);
  if (DirectoryExists(Full)) {
    SetDirectory(Full);
    return;
  }
  const AnsiString Name = ExtractFileName(Full);
  if (EditText.find('/') != AnsiString::npos) SetDirectory(ExtractFileDir(Full));
  if (Name.find_first_of("*?") != AnsiString::npos) SetMask(Name);
  else SetFileName(Name);
}

void TFileListBox::Click() {
  TCustomListBox::Click();
  Change();
}

// Reports a selection once: FLastIndex holds the index last told, so a second click on the same
// item does nothing. The edit shows the selected name, or the mask when nothing is selected, and
// is filled before OnChange runs, so a handler can read it.
void TFileListBox::Change() {
  if (ItemIndex() == FLastIndex) return;
  FLastIndex = ItemIndex();
  if (FFileEdit) FFileEdit->SetText(FLastIndex >= 0 ? ExtractFileName(FileName()) : FMask);
  OnChange(this);
}

void TFileListBox::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
  if (OnDrawItem) return TCustomListBox::DrawItem(Index, Rect, State);
  TCanvas* C = Canvas();
  C->FillRect(Rect);
  const AnsiString Name = Items()->Strings(Index);
  Integer X = Rect.Left + 2;
  if (FShowGlyphs) {
    // DrawGlyph leaves the brush in the glyph's colour, so the colours set for this row, which
    // differ when it is selected, are kept and restored before the text is drawn.
    const TColor Text = C->Font()->Color();
    const TColor Back = C->Brush()->Color();
    DrawGlyph(C, Rect, Name.starts_with('['), false);
    C->Brush()->SetColor(Back);
    C->Font()->SetColor(Text);
    X += 18;
  }
  C->TextOut(X, Rect.Top + (Rect.Height() - C->TextHeight(Name)) / 2, Name);
}

// ---- TDirectoryListBox

TDirectoryListBox::TDirectoryListBox(TComponent* AOwner) : TCustomListBox(AOwner) {
  FStyle = lbOwnerDrawFixed;
  FItemHeight = 16;
  FDirectory = CurrentFolder();
  BuildList();
}

void TDirectoryListBox::SetDrive(char Value) {
  if (Value == cRootDrive) SetDirectory("/");
}

void TDirectoryListBox::SetDirectory(const AnsiString& NewDirectory) {
  const AnsiString Dir = Normal(NewDirectory);
  if (Dir == FDirectory) return;
  // Thrown before any field changes, so after a bad path the list still shows its old folder.
  if (!DirectoryExists(Dir)) throw EInOutError("Invalid path \"" + Dir + "\"", 0);
  // BuildList and Change both read FDirectory, so it must be set before them.
  FDirectory = Dir;
  BuildList();
  Change();
}

void TDirectoryListBox::SetFileList(TFileListBox* Value) {
  // A newly linked file list is brought to this folder at once instead of at the next change.
  if (ReplaceReference(FFileList, Value) && FFileList) FFileList->SetDirectory(FDirectory);
}

void TDirectoryListBox::SetDirLabel(TLabel* Value) {
  if (ReplaceReference(FDirLabel, Value) && FDirLabel) FDirLabel->SetCaption(FDirectory);
}

void TDirectoryListBox::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomListBox::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FFileList) FFileList = nullptr;
  if (AComponent == FDirLabel) FDirLabel = nullptr;
  // FDriveCombo is set by TDriveComboBox::SetDirList and not by this class, but it has to be
  // dropped here all the same.
  if (AComponent == FDriveCombo) FDriveCombo = nullptr;
}

void TDirectoryListBox::Loaded() {
  TCustomListBox::Loaded();
  BuildList();
  // Passes the folder on even though it may not have changed, so that the linked controls start in
  // step with it.
  Change();
}

Integer TDirectoryListBox::FileCompareText(const AnsiString& A, const AnsiString& B) { return CompareStr(A, B); }

// Lists the path to the folder first, one item for each level, then its subfolders. For
// "/usr/share" the items are "/", "usr" and "share", so FPathItems is 3 and item 2, the folder
// itself, is selected. Folders starting with a dot are left out, and an unreadable folder still
// shows its path.
void TDirectoryListBox::BuildList() {
  std::vector<AnsiString> Path{"/"};
  for (const auto& Part : fs::path(FDirectory.c_str()).relative_path()) Path.push_back(Part.string());
  std::vector<AnsiString> Subs;
  std::error_code E;
  for (fs::directory_iterator It(FDirectory.c_str(), E), End; !E && It != End; It.increment(E)) {
    std::error_code Ignored;
    const AnsiString Name = It->path().filename().string();
    if (It->is_directory(Ignored) && !Name.starts_with('.')) Subs.push_back(Name);
  }
  std::sort(Subs.begin(), Subs.end(), [this](const AnsiString& A, const AnsiString& B) { return FileCompareText(A, B) < 0; });
  Items()->BeginUpdate();
  Items()->Clear();
  for (const AnsiString& P : Path) Items()->Add(P);
  for (const AnsiString& S : Subs) Items()->Add(S);
  Items()->EndUpdate();
  FPathItems = Integer(Path.size());
  SetItemIndex(FPathItems - 1);
}

AnsiString TDirectoryListBox::GetItemPath(Integer Index) {
  if (Index < 0 || Index >= Items()->Count()) return "";
  // Items hold bare names, so the path is put together again. In "/usr/share", item 1 gives "/usr"
  // by joining items 1 to Index to the root, and a subfolder "doc" at item 3 gives
  // "/usr/share/doc".
  if (Index >= FPathItems) return Join(FDirectory, Items()->Strings(Index));
  AnsiString Result = "/";
  for (Integer I = 1; I <= Index; ++I) Result = Join(Result, Items()->Strings(I));
  return Result;
}

void TDirectoryListBox::OpenCurrent() { SetDirectory(GetItemPath(ItemIndex())); }

void TDirectoryListBox::Update() {
  BuildList();
  Invalidate();
}

void TDirectoryListBox::DblClick() {
  TCustomListBox::DblClick();
  OpenCurrent();
}

void TDirectoryListBox::KeyPress(WideChar& Key) {
  TCustomListBox::KeyPress(Key);
  if (Key == '\r') {
    OpenCurrent();
    // A zero key marks the key as used, so Enter gets no further handling.
    Key = 0;
  }
}

// Brings the linked controls to the present folder and calls OnChange last, so a handler finds
// them already updated.
void TDirectoryListBox::Change() {
  if (FFileList) FFileList->SetDirectory(FDirectory);
  if (FDirLabel) {
    const Integer Width = FDirLabel->Width();
    // Shortening needs a width and a canvas to measure text on; without either, the label gets the
    // full path.
    FDirLabel->SetCaption(Width > 0 && FDirLabel->Canvas() ? MinimizeName(FDirectory, FDirLabel->Canvas(), Width)
                                                           : FDirectory);
  }
  if (FDriveCombo) FDriveCombo->FollowPath(FDirectory);
  OnChange(this);
}

void TDirectoryListBox::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
  if (OnDrawItem) return TCustomListBox::DrawItem(Index, Rect, State);
  TCanvas* C = Canvas();
  C->FillRect(Rect);
  // The path's folders step in one level each; the subfolders sit one level below the last.
  const Integer Level = std::min(Index, FPathItems);
  TRect Glyph = Rect;
  // In "/usr/share", "share" at index 2 moves in 16 pixels, and the subfolders, from index 3 on,
  // all move in 24.
  Glyph.Left += Level * 8;
  const TColor Text = C->Font()->Color();
  const TColor Back = C->Brush()->Color();
  DrawGlyph(C, Glyph, true, Index < FPathItems);
  C->Brush()->SetColor(Back);
  C->Font()->SetColor(Text);
  const AnsiString Name = Items()->Strings(Index);
  C->TextOut(Glyph.Left + 20, Rect.Top + (Rect.Height() - C->TextHeight(Name)) / 2, Name);
}

// ---- TDriveComboBox

namespace {

struct TMount {
  AnsiString Path;
  TDriveType Type;
};

/// The mounted file systems a person would browse: the root, then those mounted from a device or
/// over the network (the system's own file systems under /proc, /sys, /dev and /run left out).
std::vector<TMount> MountPoints() {
  // The root is put in by hand and stays at index 0, which SetDrive and FollowPath count on. If
  // the mounts file cannot be opened, it is the only entry.
  std::vector<TMount> Result{{"/", dtFixed}};
  std::ifstream In("/proc/self/mounts");
  std::string Line;
  while (std::getline(In, Line)) {
    std::istringstream Fields(Line);
    std::string Source, Path, Type;
    // The first three fields are the source, the mount point and the file system type. The root is
    // skipped because it is already listed.
    if (!(Fields >> Source >> Path >> Type) || Path == "/") continue;
    // Spaces and tabs in a mount point are written as octal escapes.
    std::string Plain;
    for (size_t I = 0; I < Path.size(); ++I) {
      if (Path[I] == '\\' && I + 3 < Path.size() && std::isdigit(Byte(Path[I + 1]))) {
        // "\040" is octal for 32, a space, so "/mnt/My\040Disk" becomes "/mnt/My Disk". Adding 3
        // to I, with the loop's own step, passes all four characters.
        Plain += char(std::stoi(Path.substr(I + 1, 3), nullptr, 8));
        I += 3;
      } else {
        Plain += Path[I];
      }
    }
    // Comparing with the slash added drops "/dev/shm" but keeps a mount point such as "/devices".
    for (const char* System : {"/proc", "/sys", "/dev", "/run"})
      if (Plain == System || Plain.starts_with(std::string(System) + "/")) Plain.clear();
    if (Plain.empty()) continue;
    TDriveType Kind = dtUnknown;
    // The type is tested before the source, since a disc also comes from a path under /dev/ and
    // would otherwise count as dtFixed. Types that fit no case, such as tmpfs, are left out.
    if (Type == "nfs" || Type == "nfs4" || Type == "cifs" || Type == "smb3" || Type == "fuse.sshfs") Kind = dtNetwork;
    else if (Type == "iso9660" || Type == "udf") Kind = dtCDROM;
    else if (Source.starts_with("/dev/")) Kind = dtFixed;
    else continue;
    // A place mounted more than once is listed once, with the kind found first.
    if (std::none_of(Result.begin(), Result.end(), [&](const TMount& M) { return M.Path == Plain; }))
      Result.push_back({Plain, Kind});
  }
  // Sorting starts at the second entry to keep the root in front.
  std::sort(Result.begin() + 1, Result.end(), [](const TMount& A, const TMount& B) { return A.Path < B.Path; });
  return Result;
}

}  // namespace

TDriveComboBox::TDriveComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {
  SetStyle(csDropDownList);
  BuildList();
}

// Clears the directory list's pointer back to this combo, which its Change would otherwise still
// call.
TDriveComboBox::~TDriveComboBox() { SetDirList(nullptr); }

void TDriveComboBox::CreateWnd() {
  TCustomComboBox::CreateWnd();
  if (ItemIndex() < 0 && Items()->Count() > 0) SetItemIndex(0);
}

// Reads the mounts again and keeps the choice by its path, since its index may have moved. If that
// mount is gone, the root at index 0 is chosen. FTypes is filled in step with Items, so one index
// serves both.
void TDriveComboBox::BuildList() {
  const AnsiString Chosen = MountPoint();
  const std::vector<TMount> Mounts = MountPoints();
  FTypes.clear();
  Items()->BeginUpdate();
  Items()->Clear();
  for (const TMount& M : Mounts) {
    Items()->Add(M.Path);
    FTypes.push_back(M.Type);
  }
  Items()->EndUpdate();
  const Integer Again = Items()->IndexOf(Chosen);
  SetItemIndex(Again >= 0 ? Again : 0);
}

AnsiString TDriveComboBox::MountPoint() const {
  const Integer I = ItemIndex();
  return I >= 0 && I < Items()->Count() ? Items()->Strings(I) : AnsiString();
}

TDriveType TDriveComboBox::DriveType(Integer Index) const {
  return Index >= 0 && Index < Integer(FTypes.size()) ? FTypes[size_t(Index)] : dtNoDrive;
}

void TDriveComboBox::SetDrive(char Value) {
  if (Value == cRootDrive) SetItemIndex(0);
}

void TDriveComboBox::SetDirList(TDirectoryListBox* Value) {
  // The old list must let go of this combo before the pointer to it is replaced.
  if (FDirList) FDirList->FDriveCombo = nullptr;
  ReplaceReference(FDirList, Value);
  if (FDirList) {
    FDirList->FDriveCombo = this;
    // Asks for the directory list to be told when this combo is freed, so that its Notification
    // can clear FDriveCombo.
    FreeNotification(FDirList);
    FollowPath(FDirList->Directory());
  }
}

void TDriveComboBox::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomComboBox::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDirList) FDirList = nullptr;
}

// Selects the mount point that holds Path, the longest match winning: with "/" and "/home"
// mounted, "/home/a" matches both and selects "/home". The slash added to the mount point keeps
// "/homework" from matching "/home". With no match, the root at index 0 is taken.
void TDriveComboBox::FollowPath(const AnsiString& Path) {
  Integer Best = 0;
  size_t Longest = 0;
  for (Integer I = 0; I < Items()->Count(); ++I) {
    const AnsiString M = Items()->Strings(I);
    if ((Path == M || Path.starts_with(M == "/" ? M : M + "/")) && M.size() > Longest) {
      Best = I;
      Longest = M.size();
    }
  }
  // Change does not move the directory list while this is set; otherwise selecting the mount point
  // could send the list from "/home/a" up to "/home".
  FFollowing = true;
  SetItemIndex(Best);
  FFollowing = false;
}

void TDriveComboBox::Change() {
  TCustomComboBox::Change();
  if (FFollowing || !FDirList) return;
  // With "/home" chosen, a list in "/home/a" stays and one in "/usr" moves. The root holds every
  // folder, so the first test cannot succeed for it; the last branch takes the list to "/"
  // instead.
  const AnsiString M = MountPoint();
  // Opening a file system keeps the list's folder when it lies there already.
  if (!M.empty() && !(FDirList->Directory() == M || FDirList->Directory().starts_with(M == "/" ? M : M + "/")))
    FDirList->SetDirectory(M);
  else if (M == "/")
    FDirList->SetDirectory("/");
}

// ---- TFilterComboBox

TFilterComboBox::TFilterComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {
  SetStyle(csDropDownList);
  BuildList();
}

void TFilterComboBox::CreateWnd() {
  TCustomComboBox::CreateWnd();
  if (ItemIndex() < 0 && Items()->Count() > 0) SetItemIndex(0);
}

void TFilterComboBox::SetFilter(const AnsiString& Value) {
  if (Value == FFilter) return;
  FFilter = Value;
  BuildList();
  // Hands the first mask of the new filter to the file list.
  Change();
}

// Splits the filter into pairs of name and mask: "Text|*.txt|All|*.*" gives the items "Text" and
// "All", with "*.txt" and "*.*" in FMasks at the same indexes. The first pair is selected, or
// nothing when the filter is empty.
void TFilterComboBox::BuildList() {
  FMasks.clear();
  Items()->BeginUpdate();
  Items()->Clear();
  std::string_view Rest = FFilter;
  while (!Rest.empty()) {
    const size_t Bar = std::min(Rest.find('|'), Rest.size());
    const AnsiString Name(Rest.substr(0, Bar));
    Rest.remove_prefix(std::min(Bar + 1, Rest.size()));
    const size_t Next = std::min(Rest.find('|'), Rest.size());
    AnsiString Mask(Rest.substr(0, Next));
    Rest.remove_prefix(std::min(Next + 1, Rest.size()));
    if (Mask.empty()) Mask = Name;  // a filter without its mask part filters by the name
    Items()->Add(Name);
    FMasks.push_back(Mask);
  }
  Items()->EndUpdate();
  SetItemIndex(Items()->Count() > 0 ? 0 : -1);
}

AnsiString TFilterComboBox::Mask() const {
  const Integer I = ItemIndex();
  // With nothing selected, the file list gets a mask that lets every name through.
  return I >= 0 && I < Integer(FMasks.size()) ? FMasks[size_t(I)] : AnsiString("*.*");
}

void TFilterComboBox::SetFileList(TFileListBox* Value) {
  if (ReplaceReference(FFileList, Value) && FFileList) FFileList->SetMask(Mask());
}

void TFilterComboBox::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomComboBox::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFileList) FFileList = nullptr;
}

void TFilterComboBox::Change() {
  // The file list is filtered before the inherited Change runs, so code called from there sees the
  // new list.
  if (FFileList) FFileList->SetMask(Mask());
  TCustomComboBox::Change();
}

// ---- The routines

void ProcessPath(const AnsiString& EditText, char& Drive, AnsiString& DirPart, AnsiString& FilePart) {
  const AnsiString Full = Normal(EditText);
  Drive = cRootDrive;
  // An existing folder is all DirPart: "/home/a" leaves FilePart empty. Otherwise the last part
  // counts as the file, whether it exists or not, so "/home/a/x.txt" gives "/home/a" and "x.txt".
  if (DirectoryExists(Full)) {
    DirPart = Full;
    FilePart.clear();
  } else {
    DirPart = ExtractFileDir(Full);
    if (DirPart.empty()) DirPart = "/";
    FilePart = ExtractFileName(Full);
  }
}

// Shortens a path until it is at most MaxLen wide on Canvas. "/usr/share/doc/a.txt" is tried as
// "/.../share/doc/a.txt", "/.../doc/a.txt", "/.../a.txt" and ".../a.txt". The bare name comes last
// and is returned unmeasured, so the result can still be wider than MaxLen.
AnsiString MinimizeName(const AnsiString& FileName, TCanvas* Canvas, Integer MaxLen) {
  if (!Canvas || Canvas->TextWidth(FileName) <= MaxLen) return FileName;
  const AnsiString Name = ExtractFileName(FileName);
  std::vector<AnsiString> Dirs;
  for (const auto& Part : fs::path(ExtractFileDir(FileName).c_str()).relative_path()) Dirs.push_back(Part.string());
  const AnsiString Root = FileName.starts_with('/') ? "/" : "";
  // The leading folders give way one by one to "...".
  for (size_t Keep = Dirs.size(); Keep-- > 0;) {
    AnsiString Candidate = Root + ".../";
    // Keep runs from one less than the number of folders down to 0, and this adds the last Keep of
    // them: with three folders and Keep at 2, it starts at index 1.
    for (size_t I = Dirs.size() - Keep; I < Dirs.size(); ++I) Candidate += Dirs[I] + "/";
    Candidate += Name;
    if (Canvas->TextWidth(Candidate) <= MaxLen) return Candidate;
  }
  if (Canvas->TextWidth(".../" + Name) <= MaxLen) return ".../" + Name;
  return Name;
}

// Asks for a folder and writes it to Directory only when returning true. A missing folder is an
// error unless sdAllowCreate is set; sdPrompt then asks first, and sdPerformCreate creates it.
bool SelectDirectory(AnsiString& Directory, TSelectDirOpts Options, Integer HelpCtx) {
  AnsiString Chosen = Directory.empty() ? CurrentFolder() : Directory;
  if (!SelectDirectory("Select Directory", "", Chosen)) return false;
  Chosen = Normal(Chosen);
  if (!DirectoryExists(Chosen)) {
    if (!Options.Contains(sdAllowCreate)) {
      MessageDlg("Invalid path \"" + Chosen + "\"", mtError, {mbOK}, HelpCtx);
      return false;
    }
    if (Options.Contains(sdPrompt) &&
        MessageDlg("The " + Chosen + " directory does not exist.  Create it?", mtConfirmation, {mbYes, mbNo},
                   HelpCtx) != mrYes)
      return false;
    // Without sdPerformCreate nothing is created and the result is still true, so the caller has
    // to expect a folder that does not exist yet.
    if (Options.Contains(sdPerformCreate) && !ForceDirectories(Chosen)) {
      MessageDlg("Unable to create directory \"" + Chosen + "\"", mtError, {mbOK}, HelpCtx);
      return false;
    }
  }
  Directory = Chosen;
  return true;
}

// Registers the control classes so that a form being read can create them by class name.
void Initialize_FileCtrl() {
  RegisterClasses({TFileListBox::StaticClass(), TDirectoryListBox::StaticClass(), TDriveComboBox::StaticClass(),
                   TFilterComboBox::StaticClass()});
}

}  // namespace qw

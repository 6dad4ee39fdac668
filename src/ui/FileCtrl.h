// The file controls: a folder list, a file list, a list of the mounted file systems and a filter
// list that work together to pick a file, and the path routines that go with them.
//
// Paths are POSIX paths. There are no drive letters: a path's "drive" is its root '/', and the
// drive combo box lists the mount points, "/" first, each standing for the file system mounted
// there.
#pragma once

#include "base/Files.h"
#include "ui/StdCtrls.h"

namespace qw {

class TDirectoryListBox;
class TFileListBox;
class TFilterComboBox;
class TDriveComboBox;

QW_ENUM(TFileAttr, ftReadOnly, ftHidden, ftSystem, ftVolumeID, ftDirectory, ftArchive, ftNormal)
QW_SET(TFileType, TFileAttr)
QW_ENUM(TDriveType, dtUnknown, dtNoDrive, dtFloppy, dtFixed, dtNetwork, dtCDROM, dtRAM)
QW_ENUM(TTextCase, tcLowerCase, tcUpperCase)
QW_ENUM(TSelectDirOpt, sdAllowCreate, sdPerformCreate, sdPrompt)
QW_SET(TSelectDirOpts, TSelectDirOpt)

inline constexpr Integer WNTYPE_DRIVE = 1;
/// The "drive" of every path.
inline constexpr char cRootDrive = '/';

/// The files of a folder that match a mask ("*.txt;*.pas"), with the kinds FileType names.
class TFileListBox : public TCustomListBox {
  QW_CLASS(TFileListBox, TCustomListBox)
public:
  explicit TFileListBox(TComponent* AOwner);

  char Drive() const { return cRootDrive; }
  void SetDrive(char Value);
  AnsiString Directory() const { return FDirectory; }
  void SetDirectory(const AnsiString& Value);
  /// The selected file's full path (empty when none is selected); setting it selects the file,
  /// going to its folder first when it names one.
  AnsiString FileName();
  void SetFileName(const AnsiString& Value);
  AnsiString Mask() const { return FMask; }
  void SetMask(const AnsiString& Value);
  TFileType FileType() const { return FFileType; }
  void SetFileType(TFileType Value);
  bool ShowGlyphs() const { return FShowGlyphs; }
  void SetShowGlyphs(bool Value);
  /// The edit that shows the selected file's name (or the mask).
  TEdit* FileEdit() const { return FFileEdit; }
  void SetFileEdit(TEdit* Value);

  /// Reads the folder again.
  void Update() override;
  /// Takes a path typed into the file edit: a folder goes to Directory, a mask to Mask, a
  /// file's name selects it.
  virtual void ApplyFilePath(const AnsiString& EditText);

  // The class library's protected interface.
  virtual void ReadBitmaps() {}
  virtual void Change();
  virtual void ReadFileNames();
  /// The directory with a trailing '/'.
  virtual AnsiString GetFilePath();

  TNotifyEvent OnChange;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Click() override;
  void DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) override;
  void Loaded() override;

private:
  AnsiString FDirectory;
  AnsiString FMask = "*.*";
  TFileType FFileType{ftNormal};
  bool FShowGlyphs = false;
  TEdit* FFileEdit = nullptr;
  Integer FLastIndex = -1;
};

/// The folders from the root down to the current one, then the current one's subfolders; a
/// double click (or Enter) opens the folder.
class TDirectoryListBox : public TCustomListBox {
  QW_CLASS(TDirectoryListBox, TCustomListBox)
public:
  explicit TDirectoryListBox(TComponent* AOwner);

  char Drive() const { return cRootDrive; }
  void SetDrive(char Value);
  AnsiString Directory() const { return FDirectory; }
  virtual void SetDirectory(const AnsiString& NewDirectory);
  /// Names keep their case, and names differing in case differ.
  bool PreserveCase() const { return true; }
  bool CaseSensitive() const { return true; }
  TFileListBox* FileList() const { return FFileList; }
  void SetFileList(TFileListBox* Value);
  /// The label that shows the current folder (shortened to its width).
  TLabel* DirLabel() const { return FDirLabel; }
  void SetDirLabel(TLabel* Value);

  AnsiString DisplayCase(const AnsiString& S) { return S; }
  Integer FileCompareText(const AnsiString& A, const AnsiString& B);
  /// The full path of item Index.
  AnsiString GetItemPath(Integer Index);
  /// Opens the selected folder.
  void OpenCurrent();
  void Update() override;

  // The class library's protected interface.
  virtual void Change();
  virtual void ReadBitmaps() {}
  virtual void BuildList();

  TNotifyEvent OnChange;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void DblClick() override;
  void KeyPress(WideChar& Key) override;
  void DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) override;
  void Loaded() override;

private:
  friend class TDriveComboBox;
  /// The number of items that are the path down to the current folder.
  Integer PathItems() const { return FPathItems; }
  AnsiString FDirectory;
  Integer FPathItems = 0;
  TFileListBox* FFileList = nullptr;
  TLabel* FDirLabel = nullptr;
  TDriveComboBox* FDriveCombo = nullptr;  // the combo that follows this list
};

/// The mounted file systems, "/" first; choosing one opens it in DirList.
class TDriveComboBox : public TCustomComboBox {
  QW_CLASS(TDriveComboBox, TCustomComboBox)
public:
  explicit TDriveComboBox(TComponent* AOwner);
  ~TDriveComboBox() override;

  char Drive() const { return cRootDrive; }
  void SetDrive(char Value);
  /// The mount point of the chosen file system.
  AnsiString MountPoint() const;
  TDirectoryListBox* DirList() const { return FDirList; }
  void SetDirList(TDirectoryListBox* Value);
  TTextCase TextCase() const { return FTextCase; }
  void SetTextCase(TTextCase Value) { FTextCase = Value; }
  /// The kind of file system mounted at item Index.
  TDriveType DriveType(Integer Index) const;

  // The class library's protected interface.
  virtual void BuildList();
  void Change() override;

  /// Chooses the file system that holds Path (the longest mount point that is a prefix of it).
  void FollowPath(const AnsiString& Path);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CreateWnd() override;

private:
  std::vector<TDriveType> FTypes;
  TDirectoryListBox* FDirList = nullptr;
  TTextCase FTextCase = tcLowerCase;
  bool FFollowing = false;
};

/// The file types of a filter ("Text files (*.txt)|*.txt|All files (*.*)|*.*"); choosing one
/// sets FileList's mask.
class TFilterComboBox : public TCustomComboBox {
  QW_CLASS(TFilterComboBox, TCustomComboBox)
public:
  explicit TFilterComboBox(TComponent* AOwner);

  AnsiString Filter() const { return FFilter; }
  void SetFilter(const AnsiString& Value);
  /// The chosen type's mask.
  AnsiString Mask() const;
  TFileListBox* FileList() const { return FFileList; }
  void SetFileList(TFileListBox* Value);

  void Change() override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CreateWnd() override;

private:
  void BuildList();
  AnsiString FFilter = "All files (*.*)|*.*";
  std::vector<AnsiString> FMasks;
  TFileListBox* FFileList = nullptr;
};

/// Splits a typed path (relative ones taken from the current folder) into its drive ('/'), its
/// folder and its file part; a path that names a folder has no file part.
void ProcessPath(const AnsiString& EditText, char& Drive, AnsiString& DirPart, AnsiString& FilePart);
/// FileName shortened to fit MaxLen pixels on Canvas: leading folders give way to "...", and at
/// last only the file's name is left.
AnsiString MinimizeName(const AnsiString& FileName, TCanvas* Canvas, Integer MaxLen);
/// Asks for a folder, starting at Directory; with sdAllowCreate a folder that does not exist is
/// accepted (after a question with sdPrompt) and made with sdPerformCreate.
bool SelectDirectory(AnsiString& Directory, TSelectDirOpts Options, Integer HelpCtx);

}  // namespace qw

// The file controls unit for scripts: the folder, file, drive and filter lists and the path
// routines. A drive reads as a string of one character and is written from the first character
// of the string given.
#include "bindings/Binding.h"
#include "bindings/Units.h"
#include "ui/FileCtrl.h"

namespace qw {

namespace {

using namespace bind;

/// Setting a combo box's Text chooses the item of that text as a person would (the partner
/// controls follow).
template <class T>
void ChooseText(T* C, const AnsiString& Text) {
  // IndexOf gives -1 for a text that is not in the list, and that is passed on as it is, which
  // leaves no item selected. With the items "Text files" and "All files", setting "All files"
  // selects index 1.
  C->SetItemIndex(C->Items()->IndexOf(Text));
  // Selecting an item from code does not raise the change by itself, so it is called here;
  // otherwise the box would show the new choice while its partners kept the old drive or mask. It
  // comes after the selection, and runs even when no item matched.
  C->Change();
}

// Shared by the directory list, the drive box and the file list, each of which has a Drive of a
// single char.
template <class T>
AnsiString GetDrive(T* C) {
  // The arguments are a count and a character: drive 'c' becomes the string "c", with no colon
  // added.
  return AnsiString(1, C->Drive());
}
// The write side for the same three controls. It takes a Variant so that the choice of character
// is left to VariantToChar.
template <class T>
void SetDrive(T* C, const Variant& V) {
  // A script may hand over more than the letter: from "c:\data" only 'c' reaches the control, and
  // the folder part is dropped. A folder is set through Directory instead.
  C->SetDrive(VariantToChar(V));
}

// The constants are ordinals, and two option sets both start at 0: sdAllowCreate to sdPrompt, and
// sdNewFolder to sdValidateDir. Their bits therefore overlap, and a value made for one set means
// something else in the other. Mask, PreserveCase and CaseSensitive have no setter here and can
// only be read.
const TEntry cEntries[] = {
    Routine<+[](const AnsiString& EditText, AnsiString& Drive, AnsiString& DirPart, AnsiString& FilePart) {
      // The native routine fills in a char while the script's Drive is a string, so a local stands
      // between them. It starts at 0 to be defined whatever the routine does.
      char D = 0;
      // DirPart and FilePart are already strings and are filled in directly; only the drive needs
      // the detour through D.
      ProcessPath(EditText, D, DirPart, FilePart);
      // Reached only when ProcessPath returns normally; if it throws, Drive keeps what the script
      // passed. The result is one character long in each case, even if D is still 0, so a script
      // can't test for an empty string here.
      Drive = AnsiString(1, D);
    }>("ProcessPath", "procedure(const EditText: string; var Drive: Char; var DirPart: string; var FilePart: string)"),
    TakesNil(Routine<&MinimizeName>("MinimizeName",
                                    "function(const FileName: TFileName; Canvas: TCanvas; MaxLen: Integer): TFileName"),
             "Canvas"),
    Routine<+[](AnsiString& Directory, const Variant& Options, Integer HelpCtx) {
      // The mask of 7 keeps bits 0 to 2, which are sdAllowCreate, sdPerformCreate and sdPrompt,
      // and drops higher ones that are not part of this set. A value of 13 (8 + 4 + 1) becomes 5,
      // that is sdPrompt with sdAllowCreate. The mask comes before the cast to Byte, so the cast
      // loses nothing.
      return SelectDirectory(Directory, TSelectDirOpts::FromInteger(Byte(SetBits(Options) & 7)), HelpCtx);
    }>("SelectDirectory", "function(var Directory: string; Options: TSelectDirOpts; HelpCtx: Integer): Boolean"),
    Routine<+[](std::string_view Name) { return DirectoryExists(Name); }>("DirectoryExists",
                                                                          "function(const Name: string): Boolean"),
    Routine<+[](std::string_view Dir) { return ForceDirectories(Dir); }>("ForceDirectories",
                                                                         "function(const Dir: string): Boolean"),

    Method<TDirectoryListBox, &TDirectoryListBox::SetDirectory>("SetDirectory",
                                                                "procedure(const NewDirectory: string)"),
    Method<TDirectoryListBox, &TDirectoryListBox::Change>("Change", "procedure"),
    Method<TDirectoryListBox, &TDirectoryListBox::ReadBitmaps>("ReadBitmaps", "procedure"),
    Method<TDirectoryListBox, &TDirectoryListBox::BuildList>("BuildList", "procedure"),
    Method<TDirectoryListBox, &TDirectoryListBox::DisplayCase>("DisplayCase", "function(const S: string): string"),
    Method<TDirectoryListBox, &TDirectoryListBox::FileCompareText>("FileCompareText",
                                                                    "function(const A: string; const B: string): Integer"),
    Method<TDirectoryListBox, &TDirectoryListBox::GetItemPath>("GetItemPath", "function(Index: Integer): string"),
    Method<TDirectoryListBox, &TDirectoryListBox::OpenCurrent>("OpenCurrent", "procedure"),
    Method<TDirectoryListBox, &TDirectoryListBox::Update>("Update", "procedure"),
    Method<TDriveComboBox, &TDriveComboBox::BuildList>("BuildList", "procedure"),
    Method<TFileListBox, &TFileListBox::ReadBitmaps>("ReadBitmaps", "procedure"),
    Method<TFileListBox, &TFileListBox::Change>("Change", "procedure"),
    Method<TFileListBox, &TFileListBox::ReadFileNames>("ReadFileNames", "procedure"),
    Method<TFileListBox, &TFileListBox::GetFilePath>("GetFilePath", "function: string"),
    Method<TFileListBox, &TFileListBox::Update>("Update", "procedure"),
    Method<TFileListBox, &TFileListBox::ApplyFilePath>("ApplyFilePath", "procedure(const EditText: string)"),

    Class<TDirectoryListBox>(),
    Class<TDriveComboBox>(),
    Class<TFileListBox>(),
    Class<TFilterComboBox>(),

    TypedConstant("ftReadOnly", 0, varByte),
    TypedConstant("ftHidden", 1, varByte),
    TypedConstant("ftSystem", 2, varByte),
    TypedConstant("ftVolumeID", 3, varByte),
    TypedConstant("ftDirectory", 4, varByte),
    TypedConstant("ftArchive", 5, varByte),
    TypedConstant("ftNormal", 6, varByte),
    TypedConstant("dtUnknown", 0, varByte),
    TypedConstant("dtNoDrive", 1, varByte),
    TypedConstant("dtFloppy", 2, varByte),
    TypedConstant("dtFixed", 3, varByte),
    TypedConstant("dtNetwork", 4, varByte),
    TypedConstant("dtCDROM", 5, varByte),
    TypedConstant("dtRAM", 6, varByte),
    TypedConstant("tcLowerCase", 0, varByte),
    TypedConstant("tcUpperCase", 1, varByte),
    TypedConstant("WNTYPE_DRIVE", 1, varByte),
    TypedConstant("sdAllowCreate", 0, varByte),
    TypedConstant("sdPerformCreate", 1, varByte),
    TypedConstant("sdPrompt", 2, varByte),
    TypedConstant("sdNewFolder", 0, varByte),
    TypedConstant("sdShowEdit", 1, varByte),
    TypedConstant("sdShowShares", 2, varByte),
    TypedConstant("sdNewUI", 3, varByte),
    TypedConstant("sdShowFiles", 4, varByte),
    TypedConstant("sdValidateDir", 5, varByte),

    Property<TDirectoryListBox, &GetDrive<TDirectoryListBox>, &SetDrive<TDirectoryListBox>>("Drive", "Char"),
    Property<TDirectoryListBox, &TDirectoryListBox::Directory, &TDirectoryListBox::SetDirectory>("Directory",
                                                                                                "string"),
    Property<TDirectoryListBox, &TDirectoryListBox::PreserveCase>("PreserveCase", "Boolean"),
    Property<TDirectoryListBox, &TDirectoryListBox::CaseSensitive>("CaseSensitive", "Boolean"),
    Property<TDriveComboBox, +[](TDriveComboBox* C) { return C->Text(); },
             &ChooseText<TDriveComboBox>>("Text", "TCaption"),
    Property<TDriveComboBox, &GetDrive<TDriveComboBox>, &SetDrive<TDriveComboBox>>("Drive", "Char"),
    Property<TFileListBox, &GetDrive<TFileListBox>, &SetDrive<TFileListBox>>("Drive", "Char"),
    Property<TFileListBox, &TFileListBox::Directory, &TFileListBox::SetDirectory>("Directory", "string"),
    Property<TFileListBox, &TFileListBox::FileName, &TFileListBox::SetFileName>("FileName", "string"),
    Property<TFilterComboBox, &TFilterComboBox::Mask>("Mask", "string"),
    Property<TFilterComboBox, +[](TFilterComboBox* C) { return C->Text(); },
             &ChooseText<TFilterComboBox>>("Text", "TCaption"),
};

}  // namespace

// The way in for whoever registers the unit; everything else in this file is private to it.
const bind::TUnit& FileCtrl_2007() {
  // Built on the first call and shared by later ones.
  static const bind::TUnit Unit{"FileCtrl_2007", cEntries};
  // Returned by reference to a static, so the caller doesn't own it.
  return Unit;
}

}  // namespace qw

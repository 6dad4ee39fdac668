// The file controls: which entries a file list shows, the folder list's path and subfolders, the
// links between the four controls, and the path routines.
#include <sys/stat.h>

#include <fstream>

#include "support/TestSupport.h"
#include "support/FormTestKit.h"
#include "platform/Input.h"
#include "ui/Dialogs.h"
#include "ui/FileCtrl.h"

namespace qw::test {
namespace {

/// A folder with a.txt, b.pas, r.txt (read-only), .hidden and the subfolders sub and zz.
class FileControls : public OneFormTest {
protected:
  void SetUp() override {
    OneFormTest::SetUp();
    for (const char* Name : {"a.txt", "b.pas", "r.txt", ".hidden"}) std::ofstream(Temp.Path(Name)) << "x";
    chmod(Temp.Path("r.txt").c_str(), 0444);
    ForceDirectories(Temp.Path("sub/deeper"));
    ForceDirectories(Temp.Path("zz"));
  }
  template <class T>
  T* Add() {
    auto* C = new T(F.get());
    C->SetParent(F.get());
    return C;
  }
  static std::string ItemsOf(TStrings* S) { return S->CommaText(); }
  TTempFolder Temp;
};

TEST_F(FileControls, AFileListShowsWhatItsMaskAndFileTypeTake) {
  auto* List = Add<TFileListBox>();
  List->SetDirectory(Temp.Path());
  const struct {
    const char* Mask;
    TFileType Type;
    const char* Items;
  } Cases[] = {
      {"*.*", {ftNormal}, "a.txt,b.pas,r.txt"},
      {"*.txt", {ftNormal}, "a.txt,r.txt"},
      {"*.PAS;b*", {ftNormal}, "b.pas"},  // masks match whatever the case
      {"*.txt", {ftReadOnly}, "r.txt"},
      {"*", {ftNormal, ftHidden}, ".hidden,a.txt,b.pas,r.txt"},
      {"*.*", {ftDirectory}, "[..],[sub],[zz]"},
      {"s*", {ftNormal, ftDirectory}, "[..],[sub]"},
  };
  for (const auto& C : Cases) {
    List->SetMask(C.Mask);
    List->SetFileType(C.Type);
    EXPECT_EQ(ItemsOf(List->Items()), C.Items) << C.Mask << " " << C.Type.ToInteger();
  }
  // A file shows once it is there and the list is read again.
  std::ofstream(Temp.Path("new.pas")) << "x";
  List->Update();
  EXPECT_EQ(ItemsOf(List->Items()), "[..],[sub]");
  List->SetMask("*.pas");
  List->SetFileType({ftNormal});
  EXPECT_EQ(ItemsOf(List->Items()), "b.pas,new.pas");
  EXPECT_EQ(List->GetFilePath(), Temp.Path() + "/");
}

TEST_F(FileControls, TheFolderListShowsThePathThenTheSubfolders) {
  auto* Dirs = Add<TDirectoryListBox>();
  Dirs->SetDirectory(Temp.Path());
  const Integer Depth = Dirs->Items()->Count() - 2;  // the path's folders; then sub and zz
  EXPECT_EQ(Dirs->Items()->Strings(0), "/");
  EXPECT_EQ(Dirs->ItemIndex(), Depth - 1) << "the current folder is selected";
  EXPECT_EQ(Dirs->GetItemPath(Depth - 1), Temp.Path());
  EXPECT_EQ(Dirs->GetItemPath(Depth), Temp.Path("sub"));
  EXPECT_EQ(Dirs->GetItemPath(0), "/");
  EXPECT_EQ(Dirs->Items()->Strings(Depth + 1), "zz");
  Integer Changes = 0;
  Dirs->OnChange = [&](TObject*) { ++Changes; };
  Dirs->SetItemIndex(Depth);
  Dirs->OpenCurrent();
  EXPECT_EQ(Dirs->Directory(), Temp.Path("sub"));
  EXPECT_EQ(Dirs->Items()->Strings(Dirs->Items()->Count() - 1), "deeper");
  EXPECT_EQ(Changes, 1);
  // Going up: the path item of the parent.
  Dirs->SetItemIndex(Depth - 1);
  Dirs->OpenCurrent();
  EXPECT_EQ(Dirs->Directory(), Temp.Path());
  EXPECT_THROW(Dirs->SetDirectory(Temp.Path("missing")), EInOutError);
  EXPECT_EQ(Dirs->Directory(), Temp.Path());
  EXPECT_EQ(Changes, 2);
}

TEST_F(FileControls, TheFourControlsFollowEachOther) {
  auto* Dirs = Add<TDirectoryListBox>();
  auto* Files = Add<TFileListBox>();
  auto* Filter = Add<TFilterComboBox>();
  auto* Drives = Add<TDriveComboBox>();
  auto* Edit = Add<TEdit>();
  auto* Label = Add<TLabel>();
  Label->SetAutoSize(false);
  Label->SetWidth(80);
  Dirs->SetFileList(Files);
  Dirs->SetDirLabel(Label);
  Drives->SetDirList(Dirs);
  Filter->SetFilter("Text files (*.txt)|*.txt|Pascal files|*.pas|All files (*.*)|*.*");
  Filter->SetFileList(Files);
  Files->SetFileEdit(Edit);
  F->Show();

  EXPECT_EQ(ItemsOf(Filter->Items()), "\"Text files (*.txt)\",\"Pascal files\",\"All files (*.*)\"");
  EXPECT_EQ(Files->Mask(), "*.txt");
  Dirs->SetDirectory(Temp.Path());
  EXPECT_EQ(Files->Directory(), Temp.Path());
  EXPECT_EQ(ItemsOf(Files->Items()), "a.txt,r.txt");
  EXPECT_EQ(Edit->Text(), "*.txt") << "no file chosen: the edit shows the mask";
  EXPECT_EQ(Label->Caption(), MinimizeName(Temp.Path(), Label->Canvas(), 80));
  EXPECT_LT(Label->Canvas()->TextWidth(Label->Caption()), 81);

  Filter->SetItemIndex(1);
  Filter->Change();
  EXPECT_EQ(ItemsOf(Files->Items()), "b.pas");
  Files->SetFileName("b.pas");
  EXPECT_EQ(Files->FileName(), Temp.Path("b.pas"));
  EXPECT_EQ(Edit->Text(), "b.pas");

  // A typed path: a folder opens, a mask filters, a name selects.
  Files->ApplyFilePath(Temp.Path("sub"));
  EXPECT_EQ(Files->Directory(), Temp.Path("sub"));
  Files->ApplyFilePath(Temp.Path("*.txt"));
  EXPECT_EQ(Files->Directory(), Temp.Path());
  EXPECT_EQ(Files->Mask(), "*.txt");
  Files->ApplyFilePath("r.txt");
  EXPECT_EQ(Files->FileName(), Temp.Path("r.txt"));

  // The drive list has the root first and follows the folder list to the file system it is on.
  EXPECT_EQ(Drives->Items()->Strings(0), "/");
  EXPECT_EQ(Drives->DriveType(0), dtFixed);
  EXPECT_EQ(Drives->Drive(), '/');
  const AnsiString Mount = Drives->MountPoint();
  EXPECT_TRUE(Temp.Path().starts_with(Mount)) << Mount;
  Drives->SetItemIndex(0);
  Drives->Change();
  if (Mount != "/") EXPECT_EQ(Dirs->Directory(), "/");

  // A freed partner is forgotten.
  delete Files;
  Dirs->SetDirectory(Temp.Path("zz"));
  delete Dirs;
  EXPECT_EQ(Drives->DirList(), nullptr);
}

TEST(FileRoutines, MinimizeNameDropsLeadingFoldersFirst) {
  TBitmap B;
  TCanvas* C = B.Canvas();
  const AnsiString Long = "/home/user/projects/board/schematic.pas";
  const Integer Full = C->TextWidth(Long);
  const struct {
    Integer Width;
    const char* Expected;
  } Cases[] = {
      {Full, "/home/user/projects/board/schematic.pas"},
      {C->TextWidth("/.../projects/board/schematic.pas"), "/.../projects/board/schematic.pas"},
      {C->TextWidth("/.../board/schematic.pas") + 1, "/.../board/schematic.pas"},
      {C->TextWidth(".../schematic.pas"), ".../schematic.pas"},
      {5, "schematic.pas"},
  };
  for (const auto& Case : Cases) EXPECT_EQ(MinimizeName(Long, C, Case.Width), Case.Expected) << Case.Width;
}

TEST(FileRoutines, ProcessPathSplitsATypedPath) {
  TTempFolder Temp;
  ForceDirectories(Temp.Path("dir"));
  const struct {
    AnsiString Text, Dir, File;
  } Cases[] = {
      {Temp.Path("dir"), Temp.Path("dir"), ""},
      {Temp.Path("dir/x.pas"), Temp.Path("dir"), "x.pas"},
      {Temp.Path("dir/../dir/*.txt"), Temp.Path("dir"), "*.txt"},
      {"/", "/", ""},
  };
  for (const auto& C : Cases) {
    char Drive = 0;
    AnsiString Dir, File;
    ProcessPath(C.Text, Drive, Dir, File);
    EXPECT_EQ(Drive, '/');
    EXPECT_EQ(Dir, C.Dir) << C.Text;
    EXPECT_EQ(File, C.File) << C.Text;
  }
}

TEST(FileRoutines, SelectDirectoryMakesAMissingFolderOnlyWhenAllowed) {
  TTempFolder Temp;
  const AnsiString Missing = Temp.Path("new/folder");
  TDialogAnswer Pick;
  Pick.Text = Missing;
  {
    // Not allowed: the error is shown and nothing is chosen.
    TDialogScript Script{Pick, TDialogAnswer{mrOk}};
    AnsiString Dir = Temp.Path();
    EXPECT_FALSE(SelectDirectory(Dir, {}, 0));
    EXPECT_EQ(Dir, Temp.Path());
    EXPECT_EQ(Script.Requests().at(1).Kind, dkMessage);
  }
  {
    // Asked and refused.
    TDialogScript Script{Pick, TDialogAnswer{mrNo}};
    AnsiString Dir;
    EXPECT_FALSE(SelectDirectory(Dir, {sdAllowCreate, sdPerformCreate, sdPrompt}, 0));
    EXPECT_FALSE(DirectoryExists(Missing));
  }
  {
    // Allowed without being made.
    TDialogScript Script{Pick};
    AnsiString Dir;
    EXPECT_TRUE(SelectDirectory(Dir, {sdAllowCreate}, 0));
    EXPECT_EQ(Dir, Missing);
    EXPECT_FALSE(DirectoryExists(Missing));
  }
  TDialogScript Script{Pick, TDialogAnswer{mrYes}};
  AnsiString Dir;
  EXPECT_TRUE(SelectDirectory(Dir, {sdAllowCreate, sdPerformCreate, sdPrompt}, 0));
  EXPECT_EQ(Dir, Missing);
  EXPECT_TRUE(DirectoryExists(Missing));
}

}  // namespace
}  // namespace qw::test

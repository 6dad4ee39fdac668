// The file controls: which entries a file list shows, the folder list's path and subfolders, the
// links between the four controls, and the path routines.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "support/TestSupport.h"
#include "support/FormTestKit.h"
#include "base/Paths.h"
#include "platform/Gdi.h"
#include "platform/Input.h"
#include "platform/Screenshot.h"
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
  // Shortened from the left: the folder's own name stays (even where it alone is wider than the
  // label, as the temporary folder's random name can be).
  EXPECT_TRUE(Label->Caption().ends_with(ExtractFileName(Temp.Path()))) << Label->Caption();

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

namespace qw::test {
namespace {

// The four file controls on a form, painted and saved as a picture for the documentation; sampled
// pixels check the open and closed folder glyphs, the chosen file and the file glyphs.
class FileCtrlGallery : public FormTest {};

TEST_F(FileCtrlGallery, TheFileControlsPaintTheirParts) {
  // A fixed folder, so that the picture is the same from run to run.
  const AnsiString Folder = (std::filesystem::temp_directory_path() / "quillwork-gallery" / "board").string();
  ForceDirectories(Folder + "/footprints");
  ForceDirectories(Folder + "/symbols");
  for (const char* Name : {"board.pas", "netlist.pas", "notes.txt", "parts.pas"}) std::ofstream(Folder + "/" + Name) << "x";
  std::unique_ptr<TForm> F(new TForm(Application, 0));
  F->SetCaption("File controls");
  F->SetBounds(40, 40, 470, 260);
  auto Put = [&](auto* C, Integer X, Integer Y, Integer W, Integer H) {
    C->SetParent(F.get());
    C->SetBounds(X, Y, W, H);
    return C;
  };
  auto* Edit = Put(new TEdit(F.get()), 10, 10, 220, 24);
  auto* Files = Put(new TFileListBox(F.get()), 10, 40, 220, 130);
  auto* Filter = Put(new TFilterComboBox(F.get()), 10, 180, 220, 24);
  auto* Label = Put(new TLabel(F.get()), 240, 14, 210, 16);
  auto* Dirs = Put(new TDirectoryListBox(F.get()), 240, 40, 210, 130);
  auto* Drives = Put(new TDriveComboBox(F.get()), 240, 180, 210, 24);
  Label->SetAutoSize(false);
  Files->SetShowGlyphs(true);
  Files->SetFileEdit(Edit);
  Filter->SetFilter("Script files (*.pas)|*.pas|All files (*.*)|*.*");
  Filter->SetFileList(Files);
  Dirs->SetFileList(Files);
  Dirs->SetDirLabel(Label);
  Drives->SetDirList(Dirs);
  Dirs->SetDirectory(Folder);
  Files->SetFileName("netlist.pas");
  F->Show();
  Pump();
  std::string Png = std::string(QW_DOCS_IMAGES) + "/file-controls.png";
  ASSERT_TRUE(SaveWindowToPNG(F->Handle(), Png));
  HBITMAP Shot = CaptureWindow(F->Handle());
  ASSERT_NE(Shot, HBITMAP(0));
  HDC DC = CreateCompatibleDC(0);
  HGDIOBJ Old = SelectObject(DC, Shot);
  TRect W;
  GetWindowRect(F->Handle(), &W);
  auto Pixel = [&](TControl* C, TPoint P) {
    TPoint S = C->ClientToScreen(P);
    return GetPixel(DC, S.X - W.Left, S.Y - W.Top);
  };
  const TRect Chosen = Files->ItemRect(Files->ItemIndex());
  EXPECT_EQ(Files->Items()->Strings(Files->ItemIndex()), "netlist.pas");
  EXPECT_EQ(Pixel(Files, {Chosen.Right - 4, Chosen.Top + 3}), COLORREF(ColorToRGB(clHighlight))) << "the chosen file";
  const TRect First = Files->ItemRect(0);
  EXPECT_EQ(Pixel(Files, {First.Left + 7, First.Top + First.Height() / 2}), RGB(255, 255, 255)) << "a file's page";
  // The current folder is open (light yellow), a subfolder closed (darker).
  const Integer Current = Dirs->ItemIndex();
  const TRect Open = Dirs->ItemRect(Current), Closed = Dirs->ItemRect(Current + 1);
  EXPECT_EQ(Pixel(Dirs, {Open.Left + Current * 8 + 8, Open.Top + Open.Height() / 2 + 2}), RGB(255, 255, 128));
  EXPECT_EQ(Pixel(Dirs, {Closed.Left + Current * 8 + 16, Closed.Top + Closed.Height() / 2 + 2}), RGB(224, 192, 64));
  EXPECT_EQ(Edit->Text(), "netlist.pas");
  EXPECT_EQ(Filter->Text(), "Script files (*.pas)");
  EXPECT_EQ(Drives->Text(), Drives->MountPoint());
  SelectObject(DC, Old);
  DeleteDC(DC);
  DeleteObject(Shot);
}

}  // namespace
}  // namespace qw::test

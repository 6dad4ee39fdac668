// The file controls unit for scripts: what it registers, drives as one-character strings, and a
// file list driven from a script.
#include <gtest/gtest.h>

#include <fstream>

#include "ControlFixture.h"
#include "support/TestSupport.h"
#include "ui/FileCtrl.h"

namespace qw {

namespace {

using namespace bind;

// Fixture for the script tests: each test gets its own temporary folder and four file controls,
// which scripts reach by name through Obj.
class FileCtrlScripts : public test::ControlScriptTest {
protected:
  void SetUp() override {
    ControlScriptTest::SetUp();
    RegisterUnit(StdCtrls_2007());
    RegisterUnit(FileCtrl_2007());
    // Two names match *.sch and one matches *.txt, so a list's items show which mask is in force.
    // Each temporary stream closes at the end of its statement, so the files are written before
    // the controls are made.
    for (const char* Name : {"a.sch", "b.sch", "c.txt"}) std::ofstream(Temp.Path(Name)) << "x";
    ForceDirectories(Temp.Path("lib"));
    Files = Add<TFileListBox>("Files");
    Dirs = Add<TDirectoryListBox>("Dirs");
    Drives = Add<TDriveComboBox>("Drives");
    Filter = Add<TFilterComboBox>("Filter");
  }
  test::TTempFolder Temp;
  // Scripts find the controls by name; of these pointers only Files is also read from C++, to
  // check what a script changed.
  TFileListBox* Files = nullptr;
  TDirectoryListBox* Dirs = nullptr;
  TDriveComboBox* Drives = nullptr;
  TFilterComboBox* Filter = nullptr;
};

}  // namespace

TEST(FileCtrlCounts, RegisterWhatTheUnitDeclares) {
  const TTotals T = CountEntries(FileCtrl_2007());
  EXPECT_EQ(T[size_t(TKind::Routine)], 5u);
  EXPECT_EQ(T[size_t(TKind::Member)], 16u);
  EXPECT_EQ(T[size_t(TKind::Class)], 4u);
  EXPECT_EQ(T[size_t(TKind::Constant)], 26u);
  EXPECT_EQ(T[size_t(TKind::Property)], 11u);
  // The remaining kinds must stay at zero, so an entry registered under the wrong kind fails here
  // as well as in its own count.
  for (TKind K : {TKind::RecordType, TKind::Event, TKind::Variable, TKind::Interface, TKind::Field})
    EXPECT_EQ(T[size_t(K)], 0u);
}

TEST_F(FileCtrlScripts, DrivesFoldersAndFiles) {
  const std::string Folder = Temp.Path();
  const struct {
    std::string Script, Result;
  } Cases[] = {
      {"TDriveComboBox(Obj('Drives')).Drive", "/"},
      {"Length(TDriveComboBox(Obj('Drives')).Drive)", "1"},
      {"TDriveComboBox(Obj('Drives')).Text", "/"},
      // An empty drive hands #0 over, which names no drive: nothing changes.
      {"begin TFileListBox(Obj('Files')).Drive := ''; Result := TFileListBox(Obj('Files')).Drive end", "/"},
      {"WNTYPE_DRIVE", "1"},
      {"dtRAM", "6"},
      {"ftNormal + sdValidateDir + tcUpperCase", "12"},
      {"TDirectoryListBox(Obj('Dirs')).PreserveCase and TDirectoryListBox(Obj('Dirs')).CaseSensitive", "True"},
      {"TDirectoryListBox(Obj('Dirs')).FileCompareText('a', 'B') > 0", "True"},
      {"TFilterComboBox(Obj('Filter')).Mask", "*.*"},
      {"var D, P, F; begin ProcessPath('/usr/../tmp/x.pas', D, P, F); Result := D + P + '|' + F end", "//tmp|x.pas"},
      {"DirectoryExists('/nonexistent/folder')", "False"},
  };
  // The cases share one set of controls. In the ProcessPath case '..' cancels 'usr', so D and P
  // together read '//tmp' and F is 'x.pas'.
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;

  // L is script text pasted into the programs below, not a value.
  const std::string L = "TFileListBox(Obj('Files'))";
  // The file list is linked first, then only the directory list is given the folder. The mask
  // drops c.txt from the items.
  EXPECT_EQ(Answer("begin TDirectoryListBox(Obj('Dirs')).FileList := " + L +
                   "; TDirectoryListBox(Obj('Dirs')).Directory := '" + Folder + "'; " + L +
                   ".Mask := '*.sch'; Result := " + L + ".Items.CommaText end"),
            "a.sch,b.sch");
  // No script set this list's folder directly, so a match shows that the link carried it over.
  EXPECT_EQ(Files->Directory(), Folder);
  // A bare name goes in and the full path comes back, built on the list's current folder.
  EXPECT_EQ(Answer("begin " + L + ".FileName := 'b.sch'; Result := " + L + ".FileName end"),
            Temp.Path("b.sch"));
  // A pattern in place of a file name becomes the new mask, replacing '*.sch', while the folder
  // stays.
  EXPECT_EQ(Answer("begin " + L + ".ApplyFilePath('*.txt'); Result := " + L + ".Items.CommaText end"), "c.txt");
  EXPECT_EQ(Answer(L + ".GetFilePath"), Folder + "/");
  // The last item is 'lib' because it is the only subfolder so far; 'made' is created further down
  // and must stay after this check.
  EXPECT_EQ(Answer("TDirectoryListBox(Obj('Dirs')).GetItemPath(TDirectoryListBox(Obj('Dirs')).Items.Count - 1)"),
            Temp.Path("lib"));
  // A leading '!' is how Answer reports an error that the script raised.
  EXPECT_EQ(Answer("begin TDirectoryListBox(Obj('Dirs')).Directory := '" + Temp.Path("gone") + "' end"),
            "!Invalid path \"" + Temp.Path("gone") + "\"");
  EXPECT_EQ(Answer("ForceDirectories('" + Temp.Path("made/here") + "')"), "True");
  EXPECT_TRUE(DirectoryExists(Temp.Path("made/here")));
  // Without a canvas to measure on, the name stays whole.
  EXPECT_EQ(Answer("MinimizeName('/a/b/c/d.txt', nil, 10)"), "/a/b/c/d.txt");
}

}  // namespace qw

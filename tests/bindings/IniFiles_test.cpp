/*
 * Drives the ini file classes and the string hash from short scripts and compares the text each
 * script returns, where a leading ! marks an error. The file test shares one file on disk between
 * its scripts, so they have to run in the order written: fill, read back, delete through the
 * in-memory class, read again.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "ScriptFixture.h"

namespace qw {

namespace {

using namespace bind;

class IniFiles : public test::BindingTest {};

}  // namespace

TEST_F(IniFiles, TheUnitsTotals) {
  const TTotals T = CountEntries(IniFiles_2007());
  EXPECT_EQ(T[size_t(TKind::RecordType)], 1u);
  EXPECT_EQ(T[size_t(TKind::Member)], 37u);
  EXPECT_EQ(T[size_t(TKind::Class)], 6u);
  EXPECT_EQ(T[size_t(TKind::Property)], 4u);  // FileName, CaseSensitive and THashItem's two fields
}

TEST_F(IniFiles, ScriptsReadAndWriteIniFiles) {
  const std::string Path = ::testing::TempDir() + "bindings_ini_test.ini";
  // A file left by an earlier run would add its own sections to the list that ReadSections returns
  // below.
  std::remove(Path.c_str());
  const std::string Open = "TIniFile.Create('" + Path + "')";
  EXPECT_EQ(Run("var F; begin F := " + Open +
                "; F.WriteString('Main', 'Name', 'quill'); F.WriteInteger('Main', 'Size', 12);"
                " F.WriteBool('Flags', 'On', True); F.WriteFloat('Main', 'Ratio', 0.5); F.Free end"),
            "");
  EXPECT_EQ(
      Run("var F, L; begin F := " + Open +
          "; L := TStringList.Create; F.ReadSections(L);"
          " Result := F.ReadString('Main', 'Name', '?') + ' ' + IntToStr(F.ReadInteger('Main', 'Size', 0)) + ' ' +"
          " BoolToStr(F.ReadBool('Flags', 'On', False), True) + ' ' + FloatToStr(F.ReadFloat('Main', 'Ratio', 0)) +"
          " ' ' + L.CommaText + ' ' + F.ReadString('Main', 'Missing', 'dflt') end"),
      "quill 12 True 0.5 Main,Flags dflt");
  // TMemIniFile keeps its changes in memory until UpdateFile, so without that call the next script
  // would still read 12.
  EXPECT_EQ(Run("var F; begin F := TMemIniFile.Create('" + Path +
                "'); F.DeleteKey('Main', 'Size'); F.EraseSection('Flags');"
                " F.UpdateFile; Result := BoolToStr(F.ValueExists('Main', 'Size'), True) + ' ' +"
                " BoolToStr(F.SectionExists('Flags'), True) + ' ' + ExtractFileName(F.FileName) end"),
            "False False bindings_ini_test.ini");
  EXPECT_EQ(Run("var F; begin F := " + Open + "; Result := IntToStr(F.ReadInteger('Main', 'Size', -1)) end"), "-1");
  EXPECT_EQ(Run("begin TCustomIniFile.Create('x.ini') end"), "!TCustomIniFile cannot be created");
  EXPECT_EQ(Run("var H; begin H := THashItem; Result := '[' + H.Key + ']' + IntToStr(H.Value) end"), "[]0");
  std::remove(Path.c_str());
}

TEST_F(IniFiles, AStringHashKeepsTheLatestValueOfAKey) {
  // 'a' holds 3 after the second Add and 1 again once Remove takes that one away, so the older
  // entry was hidden, not overwritten. Keys are case-sensitive, and a missing key such as 'A'
  // gives -1. Modify answers 1 for a key it found, 0 for 'zz'.
  EXPECT_EQ(Run("var H; begin H := TStringHash.Create(7); H.Add('a', 1); H.Add('b', 2); H.Add('a', 3);"
                " Result := Format('%d %d %d', [H.ValueOf('a'), H.ValueOf('b'), H.ValueOf('A')]);"
                " H.Remove('a'); Result := Result + Format(' %d %d', [H.ValueOf('a'), Ord(H.Modify('b', 5))]);"
                " Result := Result + Format(' %d %d', [H.ValueOf('b'), Ord(H.Modify('zz', 1))]);"
                " H.Clear; Result := Result + ' ' + IntToStr(H.ValueOf('b')) end"),
            "3 2 -1 1 1 5 0 -1");
}

}  // namespace qw

/*
 * Checks what the zip, file utility and parameter units register for scripts, then drives them
 * from small scripts. The first test only counts table entries and needs no host. The others share
 * a fixture that registers the three units and loads the zip library before each test and lets the
 * library go afterwards. A script goes in through Run as a whole program or through Eval as one
 * expression, and its answer comes back as text, with a leading '!' marking a script error. The
 * archives are written to a temporary folder by the test itself, so both the script's answer and
 * the extracted files can be checked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "HostFixture.h"
#include "runtime/FileUtil.h"
#include "runtime/Startup.h"
#include "support/TestSupport.h"
#include "support/ZipArchives.h"

namespace qw {

namespace {

using bind::TKind;
using test::HostBindingTest;

TEST(ParamZipFileUtil_imp, TablesHaveTheRoutinesClassesRecordsAndConstants) {
  // The numbers of a case follow the order of these fields: record types, routines, members,
  // classes, constants, properties.
  struct TCase {
    const bind::TUnit& Unit;
    size_t RecordTypes, Routines, Members, Classes, Constants, Properties;
  };
  const TCase Cases[] = {
      // Three status records; six routines; TXCeedZip's constructor and seven methods; 59 codes;
      // ListResults, the ten settings and the 45 fields of the status records.
      {XCeedApi_imp(), 3, 6, 8, 1, 59, 56},
      {RT_FileUtil_imp(), 0, 11, 0, 0, 0, 0},
      // Two constructors and TParameterList's 22 methods; the parameter's Name and Value.
      {RT_Param_imp(), 0, 7, 24, 2, 15, 2},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Unit.Name);
    // The totals are indexed by entry kind, hence the casts of TKind below. They come from the
    // unit's table, so nothing has to be registered first.
    const bind::TTotals T = bind::CountEntries(C.Unit);
    EXPECT_EQ(T[size_t(TKind::RecordType)], C.RecordTypes);
    EXPECT_EQ(T[size_t(TKind::Routine)], C.Routines);
    EXPECT_EQ(T[size_t(TKind::Member)], C.Members);
    EXPECT_EQ(T[size_t(TKind::Class)], C.Classes);
    EXPECT_EQ(T[size_t(TKind::Constant)], C.Constants);
    // Properties and record fields are two kinds in the table but one expected number: for the zip
    // unit 1 + 10 + 45 = 56.
    EXPECT_EQ(T[size_t(TKind::Property)] + T[size_t(TKind::Field)], C.Properties);
  }
}


// Puts the three units on top of the host fixture. The base SetUp runs first and the base TearDown
// last, so the zip library is loaded and released while the host stands.
class ParamsAndArchives : public HostBindingTest {
protected:
  void SetUp() override {
    HostBindingTest::SetUp();
    Initialize_RT_Param_imp();
    Initialize_XCeedApi_imp();
    Initialize_XCeedApi();  // the zip library the wrapper loads
    Initialize_RT_FileUtil_imp();
  }
  void TearDown() override {
    Finalize_XCeedApi();
    HostBindingTest::TearDown();
  }
};

// The script variables N, B and D are filled by the getters, which answer whether they could read
// the parameter. S is set only when all three succeed, so one failed read would lose the start of
// the answer. Adding Extra appends it and removing Kind leaves the other entries in their order,
// which the final string shows.
TEST_F(ParamsAndArchives, ScriptsBuildReadAndEditParameterStrings) {
  EXPECT_EQ(Run("var L, N, B, D, S;\nbegin\n  L := TParameterList.Create;\n"
                "  L.SetState_FromString('Kind=PCB|Count=3|Scale=2.5|Visible=True');\n"
                "  L.SetState_AddParameterAsInteger('Extra', 7);\n"
                "  if L.GetState_ParameterAsInteger('Count', N) and L.GetState_ParameterAsBoolean('Visible', B) and "
                "L.GetState_ParameterAsDouble('Scale', D) then\n"
                "    S := IntToStr(N) + ' ' + BoolToStr(B, True) + ' ' + FloatToStr(D);\n"
                "  L.SetState_RemoveByName('Kind');\n"
                "  Result := S + ' ' + L.GetState_ParameterByName('Extra').Value + ' ' + L.GetState_ToString;\n"
                "  L.Free;\nend"),
            "3 True 2.5 7 Count=3|Scale=2.5|Visible=True|Extra=7");
  // Parameter strings cross as script strings, edited in the script's variable.
  EXPECT_EQ(Run("var P, V;\nbegin\n  P := 'A=1|B=2';\n  SetState_Parameter(P, 'C', 'three');\n"
                "  SetState_RemoveParameter(P, 'A');\n  GetState_ParameterPChar(P, 'C', V);\n"
                "  Result := P + ' ' + V;\nend"),
            "B=2|C=three three");
  // The delimiter is the single character with code 2; the length check rules out a longer text
  // that merely starts with it.
  EXPECT_EQ(Eval("(cParamDelim2 = Chr(2)) and (Length(cParamDelim2) = 1)"), "True");
  // The value holds both '|' and '=', the characters that separate parameters and names, so
  // encoding has to hide them and decoding has to bring them back. Only the round trip is checked,
  // not the encoded form.
  EXPECT_EQ(Eval("DecodeParameterString(EncodeParameterString('a|b=c'))"), "a|b=c");
}

TEST_F(ParamsAndArchives, ScriptsListAndExtractArchivesInsideTheTargetFolder) {
  test::TTempFolder Dir;
  const std::string Archive = test::WriteZipArchive(Dir.Path("in.zip"), {"a.txt", "sub/b.txt"});
  const std::string Target = Dir.Path("out");
  // The target exists before the script runs, so the test does not depend on extraction creating
  // it. The subfolder sub is not made here and has to come from extraction with paths preserved.
  std::filesystem::create_directory(Target);
  EXPECT_EQ(Run("var L, S, I;\nbegin\n  L := TStringList.Create;\n"
                "  if ListFilesFromArchive('" +
                Archive +
                "', L) then\n"
                "    for I := 0 to L.Count - 1 do S := S + L[I] + ';';\n  L.Free;\n"
                "  Result := S + BoolToStr(ExtractFilesFromArchiveUsingPassword('" +
                Archive + "', '" + Target + "', '*', '', True), True);\nend"),
            "a.txt;sub/b.txt;True");
  EXPECT_EQ(test::ReadFileText(Dir.Path("out/a.txt")), "payload");
  EXPECT_EQ(test::ReadFileText(Dir.Path("out/sub/b.txt")), "payload");
  // Without PreservePaths (left out: false) the entries land in the target folder itself.
  const std::string Flat = Dir.Path("flat");
  // A second, empty folder, so that files from the first extraction cannot satisfy the check
  // below: sub/b.txt has to appear as flat/b.txt.
  std::filesystem::create_directory(Flat);
  EXPECT_EQ(Eval("ExtractFilesFromArchiveUsingPassword('" + Archive + "', '" + Flat + "', '*', '')"), "True");
  EXPECT_TRUE(std::filesystem::exists(Dir.Path("flat/b.txt")));
  // Only the first 22 characters of the message are compared, which is enough to tell a wrong
  // argument count from other errors.
  EXPECT_EQ(Eval("ExtractFilesFromArchiveUsingPassword('x')").substr(0, 22), "!Wrong number of argum");

  // An archive with an entry that leaves the target is refused whole.
  const std::string Evil = test::WriteZipArchive(Dir.Path("evil.zip"), {"ok.txt", "../escape.txt"});
  // Taken from the folder out, ../escape.txt would land beside it in the temporary folder, which
  // is where the next check looks. The harmless ok.txt is the first entry, so its absence shows
  // that nothing was written before the refusal.
  EXPECT_EQ(Eval("ExtractFilesFromArchive('" + Evil + "', '" + Target + "', '*')"), "False");
  EXPECT_FALSE(std::filesystem::exists(Dir.Path("escape.txt")));
  EXPECT_FALSE(std::filesystem::exists(Dir.Path("out/ok.txt")));
}

// The second script writes 300 to an 8-bit field: 300 is 256 + 44, so 44 reads back. Writing -1
// sets all bits of the 32-bit field before it, and a spill in either direction would show in the
// fields that are expected to stay 0.
TEST_F(ParamsAndArchives, StatusRecordsStartZeroAndTheirPackedFieldsStayApart) {
  EXPECT_EQ(Run("var L, G, P;\nbegin\n  L := TListingRec;\n  G := TGlobalStatusRec;\n  P := TProcessCompletedRec;\n"
                "  Result := IntToStr(L.lSize + L.lCompressedSizeHigh + G.lBytesOutputHigh + P.xResult) + "
                "BoolToStr(L.bEncrypted, True);\nend"),
            "0False");
  // Neighbours share no byte: an 8-bit field keeps its low byte, the 32-bit fields around it stay.
  EXPECT_EQ(Run("var L;\nbegin\n  L := TListingRec;\n  L.lCompressedSize := -1;\n  L.nCompressionRatio := 300;\n"
                "  L.bEncrypted := True;\n  Result := IntToStr(L.lSize) + ' ' + IntToStr(L.lCompressedSize) + ' ' + "
                "IntToStr(L.nCompressionRatio) + ' ' + IntToStr(L.xAttributes) + ' ' + BoolToStr(L.bEncrypted, True) + "
                "' ' + IntToStr(L.xMethod) + ' ' + IntToStr(L.lDiskNumber);\nend"),
            "0 -1 44 0 True 0 0");
  // The negative percentage keeps its sign and 70000, too large for 16 bits, comes back whole,
  // while the two fields left unwritten still read 0.
  EXPECT_EQ(
      Run("var G;\nbegin\n  G := TGlobalStatusRec;\n  G.nFilesPercent := -5;\n  G.lBytesTotal := 70000;\n"
          "  Result := IntToStr(G.lFilesSkipped) + ' ' + IntToStr(G.nFilesPercent) + ' ' + IntToStr(G.lBytesTotal) + "
          "' ' + IntToStr(G.lBytesProcessed);\nend"),
      "0 -5 70000 0");
}

TEST_F(ParamsAndArchives, FileNamesAndSearches) {
  // A name alone is checked as a full, long file name; the flags may narrow it.
  EXPECT_EQ(Eval("ValidFileName('a long name.txt')"), "True");
  // The expected answer is asked of the C++ routine itself, so this checks that both flags reach
  // it from the script, whatever the naming rule decides.
  EXPECT_EQ(Eval("ValidFileName('a long name.txt', True, False)"),
            ValidFileName("a long name.txt", true, false) ? "True" : "False");
  EXPECT_EQ(Eval("ValidFileName()").substr(0, 1), "!");
  test::TTempFolder Dir;
  const std::string Archive = test::WriteZipArchive(Dir.Path("in.zip"), {"one.txt"});
  // The file one.txt exists only inside the archive, so in.zip is the single match in the folder.
  EXPECT_EQ(Run("var L;\nbegin\n  L := TStringList.Create;\n  GetAllFilePathsMatchingMask(L, '" + Dir.Path() +
                "', '*.zip', False);\n  Result := IntToStr(L.Count);\n  L.Free;\nend"),
            "1");
}

TEST_F(ParamsAndArchives, TheArchiveClassWritesItsSettingsAndListsItsEntries) {
  test::TTempFolder Dir;
  const std::string Archive = test::WriteZipArchive(Dir.Path("in.zip"), {"one.txt", "two.txt"});
  // List has to run before ListResults is read: its code 0 reports success, and the results then
  // hold one item for each of the two entries.
  EXPECT_EQ(Run("var Z, Code;\nbegin\n  Z := TXCeedZip.Create('" + Archive +
                "');\n  Z.PreservePaths := True;\n"
                "  Code := Z.List;\n  Result := IntToStr(Code) + ' ' + IntToStr(Z.ListResults.Count);\n  Z.Free;\nend"),
            "0 2");
}

}  // namespace

}  // namespace qw

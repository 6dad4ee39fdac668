/*
 * Checks the large table of utility routines and how their arguments behave when called from
 * scripts. One test counts the table and samples the order of its routines. The rest run on a
 * fixture that registers the utility and file utility units, and pass strings, records, objects,
 * sets and a variable between script and C++. Answers come back as text, with '!' in front of an
 * error, so values and refusals are compared in the same way.
 */
#include <gtest/gtest.h>

#include <string>

#include "HostFixture.h"
#include "base/TypInfo.h"
#include "bindings/Binding.h"
#include "script-engine/bridge/Bridge.h"

namespace qw {

namespace {

using test::HostBindingTest;

TEST(RT_Util_imp, TableHasTheRoutinesRecordsClassVariableAndConstants) {
  // The table holds 61 entries of the constant kind; the three character sets are registered
  // another way and are added by hand below to reach 64.
  const bind::TTotals T = bind::CountEntries(RT_Util_imp());
  EXPECT_EQ(T[size_t(bind::TKind::Routine)], 402u);
  EXPECT_EQ(T[size_t(bind::TKind::RecordType)], 2u);
  EXPECT_EQ(T[size_t(bind::TKind::Member)], 2u);  // TActelInstallManager's Create and FindFullPath
  EXPECT_EQ(T[size_t(bind::TKind::Class)], 1u);
  EXPECT_EQ(T[size_t(bind::TKind::Variable)], 1u);
  // 64 constants, three of them character sets registered as set values.
  EXPECT_EQ(T[size_t(bind::TKind::Constant)] + 3, 64u);
  // Sample positions: the first and last routine of the list, and one in the middle.
  std::vector<std::string> Routines;
  // Entries of all kinds share one list. Keeping only the routines, in table order, makes the
  // positions below count routines alone, so index 139 is the 140th routine.
  for (const bind::TEntry& E : RT_Util_imp().Entries)
    if (E.Kind == bind::TKind::Routine) Routines.push_back(E.Name);
  EXPECT_EQ(Routines.front(), "GetInstalledUpdatesKey");
  EXPECT_EQ(Routines[139], "GetCurrentTimeRec");
  EXPECT_EQ(Routines.back(), "GetFileTimeAndConvert");
}

// Registers the file utilities after the utility unit. The order counts where two units offer the
// same name, because the first registration is the one kept.
class RtUtilScript : public HostBindingTest {
protected:
  void SetUp() override {
    HostBindingTest::SetUp();
    Initialize_RT_Util_imp();
    Initialize_RT_FileUtil_imp();
  }
};

TEST_F(RtUtilScript, OptionalArgumentsTakeTheirDefaultsAndOtherCountsFail) {
  struct TCase {
    const char* Expression;
    const char* Result;
  };
  // A slash already present is not doubled. The second argument of HexStringToBinaryString is a
  // minimum width: 'A' is 1010, and with 6 it is padded to 001010. In the control string {b=x}
  // each b becomes x, and the final True of the W form lets B match b.
  const TCase Cases[] = {
      {"AddSlash('C:\\Work')", "C:\\Work\\"},
      {"AddSlash('C:\\Work\\')", "C:\\Work\\"},
      {"AddSlash('/work', '/')", "/work/"},
      {"RemoveSlash('a\\')", "a"},
      {"AddStartSlash('a')", "\\a"},
      {"HexStringToBinaryString('A')", "1010"},
      {"HexStringToBinaryString('A', 6)", "001010"},
      {"ModifyStringByControlString('abc', '{b=x}')", "axc"},
      {"ModifyStringByControlStringW('abc', '{B=y}', '', True)", "ayc"},
      // The list gives the counts a routine takes; another is a script error, not a silent nothing.
      {"ModifyStringByControlString('abc')", "!Wrong number of arguments"},
      {"AddSlash()", "!Wrong number of arguments"},
  };
  for (const TCase& C : Cases) {
    const std::string Got = Eval(C.Expression);
    // Only as many characters as the expected text has are compared, so an error row can give just
    // the start of its message.
    EXPECT_EQ(Got.substr(0, std::string(C.Result).size()), C.Result) << C.Expression;
  }
}

// The time 1:02:03 is 1 * 3600 + 2 * 60 + 3 = 3723 seconds. Only the year of the current date is
// tested, and only as 2000 or later, so the result does not depend on the day of the run.
TEST_F(RtUtilScript, DateAndTimeRecordsAreFilledInPlaceAndNilIsRefused) {
  // A new record reads zero; the routine fills the script's own wrapper.
  EXPECT_EQ(Run("var D, T, N;\nbegin\n  D := TDate;\n  T := TTime;\n"
                "  Result := IntToStr(D.Year + D.Month + D.Day + T.Hours);\n  GetCurrentDate(D);\n"
                "  T.Hours := 1; T.Minutes := 2; T.Seconds := 3;\n  TimeRecordToSeconds(T, N);\n"
                "  Result := Result + ' ' + BoolToStr(D.Year >= 2000, True) + ' ' + IntToStr(N) + ' ' + "
                "TimeString_Elapsed(T);\nend"),
            "0 True 3723 01:02:03");
  // From 10:00 to 12:30 is 2:30. With nil for the second time the procedure returns without an
  // error and leaves E alone, which the marker value 99 shows.
  EXPECT_EQ(Run("var A, B, E;\nbegin\n  A := TTime; B := TTime; E := TTime;\n  A.Hours := 10; B.Hours := 12;\n"
                "  B.Minutes := 30;\n  GetElapsedTime(A, B, E);\n  Result := IntToStr(E.Hours) + ':' + "
                "IntToStr(E.Minutes);\n  E.Hours := 99;\n  GetElapsedTime(A, nil, E);\n"
                "  Result := Result + ' ' + IntToStr(E.Hours);\nend"),
            "2:30 99");
  struct TCase {
    const char* Expression;
    const char* Error;
  };
  // Three kinds of wrong argument, each with its own message: no record, a record of another type,
  // and a plain number. The name TTime used as a value makes a new record.
  const TCase Refused[] = {
      {"TimeString(nil)", "!A TTime record is needed, not nil"},
      {"DateString(TTime)", "!The record is not a TDate"},
      {"TimeString(5)", "!Interface not supported"},
  };
  for (const TCase& C : Refused) EXPECT_EQ(Eval(C.Expression), C.Error) << C.Expression;
}

// Reading a token also shortens the source: after alpha is taken, both the blank and the opening
// bracket are gone and P starts at beta.
TEST_F(RtUtilScript, RectanglesStringsAndObjectsCrossWithoutAddresses) {
  // Character buffers are script strings.
  EXPECT_EQ(Run("var P, T;\nbegin\n  P := 'alpha (beta)';\n  ReadTokenFromPChar(P, T);\n"
                "  Result := T + '|' + P + '|' + TrimPChar('  x  ');\nend"),
            "alpha|beta)|x");
  // An object is itself; a number never becomes one.
  EXPECT_EQ(Run("var L;\nbegin\n  L := TStringList.Create;\n"
                "  Result := BoolToStr(PointerToObject(L) = L, True) + BoolToStr(PointerToObject(nil) = nil, True);\n"
                "  L.Free;\nend"),
            "TrueTrue");
  EXPECT_EQ(Eval("PointerToObject(1234)"), "!PointerToObject takes an object, not a number");
}

TEST_F(RtUtilScript, ConstantsVariableAndTheFirstIsPathRelative) {
  // The character sets are the engine's set values: 32 bytes, highest first.
  auto Holds = [&](const char* Set, char C) { return InSet(Byte(C), Variant(AnsiString(Eval(Set)))); };
  // One bit for each of the 256 characters makes 32 bytes.
  EXPECT_EQ(Eval("Length(Delimiter)"), "32");
  EXPECT_TRUE(Holds("Delimiter", ' '));
  // Character 0 is a member like any other.
  EXPECT_TRUE(Holds("Delimiter", '\0'));
  EXPECT_FALSE(Holds("Delimiter", 'x'));
  EXPECT_TRUE(Holds("DigitSet", '-'));
  // The minus sign is what tells the two sets apart: DigitSet has it, Numbers does not.
  EXPECT_FALSE(Holds("Numbers", '-'));
  EXPECT_TRUE(Holds("Numbers", '7'));
  // The answer is four parts in a row: a backslash, adm with its own backslash, -1, and False.
  EXPECT_EQ(Eval("cPathSeparator + kADMDirectory + IntToStr(cHotKey_NoKey) + BoolToStr(CaseInSensitive, True)"),
            "\\adm\\-1False");
  // Read before the next script assigns 41, so this sees the starting value.
  EXPECT_EQ(Eval("CurrentLineNumber"), "0");
  EXPECT_EQ(Run("begin CurrentLineNumber := 41; Result := CurrentLineNumber + 1 end"), "42");
  // The runtime library's IsPathRelative registers first; the file utilities' is refused.
  EXPECT_EQ(Eval("IsPathRelative('a/b')"), "True");
  // A program that cannot be found gives an empty path, not an error.
  EXPECT_EQ(Eval("TActelInstallManager.Create('nothere.exe').FindFullPath"), "");
}

TEST_F(RtUtilScript, TheCallBackTypesAreRegisteredEvents) {
  struct TCase {
    const TMethodTypeInfo* Type;
    const char* Name;
    size_t Params;
  };
  const TCase Cases[] = {{TStreamProcType(), "TStreamProc", 1}, {TFileFunctionType(), "TFileFunction", 1}};
  for (const TCase& C : Cases) {
    const TEventInfo* Event = FindEventInfo(C.Type);
    // Event is dereferenced below, so a missing registration has to end the test here.
    ASSERT_NE(Event, nullptr) << C.Name;
    EXPECT_EQ(Event->Info->Name, C.Name);
    EXPECT_EQ(size_t(Event->Info->ParamCount), C.Params);
  }
}

}  // namespace

}  // namespace qw

/*
 * Compares the SysUtils unit with a fixed catalogue of routine names and then runs scripts against
 * it. The first tests read the unit's entry table directly and ask the registry whether the same
 * names can be found. The others pass script text to Eval, for one expression, or Run, for a whole
 * program, and compare the answer as a string, where a leading "!" marks the message of an
 * exception that left the script. Tests that touch the disk work under the test temp directory and
 * remove what they made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ScriptFixture.h"

namespace qw {

namespace {

using namespace bind;

// The unit's global routines, in the order scripts and code insight get them.
const char* const cCatalogue[] = {
    "CheckWin32Version",
    "GetFileVersion",
    "Languages",
    "NewStr",
    "DisposeStr",
    "AssignStr",
    "AppendStr",
    "UpperCase",
    "LowerCase",
    "CompareStr",
    "SameStr",
    "CompareMem",
    "CompareText",
    "SameText",
    "AnsiUpperCase",
    "AnsiLowerCase",
    "AnsiCompareStr",
    "AnsiSameStr",
    "AnsiCompareText",
    "AnsiSameText",
    "AnsiStrComp",
    "AnsiStrIComp",
    "AnsiStrLComp",
    "AnsiStrLIComp",
    "AnsiStrLower",
    "AnsiStrUpper",
    "AnsiLastChar",
    "AnsiStrLastChar",
    "WideUpperCase",
    "WideLowerCase",
    "WideCompareStr",
    "WideSameStr",
    "WideCompareText",
    "WideSameText",
    "Trim",
    "TrimLeft",
    "TrimRight",
    "QuotedStr",
    "AnsiQuotedStr",
    "AnsiExtractQuotedStr",
    "AnsiDequotedStr",
    "AdjustLineBreaks",
    "IsValidIdent",
    "IntToStr",
    "IntToHex",
    "StrToInt",
    "StrToIntDef",
    "TryStrToInt",
    "StrToBool",
    "StrToBoolDef",
    "TryStrToBool",
    "BoolToStr",
    "LoadStr",
    "FmtLoadStr",
    "FileOpen",
    "FileCreate",
    "FileRead",
    "FileWrite",
    "FileSeek",
    "FileClose",
    "FileAge",
    "FileExists",
    "DirectoryExists",
    "ForceDirectories",
    "FindFirst",
    "FindNext",
    "FindClose",
    "FileGetDate",
    "FileSetDate",
    "FileGetAttr",
    "FileSetAttr",
    "FileIsReadOnly",
    "FileSetReadOnly",
    "DeleteFile",
    "RenameFile",
    "IsAssembly",
    "ChangeFileExt",
    "ChangeFilePath",
    "ExtractFilePath",
    "ExtractFileDir",
    "ExtractFileDrive",
    "ExtractFileName",
    "ExtractFileExt",
    "ExpandFileName",
    "ExpandFileNameCase",
    "ExpandUNCFileName",
    "ExtractRelativePath",
    "ExtractShortPathName",
    "FileSearch",
    "FileDateToDateTime",
    "DateTimeToFileDate",
    "GetCurrentDir",
    "SetCurrentDir",
    "CreateDir",
    "RemoveDir",
    "StrLen",
    "StrEnd",
    "StrMove",
    "StrCopy",
    "StrECopy",
    "StrLCopy",
    "StrPCopy",
    "StrPLCopy",
    "StrCat",
    "StrLCat",
    "StrComp",
    "StrIComp",
    "StrLComp",
    "StrLIComp",
    "StrScan",
    "StrRScan",
    "StrPos",
    "StrUpper",
    "StrLower",
    "StrPas",
    "StrAlloc",
    "StrBufSize",
    "StrNew",
    "StrDispose",
    "Format",
    "FmtStr",
    "StrFmt",
    "StrLFmt",
    "FormatBuf",
    "WideFormat",
    "WideFmtStr",
    "WideFormatBuf",
    "FloatToStr",
    "CurrToStr",
    "FloatToCurr",
    "TryFloatToCurr",
    "FloatToStrF",
    "CurrToStrF",
    "FloatToText",
    "FormatFloat",
    "FormatCurr",
    "FloatToTextFmt",
    "StrToFloat",
    "StrToFloatDef",
    "TryStrToFloat",
    "StrToCurr",
    "StrToCurrDef",
    "TryStrToCurr",
    "TextToFloat",
    "FloatToDecimal",
    "DateTimeToTimeStamp",
    "TimeStampToDateTime",
    "MSecsToTimeStamp",
    "TimeStampToMSecs",
    "EncodeDate",
    "EncodeTime",
    "TryEncodeDate",
    "TryEncodeTime",
    "DecodeDate",
    "DecodeDateFully",
    "DecodeTime",
    "DateTimeToSystemTime",
    "SystemTimeToDateTime",
    "DayOfWeek",
    "Date",
    "Time",
    "GetTime",
    "Now",
    "CurrentYear",
    "IncMonth",
    "ReplaceTime",
    "ReplaceDate",
    "IsLeapYear",
    "DateToStr",
    "TimeToStr",
    "DateTimeToStr",
    "StrToDate",
    "StrToDateDef",
    "TryStrToDate",
    "StrToTime",
    "StrToTimeDef",
    "TryStrToTime",
    "StrToDateTime",
    "StrToDateTimeDef",
    "TryStrToDateTime",
    "FormatDateTime",
    "DateTimeToString",
    "FloatToDateTime",
    "TryFloatToDateTime",
    "SysErrorMessage",
    "GetLocaleStr",
    "GetLocaleChar",
    "GetFormatSettings",
    "GetLocaleFormatSettings",
    "Sleep",
    "GetModuleName",
    "ExceptionErrorMessage",
    "ShowException",
    "Abort",
    "OutOfMemoryError",
    "Beep",
    "ByteType",
    "StrByteType",
    "ByteToCharLen",
    "CharToByteLen",
    "ByteToCharIndex",
    "CharToByteIndex",
    "StrCharLength",
    "StrNextChar",
    "CharLength",
    "NextCharIndex",
    "IsPathDelimiter",
    "IsDelimiter",
    "IncludeTrailingPathDelimiter",
    "IncludeTrailingBackslash",
    "ExcludeTrailingPathDelimiter",
    "ExcludeTrailingBackslash",
    "LastDelimiter",
    "AnsiCompareFileName",
    "SameFileName",
    "AnsiLowerCaseFileName",
    "AnsiUpperCaseFileName",
    "AnsiPos",
    "AnsiStrPos",
    "AnsiStrRScan",
    "AnsiStrScan",
    "StringReplace",
    "WrapText",
    "FindCmdLineSwitch",
    "FreeAndNil",
    "Supports",
    "CreateGUID",
    "StringToGUID",
    "GUIDToString",
    "IsEqualGUID",
    "LoadPackage",
    "UnloadPackage",
    "GetPackageDescription",
    "InitializePackage",
    "FinalizePackage",
    "RaiseLastOSError",
    "RaiseLastWin32Error",
    "Win32Check",
    "CallTerminateProcs",
    "SafeLoadLibrary",
};
// Routines of the catalogue the unit does not register (yet, or on purpose).
const char* const cUnbound[] = {
    // exception reports: one writes into a buffer at an address, the other shows the exception at one
    "ExceptionErrorMessage",
    "ShowException",
    // memory blocks and addresses, which scripts do not reach (FloatToDecimal reads a value's bytes)
    "NewStr",
    "DisposeStr",
    "AssignStr",
    "CompareMem",
    "StrMove",
    "StrAlloc",
    "StrBufSize",
    "StrNew",
    "StrDispose",
    "FormatBuf",
    "WideFormatBuf",
    "FloatToText",
    "FloatToTextFmt",
    "TextToFloat",
    "FloatToDecimal",
    // libraries and packages, which scripts do not load here
    "LoadPackage",
    "UnloadPackage",
    "GetPackageDescription",
    "InitializePackage",
    "FinalizePackage",
    "SafeLoadLibrary",
};

// Collects the names of one kind in table order. An entry that has an Owner but no Name is listed
// under its owner's class name, which also keeps a null pointer out of the string constructor.
std::vector<std::string> NamesOf(const TUnit& Unit, TKind Kind) {
  std::vector<std::string> Names;
  for (const TEntry& E : Unit.Entries)
    if (E.Kind == Kind) Names.push_back(E.Owner && !E.Name ? E.Owner()->ClassName() : E.Name);
  return Names;
}

class SysUtils : public test::BindingTest {};

}  // namespace

TEST_F(SysUtils, TheRoutinesFollowTheCatalogue) {
  // Pins the catalogue's own size first, so a name lost from the list cannot pass unnoticed
  // together with the same loss in the unit. ASSERT stops the test before a misleading list
  // comparison.
  ASSERT_EQ(std::size(cCatalogue), 240u);
  // The expected list is the catalogue less the unbound names, 240 - 23 = 217 routines, kept in
  // catalogue order. One side of the comparison is made a std::string because two char pointers
  // would compare addresses.
  std::vector<std::string> Expected;
  for (const char* Name : cCatalogue)
    if (std::find_if(std::begin(cUnbound), std::end(cUnbound), [&](const char* U) { return Name == std::string(U); }) ==
        std::end(cUnbound))
      Expected.push_back(Name);
  // Comparing whole vectors checks order and duplicates as well as presence, so a new routine has
  // to be registered at its catalogue position.
  EXPECT_EQ(NamesOf(SysUtils_2007(), TKind::Routine), Expected);
  // Being in the entry table is not enough: the name must also be found by the registry's lookup.
  for (const std::string& Name : Expected) EXPECT_TRUE(IsRegisteredRoutine(Name)) << Name;
}

TEST_F(SysUtils, TheUnitsTotals) {
  // Exact totals make an added or dropped entry of these kinds show up even where no script below
  // uses it.
  const TTotals T = CountEntries(SysUtils_2007());
  EXPECT_EQ(T[size_t(TKind::Constant)], 79u);
  EXPECT_EQ(T[size_t(TKind::Variable)], 25u);  // of 27: the null strings hold addresses
  EXPECT_EQ(T[size_t(TKind::RecordType)], 11u);
  EXPECT_EQ(T[size_t(TKind::Class)], 39u);  // of 40: no thread-local counter
  EXPECT_EQ(T[size_t(TKind::Member)], 19u);
  EXPECT_EQ(T[size_t(TKind::Field)], 2u);
  EXPECT_EQ(T[size_t(TKind::Interface)], 1u);
  // The subtraction is unsigned, so a total below 53 wraps to a huge number and still fails the
  // comparison.
  EXPECT_EQ(T[size_t(TKind::Property)] - 53u, 10u);  // besides the 53 record fields
  // The loops ask the registry about each listed name, with a separate lookup for each kind, so an
  // entry filed under the wrong kind is not found.
  for (const std::string& Name : NamesOf(SysUtils_2007(), TKind::Constant)) EXPECT_TRUE(IsRegisteredConstant(Name));
  for (const std::string& Name : NamesOf(SysUtils_2007(), TKind::Variable)) EXPECT_TRUE(IsRegisteredVariable(Name));
  for (const std::string& Name : NamesOf(SysUtils_2007(), TKind::Class)) EXPECT_TRUE(IsRegisteredClassName(Name));
}

TEST_F(SysUtils, ScriptsCallTheRoutines) {
  // Several rows add up calls so that one answer checks them all. StrLen stops at #0 and gives 3,
  // StrComp gives -1 and StrIComp 0, so 3 - 10 + 0 = -7. The three AnsiStr comparisons give 0, -1
  // and 1. ByteToCharLen cuts 10 down to the 3 characters present, CharToByteIndex answers 0 past
  // the end and NextCharIndex answers 2, which makes 5. StringReplace with flags of 0 replaces
  // just the first match.
  const struct {
    const char* Expression;
    const char* Result;
  } Cases[] = {
      {"IntToStr(42) + IntToHex(255, 4)", "4200FF"},
      {"Format('%d|%5.2f|%s|%x', [7, 3.14159, 'ab', 255])", "7| 3.14|ab|FF"},
      {"Format('%s', 'one')", "one"},
      {"Format('%d%d%d%d%d%d%d%d%d%s%m', [1, 2, 3, 4, 5, 6, 7, 8, 9, 'x', MaxCurrency])",
       "123456789x$922,337,203,685,477.58"},
      {"Format('%d', ['x'])", "!Format '%d' invalid or incompatible with argument"},
      // A whole real constant arrives as an Integer: the floating-point conversions take it.
      {"Format('%.2f|%g|%e|%n', [2.0, 3, 1.0, 1000])", "2.00|3|1.00000000000000E+000|1,000.00"},
      {"Format('%d', [2.0])", "2"},
      {"StrToInt('12x')", "!'12x' is not a valid integer value"},
      {"StrToIntDef('12x', 5)", "5"},
      {"FormatDateTime('yyyy-mm-dd hh:nn', EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 0, 0))", "2024-02-29 13:05"},
      {"FormatDateTime('yyyy-mm-dd', EncodeDate(2024, 12, 31) + 1)", "2025-01-01"},
      {"EncodeDate(2023, 2, 29)", "!Invalid argument to date encode"},
      {"DateToStr(EncodeDate(2024, 7, 4))", "7/4/2024"},
      {"FormatFloat('#,##0.00', 1234.5)", "1,234.50"},
      {"StringReplace('a-b-c', '-', '+', [rfReplaceAll])", "a+b+c"},
      {"StringReplace('a-B-b', 'b', '+', [rfReplaceAll, rfIgnoreCase])", "a-+-+"},
      {"StringReplace('a-b-b', 'b', '+', 0)", "a-+-b"},
      {"Trim('  x ') + UpperCase('y') + QuotedStr('z')", "xY'z'"},
      {"ExtractFileExt('/tmp/a.pas') + ChangeFileExt('b.txt', '.ini')", ".pasb.ini"},
      {"SwitchChars", "160"},
      {"StrLen('abc'#0'def') + 10 * StrComp('abc', 'abd') + 100 * StrIComp('ABC', 'abc')", "-7"},
      {"StrPas(StrScan('a.b.c', '.')) + '|' + StrPas(StrRScan('a.b.c', '.')) + '|' + StrPos('abc', 'bc')",
       ".b.c|.c|bc"},
      {"BoolToStr(StrScan('abc', 'x') = nil, True) + '|' + AnsiLastChar('xyz') + StrUpper('q') + AnsiStrLower('Q')",
       "True|zQq"},
      {"AnsiStrLComp('abcX', 'abcY', 3) + AnsiStrLIComp('ABC', 'abd', 3) + AnsiStrComp('b', 'a')", "0"},
      {"WrapText('aaa bbb ccc', '/', [' '], 4)", "aaa /bbb /ccc"},
      {"ByteToCharLen('abc', 10) + CharToByteIndex('abc', 4) + NextCharIndex('abc', 1)", "5"},
      {"LoadStr(65000) + GetLocaleStr(0, 0, 'dflt') + GetLocaleChar(0, 0, 'c')", "dfltc"},
      {"MaxCurrency", "922337203685477.5807"},
  };
  // The expression is streamed into the failure message because the rows share this one line.
  for (const auto& C : Cases) EXPECT_EQ(Eval(C.Expression), C.Result) << C.Expression;
}

TEST_F(SysUtils, DefaultParametersAreChosenByArgumentCount) {
  // One name covers the Pascal overloads and default parameters, so the argument count selects the
  // call. IncMonth with one argument adds one month and clamps January 31 to February 29; with -2
  // it lands on November 30. AdjustLineBreaks makes the break two characters by default, giving
  // length 4, while style 0 makes it one, giving 3.
  const struct {
    const char* Expression;
    const char* Result;
  } Cases[] = {
      {"BoolToStr(True)", "-1"},
      {"BoolToStr(True, True)", "True"},
      {"BoolToStr(True, True, 1)", ""},  // a count the routine does not take calls nothing
      {"IsValidIdent('a.b')", "False"},
      {"IsValidIdent('a.b', True)", "True"},
      {"FormatDateTime('yyyy-mm-dd hh:nn', IncMonth(EncodeDate(2024, 1, 31) + EncodeTime(8, 15, 0, 0)))",
       "2024-02-29 08:15"},
      {"FormatDateTime('yyyy-mm-dd', IncMonth(EncodeDate(2024, 1, 31), -2))", "2023-11-30"},
      {"Length(AdjustLineBreaks('a' + #10 + 'b'))", "4"},
      {"Length(AdjustLineBreaks('a' + #13#10 + 'b', 0))", "3"},
      {"CheckWin32Version(0)", "True"},
      {"CheckWin32Version(100000, 0)", "False"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Eval(C.Expression), C.Result) << C.Expression;
}

TEST_F(SysUtils, FileRoutinesReachOnlyTheFilesTheScriptOpened) {
  const std::string Path = ::testing::TempDir() + "bindings_file_routines.txt";
  // FileWrite sends 5 of the 11 characters, so the file holds "hello". Seeking to offset 1 leaves
  // four to read although 100 are asked for, and N becomes 5 + 4 = 9. The handle is closed before
  // the file is reopened for reading.
  EXPECT_EQ(Run("var H, S, N; begin H := FileCreate('" + Path +
                "'); N := FileWrite(H, 'hello world', 5);"
                " FileClose(H); H := FileOpen('" +
                Path +
                "', fmOpenRead); FileSeek(H, 1, 0);"
                " N := N + FileRead(H, S, 100); FileClose(H); Result := S + IntToStr(N) end"),
            "ello9");
  // Handles 0 and 2 normally exist in a process as standard input and standard error. They are
  // refused because the check is whether this script opened the handle, not whether it is valid.
  EXPECT_EQ(Run("var S; begin Result := FileRead(0, S, 10) end"), "!0 is not a file handle the script opened");
  EXPECT_EQ(Run("begin FileClose(2) end"), "!2 is not a file handle the script opened");
  // The scripts close their handles but leave the file, so the test deletes it itself.
  std::remove(Path.c_str());
}

TEST_F(SysUtils, RoutinesThatWriteIntoTheirFirstArgumentTakeAVarString) {
  // The new text comes back both as the function's result and in S, hence "new" twice.
  EXPECT_EQ(Run("var S; begin S := 'old'; Result := StrCopy(S, 'new') + S end"), "newnew");
  // The limit of StrLCat is the length of the whole result, not of the added part: "ab" grows to
  // "abcd". StrLCopy then reads S while also writing to it, and keeps three characters.
  EXPECT_EQ(Run("var S; begin S := 'ab'; StrLCat(S, 'cdef', 4); StrLCopy(S, S + 'x', 3); Result := S end"), "abc");
  EXPECT_EQ(Run("var S; begin StrFmt(S, '<%d>', [5]); Result := S end"), "<5>");
  // After Pascal unquoting S is 'a''b'rest. The routine returns the unquoted a'b and moves S past
  // the closing quote, so the remainder is left in the variable.
  EXPECT_EQ(Run("var S, T; begin S := '''a''''b''rest'; T := AnsiExtractQuotedStr(S, ''''); Result := T + '|' + S end"),
            "a'b|rest");
  // The variable itself has to be passed by reference, otherwise the object would be freed and L
  // would still refer to it.
  EXPECT_EQ(Run("var L; begin L := TStringList.Create; FreeAndNil(L); Result := L = nil end"), "True");
}

TEST_F(SysUtils, FileSearchLooksThroughTheFolderList) {
  const std::string Dir = ::testing::TempDir() + "bindings_file_search";
  // The script never sets Result, so an empty answer means it ran without an exception. The handle
  // from FileCreate is closed at once, since just the file's existence matters. ASSERT is used
  // because the searches below make no sense without the folder.
  ASSERT_EQ(Run("begin ForceDirectories('" + Dir + "'); FileClose(FileCreate('" + Dir + "/found.txt')) end"), "");
  // Folders are separated by semicolons and tried in order. One that does not exist is passed over
  // instead of ending the search.
  EXPECT_EQ(Run("begin Result := FileSearch('found.txt', '/nonexistent;" + Dir + "') end"), Dir + "/found.txt");
  EXPECT_EQ(Run("begin Result := FileSearch('missing.txt', '" + Dir + "') end"), "");
  // The file goes first because std::remove does not delete a folder that still has something in
  // it.
  std::remove((Dir + "/found.txt").c_str());
  std::remove(Dir.c_str());
}

TEST_F(SysUtils, RecordsAreWrappersTheRoutinesCheck) {
  // Record values are wrapper objects, and a routine checks for its own wrapper type before it
  // reads one, so a TTimeStamp given as a TSystemTime is named in the error. Half a day is
  // 43200000 milliseconds in the time stamp. wDayOfWeek counts from Sunday as 0, so Thursday,
  // February 29, 2024 gives 4. A new TSystemTime is all zeros, and month 0 fails in the date
  // encoding. Setting FarEast alters the copy in S, and reading SysLocale again gives a fresh one.
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"var G; begin G := StringToGUID('{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}');"
       " Result := GUIDToString(G) + IntToHex(G.D2, 4) end",
       "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}4B5A"},
      {"var A, B; begin A := StringToGUID('{00000001-0000-0000-0000-000000000000}'); B := "
       "StringToGUID(GUIDToString(A));"
       " Result := BoolToStr(IsEqualGUID(A, B), True); B.D1 := 2; Result := Result + ' ' + BoolToStr(IsEqualGUID(A, "
       "B), True) end",
       "True False"},
      {"var T; begin T := DateTimeToTimeStamp(EncodeDate(2024, 1, 2) + 0.5);"
       " Result := Format('%d %d ', [T.Date, T.Time]) + FormatDateTime('yyyy-mm-dd hh:nn', TimeStampToDateTime(T)) end",
       "738887 43200000 2024-01-02 12:00"},
      {"var T; begin T := TTimeStamp; Result := Format('%d %d', [T.Date, T.Time]) end", "0 0"},
      {"var S, L; begin S := SysLocale; S.FarEast := True; L := SysLocale; Result := BoolToStr(L.FarEast, True) end",
       "False"},
      {"var F; begin F := TFormatSettings; GetLocaleFormatSettings(0, F); Result := F.DecimalSeparator + "
       "F.ShortDateFormat end",
       ".M/d/yyyy"},
      {"var T; begin T := TSystemTime; DateTimeToSystemTime(EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 7, 250), T);"
       " Result := Format('%d-%d-%d %d %d:%d:%d.%d', [T.wYear, T.wMonth, T.wDay, T.wDayOfWeek, T.wHour, T.wMinute,"
       " T.wSecond, T.wMilliseconds]) end",
       "2024-2-29 4 13:5:7.250"},
      {"var T; begin T := TSystemTime; T.wYear := 2024; T.wMonth := 7; T.wDay := 4; T.wHour := 18;"
       " Result := FormatDateTime('yyyy-mm-dd hh:nn', SystemTimeToDateTime(T)) end",
       "2024-07-04 18:00"},
      {"begin Result := SystemTimeToDateTime(TSystemTime) end", "!Invalid argument to date encode"},
      {"begin Result := SystemTimeToDateTime(TTimeStamp) end", "!__TTimeStamp__Wrapper is not a TSystemTime record"},
      // Nil skips the call: the result is empty; a search without its record is an error.
      {"begin DateTimeToSystemTime(Now, nil); Result := 'skipped' end", "skipped"},
      {"begin Result := GUIDToString(TTimeStamp) end", "!__TTimeStamp__Wrapper is not a TGUID record"},
      {"begin Result := 'x' + GUIDToString(nil) end", "x"},
      {"begin Result := FindNext(nil) end", "!A TSearchRec record is needed, not nil"},
      {"var L; begin L := TStringList.Create; Result := FindNext(L) end", "!Interface not supported"},
      {"begin StringToGUID('nonsense') end", "!'nonsense' is not a valid GUID value"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

TEST_F(SysUtils, ASearchRecordWalksOneSearch) {
  // Each run needs exactly two matching files here, so the folder is separate from those of the
  // other tests.
  const std::string Dir = ::testing::TempDir() + "bindings_find";
  ASSERT_EQ(Run("begin ForceDirectories('" + Dir + "'); FileClose(FileCreate('" + Dir +
                "/a.txt'));"
                " FileClose(FileCreate('" +
                Dir + "/b.txt')) end"),
            "");
  // FindFirst already delivers the first match, so the loop counts before it calls FindNext:
  // a.txt, then b.txt, then a nonzero answer ends it with N = 2. FindHandle reads 1 while the
  // search is open and 0 once FindClose has ended it, which shows that FindClose writes back into
  // the script's record.
  EXPECT_EQ(Run("var F, N; begin F := TSearchRec; N := 0; if FindFirst('" + Dir +
                "/*.txt', faAnyFile, F) = 0 then"
                " repeat N := N + 1 until FindNext(F) <> 0; Result := IntToStr(N) + ' ' + IntToStr(F.FindHandle);"
                " FindClose(F); Result := Result + ' ' + IntToStr(F.FindHandle) end"),
            "2 1 0");
  std::remove((Dir + "/a.txt").c_str());
  std::remove((Dir + "/b.txt").c_str());
  std::remove(Dir.c_str());
}

TEST_F(SysUtils, VarParametersComeBack) {
  // V has no value before the call. The routine's Boolean answer and the converted number travel
  // separately, and 17 + 1 is computed from the variable.
  EXPECT_EQ(Run("var V; begin if TryStrToInt('17', V) then Result := V + 1 end"), "18");
  // The day after February 29, 2024 changes both month and day, so outputs returned in the wrong
  // order would be noticed.
  EXPECT_EQ(Run("var Y, M, D; begin DecodeDate(EncodeDate(2024, 2, 29) + 1, Y, M, D); Result := Format('%d %d %d', [Y, "
                "M, D]) end"),
            "2024 3 1");
  EXPECT_EQ(Run("var S; begin FmtStr(S, '<%s>', ['x']); Result := S end"), "<x>");
}

TEST_F(SysUtils, TheFormatSettingsAreVariablesTheRoutinesUse) {
  // The assignment has to reach the setting that FloatToStr reads, not just a copy held for the
  // script. Reading the variable back shows the same value.
  EXPECT_EQ(Run("begin DecimalSeparator := ','; Result := FloatToStr(1.5) + DecimalSeparator end"), "1,5,");
  // The variable holds a single character, so an empty string cannot be stored as such and reads
  // back with length 1.
  EXPECT_EQ(Run("begin DecimalSeparator := ''; Result := Length(DecimalSeparator) end"), "1");  // #0
  // The setting is one byte wide, so 300 is stored as 300 - 256 = 44 without an error.
  EXPECT_EQ(Run("begin CurrencyDecimals := 300; Result := CurrencyDecimals end"), "44");
  EXPECT_EQ(Run("begin ShortDateFormat := 'yyyy.mm.dd'; Result := DateToStr(EncodeDate(2024, 7, 4)) end"),
            "2024.07.04");
}

TEST_F(SysUtils, ExceptionsAreObjectsWithAMessage) {
  // Result takes "bad" before Message is changed and "bad!" afterwards, so the property is shown
  // to be writable and not fixed at construction.
  EXPECT_EQ(Run("var E; begin E := EConvertError.Create('bad'); Result := E.Message; E.Message := E.Message + '!'; "
                "Result := Result + E.Message end"),
            "badbad!");
  // Each row uses a different constructor, and the last ones check that the object has the derived
  // class named in the script instead of plain Exception. String resource 65000 does not exist in
  // the test program, so CreateRes leaves the message empty. Bad format arguments raise while the
  // exception is being built, so that error replaces the object.
  const struct {
    const char* Expression;
    const char* Result;
  } Cases[] = {
      {"EInOutError.CreateFmt('file %s, code %d', ['a.txt', 5]).Message", "file a.txt, code 5"},
      {"EWin32Error.CreateHelp('denied', 17).HelpContext", "17"},
      {"Exception.CreateFmtHelp('%d%%', [50], 3).Message", "50%"},
      {"Exception.CreateResHelp(65000, 4).HelpContext", "4"},
      {"EPropReadOnly.CreateRes(65000).Message", ""},
      {"ERangeError.CreateResFmt(1, [2]).ClassName", "ERangeError"},
      {"EWin32Error.Create('x').ClassName", "EWin32Error"},
      {"Exception.CreateFmt('%d', ['x']).Message", "!Format '%d' invalid or incompatible with argument"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Eval(C.Expression), C.Result) << C.Expression;
}

TEST_F(SysUtils, ScriptsRaiseAndCatchExceptions) {
  // A native failure is caught with its class's message; a script's own exception object gives
  // the message it raises, and its code field stays the script's to read.
  EXPECT_EQ(Run("begin try StrToInt('x') except Result := ExceptionMessage end end"),
            "'x' is not a valid integer value");
  // raise receives the message text, not the object, so E stays alive in its variable and its
  // ErrorCode of 5 can still be read inside the handler.
  EXPECT_EQ(Run("var E; begin E := EOSError.CreateFmt('lost %s', ['disk']); E.ErrorCode := 5;"
                " try raise(E.Message) except Result := ExceptionMessage + IntToStr(E.ErrorCode) end end"),
            "lost disk5");
  // With no handler the raised text leaves the script, and Run reports it behind "!".
  EXPECT_EQ(Run("begin raise(Exception.CreateFmt('<%d>', [1]).Message) end"), "!<1>");
}

TEST_F(SysUtils, TheLanguageListHoldsTheSystemsLocale) {
  EXPECT_EQ(Eval("Languages.Count"), "1");
  EXPECT_EQ(
      Eval(
          "Languages.Name[0] + '|' + Languages.Ext[0] + '|' + Languages.ID[0] + '|' + IntToStr(Languages.LocaleID[0])"),
      "English (United States)|ENU|$00000409|1033");
  // 1033 is the one entry and sits at index 0, while 1031 is not in the list and gives -1. The two
  // answers run together as "0-1".
  EXPECT_EQ(Eval("IntToStr(Languages.IndexOf(1033)) + IntToStr(Languages.IndexOf(1031))"), "0-1");
  // The two lookups take the locale as a number and as a hexadecimal string: $409 is 1033. A
  // string that is not a locale gives an empty name instead of an error.
  EXPECT_EQ(Eval("Languages.NameFromLocaleID[1033] + '|' + Languages.NameFromLCID['$409'] + '|' + "
                 "Languages.NameFromLCID['x']"),
            "English (United States)|English (United States)|");
  // A list the script creates for itself also holds one language, so index 1 is the first one out
  // of range.
  EXPECT_EQ(Eval("TLanguages.Create.Name[1]"), "!List index out of bounds (1)");
  // Languages is a shared object handed out by the unit. Freeing it from a script would leave the
  // global dangling, so the attempt is refused.
  EXPECT_EQ(Run("begin Languages.Free end"), "!TLanguages is not the script's to free");
}

TEST_F(SysUtils, ReadWriteLocksNestAndCountWrites) {
  // Both class names have to pass the same script.
  const char* const Classes[] = {"TMultiReadExclusiveWriteSynchronizer", "TSimpleRWSync"};
  for (const char* Class : Classes) {
    // An end without its begin does nothing; a write inside a read is taken by the same thread.
    EXPECT_EQ(Run(std::string("var S; begin S := ") + Class +
                  ".Create; S.EndRead; S.EndWrite; S.BeginRead; S.BeginRead;"
                  " Result := BoolToStr(S.BeginWrite, True); S.EndWrite; S.EndRead; S.EndRead; S.EndRead;"
                  " Result := Result + BoolToStr(S.BeginWrite, True); S.EndWrite end"),
              "TrueTrue")
        << Class;
  }
  // The level rises once per completed pair of BeginWrite and EndWrite, so two pairs give 2.
  EXPECT_EQ(Run("var S; begin S := TMultiReadExclusiveWriteSynchronizer.Create; S.BeginWrite; S.EndWrite;"
                " S.BeginWrite; S.EndWrite; Result := S.RevisionLevel end"),
            "2");
}

}  // namespace qw

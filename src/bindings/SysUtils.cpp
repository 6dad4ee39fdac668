// The runtime utilities for scripts: strings, numbers, formatting, dates and times, files and
// paths, exceptions, the format settings as variables, and the unit's constants.
#include "bindings/Startup.h"

#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <thread>

#include "base/Currency.h"
#include "base/DateTime.h"
#include "base/Exceptions.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Guid.h"
#include "base/Languages.h"
#include "base/SyncObjs.h"
#include "base/SystemExceptions.h"
#include "base/FileHandles.h"
#include "base/FileNameCheck.h"
#include "base/FormatSettings.h"
#include "base/Component.h"
#include "base/Paths.h"
#include "base/Strings.h"
#include "base/VarArray.h"
#include "base/VarRec.h"
#include "bindings/Binding.h"
#include "bindings/SystemRecords.h"
#include "bindings/Units.h"

namespace qw {

namespace {

using namespace bind;
using SV = std::string_view;

}  // namespace

/// The format settings scripts read and write through the unit's variables; the routines that
/// format or read numbers and dates use them.
TFormatSettings& ScriptFormatSettings() {
  // The object is made with the defaults on the first call and lives until the program ends.
  // Callers get a reference to this single instance, so a separator that a script sets through a
  // variable takes effect in the next conversion.
  static TFormatSettings S;
  return S;
}

namespace {

// A short local name that hands on the same reference, so both a read and an assignment such as
// Settings().DecimalSeparator reach the shared object and not a copy.
TFormatSettings& Settings() { return ScriptFormatSettings(); }

/// A script's array of values as the arguments of Format: each element by its Variant type. The
/// elements are read where the array holds them; a short list needs no allocation.
class TConstArgs {
public:
  // Builds the argument list in one pass. Strings and array elements may be referred to in place,
  // so Value has to stay alive and unchanged while the list is used.
  explicit TConstArgs(const Variant& Value) {
    const Variant& A = DerefVariant(Value);
    // A value that is no array counts as a list of one: 5 gives one argument. Empty and Null give
    // a list of none. Reserve stands before Add in the comma expression because Add writes into
    // the room that Reserve sets up.
    if (!VarIsArray(A)) {
      if (A.Type() != varEmpty && A.Type() != varNull) Reserve(1), Add(A);
      return;
    }
    const Integer Lo = VarArrayLowBound(A, 1), Hi = VarArrayHighBound(A, 1);
    // An empty array has a high bound below its low one, for example 0 to -1, which gives 0
    // elements; bounds 0 to 8 give 9. std::max keeps a negative difference from turning into a
    // huge size_t.
    Reserve(size_t(std::max(Hi - Lo + 1, 0)));
    for (Integer I = Lo; I <= Hi; ++I) {
      // VarArrayElement gives the address of the element inside the array where there is one, and
      // that element is used without a copy. For a null answer VarArrayGet fetches the value, and
      // FHeld keeps it alive for a record that refers to it.
      if (const Variant* E = VarArrayElement(A, I)) Add(*E);
      else Add(Room(FHeld).emplace_back(VarArrayGet(A, {I})));
    }
  }
  // The span looks into this object's own buffers, so it is good while the TConstArgs lives and
  // stays where it is: FRecs may point to FInline inside the same object.
  TVarRecs Recs() const { return std::span<const TVarRec>(FRecs, FCount); }

private:
  // Lists of up to eight arguments use FInline; a ninth argument sends the whole list to FMore.
  static constexpr size_t cInline = 8;

  // Held values stay where they are: every list is reserved for all the elements first.
  void Reserve(size_t Count) {
    // resize, not reserve, is needed because Add assigns to existing records by index. FRecs is
    // redirected before the first Add, so the records lie in one block, either FInline or FMore.
    if (Count > cInline) {
      FMore.resize(Count);
      FRecs = FMore.data();
    }
    // The total is kept for Room, which sizes the side lists from it.
    FTotal = Count;
  }
  /// L with room for every element, made on its first use.
  template <class T>
  std::vector<T>& Room(std::vector<T>& L) {
    // A capacity of 0 marks a list not used yet. Reserving for the total, say 10 for ten arguments
    // of which three are currencies, means that emplace_back does not reallocate later; a
    // reallocation would move the values that earlier records refer to. The total is enough
    // because an argument puts at most one value into a given list.
    if (L.capacity() == 0) L.reserve(FTotal);
    return L;
  }
  void Add(const Variant& E) {
    // Takes the next free record and counts it in the same step. Reserve must have made room for
    // at least as many records as there are calls of Add.
    TVarRec& R = FRecs[FCount++];
    switch (E.Type()) {
      case varSmallint:
      case varInteger:
      case varShortInt:
      case varByte:
      // The five types from Smallint to Word fit in an int, so they share one form of record.
      case varWord: R = TVarRec(int(E.AsInteger())); break;
      case varLongWord:
      // A LongWord reaches 4294967295, which an int cannot hold, so it takes the 64-bit form
      // together with Int64.
      case varInt64: R = TVarRec(static_cast<long long>(E.AsInt64())); break;
      case varSingle:
      case varDouble:
      // A date goes in as its day number, so a format sees it as a floating-point value.
      case varDate: R = TVarRec(E.AsDouble()); break;
      case varBoolean: R = TVarRec(E.AsBoolean()); break;
      // The amount is first stored in FCurrencies and the record is made from the stored value,
      // which outlives this call. It keeps the Currency type and does not become a double.
      case varCurrency: R = TVarRec(Room(FCurrencies).emplace_back(E.AsCurrency())); break;
      case varString: R = TVarRec(E); break;  // read as text where it lies
      // Types without a case of their own, among them Null elements inside an array, are turned
      // into text, and FStrings keeps that text for as long as the list exists.
      default: R = TVarRec(Room(FStrings).emplace_back(VarToStr(E))); break;
    }
  }
  // The records of a short list, held in the object itself.
  TVarRec FInline[cInline];
  // Start of the records in use: FInline until Reserve moves a longer list to FMore.
  TVarRec* FRecs = FInline;
  // FCount is the number of records filled so far and FTotal the number expected. Recs reports
  // FCount, so a record that was not filled is not shown to the formatter.
  size_t FCount = 0, FTotal = 0;
  std::vector<TVarRec> FMore;
  // This list and the two after it own the values that records refer to. Their elements must not
  // move once added, which Room sees to.
  std::vector<Variant> FHeld;
  std::vector<AnsiString> FStrings;
  std::vector<Currency> FCurrencies;
};

// The one route from a script's format call to text: Format, FmtStr, StrFmt, the wide forms and
// CreateFmt end up here, so they share the settings and the treatment of arguments. The named
// local A keeps the records and the values behind them alive until the text is made.
AnsiString DoFormat(SV Fmt, const Variant& Args) {
  TConstArgs A(Args);
  return FormatForScripts(Fmt, A.Recs(), Settings());
}

}  // namespace

// Gives code outside this unit the same formatting as the script routine Format. It stands between
// two unnamed namespaces because it belongs to bind and still needs DoFormat.
AnsiString bind::FormatScript(SV Fmt, const Variant& Args) { return DoFormat(Fmt, Args); }

namespace {
// The text is built completely before Result is assigned, so the old text of Result is intact
// while the format and the arguments are read.
void DoFmtStr(AnsiString& Result, SV Fmt, const Variant& Args) { Result = DoFormat(Fmt, Args); }
AnsiString DoFormatDateTime(SV Fmt, TDateTime D) { return FormatDateTime(Fmt, D, Settings()); }
// Same text as DoFormatDateTime, delivered through the var parameter because the declared routine
// is a procedure.
void DoDateTimeToString(AnsiString& Result, SV Fmt, TDateTime D) { Result = FormatDateTime(Fmt, D, Settings()); }

/// The operating system's version as the Win32 variables give it: an NT-family platform with the
/// kernel's release numbers.
struct TSystemVersion {
  // The three release numbers stay 0 when the system gives no release, and a single one stays 0
  // when that part is missing from it.
  Integer Platform = 2, Major = 0, Minor = 0, Build = 0;
  // The kernel's version text, which scripts read as Win32CSDVersion.
  AnsiString Extra;
};
// The system is asked once; the function-local static keeps the result, and Win32 takes its
// starting copy from here.
const TSystemVersion& SystemVersion() {
  static const TSystemVersion V = [] {
    TSystemVersion R;
    utsname U{};
    // uname gives 0 on success. Otherwise the defaults of TSystemVersion are returned, and scripts
    // see a version of 0.0 with an empty text.
    if (uname(&U) == 0) {
      // sscanf stops at the first character that does not fit and leaves the remaining targets
      // alone. A release text that begins 1.2.3-x gives 1, 2 and 3; a bare 1.2 leaves Build at 0.
      std::sscanf(U.release, "%d.%d.%d", &R.Major, &R.Minor, &R.Build);
      R.Extra = U.version;
    }
    return R;
  }();
  return V;
}
// A copy that scripts may change through the Win32 variables, while SystemVersion keeps what the
// system reported. CheckWin32Version reads this copy, so an assignment to Win32MajorVersion
// changes its answers.
TSystemVersion& Win32() {
  static TSystemVersion V = SystemVersion();
  return V;
}
bool CheckWin32Version(Integer Major, Integer Minor) {
  // The minor number counts just when the major numbers are equal. With 5 and 2 stored, asking for
  // 5.1 or 4.9 gives true, and asking for 5.3 or 6.0 gives false.
  return Win32().Major > Major || (Win32().Major == Major && Win32().Minor >= Minor);
}

/// The handles scripts opened with FileOpen and FileCreate: the file routines reach no other
/// descriptor of the process.
std::set<int>& ScriptHandles() {
  // Opened adds a handle, the FileClose entry removes it and ScriptHandle looks it up. There is
  // one set for the process, shared by the scripts that run in it.
  static std::set<int> Handles;
  return Handles;
}
int ScriptHandle(Integer Handle) {
  // A number that is not in the set raises before the file routine is called, so a script cannot
  // name a descriptor such as 1, the standard output, unless it came from Opened. The handle
  // itself is returned, which lets callers wrap the check around the argument.
  if (!ScriptHandles().count(Handle)) throw EScriptError("%d is not a file handle the script opened", {Handle});
  return Handle;
}
Integer Opened(int Handle) {
  // A negative handle means that the open failed. It is passed back to the script but not
  // recorded, so using it later raises in ScriptHandle.
  if (Handle >= 0) ScriptHandles().insert(Handle);
  return Handle;
}
/// Reads up to Count bytes into Buffer (a string of what was read); answers the count, -1 on failure.
Integer DoFileRead(Integer Handle, AnsiString& Buffer, Integer Count) {
  // The handle is tested before memory is taken and before Buffer is touched, so a foreign handle
  // leaves the script's string as it was.
  const int H = ScriptHandle(Handle);
  // A negative Count is treated as 0. The string is made at full length so that the file's bytes
  // can be read straight into it.
  AnsiString Data(size_t(std::max(Count, 0)), '\0');
  const Integer Done = FileRead(H, Data.data(), Integer(Data.size()));
  // Cuts the string to what arrived: with a Count of 100 and 40 bytes left in the file it ends up
  // 40 long. A failure, -1, gives length 0.
  Data.resize(size_t(std::max(Done, 0)));
  // Buffer is replaced in the failure case too and is then empty, so a script has to look at the
  // result to tell a failure, -1, from a read that found nothing, 0.
  Buffer = std::move(Data);
  return Done;
}
/// Writes the first Count bytes of Buffer (no more than it has).
Integer DoFileWrite(Integer Handle, const AnsiString& Buffer, Integer Count) {
  const int H = ScriptHandle(Handle);
  // The clamp keeps the write inside Buffer. For a string of 5 bytes, a Count of 10 writes 5, a
  // Count of 3 writes 3 and a negative Count writes 0.
  return FileWrite(H, Buffer.data(), std::clamp(Count, 0, Integer(Buffer.size())));
}

Exception* NewException(const TMetaClass* Class, const AnsiString& Msg) {
  // The metaclass makes the object, so the script gets the descendant it named and not a plain
  // Exception. The cast gives null for an object of another family as well as for no object.
  auto* E = dynamic_cast<Exception*>(Class->Create(nullptr));
  // Without this test the assignment below would go through a null pointer; the script gets an
  // error that names the class instead.
  if (!E) throw EScriptError("%s cannot be created", {AnsiString(Class->ClassName())});
  // Create is given no message, so the text is filled in afterwards. The Create entries that take
  // arguments or a resource number come through this function as well, with their text made
  // beforehand.
  E->Message = Msg;
  return E;
}
Exception* NewExceptionHelp(const TMetaClass* Class, const AnsiString& Msg, Integer HelpContext) {
  // The help entries differ from the plain ones in one extra field; creation, the class test and
  // the message stay in NewException.
  Exception* E = NewException(Class, Msg);
  E->HelpContext = HelpContext;
  return E;
}
// The module has no string resources: every identifier names an empty string.
AnsiString ResourceString(Integer) { return AnsiString(); }

// --- Variables ---------------------------------------------------------------------------------

template <auto Field>
auto Get() {
  // The auto return type makes this a copy, so a script that changes the text it got does not
  // change the setting; that takes the matching setter.
  return Settings().*Field;
}
template <auto Field>
void SetByte(Integer V) {
  // The conversion keeps the low eight bits: 2 is stored as 2, and 258 would be stored as 2 as
  // well.
  Settings().*Field = Byte(V);
}
template <auto Field>
void SetText(const AnsiString& V) {
  // The field is chosen at compile time by a member pointer, which gives a setting its own plain
  // function to register without one being written by hand.
  Settings().*Field = V;
}
template <auto Field>
AnsiString GetChar() {
  // The settings hold a single character while the variable is read as text, so the character is
  // wrapped in a string of length 1.
  return AnsiString(1, Settings().*Field);
}
template <auto Field>
void SetChar(const Variant& V) {
  // The setter takes the Variant itself and leaves the choice of the character to VariantToChar,
  // as do the routines with a Char parameter.
  Settings().*Field = VariantToChar(V);
}
// The stored Word is widened to Integer, the type that the setter takes back.
Integer GetCenturyWindow() { return Settings().TwoDigitYearCenturyWindow; }
// The Word conversion keeps the low 16 bits: 50 is stored as 50, and 65586 would be stored as 50
// too.
void SetCenturyWindow(Integer V) { Settings().TwoDigitYearCenturyWindow = Word(V); }

using FS = TFormatSettings;

// --- Records -----------------------------------------------------------------------------------

struct Int64Rec {
  // The two 32-bit halves of a 64-bit number: with Hi 1 and Lo 2 the number is 1 * 4294967296 + 2
  // = 4294967298. Lo comes first, as it does in memory on a little-endian machine.
  Cardinal Lo, Hi;
};
struct LongRec {
  // The same split for a 32-bit number: Hi 1 and Lo 2 stand for 65536 + 2 = 65538.
  Word Lo, Hi;
};
struct TExceptionRecord {
  // Scripts reach the two fields here and NumberParameters; the table has no entry for the two
  // pointers or for the information array.
  Cardinal ExceptionCode, ExceptionFlags;
  TExceptionRecord* ExceptionRecord;
  void* ExceptionAddress;
  Cardinal NumberParameters;
  Cardinal ExceptionInformation[15];
};
struct TFloatRec {
  // Exponent and Negative have entries in the table. Digits has none and so stays out of a
  // script's reach.
  SmallInt Exponent;
  bool Negative;
  AnsiChar Digits[21];
};
struct TSysLocale {
  // SysLocale fills this record by position, so the order of the fields must match its list of
  // values. The three numbers there fit together: sublanguage 1 and primary language 9 give 1 *
  // 1024 + 9 = 1033.
  Integer DefaultLCID, PriLangID, SubLangID;
  bool FarEast, MiddleEast;
};
struct TThreadInfo {
  // Next is a raw pointer and is not registered; the table offers scripts the three numbers below
  // it.
  TThreadInfo* Next;
  Cardinal ThreadID;
  Integer Active;
  Cardinal RecursionCount;
};
struct TTimeStamp {
  // Time is in milliseconds since midnight. Date is in days, counted so that day 0 of a TDateTime
  // is DateDelta, 693594. The converters fill the record by position, so Time has to stay first.
  Integer Time, Date;
};

// The names are arrays with static storage because a template argument can refer to such an object
// but not to a string literal. A separate array for each record also helps to make each wrapper a
// type of its own.
inline constexpr char cInt64Rec[] = "__Int64Rec__Wrapper", cLongRec[] = "__LongRec__Wrapper",
                      cExceptionRecord[] = "__TExceptionRecord__Wrapper", cFloatRec[] = "__TFloatRec__Wrapper",
                      cFormatSettings[] = "__TFormatSettings__Wrapper", cLangRec[] = "__TLangRec__Wrapper",
                      cSearchRec[] = "__TSearchRec__Wrapper", cSysLocale[] = "__TSysLocale__Wrapper",
                      cSystemTime[] = "__TSystemTime__Wrapper", cThreadInfo[] = "__TThreadInfo__Wrapper",
                      cTimeStamp[] = "__TTimeStamp__Wrapper";
using WInt64Rec = TRecordWrapper<Int64Rec, cInt64Rec>;
using WLongRec = TRecordWrapper<LongRec, cLongRec>;
using WExceptionRecord = TRecordWrapper<TExceptionRecord, cExceptionRecord>;
using WFloatRec = TRecordWrapper<TFloatRec, cFloatRec>;
using WFormatSettings = TRecordWrapper<TFormatSettings, cFormatSettings>;
using WLangRec = TRecordWrapper<TLangRec, cLangRec>;
using WSearchRec = TRecordWrapper<TSearchRec, cSearchRec>;
using WSysLocale = TRecordWrapper<TSysLocale, cSysLocale>;
using WSystemTime = TRecordWrapper<TSystemTime, cSystemTime>;
using WThreadInfo = TRecordWrapper<TThreadInfo, cThreadInfo>;
using WTimeStamp = TRecordWrapper<TTimeStamp, cTimeStamp>;

/// The one locale: United States English.
TSysLocale SysLocale() { return TSysLocale{1033, 9, 1, false, false}; }

TTimeStamp ToTimeStamp(TDateTime D) {
  // The time of day is the absolute fraction, since in a TDateTime before day 0 the fraction still
  // counts forward from midnight. -1.25 gives 0.25 * 86400000 = 21600000 for Time and 693594 - 1 =
  // 693593 for Date. llround takes up the small error of the binary fraction, which truncation
  // could turn into a lost millisecond.
  return TTimeStamp{Integer(std::llround(std::fabs(D - std::trunc(D)) * MSecsPerDay)),
                    Integer(DateDelta + std::trunc(D))};
}
TDateTime FromTimeStamp(const TTimeStamp& T) {
  // Undoes the shift by DateDelta and turns the milliseconds into a fraction of a day. The
  // conversion to double keeps the division from being done in whole numbers, which would give 0
  // for times within the day.
  const double Date = T.Date - DateDelta, Time = double(T.Time) / MSecsPerDay;
  // The sign of the day decides on which side the time goes. 693593 with 21600000 gives -1 and
  // 0.25, and so -1.25 again; adding would give -0.75, which is 18:00 on day 0.
  return Date >= 0 ? Date + Time : Date - Time;
}
/// A search record's handle as scripts see it: nonzero while its search is open.
Cardinal SearchHandle(WSearchRec* W) { return W->Record.FindHandle ? 1 : 0; }

// --- Null-terminated strings ------------------------------------------------------------------
// Scripts hold no addresses: a PAnsiChar argument is a script string, read up to its first #0; a
// PAnsiChar result is the rest of the string from the place the routine found (Null for none); a
// routine that writes into its first argument takes it as a var string.

SV Cut(SV S) { return S.substr(0, std::min(S.size(), S.find('\0'))); }
// At is the place a search found. npos means not found and gives Null; a place equal to the length
// is valid and gives an empty string, which StrEnd relies on. Searching abcd for c finds place 2
// and gives cd.
Variant Tail(SV S, size_t At) { return At == SV::npos ? Null() : Variant(AnsiString(S.substr(At))); }
Integer LimitedCompare(SV A, SV B, Cardinal MaxLen, bool IgnoreCase) {
  // Cut comes before the limit, so the comparison ends at the first #0 or after MaxLen bytes,
  // whichever is first. The strings are then compared by the Ansi routines, in contrast to
  // ByteCompare, which goes by byte values.
  A = Cut(A).substr(0, MaxLen);
  B = Cut(B).substr(0, MaxLen);
  return IgnoreCase ? AnsiCompareText(A, B) : AnsiCompareStr(A, B);
}
// Reduces a comparison result to its sign: -7 gives -1, 0 stays 0 and 3 gives 1.
Integer Ordered(Integer C) { return (C > 0) - (C < 0); }
Integer ByteCompare(SV A, SV B, Cardinal MaxLen, bool IgnoreCase) {
  // The cut and the limit make the views end where the comparison has to end, so the loop below
  // needs no separate count for MaxLen. A MaxLen of 0 leaves two empty views, which compare as
  // equal.
  A = Cut(A).substr(0, MaxLen);
  B = Cut(B).substr(0, MaxLen);
  // The loop has no end test of its own: beyond its end a string reads as 0, the terminator it
  // would have in memory, and the test at the bottom then stops the loop.
  for (size_t I = 0;; ++I) {
    // The cast to Byte makes characters from 128 up count as greater than the ASCII ones; as
    // signed chars they would be negative and sort before them.
    const int X = I < A.size() ? Byte(IgnoreCase ? UpCaseAscii(A[I]) : A[I]) : 0;
    const int Y = I < B.size() ? Byte(IgnoreCase ? UpCaseAscii(B[I]) : B[I]) : 0;
    // The difference of the first unequal bytes is the result: abc with abd gives 99 - 100 = -1,
    // and ab with abc gives 0 - 99 = -99. An X of 0 without a difference means that both strings
    // have ended, so the result is 0.
    if (X != Y || X == 0) return X - Y;
  }
}
AnsiString& Copied(AnsiString& Dest, SV Source, size_t MaxLen = SV::npos) {
  // A new string is built from the source before Dest is replaced, so the source may be a view of
  // Dest itself. MaxLen counts bytes; its default npos copies up to the first #0.
  Dest = AnsiString(Cut(Source).substr(0, MaxLen));
  // Returning Dest lets the copy entries set the var argument and answer the new text with one
  // call.
  return Dest;
}
AnsiString& Appended(AnsiString& Dest, SV Source, size_t MaxLen = SV::npos) {
  // Text from the first #0 of Dest onwards is dropped, because the added part has to follow the
  // visible end.
  Dest = AnsiString(Cut(Dest));
  // MaxLen limits the length of the whole result, not of the part added. With abc in Dest and a
  // limit of 5, two more bytes fit; with a limit of 2 nothing is added and abc stays whole. The
  // comparison comes first so that the unsigned subtraction cannot go below 0.
  if (MaxLen != SV::npos) MaxLen = MaxLen > Dest.size() ? MaxLen - Dest.size() : 0;
  Dest += Cut(Source).substr(0, MaxLen);
  return Dest;
}

/// The first folder of DirList (separated by PathSep) that holds Name, as a path; empty for none.
AnsiString SearchFile(SV Name, SV DirList) {
  // The name as given is tried before the list. Such a hit is answered as an expanded path,
  // whereas a hit from the list is the folder and the name joined as they stand.
  if (FileExists(Name)) return ExpandFileName(Name);
  size_t Start = 0;
  // The test lets Start equal the length, so an empty last piece is still looked at; after it
  // Start passes the length and the loop ends. An empty list takes one turn and finds no folder.
  while (Start <= DirList.size()) {
    // Without a further separator find gives npos, which std::min turns into the end of the list,
    // so the last folder needs no separator after it.
    const size_t End = std::min(DirList.find(';', Start), DirList.size());
    // A piece made of nothing but blanks becomes empty and is skipped. Other pieces keep the
    // blanks they were written with.
    const SV Dir = Trim(DirList.substr(Start, End - Start)).empty() ? SV() : DirList.substr(Start, End - Start);
    if (!Dir.empty()) {
      // The delimiter is added where the folder lacks one, so a folder may stand in the list with
      // or without it.
      const AnsiString Path = IncludeTrailingPathDelimiter(Dir) + AnsiString(Name);
      if (FileExists(Path)) return Path;
    }
    // Steps over the separator: in a;;b the pieces start at 0, 2 and 3, and the middle one is
    // empty.
    Start = End + 1;
  }
  return {};
}

/// Whether the command line has Switch after one of Chars (each argument after the program).
bool CommandLineSwitch(SV Switch, const TSysCharSet& Chars, bool IgnoreCase) {
  // Linux gives a process its arguments in this file, separated by zero bytes, so nothing has to
  // be handed over from main. If the file cannot be opened, getline fails at once and the answer
  // is false.
  std::ifstream In("/proc/self/cmdline", std::ios::binary);
  std::string Arg;
  bool First = true;
  while (std::getline(In, Arg, '\0')) {
    // exchange stands first so that the program's own name is passed over and First is cleared on
    // the first turn. The test for an empty argument has to precede the look at its first
    // character.
    if (std::exchange(First, false) || Arg.empty() || !Chars.Contains(Arg[0])) continue;
    // One leading character is taken off: with the minus sign among Chars, -debug becomes debug
    // and --debug becomes -debug.
    const SV Name = SV(Arg).substr(1);
    // The whole rest of the argument has to match, so a switch written with a value attached is
    // not found under its bare name.
    if (IgnoreCase ? SameText(Name, Switch) : Name == Switch) return true;
  }
  return false;
}

AnsiString& EmptyStrValue() {
  // Backs the script variable EmptyStr, which can be assigned: the text is empty until a script
  // stores another one here.
  static AnsiString S;
  return S;
}
WideString& EmptyWideStrValue() {
  // The wide counterpart is stored apart from EmptyStr, so an assignment to one variable leaves
  // the other alone.
  static WideString S;
  return S;
}
AnsiString& HexPrefix() {
  // Backs HexDisplayPrefix. The dollar sign is the starting value, and an assignment stays in
  // force until the next one, for later scripts of the process too.
  static AnsiString S = "$";
  return S;
}

// The declaration beside a routine is text that the compiler cannot compare with the function, so
// the two must be changed together. Lambdas add what a script does not pass, above all Settings(),
// or adapt an argument; Overload picks one C++ function among several of the same name. Routines
// whose result is a TDateTime are entered through DateRoutine or DateRoutineByCount. Records come
// in as IDispatch values, from which RecordArg takes the wrapped record. Entries with PAnsiChar
// parameters follow the string rules stated above Cut.
const TEntry cEntries[] = {
    // The library's synchronizer is a class of its own, so the interface has no methods here.
    Interface("IReadWriteSync", GUID{"{7B108C52-1D8F-4CDB-9CDF-57E071193D3F}"}),
    // Record types
    RecordType<WInt64Rec>("Int64Rec"),
    RecordType<WLongRec>("LongRec"),
    RecordType<WExceptionRecord>("TExceptionRecord"),
    RecordType<WFloatRec>("TFloatRec"),
    RecordType<WFormatSettings>("TFormatSettings"),
    RecordType<WLangRec>("TLangRec"),
    RecordType<WSearchRec>("TSearchRec"),
    RecordType<WSysLocale>("TSysLocale"),
    RecordType<WSystemTime>("TSystemTime"),
    RecordType<WThreadInfo>("TThreadInfo"),
    RecordType<WTimeStamp>("TTimeStamp"),
    // Versions
    RoutineByCount<&CheckWin32Version, 0>("CheckWin32Version", "function(AMajor: Integer; AMinor: Integer): Boolean"),
    Routine<+[](SV) { return Cardinal(0xFFFFFFFF); }>("GetFileVersion", "function(const AFileName: string): Cardinal"),
    Routine<&Languages>("Languages", "function: TLanguages"),
    // String memory
    Routine<+[](AnsiString& Dest, const AnsiString& S) { Dest += S; }>("AppendStr",
                                                                       "procedure(var Dest: string; const S: string)"),
    // Comparison and case
    Routine<&UpperCase>("UpperCase", "function(const S: string): string"),
    Routine<&LowerCase>("LowerCase", "function(const S: string): string"),
    Routine<&CompareStr>("CompareStr", "function(const S1: string; const S2: string): Integer"),
    Routine<&SameStr>("SameStr", "function(const S1: string; const S2: string): Boolean"),
    Routine<&CompareText>("CompareText", "function(const S1: string; const S2: string): Integer"),
    Routine<&SameText>("SameText", "function(const S1: string; const S2: string): Boolean"),
    Routine<&AnsiUpperCase>("AnsiUpperCase", "function(const S: string): string"),
    Routine<&AnsiLowerCase>("AnsiLowerCase", "function(const S: string): string"),
    Routine<&AnsiCompareStr>("AnsiCompareStr", "function(const S1: string; const S2: string): Integer"),
    Routine<&AnsiSameStr>("AnsiSameStr", "function(const S1: string; const S2: string): Boolean"),
    Routine<&AnsiCompareText>("AnsiCompareText", "function(const S1: string; const S2: string): Integer"),
    Routine<&AnsiSameText>("AnsiSameText", "function(const S1: string; const S2: string): Boolean"),
    Routine<+[](SV A, SV B) { return Ordered(AnsiCompareStr(Cut(A), Cut(B))); }>(
        "AnsiStrComp", "function(S1: PAnsiChar; S2: PAnsiChar): Integer"),
    Routine<+[](SV A, SV B) { return Ordered(AnsiCompareText(Cut(A), Cut(B))); }>(
        "AnsiStrIComp", "function(S1: PAnsiChar; S2: PAnsiChar): Integer"),
    Routine<+[](SV A, SV B, Cardinal N) { return Ordered(LimitedCompare(A, B, N, false)); }>(
        "AnsiStrLComp", "function(S1: PAnsiChar; S2: PAnsiChar; MaxLen: Cardinal): Integer"),
    Routine<+[](SV A, SV B, Cardinal N) { return Ordered(LimitedCompare(A, B, N, true)); }>(
        "AnsiStrLIComp", "function(S1: PAnsiChar; S2: PAnsiChar; MaxLen: Cardinal): Integer"),
    Routine<+[](SV S) { return AnsiLowerCase(Cut(S)); }>("AnsiStrLower", "function(Str: PAnsiChar): PAnsiChar"),
    Routine<+[](SV S) { return AnsiUpperCase(Cut(S)); }>("AnsiStrUpper", "function(Str: PAnsiChar): PAnsiChar"),
    Routine<+[](SV S) { return Tail(S, S.empty() ? SV::npos : S.size() - 1); }>("AnsiLastChar",
                                                                                "function(const S: string): PAnsiChar"),
    Routine<+[](SV S) { return Tail(Cut(S), Cut(S).empty() ? SV::npos : Cut(S).size() - 1); }>(
        "AnsiStrLastChar", "function(P: PAnsiChar): PAnsiChar"),
    Routine<&WideUpperCase>("WideUpperCase", "function(const S: WideString): WideString"),
    Routine<&WideLowerCase>("WideLowerCase", "function(const S: WideString): WideString"),
    Routine<&WideCompareStr>("WideCompareStr", "function(const S1: WideString; const S2: WideString): Integer"),
    Routine<+[](std::u16string_view A, std::u16string_view B) { return WideCompareStr(A, B) == 0; }>(
        "WideSameStr", "function(const S1: WideString; const S2: WideString): Boolean"),
    Routine<&WideCompareText>("WideCompareText", "function(const S1: WideString; const S2: WideString): Integer"),
    Routine<&WideSameText>("WideSameText", "function(const S1: WideString; const S2: WideString): Boolean"),
    // Trimming, quoting and identifiers
    Routine<Overload<AnsiString(SV)>(&Trim)>("Trim", "function(const S: string): string"),
    Routine<Overload<AnsiString(SV)>(&TrimLeft)>("TrimLeft", "function(const S: string): string"),
    Routine<Overload<AnsiString(SV)>(&TrimRight)>("TrimRight", "function(const S: string): string"),
    Routine<&QuotedStr>("QuotedStr", "function(const S: string): string"),
    Routine<+[](SV S, const Variant& Q) { return AnsiQuotedStr(S, VariantToChar(Q)); }>(
        "AnsiQuotedStr", "function(const S: string; Quote: Char): string"),
    Routine<+[](AnsiString& Src, const Variant& Q) {
      // Rest is a view that the library routine can move past the quoted part, which leaves the
      // script's string untouched while the text is taken out.
      SV Rest = Src;
      AnsiString Text = AnsiExtractQuotedStr(Rest, VariantToChar(Q));
      // A fresh string is made from Rest before Src is replaced, because Rest still points into
      // Src's own characters.
      Src = AnsiString(Rest);
      return Text;
    }>("AnsiExtractQuotedStr", "function(var Src: PAnsiChar; Quote: Char): string"),
    Routine<+[](SV S, const Variant& Q) { return AnsiDequotedStr(S, VariantToChar(Q)); }>(
        "AnsiDequotedStr", "function(const S: string; AQuote: Char): string"),
    RoutineByCount<&AdjustLineBreaks, tlbsCRLF>("AdjustLineBreaks",
                                                "function(const S: string; Style: TTextLineBreakStyle): string"),
    RoutineByCount<&IsValidIdent, false>("IsValidIdent", "function(const Ident: string; AllowDots: Boolean): Boolean"),
    // Numbers and Booleans
    // Takes the whole 64-bit range (the native call shapes stop at 32-bit integers).
    Routine<+[](const Variant& V) { return IntToStr(invoke::FromScript<Int64>(V)); }>("IntToStr",
                                                                                      "function(Value: Int64): string"),
    Routine<Overload<AnsiString(Integer, Integer)>(&IntToHex)>("IntToHex",
                                                               "function(Value: Integer; Digits: Integer): string"),
    Routine<&StrToInt>("StrToInt", "function(const S: string): Integer"),
    Routine<&StrToIntDef>("StrToIntDef", "function(const S: string; Default: Integer): Integer"),
    Routine<&TryStrToInt>("TryStrToInt", "function(const S: string; out Value: Integer): Boolean"),
    Routine<&StrToBool>("StrToBool", "function(const S: string): Boolean"),
    Routine<&StrToBoolDef>("StrToBoolDef", "function(const S: string; const Default: Boolean): Boolean"),
    Routine<&TryStrToBool>("TryStrToBool", "function(const S: string; out Value: Boolean): Boolean"),
    RoutineByCount<&BoolToStr, false>("BoolToStr", "function(B: Boolean; UseBoolStrs: Boolean): string"),
    // The module has no string resources: every identifier names an empty string.
    Routine<+[](Integer) { return AnsiString(); }>("LoadStr", "function(Ident: Integer): string"),
    Routine<+[](Integer, const Variant&) { return AnsiString(); }>(
        "FmtLoadStr", "function(Ident: Integer; const Args: array of const): string"),
    // Files and directories
    Routine<+[](SV Name, Cardinal Mode) { return Opened(FileOpen(Name, Mode)); }>(
        "FileOpen", "function(const FileName: string; Mode: Cardinal): Integer"),
    Routine<+[](SV Name) { return Opened(FileCreate(Name)); }>("FileCreate",
                                                               "function(const FileName: string): Integer"),
    Routine<&DoFileRead>("FileRead", "function(Handle: Integer; var Buffer: string; Count: Cardinal): Integer"),
    Routine<&DoFileWrite>("FileWrite", "function(Handle: Integer; const Buffer: string; Count: Cardinal): Integer"),
    Routine<+[](Integer Handle, Integer Offset, Integer Origin) {
      // ScriptHandle raises before the seek for a handle the script did not open. The position is
      // converted to Integer, the declared result.
      return Integer(FileSeek(ScriptHandle(Handle), Offset, Origin));
    }>("FileSeek", "function(Handle: Integer; Offset: Integer; Origin: Integer): Integer"),
    Routine<+[](Integer Handle) {
      FileClose(ScriptHandle(Handle));
      // The number has to be forgotten once it is closed: the system may give the same number to a
      // file the script did not open, and ScriptHandle would then let the script reach it.
      ScriptHandles().erase(Handle);
    }>("FileClose", "procedure(Handle: Integer)"),
    Routine<Overload<Integer(SV)>(&FileAge)>("FileAge", "function(const FileName: string): Integer"),
    Routine<&FileExists>("FileExists", "function(const FileName: string): Boolean"),
    Routine<&DirectoryExists>("DirectoryExists", "function(const Directory: string): Boolean"),
    Routine<&ForceDirectories>("ForceDirectories", "function(Dir: string): Boolean"),
    Routine<+[](SV Path, Integer Attr, const Variant& F) { return FindFirst(Path, Attr, RequiredRecordArg<WSearchRec>(F)); }>(
        "FindFirst", "function(const Path: string; Attr: Integer; const F: IDispatch): Integer"),
    Routine<+[](const Variant& F) { return FindNext(RequiredRecordArg<WSearchRec>(F)); }>(
        "FindNext", "function(const F: IDispatch): Integer"),
    Routine<+[](const Variant& F) { FindClose(RecordArg<WSearchRec>(F)); }>("FindClose",
                                                                            "procedure(const F: IDispatch)"),
    Routine<+[](Integer Handle) { return FileGetDate(ScriptHandle(Handle)); }>("FileGetDate",
                                                                               "function(Handle: Integer): Integer"),
    Routine<Overload<Integer(SV, Integer)>(&FileSetDate)>("FileSetDate",
                                                          "function(const FileName: string; Age: Integer): Integer"),
    Routine<&FileGetAttr>("FileGetAttr", "function(const FileName: string): Integer"),
    Routine<&FileSetAttr>("FileSetAttr", "function(const FileName: string; Attr: Integer): Integer"),
    Routine<+[](const AnsiString& Name) {
      // Present but not writable is what counts as read-only, so a missing file gives false.
      // access goes by the rights of the process's real user, not by the mode bits alone.
      return FileNameUsable(Name) && access(Name.c_str(), W_OK) != 0 && access(Name.c_str(), F_OK) == 0;
    }>("FileIsReadOnly", "function(const FileName: string): Boolean"),
    Routine<+[](const AnsiString& Name, bool ReadOnly) {
      struct stat St {};
      // The current mode is needed as the base for the new one. A missing file, or a name that
      // FileNameUsable turns down, gives false and changes nothing.
      if (!FileNameUsable(Name) || stat(Name.c_str(), &St) != 0) return false;
      // The write bits of owner, group and others, 0222 in octal. Making a file read-only clears
      // them and keeps the rest: 0644 becomes 0444.
      const mode_t Write = S_IWUSR | S_IWGRP | S_IWOTH;
      const mode_t Mode = ReadOnly ? St.st_mode & ~Write : St.st_mode | (S_IWUSR | ((umask(umask(0)) ^ Write) & Write));
      // st_mode also carries the file type, which the mask 07777 takes out before chmod. The
      // script gets true when chmod reports 0.
      return chmod(Name.c_str(), Mode & 07777) == 0;
    }>("FileSetReadOnly", "function(const FileName: string; ReadOnly: Boolean): Boolean"),
    Routine<&DeleteFile>("DeleteFile", "function(const FileName: string): Boolean"),
    Routine<&RenameFile>("RenameFile", "function(const OldName: string; const NewName: string): Boolean"),
    Routine<+[](SV) { return false; }>("IsAssembly", "function(const FileName: string): Boolean"),
    Routine<&ChangeFileExt>("ChangeFileExt", "function(const FileName: string; const Extension: string): string"),
    Routine<+[](SV Name, SV Path) { return IncludeTrailingPathDelimiter(Path) + ExtractFileName(Name); }>(
        "ChangeFilePath", "function(const FileName: string; const Path: string): string"),
    Routine<&ExtractFilePath>("ExtractFilePath", "function(const FileName: string): string"),
    Routine<&ExtractFileDir>("ExtractFileDir", "function(const FileName: string): string"),
    Routine<&ExtractFileDrive>("ExtractFileDrive", "function(const FileName: string): string"),
    Routine<&ExtractFileName>("ExtractFileName", "function(const FileName: string): string"),
    Routine<&ExtractFileExt>("ExtractFileExt", "function(const FileName: string): string"),
    Routine<&ExpandFileName>("ExpandFileName", "function(const FileName: string): string"),
    Routine<+[](SV Name, Integer& Match) {
      const AnsiString Path = ExpandFileName(Name);
      // Match is set in both cases, to the values the table registers as mkExactMatch and mkNone.
      // Folders count as found, like files, and the expanded path is returned either way.
      Match = FileExists(Path) || DirectoryExists(Path) ? 1 : 0;  // mfExactMatch, mfNoMatch
      return Path;
    }>("ExpandFileNameCase", "function(const FileName: string; out MatchFound: TFilenameCaseMatch): string"),
    Routine<&ExpandFileName>("ExpandUNCFileName", "function(const FileName: string): string"),
    Routine<&ExtractRelativePath>("ExtractRelativePath",
                                  "function(const BaseName: string; const DestName: string): string"),
    Routine<&ExpandFileName>("ExtractShortPathName", "function(const FileName: string): string"),
    Routine<&SearchFile>("FileSearch", "function(const Name: string; const DirList: string): string"),
    DateRoutine<&FileDateToDateTime>("FileDateToDateTime", "function(FileDate: Integer): TDateTime"),
    Routine<&DateTimeToFileDate>("DateTimeToFileDate", "function(DateTime: TDateTime): Integer"),
    Routine<&GetCurrentDir>("GetCurrentDir", "function: string"),
    Routine<&SetCurrentDir>("SetCurrentDir", "function(const Dir: string): Boolean"),
    Routine<&CreateDir>("CreateDir", "function(const Dir: string): Boolean"),
    Routine<&RemoveDir>("RemoveDir", "function(const Dir: string): Boolean"),
    // Null-terminated strings (see above; StrMove, StrAlloc, StrBufSize, StrNew and StrDispose
    // handle memory blocks and are not the script's)
    Routine<+[](SV S) { return Cardinal(Cut(S).size()); }>("StrLen", "function(const Str: PAnsiChar): Cardinal"),
    Routine<+[](SV S) { return Tail(Cut(S), Cut(S).size()); }>("StrEnd", "function(const Str: PAnsiChar): PAnsiChar"),
    Routine<+[](AnsiString& D, SV S) { return Copied(D, S); }>(
        "StrCopy", "function(var Dest: PAnsiChar; const Source: PAnsiChar): PAnsiChar"),
    Routine<+[](AnsiString& D, SV S) {
      Copied(D, S);
      // The routine answers the place where the copy ends, and the rest of a string from its end
      // is empty. The copy itself reaches the script through Dest.
      return AnsiString();
    }>("StrECopy", "function(var Dest: PAnsiChar; const Source: PAnsiChar): PAnsiChar"),
    Routine<+[](AnsiString& D, SV S, Cardinal N) { return Copied(D, S, N); }>(
        "StrLCopy", "function(var Dest: PAnsiChar; const Source: PAnsiChar; MaxLen: Cardinal): PAnsiChar"),
    Routine<+[](AnsiString& D, SV S) { return Copied(D, S); }>(
        "StrPCopy", "function(var Dest: PAnsiChar; const Source: string): PAnsiChar"),
    Routine<+[](AnsiString& D, SV S, Cardinal N) { return Copied(D, S, N); }>(
        "StrPLCopy", "function(var Dest: PAnsiChar; const Source: string; MaxLen: Cardinal): PAnsiChar"),
    Routine<+[](AnsiString& D, SV S) { return Appended(D, S); }>(
        "StrCat", "function(var Dest: PAnsiChar; const Source: PAnsiChar): PAnsiChar"),
    Routine<+[](AnsiString& D, SV S, Cardinal N) { return Appended(D, S, N); }>(
        "StrLCat", "function(var Dest: PAnsiChar; const Source: PAnsiChar; MaxLen: Cardinal): PAnsiChar"),
    Routine<+[](SV A, SV B) { return ByteCompare(A, B, MaxInt, false); }>(
        "StrComp", "function(const Str1: PAnsiChar; const Str2: PAnsiChar): Integer"),
    Routine<+[](SV A, SV B) { return ByteCompare(A, B, MaxInt, true); }>(
        "StrIComp", "function(const Str1: PAnsiChar; const Str2: PAnsiChar): Integer"),
    Routine<+[](SV A, SV B, Cardinal N) { return ByteCompare(A, B, N, false); }>(
        "StrLComp", "function(const Str1: PAnsiChar; const Str2: PAnsiChar; MaxLen: Cardinal): Integer"),
    Routine<+[](SV A, SV B, Cardinal N) { return ByteCompare(A, B, N, true); }>(
        "StrLIComp", "function(const Str1: PAnsiChar; const Str2: PAnsiChar; MaxLen: Cardinal): Integer"),
    Routine<+[](SV S, const Variant& C) { return Tail(Cut(S), Cut(S).find(VariantToChar(C))); }>(
        "StrScan", "function(const Str: PAnsiChar; Chr: Char): PAnsiChar"),
    Routine<+[](SV S, const Variant& C) { return Tail(Cut(S), Cut(S).rfind(VariantToChar(C))); }>(
        "StrRScan", "function(const Str: PAnsiChar; Chr: Char): PAnsiChar"),
    Routine<+[](SV A, SV B) { return Tail(Cut(A), Cut(A).find(Cut(B))); }>(
        "StrPos", "function(const Str1: PAnsiChar; const Str2: PAnsiChar): PAnsiChar"),
    Routine<+[](SV S) { return UpperCase(Cut(S)); }>("StrUpper", "function(Str: PAnsiChar): PAnsiChar"),
    Routine<+[](SV S) { return LowerCase(Cut(S)); }>("StrLower", "function(Str: PAnsiChar): PAnsiChar"),
    Routine<+[](SV S) { return AnsiString(Cut(S)); }>("StrPas", "function(const Str: PAnsiChar): string"),
    // Formatting
    Routine<&DoFormat>("Format", "function(const Format: string; const Args: array of const): string"),
    Routine<&DoFmtStr>("FmtStr", "procedure(var Result: string; const Format: string; const Args: array of const)"),
    Routine<+[](AnsiString& Buffer, SV Fmt, const Variant& Args) { return Buffer = DoFormat(Cut(Fmt), Args); }>(
        "StrFmt", "function(var Buffer: PAnsiChar; Format: PAnsiChar; const Args: array of const): PAnsiChar"),
    Routine<+[](AnsiString& Buffer, Cardinal Max, SV Fmt, const Variant& Args) {
      // The text is formatted in full and then cut to Max bytes; a shorter text stays as it is,
      // because substr stops at the end. The assignment's value is also the routine's result.
      return Buffer = DoFormat(Cut(Fmt), Args).substr(0, Max);
    }>("StrLFmt",
       "function(var Buffer: PAnsiChar; MaxBufLen: Cardinal; Format: PAnsiChar; const Args: array of const): "
       "PAnsiChar"),
    Routine<+[](const AnsiString& Fmt, const Variant& Args) { return Utf8ToWide(DoFormat(Fmt, Args)); }>(
        "WideFormat", "function(const Format: WideString; const Args: array of const): WideString"),
    Routine<+[](WideString& Result, const AnsiString& Fmt, const Variant& Args) {
      // The formatting is done on 8-bit text by the same function as Format, and the finished text
      // is then converted from UTF-8 to the wide form.
      Result = Utf8ToWide(DoFormat(Fmt, Args));
    }>("WideFmtStr", "procedure(var Result: WideString; const Format: WideString; const Args: array of const)"),
    // Floating point and currency
    Routine<+[](Extended V) { return FloatToStr(V, Settings()); }>("FloatToStr", "function(Value: Extended): string"),
    Routine<+[](Currency V) { return CurrToStr(V, Settings()); }>("CurrToStr", "function(Value: Currency): string"),
    Routine<&FloatToCurr>("FloatToCurr", "function(const Value: Extended): Currency"),
    Routine<&TryFloatToCurr>("TryFloatToCurr", "function(const Value: Extended; out AResult: Currency): Boolean"),
    Routine<+[](Extended V, TFloatFormat F, Integer P, Integer D) { return FloatToStrF(V, F, P, D, Settings()); }>(
        "FloatToStrF", "function(Value: Extended; Format: TFloatFormat; Precision: Integer; Digits: Integer): string"),
    Routine<+[](Currency V, TFloatFormat F, Integer D) { return CurrToStrF(V, F, D, Settings()); }>(
        "CurrToStrF", "function(Value: Currency; Format: TFloatFormat; Digits: Integer): string"),
    Routine<+[](SV F, Extended V) { return FormatFloat(F, V, Settings()); }>(
        "FormatFloat", "function(const Format: string; Value: Extended): string"),
    Routine<+[](SV F, Currency V) { return FormatCurr(F, V, Settings()); }>(
        "FormatCurr", "function(const Format: string; Value: Currency): string"),
    Routine<+[](SV S) { return StrToFloat(S, Settings()); }>("StrToFloat", "function(const S: string): Extended"),
    Routine<+[](SV S, Extended D) { return StrToFloatDef(S, D, Settings()); }>(
        "StrToFloatDef", "function(const S: string; const Default: Extended): Extended"),
    Routine<+[](SV S, Extended& V) { return TryStrToFloat(S, V, Settings()); }>(
        "TryStrToFloat", "function(const S: string; out Value: Extended): Boolean"),
    Routine<+[](SV S) { return StrToCurr(S, Settings()); }>("StrToCurr", "function(const S: string): Currency"),
    Routine<+[](SV S, Currency D) {
      Currency V;
      // The default is used when the text cannot be read; V is looked at after a success alone.
      return TryStrToCurr(S, V, Settings()) ? V : D;
    }>("StrToCurrDef", "function(const S: string; const Default: Currency): Currency"),
    Routine<+[](SV S, Currency& V) { return TryStrToCurr(S, V, Settings()); }>(
        "TryStrToCurr", "function(const S: string; out Value: Currency): Boolean"),
    Routine<+[](TDateTime D) { return NewRecord<WTimeStamp>(ToTimeStamp(D)); }>(
        "DateTimeToTimeStamp", "function(DateTime: TDateTime): IDispatch"),
    DateRoutine<+[](const Variant& T) { return FromTimeStamp(RecordArg<WTimeStamp>(T)); }>(
        "TimeStampToDateTime", "function(const TimeStamp: IDispatch): TDateTime"),
    Routine<+[](double MSecs) {
      // The count comes as a double and is made a 64-bit integer, because the remainder below
      // needs whole numbers and a count for a present-day date is far beyond 32 bits. A fraction
      // of a millisecond is dropped.
      const Int64 M = Int64(MSecs);
      // 172800005 milliseconds give a Time of 5 and a Date of 2. DateDelta does not enter here,
      // since the count and the record use the same day numbering.
      return NewRecord<WTimeStamp>(TTimeStamp{Integer(M % MSecsPerDay), Integer(M / MSecsPerDay)});
    }>("MSecsToTimeStamp", "function(MSecs: Comp): IDispatch"),
    Routine<+[](const Variant& T) {
      const TTimeStamp& S = RecordArg<WTimeStamp>(T);
      // The product is formed in double, as a day number near 700000 times 86400000 would overflow
      // an Integer. A Date of 2 and a Time of 5 give 172800005, which MSecsToTimeStamp turns back
      // into the same record.
      return double(S.Date) * MSecsPerDay + S.Time;
    }>("TimeStampToMSecs", "function(const TimeStamp: IDispatch): Comp"),
    // Dates and times
    DateRoutine<&EncodeDate>("EncodeDate", "function(Year: Word; Month: Word; Day: Word): TDateTime"),
    DateRoutine<&EncodeTime>("EncodeTime", "function(Hour: Word; Min: Word; Sec: Word; MSec: Word): TDateTime"),
    Routine<&TryEncodeDate>("TryEncodeDate",
                            "function(Year: Word; Month: Word; Day: Word; out Date: TDateTime): Boolean"),
    Routine<&TryEncodeTime>("TryEncodeTime",
                            "function(Hour: Word; Min: Word; Sec: Word; MSec: Word; out Time: TDateTime): Boolean"),
    Routine<&DecodeDate>("DecodeDate",
                         "procedure(const DateTime: TDateTime; var Year: Word; var Month: Word; var Day: Word)"),
    Routine<&DecodeDateFully>("DecodeDateFully",
                              "function(const DateTime: TDateTime; var Year: Word; "
                              "var Month: Word; var Day: Word; var DOW: Word): Boolean"),
    Routine<&DecodeTime>("DecodeTime",
                         "procedure(const DateTime: TDateTime; var Hour: Word; var Min: Word; "
                         "var Sec: Word; var MSec: Word)"),
    Routine<+[](TDateTime D, const Variant& T) { DateTimeToSystemTime(D, RecordArg<WSystemTime>(T)); }>(
        "DateTimeToSystemTime", "procedure(const DateTime: TDateTime; const SystemTime: IDispatch)"),
    DateRoutine<+[](const Variant& T) { return SystemTimeToDateTime(RecordArg<WSystemTime>(T)); }>(
        "SystemTimeToDateTime", "function(const SystemTime: IDispatch): TDateTime"),
    Routine<&DayOfWeek>("DayOfWeek", "function(const DateTime: TDateTime): Word"),
    DateRoutine<&Date>("Date", "function: TDateTime"),
    DateRoutine<&Time>("Time", "function: TDateTime"),
    DateRoutine<&Time>("GetTime", "function: TDateTime"),
    DateRoutine<&Now>("Now", "function: TDateTime"),
    Routine<+[]() {
      Word Y, M, D;
      // DecodeDate delivers the three parts together, so the month and the day are taken along and
      // dropped.
      DecodeDate(Date(), Y, M, D);
      return Y;
    }>("CurrentYear", "function: Word"),
    DateRoutineByCount<&IncMonth, 1>("IncMonth",
                                     "function(const DateTime: TDateTime; NumberOfMonths: Integer): TDateTime"),
    Routine<+[](TDateTime& D, TDateTime T) { D = std::trunc(D) + (T - std::trunc(T)); }>(
        "ReplaceTime", "procedure(var DateTime: TDateTime; const NewTime: TDateTime)"),
    Routine<+[](TDateTime& D, TDateTime N) { D = std::trunc(N) + (D - std::trunc(D)); }>(
        "ReplaceDate", "procedure(var DateTime: TDateTime; const NewDate: TDateTime)"),
    Routine<&IsLeapYear>("IsLeapYear", "function(Year: Word): Boolean"),
    Routine<+[](TDateTime D) { return DateToStr(D, Settings()); }>("DateToStr",
                                                                   "function(const DateTime: TDateTime): string"),
    Routine<+[](TDateTime D) { return TimeToStr(D, Settings()); }>("TimeToStr",
                                                                   "function(const DateTime: TDateTime): string"),
    Routine<+[](TDateTime D) { return DateTimeToStr(D, Settings()); }>("DateTimeToStr",
                                                                       "function(const DateTime: TDateTime): string"),
    DateRoutine<+[](SV S) { return StrToDate(S, Settings()); }>("StrToDate", "function(const S: string): TDateTime"),
    DateRoutine<+[](SV S, TDateTime D) {
      TDateTime V;
      // A text that cannot be read as a date under the current settings gives the caller's default
      // in place of an error.
      return TryStrToDate(S, V, Settings()) ? V : D;
    }>("StrToDateDef", "function(const S: string; const Default: TDateTime): TDateTime"),
    Routine<+[](SV S, TDateTime& V) { return TryStrToDate(S, V, Settings()); }>(
        "TryStrToDate", "function(const S: string; out Value: TDateTime): Boolean"),
    DateRoutine<+[](SV S) { return StrToTime(S, Settings()); }>("StrToTime", "function(const S: string): TDateTime"),
    DateRoutine<+[](SV S, TDateTime D) {
      TDateTime V;
      return TryStrToTime(S, V, Settings()) ? V : D;
    }>("StrToTimeDef", "function(const S: string; const Default: TDateTime): TDateTime"),
    Routine<+[](SV S, TDateTime& V) { return TryStrToTime(S, V, Settings()); }>(
        "TryStrToTime", "function(const S: string; out Value: TDateTime): Boolean"),
    DateRoutine<+[](SV S) { return StrToDateTime(S, Settings()); }>("StrToDateTime",
                                                                    "function(const S: string): TDateTime"),
    DateRoutine<+[](SV S, TDateTime D) {
      TDateTime V;
      // As in the date and the time forms, V is read just when the conversion reports success.
      return TryStrToDateTime(S, V, Settings()) ? V : D;
    }>("StrToDateTimeDef", "function(const S: string; const Default: TDateTime): TDateTime"),
    Routine<+[](SV S, TDateTime& V) { return TryStrToDateTime(S, V, Settings()); }>(
        "TryStrToDateTime", "function(const S: string; out Value: TDateTime): Boolean"),
    Routine<&DoFormatDateTime>("FormatDateTime", "function(const Format: string; DateTime: TDateTime): string"),
    Routine<&DoDateTimeToString>("DateTimeToString",
                                 "procedure(var Result: string; const Format: string; DateTime: TDateTime)"),
    DateRoutine<+[](Extended V) { return TDateTime(V); }>("FloatToDateTime",
                                                          "function(const Value: Extended): TDateTime"),
    Routine<+[](Extended V, TDateTime& D) {
      // The range is tested in the positive and then negated, so a NaN, for which both comparisons
      // are false, is refused as well. D is left untouched on refusal.
      if (!(V >= MinDateTime && V <= MaxDateTime)) return false;
      D = V;
      return true;
    }>("TryFloatToDateTime", "function(const Value: Extended; out AResult: TDateTime): Boolean"),
    // System and exceptions
    Routine<&SysErrorMessage>("SysErrorMessage", "function(ErrorCode: Integer): string"),
    // One locale, the defaults: a locale question answers the caller's default.
    Routine<+[](Integer, Integer, const AnsiString& Default) { return Default; }>(
        "GetLocaleStr", "function(Locale: Integer; LocaleType: Integer; const Default: string): string"),
    Routine<+[](Integer, Integer, const Variant& Default) { return AnsiString(1, VariantToChar(Default)); }>(
        "GetLocaleChar", "function(Locale: Integer; LocaleType: Integer; Default: Char): Char"),
    Routine<+[]() { Settings() = TFormatSettings(); }>("GetFormatSettings", "procedure"),
    Routine<+[](Integer, const Variant& FS) { RecordArg<WFormatSettings>(FS) = TFormatSettings(); }>(
        "GetLocaleFormatSettings", "procedure(LCID: Integer; const FormatSettings: IDispatch)"),
    Routine<+[](Cardinal Ms) { std::this_thread::sleep_for(std::chrono::milliseconds(Ms)); }>(
        "Sleep", "procedure(milliseconds: Cardinal)"),
    Routine<+[](Cardinal) { return AnsiString(); }>("GetModuleName", "function(Module: Cardinal): string"),
    Routine<+[]() { Abort(); }>("Abort", "procedure"),
    Routine<+[]() { throw EOutOfMemory("Out of memory"); }>("OutOfMemoryError", "procedure"),
    Routine<+[]() {}>("Beep", "procedure"),
    // Multi-byte character sets: the scripts' strings are single-byte ones.
    Routine<+[](SV, Integer) { return 0; }>("ByteType", "function(const S: string; Index: Integer): TMbcsByteType"),
    Routine<+[](SV, Cardinal) { return 0; }>("StrByteType", "function(Str: PAnsiChar; Index: Cardinal): TMbcsByteType"),
    Routine<+[](SV S, Integer Max) { return std::clamp(Max, 0, Integer(S.size())); }>(
        "ByteToCharLen", "function(const S: string; MaxLen: Integer): Integer"),
    Routine<+[](SV S, Integer Max) { return std::clamp(Max, 0, Integer(S.size())); }>(
        "CharToByteLen", "function(const S: string; MaxLen: Integer): Integer"),
    Routine<+[](SV S, Integer I) { return (I < 1 || I > Integer(S.size())) ? 0 : I; }>(
        "ByteToCharIndex", "function(const S: string; Index: Integer): Integer"),
    Routine<+[](SV S, Integer I) { return (I < 1 || I > Integer(S.size())) ? 0 : I; }>(
        "CharToByteIndex", "function(const S: string; Index: Integer): Integer"),
    Routine<+[](SV S) { return Cut(S).empty() ? 0 : 1; }>("StrCharLength", "function(const Str: PAnsiChar): Integer"),
    Routine<+[](SV S) { return Tail(Cut(S), std::min<size_t>(1, Cut(S).size())); }>(
        "StrNextChar", "function(const Str: PAnsiChar): PAnsiChar"),
    Routine<+[](SV, Integer) { return 1; }>("CharLength", "function(const S: string; Index: Integer): Integer"),
    Routine<+[](SV, Integer I) { return Integer(Cardinal(I) + 1); }>("NextCharIndex",
                                                  "function(const S: string; Index: Integer): Integer"),
    // Paths, delimiters and searching
    Routine<&IsPathDelimiter>("IsPathDelimiter", "function(const S: string; Index: Integer): Boolean"),
    Routine<&IsDelimiter>("IsDelimiter",
                          "function(const Delimiters: string; const S: string; Index: Integer): Boolean"),
    Routine<&IncludeTrailingPathDelimiter>("IncludeTrailingPathDelimiter", "function(const S: string): string"),
    Routine<&IncludeTrailingPathDelimiter>("IncludeTrailingBackslash", "function(const S: string): string"),
    Routine<&ExcludeTrailingPathDelimiter>("ExcludeTrailingPathDelimiter", "function(const S: string): string"),
    Routine<&ExcludeTrailingPathDelimiter>("ExcludeTrailingBackslash", "function(const S: string): string"),
    Routine<&LastDelimiter>("LastDelimiter", "function(const Delimiters: string; const S: string): Integer"),
    Routine<+[](SV A, SV B) { return CompareStr(A, B); }>("AnsiCompareFileName",
                                                          "function(const S1: string; const S2: string): Integer"),
    Routine<+[](SV A, SV B) { return A == B; }>("SameFileName",
                                                "function(const S1: string; const S2: string): Boolean"),
    Routine<&AnsiLowerCase>("AnsiLowerCaseFileName", "function(const S: string): string"),
    Routine<&AnsiUpperCase>("AnsiUpperCaseFileName", "function(const S: string): string"),
    Routine<Overload<Integer(SV, SV)>(&Pos)>("AnsiPos", "function(const Substr: string; const S: string): Integer"),
    Routine<+[](SV A, SV B) { return Tail(Cut(A), Cut(A).find(Cut(B))); }>(
        "AnsiStrPos", "function(Str: PAnsiChar; Substr: PAnsiChar): PAnsiChar"),
    Routine<+[](SV S, const Variant& C) { return Tail(Cut(S), Cut(S).rfind(VariantToChar(C))); }>(
        "AnsiStrRScan", "function(Str: PAnsiChar; Chr: Char): PAnsiChar"),
    Routine<+[](SV S, const Variant& C) { return Tail(Cut(S), Cut(S).find(VariantToChar(C))); }>(
        "AnsiStrScan", "function(Str: PAnsiChar; Chr: Char): PAnsiChar"),
    Routine<+[](SV S, SV Old, SV New, const Variant& Flags) {
      // The script's set becomes a bit mask with one bit per member number: rfReplaceAll is 0 and
      // rfIgnoreCase is 1, so both together give 1 + 2 = 3.
      return StringReplace(S, Old, New, TReplaceFlags::FromInteger(SetBits(Flags)));
    }>("StringReplace",
       "function(const S: string; const OldPattern: string; const NewPattern: string; "
       "Flags: TReplaceFlags): string"),
    Routine<+[](SV Line, SV Break, const Variant& Chars, Integer MaxCol) {
      // The script's set of break characters is converted first; the other arguments go through as
      // they are.
      return WrapText(Line, Break, CharSetOf(Chars), MaxCol);
    }>("WrapText",
       "function(const Line: string; const BreakStr: string; const BreakChars: TSysCharSet; MaxCol: Integer): string"),
    Routine<+[](SV Switch, const Variant& Chars, bool IgnoreCase) {
      // The characters that may introduce a switch come from the script, and an argument that
      // starts with another character is passed over.
      return CommandLineSwitch(Switch, CharSetOf(Chars), IgnoreCase);
    }>("FindCmdLineSwitch", "function(const Switch: string; const Chars: TSysCharSet; IgnoreCase: Boolean): Boolean"),
    Routine<+[](Variant& Obj) {
      // Frees an object the script made (as Free does) and leaves the variable nil.
      if (TObject* O = ScriptVariantToObject(DerefVariant(Obj))) FreeScriptObject(O);
      // This is done for a variable that held no object too. DerefVariant reaches the caller's own
      // variable behind the reference, so a later use of that variable does not find the freed
      // object.
      DerefVariant(Obj) = Null();
    }>("FreeAndNil", "procedure(var Obj)"),
    Routine<+[](const Variant& Instance, const Variant& IID, Variant& Intf) {
      const GUID& G = RecordArg<WGuid>(IID);
      TObject* Obj = ScriptVariantToObject(DerefVariant(Instance));
      ComPtr<IInterface> Found;
      // A value that is no object, or an object without the interface, gives false, and Intf keeps
      // what it had.
      if (!Obj || !GetObjectInterface(Obj, G, Found)) return false;
      // Found holds the interface while its pointer is put into the caller's variable, and lets go
      // of its own hold when the routine ends.
      InterfaceToVariant(Found.Get(), DerefVariant(Intf));
      return true;
    }>("Supports", "function(const Instance: IInterface; const IID: IDispatch; out Intf): Boolean"),
    Routine<+[](const Variant& G) {
      // The new identifier is written into the record the script passed, since the declared result
      // is taken by the status.
      RecordArg<WGuid>(G) = CreateGUID();
      // 0 is the HRESULT for success, S_OK.
      return Integer(0);
    }>("CreateGUID", "function(const Guid: IDispatch): HRESULT"),
    Routine<+[](SV S) { return NewRecord<WGuid>(StringToGUID(S)); }>("StringToGUID",
                                                                     "function(const S: string): IDispatch"),
    Routine<+[](const Variant& G) { return GUIDToString(RecordArg<WGuid>(G)); }>(
        "GUIDToString", "function(const Guid: IDispatch): string"),
    Routine<+[](const Variant& A, const Variant& B) { return RecordArg<WGuid>(A) == RecordArg<WGuid>(B); }>(
        "IsEqualGUID", "function(const guid1: IDispatch; const guid2: IDispatch): Boolean"),

    // Operating-system errors
    Routine<+[]() { RaiseLastOSError(); }>("RaiseLastOSError", "procedure"),
    Routine<+[]() { RaiseLastOSError(); }>("RaiseLastWin32Error", "procedure"),
    Routine<+[](bool Value) {
      // False raises the system's last error, so a script has to call this right after the failed
      // operation, before another system call replaces that error.
      if (!Value) RaiseLastOSError();
      // This point is reached with Value true, so a script that gets a result from the check gets
      // true.
      return Value;
    }>("Win32Check", "function(RetVal: LongBool): LongBool"),
    Routine<+[]() { return true; }>("CallTerminateProcs", "function: Boolean"),

    // Exceptions
    Constructor<Exception, &NewException>("Create", "constructor(const Msg: string)"),
    Constructor<Exception,
                +[](const TMetaClass* C, SV Fmt, const Variant& Args) { return NewException(C, DoFormat(Fmt, Args)); }>(
        "CreateFmt", "constructor(const Msg: string; const Args: array of const)"),
    Constructor<Exception, +[](const TMetaClass* C, Integer Ident) { return NewException(C, ResourceString(Ident)); }>(
        "CreateRes", "constructor(Ident: Integer)"),
    Constructor<Exception, +[](const TMetaClass* C, Integer Ident,
                               const Variant& Args) { return NewException(C, DoFormat(ResourceString(Ident), Args)); }>(
        "CreateResFmt", "constructor(Ident: Integer; const Args: array of const)"),
    Constructor<Exception, &NewExceptionHelp>("CreateHelp", "constructor(const Msg: string; AHelpContext: Integer)"),
    Constructor<Exception, +[](const TMetaClass* C, SV Fmt, const Variant& Args,
                               Integer Help) { return NewExceptionHelp(C, DoFormat(Fmt, Args), Help); }>(
        "CreateFmtHelp", "constructor(const Msg: string; const Args: array of const; AHelpContext: Integer)"),
    Constructor<Exception, +[](const TMetaClass* C, Integer Ident,
                               Integer Help) { return NewExceptionHelp(C, ResourceString(Ident), Help); }>(
        "CreateResHelp", "constructor(Ident: Integer; AHelpContext: Integer)"),
    Constructor<TLanguages>(),
    Method<TLanguages, &TLanguages::IndexOf>("IndexOf", "function(ID: Cardinal): Integer"),
    Constructor<TMultiReadExclusiveWriteSynchronizer>(),
    Method<TMultiReadExclusiveWriteSynchronizer, &TMultiReadExclusiveWriteSynchronizer::BeginRead>("BeginRead",
                                                                                                   "procedure"),
    Method<TMultiReadExclusiveWriteSynchronizer, &TMultiReadExclusiveWriteSynchronizer::EndRead>("EndRead",
                                                                                                 "procedure"),
    Method<TMultiReadExclusiveWriteSynchronizer, &TMultiReadExclusiveWriteSynchronizer::BeginWrite>(
        "BeginWrite", "function: Boolean"),
    Method<TMultiReadExclusiveWriteSynchronizer, &TMultiReadExclusiveWriteSynchronizer::EndWrite>("EndWrite",
                                                                                                  "procedure"),
    Constructor<TSimpleRWSync>(),
    Method<TSimpleRWSync, &TSimpleRWSync::BeginRead>("BeginRead", "procedure"),
    Method<TSimpleRWSync, &TSimpleRWSync::EndRead>("EndRead", "procedure"),
    Method<TSimpleRWSync, &TSimpleRWSync::BeginWrite>("BeginWrite", "function: Boolean"),
    Method<TSimpleRWSync, &TSimpleRWSync::EndWrite>("EndWrite", "procedure"),
    Property<Exception, +[](Exception* E) { return E->Message; },
             +[](Exception* E, const AnsiString& M) { E->Message = M; }>("Message", "string"),
    Property<Exception, +[](Exception* E) { return E->HelpContext; },
             +[](Exception* E, Integer H) { E->HelpContext = H; }>("HelpContext", "Integer"),

    Class<EAbort>(),
    Class<EAbstractError>(),
    Class<EAccessViolation>(),
    Class<EAssertionFailed>(),
    Class<EConvertError>(),
    Class<EDivByZero>(),
    Class<EExternal>(),
    Class<EHeapException>(),
    Class<EInOutError>(),
    Class<EIntError>(),
    Class<EIntfCastError>(),
    Class<EIntOverflow>(),
    Class<EInvalidCast>(),
    Class<EInvalidOp>(),
    Class<EInvalidPointer>(),
    Class<EMathError>(),
    Class<EOSError>(),
    Class<EOutOfMemory>(),
    Class<EOverflow>(),
    Class<EPrivilege>(),
    Class<ERangeError>(),
    Class<ESafecallException>(),
    Class<EUnderflow>(),
    Class<EVariantError>(),
    Class<Exception>(),
    Class<EZeroDivide>(),
    Class<EControlC>(),
    Class<EExternalException>(),
    Class<EInvalidContainer>(),
    Class<EInvalidInsert>(),
    Class<EPackageError>(),
    Class<EPropReadOnly>(),
    Class<EPropWriteOnly>(),
    Class<EStackOverflow>(),
    Class<EWin32Error>(),
    Class<TLanguages>(),
    Class<TMultiReadExclusiveWriteSynchronizer>(),
    Class<TMREWSync>(),
    Class<TSimpleRWSync>(),

    Field<EInOutError, &EInOutError::ErrorCode>("ErrorCode", "Integer"),
    Field<EOSError, &EOSError::ErrorCode>("ErrorCode", "Integer"),

    Property<TLanguages, &TLanguages::Count>("Count", "Integer"),
    Property<TLanguages, &TLanguages::Name>("Name", "string"),
    Property<TLanguages, &TLanguages::NameFromLocaleID>("NameFromLocaleID", "string"),
    Property<TLanguages, &TLanguages::NameFromLCID>("NameFromLCID", "string"),
    Property<TLanguages, &TLanguages::ID>("ID", "string"),
    Property<TLanguages, &TLanguages::LocaleID>("LocaleID", "LCID"),
    Property<TLanguages, &TLanguages::Ext>("Ext", "string"),
    Property<TMultiReadExclusiveWriteSynchronizer, &TMultiReadExclusiveWriteSynchronizer::RevisionLevel>(
        "RevisionLevel", "Cardinal"),

    // Record fields
    RecordField<WInt64Rec, &Int64Rec::Lo>("Lo", "Cardinal"),
    RecordField<WInt64Rec, &Int64Rec::Hi>("Hi", "Cardinal"),
    RecordField<WLongRec, &LongRec::Lo>("Lo", "Word"),
    RecordField<WLongRec, &LongRec::Hi>("Hi", "Word"),
    RecordField<WExceptionRecord, &TExceptionRecord::ExceptionCode>("ExceptionCode", "Cardinal"),
    RecordField<WExceptionRecord, &TExceptionRecord::ExceptionFlags>("ExceptionFlags", "Cardinal"),
    RecordField<WExceptionRecord, &TExceptionRecord::NumberParameters>("NumberParameters", "Cardinal"),
    RecordField<WFloatRec, &TFloatRec::Exponent>("Exponent", "Smallint"),
    RecordField<WFloatRec, &TFloatRec::Negative>("Negative", "Boolean"),
    RecordField<WFormatSettings, &FS::CurrencyFormat>("CurrencyFormat", "Byte"),
    RecordField<WFormatSettings, &FS::NegCurrFormat>("NegCurrFormat", "Byte"),
    RecordField<WFormatSettings, &FS::ThousandSeparator>("ThousandSeparator", "Char"),
    RecordField<WFormatSettings, &FS::DecimalSeparator>("DecimalSeparator", "Char"),
    RecordField<WFormatSettings, &FS::CurrencyDecimals>("CurrencyDecimals", "Byte"),
    RecordField<WFormatSettings, &FS::DateSeparator>("DateSeparator", "Char"),
    RecordField<WFormatSettings, &FS::TimeSeparator>("TimeSeparator", "Char"),
    RecordField<WFormatSettings, &FS::ListSeparator>("ListSeparator", "Char"),
    RecordField<WFormatSettings, &FS::CurrencyString>("CurrencyString", "string"),
    RecordField<WFormatSettings, &FS::ShortDateFormat>("ShortDateFormat", "string"),
    RecordField<WFormatSettings, &FS::LongDateFormat>("LongDateFormat", "string"),
    RecordField<WFormatSettings, &FS::TimeAMString>("TimeAMString", "string"),
    RecordField<WFormatSettings, &FS::TimePMString>("TimePMString", "string"),
    RecordField<WFormatSettings, &FS::ShortTimeFormat>("ShortTimeFormat", "string"),
    RecordField<WFormatSettings, &FS::LongTimeFormat>("LongTimeFormat", "string"),
    RecordField<WFormatSettings, &FS::TwoDigitYearCenturyWindow>("TwoDigitYearCenturyWindow", "Word"),
    RecordField<WLangRec, &TLangRec::FName>("FName", "string"),
    RecordField<WLangRec, &TLangRec::FLCID>("FLCID", "Cardinal"),
    RecordField<WLangRec, &TLangRec::FExt>("FExt", "string"),
    RecordField<WSearchRec, &TSearchRec::Time>("Time", "Integer"),
    RecordField<WSearchRec, &TSearchRec::Attr>("Attr", "Integer"),
    RecordField<WSearchRec, &TSearchRec::ExcludeAttr>("ExcludeAttr", "Integer"),
    Property<WSearchRec, &SearchHandle>("FindHandle", "Cardinal"),
    RecordField<WSysLocale, &TSysLocale::DefaultLCID>("DefaultLCID", "Integer"),
    RecordField<WSysLocale, &TSysLocale::PriLangID>("PriLangID", "Integer"),
    RecordField<WSysLocale, &TSysLocale::SubLangID>("SubLangID", "Integer"),
    RecordField<WSysLocale, &TSysLocale::FarEast>("FarEast", "Boolean"),
    RecordField<WSysLocale, &TSysLocale::MiddleEast>("MiddleEast", "Boolean"),
    RecordField<WSystemTime, &TSystemTime::wYear>("wYear", "Word"),
    RecordField<WSystemTime, &TSystemTime::wMonth>("wMonth", "Word"),
    RecordField<WSystemTime, &TSystemTime::wDayOfWeek>("wDayOfWeek", "Word"),
    RecordField<WSystemTime, &TSystemTime::wDay>("wDay", "Word"),
    RecordField<WSystemTime, &TSystemTime::wHour>("wHour", "Word"),
    RecordField<WSystemTime, &TSystemTime::wMinute>("wMinute", "Word"),
    RecordField<WSystemTime, &TSystemTime::wSecond>("wSecond", "Word"),
    RecordField<WSystemTime, &TSystemTime::wMilliseconds>("wMilliseconds", "Word"),
    RecordField<WThreadInfo, &TThreadInfo::ThreadID>("ThreadID", "Cardinal"),
    RecordField<WThreadInfo, &TThreadInfo::Active>("Active", "Integer"),
    RecordField<WThreadInfo, &TThreadInfo::RecursionCount>("RecursionCount", "Cardinal"),
    RecordField<WTimeStamp, &TTimeStamp::Time>("Time", "Integer"),
    RecordField<WTimeStamp, &TTimeStamp::Date>("Date", "Integer"),
    RecordField<WGuid, &GUID::D1>("D1", "Cardinal"),
    RecordField<WGuid, &GUID::D2>("D2", "Word"),
    RecordField<WGuid, &GUID::D3>("D3", "Word"),

    // Variables
    Variable<+[]() { return Win32().Platform; }, +[](Integer V) { Win32().Platform = V; }>("Win32Platform"),
    Variable<+[]() { return Win32().Major; }, +[](Integer V) { Win32().Major = V; }>("Win32MajorVersion"),
    Variable<+[]() { return Win32().Minor; }, +[](Integer V) { Win32().Minor = V; }>("Win32MinorVersion"),
    Variable<+[]() { return Win32().Build; }, +[](Integer V) { Win32().Build = V; }>("Win32BuildNumber"),
    Variable<+[]() { return Win32().Extra; }, +[](const AnsiString& V) { Win32().Extra = V; }>("Win32CSDVersion"),
    Variable<+[]() { return EmptyStrValue(); }, +[](const AnsiString& S) { EmptyStrValue() = S; }>("EmptyStr"),
    Variable<+[]() { return EmptyWideStrValue(); }, +[](const WideString& S) { EmptyWideStrValue() = S; }>(
        "EmptyWideStr"),
    Variable<+[]() { return Settings().CurrencyString; }, &SetText<&FS::CurrencyString>>("CurrencyString"),
    Variable<+[]() { return Integer(Settings().CurrencyFormat); }, &SetByte<&FS::CurrencyFormat>>("CurrencyFormat"),
    Variable<+[]() { return Integer(Settings().NegCurrFormat); }, &SetByte<&FS::NegCurrFormat>>("NegCurrFormat"),
    Variable<&GetChar<&FS::ThousandSeparator>, &SetChar<&FS::ThousandSeparator>>("ThousandSeparator"),
    Variable<&GetChar<&FS::DecimalSeparator>, &SetChar<&FS::DecimalSeparator>>("DecimalSeparator"),
    Variable<+[]() { return Integer(Settings().CurrencyDecimals); }, &SetByte<&FS::CurrencyDecimals>>(
        "CurrencyDecimals"),
    Variable<&GetChar<&FS::DateSeparator>, &SetChar<&FS::DateSeparator>>("DateSeparator"),
    Variable<&Get<&FS::ShortDateFormat>, &SetText<&FS::ShortDateFormat>>("ShortDateFormat"),
    Variable<&Get<&FS::LongDateFormat>, &SetText<&FS::LongDateFormat>>("LongDateFormat"),
    Variable<&GetChar<&FS::TimeSeparator>, &SetChar<&FS::TimeSeparator>>("TimeSeparator"),
    Variable<&Get<&FS::TimeAMString>, &SetText<&FS::TimeAMString>>("TimeAMString"),
    Variable<&Get<&FS::TimePMString>, &SetText<&FS::TimePMString>>("TimePMString"),
    Variable<&Get<&FS::ShortTimeFormat>, &SetText<&FS::ShortTimeFormat>>("ShortTimeFormat"),
    Variable<&Get<&FS::LongTimeFormat>, &SetText<&FS::LongTimeFormat>>("LongTimeFormat"),
    Variable<+[]() { return NewRecord<WSysLocale>(SysLocale()); }>("SysLocale"),
    Variable<&GetCenturyWindow, &SetCenturyWindow>("TwoDigitYearCenturyWindow"),
    Variable<&GetChar<&FS::ListSeparator>, &SetChar<&FS::ListSeparator>>("ListSeparator"),
    Variable<+[]() { return HexPrefix(); }, +[](const AnsiString& S) { HexPrefix() = S; }>("HexDisplayPrefix"),

    // Constants
    Constant("fmOpenRead", 0),
    Constant("fmOpenWrite", 1),
    Constant("fmOpenReadWrite", 2),
    Constant("fmShareCompat", 0),
    Constant("fmShareExclusive", 16),
    Constant("fmShareDenyWrite", 32),
    Constant("fmShareDenyRead", 48),
    Constant("fmShareDenyNone", 64),
    Constant("faReadOnly", 1),
    Constant("faHidden", 2),
    Constant("faSysFile", 4),
    Constant("faVolumeID", 8),
    Constant("faDirectory", 16),
    Constant("faArchive", 32),
    Constant("faSymLink", 64),
    Constant("faAnyFile", 63),
    Constant("HoursPerDay", 24),
    Constant("MinsPerHour", 60),
    Constant("SecsPerMin", 60),
    Constant("MSecsPerSec", 1000),
    Constant("MinsPerDay", 1440),
    Constant("SecsPerDay", 86400),
    Constant("MSecsPerDay", 86400000),
    Constant("DateDelta", 693594),
    Constant("UnixDateDelta", 25569),
    Constant("fvExtended", 0),
    Constant("fvCurrency", 1),
    Constant("ffGeneral", 0),
    Constant("ffExponent", 1),
    Constant("ffFixed", 2),
    Constant("ffNumber", 3),
    Constant("ffCurrency", 4),
    Constant("mbSingleByte", 0),
    Constant("mbLeadByte", 1),
    Constant("mbTrailByte", 2),
    Constant("loInvariantLocale", 0),
    Constant("loUserLocale", 1),
    Constant("MaxEraCount", 7),
    TextConstant("PathDelim", "\\"),
    TextConstant("DriveDelim", ":"),
    TextConstant("PathSep", ";"),
    TextConstant("DefaultFalseBoolStr", "False"),
    Constant("mkNone", 0),
    Constant("mkExactMatch", 1),
    Constant("mkSingleMatch", 2),
    Constant("mkAmbiguous", 3),
    CurrencyConstant("MinCurrency", -MaxInt64 - 1),
    CurrencyConstant("MaxCurrency", MaxInt64),
    RealConstant("MinDateTime", -657434.0, varDate),
    RealConstant("MaxDateTime", 2958465.99999, varDate),
    Constant("rfReplaceAll", 0),
    Constant("rfIgnoreCase", 1),
    Constant("SwitchChars", 160),
    Constant("pfNeverBuild", 1),
    Constant("pfDesignOnly", 2),
    Constant("pfRunOnly", 4),
    Constant("pfIgnoreDupUnits", 8),
    Constant("pfModuleTypeMask", 3221225472),
    Constant("pfExeModule", 0),
    Constant("pfPackageModule", 1073741824),
    Constant("pfProducerMask", 201326592),
    Constant("pfV3Produced", 0),
    Constant("pfProducerUndefined", 67108864),
    Constant("pfBCB4Produced", 134217728),
    Constant("pfDelphi4Produced", 201326592),
    Constant("pfLibraryModule", 2147483648),
    Constant("pfConsumerMask", 15728640),
    Constant("pfConsumerCompat", 0),
    Constant("pfConsumerDelphi", 1048576),
    Constant("pfConsumerBCB", 2097152),
    Constant("ufMainUnit", 1),
    Constant("ufPackageUnit", 2),
    Constant("ufWeakUnit", 4),
    Constant("ufOrgWeakUnit", 8),
    Constant("ufImplicitUnit", 16),
    Constant("ufWeakPackageUnit", 6),
    Constant("ntContainsUnit", 0),
    Constant("ntRequiresPackage", 1),
    Constant("ntDcpBpiName", 2),
};

}  // namespace

// The unit is made on the first call and kept for the life of the program, and callers get a
// reference to that one object. It is built from the table above, which has static lifetime as
// well.
const bind::TUnit& SysUtils_2007() {
  static const bind::TUnit Unit{"SysUtils_2007", cEntries};
  return Unit;
}

}  // namespace qw

// The runtime library's free routines for scripts: texts and numbers, message boxes, files and
// paths, special folders, dates and times (with their TDate and TTime records), colours and
// bitmaps, vendor tools, links and locale, the Actel installation finder, the shared line number
// and the unit's constants. Routines that took a character buffer take and answer script strings;
// a number never becomes an object.
#include "base/Filer.h"
#include "base/InterfaceList.h"
#include "base/ComStream.h"
#include "base/StringList.h"
#include "base/TypInfo.h"
#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/HostUnits.h"
#include "bindings/SystemRecords.h"
#include "platform/Window.h"
#include "host-contract/ClientProcs.h"
#include "runtime/Images.h"
#include "runtime/Routines.h"
#include "script-engine/bridge/Bridge.h"
#include "ui/Controls.h"
#include "ui/Graphics.h"
#include "ui/ImgList.h"

namespace qw {

namespace {

using namespace bind;

// The names are arrays because they serve as template arguments of TRecordWrapper, where a string
// literal is not allowed. WDate and WTime below are the types that the RecordType and RecordField
// entries use, so a script's TDate and TTime objects hold real C++ records whose fields can be
// read and set one at a time.
inline constexpr char cDateWrapper[] = "__TDate__Wrapper", cTimeWrapper[] = "__TTime__Wrapper";
using WDate = TRecordWrapper<TDate, cDateWrapper>;
using WTime = TRecordWrapper<TTime, cTimeWrapper>;

/// The record in a script's wrapper of an R (whichever unit made it); nil for nil, and a script
/// error for another record.
template <class R>
R* Rec(const Variant& V, const char* Name) {
  // The wrapper is looked up through TRecordWrapperOf, by the record type alone and without a
  // wrapper name. That is why the routines below can also take a TRect or TMessage, whose wrappers
  // are not defined here. The pointer leads into the script's object, so what a routine writes
  // through it is seen by the script afterwards. Name is the record's name in script terms.
  return RecordArgument<TRecordWrapperOf<R>>(V, Name);
}
/// The same for a function, which has no answer without its record.
template <class R>
R& Needed(const Variant& V, const char* Name) {
  // Found exists inside the if alone, and the reference returned refers to the script's record,
  // not to a copy. TimeString, TimeString_Elapsed and DateString use this form because they must
  // answer a text, whereas the procedures can simply do nothing for nil.
  if (R* Found = Rec<R>(V, Name)) return *Found;
  // Name replaces the placeholder: Needed called with nil and "TTime" raises "A TTime record is
  // needed, not nil". The exception also spares the function a return value for a case that has
  // none.
  throw EScriptError("A %s record is needed, not nil", {AnsiString(Name)});
}

/// A script's object as itself; nil for nil or 0. Any other number is refused: scripts cannot
/// make an object of an address.
TObject* ObjectOfPointer(const Variant& P) {
  // A variable passed by reference arrives as a Variant that points to another one. The type tests
  // below would see the reference and not the value, so it is resolved first.
  const Variant& V = DerefVariant(P);
  // Null and Empty both stand for nil. They are dealt with here so that neither reaches the
  // numeric conversion further down.
  if (V.Type() == varNull || V.Type() == varEmpty) return nullptr;
  // An object comes from a script as an interface, either IDispatch or IUnknown. This must be
  // decided before the test for 0, because an interface is not a number to be converted.
  if (V.Type() == varDispatch || V.Type() == varUnknown) return ScriptVariantToObject(V);
  // What is left is treated as a number, and 0 is the usual spelling of a nil pointer.
  if (V.AsInt64() == 0) return nullptr;
  // A number such as 4096 ends here. Treating it as an address would let a script call methods on
  // arbitrary memory. The message uses PointerToObject, the name the table gives this function,
  // since that is what the script's author has written.
  throw EScriptError("PointerToObject takes an object, not a number");
}

/// Scripts see a module as a number and can only compare it: a number never becomes a handle.
Cardinal ModuleNumber(HMODULE Module) { return Cardinal(reinterpret_cast<NativeUInt>(Module)); }

// Defaults of the optional trailing arguments.
void NoCaption(std::span<Variant> Args, size_t Given) {
  // Given counts the arguments that the script passed, while Args has a place for each declared
  // parameter. ShowInfo('Done') arrives with Given at 1, so the second place is filled with an
  // empty text. With two arguments nothing is changed. ShowInfo, ShowError and ShowWarning share
  // this helper, and their table entries name 1 as the number of required arguments.
  if (Given < 2) Args[1] = Variant(AnsiString());
}
// Serves both ModifyStringByControlString and its wide version, which require two arguments and
// declare four. The two tests are independent, so any number of missing trailing arguments is
// covered.
void ControlStringDefaults(std::span<Variant> Args, size_t Given) {
  // With two arguments given, this line and the next both apply. With three, the script's own
  // SearchString stays and the last argument alone is filled in.
  if (Given < 3) Args[2] = Variant(AnsiString());
  // Leaving out AlwaysIgnoreCase means True, so a script that wants case to count has to pass all
  // four arguments, including a SearchString.
  if (Given < 4) Args[3] = Variant(true);
}
// The default for HexStringToBinaryString, whose RequiredLength may be left out.
void NoLength(std::span<Variant> Args, size_t Given) {
  // A call with the text alone has Given at 1 and gets a RequiredLength of 0; a call with a length
  // keeps its own number.
  if (Given < 2) Args[1] = Variant(0);
}
// The default for BeginHourGlass. Its only parameter is optional, so the table entry names 0
// required arguments and a script can call it with none.
void HourGlassCursor(std::span<Variant> Args, size_t Given) {
  // The value is negative, as the built-in cursors of the VCL are. It is stored as an ordinary
  // integer, and the table's lambda narrows it to SmallInt, which holds -11 without loss.
  if (Given < 1) Args[0] = Variant(-11);  // crHourGlass
}
// Shared by AddSlash, RemoveSlash and AddStartSlash, so the three agree on which slash is meant
// when a script names none.
void BackSlash(std::span<Variant> Args, size_t Given) {
  // The literal is one backslash, escaped for C++. The lambdas take an AnsiChar, so a default here
  // has to be a text of exactly one character. A script that works with URLs or Unix paths passes
  // '/' as its second argument instead.
  if (Given < 2) Args[1] = Variant(AnsiString("\\"));
}
// The default for OpenPDFFile, where the page number may be left out.
void FirstPage(std::span<Variant> Args, size_t Given) {
  // Pages are counted from 1, so OpenPDFFile('a.pdf') asks for page 1; a page number from the
  // script is passed on as it is.
  if (Given < 2) Args[1] = Variant(1);
}

// Backs the script variable of the same name, whose entry stands at the very end of the table.
// There is one copy for the whole process, not one for each script, so a value set by one script
// is seen by the next. It starts at 0, and in this code nothing but the getter and setter of that
// entry touches it.
Integer CurrentLineNumber = 0;

// Direct bindings need C++ types that match the signature; lambdas adapt the others.
// ConvertPCharToString stops at the first NUL, so "ab", NUL, "cd" gives "ab", and a text without
// one is kept whole. GetModuleUsage answers 1 for the client module's own number and 0 for others,
// 0 included. Where an entry has a number and a function after the callee, they are the count of
// required arguments and the helper that fills in the rest. TakesNil finds its parameter by name,
// so "Attachments" must match the signature of SendEmail.
const TEntry cEntries[] = {
    RecordType<WDate>("TDate"),
    RecordType<WTime>("TTime"),
    RecordField<WDate, &TDate::Year>("Year", "Word"),
    RecordField<WDate, &TDate::Month>("Month", "Word"),
    RecordField<WDate, &TDate::Day>("Day", "Word"),
    RecordField<WTime, &TTime::Hours>("Hours", "Word"),
    RecordField<WTime, &TTime::Minutes>("Minutes", "Word"),
    RecordField<WTime, &TTime::Seconds>("Seconds", "Word"),
    RecordField<WTime, &TTime::MilliSeconds>("MilliSeconds", "Word"),
    HostRoutine<&GetInstalledUpdatesKey>("GetInstalledUpdatesKey", "function: string"),
    HostRoutine<&SortedListBoxCompareCaseSensitive>("SortedListBoxCompareCaseSensitive",
                                                    "function(A: string; B: string): Integer"),
    HostRoutine<&StringsEqual>("StringsEqual", "function(A: string; B: string): Boolean"),
    HostRoutine<+[](std::string_view P, AnsiString& S) { S = AnsiString(P.substr(0, P.find('\0'))); }>(
        "ConvertPCharToString", "procedure(P: PChar; var S: string)"),
    HostRoutine<&DisplayNotImplementedMessage>("DisplayNotImplementedMessage",
                                               "procedure(First: string; Second: string)"),
    HostRoutine<+[](std::string_view M, std::string_view T) { ShowInfo(M, T); }, 1, &NoCaption>(
        "ShowInfo", "procedure(const Message: string; const Caption: string)"),
    HostRoutine<+[](std::string_view M, std::string_view T) { ShowError(M, T); }, 1, &NoCaption>(
        "ShowError", "procedure(const Message: string; const Caption: string)"),
    HostRoutine<+[](std::string_view M, std::string_view T) { ShowWarning(M, T); }, 1, &NoCaption>(
        "ShowWarning", "procedure(const Message: string; const Caption: string)"),
    HostRoutine<&ConfirmNoYes>("ConfirmNoYes", "function(Message: string): Boolean"),
    HostRoutine<&ConfirmOKCancel>("ConfirmOKCancel", "function(Message: string): Boolean"),
    HostRoutine<&ConfirmOKCancelWithCaption>("ConfirmOKCancelWithCaption",
                                             "function(Title: string; Message: string): Boolean"),
    HostRoutine<&ConfirmNoYesCancel>("ConfirmNoYesCancel", "function(Message: string): Integer"),
    HostRoutine<&ConfirmNoYesWithCaption>("ConfirmNoYesWithCaption",
                                          "function(Title: string; Message: string): Boolean"),
    HostRoutine<&ConfirmNoYesWithCaptionEx>("ConfirmNoYesWithCaptionEx",
                                            "function(Title: string; Message: string; Kind: TMsgDlgType): Boolean"),
    HostRoutine<&ConfirmNoYesCancelWithCaption>("ConfirmNoYesCancelWithCaption",
                                                "function(Title: string; Message: string): Integer"),
    HostRoutine<&ShowInfoWithCaption>("ShowInfoWithCaption", "procedure(Title: string; Message: string)"),
    HostRoutine<&ShowError_SystemModal>("ShowError_SystemModal", "procedure(Message: string)"),
    HostRoutine<&RunOpenDocumentDialog>(
        "RunOpenDocumentDialog",
        "function(Prompt: string; SaveMode: Boolean; var Path: string; var SelectedType: string; var DocumentType: "
        "string; FileTypes: TStrings; Files: TStrings): Boolean"),
    HostRoutine<+[](std::string_view P) { return TrimLead(TrimTrail(P)); }>("TrimPChar", "function(P: PChar): PChar"),
    HostRoutine<&String2Unit>("String2Unit", "procedure(S: string; var Value: Integer)"),
    HostRoutine<&CropStringToLength>("CropStringToLength", "function(S: string; N: Integer): string"),
    HostRoutine<&LeftJust>("LeftJust", "function(S: string; N: Integer): string"),
    HostRoutine<&RightJust>("RightJust", "function(S: string; N: Integer): string"),
    HostRoutine<&GetStringFromBoolean>("GetStringFromBoolean", "function(Value: Boolean): string"),
    HostRoutine<&GetStringFromInteger>("GetStringFromInteger", "function(Value: Integer): string"),
    HostRoutine<+[](Double V) { return GetStringFromHugeInt(Int64(V)); }>("GetStringFromHugeInt",
                                                                          "function(Value: Comp): string"),
    HostRoutine<&GetStringFromReal>("GetStringFromReal", "function(Value: Single): string"),
    HostRoutine<&GetStringFromDouble>("GetStringFromDouble", "function(Value: Double): string"),
    HostRoutine<&GetStringFromPercent>("GetStringFromPercent", "function(Value: Single): string"),
    HostRoutine<&GetBinaryStringFromByte>("GetBinaryStringFromByte", "function(Value: Byte): string"),
    HostRoutine<&GetBinaryStringFromWord>("GetBinaryStringFromWord", "function(Value: Integer): string"),
    HostRoutine<&GetBinaryStringFromInteger>("GetBinaryStringFromInteger", "function(Value: Integer): string"),
    HostRoutine<&GetOctalStringFromByte>("GetOctalStringFromByte", "function(Value: Byte): string"),
    HostRoutine<&GetOctalStringFromWord>("GetOctalStringFromWord", "function(Value: Integer): string"),
    HostRoutine<&GetOctalStringFromInteger>("GetOctalStringFromInteger", "function(Value: Integer): string"),
    HostRoutine<&GetHexStringFromByte>("GetHexStringFromByte", "function(Value: Byte): string"),
    HostRoutine<&GetHexStringFromWord>("GetHexStringFromWord", "function(Value: Integer): string"),
    HostRoutine<&GetHexStringFromInteger>("GetHexStringFromInteger", "function(Value: Integer): string"),
    HostRoutine<&GetHexStringFromCardinal>("GetHexStringFromCardinal", "function(Value: Cardinal): string"),
    HostRoutine<&GetHexStringForBitWidth>("GetHexStringForBitWidth",
                                          "function(Value: Cardinal; BitWidth: Integer): string"),
    HostRoutine<&HexB>("HexB", "function(Value: Byte): string"),
    HostRoutine<&HexW>("HexW", "function(Value: Word): string"),
    HostRoutine<&HexL>("HexL", "function(Value: Integer): string"),
    HostRoutine<+[](Cardinal P) { return HexPtr(P); }>("HexPtr", "function(P: Pointer): string"),
    HostRoutine<&BinaryNibble>("BinaryNibble", "function(Value: Byte): string"),
    HostRoutine<&BinaryB>("BinaryB", "function(Value: Byte): string"),
    HostRoutine<&BinaryW>("BinaryW", "function(Value: Word): string"),
    HostRoutine<&BinaryL>("BinaryL", "function(Value: Integer): string"),
    HostRoutine<&OctalB>("OctalB", "function(Value: Byte): string"),
    HostRoutine<&OctalW>("OctalW", "function(Value: Word): string"),
    HostRoutine<&OctalL>("OctalL", "function(Value: Integer): string"),
    HostRoutine<&Str2Bool>("Str2Bool", "function(S: string; var Value: Boolean): Boolean"),
    HostRoutine<&Str2Int>("Str2Int", "function(S: string; var Value: Integer): Boolean"),
    HostRoutine<&Str2Word>("Str2Word", "function(S: string; var Value: Integer): Boolean"),
    HostRoutine<&Str2Long>("Str2Long", "function(S: string; var Value: Integer): Boolean"),
    HostRoutine<&Str2Cardinal>("Str2Cardinal", "function(S: string; var Value: Cardinal): Boolean"),
    HostRoutine<+[](std::string_view S, Double& V) {
      // Comp is a whole number that scripts hold as a Double, while Str2Huge works on an Int64.
      // The old value is carried into N first, so if the conversion leaves N alone, the script
      // gets its old number back and not a random one. The cast drops any fraction: 2.5 goes in as
      // 2.
      Int64 N = Int64(V);
      // The outcome is kept in a local because V still has to be written before the function can
      // return.
      const bool Done = Str2Huge(S, N);
      // This runs whether or not the text could be read. A Double holds whole numbers exactly up
      // to 2 to the power 53; above that neighbours fall together, so 9007199254740993 comes back
      // as 9007199254740992.
      V = Double(N);
      // The script must test this result to tell a text that reads as 0 from one that could not be
      // read, since V alone does not show it.
      return Done;
    }>("Str2Huge", "function(S: string; var Value: Comp): Boolean"),
    HostRoutine<&Str2Single>("Str2Single", "function(S: string; var Value: Single): Boolean"),
    HostRoutine<&Str2Real>("Str2Real", "function(S: string; var Value: Real48): Boolean"),
    HostRoutine<&Str2Double>("Str2Double", "function(S: string; var Value: Double): Boolean"),
    HostRoutine<&Str2Byte>("Str2Byte", "function(S: string; var Value: Byte): Boolean"),
    HostRoutine<&TryStrToFloatDot>("TryStrToFloatDot", "function(S: string; var Value: Double): Boolean"),
    HostRoutine<&IncrementStringAsText>("IncrementStringAsText", "procedure(var Text: string; Step: string)"),
    HostRoutine<&SameString>("SameString", "function(A: string; B: string; CaseSensitive: Boolean): Boolean"),
    HostRoutine<+[](std::string_view S, std::string_view C, std::string_view R, bool I) {
      return ModifyStringByControlString(S, C, R, I);
    },
                2, &ControlStringDefaults>("ModifyStringByControlString",
                                           "function(const Text: string; const ControlString: string; const "
                                           "SearchString: string; AlwaysIgnoreCase: Boolean): string"),
    HostRoutine<+[](const WideString& S, const WideString& C, const WideString& R, bool I) {
      // The wide version keeps its texts in WideString from end to end, so characters outside the
      // ANSI code page survive. It shares its defaults with the entry above; the default
      // SearchString is put in as an AnsiString and, being empty, loses nothing when it is
      // widened.
      return ModifyStringByControlStringW(S, C, R, I);
    },
                2, &ControlStringDefaults>("ModifyStringByControlStringW",
                                           "function(const Text: WideString; const ControlString: WideString; const "
                                           "SearchString: WideString; AlwaysIgnoreCase: Boolean): WideString"),
    HostRoutine<+[](Integer Size) { return ConvertDiskSizeToString(Size); }>("ConvertDiskSizeToString",
                                                                             "function(Size: Integer): string"),
    HostRoutine<&ConvertGateCountToString>("ConvertGateCountToString", "function(Count: Integer): string"),
    HostRoutine<&ConvertPartIDToAlphaString>("ConvertPartIDToAlphaString", "function(PartID: Integer): string"),
    HostRoutine<&ExtendedToEng>("ExtendedToEng", "function(Value: Extended): string"),
    HostRoutine<&EngToExtended>("EngToExtended", "function(S: string): Extended"),
    HostRoutine<&CheckAgainstWildCard>("CheckAgainstWildCard", "function(Mask: string; Text: string): Boolean"),
    HostRoutine<&CheckAgainstWildCard_CaseSensitive>("CheckAgainstWildCard_CaseSensitive",
                                                     "function(Mask: string; Text: string): Boolean"),
    HostRoutine<&CheckAgainstWildCard_Old>("CheckAgainstWildCard_Old", "function(Mask: string; Text: string): Boolean"),
    HostRoutine<&ReadTextFromFile>("ReadTextFromFile", "procedure(FileName: ShortString; List: TStrings)"),
    HostRoutine<&TokenEqual>("TokenEqual", "function(A: string; B: string): Boolean"),
    HostRoutine<+[](AnsiString& P, AnsiString& Token) {
      // At points into the buffer of P itself, and nothing may change P until the rest of the text
      // has been copied out. c_str guarantees the closing NUL on which a reader of plain character
      // pointers depends.
      const AnsiChar* At = P.c_str();
      // The routine gets At itself and moves it along the text as it reads, while the token goes
      // directly into the script's variable.
      ReadTokenFromPChar(At, Token);
      // What is left becomes the new text, so a script can call this in a loop and take one token
      // at a time. If At has moved four characters along "one two", P becomes "two". The temporary
      // string is complete before P is assigned, which matters because At still points into the
      // old buffer. The copy ends at the first NUL.
      P = AnsiString(At);
    }>("ReadTokenFromPChar", "procedure(var P: PChar; var Token: string)"),
    HostRoutine<&ReadTokenFromString>("ReadTokenFromString",
                                      "procedure(var Text: ShortString; var Token: ShortString)"),
    HostRoutine<&GetHashID_ForString>("GetHashID_ForString", "function(S: string): Integer"),
    HostRoutine<&CharStr>("CharStr", "function(Ch: Char; N: Integer): string"),
    HostRoutine<&PadRightCh>("PadRightCh", "function(S: string; Ch: Char; N: Integer): string"),
    HostRoutine<&PadRight>("PadRight", "function(S: string; N: Integer): string"),
    HostRoutine<&PadLeftCh>("PadLeftCh", "function(S: string; Ch: Char; N: Integer): string"),
    HostRoutine<&PadLeft>("PadLeft", "function(S: string; N: Integer): string"),
    HostRoutine<&TrimLead>("TrimLead", "function(S: string): string"),
    HostRoutine<&TrimTrail>("TrimTrail", "function(S: string): string"),
    HostRoutine<&CenterCh>("CenterCh", "function(S: string; Ch: Char; N: Integer): string"),
    HostRoutine<&Center>("Center", "function(S: string; N: Integer): string"),
    HostRoutine<&Quote>("Quote", "function(S: string): string"),
    HostRoutine<&UnQuote>("UnQuote", "function(S: string): string"),
    HostRoutine<&QuoteWith>("QuoteWith", "function(S: string; Ch: Char): string"),
    HostRoutine<&UnQuoteWith>("UnQuoteWith", "function(S: string; Ch: Char): string"),
    HostRoutine<&HexToInteger>("HexToInteger", "function(S: string): Integer"),
    HostRoutine<&IntegerToHex>("IntegerToHex", "function(Value: Integer): string"),
    HostRoutine<&BinToIntDef>("BinToIntDef", "function(S: string; Default: Integer): Integer"),
    HostRoutine<&BinToInt>("BinToInt", "function(S: string; var Value: Cardinal): Boolean"),
    HostRoutine<&HexToIntDef>("HexToIntDef", "function(S: string; Default: Integer): Integer"),
    HostRoutine<&HexToInt>("HexToInt", "function(S: string; var Value: Cardinal): Boolean"),
    HostRoutine<+[](std::string_view S, Integer N) { return HexStringToBinaryString(S, N); }, 1, &NoLength>(
        "HexStringToBinaryString", "function(const HexString: string; RequiredLength: Integer): string"),
    HostRoutine<&BinaryStringToHexString>("BinaryStringToHexString", "function(Binary: string): string"),
    HostRoutine<&IntToBinaryDisplayStr>("IntToBinaryDisplayStr", "function(Value: Cardinal; Width: Integer): string"),
    HostRoutine<&IntToBinaryStr>("IntToBinaryStr", "function(Value: Cardinal; Width: Integer): string"),
    HostRoutine<&IntToBin>("IntToBin", "function(Value: Cardinal): string"),
    HostRoutine<&ComputerName>("ComputerName", "function: ShortString"),
    HostRoutine<&GetTemporaryFileName>("GetTemporaryFileName", "function: string"),
    HostRoutine<&GetFullFileName>("GetFullFileName", "function(Name: string): string"),
    HostRoutine<&GetShortFileName>("GetShortFileName", "function(Name: string): string"),
    HostRoutine<&GetLongFileNameThatExists>("GetLongFileNameThatExists", "function(Name: string): string"),
    HostRoutine<&GetWindowsFileName>("GetWindowsFileName", "function(Name: string): string"),
    HostRoutine<&GetUnixFileName>("GetUnixFileName", "function(Name: string): string"),
    HostRoutine<&GetShortUnixFileName>("GetShortUnixFileName", "function(Name: string): string"),
    HostRoutine<&FindOrCreateFolder>("FindOrCreateFolder", "function(Folder: string): Boolean"),
    HostRoutine<&AddBackSlashToFrontAndBack>("AddBackSlashToFrontAndBack", "function(Name: string): string"),
    HostRoutine<&RemoveBackSlashFromFrontAndBack>("RemoveBackSlashFromFrontAndBack", "function(Name: string): string"),
    HostRoutine<&TerminateWithExitCode>("TerminateWithExitCode", "procedure(ExitCode: Integer)"),
    HostRoutine<&InTestMode>("InTestMode", "function: Boolean"),
    HostRoutine<&ProcessPaintMessages>("ProcessPaintMessages", "procedure"),
    HostRoutine<&ProcessUserAbortMessages>("ProcessUserAbortMessages", "function: Boolean"),
    HostRoutine<&ObjectOfPointer>("PointerToObject", "function(P: Pointer): TObject"),
    HostRoutine<&BuildURL>("BuildURL", "function(Protocol: string; Host: string; Query: string): string"),
    HostRoutine<&URLDecode>("URLDecode", "function(Text: string): string"),
    HostRoutine<&URLEncode>("URLEncode", "function(Text: string): string"),
    HostRoutine<&UnloadDll>("UnloadDll", "procedure(Name: string)"),
    HostRoutine<+[](std::string_view P, TCanvas* C, Integer W) { return MinimizePath(P, C, W); }>(
        "MinimizePath", "function(const Filename: string; Canvas: TCanvas; MaxLen: Integer): string"),
    HostRoutine<&FillListToFull>("FillListToFull", "procedure(List: TStringList; Count: Integer; RepeatLast: Boolean)"),
    HostRoutine<&ReverseList>("ReverseList", "procedure(List: TStringList)"),
    HostRoutine<&RoundSaturate>("RoundSaturate", "function(X: Double): Integer"),
    HostRoutine<&GetEnvVar>("GetEnvVar", "function(Name: PChar): string"),
    HostRoutine<&ResetIOChecker>("ResetIOChecker", "procedure"),
    HostRoutine<&ExpandFile>("ExpandFile", "function(FileName: string): string"),
    HostRoutine<&ExistInEnvVar>("ExistInEnvVar", "function(var FileName: string; VariableName: string): Boolean"),
    HostRoutine<&ClearIOResult>("ClearIOResult", "procedure"),
    HostRoutine<&LowLevelRunTextEditorWithFile>("LowLevelRunTextEditorWithFile", "procedure(FileName: string)"),
    HostRoutine<&ResetFileMode>("ResetFileMode", "procedure"),
    HostRoutine<&SetFileModeForReading>("SetFileModeForReading", "procedure"),
    HostRoutine<&SetFileModeForWriting>("SetFileModeForWriting", "procedure"),
    HostRoutine<&SetFileModeForReadingAndWriting>("SetFileModeForReadingAndWriting", "procedure"),
    HostRoutine<&ToLongPath>("ToLongPath", "function(Path: string): string"),
    HostRoutine<&ToShortPath>("ToShortPath", "function(Path: string): string"),
    HostRoutine<+[](const Variant& T) {
      // The signature says var, but the record travels as an object and is filled in place, so
      // nothing has to be handed back. With nil the call does nothing and raises no error.
      if (TTime* R = Rec<TTime>(T, "TTime")) GetCurrentTimeRec(*R);
    }>("GetCurrentTimeRec", "procedure(var T: TTime)"),
    HostRoutine<+[](const Variant& D) {
      // The date counterpart of the entry above. A TTime passed here by mistake is not ignored
      // like nil: Rec raises a script error for a record of another type.
      if (TDate* R = Rec<TDate>(D, "TDate")) GetCurrentDate(*R);
    }>("GetCurrentDate", "procedure(var D: TDate)"),
    HostRoutine<+[](const Variant& T) { return TimeString(Needed<TTime>(T, "TTime")); }>(
        "TimeString", "function(const T: TTime): string"),
    HostRoutine<+[](const Variant& T) { return TimeString_Elapsed(Needed<TTime>(T, "TTime")); }>(
        "TimeString_Elapsed", "function(const T: TTime): string"),
    HostRoutine<+[](const Variant& D) { return DateString(Needed<TDate>(D, "TDate")); }>(
        "DateString", "function(const D: TDate): string"),
    HostRoutine<+[](const Variant& T, Integer& Seconds) {
      // With nil for the record, Seconds keeps the value it had before the call, so a script
      // cannot take a changed number as proof that a conversion took place.
      if (TTime* R = Rec<TTime>(T, "TTime")) TimeRecordToSeconds(*R, Seconds);
    }>("TimeRecordToSeconds", "procedure(const T: TTime; var Seconds: Integer)"),
    HostRoutine<+[](const Variant& T, Integer Seconds) {
      // The opposite direction: here the record is the target, so the script has to create it
      // first, and its old contents are overwritten through the pointer.
      if (TTime* R = Rec<TTime>(T, "TTime")) SecondsToTimeRecord(*R, Seconds);
    }>("SecondsToTimeRecord", "procedure(var T: TTime; Seconds: Integer)"),
    HostRoutine<+[](const Variant& Start, const Variant& Stop, const Variant& Elapsed, const Variant& StartDate,
                    const Variant& StopDate) {
      // The five records are fetched one after another before any of them is tested. A record of
      // the wrong type therefore raises its error even if another argument is nil, and it does so
      // before anything is calculated.
      TTime* A = Rec<TTime>(Start, "TTime");
      // The stop time, which the signature lists second. It has the same type as the start, so the
      // order of the lambda's parameters is all that keeps the two apart.
      TTime* B = Rec<TTime>(Stop, "TTime");
      // The record that takes the result. It belongs to the script, which reads the hours, minutes
      // and seconds from it after the call.
      TTime* E = Rec<TTime>(Elapsed, "TTime");
      // The dates come after the three times in the signature, although each belongs to one of
      // them: this one to the start time.
      TDate* D1 = Rec<TDate>(StartDate, "TDate");
      // The day of the stop time, so that a span running over midnight can be told from one within
      // a single day.
      TDate* D2 = Rec<TDate>(StopDate, "TDate");
      // The calculation needs all five. If one is nil, the call is left out and ElapsedTime keeps
      // its earlier contents, so a script that reuses the record could read an old span.
      if (A && B && E && D1 && D2) GetElapsedTimeDate(*A, *B, *E, *D1, *D2);
    }>("GetElapsedTimeDate",
       "procedure(const StartTime: TTime; const StopTime: TTime; var ElapsedTime: TTime; const StartDate: TDate; const "
       "StopDate: TDate)"),
    HostRoutine<+[](const Variant& Start, const Variant& Stop, const Variant& Elapsed) {
      // The version without dates: the times of day are all that the calculation is given, so a
      // script whose span may cover several days should call GetElapsedTimeDate.
      TTime* A = Rec<TTime>(Start, "TTime");
      // Fetched before the nil test, as in the entry above, so that a record of another type is
      // reported whatever the other arguments are.
      TTime* B = Rec<TTime>(Stop, "TTime");
      // A script may create one TTime for this and use it for many measurements, since it is
      // written in place.
      TTime* E = Rec<TTime>(Elapsed, "TTime");
      // One nil among the three is enough to skip the call. The signature has no result, so the
      // script learns nothing of it except that the elapsed record has not changed.
      if (A && B && E) GetElapsedTime(*A, *B, *E);
    }>("GetElapsedTime", "procedure(const StartTime: TTime; const StopTime: TTime; var ElapsedTime: TTime)"),
    HostRoutine<&GetFileDateString>("GetFileDateString", "function(FileName: string): string"),
    HostRoutine<&GetCurrentDateString>("GetCurrentDateString", "function: string"),
    HostRoutine<&GetCurrentTimeString>("GetCurrentTimeString", "function: string"),
    HostRoutine<&GetMilliSecondTime>("GetMilliSecondTime", "function: Integer"),
    HostRoutine<&WaitMilliSecondDelay>("WaitMilliSecondDelay", "procedure(Ms: Integer)"),
    HostRoutine<&GetDateAndTimeStamp>("GetDateAndTimeStamp", "function: string"),
    HostRoutine<&MakeDateAndTimeStampedFileName>("MakeDateAndTimeStampedFileName",
                                                 "function(FileName: string): string"),
    HostRoutine<&AddPathSeparator>("AddPathSeparator", "function(Folder: string): string"),
    HostRoutine<+[](std::string_view Name, Cardinal Owner) { return OpenFolder(Name, HWND(Owner)); }>(
        "OpenFolder", "function(const Folder: string; Owner: HWND): Boolean"),
    HostRoutine<&FolderAge>("FolderAge", "function(Folder: string; out Age: TDateTime): Boolean"),
    HostRoutine<&IntSwap>("IntSwap", "procedure(var A: Integer; var B: Integer)"),
    HostRoutine<+[](Cardinal W) { RunNetWorkPrintersDialog(HWND(W)); }>("RunNetWorkPrintersDialog",
                                                                        "procedure(Handle: HWND)"),
    HostRoutine<+[](Cardinal W) { RunNetWorkConnectionDialog(HWND(W)); }>("RunNetWorkConnectionDialog",
                                                                          "procedure(Handle: HWND)"),
    HostRoutine<&InitProcess>("InitProcess", "procedure"),
    HostRoutine<&ResetProcess>("ResetProcess", "procedure"),
    HostRoutine<&HardResetProcess>("HardResetProcess", "procedure"),
    HostRoutine<&SystemUsesDoubleCharacters>("SystemUsesDoubleCharacters", "function: Boolean"),
    HostRoutine<&RunSystemCommand>("RunSystemCommand", "function(CommandLine: string): Boolean"),
    HostRoutine<&RunSystemCommandInSystemDirectory>("RunSystemCommandInSystemDirectory",
                                                    "function(Command: string): Boolean"),
    HostRoutine<&SystemResurcesPercent>("SystemResurcesPercent", "function: string"),
    HostRoutine<&MakeTempFileName>("MakeTempFileName", "function: string"),
    HostRoutine<&GetFreeDiskSpaceString>("GetFreeDiskSpaceString", "function(Drive: Integer): string"),
    HostRoutine<&GetDiskSizeString>("GetDiskSizeString", "function(Drive: Integer): string"),
    HostRoutine<+[](Cardinal M) { return M && M == ModuleNumber(GetClientModuleHandle()) ? 1 : 0; }>(
        "GetModuleUsage", "function(Module: Cardinal): Integer"),
    HostRoutine<&GetDiskFree>("GetDiskFree", "function(Drive: Byte): Double"),
    HostRoutine<&ControlKeyDown>("ControlKeyDown", "function: Boolean"),
    HostRoutine<&ShiftKeyDown>("ShiftKeyDown", "function: Boolean"),
    HostRoutine<&AltKeyDown>("AltKeyDown", "function: Boolean"),
    HostRoutine<&EscKeyDown>("EscKeyDown", "function: Boolean"),
    HostRoutine<&GetAltCtrlShift>("GetAltCtrlShift",
                                  "function(Shift: Boolean; Ctrl: Boolean; Alt: Boolean): TShiftState"),
    HostRoutine<&IndentString>("IndentString", "function(N: Integer): string"),
    HostRoutine<&IntMax>("IntMax", "function(A: Integer; B: Integer): Integer"),
    HostRoutine<&IntMin>("IntMin", "function(A: Integer; B: Integer): Integer"),
    HostRoutine<&ChangeTreeBitmapToCurrentSetting>("ChangeTreeBitmapToCurrentSetting", "procedure(Bitmap: HBITMAP)"),
    HostRoutine<&ChangeBitmapToButtonFace>("ChangeBitmapToButtonFace", "procedure(Bitmap: HBITMAP)"),
    HostRoutine<&ChangeBitmapColor>("ChangeBitmapColor",
                                    "procedure(Bitmap: HBITMAP; OldColor: Cardinal; NewColor: Cardinal)"),
    HostRoutine<&UpdateBitmapWithSchemeColors>("UpdateBitmapWithSchemeColors", "procedure(Bitmap: TBitmap)"),
    HostRoutine<&UpdateTreeBitmapWithSchemeColors>("UpdateTreeBitmapWithSchemeColors", "procedure(Bitmap: TBitmap)"),
    HostRoutine<&ReplaceBitmapColor>("ReplaceBitmapColor",
                                     "procedure(Bitmap: TBitmap; OldColor: Integer; NewColor: Integer)"),
    HostRoutine<+[](const Variant& M) {
      // The record is reached inside the script's wrapper and passed by reference, so changes that
      // the routine makes to the message, such as its result, are seen by the script. A nil
      // message leaves the cursor alone.
      if (TMessage* R = Rec<TMessage>(M, "TMessage")) DDB_DragNDropUpdateCursor(*R);
    }>("DDB_DragNDropUpdateCursor", "procedure(var Message: TMessage)"),
    HostRoutine<&HasExtension>("HasExtension", "function(FileName: string; var Position: Integer): Boolean"),
    HostRoutine<&GetFileMode>("GetFileMode", "function(FileName: string; var Attributes: Integer): Byte"),
    HostRoutine<&LimitInt>("LimitInt", "function(Value: Integer; Min: Integer; Max: Integer): Integer"),
    HostRoutine<+[](TReader* Reader) {
      // The braces set all four edges to 0, so the rectangle has defined values even if the reader
      // does not fill it.
      TRect R{};
      // The C++ routine fills a reference, while the script's version is a function; the local
      // variable bridges the two.
      ReadRect(Reader, R);
      // R ends with this call, so the script gets a new record object made from its value. Each
      // call makes another one, and changing one rectangle does not affect an earlier one.
      return NewRecord<WRect>(R);
    }>("ReadRect", "function(Reader: TReader): TRect"),
    HostRoutine<+[](TWriter* Writer, const Variant& R) {
      // With nil nothing is written, not even an empty rectangle. Since ReadRect expects one at
      // the matching place, a script that writes a sequence of values has to pass a real record
      // here to keep both sides in step.
      if (TRect* Rect = Rec<TRect>(R, "TRect")) WriteRect(Writer, *Rect);
    }>("WriteRect", "procedure(Writer: TWriter; const R: TRect)"),
    HostRoutine<+[](const Variant& S) -> TStream* {
      // ComPtr holds a reference to the interface while the call lasts and releases it on the way
      // out, also when CreateStream throws.
      ComPtr<IStream> Stream = ScriptInterface<IStream>(S);
      // Without an IStream the answer is nil, so a script should test the result before using it.
      // The reference held by Stream ends with this function, so the object that is returned
      // cannot depend on it for its lifetime.
      return Stream ? CreateStream(Stream.Get()) : nullptr;
    }>("CreateStream", "function(AStream: IStream): TStream"),
    HostRoutine<&CompressStream>("CompressStream", "function(Stream: TMemoryStream): Boolean"),
    HostRoutine<+[](TMemoryStream* S, Integer Expected) { return DecompressStream(S, Expected); }>(
        "DecompressStream", "function(Stream: TMemoryStream; ExpectedSize: Integer): Boolean"),
    HostRoutine<&GetPrevSettings_Count>("GetPrevSettings_Count", "function: Integer"),
    HostRoutine<&GetPrevSettings_Name>("GetPrevSettings_Name", "function(Index: Integer): string"),
    HostRoutine<&GetPrevSettings_SpecialKey_SoftwareVerdaneApp>("GetPrevSettings_SpecialKey_SoftwareVerdaneApp",
                                                                "function(Index: Integer): string"),
    HostRoutine<&GetPrevSettings_SpecialKey_SoftwareVerdaneAppKelvo>(
        "GetPrevSettings_SpecialKey_SoftwareVerdaneAppKelvo", "function(Index: Integer): string"),
    HostRoutine<&GetPrevSettings_SpecialFolder_VerdaneApplicationData>(
        "GetPrevSettings_SpecialFolder_VerdaneApplicationData", "function(Index: Integer): string"),
    HostRoutine<&SpecialKey_SoftwareVerdaneApp>("SpecialKey_SoftwareVerdaneApp", "function: string"),
    HostRoutine<&SpecialKey_SoftwareVerdaneAppKelvo>("SpecialKey_SoftwareVerdaneAppKelvo", "function: string"),
    HostRoutine<&SpecialFolder_MyDesigns>("SpecialFolder_MyDesigns", "function: string"),
    HostRoutine<&SpecialFolder_DesignTemplates>("SpecialFolder_DesignTemplates", "function: string"),
    HostRoutine<&SpecialFolder_DesignExamples>("SpecialFolder_DesignExamples", "function: string"),
    HostRoutine<&SpecialFolder_VerdaneLocalApplicationData>("SpecialFolder_VerdaneLocalApplicationData",
                                                            "function: string"),
    HostRoutine<&SpecialFolder_VerdaneAllUserApplicationData>("SpecialFolder_VerdaneAllUserApplicationData",
                                                              "function: string"),
    HostRoutine<&SpecialFolder_VerdaneApplicationData>("SpecialFolder_VerdaneApplicationData", "function: string"),
    HostRoutine<&SpecialFolder_VerdaneBrindleApplicationData>("SpecialFolder_VerdaneBrindleApplicationData",
                                                              "function: string"),
    HostRoutine<&SpecialFolder_VerdaneViewConfigurationsApplicationData>(
        "SpecialFolder_VerdaneViewConfigurationsApplicationData", "function: string"),
    HostRoutine<&SpecialFolder_VerdaneMeshAllUserApplicationData>("SpecialFolder_VerdaneMeshAllUserApplicationData",
                                                                  "function: string"),
    HostRoutine<&SpecialFolder_CommonLocalApplicationData>("SpecialFolder_CommonLocalApplicationData",
                                                           "function: string"),
    HostRoutine<&SpecialFolder_CommonAllUserApplicationData>("SpecialFolder_CommonAllUserApplicationData",
                                                             "function: string"),
    HostRoutine<&SpecialFolder_WebUpdateDownloadLocation>("SpecialFolder_WebUpdateDownloadLocation",
                                                          "function: string"),
    HostRoutine<&SpecialFolder_CommonApplicationData>("SpecialFolder_CommonApplicationData", "function: string"),
    HostRoutine<&SpecialFolder_VerdaneOrrery>("SpecialFolder_VerdaneOrrery", "function: string"),
    HostRoutine<&SpecialFolder_VerdaneSystem>("SpecialFolder_VerdaneSystem", "function: string"),
    HostRoutine<&SpecialFolder_VerdaneSystemResources>("SpecialFolder_VerdaneSystemResources", "function: string"),
    HostRoutine<&SpecialFolder_VerdaneSystemTextures>("SpecialFolder_VerdaneSystemTextures", "function: string"),
    HostRoutine<&SpecialFolder_VerdaneSystemDesktopLayouts>("SpecialFolder_VerdaneSystemDesktopLayouts",
                                                            "function: string"),
    HostRoutine<&SpecialFolder_VerdaneLocalResources>("SpecialFolder_VerdaneLocalResources", "function: string"),
    HostRoutine<&SpecialFolder_VerdaneLocalHelp>("SpecialFolder_VerdaneLocalHelp", "function: string"),
    HostRoutine<&SpecialFolder_VerdaneSystemButtons>("SpecialFolder_VerdaneSystemButtons", "function: string"),
    HostRoutine<&SpecialFolder_VerdaneSystemDocumentImages>("SpecialFolder_VerdaneSystemDocumentImages",
                                                            "function: string"),
    HostRoutine<&SpecialFolder_VerdaneSystemDocumentIcons>("SpecialFolder_VerdaneSystemDocumentIcons",
                                                           "function: string"),
    HostRoutine<&SpecialFolder_VerdaneSystemNavImages>("SpecialFolder_VerdaneSystemNavImages", "function: string"),
    HostRoutine<&SpecialFolder_VerdaneSystemNavPages>("SpecialFolder_VerdaneSystemNavPages", "function: string"),
    HostRoutine<&SpecialFolder_VerdaneSystemTasksPages>("SpecialFolder_VerdaneSystemTasksPages", "function: string"),
    HostRoutine<&SpecialFolder_VerdaneSystemTemplates>("SpecialFolder_VerdaneSystemTemplates", "function: string"),
    HostRoutine<&SpecialFolder_VerdaneSystemUninstall>("SpecialFolder_VerdaneSystemUninstall", "function: string"),
    HostRoutine<&SpecialFolder_VerdaneHelp>("SpecialFolder_VerdaneHelp", "function: string"),
    HostRoutine<&SpecialFolder_VerdaneScripts>("SpecialFolder_VerdaneScripts", "function: string"),
    HostRoutine<&SpecialFolder_VerdaneLibrary>("SpecialFolder_VerdaneLibrary", "function: string"),
    HostRoutine<&SpecialFolder_VerdaneLibraryIntegrated>("SpecialFolder_VerdaneLibraryIntegrated", "function: string"),
    HostRoutine<&SpecialFolder_VerdaneLibraryPld>("SpecialFolder_VerdaneLibraryPld", "function: string"),
    HostRoutine<&SpecialFolder_VerdaneLibraryVHDL87>("SpecialFolder_VerdaneLibraryVHDL87", "function: string"),
    HostRoutine<&SpecialFolder_VerdaneLibraryVHDL93>("SpecialFolder_VerdaneLibraryVHDL93", "function: string"),
    HostRoutine<&SpecialFolder_VerdaneLibraryVerificVHDL87>("SpecialFolder_VerdaneLibraryVerificVHDL87",
                                                            "function: string"),
    HostRoutine<&SpecialFolder_VerdaneLibraryVerificVHDL93>("SpecialFolder_VerdaneLibraryVerificVHDL93",
                                                            "function: string"),
    HostRoutine<&SpecialFolder_VerdaneSynthesisLibrary>("SpecialFolder_VerdaneSynthesisLibrary", "function: string"),
    HostRoutine<&SpecialFolder_VerdaneLibraryEDIF>("SpecialFolder_VerdaneLibraryEDIF", "function: string"),
    HostRoutine<&SpecialFolder_VerdaneLibraryVHDL>("SpecialFolder_VerdaneLibraryVHDL", "function: string"),
    HostRoutine<&SpecialFolder_VerdaneLibraryVHDLModels>("SpecialFolder_VerdaneLibraryVHDLModels", "function: string"),
    HostRoutine<&SpecialFolder_VerdaneLibraryLMF>("SpecialFolder_VerdaneLibraryLMF", "function: string"),
    HostRoutine<&SpecialFolder_VerdaneLibrarySoftwarePlatform>("SpecialFolder_VerdaneLibrarySoftwarePlatform",
                                                               "function: string"),
    HostRoutine<&SpecialFolder_VerdaneConstraintFiles>("SpecialFolder_VerdaneConstraintFiles", "function: string"),
    HostRoutine<&SpecialFolder_VerdaneDeviceConstraintFiles>("SpecialFolder_VerdaneDeviceConstraintFiles",
                                                             "function: string"),
    HostRoutine<&SpecialFolder_VerdaneDeviceImages>("SpecialFolder_VerdaneDeviceImages", "function: string"),
    HostRoutine<&SpecialFolder_Recovery>("SpecialFolder_Recovery", "function: string"),
    HostRoutine<&SpecialFolder_Temporary>("SpecialFolder_Temporary", "function: string"),
    HostRoutine<&SpecialFolder_TemporarySlash>("SpecialFolder_TemporarySlash", "function: string"),
    HostRoutine<&SpecialFolder_LocalApplicationData>("SpecialFolder_LocalApplicationData", "function: string"),
    HostRoutine<&SpecialFolder_ApplicationData>("SpecialFolder_ApplicationData", "function: string"),
    HostRoutine<&SpecialFolder_AllUserApplicationData>("SpecialFolder_AllUserApplicationData", "function: string"),
    HostRoutine<&SpecialFolder_AdminTools>("SpecialFolder_AdminTools", "function: string"),
    HostRoutine<&SpecialFolder_NonLocalizedStartupProgams>("SpecialFolder_NonLocalizedStartupProgams",
                                                           "function: string"),
    HostRoutine<&SpecialFolder_RecycleBin>("SpecialFolder_RecycleBin", "function: string"),
    HostRoutine<&SpecialFolder_AllUserAdminTools>("SpecialFolder_AllUserAdminTools", "function: string"),
    HostRoutine<&SpecialFolder_NonLocalizedStartupPrograms>("SpecialFolder_NonLocalizedStartupPrograms",
                                                            "function: string"),
    HostRoutine<&SpecialFolder_AllUserDesktop>("SpecialFolder_AllUserDesktop", "function: string"),
    HostRoutine<&SpecialFolder_AllUserDocuments>("SpecialFolder_AllUserDocuments", "function: string"),
    HostRoutine<&SpecialFolder_CommonFavorites>("SpecialFolder_CommonFavorites", "function: string"),
    HostRoutine<&SpecialFolder_CommonStartupPrograms>("SpecialFolder_CommonStartupPrograms", "function: string"),
    HostRoutine<&SpecialFolder_CommonStartup>("SpecialFolder_CommonStartup", "function: string"),
    HostRoutine<&SpecialFolder_UserStartup>("SpecialFolder_UserStartup", "function: string"),
    HostRoutine<&SpecialFolder_TemplatesForAllUsers>("SpecialFolder_TemplatesForAllUsers", "function: string"),
    HostRoutine<&SpecialFolder_ControlPanel>("SpecialFolder_ControlPanel", "function: string"),
    HostRoutine<&SpecialFolder_InternetCookies>("SpecialFolder_InternetCookies", "function: string"),
    HostRoutine<&SpecialFolder_Desktop>("SpecialFolder_Desktop", "function: string"),
    HostRoutine<&SpecialFolder_DesktopLocation>("SpecialFolder_DesktopLocation", "function: string"),
    HostRoutine<&SpecialFolder_MyComputer>("SpecialFolder_MyComputer", "function: string"),
    HostRoutine<&SpecialFolder_Favorites>("SpecialFolder_Favorites", "function: string"),
    HostRoutine<&SpecialFolder_Fonts>("SpecialFolder_Fonts", "function: string"),
    HostRoutine<&SpecialFolder_InternetHistory>("SpecialFolder_InternetHistory", "function: string"),
    HostRoutine<&SpecialFolder_Internet>("SpecialFolder_Internet", "function: string"),
    HostRoutine<&SpecialFolder_InternetTemporaryFiles>("SpecialFolder_InternetTemporaryFiles", "function: string"),
    HostRoutine<&SpecialFolder_MyMusic>("SpecialFolder_MyMusic", "function: string"),
    HostRoutine<&SpecialFolder_MyPictures>("SpecialFolder_MyPictures", "function: string"),
    HostRoutine<&SpecialFolder_MyNetworkPlaces>("SpecialFolder_MyNetworkPlaces", "function: string"),
    HostRoutine<&SpecialFolder_NetworkRoot>("SpecialFolder_NetworkRoot", "function: string"),
    HostRoutine<&SpecialFolder_MyDocuments>("SpecialFolder_MyDocuments", "function: string"),
    HostRoutine<&SpecialFolder_InstalledPrinters>("SpecialFolder_InstalledPrinters", "function: string"),
    HostRoutine<&SpecialFolder_Printers>("SpecialFolder_Printers", "function: string"),
    HostRoutine<&SpecialFolder_Profile>("SpecialFolder_Profile", "function: string"),
    HostRoutine<&SpecialFolder_ProgramFiles>("SpecialFolder_ProgramFiles", "function: string"),
    HostRoutine<&SpecialFolder_CommonProgramFiles>("SpecialFolder_CommonProgramFiles", "function: string"),
    HostRoutine<&SpecialFolder_Programs>("SpecialFolder_Programs", "function: string"),
    HostRoutine<&SpecialFolder_Recent>("SpecialFolder_Recent", "function: string"),
    HostRoutine<&SpecialFolder_SendTo>("SpecialFolder_SendTo", "function: string"),
    HostRoutine<&SpecialFolder_StartMenuItems>("SpecialFolder_StartMenuItems", "function: string"),
    HostRoutine<&SpecialFolder_UserStartMenuItems>("SpecialFolder_UserStartMenuItems", "function: string"),
    HostRoutine<&SpecialFolder_SystemFolder>("SpecialFolder_SystemFolder", "function: string"),
    HostRoutine<&SpecialFolder_CommonDocumnetTemplates>("SpecialFolder_CommonDocumnetTemplates", "function: string"),
    HostRoutine<&SpecialFolder_WindowsFolder>("SpecialFolder_WindowsFolder", "function: string"),
    HostRoutine<+[](Cardinal DC, const Variant& R, TColor C1, TColor C2) {
      // A script has the device context as a number. Handles of windows and GDI objects have 32
      // significant bits on Windows, even in a 64-bit process, so a Cardinal carries them whole
      // and the cast restores the handle. With nil for the rectangle nothing is drawn. C1 and C2
      // are the start and end colours.
      if (TRect* Rect = Rec<TRect>(R, "TRect")) DrawHorizontalGradient(HDC(DC), *Rect, C1, C2);
    }>("DrawHorizontalGradient", "procedure(DC: HDC; const R: TRect; StartColor: TColor; EndColor: TColor)"),
    HostRoutine<+[](Cardinal DC, const Variant& R, TColor C1, TColor C2) {
      // Takes the same arguments as the horizontal version, in the same order, so a script can
      // change the direction by changing the name alone. The rectangle is again used in place,
      // without a copy.
      if (TRect* Rect = Rec<TRect>(R, "TRect")) DrawVerticalGradient(HDC(DC), *Rect, C1, C2);
    }>("DrawVerticalGradient", "procedure(DC: HDC; const R: TRect; StartColor: TColor; EndColor: TColor)"),
    HostRoutine<&ScaleColor>("ScaleColor", "function(Color: TColor; Factor: Double): TColor"),
    HostRoutine<&ApplyLight>("ApplyLight", "function(Color: TColor; Amount: Byte): TColor"),
    HostRoutine<&ApplyDark>("ApplyDark", "function(Color: TColor; Amount: Byte): TColor"),
    HostRoutine<&ColorSplit>("ColorSplit", "function(Color1: TColor; Color2: TColor; Fraction: Double): TColor"),
    HostRoutine<&MixColors>("MixColors", "function(Color1: TColor; Color2: TColor): TColor"),
    HostRoutine<&GetWarningRed>("GetWarningRed", "function: TColor"),
    HostRoutine<&GetGolden>("GetGolden", "function: TColor"),
    HostRoutine<&GetDarkGold>("GetDarkGold", "function: TColor"),
    HostRoutine<&ModifyColor>("ModifyColor", "function(Percent: Integer; From: TColor; To: TColor): TColor"),
    HostRoutine<&GetState_GrayLevel>("GetState_GrayLevel", "function(Color: TColor): Integer"),
    HostRoutine<&GetLightValue>("GetLightValue", "function(Value1: Byte; Value2: Byte): Integer"),
    HostRoutine<&BlurBitmap>("BlurBitmap",
                             "procedure(Source: TBitmap; Destination: TBitmap; Radius: Integer; Tint: Boolean; "
                             "TintRed: Byte; TintGreen: Byte; TintBlue: Byte)"),
    HostRoutine<&ApplyColorWash>("ApplyColorWash", "procedure(Bitmap: TBitmap; Color: Integer; Strength: Double)"),
    HostRoutine<&CopyImageIntoImage>(
        "CopyImageIntoImage",
        "procedure(Source: TBitmap; Destination: TBitmap; Left: Integer; Top: Integer; SkipCorners: Boolean)"),
    HostRoutine<&CopyImageIntoImage_Centred>("CopyImageIntoImage_Centred",
                                             "procedure(Source: TBitmap; Destination: TBitmap; SkipCorners: Boolean)"),
    HostRoutine<&UpdateWatermark>("UpdateWatermark", "procedure(Color: TColor; Bitmap: TBitmap)"),
    HostRoutine<+[] { return UnderWin2000(); }>("UnderWin2000", "function: Boolean"),
    HostRoutine<+[] { return UnderXP(); }>("UnderXP", "function: Boolean"),
    HostRoutine<&Under64bitOS>("Under64bitOS", "function: Boolean"),
    HostRoutine<+[] { return UnderVista(); }>("UnderVista", "function: Boolean"),
    HostRoutine<+[] { return ModuleNumber(GetClientModuleHandle()); }>("GetClientModuleHandle", "function: Cardinal"),
    HostRoutine<&GetServerFileName>("GetServerFileName", "function: string"),
    HostRoutine<&GetServerName>("GetServerName", "function: string"),
    HostRoutine<&ColorResolution>("ColorResolution", "function: Integer"),
    HostRoutine<&StartExceptionTracking>("StartExceptionTracking", "procedure"),
    HostRoutine<&StopExceptionTracking>("StopExceptionTracking", "procedure"),
    HostRoutine<+[](Integer Cursor) { BeginHourGlass(SmallInt(Cursor)); }, 0, &HourGlassCursor>(
        "BeginHourGlass", "procedure(ACursor: TCursor)"),
    HostRoutine<&EndHourGlass>("EndHourGlass", "procedure"),
    HostRoutine<&GetSingleExistingFileName>("GetSingleExistingFileName",
                                            "function(Title: string; Filter: string; var FileName: string): Boolean"),
    HostRoutine<&FindFileInFolderBranch>(
        "FindFileInFolderBranch", "function(FileName: string; var FoundPath: string; RootFolder: string): Boolean"),
    HostRoutine<&FindFileInFolderBranch_ReturnStoredName>(
        "FindFileInFolderBranch_ReturnStoredName",
        "function(FileName: string; RootFolder: string; var FoundPath: string): Boolean"),
    HostRoutine<&GetAllFilePathsInDirectory>("GetAllFilePathsInDirectory",
                                             "procedure(Folder: string; List: TStringList)"),
    HostRoutine<&GetAllFilePathsInFolder>("GetAllFilePathsInFolder",
                                          "procedure(Folder: string; Recursive: Boolean; List: TStringList)"),
    HostRoutine<&GetAllFolderPathsInFolder>("GetAllFolderPathsInFolder",
                                            "procedure(Folder: string; Recursive: Boolean; List: TStringList)"),
    HostRoutine<&GetNextUniqueFileName>("GetNextUniqueFileName", "function(Name: string; List: TStringList): string"),
    HostRoutine<&GetNextUniqueString>("GetNextUniqueString",
                                      "function(List: TStringList; Base: string; AddToList: Boolean): string"),
    HostRoutine<&IsSystemConstraintFile>("IsSystemConstraintFile", "function(FileName: string): Boolean"),
    HostRoutine<&DocumentIsReadOnly>("DocumentIsReadOnly", "function(Name: string): Boolean"),
    HostRoutine<&IsFullPathToExistingFile>("IsFullPathToExistingFile", "function(Name: string): Boolean"),
    HostRoutine<&IsFullPathToFile>("IsFullPathToFile", "function(Name: string): Boolean"),
    HostRoutine<&RemoveBadCharactersFromFileName>("RemoveBadCharactersFromFileName", "function(Name: string): string"),
    HostRoutine<&SupplyFileExt>("SupplyFileExt", "function(Name: string; Ext: string): string"),
    HostRoutine<&IsFullPathToExistingStructuredStorage>("IsFullPathToExistingStructuredStorage",
                                                        "function(Name: string): Boolean"),
    HostRoutine<&FocusControl>("FocusControl", "function(Control: TWinControl): Boolean"),
    HostRoutine<&GetBusPrefixAndRangeFromString>(
        "GetBusPrefixAndRangeFromString",
        "function(Text: string; var Prefix: string; var RangeStart: string; var RangeEnd: string): Boolean"),
    HostRoutine<&GetEdifBusPrefixAndRangeFromString>(
        "GetEdifBusPrefixAndRangeFromString",
        "function(Text: string; var Prefix: string; var RangeStart: string; var RangeEnd: string): Boolean"),
    HostRoutine<&SplitStringIntoStringAndNumber>("SplitStringIntoStringAndNumber",
                                                 "procedure(Text: string; var Prefix: string; var Number: string)"),
    HostRoutine<&IsBusString>("IsBusString", "function(Text: string): Boolean"),
    HostRoutine<&AnalyseBusString>(
        "AnalyseBusString",
        "procedure(Text: string; var Prefix: string; var Index: Integer; var Width: Integer; var Kind: TBusKind; var "
        "StartText: string; var EndText: string; var Start: Integer; var End: Integer)"),
    HostRoutine<&GetBusPrefixFromId>("GetBusPrefixFromId", "function(Text: string): string"),
    HostRoutine<&GetBusKindFromId>("GetBusKindFromId", "function(Text: string): TBusKind"),
    HostRoutine<&GetDesignatorDisplayStringFromDesignator>(
        "GetDesignatorDisplayStringFromDesignator",
        "function(Designator: ShortString; Template: ShortString): ShortString"),
    HostRoutine<&IsFileInStandardTemplateFolder>("IsFileInStandardTemplateFolder",
                                                 "function(FileName: string): Boolean"),
    HostRoutine<&IsTreeListHotKey>("IsTreeListHotKey", "function(Key: Integer): Boolean"),
    HostRoutine<&IsControlKey>("IsControlKey", "function(Ch: Char; Key: Word; Shift: TShiftState): Boolean"),
    HostRoutine<&IsShiftKey>("IsShiftKey", "function(Ch: Char; Key: Word; Shift: TShiftState): Boolean"),
    HostRoutine<+[](std::string_view S, AnsiChar Slash) { return AddTrailingChar(S, Slash); }, 1, &BackSlash>(
        "AddSlash", "function(const S: string; ASlash: Char): string"),
    HostRoutine<&AddAnySlash>("AddAnySlash", "function(S: string): string"),
    HostRoutine<+[](std::string_view S, AnsiChar Slash) { return RemoveTrailingChar(S, Slash); }, 1, &BackSlash>(
        "RemoveSlash", "function(const S: string; ASlash: Char): string"),
    HostRoutine<+[](std::string_view S, AnsiChar Slash) { return AddLeadingChar(S, Slash); }, 1, &BackSlash>(
        "AddStartSlash", "function(const S: string; ASlash: Char): string"),
    HostRoutine<&RemoveStartSlash>("RemoveStartSlash", "function(S: string): string"),
    HostRoutine<&ReverseBits>("ReverseBits", "function(Value: Cardinal): Cardinal"),
    HostRoutine<&FindXilinxExecutable>("FindXilinxExecutable", "function(ToolName: string): string"),
    HostRoutine<&FindXilinxSPICoreFile>("FindXilinxSPICoreFile",
                                        "function(FolderName: string; FileName: string): string"),
    HostRoutine<&FindAlteraExecutable>("FindAlteraExecutable", "function(ToolName: string): string"),
    HostRoutine<&FindACTELExecutable>("FindACTELExecutable", "function(ToolName: string): string"),
    HostRoutine<&FindACTELAdminPath>("FindACTELAdminPath", "function: string"),
    HostRoutine<&FindLatticeExecutable>("FindLatticeExecutable", "function(ToolName: string): string"),
    HostRoutine<&ExtractVersionFromLatticeIniFileName>("ExtractVersionFromLatticeIniFileName",
                                                       "function(FileName: string): Double"),
    HostRoutine<&GetFileAttributes>("GetFileAttributes",
                                    "function(Name: string; var ReadOnly: Boolean; var Archive: Boolean; var System: "
                                    "Boolean; var Hidden: Boolean): Boolean"),
    HostRoutine<&SetFileAttributes>(
        "SetFileAttributes",
        "function(Name: string; ReadOnly: Boolean; Archive: Boolean; System: Boolean; Hidden: Boolean): Boolean"),
    HostRoutine<&GetFileSizeByName>("GetFileSizeByName", "function(Path: string): Integer"),
    HostRoutine<&SetFileReadOnly>("SetFileReadOnly", "function(Name: string; ReadOnly: Boolean): Boolean"),
    HostRoutine<&StripTrailingZeroes>("StripTrailingZeroes", "function(Text: string): string"),
    HostRoutine<&GetFrequencyStrings>("GetFrequencyStrings",
                                      "procedure(Frequency: Double; var Value: string; var Unit: string)"),
    HostRoutine<&GetPeriodStrings>("GetPeriodStrings",
                                   "procedure(Frequency: Double; var Value: string; var Unit: string)"),
    HostRoutine<&WaitMS>("WaitMS", "procedure(Ms: Cardinal)"),
    HostRoutine<&IsPathRelative>("IsPathRelative", "function(Path: string): Boolean"),
    HostRoutine<+[](std::string_view F, Integer Page) { return OpenPDFFile(F, Page); }, 1, &FirstPage>(
        "OpenPDFFile", "function(const AFileName: string; APageNumber: Integer): Boolean"),
    HostRoutine<&OpenPDFLink>("OpenPDFLink", "function(Link: string): Boolean"),
    HostRoutine<&OpenPDFFileAtNamedDest>("OpenPDFFileAtNamedDest",
                                         "function(FileName: string; Destination: string): Boolean"),
    HostRoutine<&AddStartupMessage>("AddStartupMessage", "procedure(Text: string)"),
    HostRoutine<&AddShutdownMessage>("AddShutdownMessage", "procedure(Text: string)"),
    HostRoutine<&GetLocalComputerName>("GetLocalComputerName", "function: string"),
    HostRoutine<&GetLocalUserName>("GetLocalUserName", "function: string"),
    HostRoutine<&GetRegisteredCompany>("GetRegisteredCompany", "function: string"),
    HostRoutine<&GetRegisteredOwner>("GetRegisteredOwner", "function: string"),
    HostRoutine<&GetHelpFileToUse>("GetHelpFileToUse", "function(FileName: string): string"),
    HostRoutine<+[](TCanvas* C, const Variant& R, TColor Color) {
      // The canvas arrives as an object and is passed on as it is; the nil test covers the
      // rectangle only. A cell without a rectangle is skipped without an error, so a drawing loop
      // in a script runs on.
      if (TRect* Rect = Rec<TRect>(R, "TRect")) DrawClearCell(C, *Rect, Color);
    }>("DrawClearCell", "procedure(Canvas: TCanvas; const Rect: TRect; Color: TColor)"),
    HostRoutine<+[](TCanvas* C, const Variant& R, TColor Color) {
      // The colour comes from the script in this case too, so a disabled cell can match the
      // background of its grid.
      if (TRect* Rect = Rec<TRect>(R, "TRect")) DrawDisableCell(C, *Rect, Color);
    }>("DrawDisableCell", "procedure(Canvas: TCanvas; const Rect: TRect; Color: TColor)"),
    HostRoutine<+[](TCustomImageList* L, TCanvas* C, const Variant& R, Integer I) {
      // The parameter is declared as TCustomImageList, the VCL ancestor of the TImageList named in
      // the signature, so the C++ side accepts other descendants as well. The image list comes
      // first in the script's order, before the canvas.
      if (TRect* Rect = Rec<TRect>(R, "TRect")) DrawUpdatedImage(L, C, *Rect, I);
    }>("DrawUpdatedImage", "procedure(ImageList: TImageList; Canvas: TCanvas; const Rect: TRect; ImageIndex: Integer)"),
    HostRoutine<+[](TCanvas* C, const Variant& R, TColor Color, std::string_view S, Integer A) {
      // The alignment travels as a plain number. In the VCL's TAlignment, 0 is left, 1 is right
      // and 2 is centred. The colour stands before the text, unlike the order one might expect
      // from the routine's name.
      if (TRect* Rect = Rec<TRect>(R, "TRect")) DrawString(C, *Rect, Color, S, A);
    }>("DrawString",
       "procedure(Canvas: TCanvas; const Rect: TRect; Color: TColor; const S: string; Alignment: TAlignment)"),
    HostRoutine<+[](TCanvas* C, const Variant& R, TColor Color) {
      // Like the other cell routines, this reads the rectangle from the script's own record, so an
      // edge changed between two calls takes effect in the next one.
      if (TRect* Rect = Rec<TRect>(R, "TRect")) DrawColor(C, *Rect, Color);
    }>("DrawColor", "procedure(Canvas: TCanvas; const Rect: TRect; Color: TColor)"),
    TakesNil(HostRoutine<&SendEmail>(
                 "SendEmail", "procedure(Address: string; Subject: string; Body: string; Attachments: TStrings)"),
             "Attachments"),
    HostRoutine<&GetLocaleID>("GetLocaleID", "function: Integer"),
    HostRoutine<&GetSystemLocaleID>("GetSystemLocaleID", "function: Integer"),
    HostRoutine<&GetLocaleData>("GetLocaleData", "function: string"),
    HostRoutine<&CurrentLocaleIsUS>("CurrentLocaleIsUS", "function: Boolean"),
    HostRoutine<&GetPluralString>("GetPluralString", "function(Word: string): string"),
    HostRoutine<&FileIsTextual>("FileIsTextual", "function(Name: string): Boolean"),
    HostRoutine<&RunRegEdit>("RunRegEdit", "function(Arguments: string): Boolean"),
    HostRoutine<&ConvertMeasureUnits>("ConvertMeasureUnits",
                                      "function(Value: Double; From: TMeasureUnit; To: TMeasureUnit): Double"),
    HostRoutine<&StripMeasureUnits>("StripMeasureUnits",
                                    "function(var Text: string; var Value: Double; var Unit: TMeasureUnit): Boolean"),
    HostRoutine<+[] { return NewInterfaceObject(CreateInterfaceList().Get()); }>("CreateInterfaceList",
                                                                                 "function: IInterfaceList"),
    HostRoutine<&GetFileTimeAndConvert>(
        "GetFileTimeAndConvert", "function(FileName: string; Kind: TFileTimeType; Zone: TTimeZoneConversion): Integer"),
    Constructor<TActelInstallManager,
                +[](const TMetaClass*, std::string_view Tool) { return new TActelInstallManager(Tool); }>(
        "Create", "constructor(ATargetExeName: string)"),
    Method<TActelInstallManager, &TActelInstallManager::FindFullPath>("FindFullPath", "function: string"),
    Class<TActelInstallManager>(),
    Constant("cHotKey_NoKey", -1),
    Constant("WM_ActivatedByMouse", 3031),
    Constant("eMatchByPath", 0),
    Constant("eMatchByFileName", 1),
    Constant("eBusKindUndefined", 0),
    Constant("eBusKindLowValueFirst", 1),
    Constant("eBusKindHighValueFirst", 2),
    Constant("eBusKindGeneric", 3),
    Constant("ePaintColorMode_FullColor", 0),
    Constant("ePaintColorMode_GrayScale", 1),
    Constant("ePaintColorMode_Monochrome", 2),
    Constant("ePaintColorMode_MonochromeBackground", 3),
    Constant("psmScreen", 0),
    Constant("psmDefault", 1),
    Constant("psmPrint", 2),
    TypedConstant("CaseInSensitive", 0, varBoolean),
    Constant("OrdNumOfZero", 48),
    Constant("cDefThumbnailSizeX", 96),
    Constant("cDefThumbnailSizeY", 72),
    TextConstant("StringDelimiter", "'"),
    Constant("cm_Share_Compat", 0),
    Constant("cm_Share_DenyRW", 16),
    Constant("cm_Share_DenyW", 32),
    Constant("cm_Share_DenyR", 48),
    Constant("cm_Share_DenyN", 64),
    Constant("cm_Access_ReadOnly", 0),
    Constant("cm_Access_WriteOnly", 1),
    Constant("cm_Access_ReadWrite", 2),
    Constant("cm_NoInheritance", 128),
    Constant("fe_NoAccessError", 0),
    Constant("fe_FunctionInvalid", 1),
    Constant("fe_FileNotFound", 2),
    Constant("fe_PathNotFoundOrFileDoesntExist", 3),
    Constant("fe_NoHandleIsAvalible", 4),
    Constant("fe_AccessIsDenied", 5),
    Constant("fe_FileAccessCodeInvalid", 12),
    TextConstant("FileExtension_Temp", "$$$"),
    TextConstant("cPathSeparator", "\\"),
    TextConstant("cHTTP", "http"),
    TextConstant("cHTTPS", "https"),
    TextConstant("cFTP", "ftp"),
    TextConstant("cDSFFolder", "dsf"),
    TextConstant("cPrefLocationSection", "Preference Location"),
    Constant("cUnitMil", 0),
    Constant("cUnitMM", 1),
    Constant("cUnitIN", 2),
    Constant("cUnitCM", 3),
    Constant("cUnitKelvo", 4),
    Constant("cUnitM", 5),
    Constant("eFTT_Created", 0),
    Constant("eFTT_Modified", 1),
    Constant("eFTT_Accessed", 2),
    Constant("eTZC_UTC", 0),
    Constant("eTZC_LOCAL", 1),
    TextConstant("kACTELPathKey", "Path"),
    TextConstant("kACTELDesignerPathKey", "Designer Path"),
    TextConstant("kBINDirectory", "bin"),
    TextConstant("kADMDirectory", "adm\\"),
    TextConstant("kDESIGNERProduct", "Designer"),
    TextConstant("kActelInstallFile", "install.def"),
    TextConstant("kRegistryPath", "\\Software\\Actel\\Libero"),
    Variable<+[] { return CurrentLineNumber; }, +[](Integer V) { CurrentLineNumber = V; }>("CurrentLineNumber"),
};

// The unit carries the name RT_Util_imp, which is not the name of the source, so a search for the
// unit has to use this string. It stands below the table because objects in one source are
// initialized from top to bottom, and the unit needs the finished entries. The character sets that
// follow are not part of it and are registered by a function of their own.
const TUnit cUnit{"RT_Util_imp", cEntries};

/// The character sets among the constants, registered as the engine's set values.
struct TCharSetConstant {
  // The constant's name as scripts write it.
  const char* Name;
  // Order and repetition make no difference, since each character merely sets its own bit.
  const char* Members;  // every character, NUL included through the length
  // The number of characters in Members without the closing NUL. It cannot be measured with
  // strlen, because Delimiter begins with a NUL and would come out as empty.
  size_t Count;
};
// The counts are kept by hand and have to change together with the text. One too few drops the
// last character from the set, and one too many adds the closing NUL to it. DigitSet is Numbers
// with the minus sign and the point added, hence 12 against 10.
const TCharSetConstant cCharSets[] = {
    {"Delimiter", "\0\t\n\r '(),", 9},
    {"DigitSet", "-.0123456789", 12},
    {"Numbers", "0123456789", 10},
};

}  // namespace

// Returns the static unit of this source, so the reference can be kept and repeated calls give the
// same object. Calling it registers nothing.
const bind::TUnit& RT_Util_imp() { return cUnit; }

// Describes a procedure with one TStream parameter as a method type, for code that needs its type
// information when the program runs.
const TMethodTypeInfo* TStreamProcType() {
  // The static is set on the first call alone, so NewMethodTypeInfo runs once and one description
  // serves for the rest of the process. Creating a new one for each call would give different
  // pointers for the same type. The object is not released in this function.
  static const TMethodTypeInfo* Type = NewMethodTypeInfo("TStreamProc", "procedure(Stream: TStream)");
  // Callers share the pointer and must not delete it, since later calls return the same one.
  return Type;
}

// Builds the three character sets bit by bit and registers them as constants. It needs a call of
// its own, because the entry table holds none of these names and registering the unit does not
// bring them in.
size_t RegisterRtUtilCharSets() {
  // The rows are independent of each other, so a new set needs a new row in the table and no
  // change here.
  for (const TCharSetConstant& C : cCharSets) {
    // 256 bits, one for each value of a Char, in the layout of a Pascal set. The array is cleared
    // for each row; if it stood outside the loop, the characters of Delimiter would turn up in the
    // two sets after it.
    Byte Bits[32] = {};
    // The quotient picks the byte and the remainder the bit. '0' is 48, so it sets bit 0 of byte
    // 6, and '9' is 57, so it sets bit 1 of byte 7; Numbers thus ends with 0xFF in byte 6 and 0x03
    // in byte 7. The NUL in Delimiter sets bit 0 of byte 0. The cast to Byte keeps a character
    // above 127 from becoming a negative index where char is signed.
    for (size_t I = 0; I < C.Count; ++I) Bits[Byte(C.Members[I]) / 8] |= Byte(1u << (Byte(C.Members[I]) % 8));
    // A new Variant for each row, so nothing of the previous set is carried over.
    Variant V;
    // sizeof gives the full 32 bytes because Bits is an array in this scope; in a function that
    // received it as a pointer it would give the size of the pointer.
    SetToVariant(Bits, sizeof Bits, V);
    // The finished value is registered under the row's name, so a script can write a test such as
    // Ch in Numbers.
    RegisterConstant(C.Name, V);
  }
  // The number of sets, taken from the table itself, so it follows when a row is added or removed.
  // It is 3 at present.
  return std::size(cCharSets);
}

}  // namespace qw

/*
 * Builds text from a format string and a list of typed arguments. Each entry point makes one
 * TFormatter and runs it: literal stretches are copied, and each '%' goes to Conversion, which
 * parses the specification from left to right and then writes the value through AppendPlain or
 * builds it with Convert and pads it. FPos and FArgIndex are the cursors all steps share, so the
 * order in which "*" and the value are read decides which argument each one gets. Bad input leaves
 * by EConvertError, so a caller never receives partial text.
 */
#include "base/Format.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "base/Exceptions.h"
#include "base/FormatSettings.h"
#include "base/Strings.h"
#include "base/TextInternal.h"
#include "base/Utf8.h"
#include "base/Variant.h"

namespace qw {

namespace {

// Widths and precisions beyond this are taken as a damaged or hostile format, not as a request
// for that much padding.
constexpr int MaxFieldSize = 1 << 20;

// Borrows the format text, the arguments and the settings, so it must not outlive them. Run does
// not rewind the cursors; make a new instance for each call.
class TFormatter {
public:
  TFormatter(std::string_view Fmt, TVarRecs Args, const TFormatSettings& FS, bool WholeAsReal = false)
      : FFmt(Fmt), FArgs(Args.begin()), FArgCount(Args.size()), FSettings(FS), FWholeAsReal(WholeAsReal) {}

  AnsiString Run() {
    AnsiString Out;
    // A short result stays in the string itself; room is made ahead only for a longer one.
    if (FFmt.size() > 24) Out.reserve(FFmt.size() + 16);
    while (FPos < FFmt.size()) {
      std::size_t Percent = FFmt.find('%', FPos);
      // With no '%' left the tail is copied, FPos reaches the end and the loop stops.
      if (Percent == std::string_view::npos) Percent = FFmt.size();
      Out.append(FFmt.substr(FPos, Percent - FPos));
      FPos = Percent;
      if (FPos < FFmt.size()) Conversion(Out);
    }
    return Out;
  }

private:
  [[noreturn]] void Invalid() const {
    throw EConvertError("Format '" + AnsiString(FFmt) + "' invalid or incompatible with argument");
  }

  // The '\0' past the end lets the parser test for a character without checking bounds first.
  char Peek() const { return FPos < FFmt.size() ? FFmt[FPos] : '\0'; }

  const TVarRec& NextArg() {
    if (FArgIndex >= FArgCount) Missing();
    return FArgs[FArgIndex++];
  }

  /// "No argument for format '%d'": the conversion, from its '%' to its type letter.
  [[noreturn]] void Missing() const {
    // For "%-5d" this stops at 'd' and quotes the whole conversion. With no letter left, End
    // reaches the end of the text and substr shortens the piece.
    std::size_t End = FSpecStart + 1;
    while (End < FFmt.size() && !((FFmt[End] | 0x20) >= 'a' && (FFmt[End] | 0x20) <= 'z')) ++End;
    throw EConvertError("No argument for format '" + AnsiString(FFmt.substr(FSpecStart, End + 1 - FSpecStart)) + "'");
  }

  // A number written out or "*" taken from the arguments; nothing when neither is there.
  std::optional<int> ReadNumber() {
    if (Peek() == '*') {
      ++FPos;
      const TVarRec& A = NextArg();
      // Only a 32-bit Integer may stand for "*"; an Int64 is refused too.
      if (A.VType != TVarRec::vtInteger) Invalid();
      return A.VInteger;
    }
    if (Peek() < '0' || Peek() > '9') return std::nullopt;
    int N = 0;
    while (Peek() >= '0' && Peek() <= '9') {
      // Checked before multiplying, so N cannot overflow: the largest result is 1048576 * 10 + 9.
      // It may still exceed MaxFieldSize, which Conversion checks for width and precision.
      if (N > MaxFieldSize) Invalid();
      N = N * 10 + (FFmt[FPos++] - '0');
    }
    return N;
  }

  void Conversion(AnsiString& Out) {
    FSpecStart = FPos;
    ++FPos;  // '%'
    if (Peek() == '%') {
      Out += '%';
      ++FPos;
      return;
    }
    // This number is an index or a width, and only a following ':' tells which: "%2:5d" is
    // argument 2 with width 5, "%5d" is width 5.
    std::optional<int> N = ReadNumber();
    if (Peek() == ':') {
      ++FPos;
      if (!N || *N < 0) Invalid();
      // Indexes count from 0, and later conversions go on from here: "%1:s %s" takes arguments 1
      // and 2. An index past the end fails when the argument is fetched.
      FArgIndex = std::size_t(*N);
      N.reset();
    }
    bool Left = false;
    if (!N && Peek() == '-') {
      Left = true;
      ++FPos;
    }
    if (!N) N = ReadNumber();
    // The lowest Integer has no positive counterpart, so it is raised to -MaxInt before the sign
    // is turned below.
    int Width = std::max(N.value_or(0), -MaxInt);
    if (Width < 0) {  // a negative width from the arguments justifies left
      Left = true;
      Width = -Width;
    }
    // -1 means that no precision was given, while a '.' without digits means 0.
    int Prec = -1;
    if (Peek() == '.') {
      ++FPos;
      Prec = std::max(ReadNumber().value_or(0), -1);  // a negative one is the default
    }
    if (Width > MaxFieldSize || Prec > MaxFieldSize) Invalid();
    char Type = Peek();
    // A format that ends inside a conversion, such as "100%", is refused.
    if (Type == '\0') Invalid();
    ++FPos;
    if (Width == 0 && AppendPlain(Out, Type, Prec)) return;
    AnsiString Text = Convert(Type >= 'A' && Type <= 'Z' ? char(Type + 32) : Type, Prec);
    // Width counts characters, not bytes, so text beyond ASCII still lines up.
    std::size_t Chars = Utf8Length(Text);
    if (Chars < std::size_t(Width)) {
      std::size_t Pad = std::size_t(Width) - Chars;
      if (Left) Text.append(Pad, ' ');
      else Text.insert(0, Pad, ' ');
    }
    Out += Text;
  }

  /// The most common conversions without a width, written straight into Out: integers in
  /// decimal and text as it stands. False for any other, which takes the general way.
  bool AppendPlain(AnsiString& Out, char Type, int Prec) {
    // A false answer must leave FArgIndex and Out untouched, because Convert then fetches the same
    // argument. A missing one is left to NextArg, which raises the error.
    if (FArgIndex >= FArgCount) return false;
    const TVarRec& A = FArgs[FArgIndex];
    if ((Type == 'd' || Type == 'D') && Prec < 0 && (A.VType == TVarRec::vtInteger || A.VType == TVarRec::vtInt64)) {
      // The longest Int64 takes 20 characters with its sign, so to_chars cannot run out of room.
      char Buf[24];
      const Int64 V = A.VType == TVarRec::vtInteger ? A.VInteger : A.VInt64;
      Out.append(Buf, std::to_chars(Buf, Buf + sizeof Buf, V).ptr);
      ++FArgIndex;
      return true;
    }
    if ((Type == 's' || Type == 'S') && Prec < 0 &&
        (A.VType == TVarRec::vtAnsiString || A.VType == TVarRec::vtVariant)) {
      if (A.VType == TVarRec::vtAnsiString) Out += *A.VAnsiString;
      else Out += VarToStr(*A.VVariant);
      ++FArgIndex;
      return true;
    }
    return false;
  }

  AnsiString Convert(char Type, int Prec) {
    const TVarRec& A = NextArg();
    switch (Type) {
      case 'd': {
        Int64 V = IntegerArg(A);
        // Negating as UInt64 keeps the lowest Int64 correct, where a signed negation would
        // overflow.
        AnsiString Digits = std::to_string(V < 0 ? UInt64(0) - UInt64(V) : UInt64(V));
        // The sign goes on after the padding, so "%.5d" of -42 gives "-00042".
        return (V < 0 ? "-" : "") + ZeroPad(std::move(Digits), Prec);
      }
      case 'u': {
        // An Integer is reinterpreted at its own 32 bits: -1 gives 4294967295, not the 64-bit
        // value.
        UInt64 V = A.VType == TVarRec::vtInteger ? UInt64(Cardinal(A.VInteger)) : UInt64(IntegerArg(A));
        return ZeroPad(std::to_string(V), Prec);
      }
      case 'x': {
        AnsiString Hex = A.VType == TVarRec::vtInteger ? IntToHex(A.VInteger, 0) : IntToHex(IntegerArg(A), 0);
        return ZeroPad(std::move(Hex), Prec);
      }
      // Fixed layouts ask for every digit the value kind holds (the layout caps it at 18 for
      // floating point, 19 for currency).
      case 'e': return FloatArg(A, ffExponent, Prec < 0 ? 15 : Prec, 3);
      case 'f': return FloatArg(A, ffFixed, 19, Prec < 0 ? 2 : Prec);
      case 'g': return FloatArg(A, ffGeneral, Prec < 0 ? 15 : Prec, 0);
      case 'n': return FloatArg(A, ffNumber, 19, Prec < 0 ? 2 : Prec);
      case 'm': return FloatArg(A, ffCurrency, 19, Prec < 0 ? FSettings.CurrencyDecimals : Prec);
      case 's': {
        AnsiString S = StringArg(A);
        // For text the precision is an upper limit: "%.3s" of "abcdef" gives "abc".
        if (Prec >= 0) S.resize(Utf8Prefix(S, std::size_t(Prec)));
        return S;
      }
      case 'p': return IntToHex(Int64(std::uintptr_t(PointerArg(A))), int(sizeof(void*) * 2));
      default: Invalid();
    }
  }

  // Precision is a minimum number of digits and never shortens. The comparison is signed so that
  // -1, no precision, adds nothing.
  static AnsiString ZeroPad(AnsiString Digits, int Prec) {
    if (Prec > int(Digits.size())) Digits.insert(0, std::size_t(Prec) - Digits.size(), '0');
    return Digits;
  }

  Int64 IntegerArg(const TVarRec& A) const {
    if (A.VType == TVarRec::vtInteger) return A.VInteger;
    if (A.VType == TVarRec::vtInt64) return A.VInt64;
    Invalid();
  }

  // Whole numbers pass only when FWholeAsReal is set, as FormatForScripts does; otherwise "%f"
  // with an Integer raises the error.
  AnsiString FloatArg(const TVarRec& A, TFloatFormat F, int Precision, int Digits) const {
    if (FWholeAsReal && (A.VType == TVarRec::vtInteger || A.VType == TVarRec::vtInt64))
      return FloatArgToText(TVarRec(double(IntegerArg(A))), F, Precision, Digits, FSettings);
    if (A.VType != TVarRec::vtExtended && A.VType != TVarRec::vtCurrency) Invalid();
    return FloatArgToText(A, F, Precision, Digits, FSettings);
  }

  // Nil character pointers give empty text. Numbers are not converted, so "%s" with an Integer
  // raises the error.
  AnsiString StringArg(const TVarRec& A) const {
    switch (A.VType) {
      case TVarRec::vtChar: return AnsiString(1, A.VChar);
      case TVarRec::vtPChar: return A.VPChar ? AnsiString(A.VPChar) : AnsiString();
      case TVarRec::vtAnsiString: return *A.VAnsiString;
      case TVarRec::vtWideChar: return WideToUtf8(std::u16string_view(&A.VWideChar, 1));
      case TVarRec::vtPWideChar: return A.VPWideChar ? WideToUtf8(A.VPWideChar) : AnsiString();
      case TVarRec::vtWideString: return WideToUtf8(*A.VWideString);
      case TVarRec::vtVariant: return VarToStr(*A.VVariant);
      default: break;
    }
    Invalid();
  }

  // Character pointers give their address here, not their text.
  const void* PointerArg(const TVarRec& A) const {
    switch (A.VType) {
      case TVarRec::vtPointer: return A.VPointer;
      case TVarRec::vtPChar: return A.VPChar;
      case TVarRec::vtPWideChar: return A.VPWideChar;
      case TVarRec::vtObject: return A.VObject;
      case TVarRec::vtClass: return A.VClass;
      case TVarRec::vtInterface: return A.VInterface;
      default: Invalid();
    }
  }

  std::string_view FFmt;
  const TVarRec* FArgs;
  std::size_t FArgCount;
  const TFormatSettings& FSettings;
  std::size_t FPos = 0;
  std::size_t FArgIndex = 0;
  // Position of the current '%', kept so that Missing can quote the conversion.
  std::size_t FSpecStart = 0;
  bool FWholeAsReal;
};

}  // namespace

AnsiString Format(std::string_view Fmt, TVarRecs Args) { return TFormatter(Fmt, Args, DefaultFormatSettings()).Run(); }

AnsiString Format(std::string_view Fmt, TVarRecs Args, const TFormatSettings& Settings) {
  return TFormatter(Fmt, Args, Settings).Run();
}

AnsiString FormatForScripts(std::string_view Fmt, TVarRecs Args, const TFormatSettings& Settings) {
  return TFormatter(Fmt, Args, Settings, true).Run();
}

}  // namespace qw

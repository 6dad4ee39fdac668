/*
 * Formats frequencies and periods as a number with a unit, opens PDF documents in the registered
 * reader, finds help files, builds and codes URLs, and hands mail to the desktop. A PDF link is
 * split into file and bookmark, the file is looked for, and the reader's command is read from the
 * registry. The detected reader version then decides whether a page or destination can be passed
 * on, and the program is started. Nothing is kept between calls, so a changed file association
 * takes effect at the next document.
 */
#include "runtime/Links.h"

#include <vector>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Registry.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "platform/Window.h"
#include "runtime/PdfReaderWarning.h"
#include "runtime/Paths.h"
#include "runtime/SpecialFolders.h"

namespace qw {

AnsiString StripTrailingZeroes(std::string_view Text) {
  AnsiString S(Text);
  // Without this return a whole number would lose its own zeros: "500" would become "5".
  if (S.find('.') == AnsiString::npos) return S;
  while (!S.empty() && S.back() == '0') S.pop_back();
  // "12.000" has lost its zeros by now and drops the point to give "12", while "12.500" stopped at
  // "12.5".
  if (!S.empty() && S.back() == '.') S.pop_back();
  return S;
}

namespace {

void ValueAndUnit(Double Value, const char* UnitText, AnsiString& Text, AnsiString& Unit) {
  // The format pads to six characters on the left and only the right end is stripped, so 1.5 comes
  // out as " 1.5" with its leading blank.
  Text = StripTrailingZeroes(Format("%6.3f", {Value}));
  Unit = UnitText;
}

}  // namespace

void GetFrequencyStrings(Double F, AnsiString& Value, AnsiString& Unit) {
  // Each larger unit starts at half of itself: 499 stays "499" Hz, while 500 becomes 0.5 KHz and
  // 500000 becomes 0.5 MHz.
  if (F >= 500000) ValueAndUnit(F / 1000000, "MHz", Value, Unit);
  else if (F >= 500) ValueAndUnit(F / 1000, "KHz", Value, Unit);
  else ValueAndUnit(F, "Hz", Value, Unit);
}

void GetPeriodStrings(Double F, AnsiString& Value, AnsiString& Unit) {
  // A frequency of zero is passed through instead of being divided by, and ends as 0 uSecs.
  // Otherwise 20000 Hz gives 0.00005 and so 50 uSecs, 50 Hz gives 20 mSecs and 5 Hz gives 0.2
  // Secs.
  const Double P = F > 0 ? 1 / F : F;
  if (P < 0.0001) ValueAndUnit(P * 1000000, "uSecs", Value, Unit);
  else if (P < 0.1) ValueAndUnit(P * 1000, "mSecs", Value, Unit);
  else ValueAndUnit(P, "Secs", Value, Unit);
}

namespace {

/// The default value of a key of the machine's file associations; "" when there is none.
AnsiString ClassesDefault(std::string_view Key, bool& Opened) {
  TRegistry Reg(KEY_READ);
  Reg.SetRootKey(HKEY_CLASSES_ROOT);
  // Opened is reported apart from the text, so that a caller can tell a missing key from one whose
  // default value is absent or empty.
  Opened = Reg.OpenKeyReadOnly(Key);
  return Opened && Reg.ValueExists("") ? Reg.ReadString("") : AnsiString();
}

bool ClassesKeyExists(std::string_view Key) {
  TRegistry Reg(KEY_READ);
  Reg.SetRootKey(HKEY_CLASSES_ROOT);
  return Reg.KeyExists(Key);
}

/// Starts the program with its arguments; true when it started.
bool Launch(std::vector<AnsiString> Arguments) {
  if (Arguments.empty()) return false;
  TProcessStartInfo Info;
  Info.Arguments = std::move(Arguments);
  try {
    // The constructor does the starting, and a failure arrives as an exception that becomes the
    // false result.
    TProcess Started(Info);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

/// The reader's command split into its arguments, followed by the given ones; the desktop's
/// opener takes the file alone when no reader is registered.
bool RunReader(const AnsiString& Command, std::vector<AnsiString> Options, const AnsiString& FileName) {
  // ShellExecute reports success by a value above 32; lower values are error codes.
  if (Command.empty()) return ShellExecute("open", FileName, "", "", SW_SHOWNORMAL) > 32;
  // The command is split before the file name is added, so blanks inside the file name cannot
  // break it into several arguments.
  std::vector<AnsiString> Arguments = SplitCommandLine(Command);
  for (AnsiString& O : Options) Arguments.push_back(std::move(O));
  Arguments.push_back(FileName);
  return Launch(std::move(Arguments));
}

/// Command without the switch Switch wherever it stands as a word of its own (a blank or an end
/// on both sides), so that a path which begins like it ("/usr/...") stays whole.
AnsiString WithoutSwitch(const AnsiString& Command, std::string_view Switch) {
  AnsiString Out;
  auto Blank = [](char C) { return C == ' ' || C == '\t'; };
  for (size_t I = 0; I < Command.size();) {
    const bool Starts = I == 0 || Blank(Command[I - 1]);
    const size_t End = I + Switch.size();
    // In "app /u /usr/x" the first "/u" is followed by a blank and goes, while the second is
    // followed by "s" and stays. The comparison is case-sensitive.
    if (Starts && std::string_view(Command).substr(I).starts_with(Switch) &&
        (End == Command.size() || Blank(Command[End]))) {
      // Only the switch is skipped; the blanks around it remain and keep its neighbours apart.
      I = End;
      continue;
    }
    Out += Command[I++];
  }
  return Out;
}

}  // namespace

AnsiString GetAcrobatCommand() {
  bool Opened;
  AnsiString Command = ClassesDefault("acrobat\\Shell\\Open\\Command", Opened);
  // The fallback through the class registered for ".PDF" depends on the key being absent, not on
  // its text being empty.
  if (!Opened) {
    const AnsiString Type = ClassesDefault(".PDF", Opened);
    Command = Type.empty() ? AnsiString() : ClassesDefault(Type + "\\Shell\\Open\\Command", Opened);
  }
  // The quoted placeholder has to go first, since removing the bare %1 would leave an empty pair
  // of quotes behind.
  Command = StringReplace(Command, "\"%1\"", "", {rfReplaceAll});
  Command = StringReplace(Command, "%1", "", {rfReplaceAll});
  return WithoutSwitch(Command, "/u");
}

// The argument is not used: the version is derived from the registered PDF controls. Callers only
// compare it with 6, the first version that is given page and destination options.
Integer GetAcrobatVersion(std::string_view) {
  if (ClassesKeyExists("AcroPDF.PDF.1")) return 7;
  if (ClassesKeyExists("PDF.PdfCtrl.1")) return 4;
  // The lowest registered number wins, so with 5 and 6 both present the answer is 5.
  for (Integer N = 2; N <= 10; ++N)
    if (ClassesKeyExists("PDF.PdfCtrl." + std::to_string(N))) return N;
  // Executables carry no version resource here.
  return 4;
}

namespace {

/// The file, else the help folder's file of its name; "" when neither exists (Checked).
AnsiString PdfFileToOpen(std::string_view FileName, bool Checked) {
  if (FileExists(FileName)) return AnsiString(FileName);
  // Only the last part of the name is looked for in the help folder. The two texts are joined
  // directly, so the folder has to end in its separator.
  const AnsiString Help = SpecialFolder_VerdaneHelp() + ExtractFileName(FileName);
  return !Checked || FileExists(Help) ? Help : AnsiString();
}

}  // namespace

bool OpenPDFFile(std::string_view FileNameArg, Integer Page) {
  const AnsiString FileNameUnix = GetUnixFileName(FileNameArg);
  const std::string_view FileName = FileNameUnix;
  const AnsiString File = PdfFileToOpen(FileName, true);
  if (File.empty()) return false;
  const AnsiString Command = GetAcrobatCommand();
  if (Command.empty()) return RunReader(Command, {}, File);
  if (GetAcrobatVersion(Command) < 6) {
    // The document still opens, at its start; the warning appears only if another page was asked
    // for.
    if (Page != 1) ShowAcrobatReaderWarning();
    return RunReader(Command, {}, File);
  }
  return RunReader(Command, {"/a", "pagemode=bookmarks&page=" + std::to_string(Page)}, File);
}

bool OpenPDFFileAtNamedDest(std::string_view FileNameArg, std::string_view Destination) {
  const AnsiString FileNameUnix = GetUnixFileName(FileNameArg);
  const std::string_view FileName = FileNameUnix;
  const AnsiString Command = GetAcrobatCommand();
  // The file is not checked here, so a true result means that a program started, not that the
  // document exists.
  const AnsiString File = PdfFileToOpen(FileName, false);
  if (Command.empty()) return RunReader(Command, {}, File);
  if (GetAcrobatVersion(Command) < 6) {
    if (!Destination.empty()) ShowAcrobatReaderWarning();
    return RunReader(Command, {}, File);
  }
  AnsiString Dest(Destination);
  // Each byte other than an ASCII letter or digit becomes "_", so "Pin List-2" turns into
  // "Pin_List_2". This also keeps "&" and "=" from being read as further options.
  for (AnsiChar& C : Dest)
    if (!((C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'))) C = '_';
  return RunReader(Command, {"/A", "pagemode=bookmarks&nameddest=" + Dest}, File);
}

bool OpenPDFLink(std::string_view LinkArg) {
  const AnsiString LinkUnix = GetUnixFileName(LinkArg);
  const std::string_view Link = LinkUnix;
  // The position found in the upper-case copy is used on the original text, which relies on both
  // having the same length.
  const size_t At = UpperCase(Link).find(".PDF#");
  if (At == AnsiString::npos) return OpenPDFFile(Link, 1);
  // For "a.pdf#Bookmark=Intro" At is 1: the first five characters form the file and the text from
  // index 6 holds the name and value pair.
  const AnsiString File(Link.substr(0, At + 4));
  TStringList Items;
  Items.SetText(AnsiString(Link.substr(At + 5)));
  const AnsiString Bookmark = Items.Values("Bookmark");
  return Bookmark.empty() ? OpenPDFFile(File, 1) : OpenPDFFileAtNamedDest(File, Bookmark);
}

AnsiString GetHelpFileToUse(std::string_view FileName) {
  // A name with a separator is taken as a path and no help folder is searched.
  if (FileName.find_first_of("/\\") != std::string_view::npos) return GetUnixFileName(FileName);
  const AnsiString Local = SpecialFolder_VerdaneLocalHelp() + AnsiString(FileName);
  // Only the local file is checked; the other path is returned even if nothing exists there.
  return FileExists(Local) ? Local : SpecialFolder_VerdaneHelp() + AnsiString(FileName);
}

// Nothing is encoded here, so query values have to be encoded beforehand. An empty protocol or
// query drops its separator too.
AnsiString BuildURL(std::string_view Protocol, std::string_view Host, std::string_view Query) {
  AnsiString URL;
  if (!Protocol.empty()) URL = AnsiString(Protocol) + "://";
  URL += Host;
  if (!Query.empty()) URL += "?" + AnsiString(Query);
  return URL;
}

AnsiString URLEncode(std::string_view Text) {
  static constexpr std::string_view Reserved = " <>\"#%{}|^~[]`;?@=&+*/";
  static constexpr char Hex[] = "0123456789ABCDEF";
  AnsiString Out;
  for (const AnsiChar C : Text) {
    // As a signed character, a byte above 127 would be negative and give a wrong index into Hex.
    const auto Code = static_cast<unsigned char>(C);
    // "%" and "+" have to be coded because URLDecode gives both a special meaning. "&" is code 38,
    // hexadecimal 26, and becomes "%26".
    if (Code < 32 || Code > 126 || Reserved.find(C) != std::string_view::npos) {
      Out += '%';
      Out += Hex[Code >> 4];
      Out += Hex[Code & 15];
    } else {
      Out += C;
    }
  }
  return Out;
}

namespace {

Integer HexDigit(AnsiChar C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

}  // namespace

AnsiString URLDecode(std::string_view Text) {
  AnsiString Out;
  for (size_t I = 0; I < Text.size(); ++I) {
    const AnsiChar C = Text[I];
    if (C != '%') {
      Out += C == '+' ? ' ' : C;
      continue;
    }
    // A "%" and the two characters after it give one character, or nothing when they are not a
    // code from 1 to 255.
    const Integer High = I + 1 < Text.size() ? HexDigit(Text[I + 1]) : -1;
    const Integer Low = I + 2 < Text.size() ? HexDigit(Text[I + 2]) : -1;
    if (High >= 0 && Low >= 0 && (High | Low) != 0) Out += AnsiChar(High * 16 + Low);
    // The two characters are skipped even if they were no valid code: "%zzab" gives "ab", and
    // "a%4" gives "a".
    I += 2;
  }
  return Out;
}

void SendEmail(std::string_view Address, std::string_view Subject, std::string_view Body, TStrings* Attachments) {
  std::vector<AnsiString> Arguments{"xdg-email",         "--utf8", "--subject",
                                    AnsiString(Subject), "--body", AnsiString(Body)};
  // A null list means no attachments; otherwise each file gets an option of its own.
  if (Attachments)
    for (Integer I = 0; I < Attachments->Count(); ++I) {
      Arguments.push_back("--attach");
      Arguments.push_back(Attachments->Strings(I));
    }
  Arguments.push_back("--");
  Arguments.push_back(AnsiString(Address));
  // The result is dropped, so the caller does not learn whether the mail program started.
  Launch(std::move(Arguments));
}

}  // namespace qw

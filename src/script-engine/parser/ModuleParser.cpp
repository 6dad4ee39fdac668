/*
 * Scans Pascal source, applies compiler directives as tokens are read, and follows include files.
 * ScanBraceComment runs a "{$" directive as a trial scan through ProcessDirective, rewinds, then
 * consumes the same text as a plain comment while keeping the conditional state and any file name
 * found. FSkipBits and FCondLevel hold which conditional levels are skipped, and NextToken drops
 * tokens while the innermost one is. TDCIncludeParser adds a stack of included texts: PushInclude
 * leaves a marker among the snapshots and PopInclude uses it to return to the including text, so
 * the two lists must be changed together.
 */
#include "script-engine/parser/ModuleParser.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/Format.h"
#include "base/Exceptions.h"
#include "base/Strings.h"
#include "script-engine/parser/ParserChars.h"

namespace qw {

QW_CLASS_IMPL(TModuleParser, "dcparser")
QW_CLASS_IMPL(TDCIncludeParser, "dcparser")

namespace {

enum TDirective {
  dNone,
  dDefine,
  dElse,
  dEndif,
  dI,
  dIf,
  dIfend,
  dIfdef,
  dIfndef,
  dIfopt,
  dInclude,
  dR,
  dResource,
  dUndef
};

struct TDirectiveName {
  const char* Name;
  TDirective Directive;
};

constexpr TDirectiveName DirectiveNames[] = {
    {"DEFINE", dDefine}, {"ELSE", dElse},         {"ENDIF", dEndif},   {"I", dI},         {"IF", dIf},
    {"IFDEF", dIfdef},   {"IFEND", dIfend},       {"IFNDEF", dIfndef}, {"IFOPT", dIfopt}, {"INCLUDE", dInclude},
    {"R", dR},           {"RESOURCE", dResource}, {"UNDEF", dUndef},
};

TDirective FindDirective(std::string_view Word) {
  for (const TDirectiveName& D : DirectiveNames)
    if (SameText(Word, D.Name)) return D.Directive;
  return dNone;
}

enum { ckIf, ckIfndef, ckIfopt };

// The order FDefines is sorted by. Insertion and lookup must share it, or the binary searches miss
// names that are present.
bool LessText(std::string_view A, std::string_view B) { return CompareText(A, B) < 0; }

// The directive text from the argument's start up to "}" (or, for conditions, also "*)"),
// or to the end of the text.
std::string_view ArgumentText(const char* Arg, bool StopAtStarParen) {
  const char* E = Arg;
  while (*E && *E != '}' && !(StopAtStarParen && E[0] == '*' && E[1] == ')')) ++E;
  return std::string_view(Arg, static_cast<size_t>(E - Arg));
}

}  // namespace

// --- TModuleParser ----------------------------------------------------------------------------

struct TModuleParser::TDirectiveOutcome {
  // Null means no error. Otherwise ErrorName fills the format if it is set, and ErrorNumber does
  // if it is not.
  const char* ErrorFormat = nullptr;
  Integer ErrorNumber = 0;
  const char* ErrorName = nullptr;
  bool FileDirective = false;
  bool IsSource = false;
  AnsiString FileName;
};

TModuleParser::TModuleParser(TComponent* AOwner) : TCustomDCParser(AOwner) {
  // -1 means that no conditional is open; the outermost $IFDEF becomes level 0.
  FCondLevel = -1;
  for (const char* Symbol : {"WIN32", "VER180", "MSWINDOWS"}) Define(Symbol);
  InitPascalSyntax();
}

void TModuleParser::Define(std::string_view Name) {
  if (Name.empty()) return;
  // Inserting at the lower bound keeps the list sorted, and the SameText test keeps out a second
  // copy of a name.
  auto It = std::lower_bound(FDefines.begin(), FDefines.end(), Name,
                             [](const AnsiString& A, std::string_view B) { return LessText(A, B); });
  if (It == FDefines.end() || !SameText(*It, Name)) FDefines.insert(It, AnsiString(Name));
}

void TModuleParser::Undefine(std::string_view Name) {
  auto It = std::lower_bound(FDefines.begin(), FDefines.end(), Name,
                             [](const AnsiString& A, std::string_view B) { return LessText(A, B); });
  if (It != FDefines.end() && SameText(*It, Name)) FDefines.erase(It);
}

bool TModuleParser::IsSymbolDefined(std::string_view Name) const {
  auto It = std::lower_bound(FDefines.begin(), FDefines.end(), Name,
                             [](const AnsiString& A, std::string_view B) { return LessText(A, B); });
  return It != FDefines.end() && SameText(*It, Name);
}

// Compares the whole condition as text: three names hold whatever FDefines contains, two fixed
// expressions are worked out by calling back in here, and other text is looked up as one symbol.
bool TModuleParser::IsDefined(std::string_view Text) {
  if (SameText(Text, "MSWINDOWS") || SameText(Text, "WIN32") || SameText(Text, "ConditionalExpressions")) return true;
  if (SameText(Text, "NOT (DEFINED(LINUX) AND DEFINED(VER140))")) return !(IsDefined("LINUX") && IsDefined("VER140"));
  if (SameText(Text, "DEFINED(LINUX) AND DEFINED(VER140)")) return IsDefined("LINUX") && IsDefined("VER140");
  return IsSymbolDefined(Text);
}

// Does nothing here, so file directives are passed over like comments; TDCIncludeParser has the
// version that reads files.
void TModuleParser::IncludeFile(const AnsiString&, bool) {}

// Skipped text is still scanned token by token, because that is how the $ELSE or $ENDIF that ends
// the skipping is met. The ttEOF test stops the loop when a skipped section is never closed.
Integer TModuleParser::NextToken() {
  Integer Kind;
  do Kind = ScanToken();
  while (Kind != ttEOF && LevelSkipped(FCondLevel));
  return Kind;
}

AnsiString TModuleParser::GetTokenText() {
  if (FToken == ttString) return DecodeString(TokenView());
  return AnsiString(TokenView());
}

// Turns a Pascal literal into its characters, toggling InQuotes at each single quote. For
// 'It''s'#13 the doubled quote inside the quotes gives one quote, the last quote closes the
// string, and #13 adds character 13.
AnsiString TModuleParser::DecodeString(std::string_view Raw) {
  AnsiString R;
  R.reserve(Raw.size());
  bool InQuotes = false;
  size_t I = 0, N = Raw.size();
  while (I < N) {
    char C = Raw[I];
    if (C == '\'') {
      if (InQuotes && I + 1 < N && Raw[I + 1] == '\'') {
        R += '\'';
        I += 2;
      } else {
        InQuotes = !InQuotes;
        ++I;
      }
      continue;
    }
    if (C == '#' && !InQuotes) {
      // A "#" counts as a character code only if a digit follows, or "$" and a hex digit;
      // otherwise it is copied as it stands.
      bool Hex = I + 2 < N && Raw[I + 1] == '$' && chars::IsHex(Raw[I + 2]);
      if (Hex || (I + 1 < N && chars::IsDigit(Raw[I + 1]))) {
        unsigned Code = 0;
        I += Hex ? 2 : 1;
        for (; I < N && (Hex ? chars::IsHex(Raw[I]) : chars::IsDigit(Raw[I])); ++I) {
          unsigned char D = static_cast<unsigned char>(Raw[I]);
          unsigned Digit = D <= '9' ? D - '0' : (chars::UpCase(D) - 'A' + 10);
          // The mask keeps a long run of digits from overflowing without touching the low byte:
          // #321 gives 321, and 321 & 0xFF is 65, the letter A.
          Code = (Code * (Hex ? 16 : 10) + Digit) & 0xFFFF;  // only the low 8 bits count
        }
        R += static_cast<char>(Code & 0xFF);
        continue;
      }
    }
    R += C;
    ++I;
  }
  return R;
}

Integer TModuleParser::ScanBraceComment() {
  // Directives are "{$" in code; a brace comment continued from an earlier line is plain text.
  if (FInDirective || (FState != lsNormal && FState != lsAsm) || FPtr[0] != '{' || FPtr[1] != '$')
    return TCustomDCParser::ScanBraceComment();

  TDirectiveOutcome Out;
  Cardinal Bits;
  Integer Level;
  {
    SaveState();
    TScopeExit Restore([this] { RestoreState(); });  // back on the "{"
    // Set during the trial scan so that a brace met inside the directive is read as a comment and
    // does not start another directive.
    auto InDirective = ScopedValue(FInDirective, true);
    ProcessDirective(Out);
    // Copied out before the scope ends, since the restore puts the parser back to its state before
    // the directive. They are written back below only if no error was found.
    Bits = FSkipBits;
    Level = FCondLevel;
  }
  if (Out.ErrorFormat) {
    // Reported at the "{", the directive consumed, so that a caller may read on after it.
    AnsiString Message =
        Out.ErrorName ? ErrorText(Out.ErrorFormat, {Out.ErrorName}) : ErrorText(Out.ErrorFormat, {Out.ErrorNumber});
    AnsiString Text =
        Out.ErrorName ? Format(Out.ErrorFormat, {Out.ErrorName}) : Format(Out.ErrorFormat, {Out.ErrorNumber});
    TCustomDCParser::ScanBraceComment();
    throw EScanError(std::move(Message), std::move(Text));
  }
  FSkipBits = Bits;
  FCondLevel = Level;
  Integer Kind = TCustomDCParser::ScanBraceComment();
  // Must come after the directive is consumed: PushInclude saves the current position, and reading
  // resumes there once the included text ends.
  if (Out.FileDirective) IncludeFile(Out.FileName, Out.IsSource);
  return Kind;
}

void TModuleParser::ProcessDirective(TDirectiveOutcome& Out) {
  // Starts a fresh scan just behind the "{$", so the ordinary tokenizer can split the directive
  // into its name and argument. The caller undoes these moves.
  FSource = FLineStart = FTokenStart = FPtr = FPtr + 2;
  FState = lsNormal;
  Integer Kind = ScanToken();
  // IF and ELSE are Pascal keywords, so a directive name may arrive as either kind.
  if (Kind != ttIdentifier && Kind != ttKeyword) return;
  TDirective Directive = FindDirective(TokenView());
  if (Directive == dNone) return;
  ScanToken();
  const char* Arg = FTokenStart;
  // Taken before the switch changes any level; $DEFINE, $UNDEF and file directives have no effect
  // in skipped text.
  bool Skipped = LevelSkipped(FCondLevel);
  auto Invalid = [&](const char* Name) {
    Out.ErrorFormat = "Invalid compiler directive: \"%s\"";
    Out.ErrorName = Name;
  };
  auto Open = [&](int ConditionKind) {
    if (!OpenConditional(ArgumentText(Arg, true), ConditionKind)) {
      Out.ErrorFormat = "Only %d nested levels of compiler directives are allowed";
      Out.ErrorNumber = MaxConditionalLevels;
    }
  };
  switch (Directive) {
    case dDefine:
      if (!Skipped) Define(TokenView());
      break;
    case dUndef:
      if (!Skipped) Undefine(TokenView());
      break;
    case dElse:
      if (FCondLevel < 0) Invalid("$ELSE");
      else if (FCondLevel < 1 || !LevelSkipped(FCondLevel - 1)) SetLevelSkipped(FCondLevel, !Skipped);
      break;
    case dEndif:
    case dIfend:
      if (FCondLevel < 0) Invalid(Directive == dEndif ? "$ENDIF" : "$IFEND");
      else --FCondLevel;
      break;
    case dIf:
    case dIfdef: Open(ckIf); break;
    case dIfndef: Open(ckIfndef); break;
    case dIfopt: Open(ckIfopt); break;
    case dI:
    case dInclude:
    case dR:
    case dResource: {
      if (Skipped || *Arg == '+' || *Arg == '-') break;  // a switch such as I+ or R-
      AnsiString Text = Trim(ArgumentText(Arg, false));
      AnsiString Name;
      for (char C : Text)
        if (C != '\'') Name += C;
      // Only the first word is the file: {$R a.res a.rc} gives a.res.
      size_t Blank = Name.find_first_of(" \t");
      if (Blank != AnsiString::npos) Name.resize(Blank);
      Out.FileDirective = true;
      Out.IsSource = Directive == dI || Directive == dInclude;
      Out.FileName = std::move(Name);
      break;
    }
    case dNone: break;
  }
}

// Opens one more level, or returns false with nothing changed when the limit is reached. With FOO
// undefined, {$IFDEF FOO} at level -1 opens level 0 as skipped; an {$IFNDEF FOO} inside it opens
// level 1, also skipped, because the enclosing level decides before the condition is looked at.
bool TModuleParser::OpenConditional(std::string_view Condition, int Kind) {
  Integer Level = FCondLevel + 1;
  if (Level >= MaxConditionalLevels) return false;
  FCondLevel = Level;
  bool Skip;
  if (LevelSkipped(Level - 1)) Skip = true;
  else if (Kind == ckIfopt) Skip = false;
  else {
    bool Defined = IsDefined(UpperCase(Trim(Condition)));
    Skip = Kind == ckIf ? !Defined : Defined;
  }
  SetLevelSkipped(Level, Skip);
  return true;
}

// --- Include files ---------------------------------------------------------------------------

void TDCIncludeTokenData::RestoreHook(TCustomDCParser& Parser) {
  auto& P = static_cast<TDCIncludeParser&>(Parser);
  // Undoes buffer changes newest first, to rebuild the stack order. If inner B and then outer A
  // were popped, A is put back first and B ends up on top again.
  for (size_t I = Undo.size(); I-- > 0;) {
    if (Undo[I].Owned) P.FBuffers.push_back(std::move(Undo[I].Owned));
    else P.DropBuffer(Undo[I].Buffer);
  }
  Undo.clear();
}

TDCIncludeParser::TDCIncludeParser(TComponent* AOwner) : TModuleParser(AOwner) {}
TDCIncludeParser::~TDCIncludeParser() {
  FSnapshots.clear();  // their undo entries may own buffers
}

std::unique_ptr<TTokenData> TDCIncludeParser::NewTokenData() { return std::make_unique<TDCIncludeTokenData>(); }

void TDCIncludeParser::DropBuffer(TIncludeBuffer* Buffer) {
  for (size_t I = FBuffers.size(); I-- > 0;)
    if (FBuffers[I].get() == Buffer) {
      FBuffers.erase(FBuffers.begin() + static_cast<std::ptrdiff_t>(I));
      return;
    }
}

// The end of an included text is not the end of input: its buffer is popped and reading goes on in
// the including text. ttEOF is returned only when no buffer is left.
Integer TDCIncludeParser::NextToken() {
  for (;;) {
    Integer Kind = TModuleParser::NextToken();
    if (Kind != ttEOF || !PopInclude()) return Kind;
  }
}

void TDCIncludeParser::FileNotFound(const AnsiString& Name) { ErrorFmt("File %S not found", {Name}); }

namespace {

namespace fs = std::filesystem;

bool IsFile(const fs::path& P) {
  std::error_code Ec;
  return fs::is_regular_file(P, Ec);
}

AnsiString SamePathKey(const fs::path& P) {
  std::error_code Ec;
  fs::path C = fs::weakly_canonical(P, Ec);
  return (Ec ? P : C).lexically_normal().string();
}

}  // namespace

void TDCIncludeParser::IncludeFile(const AnsiString& Name, bool IsSource) {
  AnsiString Main = GetFileName();
  AnsiString Written = Name;
  std::replace(Written.begin(), Written.end(), '\\', '/');
  // Relative names are resolved against the main file's folder, even when the directive stands in
  // an included file.
  fs::path Candidate = fs::path(Main).parent_path() / Written;
  fs::path File = Candidate;
  // A "*" stands for the main file's own name: *.res in main.pas looks for main.res.
  if (Written.find('*') != AnsiString::npos) File = fs::path(Main).replace_extension(Candidate.extension());
  if (!IsFile(File)) {
    File.clear();
    if (!Candidate.has_extension()) {
      fs::path WithExt = Candidate;
      WithExt += IsSource ? ".pas" : ".res";
      if (IsFile(WithExt)) File = WithExt;
    }
  }
  if (File.empty()) {
    if (IsSource) FileNotFound(Name);
    return;
  }
  if (!IsSource) return;  // resources are only looked for

  // A file that includes itself, directly or through others, would never end.
  AnsiString Key = SamePathKey(File);
  bool Recursive = !Main.empty() && SamePathKey(Main) == Key;
  // FBuffers holds only the includes still open, so including one file twice in a row is allowed.
  for (const auto& B : FBuffers) Recursive = Recursive || SamePathKey(B->Path) == Key;
  if (Recursive) ErrorFmt("File %S includes itself", {Name});

  std::ifstream In(File, std::ios::binary);
  if (!In) ErrorFmt("Cannot open file \"%s\"", {File.string()});
  AnsiString Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  if (In.bad()) ErrorFmt("Cannot read file \"%s\"", {File.string()});
  PushInclude(std::move(Text), File.string());
}

void TDCIncludeParser::PushInclude(AnsiString Text, AnsiString FilePath) {
  auto Buffer = std::make_unique<TIncludeBuffer>(TIncludeBuffer{std::move(Text), std::move(FilePath)});
  auto Marker = std::make_unique<TDCIncludeTokenData>();
  // Must precede the changes below, as it records where the including text continues.
  SaveToTokenData(*Marker);
  Marker->IncludeMarker = true;
  Marker->MarkerBuffer = Buffer.get();
  Marker->Undo.push_back({Buffer.get(), nullptr});
  FSnapshots.push_back(std::move(Marker));
  FBuffers.push_back(std::move(Buffer));
  SetLineNumber(0);
  // These pointers run into the buffer's own text. Each buffer is a separate heap object, so
  // growth of FBuffers does not move it, but it must outlive any state that points into it.
  FSource = FLineStart = FTokenStart = FPtr = FBuffers.back()->Text.c_str();
  FToken = ttNone;
  FState = lsNormal;
}

bool TDCIncludeParser::PopInclude() {
  if (FBuffers.empty()) return false;
  TIncludeBuffer* Current = FBuffers.back().get();
  size_t M = FSnapshots.size();
  TDCIncludeTokenData* Marker = nullptr;
  // Searches from the top and matches by buffer, since snapshots taken while reading the included
  // text may lie above its marker. M ends as the marker's index.
  while (M-- > 0) {
    auto* D = dynamic_cast<TDCIncludeTokenData*>(FSnapshots[M].get());
    if (D && D->IncludeMarker && D->MarkerBuffer == Current) {
      Marker = D;
      break;
    }
  }
  if (!Marker) Error("Token list is empty");
  // Conditional sections opened in the included text stay open.
  Cardinal Bits = FSkipBits;
  Integer Level = FCondLevel;
  if (M + 1 == FSnapshots.size()) {
    PopState();
  } else {
    // A caller's snapshot lies above the marker: it keeps the buffer, to be put back when
    // that snapshot is restored.
    RestoreFromTokenData(*Marker);
    auto* Top = dynamic_cast<TDCIncludeTokenData*>(FSnapshots.back().get());
    std::unique_ptr<TIncludeBuffer> Popped = std::move(FBuffers.back());
    FBuffers.pop_back();
    if (Top) Top->Undo.push_back({nullptr, std::move(Popped)});
  }
  FSkipBits = Bits;
  FCondLevel = Level;
  return true;
}

}  // namespace qw

/*
 * This is a one-pass compiler from script text to an instruction list for a slot machine. Next
 * reads one token ahead, the declaration and statement methods recurse over the grammar, and
 * expression methods answer either a constant not yet emitted or a frame slot, with small rewrites
 * applied to the instructions just emitted. Jumps and calls carry label numbers until the whole
 * text is read; then the identifiers are published in sorted order, labels become instruction
 * indexes, jumps are shortened and the image is written. With a compile-only runner the same parse
 * runs without emitting code, records errors and goes on at the next routine. The outer class owns
 * the tables that outlive a compilation and saves and loads them.
 */
#include "script-engine/pascal/Compiler.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "base/Filer.h"
#include "base/ScopeExit.h"
#include "base/Streams.h"
#include "base/Strings.h"
#include "script-engine/pascal/Arith.h"
#include "script-engine/pascal/IdentList.h"
#include "script-engine/parser/ModuleParser.h"
#include "script-engine/parser/ParserChars.h"
#include "script-engine/bridge/Bridge.h"

namespace qw {

namespace {

// Token ids: reserved words are their word ids (below 1024), one-character symbols 1024 + code.
enum : Integer { tSymbol = 1024, tIdent = 1280, tString = 1281, tInteger = 1282, tReal = 1283, tEOF = 1284 };
// The char goes through unsigned char, so symbols occupy 1024 to 1279; ';' with code 59 becomes
// 1083. FTok < tSymbol therefore asks for a reserved word, and FTok >= tSymbol covers symbols,
// names, literals and the end of the text.
constexpr Integer Sym(char C) { return tSymbol + static_cast<unsigned char>(C); }

using arith::IsInt;
using arith::Wrap;

// Booleans and strings are left out, so a divisor of False is not reported as a division by zero
// while compiling, and adding True does not become an increment.
bool IsNumber(const Variant& V) {
  switch (V.Type()) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: return true;
    default: return false;
  }
}

bool IsZero(const Variant& V) { return IsNumber(V) && V.AsDouble() == 0; }

/// A constant whose arithmetic answers a real: Single, Double or Currency.
bool IsReal(const Variant& V) { return V.Type() == varSingle || V.Type() == varDouble || V.Type() == varCurrency; }

// An integer literal is an Integer where it fits, else an Int64.
Variant IntegerConstant(Int64 V) { return V >= INT32_MIN && V <= INT32_MAX ? Variant(Integer(V)) : Variant(V); }

struct TMathName {
  const char* Name;
  Integer Op;
};
constexpr TMathName MathNames[] = {{"COS", ocCos},   {"SIN", ocSin}, {"EXP", ocExp},      {"SQR", ocSqr},
                                   {"SQRT", ocSqrt}, {"LN", ocLn},   {"ARCTAN", ocArcTan}};

// The compare-and-skip opcode that skips when the comparison holds.
Integer SkipOpcode(Integer Compare) {
  // The default answers ocSkipLess for ocLess but also for an opcode that is no comparison, so
  // callers first check that the base opcode lies between ocGreaterEqual and ocLess.
  switch (Compare) {
    case ocGreaterEqual: return ocSkipGreaterEqual;
    case ocEqual: return ocSkipEqual;
    case ocLessEqual: return ocSkipLessEqual;
    case ocNotEqual: return ocSkipNotEqual;
    case ocGreater: return ocSkipGreater;
    default: return ocSkipLess;
  }
}

// `forward` is not in this list: SkipDirectives has to leave it for Routine, which then knows that
// no body follows.
bool IsDirective(Integer Tok) {
  switch (Tok) {
    case kwAbstract:
    case kwCdecl:
    case kwDynamic:
    case kwMessage:
    case kwOverload:
    case kwOverride:
    case kwPascal:
    case kwRegister:
    case kwReintroduce:
    case kwSafecall:
    case kwStdcall:
    case kwVirtual: return true;
    default: return false;
  }
}

void AppendFolded(std::string& Key, std::string_view Text) {
  for (char Ch : Text) Key += static_cast<char>(chars::UpCase(static_cast<unsigned char>(Ch)));
}

// "A.B." is cut to "A.", "A." to nothing: the length of the enclosing scope.
size_t EnclosingScope(std::string_view Scope, size_t Len) {
  // The search starts at Len - 2 to step over the scope's own closing dot. For "A.B." with length
  // 4 it finds the dot at index 1 and answers 2; for "A." it finds none and answers 0, the global
  // scope.
  if (Len < 2) return 0;
  size_t Dot = Scope.rfind('.', Len - 2);
  return Dot == std::string_view::npos ? 0 : Dot + 1;
}

struct TTextHash {
  using is_transparent = void;
  // Together with the transparent comparison this lets AddName look a name up by its string_view
  // without building a string first.
  size_t operator()(std::string_view S) const { return std::hash<std::string_view>{}(S); }
};

template <class T>
using TTextMap = std::unordered_map<std::string, T, TTextHash, std::equal_to<>>;

// Identifiers by full name, letter case ignored: open addressing over the items themselves, so a
// lookup copies nothing and the index owns nothing but its array.
class TIdentIndex {
public:
  /// Of a name already folded to capitals.
  static uint32_t Hash(std::string_view Folded) {
    // Case matters to this hash, so the text has to be folded before it comes here, or two
    // spellings of one name would land in different slots. The unsigned multiplication wraps by
    // design.
    uint32_t H = 2166136261u;
    for (unsigned char Ch : Folded) H = (H ^ Ch) * 16777619u;
    return H;
  }
  // Linear probing ends at the first empty slot. Add keeps at least half of the slots empty, so
  // there is one to stop at, and nothing is removed from the index, so an empty slot proves the
  // name absent. The stored hash is compared first to save most text comparisons.
  TIdentListItem* Find(std::string_view Folded, uint32_t H) const {
    if (FSlots.empty()) return nullptr;
    const size_t Mask = FSlots.size() - 1;
    for (size_t I = H & Mask;; I = (I + 1) & Mask) {
      const TSlot& S = FSlots[I];
      if (!S.Item) return nullptr;
      if (S.Hash == H && chars::SameWord(S.Item->Name, Folded)) return S.Item;
    }
  }
  // Does not look for an equal name; callers that must refuse a redeclaration ask FindExact first.
  // The item's Name must stay as it is while indexed, because lookups compare against it.
  void Add(TIdentListItem* Item, uint32_t H) {
    // The array grows as soon as it would be more than half full: with 256 slots the 129th item
    // doubles it to 512.
    if ((FCount + 1) * 2 > FSlots.size()) Grow();
    Place({H, Item});
    ++FCount;
  }

private:
  struct TSlot {
    uint32_t Hash = 0;
    TIdentListItem* Item = nullptr;
  };
  void Place(TSlot Slot) {
    const size_t Mask = FSlots.size() - 1;
    size_t I = Slot.Hash & Mask;
    while (FSlots[I].Item) I = (I + 1) & Mask;
    FSlots[I] = Slot;
  }
  void Grow() {
    std::vector<TSlot> Old = std::move(FSlots);
    // The sizes 256, 512 and so on are powers of two, which Hash & Mask relies on. Items are
    // placed again by their stored hashes, so no name is folded a second time.
    FSlots.assign(Old.empty() ? 256 : Old.size() * 2, TSlot{});
    for (const TSlot& S : Old)
      if (S.Item) Place(S);
  }
  std::vector<TSlot> FSlots;
  size_t FCount = 0;
};

}  // namespace

// --- One compilation --------------------------------------------------------------------------

class THalCompiler::TCompilation {
public:
  explicit TCompilation(THalCompiler& Owner);
  void Run();

private:
  /// An expression's result: a constant not emitted yet, or a frame slot.
  struct TExpr {
    // While Slot is negative the result is Value and no code exists for it. That lets Combine fold
    // constants or use them as an instruction's constant source; SlotOf loads the constant once a
    // slot is really needed.
    Variant Value;
    Integer Slot = -1;
    bool IsConst() const { return Slot < 0; }
  };
  struct TFixup {
    // Index of the instruction whose A field, or B field with FieldB, holds a label number until
    // Resolve replaces it by the label's instruction index.
    Integer At;
    bool FieldB;
    TIdentListItem* Routine;  // a call: the routine whose label the field holds
  };
  struct TPosition {
    Integer Column, Line;
  };

  // --- Tokens ---
  void Next();
  void ReadToken(Integer Kind);
  void CheckSuffix();
  TPosition Here() const { return {FTokCol, FTokLine}; }
  // Once set, ErrorAt keeps the position it is given, because the scanner then stands at the end
  // of the text and no longer says anything about the error.
  bool FAfterText = false;
  bool IsSym(char C) const { return FTok == Sym(C); }
  void Expect(Integer Tok, std::string_view What);
  AnsiString TakeIdent(std::string_view What);

  // --- Errors ---
  [[noreturn]] void ErrorAt(std::string_view Message, TPosition At);
  [[noreturn]] void Error(std::string_view Message) { ErrorAt(Message, Here()); }
  [[noreturn]] void Expected(std::string_view What) { Error(AnsiString(What) + " expected"); }
  [[noreturn]] void ExpectedFound(std::string_view What) {
    Error(AnsiString(What) + " expected but " + FText + " found");
  }
  [[noreturn]] void ExpectedOr(std::string_view A, std::string_view B) {
    Error(AnsiString(A) + " or  " + AnsiString(B) + " expected");
  }

  // --- Code ---
  Integer CodeSize() const { return static_cast<Integer>(C.FCode.size()); }
  TProgItem& Code(Integer At) { return C.FCode[static_cast<size_t>(At)]; }
  Integer Emit(Integer Op, Integer A = 0, Integer B = 0);
  void BeginData() { FDataPos = 0; }
  void EmitData(Integer Word);
  // Without code there is no constant table to fill, so the number is a dummy 0. The same holds
  // for the label numbers below.
  Integer AddConst(const Variant& V) { return FNoCode ? 0 : C.FConsts->AddConst(V); }
  Integer AddName(std::string_view Name);
  Integer NewLabel() { return FNoCode ? 0 : C.FLabels->NewLabel(); }
  Integer NewRoutineLabel() { return FNoCode ? 0 : C.FLabels->NewUnreferencedLabel(); }
  void Define(Integer Label) {
    // Code may now be reached from elsewhere with the condition's slot already set, so JumpUnless
    // must not turn the comparison before this point into a skip, which leaves no value in the
    // slot.
    FRelationEnd = -1;
    if (!FNoCode) C.FLabels->DefineLabel(Label, CodeSize());
  }
  /// Whether the code from At on only computes values: no call, jump or write out of it.
  bool CallsNothing(Integer At);
  /// Drops the instruction at At, which nothing jumps to or past.
  void DropInstruction(Integer At) {
    // Erasing moves the instructions behind it down by one, and the indexes in FFixups and FJumps
    // are not adjusted. Callers therefore make sure through CallsNothing that the code behind
    // holds no jump or call.
    C.FCode.erase(C.FCode.begin() + At);
    FRelationEnd = -1;
  }
  void EmitJump(Integer Op, Integer Label, bool Thread = true);
  void EmitCondJump(Integer Op, Integer Cond, Integer Label);
  void Truncate(Integer At, Integer Slots);
  Integer NewTemp() { return FSlot++; }
  /// Lets the temporaries from Slots on serve again while their code stays.
  void ReuseTemps(Integer Slots) {
    FSlotHigh = std::max(FSlotHigh, FSlot);
    FSlot = Slots;
  }
  /// The frame's slots: every slot used so far, also those that serve again.
  Integer FrameSlots() const { return std::max(FSlot, FSlotHigh); }
  void GiveBack(Integer Slot) {
    // Slots are handed out like a stack, so only the topmost one can be returned; for a lower one
    // this does nothing and the slot stays taken.
    if (Slot == FSlot - 1) --FSlot;
  }
  /// A new temporary loaded with V. A whole real within Integer's range is loaded as that Integer,
  /// except as an operator's operand (Operand): there it stays real, as a constant right operand
  /// does, so that 2.0 * I and I * 2.0 both answer a real.
  Integer Materialize(const Variant& V, bool Operand = false);
  Integer SlotOf(TExpr& E) {
    // The constant is loaded at the point of this call, and E then names the slot, so asking twice
    // emits one load.
    if (E.IsConst()) E.Slot = Materialize(E.Value);
    return E.Slot;
  }
  void PushBlock() { FLineStack.push_back(FTokLine); }
  void PopBlock();

  // --- Symbols ---
  TIdentListItem* AddIdent(std::string_view FullName, Integer Value, TPosition At);
  TIdentListItem* FindExact(std::string_view FullName);
  TIdentListItem* FindIdent(std::string_view Name, TPosition At);
  bool FindDeclConst(std::string_view Name, Variant& Value);
  bool IsClassScope(std::string_view FoldedScope) const;
  void SetScope(AnsiString Scope);
  TIdentListItem* FindVariable(TPosition& At);

  // --- Declarations ---
  void Declarations(bool Outermost);
  /// Whether the `end` just read is the last word of the text (a "." or nothing but a ";" follows).
  bool EndsTheText();
  void Declaration();
  void Record(const Exception& E);
  void SafeNext();
  void ConstSection();
  void VarSection();
  void VarGroup();
  AnsiString ReadTypeText();
  void LabelSection();
  void TypeSection();
  void ClassBody(const AnsiString& Name);
  TIdentListItem* Heading(bool IsFunction);
  void Parameters(TIdentListItem* Routine, const AnsiString& Scope, bool Reused);
  void Routine();
  void Body(TIdentListItem* Routine);
  void EmitArrays(size_t From);
  Variant ConstantExpression();
  void SkipDirectives();

  // --- Statements ---
  void Sequence(Integer Closer1 = -1, Integer Closer2 = -1);
  bool Statement();
  bool NameStatement();
  bool VariableStatement(TIdentListItem* Var);
  void AssignTo(Integer Target);
  bool IsAssignment();
  void SkipAssignment();
  void IfStatement();
  void WhileStatement();
  void RepeatStatement();
  void ForStatement();
  void CaseStatement();
  void WithStatement();
  void TryStatement();
  void IncDec(bool Inc);
  void OutStatement();

  // --- Expressions ---
  TExpr Expression();
  Integer CompileExpression() {
    TExpr E = Expression();
    return SlotOf(E);
  }
  TExpr Relation();
  TExpr Additive();
  TExpr Term();
  TExpr Primary();
  /// HandlerValue: the expression assigned to a property starts here, where a procedure's name
  /// stands for the procedure (an event handler).
  TExpr IdentPrimary(bool HandlerValue);
  TExpr Combine(TExpr L, Integer Op, TExpr R, Integer RightStart, TPosition At);
  TExpr ShortCircuit(TExpr L, bool IsAnd, TExpr (TCompilation::*Right)(), TPosition At);
  TExpr Between(TExpr L, TPosition At);
  Integer Postfix(Integer Slot, bool AllowAssign);
  Integer IndexRead(Integer From, const std::vector<Integer>& Indices);
  Integer IndexedVariable(Integer Var);
  void JumpUnless(Integer False);
  void IndexList(std::vector<Integer>& Indices);
  Integer LateBound(AnsiString Name, bool Member, bool AllowAssign, TPosition At);
  Integer CallRoutine(TIdentListItem* Routine);
  Integer NativeCall(const AnsiString& Name, TNativeShape Shape);
  Integer RoutineValue(const AnsiString& Name);
  TExpr ArrayConstructor();

  /// Hands the new identifiers to the table and sorts the block lines: once the text is read,
  /// and when an error ends the compilation.
  void Publish();
  void Resolve();
  void ThreadJumps();
  void Finish();

  THalCompiler& C;
  TCompilerSite* FRunner;
  // Compile-only mode: the parse, the scopes and the identifiers work as usual, but Emit answers
  // -1 and the code list does not grow. Code that patches an instruction has to check for that -1
  // or compare CodeSize first.
  bool FNoCode;
  bool FComponent;
  std::unique_ptr<TDCIncludeParser> FParser;
  std::array<bool, 256> FIdentSymbol{};

  // The current token and the end of the one before it (where instructions are positioned).
  Integer FTok = tEOF;
  Int64 FInt = 0;
  double FReal = 0;
  std::string FText;
  Integer FTokLine = 0, FTokCol = 0, FTokEnd = 0;
  // End position of the token before the current one. Emit stamps it on instructions, since the
  // parser has already read one token past the construct it is emitting.
  Integer FPrevLine = 0, FPrevCol = 0;
  Integer FTokenCount = 0;

  AnsiString FScope;
  std::string FScopeFolded;
  // Scratch buffer for lookups, kept to avoid an allocation per name. AddIdent, FindExact,
  // FindIdent and FindDeclConst overwrite it, so a view into it must not be passed to them.
  std::string FKey;
  // Next free slot. At the global level it counts the declared globals, so the main block's
  // temporaries start behind them; Body sets it to 0 for a routine and restores it afterwards.
  Integer FSlot = 0;
  /// The slot count before temporaries whose code stays were let serve again (ReuseTemps).
  Integer FSlotHigh = 0;
  /// The code size right after the last comparison of a relation; -1 once a label is defined or
  /// code is dropped since. A condition ending there may turn its comparison into a skip.
  Integer FRelationEnd = -1;
  bool FGlobal = true;
  // Set while case labels are read: the ':' after a label must not be taken for the start of an
  // assignment.
  bool FConstRequired = false;
  // A one-shot flag: LateBound sets it just before a property's value, and the first Primary takes
  // and clears it, so it does not reach operands further inside the expression.
  bool FHandlerValue = false;
  Integer FDataPos = 0;
  // Label numbers of the innermost loop, -1 outside of one. Each loop saves and restores them
  // around its body.
  Integer FBreak = -1, FContinue = -1;

  TIdentIndex FIdentIndex;
  /// The identifiers made by this compilation, handed to the table (sorted) by Publish.
  std::vector<std::unique_ptr<TIdentListItem>> FNewIdents;
  TTextMap<Integer> FNameIndex;
  std::vector<std::string> FClassScopes;
  std::vector<TFixup> FFixups;
  // Instruction indexes of the jumps ThreadJumps may shorten.
  std::vector<Integer> FJumps;
  // Routine names with the index of their ocEnter, whose B field receives the identifier's number
  // once the table is in its final order.
  std::vector<std::pair<AnsiString, Integer>> FBodies;
  // Arrays declared but not created yet. A routine emits those from its own starting index on and
  // cuts the list back, so what is left at the end are the global ones, created in the
  // initialization block.
  std::vector<TIdentListItem*> FPendingArrays;
  std::vector<Integer> FLineStack;
  std::vector<std::pair<Integer, TPosition>> FGotos;
  TScriptError FLastError;
  // Tells Record that FLastError describes the exception in flight; without it the position of the
  // current token is used.
  bool FHaveError = false;
  Integer FDepth = 0;

  /// Bounds the recursion of nested expressions, statements and routines, so that no script can
  /// exhaust the stack.
  struct TNesting {
    TCompilation& C;
    explicit TNesting(TCompilation& Owner) : C(Owner) {
      // The count is taken back before the error because a constructor that throws gets no
      // destructor call. Without this the depth would stay one too high after an error is recorded
      // and compiling goes on.
      if (++C.FDepth > MaxNesting) {
        --C.FDepth;
        C.Error("Nesting too deep");
      }
    }
    ~TNesting() { --C.FDepth; }
  };
  static constexpr Integer MaxNesting = 1000;
};

THalCompiler::TCompilation::TCompilation(THalCompiler& Owner)
    : C(Owner),
      FRunner(Owner.FRunner),
      FNoCode(FRunner && FRunner->CompileOnly()),
      FComponent(FRunner && FRunner->HasScriptComponent()) {
  FParser = std::make_unique<TDCIncludeParser>();
  FParser->FileName = C.FFileName;
  FParser->Define("RODADADO");
  FParser->SetSource(C.FSource.c_str());
  // The runner may declare further characters to be names. The table is filled once, for codes 33
  // to 255, and ReadToken asks it for each one-character symbol.
  if (FRunner)
    for (unsigned Ch = 33; Ch < 256; ++Ch) FIdentSymbol[Ch] = FRunner->IsIdentifierSymbol(static_cast<char>(Ch));
}

// --- Tokens -----------------------------------------------------------------------------------

void THalCompiler::TCompilation::Next() {
  // Saved before the scan, so that after Next the previous position describes the token just
  // consumed.
  FPrevLine = FTokLine;
  FPrevCol = FTokEnd;
  ++FTokenCount;
  Integer Kind;
  try {
    Kind = FParser->NextNonCommentToken();
  } catch (const EAbort&) {
    throw;
  } catch (const Exception& E) {
    // Reported at the compiler's position like every other error (an include file's too).
    FTokLine = FParser->CurrentLine();
    FTokCol = FParser->GetTokenColumn();
    FTokEnd = FParser->GetSourceColumn();
    const auto* Parser = dynamic_cast<const EScanError*>(&E);
    Error(Parser ? Parser->Text : E.Message);
  }
  ReadToken(Kind);
}

void THalCompiler::TCompilation::ReadToken(Integer Kind) {
  FTokLine = FParser->CurrentLine();
  FTokCol = FParser->GetTokenColumn();
  FTokEnd = FParser->GetSourceColumn();
  std::string_view View = FParser->TokenView();
  switch (Kind) {
    // The lexer is set back to normal before the error is raised. Recovery keeps calling Next, and
    // with the comment state left in place the same error would come again at each attempt.
    case ttEOF:
      // The text ended inside a { or (* comment, as it may end inside a string.
      if (FParser->LexerState() == lsBraceComment || FParser->LexerState() == lsBlockComment) {
        FParser->SetLexerState(lsNormal);  // reported once: reading on finds the end of the text
        Error("Unterminated comment");
      }
      FTok = tEOF;
      FText.clear();
      return;
    case ttIdentifier:
      FTok = tIdent;
      FText.assign(View);
      return;
    case ttKeyword: {
      Integer Id = FParser->WordId();
      FText.assign(View);
      // Some reserved words may also serve as names; they become tIdent here, so the rest of the
      // compiler sees an ordinary identifier.
      FTok = IsNameKeyword(Id) ? tIdent : Id;
      return;
    }
    case ttString:
      FTok = tString;
      FText = TModuleParser::DecodeString(View);
      if (FParser->Unterminated()) Error("Unterminated string");
      return;
    case ttInteger: {
      FTok = tInteger;
      FText.assign(View);
      bool Hex = !View.empty() && View[0] == '$';
      std::string_view Digits = Hex ? View.substr(1) : View;
      uint64_t Value = 0;
      auto [End, Ec] = std::from_chars(Digits.data(), Digits.data() + Digits.size(), Value, Hex ? 16 : 10);
      // Decimal numbers up to the Int64 range; up to eight hex digits are the 32 bits of an
      // Integer ($FFFFFFFF is -1), more are the 64 bits of an Int64.
      if (Digits.empty() || Ec != std::errc() || End != Digits.data() + Digits.size() ||
          (!Hex && Value > uint64_t(INT64_MAX)))
        Error("Invalid constant");
      // The split goes by value, not by the number of digits: $80000000 wraps to -2147483648,
      // while $100000000 stays an Int64 of 4294967296.
      FInt = Hex && Value <= 0xFFFFFFFFull ? Int64(Wrap(Int64(Value))) : Int64(Value);
      CheckSuffix();
      return;
    }
    case ttFloat: {
      FTok = tReal;
      FText.assign(View);
      FReal = 0;
      auto [End, Ec] = std::from_chars(View.data(), View.data() + View.size(), FReal);
      if (Ec != std::errc() || End != View.data() + View.size()) Error("Invalid constant");
      CheckSuffix();
      return;
    }
    default: {
      FText.assign(View);
      char Ch = View.empty() ? '\0' : View[0];
      FTok = FIdentSymbol[static_cast<unsigned char>(Ch)] ? tIdent : Sym(Ch);
      return;
    }
  }
}

// A unit suffix written after a number: the script component may take the next token as one.
void THalCompiler::TCompilation::CheckSuffix() {
  // Called after FTok and the number are set. The next token is only peeked at, and it is consumed
  // once the runner accepts it as a suffix. A value that comes back unchanged keeps the integer
  // token; a changed one becomes a real.
  if (!FComponent) return;
  AnsiString Suffix = FParser->PeekNonCommentTokenString();
  Variant Before = FTok == tInteger ? IntegerConstant(FInt) : Variant(FReal);
  Variant Value = Before;
  if (!FRunner->CheckConstantSuffix(Suffix, Value)) return;
  FParser->NextNonCommentToken();
  FTokEnd = FParser->GetSourceColumn();
  if (Value.Type() != Before.Type() || !VarCompareOp(Value, Before, opCmpEQ)) {
    FTok = tReal;
    FReal = Value.AsDouble();
  }
}

void THalCompiler::TCompilation::Expect(Integer Tok, std::string_view What) {
  if (FTok != Tok) Expected(What);
  Next();
}

AnsiString THalCompiler::TCompilation::TakeIdent(std::string_view What) {
  if (FTok != tIdent) Expected(What);
  AnsiString Name = FText;
  Next();
  return Name;
}

// --- Errors -----------------------------------------------------------------------------------

void THalCompiler::TCompilation::ErrorAt(std::string_view Message, TPosition At) {
  // A compilation that makes code reports where the scan stands, after the token just read; code
  // insight's keeps the position of the token the error is about.
  if (!FNoCode && !FAfterText) At = {FTokEnd, FTokLine};
  FLastError.Column = At.Column;
  FLastError.Line = At.Line;
  FLastError.Length = At.Line == FTokLine && At.Column <= FTokEnd ? FTokEnd - At.Column : 0;
  FLastError.Message = AnsiString(Message);
  FHaveError = true;
  RaiseCompileError(nullptr, FRunner, Message, At.Column, At.Line);
}

// --- Code -------------------------------------------------------------------------------------

Integer THalCompiler::TCompilation::Emit(Integer Op, Integer A, Integer B) {
  // Answers -1 when no code is made. Callers that patch the instruction later test for this before
  // they use the index.
  if (FNoCode) return -1;
  C.FCode.push_back({A, B, Op, FPrevLine, FPrevCol});
  return CodeSize() - 1;
}

void THalCompiler::TCompilation::EmitData(Integer Word) {
  if (FNoCode) return;
  // Extra operand words are packed three to an instruction, in the order Op, A, B. Four words fill
  // one instruction and the Op field of a second. The words must follow their instruction
  // directly, and BeginData has to reset the position before the first one, or the words would go
  // into fields of the wrong instruction.
  if (FDataPos == 0) Emit(Word);
  else if (FDataPos == 1) C.FCode.back().A = Word;
  else C.FCode.back().B = Word;
  FDataPos = (FDataPos + 1) % 3;
}

Integer THalCompiler::TCompilation::AddName(std::string_view Name) {
  // A name is stored once and shared by its users. The lookup respects letter case, so two
  // spellings of a name get two entries.
  auto It = FNameIndex.find(Name);
  if (It != FNameIndex.end()) return It->second;
  Integer Number = static_cast<Integer>(C.FNames.size());
  C.FNames.emplace_back(Name);
  FNameIndex.emplace(std::string(Name), Number);
  return Number;
}

void THalCompiler::TCompilation::EmitJump(Integer Op, Integer Label, bool Thread) {
  // The A field holds the label number for now. With Thread false the jump is kept out of FJumps
  // and keeps both its opcode and its direct target.
  Integer At = Emit(Op, Label);
  if (At < 0) return;
  FFixups.push_back({At, false, nullptr});
  if (Thread) FJumps.push_back(At);
}

void THalCompiler::TCompilation::EmitCondJump(Integer Op, Integer Cond, Integer Label) {
  // The condition occupies A, so the label goes to B. These jumps are not entered in FJumps, since
  // ThreadJumps reads its targets from A.
  Integer At = Emit(Op, Cond, Label);
  if (At >= 0) FFixups.push_back({At, true, nullptr});
}

// Drops the code from At on, with its fix-ups, and gives back the temporaries from Slots on.
void THalCompiler::TCompilation::Truncate(Integer At, Integer Slots) {
  FSlot = Slots;
  FRelationEnd = -1;
  if (FNoCode) return;
  C.FCode.resize(static_cast<size_t>(At));
  // Records of the dropped instructions must go too, or Resolve and ThreadJumps would later patch
  // whatever code is emitted at the same indexes.
  std::erase_if(FFixups, [At](const TFixup& F) { return F.At >= At; });
  std::erase_if(FJumps, [At](Integer J) { return J >= At; });
}

Integer THalCompiler::TCompilation::Materialize(const Variant& V, bool Operand) {
  Integer T = NewTemp();
  switch (V.Type()) {
    case varSmallint:
    case varInteger: Emit(ocLoadInteger, T, V.AsInteger()); return T;
    case varSingle:
    case varDouble: {
      const double D = V.AsDouble();
      // A real that stays real goes on to the constant table: one used as an operand, one with a
      // fraction such as 2.5, and one beyond 2147483647 in size. So assigning 3.0 loads the
      // Integer 3. NaN also ends here, because it differs from itself.
      if (Operand || D != std::trunc(D) || std::fabs(D) > 2147483647.0) break;
      Emit(ocLoadInteger, T, static_cast<Integer>(D));
      return T;
    }
    case varBoolean: Emit(ocLoadBoolean, T, V.AsBoolean() ? 1 : 0); return T;
    default: break;
  }
  Emit(ocLoadConst, T, AddConst(V));
  return T;
}

void THalCompiler::TCompilation::PopBlock() {
  Integer Start = FLineStack.back();
  FLineStack.pop_back();
  if (FPrevLine > Start + 1) {
    C.FBlockStarts.push_back(Start);
    C.FBlockEnds.push_back(FPrevLine);
  }
}

// --- Symbols ----------------------------------------------------------------------------------

TIdentListItem* THalCompiler::TCompilation::AddIdent(std::string_view FullName, Integer Value, TPosition At) {
  auto Item = std::make_unique<TIdentListItem>();
  Item->Name = AnsiString(FullName);
  Item->Value = Value;
  Item->DeclLine = At.Line;
  Item->DeclColumn = At.Column;
  // The item keeps the name as written, while the index files it under the folded one. The
  // unique_ptr stays in FNewIdents until Publish, so an error in between leaks nothing, and the
  // pointer answered remains valid when that vector grows.
  FKey.clear();
  AppendFolded(FKey, FullName);
  FIdentIndex.Add(Item.get(), TIdentIndex::Hash(FKey));
  FNewIdents.push_back(std::move(Item));
  return FNewIdents.back().get();
}

TIdentListItem* THalCompiler::TCompilation::FindExact(std::string_view FullName) {
  FKey.clear();
  AppendFolded(FKey, FullName);
  return FIdentIndex.Find(FKey, TIdentIndex::Hash(FKey));
}

// Along the scope chain: the current scope, then each enclosing one down to the globals. A
// variable of an enclosing routine is out of reach; the fields of a class are not.
TIdentListItem* THalCompiler::TCompilation::FindIdent(std::string_view Name, TPosition At) {
  size_t Len = FScopeFolded.size();
  for (;;) {
    // Inside "OUTER.INNER." the name X is tried as OUTER.INNER.X, then OUTER.X, then X. The first
    // hit decides: a variable of OUTER raises the error below even when a global of the same name
    // exists.
    FKey.assign(FScopeFolded, 0, Len);
    AppendFolded(FKey, Name);
    if (TIdentListItem* Item = FIdentIndex.Find(FKey, TIdentIndex::Hash(FKey))) {
      if (Len && Len != FScopeFolded.size() && Item->Kind == ikVariable &&
          !IsClassScope(std::string_view(FScopeFolded).substr(0, Len)))
        ErrorAt("Can't access top level variable", At);
      return Item;
    }
    if (Len == 0) return nullptr;
    Len = EnclosingScope(FScopeFolded, Len);
  }
}

bool THalCompiler::TCompilation::FindDeclConst(std::string_view Name, Variant& Value) {
  // The same walk outward as FindIdent, over the declared constants. Constants have no access
  // rule, because their value goes into the code and no frame slot is involved.
  size_t Len = FScope.size();
  for (;;) {
    FKey.assign(FScope, 0, Len);
    FKey.append(Name);
    Integer Index;
    if (C.FDeclConsts->Find(FKey, Index)) {
      Value = static_cast<TVariantHolder*>(C.FDeclConsts->Objects(Index))->Value;
      return true;
    }
    if (Len == 0) return false;
    Len = EnclosingScope(FScope, Len);
  }
}

bool THalCompiler::TCompilation::IsClassScope(std::string_view FoldedScope) const {
  return std::find(FClassScopes.begin(), FClassScopes.end(), FoldedScope) != FClassScopes.end();
}

void THalCompiler::TCompilation::SetScope(AnsiString Scope) {
  FScope = std::move(Scope);
  FScopeFolded.clear();
  AppendFolded(FScopeFolded, FScope);
}

// A variable named by the current token (for, Inc, Dec, var arguments); the token is consumed.
TIdentListItem* THalCompiler::TCompilation::FindVariable(TPosition& At) {
  if (FTok != tIdent) Expected("Variable name");
  At = Here();
  TIdentListItem* Var = FindIdent(FText, At);
  // The name is checked before Next, so an undeclared variable is reported while it is still the
  // current token.
  if (!Var || Var->Kind != ikVariable) Error("Variable <" + FText + "> not defined");
  Next();
  return Var;
}

// --- Program ----------------------------------------------------------------------------------

void THalCompiler::TCompilation::Run() {
  // Runs however this method is left, so the identifiers found before an error still reach the
  // table. After a successful Resolve, which has already published them, the second call finds
  // nothing new to hand over.
  TScopeExit Publishing([this] { Publish(); });
  Integer Over = NewLabel();
  // The first instruction jumps over the routines, whose code is emitted while the declarations
  // are read, to the main block behind them.
  EmitJump(ocLeaveJump, Over);
  Next();
  if (FTok == kwProgram || FTok == kwUnit) {
    Next();
    TakeIdent("Program name");
    Expect(Sym(';'), ";");
  }
  // The main block is entered in the table as a procedure with an empty name, so its body lines
  // are kept like those of a routine.
  TIdentListItem* Main = AddIdent("", NewRoutineLabel(), Here());
  Main->Kind = ikProcedure;
  Declarations(true);
  Define(Over);
  Define(Main->Value);
  // The frame size is known only after the block is compiled, so A is patched below. B is -1 here,
  // where a routine's ocEnter gets the index of its identifier.
  Integer Enter = Emit(ocEnter, 0, -1);
  FSlotHigh = FSlot;
  Main->BodyBeginLine = FTokLine;
  Main->BodyBeginColumn = FTokCol;
  try {
    if (FTok != tEOF && FTok != kwEnd) {
      Expect(kwBegin, "begin");
      Sequence();
      Expect(kwEnd, "End");
    }
  } catch (const Exception& E) {
    if (FNoCode) Record(E);
    throw;
  }
  Main->BodyEndLine = FPrevLine;
  Main->BodyEndColumn = FPrevCol;
  // The test is stricter than the one in Body because the main frame is made one slot larger than
  // the slots in use.
  if (FrameSlots() >= MaxFrameSlots) Error("Too many local variables in the main block");
  if (Enter >= 0) Code(Enter).A = FrameSlots() + 1;
  C.FSlotCounter = FrameSlots();
  if (FNoCode) {
    Finish();
    return;
  }
  Emit(ocHalt);
  // The initialization block stands behind the main block's ocHalt, so running the program does
  // not fall into it; its start is stored in the image. It creates the global arrays.
  C.FInitBlock = CodeSize();
  Emit(ocEnter, 0, 0);
  EmitArrays(0);
  Emit(ocHalt);
  // The whole text is read: errors from here on name the position of what they are about.
  FAfterText = true;
  // Resolve must come before ThreadJumps, which follows instruction indexes and not label numbers.
  // Labels a goto uses but the text does not set are left over by Resolve and reported here, at
  // the place of the goto.
  Resolve();
  ThreadJumps();
  for (const auto& [Label, At] : FGotos)
    if (!C.FLabels->Labels(Label)->Defined) ErrorAt("Label declared and referenced, but not set", At);
  Finish();
}

void THalCompiler::TCompilation::Record(const Exception& E) {
  TScriptError Err = FHaveError ? FLastError : TScriptError{FTokCol, FTokLine, FTokEnd - FTokCol, E.Message};
  FHaveError = false;
  C.FErrors.push_back(std::move(Err));
}

void THalCompiler::TCompilation::SafeNext() {
  try {
    // Used while skipping after an error: a scan error on the way belongs to the skipped text, so
    // it is swallowed and its saved details are dropped.
    Next();
  } catch (const Exception&) {
    FHaveError = false;
  }
}

void THalCompiler::TCompilation::Finish() {
  if (FNoCode) return;
  TProgramImage& Image = C.FImage;
  Image = TProgramImage{};
  for (Integer I = 0; I < C.FConsts->Count(); ++I) Image.Constants.push_back(C.FConsts->Value(I));
  Image.Names = C.FNames;
  Image.Code = C.FCode;
  Image.GlobalCount = C.FGlobalCount;
  Image.InitBlock = C.FInitBlock;
  // Bytes is made from the other fields, so it has to be filled last. The output stream is
  // optional.
  Image.Bytes = WriteProgramImage(Image);
  if (C.FOutput) C.FOutput->WriteBuffer(Image.Bytes.data(), static_cast<Integer>(Image.Bytes.size()));
}

// Routine entries get their identifier's index, jumps and calls their target instruction, and
// routine identifiers their entry point (-1 for a routine declared and never given a body).
// The identifiers go to the table in its order: sorted here by their folded names, which orders
// them as the table's comparison does, and appended.
void THalCompiler::TCompilation::Publish() {
  // Inner blocks are recorded before the outer ones that contain them, hence the sort. The two
  // lists are sorted apart, so equal indexes need not belong to one block: blocks 1 to 10 and 3 to
  // 5 give starts 1, 3 and ends 5, 10.
  std::sort(C.FBlockStarts.begin(), C.FBlockStarts.end());
  std::sort(C.FBlockEnds.begin(), C.FBlockEnds.end());
  if (FNewIdents.empty()) return;
  std::vector<std::pair<std::string, TIdentListItem*>> Keys;
  Keys.reserve(FNewIdents.size());
  for (const auto& Item : FNewIdents) {
    std::string Key;
    AppendFolded(Key, Item->Name);
    Keys.emplace_back(std::move(Key), Item.get());
  }
  std::sort(Keys.begin(), Keys.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
  // From here the Keys pairs are what still points to the items until AddObject has taken them, so
  // the order of these steps matters.
  for (auto& Item : FNewIdents) Item.release();  // the table owns them from here
  FNewIdents.clear();
  TIdentList& List = *C.FIdents;
  List.BeginUpdate();
  for (auto& [Key, Item] : Keys) List.AddObject(Item->Name, Item);
  List.EndUpdate();
}

void THalCompiler::TCompilation::Resolve() {
  // The identifier numbers stored in the code are positions in the sorted table, so the table must
  // be complete before the first lookup.
  Publish();
  for (const auto& [Name, At] : FBodies) {
    Integer Index;
    if (C.FIdents->Find(Name, Index)) Code(At).B = Index;
  }
  for (const TFixup& F : FFixups) {
    TProgItem& I = Code(F.At);
    Integer& Field = F.FieldB ? I.B : I.A;
    TIDLabelItem* Label = C.FLabels->Labels(Field);
    if (!Label->Defined) {
      // A call to a routine that was declared but given no body is an error at the call itself. An
      // uncalled one passes and ends up with entry point -1 in the loop below.
      if (F.Routine) ErrorAt("Procedure " + F.Routine->Name + " not found", {I.Column, I.Line});
      continue;  // a declared label never placed: reported by the caller
    }
    Field = Label->InstructionIndex;
  }
  for (Integer I = 0; I < C.FIdents->Count(); ++I) {
    TIdentListItem* Item = C.FIdents->Items(I);
    if (Item->Kind == ikVariable) continue;
    TIDLabelItem* Label = C.FLabels->Labels(Item->Value);
    Item->Value = Label->Defined ? Label->InstructionIndex : -1;
  }
}

// One step of threading per jump. A jump onto a jump that leaves protected blocks takes that
// jump's kind too, so that no `finally` handler is passed over.
void THalCompiler::TCompilation::ThreadJumps() {
  const Integer Count = CodeSize();
  for (Integer J : FJumps) {
    TProgItem& I = Code(J);
    if (I.Op != ocJump && I.Op != ocLeaveJump) continue;
    Integer T = I.A;
    if (T < 0 || T >= Count) continue;
    const TProgItem& Target = Code(T);
    if (Target.Op == ocJump || Target.Op == ocLeaveJump) {
      // With a jump at 10 to 20 and another at 20 to 35, the first one now goes straight to 35.
      // Just one step is followed, so a ring of jumps cannot keep the compiler busy.
      if (Target.Op == ocLeaveJump) I.Op = ocLeaveJump;
      T = I.A = Target.A;
    }
    // A jump to a return becomes the return itself. A jump to the next instruction becomes ocNop
    // instead of being removed, because removing it would shift the indexes already written into
    // the code.
    if (T >= 0 && T < Count && Code(T).Op == ocReturn) {
      I.Op = ocReturn;
      I.A = 0;
    } else if (T == J + 1) {
      I.Op = ocNop;
      I.A = 0;
    }
  }
}

// --- Declarations -----------------------------------------------------------------------------

void THalCompiler::TCompilation::Declarations(bool Outermost) {
  for (;;) {
    if (FTok == tEOF || FTok == kwBegin) return;
    // At the outermost level an `end` closes a text without a main block; one with more text
    // after it is a stray `end`, which would silently drop that text.
    if (FTok == kwEnd && (!Outermost || EndsTheText())) return;
    if (IsSym(';')) {
      Next();
      continue;
    }
    // Past this test only reserved words remain. A name or symbol ends the declarations, and the
    // caller's check for `begin` then reports it.
    if (FTok >= tSymbol) return;
    if (!Outermost || !FNoCode) {
      Declaration();
      continue;
    }
    // Code insight: the error is kept and the next routine compiled.
    Integer Tokens = FTokenCount;
    size_t Arrays = FPendingArrays.size();
    try {
      Declaration();
    } catch (const Exception& E) {
      Record(E);
      // The exception left the parser wherever it was, so the state of the outermost level is set
      // up again by hand: global scope, the first free slot behind the globals, no loop, no open
      // blocks, and the arrays of the failed declaration forgotten.
      SetScope("");
      FSlot = C.FGlobalCount;
      FGlobal = true;
      FBreak = FContinue = -1;
      FConstRequired = false;
      FLineStack.clear();
      FPendingArrays.resize(Arrays);
      if (FTokenCount == Tokens) SafeNext();
      while (FTok != tEOF && FTok != kwProcedure && FTok != kwFunction) SafeNext();
    }
  }
}

bool THalCompiler::TCompilation::EndsTheText() {
  // Read ahead and put the scanner back: "end." and "end" or "end;" at the end of the text.
  FParser->SaveState();
  TScopeExit Restore([this] { FParser->RestoreState(); });
  try {
    AnsiString After = FParser->NextNonCommentTokenString();
    if (After == ";") After = FParser->NextNonCommentTokenString();
    return After.empty() || After == ".";
  } catch (const Exception&) {
    return false;  // the scan fails past the `end`: not the end of the text
  }
}

void THalCompiler::TCompilation::Declaration() {
  switch (FTok) {
    case kwConst:
    case kwResourcestring:
      Next();
      ConstSection();
      return;
    case kwVar:
    case kwThreadvar:
      Next();
      VarSection();
      return;
    case kwProcedure:
    case kwFunction: Routine(); return;
    case kwLabel:
      Next();
      LabelSection();
      return;
    case kwType:
      Next();
      TypeSection();
      return;
    case kwUses:
      while (!IsSym(';') && FTok != tEOF) Next();
      // The unit names are passed over without being used; the ';' is left for the loop in
      // Declarations.
      return;
    case kwInterface:
    case kwImplementation: Next(); return;
    case kwEnd: ExpectedFound("Declaration");
    default: Error("Error in declaration block");
  }
}

Variant THalCompiler::TCompilation::ConstantExpression() {
  TPosition At = Here();
  TExpr E = Expression();
  if (!E.IsConst()) ErrorAt("Constant expression expected", At);
  return E.Value;
}

void THalCompiler::TCompilation::ConstSection() {
  while (FTok == tIdent) {
    AnsiString Name = FText;
    Next();
    if (IsSym(':')) Error("Typed constants aren't supported");
    Expect(Sym('='), "=");
    Variant Value = ConstantExpression();
    // A constant takes no slot and produces no code. It is stored under its scope, so a routine's
    // constant hides a global one of the same name while that routine is compiled.
    C.FDeclConsts->Add(FScope + Name, Value);
    Expect(Sym(';'), ";");
  }
}

void THalCompiler::TCompilation::VarSection() {
  while (FTok == tIdent) VarGroup();
}

// Names ":" type ";": each name a global at the global level, else the next frame slot.
void THalCompiler::TCompilation::VarGroup() {
  std::vector<TIdentListItem*> Vars;
  for (;;) {
    TPosition At = Here();
    AnsiString Name = TakeIdent("Identifier");
    // A name the runner already supplies as an item gets no variable, so uses of it go on to that
    // item. The rest of the declaration is still parsed.
    if (!(FRunner && FRunner->HasNamedItem(Name))) {
      AnsiString Full = FScope + Name;
      if (FindExact(Full)) ErrorAt("Identifier redeclared: '" + Name + "'", At);
      // Variables at the global level are numbered from GlobalBase, others from 0 within their
      // frame, so the number alone tells an instruction which of the two is meant.
      Integer Value = FGlobal ? GlobalBase + FSlot : FSlot;
      if (FGlobal && C.FGlobalCount >= MaxGlobals) ErrorAt("Too many global variables", At);
      if (FGlobal) ++C.FGlobalCount;
      ++FSlot;
      Vars.push_back(AddIdent(Full, Value, At));
    }
    if (!IsSym(',')) break;
    Next();
  }
  std::vector<TArrayBound> Bounds;
  Int64 Elements = 1;
  AnsiString Type;
  bool IsArray = false;
  if (IsSym(':')) {
    Next();
    IsArray = FTok == kwArray;
  }
  if (IsArray) {
    Next();
    Expect(Sym('['), "[");
    for (;;) {
      TPosition At = Here();
      auto Bound = [&] {
        TExpr E = Expression();
        // Bounds must be constants of an integer type that fits 32 bits; a real or an Int64 is
        // refused. The ".." arrives as two '.' tokens.
        if (!E.IsConst() || (E.Value.Type() != varInteger && E.Value.Type() != varSmallint))
          ErrorAt("Ordinal type expected", At);
        return E.Value.AsInteger();
      };
      Integer Low = Bound();
      Expect(Sym('.'), "..");
      Expect(Sym('.'), "..");
      Integer High = Bound();
      if (Low > High) ErrorAt("Low bound exceeds high bound", At);
      Bounds.push_back({Low, High});
      // An array the machine could never make is refused here, once, at its declaration.
      Elements = std::min(Elements * (Int64(High) - Low + 1), MaxArrayElements + 1);
      if (Elements > MaxArrayElements) ErrorAt("Error creating variant or safe array", At);
      if (!IsSym(',')) break;
      Next();
    }
    Expect(Sym(']'), "]");
    Expect(kwOf, "OF");
  }
  if (!IsSym(';')) Type = ReadTypeText();
  for (TIdentListItem* Var : Vars) {
    Var->TypeName = Type;
    if (!IsArray) continue;
    // Each variable of the group gets its own copy of the bounds, which EmitArrays reads after the
    // declaration is done.
    Var->ArrayBounds = std::make_unique<std::vector<TArrayBound>>(Bounds);
    FPendingArrays.push_back(Var);
  }
  Expect(Sym(';'), ";");
}

// The text of a type up to ";", ")" or "=" outside brackets; only remembered.
AnsiString THalCompiler::TCompilation::ReadTypeText() {
  AnsiString Text;
  Integer Depth = 0;
  bool PrevWord = false;
  while (FTok != tEOF) {
    if (Depth == 0 && (IsSym(';') || IsSym(')') || IsSym('='))) break;
    if (IsSym('(') || IsSym('[')) ++Depth;
    else if ((IsSym(')') || IsSym(']')) && Depth) --Depth;
    // A space goes in only between two words, so that `set of Byte` stays readable while symbols
    // are joined without gaps.
    bool Word = FTok < tSymbol || FTok == tIdent;
    if (Word && PrevWord) Text += ' ';
    Text += FText;
    PrevWord = Word;
    Next();
  }
  return Text;
}

void THalCompiler::TCompilation::LabelSection() {
  for (;;) {
    TPosition At = Here();
    if (FTok != tIdent) Expected("Label name");
    // Label names are kept in one list with no scope prefix, so the same label cannot be declared
    // in two routines.
    if (C.FLabelNames->FindItem(FText)) Error("Label <" + FText + "> already defined");
    TIdentListItem* Label = C.FLabelNames->AddIdentifier(FText, NewRoutineLabel());
    Label->DeclLine = At.Line;
    Label->DeclColumn = At.Column;
    Next();
    if (IsSym(',')) {
      Next();
      continue;
    }
    if (IsSym(';')) {
      Next();
      return;
    }
    ExpectedOr("','", "';'");
  }
}

void THalCompiler::TCompilation::TypeSection() {
  if (FTok != tIdent) ExpectedFound("Identifier");
  while (FTok == tIdent) {
    AnsiString Name = FText;
    Next();
    if (!IsSym('=')) Error(Name + " declaration  error");
    Next();
    if (FTok != kwClass && FTok != kwRecord) Error("Only class declarations allowed");
    Next();
    ClassBody(Name);
    if (IsSym(';')) Next();
  }
}

// A class or record is a name space: its methods and fields are declared under "Name.".
void THalCompiler::TCompilation::ClassBody(const AnsiString& Name) {
  TNesting Nesting(*this);
  AnsiString Saved = FScope;
  SetScope(FScope + Name + ".");
  // Remembered so that FindIdent lets methods reach the fields: at the scope "TFOO.BAR." a field
  // found under "TFOO." is allowed, where a variable of an enclosing routine would be refused.
  FClassScopes.push_back(FScopeFolded);
  if (IsSym('(')) {
    Next();
    TakeIdent("Parent name");
    Expect(Sym(')'), ")");
  }
  bool InSection = false;
  for (;;) {
    switch (FTok) {
      case kwEnd:
        Next();
        SetScope(Saved);
        return;
      case tEOF: Expected("End");
      case kwProcedure:
      case kwFunction:
      case kwConstructor:
      case kwDestructor: {
        bool IsFunction = FTok == kwFunction;
        Next();
        Heading(IsFunction);
        break;
      }
      case kwPrivate:
      case kwProtected:
      case kwPublic:
      case kwPublished:
        InSection = true;
        Next();
        break;
      case kwProperty: Error("Properties are not supported");
      default:
        if (IsSym(';')) {
          Next();
        } else if (FTok == tIdent && InSection) {
          VarGroup();
        } else if (FTok == tIdent) {
          while (!IsSym(';') && FTok != tEOF && FTok != kwEnd) Next();
        } else {
          Error("Error in declaration block");
        }
    }
  }
}

void THalCompiler::TCompilation::SkipDirectives() {
  while (IsDirective(FTok)) {
    bool Message = FTok == kwMessage;
    Next();
    if (Message)
      while (!IsSym(';') && FTok != tEOF) Next();
    Expect(Sym(';'), ";");
  }
}

// The heading after `procedure` or `function`. A routine already declared in this scope (forward,
// or a method declared in its class) is taken up again.
TIdentListItem* THalCompiler::TCompilation::Heading(bool IsFunction) {
  TPosition At = Here();
  AnsiString Name = TakeIdent("Program name");
  while (IsSym('.')) {
    Next();
    Name += '.';
    Name += TakeIdent("Program name");
  }
  AnsiString Full = FScope + Name;
  // A method declared in its class as Bar is stored as "TFoo.Bar", the name the later heading
  // `procedure TFoo.Bar` builds, so the body joins the identifier and the label that earlier calls
  // already use.
  TIdentListItem* Routine = FindExact(Full);
  bool Reused = Routine != nullptr;
  if (Reused && Routine->Kind == ikVariable) ErrorAt("Identifier redeclared: '" + Name + "'", At);
  if (!Reused) {
    Routine = AddIdent(Full, NewRoutineLabel(), At);
    Routine->Kind = IsFunction ? ikFunction : ikProcedure;
  }
  if (IsSym('(')) {
    Next();
    Parameters(Routine, Full + ".", Reused);
  }
  if (IsSym(':')) {
    TPosition TypeAt = Here();
    Next();
    AnsiString Type = ReadTypeText();
    if (!Reused) {
      if (!IsFunction) ErrorAt("Procedure can't have a result type", TypeAt);
      Routine->TypeName = Type;
    }
  }
  if (!Reused && IsFunction) {
    AnsiString Result = Full + ".RESULT";
    if (FindExact(Result)) ErrorAt("Identifier redeclared: 'Result'", At);
    // The caller pushes the result's place before the arguments, so it lies one slot below the
    // first of them: with two parameters, Result is slot -3.
    AddIdent(Result, -(static_cast<Integer>(Routine->Parameters.size()) + 1), At);
  }
  Expect(Sym(';'), ";");
  SkipDirectives();
  return Routine;
}

void THalCompiler::TCompilation::Parameters(TIdentListItem* Routine, const AnsiString& Scope, bool Reused) {
  struct TParam {
    AnsiString Name;
    Byte Mode;
    TPosition At;
    Integer Default = -1;  ///< its default's constant number; a group gives one to its last name
    AnsiString Type;       ///< as declared; every name of a group has the group's
  };
  std::vector<TParam> List;
  bool Defaulted = false;
  if (IsSym(')')) {
    Next();
  } else {
    for (;;) {
      Byte Mode = pmValue;
      if (FTok == kwVar || FTok == kwOut) Mode = pmVar;
      else if (FTok == kwConst) Mode = pmConst;
      if (Mode != pmValue || FTok == kwConst) Next();
      size_t First = List.size();
      for (;;) {
        TPosition At = Here();
        AnsiString Name = TakeIdent("Identifier");
        List.push_back({std::move(Name), Mode, At});
        if (!IsSym(',')) break;
        Next();
      }
      // After a group's names, a symbol that cannot follow is refused here, where the message can
      // name what was expected.
      if (!(IsSym(':') || IsSym(')') || IsSym(';') || IsSym('=') || FTok < tSymbol)) ExpectedFound("':', ')' or ','");
      if (IsSym(':')) {
        Next();
        AnsiString Type = ReadTypeText();
        for (size_t I = First; I < List.size(); ++I) List[I].Type = Type;
      }
      if (IsSym('=')) {
        if (Mode == pmVar) Error("Default parameter '" + List[First].Name + "' must be by value or const");
        Next();
        Variant Value = ConstantExpression();
        if (!Reused) List.back().Default = C.FConsts->AddConst(Value);
        Defaulted = true;
      } else if (Defaulted) {
        ErrorAt("Default value required for '" + List[First].Name + "'", List[First].At);
      }
      if (IsSym(';')) {
        Next();
        continue;
      }
      Expect(Sym(')'), ")");
      break;
    }
  }
  const Integer N = static_cast<Integer>(List.size());
  // Defaults belong to the last parameters: the run of parameters with one at the end of the
  // list. A default before a parameter without one can never apply, so no other parameter gets it.
  if (!Reused) {
    Integer First = N;
    while (First > 0 && List[static_cast<size_t>(First - 1)].Default >= 0) --First;
    for (Integer I = First; I < N; ++I) Routine->Defaults.push_back(List[static_cast<size_t>(I)].Default);
  }
  for (Integer I = 0; I < N; ++I) {
    const TParam& P = List[static_cast<size_t>(I)];
    AnsiString Full = Scope + P.Name;
    // A repeated heading only moves the declaration position of names it finds again. Modes, slots
    // and defaults stay as the first heading set them, since calls compiled meanwhile rely on
    // them.
    if (Reused) {
      if (TIdentListItem* Existing = FindExact(Full)) {
        Existing->DeclLine = P.At.Line;
        Existing->DeclColumn = P.At.Column;
      }
      continue;
    }
    if (FindExact(Full)) ErrorAt("Identifier redeclared: '" + P.Name + "'", P.At);
    // Arguments lie below the frame in the order pushed: with two parameters the first is slot -2
    // and the second -1. A var parameter is numbered from RefParamBase upward by the same
    // distance, so the first of two is RefParamBase + 2, which marks it as a reference.
    AddIdent(Full, P.Mode == pmVar ? RefParamBase + (N - I) : I - N, P.At)->TypeName = P.Type;
    Routine->Parameters.push_back({P.Name, P.Mode});
  }
}

void THalCompiler::TCompilation::Routine() {
  bool IsFunction = FTok == kwFunction;
  PushBlock();
  Next();
  TIdentListItem* Routine = Heading(IsFunction);
  if (FTok == kwForward) {
    Next();
    Expect(Sym(';'), ";");
    // A forward declaration has no body, so the start line saved by PushBlock is dropped without
    // recording a block.
    FLineStack.pop_back();
    return;
  }
  Body(Routine);
  PopBlock();
}

void THalCompiler::TCompilation::Body(TIdentListItem* Routine) {
  TNesting Nesting(*this);
  Integer SavedSlot = FSlot, SavedHigh = FSlotHigh;
  AnsiString SavedScope = FScope;
  bool SavedGlobal = FGlobal;
  // The routine gets a frame of its own, numbered from 0. The outer counts are kept in locals
  // because routines nest and the enclosing one goes on allocating afterwards.
  FSlot = FSlotHigh = 0;
  SetScope(Routine->Name + ".");
  FGlobal = false;
  if (IsSym(';')) Next();
  if (FTok == tEOF) Error("Unexpected end of file");
  if (FTok >= tSymbol) Error("Unknown directive : " + FText);
  size_t Arrays = FPendingArrays.size();
  // Nested routines are compiled here, so their code comes before this routine's ocEnter. The
  // label is defined only after them, and the entry point falls on the right instruction.
  Declarations(false);
  FGlobal = SavedGlobal;
  Define(Routine->Value);
  Integer Enter = Emit(ocEnter);
  EmitArrays(Arrays);
  if (Enter >= 0) FBodies.emplace_back(Routine->Name, Enter);
  if (FNoCode) {
    Routine->BodyBeginLine = FTokLine;
    Routine->BodyBeginColumn = FTokCol;
  }
  Expect(kwBegin, "begin");
  Sequence();
  TPosition End = Here();
  Expect(kwEnd, "End");
  Expect(Sym(';'), ";");
  SetScope(SavedScope);
  if (FrameSlots() > MaxFrameSlots) Error("Too many local variables in " + Routine->Name);
  // Patched at the end, when the highest slot reached is known; it counts temporaries that were
  // given back and used again.
  if (Enter >= 0) Code(Enter).A = FrameSlots();
  Emit(ocReturn);
  FSlot = SavedSlot;
  FSlotHigh = SavedHigh;
  Routine->BodyEndLine = End.Line;
  Routine->BodyEndColumn = End.Column;
}

void THalCompiler::TCompilation::EmitArrays(size_t From) {
  for (size_t I = From; I < FPendingArrays.size(); ++I) {
    TIdentListItem* Var = FPendingArrays[I];
    Emit(ocNewArrayDims, Var->Value, static_cast<Integer>(Var->ArrayBounds->size()));
    // Two words per dimension follow the instruction, low bound then high: two dimensions make
    // four words, spread over two instructions.
    BeginData();
    for (const TArrayBound& B : *Var->ArrayBounds) {
      EmitData(B.Low);
      EmitData(B.High);
    }
  }
  // Cuts off just what was emitted, so the arrays of an enclosing routine or of the program stay
  // pending for their own entry code.
  FPendingArrays.resize(From);
}

// --- Statements -------------------------------------------------------------------------------

// Statements up to `end` (or a closing word of the caller, or the end of input). A ";" separates
// them; before a closing word it may be left out.
void THalCompiler::TCompilation::Sequence(Integer Closer1, Integer Closer2) {
  for (;;) {
    // The closing word is left as the current token for the caller to check, and the end of the
    // text also stops here, so a missing `end` is reported by the caller.
    if (FTok == tEOF || FTok == kwEnd || FTok == Closer1 || FTok == Closer2) return;
    if (IsSym(';')) {
      Next();
      continue;
    }
    // Words that close other constructs are no statement here.
    if (FTok == kwUntil || FTok == kwElse || FTok == kwExcept || FTok == kwFinally)
      Error("Unknown identifier: " + FText);
    // False means that no ';' need follow, as after a label or an `out` line, which ends with its
    // line.
    if (!Statement()) continue;
    if (IsSym(';')) {
      Next();
      continue;
    }
    if (FTok == tEOF || FTok == kwEnd || FTok == kwUntil || IsSym(':') || FTok == Closer1 || FTok == Closer2) continue;
    Expected(";");
  }
}

bool THalCompiler::TCompilation::Statement() {
  TNesting Nesting(*this);
  switch (FTok) {
    case kwBegin:
      Next();
      Sequence();
      Expect(kwEnd, "End");
      return true;
    case kwIf: IfStatement(); return true;
    case kwWhile: WhileStatement(); return true;
    case kwRepeat: RepeatStatement(); return true;
    case kwFor: ForStatement(); return true;
    case kwCase: CaseStatement(); return true;
    case kwWith: WithStatement(); return true;
    case kwTry: TryStatement(); return true;
    case kwBreak:
    case kwContinue: {
      Integer Label = FTok == kwBreak ? FBreak : FContinue;
      if (Label < 0) Error(FTok == kwBreak ? "Break outside of loop" : "Continue outside of loop");
      Next();
      // A loop's body may contain protected blocks, so break, continue and goto use the jump that
      // leaves them properly and not the plain one.
      EmitJump(ocLeaveJump, Label);
      return true;
    }
    case kwExit:
      Next();
      Emit(ocReturn);
      return true;
    case kwGoto: {
      Next();
      TPosition At = Here();
      if (FTok != tIdent) Expected("Label name");
      TIdentListItem* Label = C.FLabelNames->FindItem(FText);
      if (!Label) Error("Label <" + FText + "> not defined");
      if (!FNoCode) {
        C.FLabels->MarkReferenced(Label->Value);
        // The label may be set further down or not at all, so the place is kept and checked once
        // the whole text is read.
        FGotos.push_back({Label->Value, At});
      }
      Next();
      EmitJump(ocLeaveJump, Label->Value);
      return true;
    }
    case kwRaise: {
      Next();
      // A message is compiled only when a '(' follows; -1 tells the instruction that none was
      // given.
      Integer Message = IsSym('(') ? CompileExpression() : -1;
      Emit(ocRaise, Message);
      return true;
    }
    case kwOut: OutStatement(); return false;
    case tIdent: return NameStatement();
    case Sym(';'):
    case kwEnd:
    case kwElse:
    case kwUntil:
    case kwExcept:
    case kwFinally: return true;  // the empty statement
    default: Error("Unknown identifier: " + FText);
  }
}

bool THalCompiler::TCompilation::IsAssignment() {
  return IsSym(':') || (IsSym('=') && FRunner && FRunner->EqualsAssigns());
}

void THalCompiler::TCompilation::SkipAssignment() {
  if (IsSym(':')) {
    Next();
    Expect(Sym('='), "=");
  } else {
    Next();
  }
}

bool THalCompiler::TCompilation::NameStatement() {
  TPosition At = Here();
  AnsiString Name = FText;
  // The list is searched before Next, while the name is current, but it counts as a label only if
  // a ':' follows, so a name may still be used in other ways.
  TIdentListItem* Label = C.FLabelNames->Count() ? C.FLabelNames->FindItem(Name) : nullptr;
  TIdentListItem* Id = FindIdent(Name, At);
  Next();
  if (Label && IsSym(':')) {
    Define(Label->Value);
    Next();
    return false;
  }
  // The script's own declarations win: a routine named Inc or Evaluate hides the built-in one. A
  // name nothing here knows is left to run time.
  if (Id) {
    if (Id->Kind == ikVariable) return VariableStatement(Id);
    CallRoutine(Id);
    return true;
  }
  if (SameText(Name, "Inc") || SameText(Name, "Dec")) {
    IncDec(SameText(Name, "Inc"));
    return true;
  }
  Integer Op = SameText(Name, "Evaluate")     ? ocEvaluate
               : SameText(Name, "UseUnit")    ? ocUseUnit
               : SameText(Name, "UnloadUnit") ? ocReleaseUnit
                                              : ocNop;
  if (Op != ocNop) {
    Integer Value = CompileExpression();
    Emit(Op, Value);
    return true;
  }
  LateBound(std::move(Name), false, true, At);
  return true;
}

bool THalCompiler::TCompilation::VariableStatement(TIdentListItem* Var) {
  const Integer V = Var->Value;
  if (IsAssignment()) {
    SkipAssignment();
    AssignTo(V);
    return true;
  }
  if (IsSym('[')) {
    Next();
    std::vector<Integer> Indices;
    const Integer IndexStart = CodeSize();
    IndexList(Indices);
    if (IsAssignment()) {
      SkipAssignment();
      const Integer ValueStart = CodeSize();
      Integer Value = CompileExpression();
      // One index that is a copy of a variable: the variable itself, when the value's code cannot
      // change it.
      Integer Index = Indices[0];
      if (Indices.size() == 1 && ValueStart == IndexStart + 1 && Code(IndexStart).Op == ocAssign &&
          Code(IndexStart).A == Index && CallsNothing(ValueStart)) {
        Index = Code(IndexStart).B;
        DropInstruction(IndexStart);
      }
      BeginData();
      // The value is the last data word in both forms; with several indices their slots come
      // before it, in the order written.
      if (Indices.size() == 1) {
        Emit(ocIndexWrite, Index, V);
      } else {
        Emit(ocMultiIndexWrite, static_cast<Integer>(Indices.size()), V);
        for (Integer I : Indices) EmitData(I);
      }
      EmitData(Value);
      return true;
    }
    Postfix(IndexRead(V, Indices), true);
    return true;
  }
  if (IsSym('(')) {
    // Makes room for a result before the arguments. The ocPop below fetches it into a temporary
    // that nothing reads, so the stack is level again after the statement.
    Emit(ocPushEmpty);
    Next();
    std::vector<Integer> Args;
    if (!IsSym(')'))
      for (;;) {
        Args.push_back(CompileExpression());
        if (!IsSym(',')) break;
        Next();
      }
    Expect(Sym(')'), ")");
    BeginData();
    Emit(ocCallExternal, V, static_cast<Integer>(Args.size()));
    for (Integer A : Args) EmitData(A);
    Emit(ocPop, NewTemp());
    return true;
  }
  if (IsSym('.')) {
    Emit(ocPushObject, V);
    // The object has just been pushed, so Postfix is told by -1 not to push it again.
    Postfix(-1, true);
    return true;
  }
  Expected(":=");
}

// The value into Target, with the rewrites that make `V := 5` one load and `V := V + 1` one
// increment.
void THalCompiler::TCompilation::AssignTo(Integer Target) {
  Integer Start = CodeSize();
  Integer T = CompileExpression();
  Integer N = CodeSize() - Start;
  if (N == 1) {
    TProgItem& I = Code(Start);
    if ((I.Op == ocLoadConst || I.Op == ocAssign || I.Op == ocLoadInteger) && I.A == T) {
      // The load goes straight to its target: `V := 5` emits a load of 5 into a temporary, and
      // only the slot number has to be changed.
      I.A = Target;
      GiveBack(T);
      return;
    }
  } else if (N == 2) {
    TProgItem& First = Code(Start);
    const TProgItem Second = Code(Start + 1);
    const TOpInfo& Info = OpInfo(Second.Op);
    // `V := V + W` comes out as a copy of V into T and an add of W to T; the two become one add of
    // W to V. The operation must not use T as its source too, as in V + V read through T, since T
    // would no longer be filled.
    if (First.Op == ocAssign && First.A == T && First.B == Target && T == FSlot - 1 && Second.A == T &&
        Info.Data == TDataKind::None && Info.A == TOperandKind::Variable &&
        !(Info.B == TOperandKind::Variable && Second.B == T)) {
      First = {Target, Second.B, Second.Op, Second.Line, Second.Column};
      C.FCode.pop_back();
      GiveBack(T);
      return;
    }
  } else if (N > 2) {
    // V := V op E, where E's code calls nothing (so V keeps its value meanwhile): E first, then
    // one operation on V, with no copy of V.
    const TProgItem& First = Code(Start);
    TProgItem& Last = Code(CodeSize() - 1);
    const TOpInfo& Info = OpInfo(Last.Op);
    // For `V := V - A * B` the code is copy V to T, copy A to U, multiply U by B, subtract U from
    // T. The copy of V goes and the last instruction subtracts U from V. It holds only if no
    // instruction between touches T and none can change V.
    bool Fits = First.Op == ocAssign && First.A == T && First.B == Target && Last.A == T && Last.B != T &&
                Info.Data == TDataKind::None && Info.A == TOperandKind::Variable && CallsNothing(Start + 1);
    for (Integer K = Start + 1; Fits && K < CodeSize() - 1; ++K) Fits = Code(K).A != T && Code(K).B != T;
    if (Fits) {
      Last.A = Target;
      DropInstruction(Start);
      return;
    }
  }
  Emit(ocAssign, Target, T);
}

// A condition and the jump to False taken when it does not hold. A comparison of a variable
// becomes a compare-and-skip over the jump, with no temporary.
void THalCompiler::TCompilation::JumpUnless(Integer False) {
  Integer Start = CodeSize();
  Integer Cond = CompileExpression();
  if (CodeSize() == Start + 2) {
    TProgItem& Load = Code(Start);
    TProgItem& Cmp = Code(Start + 1);
    Integer Base = BaseOpcode(Cmp.Op);
    bool Constant = Cmp.Op > ocConstSource;
    // `if X < 5` comes out as a copy of X to T and a comparison of T with the constant. The pair
    // is replaced in place by a skip-if-less on X and the jump to False behind it, so a true
    // condition steps over the jump. The temporary must be the topmost one, so it can be given
    // back and nothing else depends on it.
    if (Load.Op == ocAssign && Load.A == Cond && Cmp.A == Cond && Cond == FSlot - 1 && Base >= ocGreaterEqual &&
        Base <= ocLess && (Constant || Cmp.B != Cond)) {
      Load = {Load.B, Cmp.B, SkipOpcode(Base) + (Constant ? ocConstSource : 0), Cmp.Line, Cmp.Column};
      Cmp = {False, 0, ocJump, Cmp.Line, Cmp.Column};
      FFixups.push_back({Start + 1, false, nullptr});
      FJumps.push_back(Start + 1);
      GiveBack(Cond);
      return;
    }
  }
  // A longer left side, as in A + B < C, keeps its temporary, but the last comparison can still
  // become a skip. FRelationEnd proves that the last instruction is a relation's comparison and
  // that no label was set behind it; after `P and (A < B)` such a label exists and the boolean
  // must really be in its slot.
  if (FRelationEnd == CodeSize() && CodeSize() > Start) {
    TProgItem& Cmp = Code(CodeSize() - 1);
    const Integer Base = BaseOpcode(Cmp.Op);
    if (Cmp.A == Cond && Cond == FSlot - 1 && Base >= ocGreaterEqual && Base <= ocLess) {
      Cmp.Op = SkipOpcode(Base) + (Cmp.Op > ocConstSource ? ocConstSource : 0);
      EmitJump(ocJump, False);
      GiveBack(Cond);
      return;
    }
  }
  EmitCondJump(ocJumpIfNot, Cond, False);
}

void THalCompiler::TCompilation::IfStatement() {
  PushBlock();
  Next();
  Integer False = NewLabel();
  JumpUnless(False);
  Expect(kwThen, "Then");
  Statement();
  // Any token but `else` ends the statement; what may follow is the enclosing construct's to say.
  if (FTok == kwElse) {
    Integer End = NewLabel();
    EmitJump(ocJump, End);
    Define(False);
    Next();
    Statement();
    Define(End);
  } else {
    Define(False);
  }
  PopBlock();
}

void THalCompiler::TCompilation::WhileStatement() {
  PushBlock();
  Next();
  Integer SavedBreak = FBreak, SavedContinue = FContinue;
  Integer Continue = NewLabel(), Break = NewLabel();
  // Defined before the condition's code, so `continue` and the jump at the bottom evaluate the
  // condition again each round.
  Define(Continue);
  JumpUnless(Break);
  Expect(kwDo, "Do");
  FBreak = Break;
  FContinue = Continue;
  Statement();
  FBreak = SavedBreak;
  FContinue = SavedContinue;
  EmitJump(ocLeaveJump, Continue);
  Define(Break);
  PopBlock();
}

void THalCompiler::TCompilation::RepeatStatement() {
  PushBlock();
  Next();
  Integer SavedBreak = FBreak, SavedContinue = FContinue;
  Integer Top = NewLabel(), Continue = NewLabel(), Break = NewLabel();
  Define(Top);
  FBreak = Break;
  FContinue = Continue;
  Sequence(kwUntil);
  FBreak = SavedBreak;
  FContinue = SavedContinue;
  Expect(kwUntil, "Until");
  // Continue lands on the condition, not on the top of the loop, so a continued round can still
  // end it. The jump back is taken while the condition does not hold.
  Define(Continue);
  Integer Cond = CompileExpression();
  EmitCondJump(ocJumpIfNot, Cond, Top);
  Define(Break);
  PopBlock();
}

void THalCompiler::TCompilation::ForStatement() {
  const TPosition Header = Here();
  PushBlock();
  Next();
  TPosition At;
  const Integer V = FindVariable(At)->Value;
  if (IsSym(':')) {
    Next();
    Expect(Sym('='), "=");
  } else if (IsSym('=') && FRunner && FRunner->EqualsAssigns()) {
    Next();
  } else {
    Expected(":");
  }
  AssignTo(V);
  bool Up = FTok == kwTo;
  if (!Up && FTok != kwDownto) ExpectedOr("TO", "DOWNTO");
  Next();
  Integer Start = CodeSize();
  Integer Limit = CompileExpression();
  bool Immediate = false;
  // A limit that is a plain Integer constant is put into the instruction itself and its load is
  // removed. Otherwise the limit is computed once, before the first round, and kept in its slot.
  if (CodeSize() == Start + 1 && Code(Start).Op == ocLoadInteger && Code(Start).A == Limit) {
    Integer Temp = Limit;
    Limit = Code(Start).B;
    C.FCode.pop_back();
    GiveBack(Temp);
    Immediate = true;
  }
  Expect(kwDo, "Do");
  Integer SavedBreak = FBreak, SavedContinue = FContinue;
  Integer Test = NewLabel(), Body = NewLabel(), Continue = NewLabel(), Break = NewLabel();
  // The loop is entered at the test, so a range that is empty from the start, such as 5 to 3, does
  // not run its body.
  EmitJump(ocLeaveJump, Test);
  Define(Body);
  FBreak = Break;
  FContinue = Continue;
  Statement();
  FBreak = SavedBreak;
  FContinue = SavedContinue;
  // The counting and the test belong to the `for` line, so that each round comes back to it: a
  // breakpoint in the body pauses at every round and stepping shows the loop going round.
  {
    auto Line = ScopedValue(FPrevLine, Header.Line);
    auto Column = ScopedValue(FPrevCol, Header.Column);
    Define(Continue);
    Emit(Up ? ocIncrement : ocDecrement, V);
    Define(Test);
    // The skip steps over the jump back to the body once V has passed the limit. For 1 to 3 the
    // body runs with 1, 2 and 3; then V becomes 4, 4 is greater than 3, and the loop ends with V
    // at 4.
    Integer Skip = Immediate ? (Up ? ocSkipGreaterImm : ocSkipLessImm) : (Up ? ocSkipGreater : ocSkipLess);
    Emit(Skip, V, Limit);
    EmitJump(ocJump, Body);
  }
  Define(Break);
  PopBlock();
}

void THalCompiler::TCompilation::CaseStatement() {
  PushBlock();
  Next();
  Integer S = CompileExpression();
  Expect(kwOf, "OF");
  Integer End = NewLabel();
  while (FTok != kwEnd && FTok != kwElse && FTok != tEOF) {
    Integer Body = NewLabel(), NextBranch = NewLabel();
    for (;;) {
      TPosition At = Here();
      // The scope of this flag is one label, so it is back to its old value before the branch's
      // statement, where ':' may start an assignment again.
      auto Scoped = ScopedValue(FConstRequired, true);
      Variant Low = ConstantExpression();
      if (IsSym('.')) {
        Next();
        Expect(Sym('.'), "..");
        Variant High = ConstantExpression();
        bool Reversed = false;
        try {
          Reversed = VarCompareOp(Low, High, opCmpGT);
        } catch (const Exception&) {
          ErrorAt("Operator not applicable to this operand type", At);
        }
        if (Reversed) ErrorAt("Low bound exceeds high bound", At);
        // Below the range: on to the next label's test; within it: the body.
        Integer NextTest = NewLabel();
        // For 3..7 a value of 2 fails the first test and jumps to NextTest, 5 passes it and jumps
        // to the body because it is not above 7, and 9 skips that jump and goes on to the next
        // label.
        Emit(ocConstSource + ocSkipGreaterEqual, S, AddConst(Low));
        EmitJump(ocJump, NextTest);
        Emit(ocConstSource + ocSkipGreater, S, AddConst(High));
        EmitJump(ocJump, Body);
        Emit(ocConstSource + ocSkipNotEqual, S, AddConst(Low));
        EmitJump(ocJump, Body);
        Define(NextTest);
      } else {
        Emit(ocConstSource + ocSkipNotEqual, S, AddConst(Low));
        EmitJump(ocJump, Body);
      }
      if (IsSym(',')) {
        Next();
        continue;
      }
      if (IsSym(':')) {
        Next();
        break;
      }
      ExpectedOr(",", ":");
    }
    // Reached when no label of this branch matched; it leads over the body to the next branch's
    // tests. The body ends with a jump to End, so branches do not fall into one another.
    EmitJump(ocJump, NextBranch);
    Define(Body);
    Statement();
    EmitJump(ocJump, End);
    Define(NextBranch);
    if (IsSym(';')) Next();
  }
  if (FTok == kwElse) {
    Next();
    Statement();
    if (IsSym(';')) Next();
  }
  Expect(kwEnd, "END");
  Define(End);
  PopBlock();
}

void THalCompiler::TCompilation::WithStatement() {
  Next();
  Integer Count = 0;
  for (;;) {
    Emit(ocPushWith, CompileExpression());
    ++Count;
    if (!IsSym(',')) break;
    Next();
  }
  Expect(kwDo, "Do");
  Integer Handler = NewLabel(), End = NewLabel();
  // The body is protected like a try with `finally`, so the objects pushed are popped even when it
  // raises or jumps out. The objects are pushed before the block is entered, and Count counts them
  // for the pops below.
  Integer Try = Emit(ocTry, Handler, 0);
  if (Try >= 0) FFixups.push_back({Try, false, nullptr});
  Statement();
  // The normal way in reaches the handler by falling through, so nothing may be pending when
  // ocEndFinally decides how to go on.
  Emit(ocClearPending);
  Define(Handler);
  Emit(ocLeaveTry);
  for (Integer I = 0; I < Count; ++I) Emit(ocPopWith);
  Emit(ocEndFinally);
  Define(End);
}

void THalCompiler::TCompilation::TryStatement() {
  Next();
  Integer Handler = NewLabel();
  // B stays 0 for a `finally` block and is patched to 1 below once `except` is seen, because the
  // kind of handler is not known before the body is read.
  Integer Try = Emit(ocTry, Handler, 0);
  if (Try >= 0) FFixups.push_back({Try, false, nullptr});
  Sequence(kwExcept, kwFinally);
  if (FTok == kwExcept) {
    if (Try >= 0) Code(Try).B = 1;
    Next();
    Emit(ocLeaveTry);
    Integer End = NewLabel();
    // The body's normal end leaves the protected block and jumps over the handler. The jump is
    // kept out of threading by the last argument.
    EmitJump(ocLeaveJump, End, false);
    Define(Handler);
    Sequence();
    Expect(kwEnd, "End");
    Define(End);
  } else if (FTok == kwFinally) {
    Next();
    // Both ways meet at the handler: the normal one with nothing pending, and an exception or a
    // leaving jump with its continuation kept. ocEndFinally stands behind the statements of the
    // `finally` part.
    Emit(ocClearPending);
    Define(Handler);
    Emit(ocLeaveTry);
    Sequence();
    Expect(kwEnd, "End");
    Emit(ocEndFinally);
  } else {
    Expected("EXCEPT or FINALLY");
  }
}

void THalCompiler::TCompilation::IncDec(bool Inc) {
  Expect(Sym('('), "(");
  TPosition At;
  const Integer V = FindVariable(At)->Value;
  if (IsSym(',')) {
    Next();
    Integer Step = CompileExpression();
    Expect(Sym(')'), ")");
    Emit(Inc ? ocAddStep : ocSubStep, V, Step);
    return;
  }
  Expect(Sym(')'), ")");
  Emit(Inc ? ocIncrement : ocDecrement, V);
}

// `out` and the rest of its line, kept as text in the name table.
void THalCompiler::TCompilation::OutStatement() {
  // The rest of the line is taken raw from the source, so this must run before the next token is
  // read. The token's own pointer less its column gives the start of the line, and the current
  // source column is where the text begins.
  const char* LineStart = FParser->TokenView().data() - FParser->GetTokenColumn();
  const char* From = LineStart + FParser->GetSourceColumn();
  const char* To = From;
  while (!chars::IsLineEnd(*To)) ++To;
  Integer Number = AddName(std::string_view(From, static_cast<size_t>(To - From)));
  // The scanner is moved to the line's end so that the text is not read as tokens. FTokEnd follows
  // it, and Next then passes it on as the position of the emitted instruction.
  FParser->SetSourceColumn(static_cast<Integer>(To - LineStart));
  FTokEnd = FParser->GetSourceColumn();
  Next();
  Emit(ocOut, Number);
}

// --- Expressions ------------------------------------------------------------------------------

THalCompiler::TCompilation::TExpr THalCompiler::TCompilation::Expression() {
  TNesting Nesting(*this);
  TExpr L = Relation();
  for (;;) {
    bool And = IsSym('&');
    if (!And && !IsSym('|')) return L;
    TPosition At = Here();
    Next();
    // The sign may be written once or twice: '&' and '&&' mean the same here. Both operators bind
    // weaker than the comparisons, unlike `and` and `or`, which sit at the level of '*' and '+'.
    if (IsSym(And ? '&' : '|')) Next();
    L = ShortCircuit(std::move(L), And, &TCompilation::Relation, At);
  }
}

THalCompiler::TCompilation::TExpr THalCompiler::TCompilation::Relation() {
  TExpr L = Additive();
  TPosition At = Here();
  Integer Op;
  if (IsSym('<')) {
    Next();
    if (IsSym('=')) {
      Next();
      Op = ocLessEqual;
    } else if (IsSym('>')) {
      Next();
      Op = ocNotEqual;
    } else {
      Op = ocLess;
    }
  } else if (IsSym('>')) {
    Next();
    Op = IsSym('=') ? ocGreaterEqual : ocGreater;
    if (Op == ocGreaterEqual) Next();
  } else if (IsSym('=')) {
    Next();
    Op = ocEqual;
  } else {
    return L;
  }
  Integer Start = CodeSize();
  TExpr R = Additive();
  TExpr E = Combine(std::move(L), Op, std::move(R), Start, At);
  // Set after Combine, so it marks the size right behind the comparison. A folded comparison left
  // no instruction and must not set it. One relation takes a single comparison, so in A < B < C
  // the second sign is left to the caller.
  if (!E.IsConst()) FRelationEnd = CodeSize();
  return E;
}

THalCompiler::TCompilation::TExpr THalCompiler::TCompilation::Additive() {
  TExpr L = Term();
  for (;;) {
    TPosition At = Here();
    Integer Op;
    if (FTok == kwOr) {
      Next();
      L = ShortCircuit(std::move(L), false, &TCompilation::Term, At);
      continue;
    }
    if (FTok == kwXor) Op = ocXor;
    else if (IsSym('+')) Op = ocAdd;
    else if (IsSym('-')) Op = ocSub;
    else return L;
    Next();
    // Taken before the right operand is compiled, so Combine can tell whether that operand was a
    // single copy instruction.
    Integer Start = CodeSize();
    TExpr R = Term();
    L = Combine(std::move(L), Op, std::move(R), Start, At);
  }
}

THalCompiler::TCompilation::TExpr THalCompiler::TCompilation::Term() {
  TExpr L = Primary();
  for (;;) {
    TPosition At = Here();
    Integer Op;
    switch (FTok) {
      case kwAnd:
        Next();
        L = ShortCircuit(std::move(L), true, &TCompilation::Primary, At);
        continue;
      case kwBetween: L = Between(std::move(L), At); continue;
      case kwDiv: Op = ocIntDiv; break;
      case kwLike: Op = ocLike; break;
      case kwMod: Op = ocMod; break;
      case kwShl: Op = ocShl; break;
      case kwShr: Op = ocShr; break;
      case Sym('*'): Op = ocMul; break;
      case Sym('/'): Op = ocDivide; break;
      default: return L;
    }
    Next();
    Integer Start = CodeSize();
    TExpr R = Primary();
    L = Combine(std::move(L), Op, std::move(R), Start, At);
  }
}

// L op R, two-address: the result is in L's slot. Two constants fold; a constant right operand
// is the instruction's constant source; a right operand that only copied a variable is replaced
// by the variable itself.
THalCompiler::TCompilation::TExpr THalCompiler::TCompilation::Combine(TExpr L, Integer Op, TExpr R, Integer RightStart,
                                                                      TPosition At) {
  // Folding errors, such as a type an operator does not take, are raised at the operator's
  // position and not where the scan stands. ErrorAt applies this in the modes where it keeps
  // positions.
  auto Fail = [&] { ErrorAt("Operator not applicable to this operand type", At); };
  bool ZeroDivisor = (Op == ocDivide || Op == ocIntDiv || Op == ocMod) && R.IsConst() && IsZero(R.Value);
  if (L.IsConst() && R.IsConst()) {
    if (ZeroDivisor) ErrorAt("Division by zero", At);
    try {
      L.Value = FoldBinary(Op, L.Value, R.Value);
    } catch (const EAbort&) {
      throw;
    } catch (const Exception&) {
      Fail();
    }
    return L;
  }
  if (R.IsConst()) {
    if (Op == ocDivide) {
      if (ZeroDivisor) ErrorAt("Division by zero", At);
      double Inverse = 0;
      try {
        Inverse = 1.0 / R.Value.AsDouble();
      } catch (const Exception&) {
        Fail();
      }
      // Division by a constant becomes a multiplication by its inverse: X / 4 is emitted as X *
      // 0.25. A zero divisor has been refused just before.
      Emit(ocConstSource + ocMul, L.Slot, AddConst(Variant(Inverse)));
    } else if (Op == ocAdd && IsNumber(R.Value) && !IsReal(R.Value) && R.Value.AsDouble() == 1) {
      Emit(ocIncrement, L.Slot);
    } else {
      Emit(ocConstSource + Op, L.Slot, AddConst(R.Value));
    }
    return L;
  }
  if (L.IsConst()) {
    // The operation writes into its left slot, so a constant on the left has to be loaded into a
    // fresh one. It is loaded as an operand, which keeps 2.0 a real.
    Integer T = Materialize(L.Value, true);
    Emit(Op, T, R.Slot);
    return {Variant(), T};
  }
  Integer Source = R.Slot;
  // For A + B the right operand was one copy of B to a temporary. That copy is removed and the add
  // names B itself, leaving a copy of A and one add.
  if (CodeSize() == RightStart + 1 && Code(RightStart).Op == ocAssign && Code(RightStart).A == R.Slot) {
    Source = Code(RightStart).B;
    C.FCode.pop_back();
    GiveBack(R.Slot);
  }
  Emit(Op, L.Slot, Source);
  return L;
}

// `and` and `or` skip their right operand when the left one decides. A constant left operand
// decides at compile time: the right operand's code is then dropped, or the constant is loaded
// for the operation.
THalCompiler::TCompilation::TExpr THalCompiler::TCompilation::ShortCircuit(TExpr L, bool IsAnd,
                                                                           TExpr (TCompilation::*Right)(),
                                                                           TPosition At) {
  const Integer Op = IsAnd ? ocAnd : ocOr;
  if (!L.IsConst()) {
    Integer Label = NewLabel();
    // When the jump is taken, the left slot already holds the answer, and it is the slot Combine
    // writes into on the other path, so both ways meet at the label with the result in one place.
    EmitCondJump(IsAnd ? ocJumpIfFalse : ocJumpIfTrue, L.Slot, Label);
    Integer Start = CodeSize();
    TExpr R = (this->*Right)();
    L = Combine(std::move(L), Op, std::move(R), Start, At);
    Define(Label);
    return L;
  }
  Integer Start = CodeSize(), Slots = FSlot;
  TExpr R = (this->*Right)();
  if (!R.IsConst()) {
    const Variant& V = L.Value;
    // With integers the operators work on bits: 0 and X is 0, and -1 or X is -1, so these decide
    // just as False and True do. Another integer, such as 6 in `6 and X`, needs the right side.
    // The right operand is parsed in either case, so its syntax errors are still found.
    bool Decides = IsAnd ? (V.Type() == varBoolean ? !V.AsBoolean() : IsInt(V) && V.RawInteger() == 0)
                         : (V.Type() == varBoolean ? V.AsBoolean() : IsInt(V) && V.RawInteger() == -1);
    if (Decides) {
      Truncate(Start, Slots);
      return L;
    }
  }
  return Combine(std::move(L), Op, std::move(R), Start, At);
}

THalCompiler::TCompilation::TExpr THalCompiler::TCompilation::Between(TExpr L, TPosition At) {
  Next();
  TExpr Low = Primary();
  Expect(kwAnd, "AND");
  TExpr High = Primary();
  if (L.IsConst() && Low.IsConst() && High.IsConst()) {
    try {
      L.Value = VarCompareOp(Low.Value, L.Value, opCmpLE) && VarCompareOp(L.Value, High.Value, opCmpLE);
    } catch (const Exception&) {
      ErrorAt("Operator not applicable to this operand type", At);
    }
    return L;
  }
  // L's slot receives the result. The upper bound does not fit the two operand fields and follows
  // as a data word.
  Integer Dest = SlotOf(L), From = SlotOf(Low), To = SlotOf(High);
  BeginData();
  Emit(ocBetween, Dest, From);
  EmitData(To);
  return L;
}

THalCompiler::TCompilation::TExpr THalCompiler::TCompilation::Primary() {
  TNesting Nesting(*this);
  const bool HandlerValue = std::exchange(FHandlerValue, false);
  switch (FTok) {
    case kwNot:
    case Sym('-'): {
      TPosition At = Here();
      bool Not = FTok == kwNot;
      Next();
      // The sign and `not` take a Primary, so they bind tighter than the binary operators: -A * B
      // is (-A) * B, and `not A = B` compares the negated A.
      TExpr E = Primary();
      if (!E.IsConst()) {
        Emit(Not ? ocNot : ocNegate, E.Slot);
        return E;
      }
      try {
        E.Value = FoldUnary(Not ? ocNot : ocNegate, E.Value);
      } catch (const Exception&) {
        ErrorAt("Operator not applicable to this operand type", At);
      }
      return E;
    }
    case Sym('+'): Next(); return Primary();
    // Nil is the Integer 0, the value a script's pointer variable holds for no block.
    case kwNil: Next(); return {Variant(0)};
    case Sym('@'): {
      Next();
      TPosition At = Here();
      TIdentListItem* Id = FTok == tIdent ? FindIdent(FText, At) : nullptr;
      // Only a routine of the script can follow '@'; a variable's place is not available as a
      // value.
      if (!Id || Id->Kind == ikVariable) ExpectedFound("Procedure or function");
      AnsiString Name = FText;
      Next();
      return {Variant(), RoutineValue(Name)};
    }
    case tInteger: {
      TExpr E{IntegerConstant(FInt)};
      Next();
      return E;
    }
    case tReal: {
      TExpr E{Variant(FReal)};
      Next();
      return E;
    }
    case tString: {
      TExpr E{Variant(std::string_view(FText))};
      Next();
      return E;
    }
    case Sym('('): {
      Next();
      TExpr E = Expression();
      Expect(Sym(')'), ")");
      return E;
    }
    case Sym('['): return ArrayConstructor();
    case tIdent: return IdentPrimary(HandlerValue);
    default: ExpectedFound("Expression");
  }
}

// A routine as a value: the runner's evaluator answers "@Name" with the routine of this run, so
// the program itself holds only the name.
Integer THalCompiler::TCompilation::RoutineValue(const AnsiString& Name) {
  Integer T = NewTemp();
  Emit(ocLoadConst, T, AddConst(Variant(AnsiString("@") + Name)));
  Emit(ocEvaluate, T);
  return T;
}

THalCompiler::TCompilation::TExpr THalCompiler::TCompilation::ArrayConstructor() {
  Next();
  if (IsSym(']') || IsSym(')')) ExpectedFound("Expression");
  Integer T = NewTemp();
  // The element count is not known before the list ends, so it is patched into B below.
  Integer New = Emit(ocNewArray, T, 0);
  Integer Count = 0;
  for (;;) {
    Integer Element = CompileExpression();
    Emit(ocInitElement, Count++, Element);
    // ocInitElement uses its two fields for index and element, so the array's slot travels in the
    // A field of the ocNop behind it. The pair must stay together.
    Emit(ocNop, T);
    if (!IsSym(',')) break;
    Next();
  }
  if (!IsSym(']') && !IsSym(')')) Expected("]");
  Next();
  if (New >= 0) Code(New).B = Count;
  return {Variant(), T};
}

THalCompiler::TCompilation::TExpr THalCompiler::TCompilation::IdentPrimary(bool HandlerValue) {
  TPosition At = Here();
  AnsiString Name = FText;
  if (SameText(Name, "True") || SameText(Name, "False")) {
    Next();
    return {Variant(SameText(Name, "True"))};
  }
  // The order of these lookups decides what hides what: script identifiers come first, then
  // declared constants, registered constants, the component's names, the mathematical functions,
  // and at last the names left to run time.
  if (TIdentListItem* Id = FindIdent(Name, At)) {
    Next();
    Integer S = -1;
    if (Id->Kind == ikVariable) {
      if (IsSym('[')) return {Variant(), Postfix(IndexedVariable(Id->Value), false)};
      // The variable is copied so that the operators, which write into their left slot, do not
      // change it. Combine, AssignTo and JumpUnless remove the copy where it turns out not to be
      // needed.
      S = NewTemp();
      Emit(ocAssign, S, Id->Value);
    } else if (Id->Kind == ikFunction) {
      S = CallRoutine(Id);
    } else if (HandlerValue && !IsSym('(')) {
      return {Variant(), RoutineValue(Name)};
    } else {
      ErrorAt("Invalid procedure usage", At);
    }
    return {Variant(), Postfix(S, false)};
  }
  Variant Value;
  if (FindDeclConst(Name, Value)) {
    Next();
    if (!IsSym('[')) return {Value};
    Integer T = NewTemp();
    Emit(ocLoadConst, T, AddConst(Value));
    return {Variant(), Postfix(T, false)};
  }
  Next();
  if (SameText(Name, "Unassigned")) return {Variant()};
  if (IsRegisteredConstant(Name)) {
    GetRegisteredConstantValue(Name, Value);
    return {Value};
  }
  TNativeShape Shape{};
  if (FComponent && FRunner->FindGlobalName(Name, Shape)) return {Variant(), NativeCall(Name, Shape)};
  if (FComponent && FRunner->ResolveIdentifier(Name, Value)) return {Value};
  // The names of the mathematical functions count only with a '(' behind them; otherwise the name
  // goes on to run time. The operation works in place on its argument's slot, and a constant
  // argument is folded.
  if (IsSym('('))
    for (const TMathName& M : MathNames) {
      if (!SameText(Name, M.Name)) continue;
      Next();
      TExpr E = Expression();
      Expect(Sym(')'), ")");
      if (!E.IsConst()) {
        Emit(M.Op, E.Slot);
        return E;
      }
      try {
        E.Value = FoldUnary(M.Op, E.Value);
      } catch (const Exception&) {
        ErrorAt("Operator not applicable to this operand type", At);
      }
      return E;
    }
  if (SameText(Name, "Evaluate")) {
    Integer S = CompileExpression();
    Emit(ocEvaluate, S);
    return {Variant(), S};
  }
  // A class name called like a function is a cast, and the value inside passes through unchanged.
  // A member or index after it forces the value into a slot.
  if (IsSym('(') && IsRegisteredClassName(Name)) {
    Next();
    TExpr E = Primary();
    Expect(Sym(')'), ")");
    if (!IsSym('.') && !IsSym('[')) return E;
    return {Variant(), Postfix(SlotOf(E), false)};
  }
  return {Variant(), LateBound(std::move(Name), false, false, At)};
}

// "." members and "[" indices after a value in Slot; a member chain at the start of a statement
// may end in an assignment (then there is no result: -1). Slot -1: the object is pushed already.
Integer THalCompiler::TCompilation::Postfix(Integer Slot, bool AllowAssign) {
  for (;;) {
    if (IsSym('.')) {
      // With -1 the caller has pushed the object already. LateBound takes over the rest of the
      // chain and removes the object at its end, so the loop repeats only for indices such as
      // A[1][2].
      if (Slot >= 0) Emit(ocPushObject, Slot);
      Next();
      TPosition At = Here();
      if (FTok != tIdent && FTok >= tSymbol) ExpectedFound("Identifier");
      AnsiString Name = FText;
      Next();
      return LateBound(std::move(Name), true, AllowAssign, At);
    }
    if (!IsSym('[') || Slot < 0) return Slot;
    Next();
    std::vector<Integer> Indices;
    IndexList(Indices);
    Slot = IndexRead(Slot, Indices);
  }
}

void THalCompiler::TCompilation::IndexList(std::vector<Integer>& Indices) {
  for (;;) {
    Indices.push_back(CompileExpression());
    if (!IsSym(',')) break;
    Next();
  }
  Expect(Sym(']'), "]");
}

Integer THalCompiler::TCompilation::IndexRead(Integer From, const std::vector<Integer>& Indices) {
  if (Indices.size() == 1) {
    // The element replaces its own index: the first index's slot is the result, so no further
    // temporary is needed.
    Emit(ocIndexRead, Indices[0], From);
    return Indices[0];
  }
  BeginData();
  Emit(ocMultiIndexRead, static_cast<Integer>(Indices.size()), From);
  for (Integer I : Indices) EmitData(I);
  return Indices[0];
}

bool THalCompiler::TCompilation::CallsNothing(Integer At) {
  for (Integer K = At; K < CodeSize(); ++K) {
    const Integer Op = Code(K).Op, Base = BaseOpcode(Op);
    // ocBetween lies within the range of pure operators but is refused, because its data word
    // follows as an instruction whose Op field is a slot number and must not be read as an opcode.
    // Jumps and calls fail the test too, and DropInstruction depends on that.
    const bool Pure = (Base >= ocAdd && Base <= ocLess && Base != ocBetween) || Op == ocLoadConst || Op == ocAssign ||
                      Op == ocLoadInteger || Op == ocLoadBoolean || Op == ocNegate || Op == ocIncrement ||
                      Op == ocDecrement;
    if (!Pure) return false;
  }
  return true;
}

// Var[...] in an expression, at the "[". The element is read from the variable itself when the
// index code cannot change the variable (it calls nothing); otherwise from a copy taken first, so
// the value indexed is the one the variable held before the index was computed. A temporary
// holding the array would share it, and each later element write would copy the whole array.
Integer THalCompiler::TCompilation::IndexedVariable(Integer Var) {
  // The copy is emitted first and taken away if it proves unnecessary, since the index code is
  // known only after it is compiled. For A[I] it goes; for A[F(I)] it stays, because F might
  // assign to A.
  const Integer Copy = NewTemp();
  const Integer At = Emit(ocAssign, Copy, Var);
  Next();
  std::vector<Integer> Indices;
  IndexList(Indices);
  Integer From = Copy;
  // Nothing after the copy jumps or is jumped to from outside it, so it may be dropped.
  if (At >= 0 && CallsNothing(At + 1)) {
    DropInstruction(At);
    From = Var;
  }
  return IndexRead(From, Indices);
}

// A name left to run time: a call or read by name (or a property write), then further members.
Integer THalCompiler::TCompilation::LateBound(AnsiString Name, bool Member, bool AllowAssign, TPosition At) {
  // In strict mode an unknown name is refused now and not at run time. It applies to the first
  // name of a chain only, since what members an object has is not known here.
  if (!Member && FRunner && FRunner->StrictNames() && FComponent && FRunner->GetUserVarID(Name) < 0 &&
      !IsRegisteredName(Name) && !FRunner->HasNamedItem(Name))
    ErrorAt("Unknown identifier: " + Name, At);
  Integer Result = -1;
  for (;;) {
    Integer Number = AddName(Name);
    std::vector<Integer> Args;
    if (IsSym('(') || IsSym('[')) {
      const char Close = IsSym('(') ? ')' : ']';
      Next();
      if (IsSym(Close)) {
        Next();
      } else {
        for (;;) {
          Integer Start = CodeSize();
          Integer Arg = CompileExpression();
          // A variable passed alone goes by reference, so that the callee can change it.
          if (CodeSize() == Start + 1 && Code(Start).Op == ocAssign && Code(Start).A == Arg) Code(Start).Op = ocMakeRef;
          Args.push_back(Arg);
          if (IsSym(',')) {
            Next();
            continue;
          }
          if (IsSym(Close)) {
            Next();
            break;
          }
          if (IsSym(')') || IsSym(']')) Expected(std::string_view(&Close, 1));
          ExpectedOr(")", "]");
        }
      }
    }
    if (AllowAssign && !FConstRequired && IsAssignment()) {
      SkipAssignment();
      // Lets a bare procedure name on the right side stand for the procedure itself, as in
      // `Button.OnClick := DoClick`. The value joins the indices as the last argument of the
      // write.
      FHandlerValue = true;
      Args.push_back(CompileExpression());
      BeginData();
      Emit(ocSetName, Number, static_cast<Integer>(Args.size()));
      for (Integer A : Args) EmitData(A);
      return -1;  // a property write leaves nothing on the object stack
    }
    Result = NewTemp();
    // Without arguments the name fits the instruction's two fields. With arguments B holds their
    // count, so the name's number moves to the first data word and the slots follow it.
    if (Args.empty()) {
      Emit(Member ? ocGetNameOn : ocGetName, Result, Number);
    } else {
      BeginData();
      Emit(Member ? ocCallNameOn : ocCallName, Result, static_cast<Integer>(Args.size()));
      EmitData(Number);
      for (Integer A : Args) EmitData(A);
    }
    if (!IsSym('.')) break;
    Next();
    if (FTok != tIdent && FTok >= tSymbol) ExpectedFound("Identifier");
    Name = FText;
    Next();
    Member = true;
  }
  // Balances the object stack after the chain's last member. The write above returns before this
  // point.
  Emit(ocPopObject);
  return Result;
}

// A call of a script routine: the arguments pushed (references for `var` parameters), missing
// trailing ones from their defaults; a function's result popped into a new temporary.
Integer THalCompiler::TCompilation::CallRoutine(TIdentListItem* Routine) {
  const bool IsFunction = Routine->Kind == ikFunction;
  // The result's place goes below the arguments, which is where Heading put the Result variable.
  if (IsFunction) Emit(ocPushEmpty);
  const Integer N = static_cast<Integer>(Routine->Parameters.size());
  const Integer Required = N - static_cast<Integer>(Routine->Defaults.size());
  Integer Given = 0;
  if (IsSym('(')) {
    Next();
    if (IsSym(')') && Required <= 0) {
      Next();
    } else {
      for (;;) {
        if (Given >= N) Expected(")");
        if (Routine->Parameters[static_cast<size_t>(Given)].Mode == pmVar) {
          TPosition At;
          // A var parameter takes a variable's name and nothing more; FindVariable refuses an
          // expression.
          Emit(ocPushRef, FindVariable(At)->Value);
        } else {
          // A variable is pushed as it stands, not through a temporary copy of it.
          const Integer Start = CodeSize();
          const Integer Temps = FSlot;
          const Integer Arg = CompileExpression();
          TProgItem* Copy = CodeSize() == Start + 1 ? &Code(Start) : nullptr;
          if (Copy && Copy->Op == ocAssign && Copy->A == Arg && Arg == FSlot - 1)
            *Copy = {Copy->B, 0, ocPush, Copy->Line, Copy->Column};
          else Emit(ocPush, Arg);
          // The argument is a copy on the stack now: the temporaries that computed it serve
          // again, so that a frame holds fewer slots to make and clear.
          ReuseTemps(Temps);
        }
        ++Given;
        if (Given == N) {
          Expect(Sym(')'), ")");
          break;
        }
        if (IsSym(',')) {
          Next();
          continue;
        }
        if (IsSym(')')) {
          if (Given < Required) Error("Bad parameters count");
          Next();
          break;
        }
        Expected("Comma");
      }
    }
  }
  if (Given < Required) Error("Bad parameters count");
  // With three parameters of which the last has a default, Required is 2. A call with two
  // arguments pushes Defaults[0] for the third.
  for (Integer I = Given; I < N; ++I) Emit(ocPushConst, Routine->Defaults[static_cast<size_t>(I - Required)]);
  Integer Call = Emit(ocCall, Routine->Value);
  // Holds the routine's label until Resolve. The routine is remembered so that a call to one
  // without a body can be reported by name.
  if (Call >= 0) FFixups.push_back({Call, false, Routine});
  if (!IsFunction) return -1;
  Integer T = NewTemp();
  Emit(ocPop, T);
  return T;
}

// A global routine of the script component, called directly; its signature fixes the arguments.
Integer THalCompiler::TCompilation::NativeCall(const AnsiString& Name, TNativeShape Shape) {
  const Integer Count = NativeArgCount(Shape);
  const Integer Number = AddName(Name);
  std::vector<Integer> Args;
  // A negative count stands for a varying number: the list then needs at least one argument and
  // ends where no comma follows. A routine without parameters may be written with or without empty
  // parentheses.
  if (Count != 0) {
    Expect(Sym('('), "(");
    for (;;) {
      Args.push_back(CompileExpression());
      if (Count > 0 && static_cast<Integer>(Args.size()) == Count) break;
      if (IsSym(',')) {
        Next();
        continue;
      }
      if (Count < 0) break;
      Expected("Comma");
    }
    Expect(Sym(')'), ")");
  } else if (IsSym('(')) {
    Next();
    Expect(Sym(')'), ")");
  }
  Integer Result = NewTemp();
  BeginData();
  Emit(ocCallNative, Result, Number);
  // The argument count is the first data word, because A and B already hold the result's slot and
  // the name's number; the argument slots follow.
  EmitData(static_cast<Integer>(Args.size()));
  for (Integer A : Args) EmitData(A);
  return Result;
}

// --- THalCompiler -----------------------------------------------------------------------------

THalCompiler::THalCompiler(TCompilerSite* Runner)
    : FRunner(Runner),
      FIdents(std::make_unique<TIdentList>()),
      FLabelNames(std::make_unique<TIdentList>()),
      FConsts(std::make_unique<TConstList>()),
      FLabels(std::make_unique<TIDLabelList>()),
      FDeclConsts(std::make_unique<TDeclConstList>()) {}

THalCompiler::THalCompiler(std::string_view Source, AnsiString FileName, TCompilerSite* Runner, TStream* Output)
    : THalCompiler(Runner) {
  FSource = AnsiString(Source);
  FFileName = std::move(FileName);
  FOutput = Output;
}

THalCompiler::THalCompiler(TStream& State, TCompilerSite* Runner) : THalCompiler(Runner) {
  TCompilerStateImage Image;
  // The two identifier lists are lent to the image, so reading fills them directly; constants,
  // labels and code come back in the image and are taken over by LoadState.
  Image.LabelNames = FLabelNames.get();
  Image.Identifiers = FIdents.get();
  {
    TReader Reader(&State);
    ReadCompilerState(Reader, Image);
  }
  LoadState(Image);
}

std::unique_ptr<THalCompiler> THalCompiler::FromSavedProgram(std::string_view Bytes, TCompilerSite* Runner,
                                                             TProgramImage& Image, size_t* Consumed) {
  std::unique_ptr<THalCompiler> Result(new THalCompiler(Runner));
  TCompilerStateImage State;
  State.LabelNames = Result->FLabelNames.get();
  State.Identifiers = Result->FIdents.get();
  // Image receives the program and is then copied into the compiler, so a restored compiler can
  // answer SavedProgram again without compiling.
  Image = ReadSavedProgram(Bytes, State, Consumed);
  Result->LoadState(State);
  Result->FImage = Image;
  Result->FNames = Image.Names;
  Result->FGlobalCount = Image.GlobalCount;
  Result->FInitBlock = Image.InitBlock;
  return Result;
}

THalCompiler::~THalCompiler() = default;

void THalCompiler::Compile() {
  // The findings of an earlier run are cleared first, so after an error the lists describe this
  // run alone.
  FErrors.clear();
  FBlockStarts.clear();
  FBlockEnds.clear();
  TCompilation(*this).Run();
}

TCompilerStateImage THalCompiler::StateImage() {
  TCompilerStateImage State;
  State.SlotCounter = FSlotCounter;
  // The image borrows the lists owned by this compiler and must not outlive it; constants, labels
  // and code are copied.
  State.LabelNames = FLabelNames.get();
  State.Identifiers = FIdents.get();
  for (Integer I = 0; I < FConsts->Count(); ++I) State.Constants.push_back(FConsts->Value(I));
  for (Integer I = 0; I < FLabels->Count(); ++I) {
    const TIDLabelItem* L = FLabels->Labels(I);
    State.Labels.push_back({L->Referenced, L->Defined, L->InstructionIndex});
  }
  State.Code = FCode;
  return State;
}

void THalCompiler::LoadState(TCompilerStateImage& State) {
  FSlotCounter = State.SlotCounter;
  // Code refers to constants and labels by number, so both are added in the saved order. A new
  // label is made for each entry, and its three fields are then overwritten with the saved state.
  for (const Variant& V : State.Constants) FConsts->AddConst(V);
  for (const TLabelState& L : State.Labels) {
    TIDLabelItem* Item = FLabels->Labels(FLabels->NewUnreferencedLabel());
    Item->Referenced = L.Referenced;
    Item->Defined = L.Defined;
    Item->InstructionIndex = L.Index;
  }
  // The code is moved out, so the caller's image has none afterwards.
  FCode = std::move(State.Code);
}

void THalCompiler::SaveToStream(TStream& Stream) {
  TWriter Writer(&Stream);
  WriteCompilerState(Writer, StateImage());
}

std::string THalCompiler::SavedProgram() { return WriteSavedProgram(StateImage(), FImage); }

}  // namespace qw

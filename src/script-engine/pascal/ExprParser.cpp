/*
 * Evaluates one expression of the Pascal syntax straight from its text, computing each value as
 * soon as its operands are read. Expression, SimpleExpr, Term and Factor call one another from the
 * weakest binding to the strongest, and Postfix then applies indexes and members to what Factor
 * read. The rules share the scanner's position and a two-token lookahead, which must be refilled
 * by Peek after tokens are consumed. Names go through ResolveName, and script routines and object
 * members are really called during parsing, so their effects remain even when a later part of the
 * text raises an error.
 */
#include "script-engine/pascal/ExprParser.h"

#include <algorithm>
#include <charconv>

#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "base/VarArray.h"
#include "script-engine/pascal/Arith.h"
#include "script-engine/pascal/Compiler.h"
#include "script-engine/pascal/PascalRunner.h"
#include "script-engine/pascal/IdentList.h"
#include "script-engine/pascal/Names.h"
#include "script-engine/parser/ModuleParser.h"
#include "script-engine/pascal/Runtime.h"
#include "script-engine/bridge/Bridge.h"

namespace qw {

QW_CLASS_IMPL(TExprParser, "dcDelphiRunner")
QW_CLASS_IMPL(EExpressionParser, "dcDelphiRunner")

namespace {

// Words of the language that also serve as names (as the compiler reads them).
Variant DotTextToFloat(const AnsiString& Text) {
  double Value = 0;
  // from_chars takes a dot as the decimal separator whatever the locale. The end pointer is
  // compared too, because it stops quietly at the first character it can't use: "1.5x" would
  // otherwise pass as 1.5.
  auto [End, Ec] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Ec != std::errc() || End != Text.data() + Text.size())
    throw EConvertError("'" + Text + "' is not a valid floating point value");
  return Variant(Value);
}

[[noreturn]] void SyntaxError(const AnsiString& What) { throw EExpressionParser("Syntax error: " + What); }

}  // namespace

// Describes a value for display. References are followed first; plain values use their normal
// text, and interfaces are tested from the most specific case to the least. A component named
// Button1 of class TButton gives "Button1: TButton", one without a name just "TButton".
AnsiString ValueText(const Variant& Value) {
  const Variant& V = DerefVariant(Value);
  if (V.Type() != varDispatch && V.Type() != varUnknown) return VarToStr(V);
  ComPtr<IDispatch> Dispatch;
  if (V.AsInterface()) VariantToDispatch(V, Dispatch);
  // An interface that yields no dispatch is still something, so only a null pointer is shown as
  // "nil".
  if (!Dispatch) return V.AsInterface() ? "(interface)" : "nil";
  if (TClass Class = GetWrappedClass(Dispatch.Get())) return AnsiString("class ") + Class->ClassName();
  if (!WrapperOf(Dispatch.Get())) return "(object)";  // another program's object
  TObject* Object = GetWrappedObject(Dispatch.Get());
  if (!Object) return "nil";
  const AnsiString Class = Object->ClassName();
  auto* Component = dynamic_cast<TComponent*>(Object);
  return Component && !Component->Name().empty() ? Component->Name() + ": " + Class : Class;
}

TExprParser::TExprParser(TComponent* AOwner) : TCustomDCParser(AOwner) { InitPascalSyntax(); }

// Reads two tokens ahead and puts the scanner back, so nothing is consumed. Two are needed because
// ">=", "<=" and "<>" arrive as two symbols. The result describes the position at the call and is
// stale after the next NextToken.
void TExprParser::Peek() {
  SaveState();
  for (Integer K = 0; K < 2; ++K) {
    FKind[K] = NextToken();
    FText[K] = GetTokenText();
    FWord[K] = WordId();
  }
  RestoreState();
}

Integer TExprParser::NextToken() {
  Integer Kind;
  do Kind = ScanToken();
  while (Kind == ttComment);
  return Kind;
}

// Consumes the next token whether or not it matches. For "(1" the message is only "')' expected",
// since at the end of the text there is no token to quote.
void TExprParser::Expect(char C) {
  NextToken();
  if (IsSymbol(C)) return;
  const AnsiString Expected = Format("'%s' expected", {AnsiString(1, C)});
  SyntaxError(IsEOF() ? Expected : Expected + " but " + GetTokenText() + " found");
}

void TExprParser::Unexpected() {
  if (IsEOF()) SyntaxError("operand expected");
  SyntaxError("unexpected " + GetTokenText());
}

// Anything left after a full expression is an error: "1 + 2 3" computes 3 and is then refused.
void TExprParser::WholeExpression(Variant& Value) {
  Expression(Value);
  if (NextToken() != ttEOF) Unexpected();
}

// Consumes the operator's tokens, reads the right operand with the next tighter rule and folds it
// into Value. Since the callers loop, 10 - 3 - 2 becomes 7 and then 5. The right side is evaluated
// before folding, so "and" and "or" do not short-circuit.
void TExprParser::ApplyOperator(Integer Op, Integer Length, Variant& Value, TRule Rule) {
  for (Integer K = 0; K < Length; ++K) NextToken();
  Variant Right;
  (this->*Rule)(Right);
  Value = FoldBinary(Op, Value, Right);
}

// At most one comparison, as in the language: 1 < 2 < 3 is a syntax error.
void TExprParser::Expression(Variant& Value) {
  SimpleExpr(Value);
  Peek();
  // Taken before any token is consumed, as ApplyOperator moves past the operator. The two-symbol
  // forms are tested before plain "<", which would otherwise leave "=" or ">" to be read as an
  // operand.
  const bool EqualsNext = FKind[1] == ttSymbol && FText[1] == "=";
  if (NextIsSymbol('=')) ApplyOperator(ocEqual, 1, Value, &TExprParser::SimpleExpr);
  else if (NextIsSymbol('>'))
    ApplyOperator(EqualsNext ? ocGreaterEqual : ocGreater, EqualsNext ? 2 : 1, Value, &TExprParser::SimpleExpr);
  else if (NextIsSymbol('<') && (EqualsNext || (FKind[1] == ttSymbol && FText[1] == ">")))
    ApplyOperator(EqualsNext ? ocLessEqual : ocNotEqual, 2, Value, &TExprParser::SimpleExpr);
  else if (NextIsSymbol('<')) ApplyOperator(ocLess, 1, Value, &TExprParser::SimpleExpr);
}

void TExprParser::SimpleExpr(Variant& Value) {
  Term(Value);
  for (;;) {
    Peek();
    const Integer Op = NextIsSymbol('+')      ? ocAdd
                       : NextIsSymbol('-')    ? ocSub
                       : NextIsKeyword(kwOr)  ? ocOr
                       : NextIsKeyword(kwXor) ? ocXor
                                              : -1;
    if (Op < 0) return;
    ApplyOperator(Op, 1, Value, &TExprParser::Term);
  }
}

void TExprParser::Term(Variant& Value) {
  Factor(Value);
  for (;;) {
    Peek();
    // "and" binds like "*", so comparisons joined by it need parentheses: "a > 1 and b < 2" groups
    // as a > (1 and b), and the remaining "<" is an error. In 2 + 3 * 4 this loop yields 12 before
    // SimpleExpr adds.
    const Integer Op = NextIsKeyword(kwShl)    ? ocShl
                       : NextIsKeyword(kwShr)  ? ocShr
                       : NextIsKeyword(kwAnd)  ? ocAnd
                       : NextIsKeyword(kwDiv)  ? ocIntDiv
                       : NextIsKeyword(kwMod)  ? ocMod
                       : NextIsKeyword(kwLike) ? ocLike
                       : NextIsSymbol('*')     ? ocMul
                       : NextIsSymbol('/')     ? ocDivide
                                               : -1;
    if (Op < 0) return;
    ApplyOperator(Op, 1, Value, &TExprParser::Factor);
  }
}

void TExprParser::Factor(Variant& Value) {
  constexpr Integer MaxNesting = 1000;
  // Parentheses, unary operators, arguments and casts all recurse through here, so this one limit
  // protects the stack. The test precedes the increment, and the scope exit restores the depth
  // when an exception passes through too.
  if (FDepth >= MaxNesting) throw EExpressionParser("Nesting too deep");
  ++FDepth;
  TScopeExit Leave([this] { --FDepth; });
  const Integer Kind = NextToken();
  // Copied now, because reading further tokens changes the current token's text.
  const AnsiString Text = GetTokenText();
  switch (Kind) {
    case ttString:
      if (Unterminated()) SyntaxError("unterminated string");
      // The language's literal: quoted parts with doubled quotes, #nn and #$hh codes.
      Value = Variant(std::string_view(TModuleParser::DecodeString(Text)));
      break;
    case ttIdentifier: Identifier(Text, Value); break;
    case ttInteger: Value = Variant(StrToInt(Text)); break;
    case ttFloat: Value = DotTextToFloat(Text); break;
    case ttKeyword:
      if (WordId() == kwNil) {
        // nil is the integer 0 here, so a member access on it fails with "Object type required".
        Value = Variant(0);
      } else if (WordId() == kwNot) {
        Variant Operand;
        Factor(Operand);
        Value = FoldUnary(ocNot, Operand);
        return;  // the operand took its own postfix operators
      } else if (IsNameKeyword(WordId())) {
        Identifier(Text, Value);
      } else {
        Unexpected();
      }
      break;
    case ttSymbol:
      if (IsSymbol('(')) {
        Expression(Value);
        Expect(')');
      } else if (IsSymbol('+')) {
        Factor(Value);
        return;
      } else if (IsSymbol('-')) {
        Variant Operand;
        // The operand is a whole factor with its postfix parts, so -A[1] negates the element,
        // while -2 * 3 negates 2 first.
        Factor(Operand);
        Value = FoldUnary(ocNegate, Operand);
        return;
      } else {
        Unexpected();
      }
      break;
    default: Unexpected();  // the end of the text among them: an operand is missing
  }
  Postfix(Value);
}

// The prefix under which names are looked up first-hand in the running routine: a last call stack
// entry "Calc" gives "Calc.". It is empty without a program or outside any routine.
AnsiString TExprParser::CurrentScope() {
  TBinProg* Program = Runner->Program();
  if (!Program) return {};
  const std::vector<AnsiString> Names = Program->CallStackNames();
  return Names.empty() ? AnsiString() : Names.back() + ".";
}

void TExprParser::Identifier(const AnsiString& Name, Variant& Value) {
  const AnsiString Scope = CurrentScope();
  std::vector<Variant> Args;  // an item member's arguments, read once
  bool ArgsRead = false;
  TNameContext Context;
  Context.Scope = Scope;
  // ResolveName offers candidate meanings to this callback; true takes one and false lets the
  // search go on. A class name without "(" is therefore declined and may still be found as
  // something else.
  Context.Accept = [&](TNameMeaning& M) {
    if (M.Step == TNameStep::ClassName) {  // a type cast, when "(" follows
      Peek();
      return NextIsSymbol('(');
    }
    if (M.Step != TNameStep::ItemOrMember) return true;
    // Reading the arguments consumes text and may run calls, so it happens once and later
    // candidates reuse the same list.
    if (!ArgsRead) {
      CallArgs(Args);
      ArgsRead = true;
    }
    if (!M.Object) return true;  // the item itself
    // A member call that fails without a message lets the next item try.
    EXCEPINFO Info;
    Variant Result;
    const HRESULT Code =
        CallMember(M.Object, M.Wrapper, M.Member, DISPATCH_METHOD | DISPATCH_PROPERTYGET, Args, Result, Info);
    if (Code == S_OK) {
      // The result is stored in the meaning itself, which is how it reaches the default case of
      // the switch below.
      M.Value = DerefVariant(Result);
      return true;
    }
    if (!Info.Description.empty()) throw EExpressionParser(WideToUtf8(Info.Description));
    return false;
  };
  const TNameMeaning M = ResolveName(*Runner, Name, cEvaluatorOrder, Context);
  if (!M.Found) throw EExpressionParser("Undeclared identifier: " + Name);
  switch (M.Step) {
    case TNameStep::ClassName:  // a type cast changes nothing
      NextToken();
      Expression(Value);
      Expect(')');
      return;
    case TNameStep::Identifier: ScriptIdentifier(Name, M.Ident, Value); return;
    default: Value = M.Value;
  }
}

// Reads a script variable or runs a script routine; other kinds of identifier can't be evaluated.
// CheckCompiled comes first because Program() can be null and is dereferenced right after.
void TExprParser::ScriptIdentifier(const AnsiString& Name, TIdentListItem* Item, Variant& Value) {
  Runner->CheckCompiled();
  TBinProg& Program = *Runner->Program();
  if (Item->Kind == ikVariable) {
    Value = DerefVariant(Program.Variable(Item->Value));
    return;
  }
  if (Item->Kind != ikFunction) throw EExpressionParser("Can't evaluate : " + Name);
  std::vector<Variant> Args;
  CallArgs(Args);
  // The count must match exactly; omitted parameters are not filled in here. For F(1, 2, 3) the
  // list then becomes 3, 2, 1.
  if (Args.size() != Item->Parameters.size()) throw EExpressionParser("Bad parameters count");
  std::reverse(Args.begin(), Args.end());  // the machine takes them last first
  Variant Result;
  Program.CallRoutine(Item->Value, Args, Item, &Result);
  Value = DerefVariant(Result);
}

// Without "(" nothing is consumed and the list stays empty, so Name and Name() mean the same.
// Arguments are kept in source order.
void TExprParser::CallArgs(std::vector<Variant>& Args) {
  Args.clear();
  Peek();
  if (!NextIsSymbol('(')) return;
  NextToken();
  Peek();
  if (NextIsSymbol(')')) {  // an empty list: no argument
    NextToken();
    return;
  }
  for (;;) {
    Variant Arg;
    Expression(Arg);
    Args.push_back(std::move(Arg));
    // Expression has used the lookahead for itself, so it is refilled before looking for the
    // comma.
    Peek();
    if (!NextIsSymbol(',')) break;
    NextToken();
  }
  Expect(')');
}

// Applies suffixes from left to right until none follows, each working on the previous result, as
// in A[1].Items(2).
void TExprParser::Postfix(Variant& Value) {
  for (;;) {
    Peek();
    if (NextIsSymbol('[')) {
      NextToken();
      std::vector<Integer> Indices;
      Variant First;
      for (;;) {
        Variant Index;
        // Indexes are read below the comparison level, so A[1 = 2] stops at "=" and fails on the
        // missing "]".
        SimpleExpr(Index);
        if (Indices.empty()) First = Index;
        Indices.push_back(Index.AsInteger());
        Peek();
        if (!NextIsSymbol(',')) break;
        NextToken();
      }
      Expect(']');
      // A copy, so that assigning Value can't disturb the source being read. Arrays take the full
      // index list, as in M[1, 2]; a value that is neither array nor object is indexed as text.
      const Variant From = DerefVariant(Value);
      if (VarIsArray(From)) {
        Value = VarArrayGet(From, Indices);
      } else if (From.Type() == varDispatch) {
        ComPtr<IDispatch> Object;
        VariantToDispatch(From, Object);
        if (!Object) throw EExpressionParser("Object type required");
        Variant Result;
        const HRESULT Code = GetDefaultIndexed(Object.Get(), First, Result);
        if (FAILED(Code)) throw EExpressionParser(DispatchErrorText(Code));
        Value = DerefVariant(Result);
      } else {
        CharAt(VarToStr(From), Indices[0], Value);
      }
    } else if (NextIsSymbol('.')) {
      NextToken();
      // Keywords are accepted after the dot, so a member may bear the name of a language word.
      if (const Integer Kind = NextToken(); Kind != ttIdentifier && Kind != ttKeyword) {
        if (IsEOF()) SyntaxError("member name expected");
        Unexpected();
      }
      const AnsiString Member = GetTokenText();
      ComPtr<IDispatch> Object;
      if (DerefVariant(Value).Type() == varDispatch) VariantToDispatch(DerefVariant(Value), Object);
      // Checked before the arguments are read, so none of them is evaluated when there is no
      // object.
      if (!Object) throw EExpressionParser("Object type required");
      std::vector<Variant> Args;
      CallArgs(Args);
      TDCompWrapper* Wrapper = nullptr;
      const DISPID Id = FindMember(Object.Get(), Member, Wrapper);
      EXCEPINFO Info;
      Variant Result;
      // Anything but S_OK counts as failure, even other success codes. The object's own error
      // description takes precedence over the general message, which also covers an unknown
      // member.
      if (Id == DISPID_UNKNOWN ||
          CallMember(Object.Get(), Wrapper, Id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, Args, Result, Info) != S_OK) {
        if (!Info.Description.empty()) throw EExpressionParser(WideToUtf8(Info.Description));
        throw EExpressionParser(GetTokenText() + " : " + Format("Property %s does not exist", {Member}));
      }
      Value = DerefVariant(Result);
    } else {
      return;
    }
  }
}

}  // namespace qw

// The expression evaluator of the Pascal-syntax runner: reads an expression with the language's
// tokenizer and computes its value at once, against the script the runner compiled, also while
// the script runs or is paused in the debugger. It knows literals, the operators, the variables
// of the global scope and of the routine entered last, calls of script functions, declared and
// registered constants, type casts, the runner's named items and members of objects.
#pragma once

#include <vector>

#include "base/Variant.h"
#include "script-engine/parser/Parser.h"

namespace qw {

class TDelphiRunner;
class TIdentListItem;

/// Every failure of the evaluator itself (conversion errors and errors raised by called script
/// functions pass as they are). A text that is no expression fails with a message that starts
/// with "Syntax error: ".
QW_EXCEPTION(EExpressionParser, Exception)

/// The text the debugger shows for an evaluated value: an object as its name and class
/// ("Button1: TButton", "TStringList" for one without a name), a class as "class TButton", no
/// object as "nil"; any other value as VarToStr makes it.
AnsiString ValueText(const Variant& Value);

class TExprParser : public TCustomDCParser {
  QW_CLASS(TExprParser, TCustomDCParser)
public:
  explicit TExprParser(TComponent* AOwner = nullptr);

  /// The runner whose script the expression sees (not owned); set by the creator.
  TDelphiRunner* Runner = nullptr;

  /// Evaluates the whole text attached with SetSource: one expression and nothing after it
  /// (comments aside). Anything else, a missing operand among them, is a syntax error.
  void WholeExpression(Variant& Value);
  /// Evaluates the expression at the scan position; what follows it is left unread.
  void Expression(Variant& Value);
  /// The next token, comments skipped.
  Integer NextToken() override;

private:
  using TRule = void (TExprParser::*)(Variant&);
  /// The next two tokens, the scanner left where it was.
  void Peek();
  bool NextIsSymbol(char C) const { return FKind[0] == ttSymbol && FText[0].size() == 1 && FText[0][0] == C; }
  bool NextIsKeyword(Integer Id) const { return FKind[0] == ttKeyword && FWord[0] == Id; }
  void SimpleExpr(Variant& Value);
  void Term(Variant& Value);
  void Factor(Variant& Value);
  void Postfix(Variant& Value);
  /// Reads the operator (Length tokens) and the right operand by Rule; Value := Value op right.
  void ApplyOperator(Integer Op, Integer Length, Variant& Value, TRule Rule);
  void Identifier(const AnsiString& Name, Variant& Value);
  /// The value of a script variable, or of a function called with the arguments that follow.
  void ScriptIdentifier(const AnsiString& Name, TIdentListItem* Item, Variant& Value);
  /// The arguments in "(" ... ")", in call order; none without "(".
  void CallArgs(std::vector<Variant>& Args);
  void Expect(char C);
  /// The current token, which has no place here, as a syntax error.
  [[noreturn]] void Unexpected();
  /// "Foo." for the routine entered last, empty in the main block or when nothing runs.
  AnsiString CurrentScope();

  /// Factors being read, one inside another; bounded so that no text can exhaust the stack.
  Integer FDepth = 0;
  Integer FKind[2] = {ttNone, ttNone};
  AnsiString FText[2];
  Integer FWord[2] = {0, 0};
};

}  // namespace qw

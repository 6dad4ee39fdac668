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
/// functions pass as they are).
QW_EXCEPTION(EExpressionParser, Exception)

class TExprParser : public TCustomDCParser {
  QW_CLASS(TExprParser, TCustomDCParser)
public:
  explicit TExprParser(TComponent* AOwner = nullptr);

  /// The runner whose script the expression sees (not owned); set by the creator.
  TDelphiRunner* Runner = nullptr;

  /// Evaluates the expression at the scan position (the text is attached with SetSource).
  /// Whatever follows the expression is not read.
  void Expression(Variant& Value);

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
  [[noreturn]] void Unexpected(const AnsiString& Text);
  /// "Foo." for the routine entered last, empty in the main block or when nothing runs.
  AnsiString CurrentScope();

  /// Factors being read, one inside another; bounded so that no text can exhaust the stack.
  Integer FDepth = 0;
  Integer FKind[2] = {ttNone, ttNone};
  AnsiString FText[2];
  Integer FWord[2] = {0, 0};
};

}  // namespace qw

// Evaluate-on-hover: while a script is paused in the host's script debugger, pointing at a word
// (or at the selected text) shows the expression and its current value. The helper lives inside
// its code-hints object (aggregated: counting and queries go to it) and answers the editor hints'
// ICustomHint and the editor's IGetHintText.
//
// Hovering evaluates only expressions without calls (names, member reads, indexes, literals and
// operators): evaluating a call would run script code just because the mouse passed over it.
#pragma once

#include "components/editor/EasyEdit.h"
#include "editor/CodeHints.h"

namespace qw {

/// The text a hover hint shows for an expression it will not evaluate.
inline constexpr const char* cCannotEvaluate = "<Cannot evaluate expression>";

class TDebuggerCodeHintsHelper : public TAggregatedObject, public ICustomHint, public IGetHintText {
  QW_CLASS(TDebuggerCodeHintsHelper, TAggregatedObject)
  QW_INTERFACES(TAggregatedObject, ICustomHint, IGetHintText)
public:
  using TAggregatedObject::TAggregatedObject;

  HRESULT GetHint(TEasyEdit* View, TCodeHints* CodeHints, TPopupHintDesc& HintInfo, bool& Handled) override;
  HRESULT IsInHintArea(TEasyEdit* View, const TPoint& Pos, bool& Inside) override;
  HRESULT GetHintText(const AnsiString& Expression, AnsiString* Text) override;

  /// The text shown for Expression: the expression, " = " and its value.
  virtual void Evaluate(const AnsiString& Expression, AnsiString& Text) = 0;
  /// Whether the first 500 characters of Text hold more than blanks.
  virtual bool IsValidExpression(const AnsiString& Text);
  virtual bool IsDebuggerPaused() = 0;
  /// A hover outside the selection: the word under the mouse stays.
  virtual void HintOutsideSelection(TCodeHints* CodeHints, TPopupHintDesc& HintInfo) {
    (void)CodeHints;
    (void)HintInfo;
  }
  /// Whether evaluating Text (as seen from Pos) would call a routine: a name followed by an
  /// opening bracket, or a name or member that resolves to a routine.
  static bool HasCall(TCodeHints* CodeHints, std::string_view Text, const TPoint& Pos);

  /// The interface pointers the controller hands out.
  void* Interface(const GUID& IID) { return InterfaceOf(IID); }
};

/// Evaluates through the host's scripting system and its script debugger.
class TScriptingCodeHintsHelper : public TDebuggerCodeHintsHelper {
  QW_CLASS(TScriptingCodeHintsHelper, TDebuggerCodeHintsHelper)
public:
  using TDebuggerCodeHintsHelper::TDebuggerCodeHintsHelper;
  void Evaluate(const AnsiString& Expression, AnsiString& Text) override;
  /// The debugger exists and reports the state 3 (paused).
  bool IsDebuggerPaused() override;
};

}  // namespace qw

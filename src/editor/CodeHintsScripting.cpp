/*
 * Decides what a hover shows while the script debugger is paused. GetHint takes the selected text
 * or the word already in the request, refuses it if HasCall finds a call, and otherwise names this
 * helper as the evaluator. The value is computed only when GetHintText is called later, through
 * Evaluate. The debugger is fetched anew for every request, so no state is kept between the two
 * steps.
 */
#include "editor/CodeHintsScripting.h"

#include <algorithm>
#include <vector>

#include "base/SafeCall.h"
#include "base/Strings.h"
#include "server/ScriptingSystem.h"
#include "server/RT_ScriptingSystem.idl.h"

namespace qw {

using namespace crossinfo;
using RT_ClientServerInterface::IScriptDebugger;

QW_CLASS_IMPL(TDebuggerCodeHintsHelper, "UniCodeHints")
QW_CLASS_IMPL(TScriptingCodeHintsHelper, "ScriptingCodeHints")

namespace {

/// The tokens of an expression: names, numbers, quoted strings (as one token) and single
/// characters; blanks are dropped.
std::vector<std::string_view> ExpressionTokens(std::string_view Text) {
  // The tokens are views into Text and are valid only as long as it is. "a.b[12]" gives a, ".", b,
  // "[", 12 and "]".
  std::vector<std::string_view> Tokens;
  for (size_t I = 0; I < Text.size();) {
    char C = Text[I];
    size_t From = I;
    if (C == ' ' || C == '\t' || C == '\r' || C == '\n') {
      ++I;
      continue;
    }
    if (IsHintIdentChar(C)) {
      while (I < Text.size() && IsHintIdentChar(Text[I])) ++I;
    } else if (C == '\'' || C == '"') {
      for (++I; I < Text.size() && Text[I] != C; ++I) {}
      I = std::min(I + 1, Text.size());
    } else {
      ++I;
    }
    Tokens.push_back(Text.substr(From, I - From));
  }
  return Tokens;
}

bool IsName(std::string_view T) { return !T.empty() && IsHintIdentChar(T[0]) && !(T[0] >= '0' && T[0] <= '9'); }

// A lone name is looked up as seen from Pos, a longer chain member by member. A name that does not
// resolve counts as no routine.
bool NamesRoutine(TUniCodeHints* Hints, const std::vector<AnsiString>& Chain, const TPoint& Pos) {
  ComPtr<ISymbolRefInfo> Ref =
      Chain.size() == 1 ? Hints->FindSymbolRef(Chain[0], Pos) : Hints->ResolveChain(Pos, Chain, false);
  ComPtr<ISymbolInfo> S = Ref ? Ref->GetSymbol() : ComPtr<ISymbolInfo>();
  return S && Supports(S, IRoutineInfo::IID);
}

ComPtr<IScriptDebugger> HostDebugger() {
  ComPtr<IScriptingSystem> System = GetScriptingSystem();
  return System ? OleCheck(&IScriptingSystem::GetDebugger, System.Get()) : nullptr;
}

}  // namespace

// Chain holds the dotted name read so far and is tested after each part: "List.Items.Count" asks
// about List, then List.Items, then the whole. This way a routine in the middle is found too.
bool TDebuggerCodeHintsHelper::HasCall(TCodeHints* CodeHints, std::string_view Text, const TPoint& Pos) {
  // For another kind of engine no names can be resolved, so only the bracket tests apply, with
  // default syntax.
  auto* Hints = dynamic_cast<TUniCodeHints*>(CodeHints);
  const AnsiString Open = Hints ? Hints->OpenParen() : AnsiString("(");
  const AnsiString Members = Hints ? Hints->MemberSeparators() : AnsiString(".");
  std::vector<std::string_view> T = ExpressionTokens(Text);
  std::vector<AnsiString> Chain;
  bool AfterSeparator = false;
  for (size_t I = 0; I < T.size(); ++I) {
    if (T[I] == Open && I > 0 && !IsName(T[I - 1]) && (T[I - 1] == ")" || T[I - 1] == "]"))
      return true;  // the result of something is called
    if (IsName(T[I])) {
      if (!AfterSeparator) Chain.clear();
      Chain.emplace_back(T[I]);
      AfterSeparator = false;
      // A bracket after a name is enough, even if the name is unknown. Blanks were dropped, so
      // "Run (1)" matches as well.
      if (I + 1 < T.size() && T[I + 1] == Open) return true;
      if (Hints && NamesRoutine(Hints, Chain, Pos)) return true;
    } else if (TUniCodeHints::IsOneOf(T[I], Members)) {
      AfterSeparator = true;
    } else {
      // Any other token ends the chain: in "A.B + C", C is looked up on its own and not as a
      // member of B.
      Chain.clear();
      AfterSeparator = false;
    }
  }
  return false;
}

bool TDebuggerCodeHintsHelper::IsValidExpression(const AnsiString& Text) {
  return !Trim(std::string_view(Text).substr(0, 500)).empty();
}

HRESULT TDebuggerCodeHintsHelper::IsInHintArea(TEasyEdit* View, const TPoint& Pos, bool& Inside) {
  return SafeCall([&] {
    TEasyEditSource* S = View->EditSource();
    const TPoint A = S->SelStart(), B = S->SelEnd();
    // The columns are put in order first because a selection over several lines may end left of
    // where it starts: from column 10 to column 4, it accepts 4 to 10.
    Inside =
        S->HasSelection() && Pos.X >= std::min(A.X, B.X) && Pos.X <= std::max(A.X, B.X) && Pos.Y >= A.Y && Pos.Y <= B.Y;
  });
}

HRESULT TDebuggerCodeHintsHelper::GetHint(TEasyEdit* View, TCodeHints* CodeHints, TPopupHintDesc& HintInfo,
                                          bool& Handled) {
  return SafeCall([&] {
    // Unless the debugger is paused, the request is left as it came and the ordinary hint can
    // follow.
    Handled = IsDebuggerPaused();
    if (!Handled) return;
    bool InSelection = false;
    IsInHintArea(View, HintInfo.Pos, InSelection);
    bool Refused = false;
    if (InSelection) {
      AnsiString T = View->SelText();
      if (IsValidExpression(T)) {
        HintInfo.Text = T;
        // Moved before the call test, which resolves names as seen from this position.
        HintInfo.Pos = View->EditSource()->SelStart();
      } else {
        Refused = true;
      }
    } else {
      HintOutsideSelection(CodeHints, HintInfo);
    }
    if (!Refused && !HintInfo.Text.empty() && HasCall(CodeHints, HintInfo.Text, HintInfo.Pos)) Refused = true;
    if (Refused) HintInfo.Text = cCannotEvaluate;
    Handled = !HintInfo.Text.empty();
    // A refused expression gets no evaluator, so its fixed text is shown and nothing is run.
    if (Handled && !Refused) HintInfo.Evaluator = static_cast<IGetHintText*>(this);
  });
}

HRESULT TDebuggerCodeHintsHelper::GetHintText(const AnsiString& Expression, AnsiString* Text) {
  return SafeCall([&] {
    // Stays empty if the debugger has gone since the hint was requested.
    Text->clear();
    Evaluate(Expression, *Text);
  });
}

void TScriptingCodeHintsHelper::Evaluate(const AnsiString& Expression, AnsiString& Text) {
  Text.clear();
  ComPtr<IScriptDebugger> D = HostDebugger();
  if (!D) return;
  WideString Value = OleCheck(&IScriptDebugger::Evaluate, D.Get(), Utf8ToWide(Expression), Integer(0));
  // The editor escapes the hint's text before it shows it.
  Text = Expression + " = " + WideToUtf8(Value);
}

bool TScriptingCodeHintsHelper::IsDebuggerPaused() {
  ComPtr<IScriptDebugger> D = HostDebugger();
  return D && OleCheck(&IScriptDebugger::GetState, D.Get()) == 3;
}

}  // namespace qw

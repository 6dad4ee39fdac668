// Symbols written out as text, for tables of expected modules.
#pragma once

#include <string>

#include "base/Strings.h"
#include "editor/CrossInfoClasses.h"

namespace qw::crossinfo {

inline AnsiString Pos(const TPoint& P) { return std::to_string(P.Y) + ":" + std::to_string(P.X); }

// "kind name @line:col 'description'", a routine with "(params) [locals] block..end".
inline AnsiString Describe(ISymbolInfo* S) {
  AnsiString Kind = Supports(S, IRoutineInfo::IID)     ? "routine"
                    : Supports(S, IConstInfo::IID)     ? "const"
                    : Supports(S, IVariableInfo::IID)  ? "var"
                    : Supports(S, IParameterInfo::IID) ? "param"
                                                       : "other";
  AnsiString Text = Kind + " " + WideToUtf8(S->GetName()) + " @" + Pos(S->GetPosition()) + " '" +
                    WideToUtf8(S->GetDescription()) + "'";
  ComPtr<IRoutineInfo> R;
  if (Supports(S, R)) {
    auto* Obj = dynamic_cast<TRoutineInfo*>(S);
    Text += " (";
    for (Integer I = 0; I < R->GetParamCount(); ++I)
      Text += (I ? ", " : "") + WideToUtf8(R->GetParam(I)->GetDescription());
    Text += ") [";
    for (size_t I = 0; I < Obj->Locals().size(); ++I)
      Text += (I ? ", " : "") + WideToUtf8(Obj->Locals()[I]->GetDescription());
    Text += "] " + Pos(R->GetBlockStart()) + ".." + Pos(R->GetEndPosition());
  }
  return Text;
}

/// Every symbol of a module, in its order.
inline std::vector<AnsiString> DescribeModule(IModuleInfo* M) {
  std::vector<AnsiString> Lines;
  for (Integer I = 0; I < M->GetCount(); ++I) Lines.push_back(Describe(M->GetItem(I).Get()));
  return Lines;
}

}  // namespace qw::crossinfo

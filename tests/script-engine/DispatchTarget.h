// A dispatch object for tests of calls by name.
#pragma once

#include <utility>
#include <vector>

#include "base/Com.h"
#include "base/Dispatch.h"
#include "base/Strings.h"
#include "base/Variant.h"
#include "script-engine/bridge/Bridge.h"

namespace qw {

/// A dispatch object: property "Value", "Concat" (joins its arguments), "Bump" (adds one to its
/// by-reference argument), "Fail" (fails with a text), "Me" (itself), and a default indexed
/// property that reads ten times the index and records writes. LastNamed is the first named
/// argument of the last call.
class TDispatchTarget : public TInterfacedObject, public IDispatch {
  QW_INTERFACES(TInterfacedObject, IDispatch)
public:
  HRESULT GetTypeInfoCount(Integer* Count) override {
    *Count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(Integer, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const GUID&, const WideString* Names, Integer, LCID, DISPID* Ids) override {
    static const std::pair<const char16_t*, DISPID> Table[] = {
        {u"Value", 1}, {u"Concat", 2}, {u"Fail", 3}, {u"Bump", 4}, {u"Me", 5}};
    for (auto [Name, Id] : Table)
      if (Names[0] == Name) {
        Ids[0] = Id;
        return S_OK;
      }
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT Invoke(DISPID Id, const GUID&, LCID, Word Flags, DISPPARAMS& Params, Variant* Result, EXCEPINFO* Info,
                 Cardinal*) override {
    const Cardinal Needed = Id == 0                                    ? (Flags == DISPATCH_PROPERTYPUT ? 2 : 1)
                            : Id == 4                                  ? 1
                            : Id == 1 && Flags == DISPATCH_PROPERTYPUT ? 1
                                                                       : 0;
    LastNamed = Params.NamedArgCount ? Params.NamedArgs[0] : 0;
    if (Params.ArgCount < Needed) return DISP_E_BADPARAMCOUNT;
    switch (Id) {
      case 0:
        if (Flags == DISPATCH_PROPERTYPUT) Written.push_back({Params.Args[1].AsInteger(), Params.Args[0]});
        else *Result = Params.Args[0].AsInteger() * 10;
        return S_OK;
      case 1:
        if (Flags == DISPATCH_PROPERTYPUT) Value = Params.Args[0];
        else *Result = Value;
        return S_OK;
      case 2: {
        AnsiString Text;
        for (Cardinal I = Params.ArgCount; I-- > 0;) Text += DerefVariant(Params.Args[I]).AsString();
        *Result = Text;
        return S_OK;
      }
      case 4: {
        Variant& Target = DerefVariant(Params.Args[0]);
        Target = Target.AsInteger() + 1;
        return S_OK;
      }
      case 5: *Result = static_cast<IDispatch*>(this); return S_OK;
      default: Info->Description = u"Cannot do that"; return DISP_E_EXCEPTION;
    }
  }
  Variant Value;
  std::vector<std::pair<Integer, Variant>> Written;
  DISPID LastNamed = 0;
};

}  // namespace qw

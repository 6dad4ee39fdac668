// A dispatch object for tests of calls by name.
#pragma once

#include "base/Com.h"
#include "base/Dispatch.h"
#include "base/Strings.h"
#include "base/Variant.h"

namespace qw {

/// A dispatch object with a property "Value", a method "Concat", a failing "Fail" and a default
/// indexed property that answers ten times its index.
class TDispatchTarget : public TInterfacedObject, public IDispatch {
  QW_INTERFACES(TInterfacedObject, IDispatch)
public:
  HRESULT GetTypeInfoCount(Integer* Count) override {
    *Count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(Integer, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const GUID&, const WideString* Names, Integer, LCID, DISPID* Ids) override {
    static const std::pair<const char16_t*, DISPID> Table[] = {{u"Value", 1}, {u"Concat", 2}, {u"Fail", 3}};
    for (auto [Name, Id] : Table)
      if (Names[0] == Name) {
        Ids[0] = Id;
        return S_OK;
      }
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT Invoke(DISPID Id, const GUID&, LCID, Word Flags, DISPPARAMS& Params, Variant* Result,
                 EXCEPINFO* Info, Cardinal*) override {
    LastNamed = Params.NamedArgCount ? Params.NamedArgs[0] : 0;
    switch (Id) {
      case 0: *Result = Params.Args[0].AsInteger() * 10; return S_OK;
      case 1:
        if (Flags == DISPATCH_PROPERTYPUT) Value = Params.Args[0];
        else *Result = Value;
        return S_OK;
      case 2: {
        AnsiString Text;
        for (Cardinal I = Params.ArgCount; I-- > 0;) Text += Params.Args[I].AsString();
        *Result = Text;
        return S_OK;
      }
      default:
        Info->Description = u"Cannot do that";
        return DISP_E_EXCEPTION;
    }
  }
  Variant Value;
  DISPID LastNamed = 0;
};

}  // namespace qw

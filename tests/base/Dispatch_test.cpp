/*
 * Calls an automation object by member name and checks what reaches the other side. The Disp
 * functions turn the name into a number through GetIDsOfNames and pass it to Invoke, where
 * TCalculator records the flags and arguments before acting on them. The tests read those records
 * as well as the results, and then check which exception each kind of failure becomes.
 */
#include "base/Dispatch.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/Exceptions.h"

namespace qw {
namespace {

/// A dispatch object with a property, an indexed property and a few methods, which records the
/// raw argument order it receives.
class TCalculator : public TInterfacedObject, public IDispatch {
  QW_INTERFACES(TInterfacedObject, IDispatch)
public:
  enum : DISPID { idValue = 1, idConcat, idItem, idFail, idNeedsTwo };

  HRESULT GetTypeInfoCount(Integer* Count) override {
    *Count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(Integer, LCID, ITypeInfo** TypeInfo) override {
    *TypeInfo = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetIDsOfNames(const GUID&, const WideString* Names, Integer NameCount, LCID, DISPID* DispIDs) override {
    static const std::pair<const char16_t*, DISPID> Table[] = {
        {u"Value", idValue}, {u"Concat", idConcat}, {u"Item", idItem}, {u"Fail", idFail}, {u"NeedsTwo", idNeedsTwo}};
    // Every slot starts as unknown, so a failed lookup leaves no stray number. Only the first
    // name, the member's, is looked up.
    for (Integer I = 0; I < NameCount; ++I) DispIDs[I] = DISPID_UNKNOWN;
    for (auto [Name, Id] : Table)
      if (Names[0] == Name) {
        DispIDs[0] = Id;
        return S_OK;
      }
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT Invoke(DISPID DispID, const GUID&, LCID, Word Flags, DISPPARAMS& Params, Variant* VarResult,
                 EXCEPINFO* ExcepInfo, Cardinal*) override {
    // Recorded before the switch, so calls that fail are recorded too.
    LastFlags = Flags;
    LastNamed = Params.NamedArgCount ? Params.NamedArgs[0] : 0;
    // Copies the arguments, so the test can read them after the call has returned.
    RawArgs.assign(Params.Args, Params.Args + Params.ArgCount);
    switch (DispID) {
      case idValue:
        // A put stores the new value from Args[0]. A read may come without a result pointer, which
        // is then left alone.
        if (Flags & DISPATCH_PROPERTYPUT) FValue = Params.Args[0];
        else if (VarResult) *VarResult = FValue;
        return S_OK;
      case idConcat: {  // Concat(A, B, ...) in call order, arguments arrive last first
        AnsiString Text;
        // Testing before decrementing lets the unsigned index run down to 0 without wrapping. For
        // "a", 1, "c" the array holds "c", 1, "a", and the text becomes "a1c".
        for (Cardinal I = Params.ArgCount; I-- > 0;) Text += VarToStr(Params.Args[I]);
        if (VarResult) *VarResult = Text;
        return S_OK;
      }
      case idItem:
        // Item(2) = "second" arrives as Args[0] = "second" and Args[1] = 2. On a read there is no
        // value, so the index is in Args[0].
        if (Flags & DISPATCH_PROPERTYPUT)
          FItems[Params.Args[1].AsInteger()] = Params.Args[0];  // Args[0] is the named value
        else *VarResult = FItems[Params.Args[0].AsInteger()];
        return S_OK;
      case idFail:
        ExcepInfo->Source = u"Calculator";
        ExcepInfo->Description = u"Cannot do that";
        ExcepInfo->SCode = E_FAIL;
        // This code tells the caller to take the error from ExcepInfo.
        return DISP_E_EXCEPTION;
      default: return Params.ArgCount == 2 ? S_OK : DISP_E_BADPARAMCOUNT;
    }
  }

  Word LastFlags = 0;
  DISPID LastNamed = 0;
  std::vector<Variant> RawArgs;

private:
  Variant FValue;
  Variant FItems[4];
};

TEST(Dispatch, CallsByNameWithArgumentsLastFirst) {
  // Calc is only a view for reading the records; Disp holds the reference that keeps the object
  // alive.
  auto* Calc = new TCalculator;
  ComPtr<IDispatch> Disp(static_cast<IDispatch*>(Calc));
  EXPECT_EQ(VarToStr(DispCall(Disp.Get(), "Concat", {"a", 1, "c"})), "a1c");
  ASSERT_EQ(Calc->RawArgs.size(), 3u);
  EXPECT_EQ(VarToStr(Calc->RawArgs[0]), "c");
  // Both flags are sent because the caller cannot tell from the name whether it is a method or a
  // property.
  EXPECT_EQ(Calc->LastFlags, DISPATCH_METHOD | DISPATCH_PROPERTYGET);

  DispPut(Disp.Get(), "Value", 42);
  EXPECT_EQ(Calc->LastFlags, DISPATCH_PROPERTYPUT);
  // This name marks Args[0] as the value being assigned, apart from any index.
  EXPECT_EQ(Calc->LastNamed, DISPID_PROPERTYPUT);
  EXPECT_EQ(DispGet(Disp.Get(), "Value").AsInteger(), 42);

  DispPut(Disp.Get(), "Item", "second", {2});
  EXPECT_EQ(VarToStr(DispGet(Disp.Get(), "Item", {2})), "second");

  // A Variant holding the dispatch interface keeps it alive.
  Variant Held = Disp;
  EXPECT_EQ(VarType(Held), varDispatch);
  // One reference belongs to Disp and one to Held.
  EXPECT_EQ(Calc->RefCount(), 2);
}

TEST(Dispatch, FailuresRaiseWithTheCalleesText) {
  ComPtr<IDispatch> Disp(static_cast<IDispatch*>(new TCalculator));
  try {
    DispCall(Disp.Get(), "Nope");
    FAIL();
  } catch (const EOleError& E) {
    EXPECT_EQ(E.Message, "Method 'Nope' not supported by automation object");
  }
  try {
    DispCall(Disp.Get(), "Fail");
    FAIL();
  } catch (const EOleException& E) {
    EXPECT_EQ(E.Message, "Cannot do that");
    // The code is the SCode the object filled in, not the DISP_E_EXCEPTION that Invoke returned.
    EXPECT_EQ(E.ErrorCode, E_FAIL);
  }
  try {
    DispCall(Disp.Get(), "NeedsTwo", {1});
    FAIL();
  } catch (const EOleSysError& E) {
    EXPECT_EQ(E.Message, "Invalid number of parameters");
    EXPECT_EQ(E.ErrorCode, DISP_E_BADPARAMCOUNT);
  }
  EXPECT_NO_THROW(DispCall(Disp.Get(), "NeedsTwo", {1, 2}));
  EXPECT_THROW(DispCall(nullptr, "Value"), EOleError);
}

}  // namespace
}  // namespace qw

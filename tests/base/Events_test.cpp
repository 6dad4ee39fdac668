/*
 * Tests event handlers as values: a method paired with an object, a wrapped lambda, or a callable
 * that receives its arguments in a generic form. Handlers are built, compared, converted to the
 * untyped TClosure and back, and called, to pin down identity, signature checks and how var
 * parameters return to the caller. The last test sends closures through property type information.
 * Listeners, forms and captured locals are declared before the calls that use them and outlive
 * those calls.
 */
#include "base/Events.h"

#include <gtest/gtest.h>

#include "TestComponents.h"
#include "base/Exceptions.h"
#include "base/Hooks.h"
#include "base/Variant.h"

namespace qw::test {
namespace {

// Key is a reference in the C++ signature and a var parameter in the text; the dynamic handler
// test expects it to be reported as ByRef with kind tkWChar.
QW_EVENT(TKeyEvent, void(TObject* Sender, char16_t& Key, bool Shifted),
         "procedure(Sender: TObject; var Key: WideChar; Shifted: Boolean) of object");
QW_EVENT(TCloseQueryEvent, bool(TObject* Sender, AnsiString& Reason),
         "function(Sender: TObject; var Reason: string): Boolean of object");

class TListener : public TObject {
  QW_CLASS(TListener, TObject)
public:
  std::vector<std::string> Heard;
  void Notify(TObject*) { Heard.push_back("notify"); }
  void Other(TObject*) { Heard.push_back("other"); }
  // Writes through the reference, so the caller can tell that the handler ran and which Shifted
  // value arrived: true gives K, false gives k.
  void Key(TObject*, char16_t& Key, bool Shifted) { Key = Shifted ? u'K' : u'k'; }
};
QW_CLASS_IMPL(TListener, "Listeners")

TEST(Closures, MethodHandlersCompareByMethodAndObject) {
  TListener A, B;
  // E1 and E2 are built separately, so their equality has to come from the method and object pair.
  // E3 changes only the object, E4 only the method.
  TNotifyEvent E1(&TListener::Notify, &A), E2(&TListener::Notify, &A);
  TNotifyEvent E3(&TListener::Notify, &B), E4(&TListener::Other, &A);
  EXPECT_EQ(E1, E2);
  EXPECT_NE(E1, E3);
  EXPECT_NE(E1, E4);
  EXPECT_EQ(E1.Data(), static_cast<const TObject*>(&A));
  EXPECT_TRUE(E1.Assigned());
  E1(nullptr);
  E4(nullptr);
  EXPECT_EQ(A.Heard, (std::vector<std::string>{"notify", "other"}));
  // Handlers are removed by their identity.
  std::vector<TNotifyEvent> Chain{E1, E3, E4};
  // A freshly built handler is enough to find E3, because erase compares with ==. E1 and E4 are
  // bound to A and stay, so two of the three remain.
  std::erase(Chain, TNotifyEvent(&TListener::Notify, &B));
  EXPECT_EQ(Chain.size(), 2u);
  E1 = nullptr;
  EXPECT_FALSE(E1.Assigned());
  E1(nullptr);  // an unassigned event does nothing
}

TEST(Closures, PublishedMethodsShareTheirCodeWithHandlers) {
  TTestForm Form(nullptr);
  TNotifyEvent Handler(&TTestForm::ButtonClick, &Form);
  // Lookup by name ignores case and yields the same code pointer that a typed handler holds. The
  // reverse lookup gives the declared spelling, and an empty name for code the class does not
  // publish.
  EXPECT_EQ(Form.MethodAddress("BUTTONCLICK"), Handler.Code());
  EXPECT_EQ(Form.MethodName(Handler.Code()), "ButtonClick");
  EXPECT_EQ(Form.MethodAddress("Missing"), nullptr);
  TListener L;
  EXPECT_EQ(Form.MethodName(TNotifyEvent(&TListener::Notify, &L).Code()), "");  // not the form's
}

TEST(Closures, CallablesKeepIdentityAcrossCopies) {
  int Calls = 0;
  TNotifyEvent A([&Calls](TObject*) { ++Calls; });
  TNotifyEvent B = A;
  // Does the same work as A but is wrapped anew. Identity belongs to the wrapping, which a copy
  // such as B shares, not to what the callable does.
  TNotifyEvent C([&Calls](TObject*) { ++Calls; });
  EXPECT_EQ(A, B);
  EXPECT_NE(A, C);
  B(nullptr);
  C(nullptr);
  EXPECT_EQ(Calls, 2);
  TCloseQueryEvent Query([](TObject*, AnsiString& Reason) {
    Reason = "busy";
    return false;
  });
  AnsiString Reason;
  EXPECT_FALSE(Query(nullptr, Reason));
  EXPECT_EQ(Reason, "busy");
  EXPECT_TRUE(TCloseQueryEvent()(nullptr, Reason) == false);  // unassigned: the default result
}

TEST(Closures, HandlersOfAnotherSignatureAreRefused) {
  TListener L;
  TKeyEvent Key(&TListener::Key, &L);
  // The conversion drops the static type, yet the closure still knows its signature: making a
  // TNotifyEvent from it throws, while TKeyEvent takes it back and reaches the same method.
  TClosure AsClosure = Key;
  EXPECT_THROW(TNotifyEvent{AsClosure}, EInvalidCast);
  TKeyEvent Back = AsClosure;
  char16_t K = 0;
  Back(nullptr, K, true);
  EXPECT_EQ(K, u'K');
}

TEST(Closures, DynamicHandlersSeeTheArgumentsByAddress) {
  TKeyEvent E = TKeyEvent(TClosure::Dynamic([](TEventCall& Call) {
    // ASSERT_EQ returns from the enclosing function without a value, so it can be used here only
    // because the lambda returns void.
    ASSERT_EQ(Call.Args.size(), 3u);
    EXPECT_EQ(Call.Args[0].Type->Kind, tkClass);
    EXPECT_EQ(Call.Args[1].Type->Kind, tkWChar);
    EXPECT_TRUE(Call.Args[1].ByRef);
    EXPECT_FALSE(Call.Args[2].ByRef);
    *static_cast<char16_t*>(Call.Args[1].Address) = u'z';
  }));
  char16_t Key = u'a';
  E(nullptr, Key, false);
  EXPECT_EQ(Key, u'z');
}

TEST(Closures, VariantHandlersGetArgumentsLastFirstAndWriteVarParametersBack) {
  TTestControl Sender(nullptr);
  Sender.SetName("Sender1");
  std::vector<std::string> Seen;
  // Whatever the handler leaves in Args[0] is converted back into the caller's string, here from
  // "asked" to "changed", and Result supplies the bool that Query returns.
  TCloseQueryEvent Query =
      TCloseQueryEvent(TClosure::FromVariants([&](Integer ArgCount, Variant* Args, Variant& Result) {
        ASSERT_EQ(ArgCount, 2);
        Seen.push_back(VarToStr(Args[0]));     // Reason, the last argument
        auto* Obj = VariantToObject(Args[1]);  // Sender, the first
        Seen.push_back(Obj ? static_cast<TComponent*>(Obj)->Name() : "nil");
        Args[0] = Variant("changed");
        Result = Variant(true);
      }));
  AnsiString Reason = "asked";
  EXPECT_TRUE(Query(&Sender, Reason));
  EXPECT_EQ(Reason, "changed");
  EXPECT_EQ(Seen, (std::vector<std::string>{"asked", "Sender1"}));

  // Objects cross as the engine's wrappers once it installs them.
  TNotifyEvent Plain = TNotifyEvent(
      TClosure::FromVariants([&](Integer, Variant* Args, Variant&) { Seen.push_back(VarToStr(Args[0])); }));
  {
    // The replacement hook lives until the end of this block, so the same handler gives the
    // wrapped text inside it and the earlier conversion after it.
    TScopedHooks Wrapped(&TBaseHooks::ObjectToVariant, [](TObject* Obj) { return Variant(Obj ? "wrapped" : "none"); });
    Plain(&Sender);
    EXPECT_EQ(Seen.back(), "wrapped");
  }
  Plain(&Sender);
  EXPECT_NE(Seen.back(), "wrapped") << "the previous table is back";
}

TEST(Closures, EventPropertiesAcceptClosuresThroughTypeInformation) {
  TTestForm Form(nullptr);
  TTestControl Button(&Form);
  Button.SetName("B");
  const TPropInfo* OnClick = GetPropInfo(&Button, "OnClick");
  ASSERT_NE(OnClick, nullptr);
  EXPECT_EQ(OnClick->PropType, TypeInfo<TNotifyEvent>());
  // This closure is put together from an address found by name and the form as its data, with no
  // C++ signature involved. The property's type still decides what is accepted, as the refused
  // TKeyEvent below shows.
  SetMethodProp(
      &Button, OnClick,
      TClosure(static_cast<const TClosureTarget*>(Form.MethodAddress("ButtonClick")), MethodData<TComponent>(&Form)));
  Button.OnClick(&Button);
  EXPECT_EQ(Form.Clicks, (std::vector<std::string>{"click B"}));
  EXPECT_EQ(GetMethodProp(&Button, OnClick), Button.OnClick);
  TListener L;
  EXPECT_THROW(SetMethodProp(&Button, OnClick, TKeyEvent(&TListener::Key, &L)), EInvalidCast);
}

}  // namespace
}  // namespace qw::test

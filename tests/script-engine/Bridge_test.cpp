/*
 * Exercises the bridge between scripts and native classes from both sides: members, interfaces,
 * constants and variables are registered natively, then looked up in the registries or driven
 * through IDispatch as a script would drive them. The Script fixture initialises the engine before
 * a test and finalises it afterwards, so a test first registers what it needs, often through
 * RegisterDriver, and then asks for a wrapper. TDriverCall carries most dispatch tests: a name
 * becomes a DISPID, the DISPID is invoked with the arguments reversed, and Status and Excep keep
 * the answer. Counters such as DeferredRuns, StepsDone and Destroyed are static or global and
 * outlive a test, so the tests that measure them reset them first.
 */
#include "script-engine/bridge/Invokers.h"
#include "script-engine/bridge/Bridge.h"
#include "script-engine/bridge/FirstUse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <stdexcept>
#include <thread>

#include "base/Component.h"
#include "base/Events.h"
#include "base/Published.h"
#include "base/SafeCall.h"
#include "base/StringList.h"
#include "base/VarArray.h"
#include "base/Strings.h"
#include "script-engine/Startup.h"
#include "script-engine/core/EngineBase.h"

namespace qw {

// --- Fixture classes ---------------------------------------------------------------------------

struct IShape : IInterface {
  static constexpr GUID IID{"{5B0A34C1-7D11-4E0B-9C61-0F3A1B2C4D01}"};
  static const TTypeInfo* TypeInfo() {
    // The function-local static is filled on the first call, so later callers get the same
    // description. The nullptr stands where ISolid passes IShape::TypeInfo(): this interface names
    // no parent.
    static const TInterfaceTypeInfo* Info = NewInterfaceTypeInfo("IShape", nullptr, IID);
    return Info;
  }
  // The order of declaration matters. After the three methods of IInterface, Area takes slot 3 and
  // Check slot 4, the numbers that both RegisterDriver and the declared tables give them.
  virtual Integer Area() = 0;
  // Success or failure travels in the HRESULT and the value in Result. Registered as safecall, it
  // looks to a script like a function that returns an Integer and raises an error when it fails.
  virtual HRESULT Check(Integer Code, Integer* Result) = 0;  // safecall
};

struct ISolid : IShape {
  static constexpr GUID IID{"{5B0A34C1-7D11-4E0B-9C61-0F3A1B2C4D02}"};
  static const TTypeInfo* TypeInfo() {
    // Passing IShape's description as the parent is what lets a property registered on ISolid find
    // its getter Area on IShape.
    static const TInterfaceTypeInfo* Info = NewInterfaceTypeInfo("ISolid", IShape::TypeInfo(), IID);
    return Info;
  }
  virtual Integer Volume() = 0;
};

/// A component that scripts drive: published properties, registered members and an interface.
class TDriver : public TComponent, public ISolid {
  QW_CLASS(TDriver, TComponent)
public:
  using TComponent::TComponent;
  // Also runs for TSubDriver objects and for the Probe that RegisterDriver makes, so a test must
  // zero the counter after those are gone and before the part it measures.
  ~TDriver() override { ++Destroyed; }
  static inline int Destroyed = 0;
  AnsiString Caption;
  Integer Count = 0;
  bool Flag = false;
  // Not published: scripts reach it as a registered field, by its byte offset within the object.
  Integer Raw = 7;
  // Backs the default property. The accessors index it with at(), so with these three elements
  // index 3 throws instead of reading past the end.
  std::vector<Integer> Items = {10, 20, 30};
  // Counts writes through TDriver's own default setter. It stays 0 when a descendant's default
  // property takes the write, which is how the test tells the two setters apart.
  Integer BaseDefaultPuts = 0;

  // Obj is written on both paths, with null when the interface is unknown. No reference is added,
  // which fits an object whose AddRef and Release count nothing.
  HRESULT QueryInterface(const GUID& IID, void** Obj) override {
    *Obj = InterfaceOf(IID);
    return *Obj ? S_OK : E_NOINTERFACE;
  }
  // Lifetime is not governed by references here: releasing an interface leaves the object alone,
  // and its owner or the code that created it must destroy it.
  Integer AddRef() override { return -1; }
  Integer Release() override { return -1; }
  // Area and Volume both derive from Count with different factors, so a result shows which one
  // ran: with Count 5 they give 10 and 15.
  Integer Area() override { return Count * 2; }
  HRESULT Check(Integer Code, Integer* Result) override {
    *Result = Code + 1;
    // The result is already stored when the status is chosen, so a failing call leaves a value
    // too: Code -1 gives 0 together with E_INVALIDARG, and Code 4 gives 5 with S_OK.
    return Code < 0 ? E_INVALIDARG : S_OK;
  }
  Integer Volume() override { return Count * 3; }
  // Members registered from their C++ signatures.
  Integer Add(Integer A, Integer B) { return A + B + Count; }
  // Static, so it uses no object although it is registered as a member of the class. The reference
  // parameters correspond to the var parameters of its script signature.
  static void Swap(Integer& A, Integer& B) { std::swap(A, B); }
  static void Fill(AnsiString& S, Integer N) { S = AnsiString(size_t(N), 'x'); }
  /// Changes the script's variable Clobbered before it reads its arguments, as a script the
  /// call runs might; the arguments keep the values they came with.
  static inline Variant* Clobbered = nullptr;
  // Does the same for the variable behind the string argument, whose text is read in place. Both
  // pointers are null except around the single call that tests this.
  static inline Variant* ClobberedText = nullptr;
  AnsiString Joined(const Variant& V, const AnsiString& S, Integer N) {
    // These two writes must stay ahead of the return statement. If V and S were read first, the
    // result would be right even when the bridge had passed along the caller's changed variables.
    if (Clobbered) *Clobbered = Variant("clobbered");
    if (ClobberedText) *ClobberedText = Variant("clobbered too");
    return VarToStr(V) + S + IntToStr(N);
  }
  // Read and written through the pair Doubled and SetDoubled, while the state is in Count: writing
  // 10 stores 5. The division drops a remainder, so 7 stores 3 and reads back as 6.
  Integer Doubled() const { return Count * 2; }
  void SetDoubled(Integer V) { Count = V / 2; }

protected:
  void* InterfaceOf(const GUID& IID) override {
    // ISolid, IShape and IInterface form a single chain, so one pointer to the ISolid part serves
    // the three ids. The cast is needed because the result is a void*: returning plain this would
    // hand out the address of the TDriver object and not that of its interface part.
    if (IID == ISolid::IID || IID == IShape::IID || IID == IInterface::IID) return static_cast<ISolid*>(this);
    return TComponent::InterfaceOf(IID);
  }
};
// These three are reachable from a script without a registration of their own. Items, Raw and
// Doubled are not listed and come in through RegisterDriver.
QW_PUBLISHED(TDriver, "dcscript_test", Property("Caption", &TDriver::Caption), Property("Count", &TDriver::Count),
             Property("Flag", &TDriver::Flag))

class TSubDriver : public TDriver {
  QW_CLASS(TSubDriver, TDriver)
public:
  using TDriver::TDriver;
  // Raised by the setter of SubItems, the default property registered for this class, and compared
  // with BaseDefaultPuts to see which setter took a write.
  Integer SubDefaultPuts = 0;
};
QW_CLASS_IMPL(TSubDriver, "dcscript_test")

/// A plain object with no interfaces.
class TPlain : public TObject {
  QW_CLASS(TPlain, TObject)
};
QW_CLASS_IMPL(TPlain, "dcscript_test")

class TOther : public TObject {
  QW_CLASS(TOther, TObject)
};
QW_CLASS_IMPL(TOther, "dcscript_test")

struct ICounter : IInterface {
  // Unlike IShape, this interface brings no TypeInfo(); the test that registers it builds the
  // description itself.
  static constexpr GUID IID{"{5B0A34C1-7D11-4E0B-9C61-0F3A1B2C4D03}"};
  virtual Integer Next() = 0;
};

/// A reference-counted object reached only through an interface without a dispatch.
class TCounted : public TInterfacedObject, public ICounter {
  QW_CLASS(TCounted, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, ICounter)
public:
  // Tells a test when the last reference has gone, since nothing in these tests deletes a TCounted
  // directly.
  ~TCounted() override { ++Destroyed; }
  static inline int Destroyed = 0;
  Integer Value = 0;
  // Increments before returning, so a fresh object answers 1 on the first call.
  Integer Next() override { return ++Value; }
};
// Publishing Value gives a script something to read when it holds only a wrapper made from the
// interface.
QW_PUBLISHED(TCounted, "dcscript_test", Property("Value", &TCounted::Value))

class TRunnerStub : public TObject {
  QW_CLASS(TRunnerStub, TObject)
};
QW_CLASS_IMPL(TRunnerStub, "dcscript_test")

struct TPoint2 {
  Integer X = 0, Y = 0;
};
// Holds a TPoint2 in Record and shows its fields as published properties. The address that
// GetRecordAddress returns is that of the same record, so a value a script puts in X can be read
// there natively.
class TPointWrapper : public TRecordWrapperOf<TPoint2> {
  QW_CLASS(TPointWrapper, TDCRecordWrapper)
public:
  Integer GetX() const { return Record.X; }
  void SetX(Integer V) { Record.X = V; }
  Integer GetY() const { return Record.Y; }
  void SetY(Integer V) { Record.Y = V; }
};
QW_PUBLISHED(TPointWrapper, "dcscript_test", Property("X", &TPointWrapper::GetX, &TPointWrapper::SetX),
             Property("Y", &TPointWrapper::GetY, &TPointWrapper::SetY))

QW_ENUM(TTestStyleItem, tsiBold, tsiItalic, tsiUnderline)
QW_SET(TTestStyles, TTestStyleItem)

/// Published properties of their own types, one of them also registered under its name.
class TStyled : public TComponent {
  QW_CLASS(TStyled, TComponent)
public:
  using TComponent::TComponent;
  bool Flag = true;
  // Crosses to scripts by bits, the first enumerator being bit 0: 5 is bits 0 and 2, that is
  // tsiBold and tsiUnderline.
  TTestStyles Style;
  // One test also registers a property of this name that scales by 100. The published reading
  // would be 1 and the registered one 100, so the value shows which binding answered.
  Integer Shade = 1;
};
QW_PUBLISHED(TStyled, "dcscript_test", Property("Flag", &TStyled::Flag), Property("Style", &TStyled::Style),
             Property("Shade", &TStyled::Shade))

namespace {

// Adapters receive the object as the address of its TObject part. Casting back through TObject
// lets the compiler make whatever adjustment lies between that base and TDriver; a direct cast
// from void* would make none.
TDriver* Self(void* P) { return static_cast<TDriver*>(static_cast<TObject*>(P)); }

// The type name can be the same T for all of these signatures because the member's own name is
// passed to the registering call separately.
const TMethodTypeInfo* Sig(const char* Text) { return NewMethodTypeInfo("T", Text); }

/// Registers the members the driver tests reach.
void RegisterDriver() {
  TClass C = TDriver::StaticClass();
  // The template argument gives the C++ side and the text the script's side. The two must agree in
  // number, order and mode: Swap's references are var parameters, and the string that Fill
  // replaces is an out parameter.
  RegisterNative<&TDriver::Add>(C, "Add", "function(A: Integer; B: Integer): Integer");
  RegisterNative<&TDriver::Swap>(C, "Swap", "procedure(var A: Integer; var B: Integer)");
  RegisterNative<&TDriver::Fill>(C, "Fill", "procedure(out S: string; N: Integer)");
  RegisterNative<&TDriver::Joined>(C, "Joined", "function(const V: Variant; const S: string; N: Integer): string");
  // Registered by hand, a member needs a type entry for each parameter and one more for a
  // function's result: two here, and none for a procedure without parameters.
  RegisterMethod(C, "Echo", Sig("function(S: string): string"), {TE<AnsiString>(), TE<AnsiString>()},
                 [](void*, std::span<Variant> A, Variant& R) {
                   A[0] = Variant("changed");  // a value parameter: never written back
                   R = Variant("echo");
                 });
  // Exists to throw. ErrorAnswers expects the exception's class name and its message to arrive in
  // the EXCEPINFO.
  RegisterMethod(C, "Fail", Sig("procedure"), {},
                 [](void*, std::span<Variant>, Variant&) { throw EConvertError("bad value"); });
  RegisterRoutine(
      C, "Create", mkiConstructor, Sig("constructor(AOwner: TComponent)"), {TE<TComponent*>()},
      [](void* Class, std::span<Variant> A, Variant& R) {
        // A constructor's first argument is the metaclass and not an object, hence the name Class.
        // A Null argument turns into no owner, and that decides who frees the new object: the
        // script's last reference when CreateObject made it, otherwise the owner.
        auto* Owner = static_cast<TComponent*>(ScriptVariantToObject(A[0]));
        TObject* Obj = static_cast<const TMetaClass*>(Class)->Create(Owner);
        ScriptObjectToVariant(Obj, R);
      },
      ccRegister);
  RegisterNativeProperty<&TDriver::Doubled, &TDriver::SetDoubled>(C, "Doubled", "Integer");
  // The null setter makes the property read-only: a put is answered with DISP_E_MEMBERNOTFOUND.
  RegisterSimpleProperty(
      C, "ReadOnly", [](void*, std::span<Variant>, Variant& R) { R = Variant(1); }, nullptr, "Integer");
  // Indexed: the getter receives the index, the setter the index and then the value.
  RegisterProperty(
      C, "Items", 1, true,
      [](void* I, std::span<Variant> A, Variant& R) { R = Variant(Self(I)->Items.at(size_t(A[0].AsInteger()))); },
      [](void* I, std::span<Variant> A, Variant&) {
        Self(I)->Items.at(size_t(A[0].AsInteger())) = A[1].AsInteger();
        // Reached only after at() has accepted the index, so a refused write is not counted.
        ++Self(I)->BaseDefaultPuts;
      },
      "Integer");
  // A second default property, on the descendant. Getter and setter both negate, so a script that
  // writes 5 reads 5 back while Items holds -5, which proves that this pair ran and not the one on
  // TDriver.
  RegisterProperty(
      TSubDriver::StaticClass(), "SubItems", 1, true,
      [](void* I, std::span<Variant> A, Variant& R) { R = Variant(-Self(I)->Items.at(size_t(A[0].AsInteger()))); },
      [](void* I, std::span<Variant> A, Variant&) {
        Self(I)->Items.at(size_t(A[0].AsInteger())) = -A[1].AsInteger();
        // The further cast is valid because this setter is registered for TSubDriver, so the
        // objects it receives are of that class or derived from it.
        ++static_cast<TSubDriver*>(Self(I))->SubDefaultPuts;
      },
      "Integer");
  // A throwaway object for measuring where Raw lies. Its destruction at the end of this function
  // adds one to TDriver::Destroyed.
  TDriver Probe(nullptr);
  // The offset is counted from the TObject part, the address the bridge holds for an object.
  // Measuring from another base of TDriver could give a different number and make the field read
  // the wrong memory.
  RegisterField(C, "Raw",
                Integer(reinterpret_cast<Byte*>(&Probe.Raw) - reinterpret_cast<Byte*>(static_cast<TObject*>(&Probe))),
                fkInteger);
  RegisterInterface(IShape::IID, static_cast<const TInterfaceTypeInfo*>(IShape::TypeInfo()));
  RegisterInterface(ISolid::IID, static_cast<const TInterfaceTypeInfo*>(ISolid::TypeInfo()));
  // Slot 3 must match Area's place in IShape. This invoker is handed the interface pointer, unlike
  // the adapter for Volume below.
  RegisterInterfaceMethod(IShape::IID, "Area", Sig("function: Integer"), {TE<Integer>()}, 3, Invoker<&IShape::Area>(),
                          ccRegister);
  // SafeInvoker joins the two outputs of Check: a successful status yields Result as the
  // function's value, and a failed one becomes an exception for the script.
  RegisterSafeCallInterfaceMethod(IShape::IID, "Check", Sig("function(Code: Integer): Integer"),
                                  {TE<Integer>(), TE<Integer>()}, 4, SafeInvoker<&IShape::Check>());
  // Area is registered on IShape and not on ISolid, so the getter is found through the parent. It
  // has to be registered before this line, because the accessor is bound when the property is
  // registered.
  RegisterSimpleInterfaceProperty(ISolid::IID, "Size", "Area", "", "Integer");
  // An adapter receives the object itself and not an interface pointer, which is why Self can be
  // used on its argument.
  RegisterInterfaceAdapter(ISolid::IID, "Volume", Sig("function: Integer"), {TE<Integer>()},
                           [](void* I, std::span<Variant>, Variant& R) { R = Variant(Self(I)->Volume()); });
  // Registers a global function with the record's name. A script that calls it gets the dispatch
  // of a new wrapper with a zeroed TPoint2 inside.
  RegisterRecordType("TPoint2", [](void*, std::span<Variant>, Variant& R) {
    auto* W = new TPointWrapper;
    R = Variant(W->Dispatch());
  });
  RegisterConstant("Answer", Variant(42));
  // Static so that the two lambdas can use it without a capture. The value therefore survives the
  // test: once a test has written 8, a later one in the same process starts from 8 and not from 5.
  static Integer Shared = 5;
  RegisterVariable(
      "Shared", [](void*, std::span<Variant>, Variant& R) { R = Variant(Shared); },
      [](void*, std::span<Variant> A, Variant&) { Shared = A[0].AsInteger(); });
  RegisterScriptClass(TSubDriver::StaticClass());
}

// Starts and stops the engine around each test. The tests count on not seeing one another's
// registrations: several of them register the constant Deferred, and another expects it to be
// absent.
class Script : public ::testing::Test {
protected:
  void SetUp() override { Initialize_dcscript(); }
  void TearDown() override { Finalize_dcscript(); }
};

/// A script's view of a dispatch interface: names resolved, then invoked with arguments in
/// call order (held last first as the interface expects).
struct TDriverCall {
  explicit TDriverCall(IDispatch* D) : Disp(D) {}
  // A plain pointer that takes no reference. Whoever builds a TDriverCall must keep the dispatch
  // alive for as long as calls are made through it.
  IDispatch* Disp;
  // Overwritten by the look-up and again by the invocation, so after Call or Put it holds the
  // answer of the last step that ran.
  HRESULT Status = S_OK;
  // Not cleared between calls. A test that compares it case after case resets it first, so that an
  // old message cannot pass for a new one.
  EXCEPINFO Excep;

  // Resolves a single name, passed as an array of one. The returned number means something only
  // when Status reports success, so callers look at Status first.
  DISPID Id(std::string_view Name) {
    WideString W = Utf8ToWide(Name);
    DISPID Id = 0;
    Status = Disp->GetIDsOfNames(IDispatch::IID, &W, 1, 0, &Id);
    return Id;
  }
  Variant Invoke(DISPID Id, Word Flags, std::vector<Variant> Args) {
    // IDispatch expects the last argument first. Args is a copy taken by value, so the caller's
    // order is left as it was. For a put of 33 at index 2 the call order {2, 33} becomes {33, 2}.
    std::reverse(Args.begin(), Args.end());
    // No argument is named, not even the value of a put: the value is known by its place, last in
    // call order and therefore first in this array.
    DISPPARAMS P{Args.data(), nullptr, Cardinal(Args.size()), 0};
    Variant Result;
    Status = Disp->Invoke(Id, IDispatch::IID, 0, Flags, P, &Result, &Excep, nullptr);
    return Result;
  }
  Variant Call(std::string_view Name, std::vector<Variant> Args = {}) {
    DISPID I = Id(Name);
    // A failed look-up stops here with its own code in Status, so DISP_E_UNKNOWNNAME seen after
    // Call means that nothing was invoked.
    if (FAILED(Status)) return Variant();
    // Both flags are given because a script's expression does not say whether the name is a method
    // or a property; the same call serves Add, Caption and Raw.
    return Invoke(I, DISPATCH_METHOD | DISPATCH_PROPERTYGET, std::move(Args));
  }
  // The new value goes last in Args, after the indexes: {0, 1} on Items writes 1 at index 0.
  void Put(std::string_view Name, std::vector<Variant> Args) {
    DISPID I = Id(Name);
    if (SUCCEEDED(Status)) Invoke(I, DISPATCH_PROPERTYPUT, std::move(Args));
  }
};

// --- Registries --------------------------------------------------------------------------------

TEST_F(Script, NameListsStaySortedAndFollowLaterRegistrations) {
  const TMethodTypeInfo* P = Sig("procedure");
  auto Nothing = [](void*, std::span<Variant>, Variant&) {};
  GetRegisteredRoutineNames();  // read before the names below come
  // Deliberately registered out of order, so that the list must place them itself.
  for (const char* Name : {"zzqLast", "AAqFirst", "mmqMiddle"})
    RegisterRoutine(nullptr, Name, mkiRoutine, P, {}, Nothing, ccRegister);
  // The same name in other letters, and on a class this time. The list is expected to keep a
  // single entry for both and to raise its count.
  RegisterMethod(TObject::StaticClass(), "MMQMIDDLE", P, {}, Nothing);
  RegisterConstant("qwSortedConstant", Variant(42));

  TStringList* Names = GetRegisteredRoutineNames();
  // Strictly less, and without regard to case, so one loop checks the order and also that no name
  // stands in the list twice.
  for (Integer I = 1; I < Names->Count(); ++I)
    EXPECT_LT(AnsiCompareText(Names->Strings(I - 1), Names->Strings(I)), 0) << Names->Strings(I);
  Integer Index;
  for (const char* Name : {"zzqlast", "aaqfirst"}) {
    ASSERT_TRUE(Names->Find(Name, Index)) << Name;
    EXPECT_EQ(NameCountAt(Names, Index), 1) << Name;
  }
  ASSERT_TRUE(Names->Find("MmqMiddle", Index));
  EXPECT_EQ(NameCountAt(Names, Index), 2);  // the routine and the method
  EXPECT_TRUE(IsRegisteredRoutine("MMQMIDDLE"));

  // The index found in the list of names is the one that GetRegisteredConstantByIndex takes, so
  // the two must stay in step as names are inserted.
  ASSERT_TRUE(GetRegisteredConstantNames()->Find("QWSORTEDCONSTANT", Index));
  Variant Value;
  GetRegisteredConstantByIndex(Index, Value);
  EXPECT_EQ(Value, Variant(42));
}

TEST_F(Script, FirstRegistrationWinsAndIsCountedOnce) {
  const TMethodTypeInfo* P = Sig("procedure");
  auto First = [](void*, std::span<Variant>, Variant& R) { R = Variant(1); };
  auto Second = [](void*, std::span<Variant>, Variant& R) { R = Variant(2); };
  // Taken as a baseline, because registrations made before this line may already have been
  // counted.
  Cardinal Before = RegistrationCount();
  TMethodInfo* M = RegisterRoutine(nullptr, "Twice", mkiRoutine, P, {}, First, ccRegister);
  ASSERT_NE(M, nullptr);
  EXPECT_EQ(RegisterRoutine(nullptr, "TWICE", mkiRoutine, P, {}, Second, ccRegister), nullptr);
  // Both attempts count, the refused one included: two calls, two more.
  EXPECT_EQ(RegistrationCount(), Before + 2);
  EXPECT_EQ(FindClassMethod(nullptr, "twice"), M);
  Integer Index;
  ASSERT_TRUE(GetRegisteredRoutineNames()->Find("Twice", Index));
  // The refused duplicate leaves no mark in the name list, in contrast to the same name on another
  // class, which would raise the count to 2.
  EXPECT_EQ(NameCountAt(GetRegisteredRoutineNames(), Index), 1);

  // Constants and variables answer nil for a taken name; constants still count.
  EXPECT_NE(RegisterConstant("Limit", Variant(1)), nullptr);
  Before = RegistrationCount();
  EXPECT_EQ(RegisterConstant("LIMIT", Variant(2)), nullptr);
  EXPECT_EQ(RegistrationCount(), Before + 1);
  // Accepted with neither getter nor setter: registering a variable does not require that it can
  // be read or written.
  EXPECT_NE(RegisterVariable("V", nullptr, nullptr), nullptr);
  Before = RegistrationCount();
  EXPECT_EQ(RegisterVariable("v", nullptr, nullptr), nullptr);
  // Here variables differ from constants: a refused variable leaves the count as it was.
  EXPECT_EQ(RegistrationCount(), Before);
  Variant Value;
  GetRegisteredConstantValue("limit", Value);
  EXPECT_EQ(Value.AsInteger(), 1);
  // Value still holds 1 from the look-up before, so finding it empty shows that an unknown name
  // clears the output and does not leave it untouched.
  GetRegisteredConstantValue("Unknown", Value);
  EXPECT_TRUE(VarIsEmpty(Value));
  EXPECT_TRUE(IsRegisteredName("v"));
  EXPECT_FALSE(IsRegisteredName("w"));
}

// Registration put off until first use: it runs once, before the use that wakes it, so that it
// keeps the first place against later registrations, and every thread sees it whole.
std::atomic<int> DeferredRuns = 0;
// Counts its runs, and then registers a constant, which is itself a use of the registries. A count
// of 1 therefore also shows that a registration does not wake itself while it runs.
void RegisterDeferred() {
  ++DeferredRuns;
  RegisterConstant("Deferred", Variant(1));
}
// Registers nothing, so it is seen through the counter alone. It is a second function that can be
// pending beside RegisterDeferred.
void RegisterDeferred2() { ++DeferredRuns; }

TEST_F(Script, PutOffRegistrationRunsOnceBeforeTheFirstUse) {
  DeferredRuns = 0;
  RegisterOnFirstUse(&RegisterDeferred);
  // Handing the function over does not run it.
  EXPECT_EQ(DeferredRuns, 0);
  // A later registration of the same name wakes it first and loses to it.
  EXPECT_EQ(RegisterConstant("DEFERRED", Variant(2)), nullptr);
  EXPECT_EQ(DeferredRuns, 1);
  Variant Value;
  GetRegisteredConstantValue("Deferred", Value);
  // The value is 1, from the put-off registration: it was woken by the attempt to register 2 and
  // so came first.
  EXPECT_EQ(Value.AsInteger(), 1);
}

TEST_F(Script, PutOffRegistrationServesConcurrentFirstLookups) {
  DeferredRuns = 0;
  RegisterOnFirstUse(&RegisterDeferred);
  std::atomic<int> Found = 0;
  std::vector<std::thread> Readers;
  // Four threads race to make the first look-up. One of them wakes the registration, and the
  // others must not get an answer before it is complete, or they would miss the constant.
  for (int I = 0; I < 4; ++I)
    Readers.emplace_back([&] {
      if (IsRegisteredConstant("Deferred")) ++Found;
    });
  // The joins must come before the counters are compared and before TearDown finalises the engine
  // the threads are using.
  for (std::thread& T : Readers) T.join();
  EXPECT_EQ(Found, 4);
  EXPECT_EQ(DeferredRuns, 1);
}

TEST_F(Script, DroppedRegistrationNeverRuns) {
  DeferredRuns = 0;
  RegisterOnFirstUse(&RegisterDeferred);
  // The pending registration is identified by the same function that was handed over.
  DropFirstUse(&RegisterDeferred);
  EXPECT_FALSE(IsRegisteredConstant("Deferred"));
  EXPECT_EQ(DeferredRuns, 0);
}

// Look-ups made in turn while registration is pending: what each finds, and how far the pending
// registration has run (Runs) after it.
struct TPendingLookup {
  const char* Name;
  // A plain function pointer, so a table can hold the registry's own functions as well as lambdas
  // without captures.
  bool (*LookUp)(std::string_view);
  bool Found;
  // A running total and not the number for this look-up alone, so within a table it cannot go
  // down.
  int RunsAfter;
};

// Count is a template parameter because one caller passes an atomic int and others an unsigned.
// Runs is taken by reference so that it is read afresh after each look-up; a copy would stay at
// its starting value.
template <class Count>
void ExpectLookups(std::initializer_list<TPendingLookup> Cases, const Count& Runs) {
  for (const TPendingLookup& C : Cases) {
    EXPECT_EQ(C.LookUp(C.Name), C.Found) << C.Name;
    EXPECT_EQ(int(Runs), C.RunsAfter) << C.Name;
  }
}

// A put-off registration that lists the names it registers runs only for a look-up of one of them
// as a name of its kind; any other look-up answers as it would after it.
TEST_F(Script, ListedRegistrationRunsOnlyForALookupOfANameItLists) {
  // An entry is the offset of a name in the text below, its length, and the step that registers
  // it. {5, 8, 1} cuts Deferred out of AlphaDeferredZeta, and {13, 4, 1} cuts out Zeta.
  static constexpr TIndexedName Constants[] = {{0, 5, 1}, {5, 8, 1}, {13, 4, 1}};
  // The place of a group says what kind of name it lists. The entries stand in the first group,
  // for constants, so Deferred looked up as a class or a variable is not a listed name.
  static constexpr TRegisteredNameIndex Listed{"AlphaDeferredZeta", {Constants}};
  DeferredRuns = 0;
  RegisterOnFirstUse(&RegisterDeferred, &Listed);
  // The look-ups that must not run the registration come first. Once it has run the total stays at
  // 1, and a later case could no longer show that its look-up had left it alone.
  ExpectLookups({
      {"Other", IsRegisteredConstant, false, 0},
      {"Deferre", IsRegisteredConstant, false, 0},     // a prefix of a listed name
      {"Deferredd", IsRegisteredConstant, false, 0},   // a listed name is a prefix of it
      {"Deferred", IsRegisteredClassName, false, 0},   // listed, as a constant only
      {"Deferred", IsRegisteredVariable, false, 0},
      {"Deferred", IsRegisteredRoutine, false, 0},
      {"Zeta", IsRegisteredName, false, 1},            // listed (never registered): runs it
      {"DEFERRED", IsRegisteredConstant, true, 1},
      {"Other", IsRegisteredConstant, false, 1},
  }, DeferredRuns);
}

TEST_F(Script, AnUnlistedRegistrationRunsForAnyLookup) {
  static constexpr TRegisteredNameIndex Nothing{};
  DeferredRuns = 0;
  // One registration comes with a table that lists nothing and the next with no table at all.
  // Neither can rule out the name, so both run and the counter reaches 2.
  RegisterOnFirstUse(&RegisterDeferred, &Nothing);
  RegisterOnFirstUse(&RegisterDeferred2);
  EXPECT_FALSE(IsRegisteredClassName("Other"));
  EXPECT_EQ(DeferredRuns, 2);
}

// A registration in steps runs, for a look-up of a name whose first registration is final, only up
// to the step that first registers it; a class by name, or any use that is not such a look-up, runs
// the rest. Step 2 registers First again (the first value stays) and a class.
unsigned StepsDone = 0;
// Steps is a target and not a number of further steps: with StepsDone at 1, a call with 2 runs
// just the second step. The cap at 2 makes a larger target harmless, and a target already reached
// does nothing.
void RunDeferredSteps(unsigned Steps) {
  for (; StepsDone < std::min(Steps, 2u); ++StepsDone)
    if (StepsDone == 0) {
      RegisterConstant("First", Variant(1));
    } else {
      RegisterConstant("First", Variant(2));
      RegisterConstant("Second", Variant(2));
      RegisterScriptClass(TDriver::StaticClass());
    }
}
// The form used when the whole registration is needed. It continues from StepsDone, so steps that
// ran earlier for a look-up are not repeated.
void RunAllDeferredSteps() { RunDeferredSteps(2); }
// First lies at offset 0 and is listed with step 1, although step 2 registers it again, because
// its first registration is final. Second begins at offset 5 and needs step 2.
constexpr TIndexedName StepConstants[] = {{0, 5, 1}, {5, 6, 2}};
constexpr TIndexedName StepClasses[] = {{11, 7, 2}};
// The third member lets the registry run part of the work. Without it, as in the tables above, a
// listed name has the registration run as a whole.
constexpr TRegisteredNameIndex StepNames{"FirstSecondTDriver", {StepConstants, {}, StepClasses}, &RunDeferredSteps};

TEST_F(Script, ARegistrationInStepsRunsAsFarAsALookupNeeds) {
  StepsDone = 0;
  // The function that runs everything is what gets registered; the table carries the one that can
  // stop part of the way.
  RegisterOnFirstUse(&RunAllDeferredSteps, &StepNames);
  ExpectLookups({
      {"Other", IsRegisteredConstant, false, 0},
      {"first", IsRegisteredConstant, true, 1},
      {"Second", IsRegisteredVariable, false, 1},  // listed as a constant only
      {"Second", IsRegisteredConstant, true, 2},
  }, StepsDone);
  Variant Value;
  // Both steps have run by now and step 2 offered the value 2, so reading 1 shows that the first
  // registration was kept.
  GetRegisteredConstantValue("First", Value);
  EXPECT_EQ(Value.AsInteger(), 1);
}

TEST_F(Script, AClassLookedUpByNameRunsTheStepsUpToItsOwn) {
  StepsDone = 0;
  DeferredRuns = 0;
  RegisterOnFirstUse(&RunAllDeferredSteps, &StepNames);
  static constexpr TRegisteredNameIndex Nothing{};
  RegisterOnFirstUse(&RegisterDeferred2, &Nothing);  // after it: waits while a part of the first runs
  EXPECT_TRUE(IsRegisteredConstant("First"));
  EXPECT_EQ(StepsDone, 1u);
  EXPECT_TRUE(IsRegisteredClassName("TDriver"));
  EXPECT_EQ(StepsDone, 2u);
  // The second registration lists nothing and would run for a look-up that reached it. It is still
  // waiting because the steps of the first were enough to answer.
  EXPECT_EQ(DeferredRuns, 0);
  ASSERT_NE(GetRegisteredClassNames(), nullptr);  // a listing runs everything
  EXPECT_EQ(DeferredRuns, 1);
}

// A look-up in a class, by name or through its objects, runs the steps up to the last that changes
// the class or an ancestor (a member, a default), and for an object also those of the interfaces
// it implements; an event type's, up to the last that registers it. Step 1 adds to TDriver, 2 to
// its descendant TSubDriver, 3 to TDriver again, 4 registers an interface TDriver implements, 5 an
// event type, 6 a constant.
unsigned ClassStepsDone = 0;
// The step that registers the event and the test that looks it up must speak of the same type, so
// it is built once and shared.
const TMethodTypeInfo* StepEvent() {
  static const TMethodTypeInfo* const Type = NewMethodTypeInfo("TStepEvent", "procedure(Sender: TObject)");
  return Type;
}
void RunClassSteps(unsigned Steps) {
  auto Nop = [](void*, std::span<Variant>, Variant&) {};
  const TMethodTypeInfo* P = NewMethodTypeInfo("", "procedure");
  // Each break leaves the switch and not the loop, so the loop goes on to the next step. The
  // labels count from 0 while the tables count from 1: case 3 is step 4.
  for (; ClassStepsDone < std::min(Steps, 6u); ++ClassStepsDone) switch (ClassStepsDone) {
      case 0: RegisterMethod(TDriver::StaticClass(), "Run", P, {}, Nop); break;
      case 1: RegisterMethod(TSubDriver::StaticClass(), "Sub", P, {}, Nop); break;
      case 2: RegisterMethod(TDriver::StaticClass(), "Late", P, {}, Nop); break;
      case 3: RegisterInterface(IShape::IID, static_cast<const TInterfaceTypeInfo*>(IShape::TypeInfo())); break;
      case 4: RegisterEvent(StepEvent(), {TE(TObject::StaticClass())}); break;
      default: RegisterConstant("Last", Variant(6));
    }
}
void RunAllClassSteps() { RunClassSteps(6); }
// The table as the build makes it, but for TSubDriver, left out so that its ancestor's listing is
// what a look-up in it must find.
constexpr TIndexedName ClassStepConstants[] = {{7, 4, 6}};
// The step listed for TDriver is 3 and not 1, because step 3 still adds Late. Stopping earlier
// would give an incomplete answer about the class.
constexpr TIndexedName ClassStepClasses[] = {{0, 7, 3}};
constexpr TIndexedName ClassStepEvents[] = {{11, 10, 5}};
// Interfaces are listed by GUID and not by a piece of the name text. Step 4 applies to objects
// that implement IShape.
constexpr TIndexedInterface ClassStepInterfaces[] = {{IShape::IID, 4}};
// TDriver takes offsets 0 to 6 of the text, Last 7 to 10 and TStepEvent 11 to 20. The empty groups
// hold the places of kinds that list nothing, so that the events land in the ninth.
constexpr TRegisteredNameIndex ClassStepNames{
    "TDriverLastTStepEvent",
    {ClassStepConstants, {}, ClassStepClasses, {}, {}, {}, {}, {}, ClassStepEvents},
    &RunClassSteps,
    ClassStepInterfaces};

TEST_F(Script, ALookupInAClassRunsTheStepsThatChangeItsAnswers) {
  ClassStepsDone = 0;
  RegisterOnFirstUse(&RunAllClassSteps, &ClassStepNames);
  TDriver Solid(nullptr);
  // TComponent is an ancestor of TDriver and is not listed, so asking it runs nothing. Asking
  // TSubDriver finds the listing of its ancestor TDriver and runs three steps; the failed property
  // look-up after it adds none.
  ExpectLookups(
      {
          {"Run", [](std::string_view N) { return FindClassMethod(TComponent::StaticClass(), N) != nullptr; }, false,
           0},
          {"TSubDriver", IsRegisteredClassName, false, 0},  // not listed: as before the steps
          {"Sub", [](std::string_view N) { return FindClassMethod(TSubDriver::StaticClass(), N) != nullptr; }, true, 3},
          {"late", [](std::string_view N) { return FindClassProperty(TSubDriver::StaticClass(), N) != nullptr; }, false,
           3},
          {"Late", [](std::string_view N) { return FindClassMethod(TDriver::StaticClass(), N) != nullptr; }, true, 3},
      },
      ClassStepsDone);
  // An object's class needs three steps, the interface it implements the fourth.
  Variant Result;
  // No default property is registered, so the call can only be refused. What matters is its side
  // effect: it asks about an object, and that brings in the step of the interface as well.
  EXPECT_EQ(DefaultPropertyGet(&Solid, {}, Result), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(ClassStepsDone, 4u);
  const TEventInfo* Event = FindEventInfo(StepEvent());
  ASSERT_NE(Event, nullptr);
  EXPECT_NE(Event->Info, nullptr);
  EXPECT_EQ(ClassStepsDone, 5u);
  EXPECT_TRUE(IsRegisteredConstant("Last"));
  EXPECT_EQ(ClassStepsDone, 6u);
}

// A runner's own routines, the language's, are answered before the pending registration runs
// whenever it cannot change the answer; where it could (a name only an ancestor has now, or no
// class has), it runs first.
TMethodInfo* PendingShadow = nullptr;
// Null until the pending registration has run, like PendingShadow, so the test may read them only
// after the look-up that wakes it.
TMethodInfo* PendingLate = nullptr;
void RegisterPendingRunnerRoutines() {
  ++DeferredRuns;
  auto Nop = [](void*, std::span<Variant>, Variant&) {};
  const TMethodTypeInfo* P = NewMethodTypeInfo("", "procedure");
  // The test has already registered Early on this class, so this attempt loses and its result is
  // not kept.
  RegisterRunnerProc(TSubDriver::StaticClass(), "Early", P, {}, Nop, ccRegister);
  // The test registers this name on TDriver. Adding it on the descendant changes what a look-up
  // from TSubDriver finds, which is why such a look-up cannot be answered before this has run.
  PendingShadow = RegisterRunnerProc(TSubDriver::StaticClass(), "Inherited", P, {}, Nop, ccRegister);
  PendingLate = RegisterRunnerProc(TSubDriver::StaticClass(), "Late", P, {}, Nop, ccRegister);
}

TEST_F(Script, RunnerLookupsBeforeThePendingRegistrationAnswerAsAfterIt) {
  auto Nop = [](void*, std::span<Variant>, Variant&) {};
  TMethodInfo* Early = RegisterRunnerProc(TSubDriver::StaticClass(), "Early", Sig("procedure"), {}, Nop, ccRegister);
  RegisterRunnerProc(TDriver::StaticClass(), "Inherited", Sig("procedure"), {}, Nop, ccRegister);
  DeferredRuns = 0;
  RegisterOnFirstUse(&RegisterPendingRunnerRoutines);
  struct Case {
    const char* Name;
    // A pointer to the variable and not its value: PendingShadow and PendingLate are still null
    // while the table is being built and are filled by the look-ups in the loop.
    TMethodInfo* const* Expected;
    int RunsAfter;
  } Cases[] = {{"EARLY", &Early, 0},
               {"inherited", &PendingShadow, 1},
               {"Late", &PendingLate, 1},
               {"early", &Early, 1}};
  for (const Case& C : Cases) {
    TMethodInfo* Found = FindRunnerMethod(TSubDriver::StaticClass(), C.Name);
    EXPECT_EQ(DeferredRuns, C.RunsAfter) << C.Name;
    ASSERT_NE(*C.Expected, nullptr) << C.Name;
    EXPECT_EQ(Found, *C.Expected) << C.Name;
    // The identifier handed out is served whether or not the pending registration has run.
    EXPECT_TRUE(IsMethodDispID(Found->DispID)) << C.Name;
    // Checked again because asking about the identifier must not wake the pending registration
    // either.
    EXPECT_EQ(DeferredRuns, C.RunsAfter) << C.Name;
  }
}

TEST_F(Script, LookupsWalkUpTheClassChain) {
  const TMethodTypeInfo* P = Sig("procedure");
  auto Nop = [](void*, std::span<Variant>, Variant&) {};
  TMethodInfo* Base = RegisterMethod(TDriver::StaticClass(), "Run", P, {}, Nop);
  // The same name in other letters, but on a descendant, so it is accepted and hides the base
  // method for look-ups that start at TSubDriver.
  TMethodInfo* Sub = RegisterMethod(TSubDriver::StaticClass(), "run", P, {}, Nop);
  // Placed on TComponent so that TDriver and TSubDriver inherit it while TPlain does not.
  RegisterSimpleProperty(TComponent::StaticClass(), "Tagged", Nop, nullptr, "Integer");
  struct Case {
    TClass From;
    TMethodInfo* Expected;
  } Cases[] = {{TSubDriver::StaticClass(), Sub},
               {TDriver::StaticClass(), Base},
               {TComponent::StaticClass(), nullptr},
               {TPlain::StaticClass(), nullptr}};
  for (const Case& C : Cases) {
    EXPECT_EQ(FindClassMethod(C.From, "RUN"), C.Expected) << C.From->ClassName();
    // The expected answer is computed from the class itself: the property is found exactly where
    // the class descends from TComponent.
    EXPECT_EQ(FindClassProperty(C.From, "tagged") != nullptr, C.From->InheritsFrom(TComponent::StaticClass()));
  }
  // A runner class is a registered class name; its routines are its own.
  RegisterRunnerProc(TRunnerStub::StaticClass(), "BlockRead", P, {}, Nop, ccRegister);
  EXPECT_TRUE(IsRegisteredClassName("trunnerstub"));
  EXPECT_NE(FindRunnerMethod(TRunnerStub::StaticClass(), "blockread"), nullptr);
  // Runner routines are kept apart from class methods, so the ordinary look-up must not find one.
  EXPECT_EQ(FindClassMethod(TRunnerStub::StaticClass(), "BlockRead"), nullptr);
  // Global routines are no member of any class.
  TMethodInfo* Global = RegisterMethod(nullptr, "Beep", P, {}, Nop);
  // A null class stands for the global routines, and the same look-up function serves them.
  EXPECT_EQ(FindClassMethod(nullptr, "beep"), Global);
  for (TClass C : {TObject::StaticClass(), TPlain::StaticClass(), TSubDriver::StaticClass()})
    EXPECT_EQ(FindClassMethod(C, "Beep"), nullptr) << C->ClassName();
}

TEST_F(Script, ClassEntryCacheFollowsInsertions) {
  std::vector<TClass> Classes = {TPlain::StaticClass(), TOther::StaticClass(), TRunnerStub::StaticClass()};
  // The entries are ordered by class address. std::less gives a total order for pointers to
  // unrelated objects, which the plain operator does not promise.
  std::sort(Classes.begin(), Classes.end(), std::less<const void*>());
  // Starts with the highest address, so that the two classes added next are inserted in front of
  // it and make the remembered index out of date.
  Integer Top = GetClassEntryIndex(Classes[2]);  // cached
  GetClassEntryIndex(Classes[0]);                // inserted before it
  GetClassEntryIndex(Classes[1]);
  Integer Moved = GetClassEntryIndex(Classes[2]);
  // Two insertions before the entry move it by two; a cache that was not adjusted would still
  // answer Top.
  EXPECT_EQ(Moved, Top + 2);
  EXPECT_EQ(GetRegisteredClasses()[size_t(Moved)]->RegClass, Classes[2]);
  auto All = GetRegisteredClasses();
  EXPECT_TRUE(std::is_sorted(All.begin(), All.end(),
                             [](auto* A, auto* B) { return std::less<const void*>()(A->RegClass, B->RegClass); }));
  EXPECT_TRUE(IsRegisteredClassRef(Classes[1]));
  // TSubDriver was not asked for above, so it has no entry. The question itself must not create
  // one.
  EXPECT_FALSE(IsRegisteredClassRef(TSubDriver::StaticClass()));
}

TEST_F(Script, InterfaceEntriesAndTheParentWalk) {
  auto Nop = [](void*, std::span<Variant>, Variant&) {};
  // A method first: the entry has a GUID and no name until the interface is registered.
  TIntfMethodInfo* Area =
      RegisterInterfaceMethod(IShape::IID, "Area", Sig("function: Integer"), {TE<Integer>()}, 3, Nop, ccRegister);
  // This pointer is kept across the registrations below, which must complete the existing entry
  // and not replace it with another.
  TRegisteredIntfInfo* Shape = FindRegisteredInterface(IShape::IID);
  ASSERT_NE(Shape, nullptr);
  EXPECT_TRUE(Shape->Name.empty());
  RegisterInterface(IShape::IID, static_cast<const TInterfaceTypeInfo*>(IShape::TypeInfo()));
  RegisterInterface(ISolid::IID, static_cast<const TInterfaceTypeInfo*>(ISolid::TypeInfo()));
  EXPECT_EQ(Shape->Name, "IShape");
  EXPECT_EQ(FindRegisteredInterfaceByName("ishape"), Shape);
  EXPECT_EQ(Shape->Methods.at("area"), Area);
  // The getter lives on the parent only.
  RegisterSimpleInterfaceProperty(ISolid::IID, "Size", "Area", "Missing", "Integer");
  TIntfPropInfo* Size = FindRegisteredInterface(ISolid::IID)->Properties.at("Size");
  // ISolid has no method Area of its own, so finding this one shows the walk to the parent.
  EXPECT_EQ(Size->Getter, Area);
  EXPECT_TRUE(Area->UsedByProperty);
  // No method called Missing exists. The property is still registered, just without a setter.
  EXPECT_EQ(Size->Setter, nullptr);
  EXPECT_TRUE(IsIntfPropInfo(Size));
  EXPECT_TRUE(IsMethodInfo(Area));
  EXPECT_FALSE(IsPropertyInfo(Area));
}

TEST_F(Script, EventTypesKeepOneEntryRefilledOnEachRegistration) {
  const TMethodTypeInfo* Click =
      NewMethodTypeInfo("TClickEvent", "procedure(Sender: TObject; var Handled: Boolean) of object");
  RegisterEvent(Click, {TE<TObject*>()});
  TEventInfo* E = FindEventInfo(Click);
  ASSERT_NE(E, nullptr);
  // Two parameters are declared and one entry was given, so the second has no converter yet. The
  // registration is accepted in this incomplete state.
  EXPECT_EQ(E->Info->Params[1].FromVariant, nullptr);  // not described yet
  RegisterEvent(Click, {TE<TObject*>(), TE(BooleanTypeInfo())});
  // The entry obtained before is still the one in use, so pointers to it stay good when the type
  // is registered again.
  EXPECT_EQ(FindEventInfo(Click), E);
  EXPECT_EQ(E->Info->ParamCount, 2);
  // The flag comes from the word var in the signature text: Handled is passed by reference and
  // Sender is not.
  EXPECT_TRUE(E->Info->Params[1].Flags & cParamByRef);
  EXPECT_FALSE(E->Info->Params[0].Flags & cParamByRef);
}

TEST_F(Script, RegistrationsOfTypesThatCannotCrossAreRefused) {
  static const TTypeInfo Record{tkRecord, "TRect"};
  static const TTypeInfo Big{tkInt64, "Int64"};
  auto Nop = [](void*, std::span<Variant>, Variant&) {};
  // A record, a 64-bit integer, a bare code, and an open array code that has not been handed out:
  // none of them can cross between script and native code.
  for (TTypeEntry Bad : {TE(&Record), TE(&Big), TTypeEntry(7u), TTypeEntry(teOpenArrayBase + 5)}) {
    try {
      // The bad entry is the second one and so belongs to the parameter R, the name the message
      // must mention along with the method's.
      RegisterMethod(TDriver::StaticClass(), "Move", Sig("procedure(Where: Integer; R: TRect)"), {TE<Integer>(), Bad},
                     Nop);
      ADD_FAILURE() << "accepted " << Bad.Code;
    } catch (const EScriptError& E) {
      EXPECT_NE(E.Message.find("Move"), std::string::npos) << E.Message;
      EXPECT_NE(E.Message.find("parameter R"), std::string::npos) << E.Message;
    }
  }
  // A refused registration leaves nothing behind under its name.
  EXPECT_EQ(FindClassMethod(TDriver::StaticClass(), "Move"), nullptr);
  EXPECT_EQ(RegisterOpenArrayType(TE<Integer>()).Code, teOpenArrayBase);
  // The same element type registered again gets the next code and not the earlier one.
  EXPECT_EQ(RegisterOpenArrayType(TE<Integer>()).Code, teOpenArrayBase + 1);
}

// --- Marshalling -------------------------------------------------------------------------------

TEST_F(Script, ConvertersCrossBothWays) {
  // VarByRef makes a Variant that refers to this variable, so it must live as long as the table
  // that uses it.
  static Variant Referenced = Variant(11);
  // The range 0 to 15 fits two bytes, so the set crosses as a 16-bit number. Elements 3 and 9 give
  // 8 + 512 = 520.
  const TSetTypeInfo* SmallSet = NewSetTypeInfo("TSmall", NewIntegerTypeInfo("TSmallRange", otUByte, 0, 15));
  // In goes to a native slot and back, and Out is the expected return. Where the two differ, the
  // native type has narrowed the value: 300 in a signed byte is 300 - 256 = 44, and 4294967297 in
  // 32 bits is 1.
  struct Case {
    const char* What;
    TTypeEntry Entry;
    Variant In;
    Variant Out;
  } Cases[] = {
      {"Boolean True for Integer", TE<Integer>(), Variant(true), Variant(1)},
      {"Integer truncated to a byte", TE<std::int8_t>(), Variant(300), Variant(std::int8_t(44))},
      {"string for a byte", TE<std::uint8_t>(), Variant(u"A"), Variant(std::uint8_t(65))},
      {"word", TE<std::uint16_t>(), Variant(65535), Variant(std::uint16_t(65535))},
      {"decimal text for Cardinal", TE<Cardinal>(), Variant("4294967297"), Variant(1)},
      {"Boolean", TE(BooleanTypeInfo()), Variant(true), Variant(true)},
      {"single", TE<float>(), Variant(1.5), Variant(1.5)},
      {"double", TE<double>(), Variant(2.25), Variant(2.25)},
      {"extended", TE(TypeInfoExtended()), Variant(-3.5), Variant(-3.5)},
      {"currency", TE<Currency>(), Variant(1.25), Variant(Currency::FromRaw(12500))},
      {"string", TE<AnsiString>(), Variant("abc"), Variant(u"abc")},
      {"wide string", TE<WideString>(), Variant(u"\u00e9"), Variant(u"\u00e9")},
      {"Variant with an 8-bit string", TE<Variant>(), Variant("x"), Variant(u"x")},
      {"PChar", tePChar, Variant("text"), Variant(u"text")},
      {"PChar nil", tePChar, Variant(0), Variant(u"")},
      {"PWideChar", tePWideChar, Variant(u"w"), Variant(u"w")},
      {"6-byte real", teReal48, Variant(3.25), Variant(3.25)},
      {"6-byte real zero", teReal48, Variant(0.0), Variant(0.0)},
      {"small set", TE(SmallSet), Variant(520), Variant(std::uint16_t(520))},
      {"small set from its elements", TE(SmallSet), VarArrayOf({Variant(3), Variant(9)}), Variant(std::uint16_t(520))},
      {"nil object", TE<TComponent*>(), Null(), Null()},
      {"16-bit integer in", TE<Integer>(), Variant(short(-3)), Variant(-3)},
      {"8-bit signed in", TE<std::int16_t>(), Variant((signed char)-2), Variant(short(-2))},
      {"32-bit unsigned in", TE<Integer>(), Variant(unsigned(7)), Variant(7)},
      {"empty for an integer", TE<Integer>(), Variant(), Variant(0)},
      {"reference to a Variant", TE<Integer>(), VarByRef(Referenced), Variant(11)},
      {"text for a double", TE<double>(), Variant("2.5"), Variant(2.5)},
      {"currency for a double", TE<double>(), Variant(Currency::FromRaw(5000)), Variant(0.5)},
      {"8-bit string for a wide string", TE<WideString>(), Variant("abc"), Variant(u"abc")},
  };
  for (const Case& C : Cases) {
    TTypeConverter Conv = GetTypeConverter(C.Entry);
    ASSERT_TRUE(Conv.Known && Conv.FromVariant && Conv.ToVariant) << C.What;
    // Raw storage for one native value of whatever type the case names, zeroed and aligned to 16
    // bytes.
    alignas(16) Byte Slot[64] = {};
    Conv.FromVariant(C.In, Slot, Conv.TypeRef);
    Variant Back;
    Conv.ToVariant(Slot, Back, 0);
    // Must follow ToVariant, which still reads the slot. Cleanup is optional: a converter with
    // nothing to release has none.
    if (Conv.Cleanup) Conv.Cleanup(Slot);
    // The type is compared separately from the value, so that a result that merely equals the
    // expected one in another type is noticed.
    EXPECT_EQ(Back.Type(), C.Out.Type()) << C.What;
    EXPECT_TRUE(VarCompareOp(Back, C.Out, opCmpEQ)) << C.What << ": " << VarToStr(Back);
  }
  // Assigning an empty string to a Char variable leaves it alone.
  TTypeConverter Char = GetTypeConverter(TE<std::uint8_t>());
  // Preset to a letter so that a write would show.
  Byte C = 'q';
  Char.AssignFromVariant(&C, Variant(""), Char.TypeRef);
  EXPECT_EQ(C, 'q');
}

TEST_F(Script, ClassIdsCreateThroughRegisteredFactories) {
  const GUID Id{"{5B0A34C1-7D11-4E0B-9C61-0F3A1B2C4D20}"};
  ComPtr<IInterface> Unk;
  // The id has no factory yet, and that is an exception and not a null result.
  EXPECT_THROW(CreateObjectByClassId(Id, Unk), EOleSysError);
  RegisterClassFactory(Id, [] { return ComPtr<IInterface>(static_cast<ICounter*>(new TCounted)); });
  CreateObjectByClassId(Id, Unk);
  ComPtr<ICounter> Counter;
  ASSERT_TRUE(Supports(Unk, Counter));
  // A new TCounted answers 1 first, so the factory really made a fresh object.
  EXPECT_EQ(Counter->Next(), 1);
}

TEST_F(Script, NumbersAreNeverTakenAsAddresses) {
  TDriver D(nullptr);
  Variant ByObject;
  ScriptObjectToVariant(&D, ByObject);
  EXPECT_EQ(VariantToPointer(ByObject), &D);
  EXPECT_EQ(VariantToPointer(Null()), nullptr);
  EXPECT_EQ(VariantToPointer(Variant(0)), nullptr);  // a script's nil
  // The number is the address of an object that is alive, and it is refused all the same: what
  // counts is the type of the Variant and not whether the address happens to be good.
  EXPECT_THROW(VariantToPointer(Variant(Int64(reinterpret_cast<NativeInt>(&D)))), EScriptError);
  EXPECT_THROW(VariantToPointer(Variant(1)), EScriptError);
  TTypeConverter PChar = GetTypeConverter(tePChar);
  void* Slot = nullptr;
  EXPECT_THROW(PChar.FromVariant(Variant(0x1000), &Slot, nullptr), EScriptError);
  // An address no wrapper holds comes back as a number, which does not cross back.
  Variant Unwrapped;
  TPlain P;
  PointerToVariant(&P, Unwrapped);
  EXPECT_EQ(Unwrapped.Type(), varInt64);
}

TEST_F(Script, EventArgumentsCrossAsWrappers) {
  TDriver D(nullptr);
  Variant V = ObjectToVariant(&D);
  EXPECT_EQ(V.Type(), varDispatch);
  EXPECT_EQ(VariantToObject(V), &D);
  // A null object becomes Null, which a script can tell from an unassigned value.
  EXPECT_TRUE(VarIsNull(ObjectToVariant(nullptr)));
}

TEST_F(Script, SetsCrossAsIntegersOrByteStrings) {
  Byte Big[32] = {};
  // Element 200 is bit 0 of byte 25, since 200 / 8 = 25 with nothing left over.
  Big[200 / 8] |= Byte(1 << (200 % 8));
  Variant V;
  SetToVariant(Big, 32, V);
  ASSERT_EQ(V.AsString().size(), 32u);
  // The string form holds the highest byte first, so byte 25 of 32 stands at 32 - 1 - 25 = 6.
  EXPECT_EQ(Byte(V.AsString()[32 - 1 - 25]), 1);
  Byte Back[32] = {};
  VariantToSet(Back, 32, V);
  EXPECT_EQ(std::memcmp(Big, Back, 32), 0);
  // Only a string type code means the byte form: a Boolean is a number.
  Byte Four[4] = {1, 1, 1, 1};
  VariantToSet(Four, 4, Variant(false));
  EXPECT_EQ(Four[0] | Four[1] | Four[2] | Four[3], 0);
  // The elements themselves, as a script writes [a, b]; one past the set's bits is refused.
  VariantToSet(Back, 32, VarArrayOf({Variant(200)}));
  EXPECT_EQ(std::memcmp(Big, Back, 32), 0);
  // Four bytes hold the elements 0 to 31, so 32 is the first one outside and makes the conversion
  // fail although 1 would fit.
  EXPECT_THROW(VariantToSet(Four, 4, VarArrayOf({Variant(1), Variant(32)})), EScriptError);
}

TEST_F(Script, OpenArraysAndArraysOfConst) {
  Variant A = VarArrayCreate({0, 2}, varVariant);
  VarArrayPut(A, Variant(1), {0});
  VarArrayPut(A, Variant("two"), {1});
  VarArrayPut(A, Variant(2.5), {2});
  TTypeConverter Const = GetTypeConverter(teConstArray);
  void* Slot = nullptr;
  // The slot receives a pointer to native storage that belongs to the converter, so a Cleanup has
  // to follow.
  Const.FromVariant(A, &Slot, nullptr);
  ASSERT_NE(Slot, nullptr);
  Const.Cleanup(&Slot);
  // Cleanup also resets the pointer, so the slot can be used again for the conversions below.
  EXPECT_EQ(Slot, nullptr);
  EXPECT_THROW(Const.FromVariant(Variant(3), &Slot, nullptr), EScriptError);

  TTypeConverter Open = GetTypeConverter(RegisterOpenArrayType(TE<AnsiString>()));
  ASSERT_TRUE(Open.Known);
  // The same Variant array, now with one native type for its elements: the numbers 1 and 2.5 have
  // to become strings beside the text.
  Open.FromVariant(A, &Slot, Open.TypeRef);
  ASSERT_NE(Slot, nullptr);
  Open.Cleanup(&Slot);
}

// --- Dispatch ----------------------------------------------------------------------------------

TEST_F(Script, ADriverReachesAnObjectThroughDispatchOnly) {
  RegisterDriver();
  TDriver Form(nullptr);
  Form.Count = 3;
  // Owned by Form, which destroys it when it leaves scope, so there is no delete here.
  auto* Button = new TDriver(&Form);
  Button->SetName("Button1");
  Button->Caption = "OK";
  ComPtr<IDispatch> D = GetObjectDispatch(&Form);
  TDriverCall S(D.Get());

  // The sum is 1 + 2 + 3, the last being Form.Count, so the call reached this very object.
  EXPECT_EQ(S.Call("add", {Variant(1), Variant(2)}).AsInteger(), 6);
  // var parameters: written back only when they arrive by reference.
  Variant A = 1, B = 2;
  S.Call("Swap", {VarByRef(A), VarByRef(B)});
  EXPECT_EQ(S.Status, S_OK);
  EXPECT_EQ(A.AsInteger(), 2);
  EXPECT_EQ(B.AsInteger(), 1);
  Variant Text;
  S.Call("Fill", {VarByRef(Text), Variant(3)});
  EXPECT_EQ(Text.AsString(), "xxx");
  Variant Kept = "kept";
  EXPECT_EQ(S.Call("Echo", {VarByRef(Kept)}).AsString(), "echo");
  EXPECT_EQ(Kept.AsString(), "kept");
  // Value parameters read through references in place still hold the values they came with.
  // A string too: its text is read where it is, held for the call.
  const AnsiString Long(40, 's');
  Variant V = "v", Str = Long, N = 4;
  TDriver::Clobbered = &V;
  TDriver::ClobberedText = &Str;
  EXPECT_EQ(S.Call("Joined", {VarByRef(V), VarByRef(Str), VarByRef(N)}).AsString(), "v" + Long + "4");
  // The pointers refer to local variables and must be cleared before the next call to Joined and
  // before those variables are gone.
  TDriver::Clobbered = TDriver::ClobberedText = nullptr;
  EXPECT_EQ(V.AsString(), "clobbered");
  EXPECT_EQ(Str.AsString(), "clobbered too");
  EXPECT_EQ(S.Call("Joined", {Variant(1.5), Variant("t"), Variant(2.0)}).AsString(), "1.5t2");

  // Registered properties, published properties, fields.
  EXPECT_EQ(S.Call("Doubled").AsInteger(), 6);
  // Leaves Count at 5, and the interface results below build on that: 10 for Area and Size, 15 for
  // Volume.
  S.Put("Doubled", {Variant(10)});
  EXPECT_EQ(Form.Count, 5);
  S.Put("Caption", {Variant("Main")});
  EXPECT_EQ(Form.Caption, "Main");
  S.Put("Flag", {Variant(true)});
  EXPECT_TRUE(Form.Flag);
  EXPECT_EQ(S.Call("flag").Type(), varBoolean);
  EXPECT_EQ(S.Call("Raw").AsInteger(), 7);
  S.Put("Raw", {Variant(9)});
  EXPECT_EQ(Form.Raw, 9);

  // Default property, read and written with its index.
  EXPECT_EQ(S.Invoke(DISPID_VALUE, DISPATCH_PROPERTYGET, {Variant(1)}).AsInteger(), 20);
  // Index 2, then the value 33. DISPID_VALUE is the standard identifier of the default member, so
  // no name is looked up.
  S.Invoke(DISPID_VALUE, DISPATCH_PROPERTYPUT, {Variant(2), Variant(33)});
  EXPECT_EQ(Form.Items[2], 33);

  // An interface method by slot and an interface property through the parent's getter.
  EXPECT_EQ(S.Call("Area").AsInteger(), 10);
  EXPECT_EQ(S.Call("Size").AsInteger(), 10);
  EXPECT_EQ(S.Call("Volume").AsInteger(), 15);  // an adapter: it receives the object

  // The owned component by name resolves first, then its own members.
  DISPID ButtonId = S.Id("button1");
  // Owned components get identifiers starting at 1, so the first one, index 0, does not collide
  // with DISPID_VALUE, which is 0.
  EXPECT_EQ(ButtonId, Button->ComponentIndex() + 1);
  Variant ButtonDisp = S.Invoke(ButtonId, DISPATCH_PROPERTYGET, {});
  // ButtonDisp holds the reference. TDriverCall takes none, so that Variant must stay alive as
  // long as SB is used.
  TDriverCall SB(static_cast<IDispatch*>(ButtonDisp.AsInterface()));
  EXPECT_EQ(SB.Call("Caption").AsString(), "OK");

  // Constants and variables through any wrapper.
  EXPECT_EQ(S.Call("Answer").AsInteger(), 42);
  S.Put("Shared", {Variant(8)});
  EXPECT_EQ(S.Call("shared").AsInteger(), 8);

  // A record through its wrapper, created by the global function named after it.
  TDriverCall G(EmptyWrapperDispatch());
  Variant Pt = G.Call("TPoint2");
  ASSERT_EQ(Pt.Type(), varDispatch);
  TDriverCall SP(static_cast<IDispatch*>(Pt.AsInterface()));
  SP.Put("X", {Variant(4)});
  EXPECT_EQ(SP.Call("x").AsInteger(), 4);
  ComPtr<IDCRecordWrapper> Rec;
  ASSERT_TRUE(Supports(static_cast<IInterface*>(Pt.AsInterface()), Rec));
  // Reads the record natively, which shows that the put changed the record itself and not a copy.
  EXPECT_EQ(static_cast<TPoint2*>(Rec->GetRecordAddress())->X, 4);
}

TEST_F(Script, PublishedPropertiesKeepTheirTypesAndYieldToRegisteredOnes) {
  RegisterProperty(
      TStyled::StaticClass(), "Shade", 0, false,
      [](void* I, std::span<Variant>, Variant& R) {
        R = Variant(static_cast<TStyled*>(static_cast<TObject*>(I))->Shade * 100);
      },
      [](void* I, std::span<Variant> A, Variant&) {
        static_cast<TStyled*>(static_cast<TObject*>(I))->Shade = A[0].AsInteger() / 100;
      },
      "Integer");
  TStyled Obj(nullptr);
  ComPtr<IDispatch> D = GetObjectDispatch(&Obj);
  TDriverCall S(D.Get());

  // Flag starts as true, so the first round has to change it; putting true first would pass even
  // if nothing were written.
  for (bool Value : {false, true}) {
    S.Put("Flag", {Variant(Value)});
    Variant Read = S.Call("Flag");
    EXPECT_EQ(Read.Type(), varBoolean) << Value;
    EXPECT_EQ(Read.AsBoolean(), Value);
  }

  // A set as its bits or as its elements.
  const struct {
    Variant Value;
    TTestStyles Expected;
  } Sets[] = {
      {Variant(5), {tsiBold, tsiUnderline}},
      {VarArrayOf({Variant(Integer(tsiItalic)), Variant(Integer(tsiUnderline))}), {tsiItalic, tsiUnderline}},
      {VarArrayCreate({0, -1}, varVariant), {}},
  };
  for (const auto& C : Sets) {
    S.Put("Style", {C.Value});
    EXPECT_EQ(S.Status, S_OK);
    EXPECT_TRUE(Obj.Style == C.Expected) << VarToStr(C.Value);
  }
  // Three enumerators fit one byte, bits 0 to 7, so 8 is the first element outside it.
  S.Put("Style", {VarArrayOf({Variant(8)})});
  EXPECT_EQ(S.Status, DISP_E_EXCEPTION) << "an element outside the set's byte";

  // The registered property is the binding's choice, for reading and writing.
  EXPECT_EQ(S.Call("Shade").AsInteger(), 100);
  S.Put("Shade", {Variant(700)});
  // The registered setter divides: 700 / 100 = 7. The published one would have stored 700.
  EXPECT_EQ(Obj.Shade, 7);
}

TEST_F(Script, ConstructorsAndCreateObjectDecideWhoFrees) {
  RegisterDriver();
  // A wrapper that holds no object. It serves the names that need none, such as classes, global
  // functions and constants.
  TDriverCall G(EmptyWrapperDispatch());
  Variant Class = G.Call("TDriver");
  ASSERT_EQ(Class.Type(), varDispatch);
  {
    // No owner: the script's last reference frees the object.
    Variant Obj = G.Call("CreateObject", {Class, Null()});
    TObject* Made = ScriptVariantToObject(Obj);
    ASSERT_NE(Made, nullptr);
    EXPECT_TRUE(Made->Is<TDriver>());
    ComPtr<IDispatch> Held;
    EXPECT_TRUE(FindWrapperDispatch(Made, Held));
    // Set inside the block, after the object exists, so that only its destruction on leaving the
    // block is counted.
    TDriver::Destroyed = 0;
  }
  EXPECT_EQ(TDriver::Destroyed, 1);
  TDriver Owner(nullptr);
  Variant OwnerV;
  ScriptObjectToVariant(&Owner, OwnerV);
  {
    Variant Obj = G.Call("CreateObject", {Class, OwnerV});
    // The new object is in its owner's list. The block's end then releases the script's reference,
    // and the check further down still finds it there.
    ASSERT_EQ(Owner.ComponentCount(), 1);
  }
  G.Call("CreateObject", {Class});  // the constructor takes an owner
  EXPECT_EQ(G.Status, DISP_E_EXCEPTION);
  // The owner frees what it owns: releasing the script's reference freed nothing.
  EXPECT_EQ(Owner.ComponentCount(), 1);
  EXPECT_EQ(TDriver::Destroyed, 1);
}

TEST_F(Script, ErrorAnswers) {
  RegisterDriver();
  TDriver Form(nullptr);
  TPlain Plain;
  ComPtr<IDispatch> D = GetObjectDispatch(&Form);
  TDriverCall S(D.Get());
  S.Id("NoSuchMember");
  EXPECT_EQ(S.Status, DISP_E_UNKNOWNNAME);
  // Invoked directly, without a look-up, to show that identifiers nobody handed out are refused:
  // the unknown one, one far above the first entry and one far below zero.
  for (DISPID Bad : {DISPID_UNKNOWN, cFirstEntryDispID + 1000000, -70000}) {
    S.Invoke(Bad, DISPATCH_METHOD, {});
    EXPECT_EQ(S.Status, DISP_E_MEMBERNOTFOUND) << Bad;
  }
  S.Call("Add", {Variant(1)});
  EXPECT_EQ(S.Status, DISP_E_BADPARAMCOUNT);
  S.Put("ReadOnly", {Variant(1)});
  EXPECT_EQ(S.Status, DISP_E_MEMBERNOTFOUND);
  S.Put("Answer", {Variant(1)});
  EXPECT_EQ(S.Status, DISP_E_MEMBERNOTFOUND);
  S.Call("Fail");
  EXPECT_EQ(S.Status, DISP_E_EXCEPTION);
  EXPECT_EQ(S.Excep.Code, 9999);
  // Source carries the class of the exception and Description its message, which is how a script
  // tells errors apart.
  EXPECT_EQ(WideToUtf8(S.Excep.Source), "EConvertError");
  EXPECT_EQ(WideToUtf8(S.Excep.Description), "bad value");

  // A safecall method's failure is raised, its success answered.
  EXPECT_EQ(S.Call("Check", {Variant(4)}).AsInteger(), 5);
  S.Call("Check", {Variant(-1)});
  EXPECT_EQ(S.Status, DISP_E_EXCEPTION);

  // Identifiers of another class's members do not reach an object that lacks them.
  DISPID Add = S.Id("Add"), Area = S.Id("Area");
  ComPtr<IDispatch> PD = GetObjectDispatch(&Plain);
  TDriverCall SP(PD.Get());
  // The identifier is valid in itself but belongs to TDriver, so for a TPlain it counts as a
  // member that does not exist.
  SP.Invoke(Add, DISPATCH_METHOD, {Variant(1), Variant(2)});
  EXPECT_EQ(SP.Status, DISP_E_MEMBERNOTFOUND);
  SP.Invoke(Area, DISPATCH_METHOD, {});
  // The outcome differs from Add above: an interface method is known by its identifier, and the
  // call fails because the object does not implement the interface.
  EXPECT_EQ(SP.Status, DISP_E_EXCEPTION);

  // A class name called with a number is no typecast.
  S.Call("TDriver", {Variant(Int64(reinterpret_cast<NativeInt>(&Form)))});
  EXPECT_EQ(S.Status, DISP_E_EXCEPTION);
  Variant FormV;
  ScriptObjectToVariant(&Form, FormV);
  EXPECT_EQ(ScriptVariantToObject(S.Call("TDriver", {FormV})), &Form);
  // Any object passes as it is; what it really is shows when a member is used.
  Variant PlainV;
  ScriptObjectToVariant(&Plain, PlainV);
  EXPECT_EQ(ScriptVariantToObject(S.Call("TDriver", {PlainV})), &Plain);
  EXPECT_TRUE(VarIsNull(S.Call("TDriver", {Null()})));
}

TEST_F(Script, InstanceMembersAskedOfAClassAreScriptErrors) {
  RegisterDriver();
  RegisterRoutine(
      TDriver::StaticClass(), "Poke", mkiMethodAdapter, Sig("procedure"), {},
      [](void* I, std::span<Variant>, Variant&) { ++Self(I)->Count; }, ccRegister);
  // A dispatch for the class and not for an object, so there is no instance on which a member
  // could work.
  ComPtr<IDispatch> Class = GetClassDispatch(TDriver::StaticClass());
  TDriverCall S(Class.Get());
  const struct {
    const char* Name;
    bool Put;
    std::vector<Variant> Args;
    const char* Message;
  } Cases[] = {
      {"Doubled", false, {}, "Property Doubled needs an object"},
      {"Doubled", true, {Variant(4)}, "Property Doubled needs an object"},
      {"Items", false, {Variant(0)}, "Property Items needs an object"},
      {"Items", true, {Variant(0), Variant(1)}, "Property Items needs an object"},
      {"Add", false, {Variant(1), Variant(2)}, "Method Add needs an object"},
      {"Poke", false, {}, "Method Poke needs an object"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Name) + (C.Put ? " :=" : ""));
    // Cleared so that the message compared below comes from this call and not from the case
    // before.
    S.Excep = EXCEPINFO{};
    if (C.Put) S.Put(C.Name, C.Args);
    else S.Call(C.Name, C.Args);
    EXPECT_EQ(S.Status, DISP_E_EXCEPTION);
    EXPECT_EQ(WideToUtf8(S.Excep.Description), C.Message);
  }
  // A constructor is the class's own.
  Variant Made = S.Call("Create", {Null()});
  ASSERT_EQ(S.Status, S_OK);
  // Create was called directly and given no owner, so the test destroys the object. The wrapper in
  // Made can outlive it, as AWrapperOutlivesItsObject shows.
  delete ScriptVariantToObject(Made);
}

TEST_F(Script, StandardExceptionsOfNativeCodeReachTheScriptAsItsErrors) {
  RegisterDriver();
  RegisterMethod(TDriver::StaticClass(), "NoMemory", Sig("procedure"), {},
                 [](void*, std::span<Variant>, Variant&) { throw std::bad_alloc(); });
  RegisterMethod(TDriver::StaticClass(), "BadArgument", Sig("procedure"), {},
                 [](void*, std::span<Variant>, Variant&) { throw std::invalid_argument("stoi"); });
  TDriver Form(nullptr);
  ComPtr<IDispatch> D = GetObjectDispatch(&Form);
  TDriverCall S(D.Get());
  // Index 3 is one past the three items, so at() throws std::out_of_range, which arrives as
  // EListError. bad_alloc arrives as EOutOfMemory, and invalid_argument as EScriptError with its
  // own text.
  const struct {
    const char* Name;
    std::vector<Variant> Args;
    const char* Class;
    const char* Message;
  } Cases[] = {
      {"Items", {Variant(3)}, "EListError", "List index out of bounds"},
      {"NoMemory", {}, "EOutOfMemory", "Out of memory"},
      {"BadArgument", {}, "EScriptError", "stoi"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    S.Excep = EXCEPINFO{};
    S.Call(C.Name, C.Args);
    EXPECT_EQ(S.Status, DISP_E_EXCEPTION);
    EXPECT_EQ(WideToUtf8(S.Excep.Source), C.Class);
    EXPECT_EQ(WideToUtf8(S.Excep.Description), C.Message);
  }
  // A write takes the same way out.
  S.Put("Items", {Variant(9), Variant(1)});
  EXPECT_EQ(S.Status, DISP_E_EXCEPTION);
  EXPECT_EQ(WideToUtf8(S.Excep.Description), "List index out of bounds");
}

TEST_F(Script, DeclaredInterfacesRegisterFromTheirTables) {
  using namespace idl;
  static const TParamDesc CheckParams[] = {{"Code", "Integer", TKind::Integer, TParamMode::Value, false}};
  // Area is called directly and Check as safecall. The convention decides which of the two
  // functions in the matching invoker below is used.
  static const TOperationDesc Ops[] = {
      {"Area", 3, TCallConv::Direct, {}, "Integer", TKind::Integer},
      {"Check", 4, TCallConv::Safecall, CheckParams, "Integer", TKind::Integer},
  };
  static const TPropertyDesc Props[] = {{"Size", "Integer", TKind::Integer, "Area", nullptr, 0, false}};
  static const TInterfaceDesc Shape{"IShape", IShape::IID, &Desc_IInterface, "Shapes", 3, 5, Ops, Props};
  // Parallel to Ops: entry 0 is for Area and entry 1 for Check. A direct operation fills the first
  // function and a safecall one the second.
  const TDeclaredInvoker Invokers[] = {
      {[](void* I, std::span<Variant>, Variant& R) { R = Variant(static_cast<IShape*>(I)->Area()); }, nullptr},
      {nullptr,
       [](void* I, std::span<Variant> A, Variant& R) -> HRESULT {
         Integer Out = 0;
         HRESULT S = static_cast<IShape*>(I)->Check(A[0].AsInteger(), &Out);
         // Out is copied whatever the status is. Returning the HRESULT unchanged leaves it to the
         // bridge to turn a failure into an exception.
         R = Variant(Out);
         return S;
       }},
  };
  RegisterDeclaredInterface(Shape, Invokers);
  TRegisteredIntfInfo* E = FindRegisteredInterfaceByName("IShape");
  ASSERT_NE(E, nullptr);
  EXPECT_EQ(E->Methods.at("Check")->Slot, 4);
  EXPECT_EQ(E->Methods.at("Check")->CallConv, ccSafeCall);
  TDriver D(nullptr);
  D.Count = 4;
  ComPtr<IDispatch> Disp = GetObjectDispatch(&D);
  TDriverCall S(Disp.Get());
  // Size reads through Area: 4 * 2 = 8.
  EXPECT_EQ(S.Call("Size").AsInteger(), 8);
  EXPECT_EQ(S.Call("Check", {Variant(1)}).AsInteger(), 2);
  S.Call("Check", {Variant(-5)});
  EXPECT_EQ(S.Status, DISP_E_EXCEPTION);

  static const TParamDesc BadParams[] = {{"Where", "TPoint", TKind::Record, TParamMode::Value, false}};
  static const TOperationDesc BadOps[] = {{"MoveTo", 3, TCallConv::Direct, BadParams, nullptr, TKind::Void}};
  static const TInterfaceDesc Bad{
      "IMover", GUID{"{5B0A34C1-7D11-4E0B-9C61-0F3A1B2C4D09}"}, &Desc_IInterface, "Shapes", 3, 4, BadOps, {}};
  // Supplied so that the refusal can only concern the record parameter and not a lacking invoker.
  const TDeclaredInvoker BadInvokers[] = {{[](void*, std::span<Variant>, Variant&) {}, nullptr}};
  EXPECT_THROW(RegisterDeclaredInterface(Bad, BadInvokers), EScriptError);
}

TEST_F(Script, DefaultPropertyPutRunsTheMostDerivedSetter) {
  RegisterDriver();
  TSubDriver Sub(nullptr);
  ComPtr<IDispatch> D = GetObjectDispatch(&Sub);
  TDriverCall S(D.Get());
  S.Invoke(DISPID_VALUE, DISPATCH_PROPERTYPUT, {Variant(0), Variant(5)});
  EXPECT_EQ(S.Status, S_OK);
  EXPECT_EQ(Sub.SubDefaultPuts, 1);
  EXPECT_EQ(Sub.BaseDefaultPuts, 0);
  // Stored negated, the mark of the descendant's setter. The read below negates again and gives 5.
  EXPECT_EQ(Sub.Items[0], -5);
  EXPECT_EQ(S.Invoke(DISPID_VALUE, DISPATCH_PROPERTYGET, {Variant(0)}).AsInteger(), 5);
}

// A class that registers an ancestor's method name with other parameters keeps the ancestor's
// form callable: the nearest method taking the arguments given runs.
TEST_F(Script, AMethodCallFindsTheAncestorsFormThatTakesItsArguments) {
  RegisterDriver();
  // Adds 100 so that the result tells the two forms apart: 1 + 2 + 3 + 100 = 106 here, while the
  // ancestor's form gives 1 + 2 + 0 = 3 with Count at 0.
  RegisterMethod(TSubDriver::StaticClass(), "Add", Sig("function(A: Integer; B: Integer; C: Integer): Integer"),
                 {TE<Integer>(), TE<Integer>(), TE<Integer>(), TE<Integer>()},
                 [](void*, std::span<Variant> A, Variant& R) {
                   R = Variant(A[0].AsInteger() + A[1].AsInteger() + A[2].AsInteger() + 100);
                 });
  TSubDriver Sub(nullptr);
  TDriverCall S(GetObjectDispatch(&Sub).Get());
  struct TCase {
    std::vector<Variant> Args;
    HRESULT Status;
    Integer Result;
  };
  const TCase Cases[] = {
      {{Variant(1), Variant(2), Variant(3)}, S_OK, 106},  // the class's own form
      {{Variant(1), Variant(2)}, S_OK, 3},                 // the ancestor's
      {{Variant(1)}, DISP_E_BADPARAMCOUNT, 0},             // neither
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Args.size());
    Variant R = S.Call("Add", C.Args);
    EXPECT_EQ(S.Status, C.Status);
    // A refused call has no result worth comparing, so the value is checked only on success.
    if (C.Status == S_OK) EXPECT_EQ(R.AsInteger(), C.Result);
  }
}

TEST_F(Script, AWrapperOutlivesItsObject) {
  RegisterDriver();
  // Declared outside the block so that the wrapper is still held after Temp has been destroyed.
  Variant Held;
  {
    TDriver Temp(nullptr);
    Temp.Count = 2;
    ScriptObjectToVariant(&Temp, Held);
    EXPECT_EQ(TDriverCall(static_cast<IDispatch*>(Held.AsInterface())).Call("Count").AsInteger(), 2);
  }
  TDriverCall S(static_cast<IDispatch*>(Held.AsInterface()));
  EXPECT_EQ(ScriptVariantToObject(Held), nullptr);
  S.Call("Count");
  // The class's members disappear with the object, so the name is no longer known; the call is
  // answered and does not touch the dead object.
  EXPECT_EQ(S.Status, DISP_E_UNKNOWNNAME);
  EXPECT_EQ(S.Call("Answer").AsInteger(), 42);  // what a wrapper without object answers
}

TEST_F(Script, WrappedObjectsMayDieOnWorkerThreads) {
  constexpr int Threads = 4, PerThread = 100;
  std::vector<std::vector<TObject*>> Batches(Threads);
  // Keeps the wrappers alive past their objects, so that each can be asked afterwards what it
  // still holds.
  std::vector<ComPtr<IDispatch>> Held;
  for (auto& Batch : Batches)
    for (int I = 0; I < PerThread; ++I) {
      Batch.push_back(new TPlain);
      Held.push_back(GetObjectDispatch(Batch.back()));
    }
  std::vector<std::thread> Workers;
  // Each thread deletes the objects of its own batch, so no object is shared. What the threads do
  // share is the bridge's record of wrapped objects.
  for (auto& Batch : Batches)
    Workers.emplace_back([&Batch] {
      for (TObject* Obj : Batch) delete Obj;
    });
  // Meanwhile this thread wraps and destroys objects of its own, so that new wrappers are entered
  // while the workers remove others.
  for (int I = 0; I < PerThread; ++I) {
    TPlain Local;
    EXPECT_EQ(GetWrappedObject(GetObjectDispatch(&Local).Get()), &Local);
  }
  // The wrappers can be expected to answer null only after all the deletions are finished.
  for (auto& W : Workers) W.join();
  for (auto& D : Held) EXPECT_EQ(GetWrappedObject(D.Get()), nullptr);
}

TEST_F(Script, AnInterfaceResultLivesAsLongAsTheScriptHoldsIt) {
  TCounted::Destroyed = 0;
  Variant V;
  {
    ComPtr<IInterface> Intf(static_cast<ICounter*>(new TCounted));
    static_cast<TCounted*>(GetImplementingObject(Intf.Get()))->Value = 6;
    // Hands the reference over to V and leaves Intf null, so from here on V alone keeps the object
    // alive.
    InterfaceResultToVariant(Intf, V);
    EXPECT_EQ(Intf, nullptr);
  }
  ASSERT_EQ(V.Type(), varDispatch);
  EXPECT_EQ(TCounted::Destroyed, 0);
  EXPECT_EQ(TDriverCall(static_cast<IDispatch*>(V.AsInterface())).Call("Value").AsInteger(), 6);
  // Drops the last reference, so the counted object must be destroyed at once.
  VarClear(V);
  EXPECT_EQ(TCounted::Destroyed, 1);
}

TEST_F(Script, AnInterfacesDefaultPropertyServesIndexing) {
  static const TInterfaceTypeInfo* Info = NewInterfaceTypeInfo("ICounter", nullptr, ICounter::IID);
  RegisterInterface(ICounter::IID, Info);
  // Goes through TObject for the same reason as Self: that is the address the bridge gives for an
  // object.
  auto Counted = [](void* I) { return static_cast<TCounted*>(static_cast<TObject*>(I)); };
  RegisterInterfaceAdapter(
      ICounter::IID, "Peek", Sig("function(Index: Integer): Integer"), {TE<Integer>(), TE<Integer>()},
      [](void* I, std::span<Variant> A, Variant& R) {
        // Index and Value both show in the result: with Value 4, index 2 gives 4 * 10 + 2 = 42.
        R = Variant(static_cast<TCounted*>(static_cast<TObject*>(I))->Value * 10 + A[0].AsInteger());
      });
  RegisterInterfaceAdapter(ICounter::IID, "Poke", Sig("procedure(Index: Integer; Value: Integer)"),
                           {TE<Integer>(), TE<Integer>()}, [](void* I, std::span<Variant> A, Variant&) {
                             // The index comes first and the value second: writing 10 at index 3
                             // stores 10 - 3 = 7, so swapped arguments would show as -7.
                             static_cast<TCounted*>(static_cast<TObject*>(I))->Value =
                                 A[1].AsInteger() - A[0].AsInteger();
                           });
  // Neither a property without indexes nor one that is not the default answers indexing.
  RegisterInterfaceProperty(ICounter::IID, "Whole", 0, true, "Peek", "", "Integer");
  RegisterInterfaceProperty(ICounter::IID, "Plain", 1, false, "Peek", "", "Integer");
  ComPtr<IInterface> Intf(static_cast<ICounter*>(new TCounted));
  // A plain pointer that stays usable only because the reference is passed on to V below.
  TCounted* Obj = Counted(GetImplementingObject(Intf.Get()));
  Obj->Value = 4;
  Variant V;
  InterfaceResultToVariant(Intf, V);
  TDriverCall S(static_cast<IDispatch*>(V.AsInterface()));
  S.Invoke(DISPID_VALUE, DISPATCH_PROPERTYGET, {Variant(2)});
  EXPECT_EQ(S.Status, DISP_E_BADPARAMCOUNT);

  RegisterInterfaceProperty(ICounter::IID, "Items", 1, true, "Peek", "Poke", "Integer");
  // Also declared as a default but registered later, so Items keeps that role.
  RegisterInterfaceProperty(ICounter::IID, "Later", 1, true, "Peek", "", "Integer");  // one default only
  EXPECT_EQ(S.Invoke(DISPID_VALUE, DISPATCH_PROPERTYGET, {Variant(2)}).AsInteger(), 42);
  S.Invoke(DISPID_VALUE, DISPATCH_PROPERTYPUT, {Variant(3), Variant(10)});
  EXPECT_EQ(S.Status, S_OK);
  EXPECT_EQ(Obj->Value, 7);
  S.Invoke(DISPID_VALUE, DISPATCH_PROPERTYGET, {Variant(1), Variant(2)});  // the wrong number of indexes
  EXPECT_EQ(S.Status, DISP_E_BADPARAMCOUNT);

  // An object whose class has a default property keeps it.
  RegisterDriver();
  TDriver D(nullptr);
  // Gives 20, the second element of Items on TDriver. The default property of ICounter plays no
  // part for this object.
  EXPECT_EQ(
      TDriverCall(GetObjectDispatch(&D).Get()).Invoke(DISPID_VALUE, DISPATCH_PROPERTYGET, {Variant(1)}).AsInteger(),
      20);
}

TEST_F(Script, RunnerWrappersAnswerHostVariables) {
  RegisterDriver();
  struct TVars : IScriptHostVars {
    Variant Values[2] = {Variant(1), Variant(2)};
    // Answers the index of the variable, or -1 for a name it does not know. A look-up of Other
    // ends with that -1 and becomes an unknown name.
    Integer GetUserVarID(std::string_view Name) override { return SameName(Name, "Doc") ? 1 : -1; }
    void GetUserVar(Integer Index, Variant& V) override { V = Values[Index]; }
    bool SetUserVar(Integer Index, const Variant& V) override {
      Values[Index] = V;
      return true;
    }
  } Vars;
  ComPtr<IDispatch> D = GetClassDispatch(TRunnerStub::StaticClass());
  // The wrapper is given the address of Vars, so Vars has to outlive it. It is declared before D
  // and is therefore destroyed after it.
  static_cast<TDCompWrapper*>(D.Get())->BindRunner(TRunnerStub::StaticClass(), &Vars, nullptr);
  TDriverCall S(D.Get());
  // Host variables have negative identifiers, apart from those of owned components, which start at
  // 1.
  EXPECT_EQ(S.Id("doc"), -3);
  EXPECT_EQ(S.Call("Doc").AsInteger(), 2);
  S.Put("Doc", {Variant(7)});
  EXPECT_EQ(Vars.Values[1].AsInteger(), 7);
  S.Id("Other");
  EXPECT_EQ(S.Status, DISP_E_UNKNOWNNAME);
}

// --- Script routines ---------------------------------------------------------------------------

TEST_F(Script, SetRoutines) {
  // Calls the native function directly with a list of elements, so that the cases below stay
  // short.
  auto Mk = [](std::initializer_list<Integer> Elements) {
    std::vector<Variant> Args;
    for (Integer E : Elements) Args.push_back(Variant(E));
    Variant R;
    MkSet(Args, R);
    return R;
  };
  // Elements 1 and 5 set the bits 2 and 32, together 34. While the elements fit in 32 bits the set
  // is an Integer.
  EXPECT_EQ(Mk({1, 5}).AsInteger(), 34);
  EXPECT_EQ(Mk({}).AsInteger(), 0);
  Variant Forty = Mk({40});
  ASSERT_EQ(Forty.Type(), varOleStr);
  // Element 40 lies in byte 5, so six bytes are needed. The highest comes first, and element 40 is
  // bit 0 of it, hence the 1 at position 0.
  ASSERT_EQ(Forty.AsWideString().size(), 6u);
  EXPECT_EQ(Forty.AsWideString()[0], 1);
  EXPECT_EQ(Mk({200}).AsWideString().size(), 26u);
  EXPECT_TRUE(InSet(200, Mk({200})));
  // The string for 200 ends at byte 25, and element 250 would be in byte 31. An element beyond the
  // string is simply not in the set.
  EXPECT_FALSE(InSet(250, Mk({200})));
  EXPECT_TRUE(InSet(5, Variant(34)));
  // An Integer has bits for 0 to 31 only, so 40 is not in it even with all of them set.
  EXPECT_FALSE(InSet(40, Variant(-1)));
  // All 32 bits set is -1 as a signed Integer. A range that runs backwards, like the next one,
  // gives the empty set.
  EXPECT_EQ(MkSetRange(0, 31).AsInteger(), -1);
  EXPECT_EQ(MkSetRange(5, 2).AsInteger(), 0);
  EXPECT_TRUE(InSet(33, MkSetRange(30, 40)));
  EXPECT_FALSE(InSet(41, MkSetRange(30, 40)));
  // Elements outside 0..255 are refused instead of making huge strings.
  EXPECT_THROW(Mk({-1}), EScriptError);
  EXPECT_THROW(Mk({100000}), EScriptError);
  EXPECT_THROW(MkSetRange(0, 1 << 30), EScriptError);

  EXPECT_EQ(SetUnion(Variant(3), Variant(5)).AsInteger(), 7);
  EXPECT_EQ(SetIntersection(Variant(3), Variant(5)).AsInteger(), 1);
  // Bitwise on Integers: 3 is {0, 1} and 5 is {0, 2}, so elements 0, 1 and 2 give 7, the common
  // element 0 gives 1, and the remaining element 1 gives 2.
  EXPECT_EQ(SetDifference(Variant(3), Variant(5)).AsInteger(), 2);
  // The Integer's four bytes are padded with one zero byte in front.
  Variant U = SetUnion(Variant(3), Mk({33}));
  ASSERT_EQ(U.Type(), varOleStr);
  // Element 33 is bit 1 of byte 4, so the first byte is 2, and the Integer 3 ends up in the last.
  // The length is given because the text contains zero characters, which would otherwise end it.
  EXPECT_EQ(U.AsWideString(), std::u16string(u"\x02\x00\x00\x00\x03", 5));
  EXPECT_TRUE(InSet(33, U) && InSet(0, U) && InSet(1, U) && !InSet(2, U));
  EXPECT_TRUE(SubSet(Variant(1), Variant(3)));
  EXPECT_FALSE(SubSet(Variant(4), Variant(3)));
  // The two forms mix here: an Integer holding element 1 against a string holding 1 and 33.
  EXPECT_TRUE(SubSet(Variant(2), Mk({1, 33})));
  EXPECT_FALSE(SubSet(Mk({34}), Mk({33})));
  // The results keep byte positions aligned at the low end. The longer operand has six bytes, so
  // byte 4, which holds element 33 as the value 2, stands at position 1.
  EXPECT_EQ(SetIntersection(Mk({1, 33}), Mk({33, 40})).AsWideString()[1], 2);

  TDriverCall G(EmptyWrapperDispatch());
  EXPECT_EQ(G.Call("Chr", {Variant(65)}).AsString(), "A");
  EXPECT_TRUE(G.Call("InSet", {Variant(1), Variant(2)}).AsBoolean());
  EXPECT_EQ(G.Call("MkSet", {Variant(0), Variant(2)}).AsInteger(), 5);
}

struct TNativeTarget {
  // The texts in the order in which a native call received them.
  std::vector<AnsiString> Seen;
};

TEST_F(Script, NativeCallsTakeTheirArgumentsInDeclarationOrder) {
  TNativeTarget T;
  TDriver Obj(nullptr);
  Obj.Caption = "c";
  Variant ObjV;
  ScriptObjectToVariant(&Obj, ObjV);
  // Takes no captures, so that the unary plus below can turn it into a plain function pointer. The
  // target arrives as the void* instead.
  auto Log = [](void* D, const AnsiString& S) {
    static_cast<TNativeTarget*>(D)->Seen.push_back(S);
    return S == "yes";
  };
  using S = TNativeShape;
  struct Case {
    TNativeCall Call;
    std::vector<Variant> Args;
    Variant Expected;
  } Cases[] = {
      {TNativeCall::Of<S::Variant>(
           +[](void*, Variant& V) { V = Variant(5); }, &T),
       {},
       Variant(5)},
      {TNativeCall::Of<S::EachText>(+Log, &T), {Variant("no"), Variant("yes"), Variant("no")}, Variant(true)},
      {TNativeCall::Of<S::Float>(
           +[](void*, double X) { return X * 2; }, &T),
       {Variant(1.25)},
       Variant(2.5)},
      {TNativeCall::Of<S::IntTextInt>(
           +[](void*, Integer A, const AnsiString& B, Integer C) { return A == 1 && B == "b" && C == 3; }, &T),
       {Variant(1), Variant("b"), Variant(3)},
       Variant(true)},
      {TNativeCall::Of<S::OneValue>(+[](const Variant& A, Variant& V) { V = A; }),
       {Variant("as is")},
       Variant("as is")},
      {TNativeCall::Of<S::Object>(
           +[](void* D) { return static_cast<TObject*>(D); }, static_cast<TObject*>(&Obj)),
       {},
       ObjV},
      {TNativeCall::Of<S::TextOut>(
           +[](void*, const AnsiString& A, AnsiString& S) { S = A + A; }, &T),
       {Variant("ab")},
       Variant("abab")},
      {TNativeCall::Of<S::ObjTwoTextsInt>(
           +[](void*, TObject* O, const AnsiString& A, const AnsiString& B, Integer N) {
             return static_cast<TDriver*>(O)->Caption == "c" && A + B == "xy" && N == 9;
           },
           &T),
       {ObjV, Variant("x"), Variant("y"), Variant(9)},
       Variant(true)},
  };
  for (Case& C : Cases) {
    // CallNativeRoutine takes pointers to the arguments, so C.Args must not be changed while this
    // list is in use.
    std::vector<Variant*> Args;
    for (Variant& A : C.Args) Args.push_back(&A);
    Variant Result;
    CallNativeRoutine(C.Call, Args, Result);
    // An object result is a wrapper, so the test compares the object inside and not the Variants.
    if (C.Call.Shape == S::Object) {
      EXPECT_EQ(ScriptVariantToObject(Result), &Obj);
    } else {
      EXPECT_TRUE(VarCompareOp(Result, C.Expected, opCmpEQ)) << int(C.Call.Shape) << ": " << VarToStr(Result);
    }
    // Each shape takes as many arguments as its C++ signature says, or any number for EachText.
    const Integer Count = NativeArgCount(C.Call.Shape);
    EXPECT_TRUE(Count < 0 || Count == Integer(C.Args.size())) << int(C.Call.Shape);
    if (Count > 0) {
      EXPECT_THROW(CallNativeRoutine(C.Call, std::span<Variant* const>(Args).first(size_t(Count - 1)), Result),
                   EScriptError);
    }
  }
  // The third text is there although the second already answered true, so EachText calls the
  // function for every argument and does not stop at the first success.
  EXPECT_EQ(T.Seen, (std::vector<AnsiString>{"no", "yes", "no"}));
  Variant R;
  TNativeCall Unknown;
  Unknown.Shape = TNativeShape(23);
  EXPECT_THROW(CallNativeRoutine(Unknown, {}, R), EScriptError);
}

TEST_F(Script, ScriptLibrariesAreTheScriptsOwnAndCanBeSwitchedOff) {
  TDriverCall G(EmptyWrapperDispatch());
  // FreeLibrary frees only a handle a script loaded.
  EXPECT_FALSE(G.Call("FreeLibrary", {Variant(1)}).AsBoolean());
  // A library that cannot be loaded gives 0 and no exception, unlike the refused call further
  // down.
  EXPECT_EQ(G.Call("LoadLibrary", {Variant("no-such-library.so")}).AsInteger(), 0);
  // A global switch that later tests share, so it has to be turned on again at the end.
  ScriptLibraryAccess = false;
  G.Call("LoadLibrary", {Variant("libm.so.6")});
  // With the switch off the call itself is an error, whatever library is named.
  EXPECT_EQ(G.Status, DISP_E_EXCEPTION);
  ScriptLibraryAccess = true;
}

}  // namespace
}  // namespace qw

// Symbols of the names registered with the script engine, in the words of each language.
#include <gtest/gtest.h>

#include <set>
#include <span>

#include "SymbolText.h"
#include "base/Component.h"
#include "base/InterfaceList.h"
#include "base/StringList.h"
#include "base/TypInfo.h"
#include "editor/JSCrossInfo.h"
#include "editor/PascalCrossInfo.h"
#include "editor/TclCrossInfo.h"
#include "editor/VBCrossInfo.h"
#include "script-engine/Startup.h"
#include "script-engine/bridge/Bridge.h"
#include "script-engine/pascal/PascalRunner.h"

namespace qw::crossinfo {
namespace {

// No test runs a registered routine, so one empty body serves for all of them; the tests read only
// names, kinds and signatures.
void Nop(void*, std::span<Variant>, Variant&) {}

// Describes a routine as type information. The result text decides the kind: Signature({},
// "Integer") is an mkFunction, while Signature({}) leaves the result empty and is an mkProcedure.
// Result is dereferenced for that choice, so it may be empty but never null.
TMethodTypeInfo Signature(std::vector<TParamInfo> Params, const char* Result = "") {
  TMethodTypeInfo T;
  T.Kind = tkMethod;
  T.Params = std::move(Params);
  T.ResultType = Result;
  T.MethodKind = *Result ? mkFunction : mkProcedure;
  return T;
}

constexpr GUID IID_IBase{"{6A1C2F00-0000-4000-8000-000000000001}"};
constexpr GUID IID_IList{"{6A1C2F00-0000-4000-8000-000000000002}"};

// Parent is kept as a bare pointer, so the parent's description must live at least as long as this
// one. IBase and IList below meet this by being static members.
TInterfaceTypeInfo IntfInfo(const char* Name, const GUID& Guid, const TTypeInfo* Parent) {
  TInterfaceTypeInfo T;
  T.Kind = tkInterface;
  T.Name = Name;
  T.Guid = Guid;
  T.Parent = Parent;
  return T;
}

// The registry for every test: a global function and procedure, a class with members and a
// registered parent, an interface with a parent and an indexed property, constants.
class RegisteredNames : public ::testing::Test {
protected:
  // The registrations are handed the addresses of these descriptions, so they are static members
  // that stay valid from one test to the next rather than locals of SetUpTestSuite.
  static inline const TMethodTypeInfo Max = Signature({{0, "A", "Integer"}, {0, "B", "Integer"}}, "Integer");
  static inline const TMethodTypeInfo Bump = Signature({{ParamFlag(pfVar), "Count", "Integer"}});
  static inline const TMethodTypeInfo Make = Signature({{ParamFlag(pfVar), "Value", "Integer"}}, "Integer");
  // With no result text this is an mkProcedure as far as the type information goes. The word
  // "constructor" expected in its heading therefore rests on the mkiConstructor given at
  // registration, as "class function" for Make rests on mkiClassMethod.
  static inline const TMethodTypeInfo Create = Signature({{0, "AOwner", "TComponent"}});
  static inline const TMethodTypeInfo NoArgs = Signature({});
  // The reader of the indexed property Items. Its parameter gives the index its name and type:
  // RegisterInterfaceProperty is told only that there is 1 index, yet the expected text is "Items
  // [Index: Integer]".
  static inline const TMethodTypeInfo GetItem = Signature({{ParamFlag(pfConst), "Index", "Integer"}}, "Integer");
  // Every way of passing a parameter, and an untyped one.
  static inline const TMethodTypeInfo Pick = Signature({{ParamFlag(pfConst), "Index", "Integer"},
                                                        {ParamFlag(pfOut), "Found", "Boolean"},
                                                        {ParamFlag(pfVar), "List", "TStrings"},
                                                        {ParamFlag(pfArray), "Items", "array of Variant"},
                                                        {0, "Data", ""}},
                                                       "Integer");
  // A function without parameters, for the heading that has a result but no brackets.
  static inline const TMethodTypeInfo Ticks = Signature({}, "Integer");
  static inline const TMethodTypeInfo Limit = Signature({{0, "Low", "Integer"}});
  static inline const TInterfaceTypeInfo IBase = IntfInfo("IBase", IID_IBase, nullptr);
  static inline const TInterfaceTypeInfo IList = IntfInfo("IList", IID_IList, &IBase);

  // Runs once for the whole suite, so the tests share this registry and must not change it. The
  // engine is initialized first; then each class or interface is registered before its members,
  // and GetItem before the property that names it as its reader.
  static void SetUpTestSuite() {
    Initialize_dcscript();
    // The entry lists hold one type for each parameter and one more for a result: Max has 2 + 1 =
    // 3, Bump 1 + 0 = 1, Ticks 0 + 1 = 1.
    TTypeEntry Int = TE<Integer>();
    RegisterRoutine(nullptr, "Max", mkiRoutine, &Max, {Int, Int, Int}, &Nop, ccRegister);
    RegisterRoutine(nullptr, "Bump", mkiRoutine, &Bump, {Int}, &Nop, ccRegister);
    // Six entries for five parameters and a result. They are all Int although the signature speaks
    // of Boolean and TStrings, so the headings expected below can only come from the signature's
    // own type names.
    RegisterRoutine(nullptr, "Pick", mkiRoutine, &Pick, {Int, Int, Int, Int, Int, Int}, &Nop, ccRegister);
    RegisterRoutine(nullptr, "Ticks", mkiRoutine, &Ticks, {Int}, &Nop, ccRegister);
    RegisterRoutine(nullptr, "Limit", mkiRoutine, &Limit, {Int}, &Nop, ccRegister);
    // A name of one of the runner's built-in routines with another signature: this one is listed.
    RegisterRoutine(nullptr, "Trunc", mkiRoutine, &Limit, {Int}, &Nop, ccRegister);
    TClass Persistent = TPersistent::StaticClass(), Component = TComponent::StaticClass();
    RegisterScriptClasses({Persistent, Component});
    // Registered with the parent class, to show that the member list of TComponent climbs to its
    // registered ancestor.
    RegisterRoutine(Persistent, "Reset", mkiMethod, &NoArgs, {}, &Nop, ccRegister);
    RegisterRoutine(Component, "Make", mkiClassMethod, &Make, {Int, Int}, &Nop, ccRegister);
    RegisterRoutine(Component, "Create", mkiConstructor, &Create, {TE(Component)}, &Nop, ccRegister);
    RegisterSimpleProperty(Component, "Owner", &Nop, nullptr, "TComponent");
    RegisterInterface(IID_IBase, &IBase);
    RegisterInterfaceMethod(IID_IBase, "Clear", &NoArgs, {}, 3, &Nop, ccRegister);
    RegisterInterface(IID_IList, &IList);
    RegisterInterfaceMethod(IID_IList, "GetItem", &GetItem, {Int, Int}, 4, &Nop, ccRegister);
    RegisterInterfaceProperty(IID_IList, "Items", 1, true, "GetItem", "", "Integer");
    RegisterConstant("Answer", Variant(42));
    // An empty Variant: the list shows the name with no "= value" part.
    RegisterConstant("Nothing", Variant());
    // The escape \5 ends before the letter a, which is no octal digit, so the text is the four
    // characters 5, 'a', 13 and 10. It is expected in the list as #5a#13#10.
    RegisterConstant("Marker", Variant(AnsiString("\5a\r\n")));
    RegisterDelphiRunner();  // the Pascal-syntax runner's built-in routines
  }
  static void TearDownTestSuite() { Finalize_dcscript(); }

  // Writes each member as "name: description", in the order of the symbol's own list. A symbol
  // that offers no ISymbolList gives no lines, so a comparison with expected members fails
  // plainly.
  static std::vector<AnsiString> Members(ISymbolInfo* Type) {
    std::vector<AnsiString> Lines;
    ComPtr<ISymbolList> List;
    if (!Supports(Type, List)) return Lines;
    for (Integer I = 0; I < List->GetCount(); ++I) {
      ComPtr<ISymbolInfo> S = List->GetItem(I);
      Lines.push_back(WideToUtf8(S->GetName()) + ": " + WideToUtf8(S->GetDescription()));
    }
    return Lines;
  }
};

// Each language builds its symbol from the same registration entry, so only the wording differs.
// Pascal shows types and passing modes, VB drops the types but marks a var parameter ByRef, and
// Tcl keeps the bare names.
TEST_F(RegisteredNames, RoutineHeadersInEachLanguage) {
  TPascalCrossRefInfo Pascal;
  TVBCrossRefInfo VB;
  TTclCrossRefInfo Tcl;
  const struct {
    const char* Name;
    TClass Class;
    const char *Pascal, *VB, *Tcl;
  } Cases[] = {
      {"Max", nullptr, "function Max(A : Integer, B : Integer) : Integer;", "function Max(A, B)", "proc Max(A, B)"},
      {"Bump", nullptr, "procedure Bump(var Count : Integer);", "sub Bump(ByRef Count)", "proc Bump(Count)"},
      {"Make", TComponent::StaticClass(), "class function Make(var Value : Integer) : Integer;",
       "function Make(ByRef Value)", "proc Make(Value)"},
      {"Create", TComponent::StaticClass(), "constructor Create(AOwner : TComponent);", "Create(AOwner)",
       "Create(AOwner)"},
  };
  for (const auto& C : Cases) {
    // A null class looks among the global routines. The assertion after it ends the test before a
    // missing entry could reach the builders.
    const TMethodInfo* Entry = FindClassMethod(C.Class, C.Name);
    ASSERT_TRUE(Entry) << C.Name;
    EXPECT_EQ(WideToUtf8(Pascal.BuildRoutineSymbol(C.Name, Entry)->GetDescription()), C.Pascal);
    EXPECT_EQ(WideToUtf8(VB.BuildRoutineSymbol(C.Name, Entry)->GetDescription()), C.VB);
    EXPECT_EQ(WideToUtf8(Tcl.BuildRoutineSymbol(C.Name, Entry)->GetDescription()), C.Tcl);
  }
}

// The list of registered names takes a routine's heading from its registration, with no symbol
// object: it must read as the heading of the routine's symbol, whose parameters word themselves.
TEST_F(RegisteredNames, HeadingsFromTheRegistrationReadAsTheSymbols) {
  TPascalCrossRefInfo Pascal;
  TVBCrossRefInfo VB;
  TJSCrossRefInfo JS;
  TTclCrossRefInfo Tcl;
  // GetItem belongs to an interface, so it is looked up through the interface's registration and
  // not with FindClassMethod.
  const TMethodInfo* Getter = FindInterfaceMethod(FindRegisteredInterface(IID_IList), "GetItem");
  ASSERT_TRUE(Getter);
  // Pick shows every mode at once: in VB only the var parameter gets ByRef, const and out go
  // unmarked, and the array becomes Items(). Data has no type, so Pascal writes the name alone.
  // Trunc stands here twice because the entry decides the heading, not the name: the registered
  // one takes Low, the runner's takes p0.
  const struct {
    const char* Name;
    const TMethodInfo* Entry;
    const char *Pascal, *VB;
  } Cases[] = {
      {"Pick", FindClassMethod(nullptr, "Pick"),
       "function Pick(const Index : Integer, out Found : Boolean, var List : TStrings, Items : array of Variant, "
       "Data) : Integer;",
       "function Pick(Index, Found, ByRef List, Items(), Data)"},
      {"Ticks", FindClassMethod(nullptr, "Ticks"), "function Ticks : Integer;", "function Ticks"},
      {"Limit", FindClassMethod(nullptr, "Limit"), "procedure Limit(Low : Integer);", "sub Limit(Low)"},
      {"Trunc", Pascal.FindGlobalRoutine("Trunc"), "procedure Trunc(Low : Integer);", "sub Trunc(Low)"},
      {"Trunc", FindRunnerMethod(TDelphiRunner::StaticClass(), "Trunc"), "function Trunc(p0 : Extended) : Integer;",
       "function Trunc(p0)"},
      {"Create", FindClassMethod(TComponent::StaticClass(), "Create"), "constructor Create(AOwner : TComponent);",
       "Create(AOwner)"},
      {"GetItem", Getter, "function GetItem(const Index : Integer) : Integer;", "function GetItem(Index)"},
      {"Copy", FindRunnerMethod(TDelphiRunner::StaticClass(), "Copy"),
       "function Copy(const p0 : string, p1 : Integer, p2 : Integer) : string;", "function Copy(p0, p1, p2)"},
  };
  // JS and Tcl have no expected texts in the table; they are held to the rule that heading and
  // symbol agree.
  TUniCrossRefInfo* const Languages[] = {&Pascal, &VB, &JS, &Tcl};
  for (const auto& C : Cases) {
    ASSERT_TRUE(C.Entry) << C.Name;
    EXPECT_EQ(Pascal.FormatRoutineHeader(C.Name, C.Entry), C.Pascal);
    EXPECT_EQ(VB.FormatRoutineHeader(C.Name, C.Entry), C.VB);
    for (TUniCrossRefInfo* Language : Languages) {
      const AnsiString Heading = Language->FormatRoutineHeader(C.Name, C.Entry);
      ComPtr<IRoutineInfo> Symbol = Language->BuildRoutineSymbol(C.Name, C.Entry);
      AnsiString Name, Listed;
      // Name is only a place for the first text; the second one is the heading to compare.
      static_cast<ISymbolInfo*>(Symbol.Get())->GetListTexts(Name, Listed);
      EXPECT_EQ(Heading, Listed) << C.Name;
      // The parameters as their objects word them, in the heading's brackets.
      AnsiString Params;
      for (Integer I = 0; I < Symbol->GetParamCount(); ++I)
        Params += (I ? ", " : "") + WideToUtf8(Symbol->GetParam(I)->GetDescription());
      // Ticks has no parameters and its heading has no brackets, so searching it for "()" would
      // fail; such routines are passed over. For Limit in Pascal the search is for "(Low :
      // Integer)".
      if (!Params.empty()) EXPECT_NE(Heading.find("(" + Params + ")"), AnsiString::npos) << Heading << " / " << Params;
    }
  }
  // Every routine of the list, the engine's own and the runner's included.
  for (TUniCrossRefInfo* Language : Languages) {
    TStringList* Names = Language->GetGlobalNames();
    ASSERT_TRUE(Names);
    Integer Routines = 0;
    for (Integer I = 0; I < Names->Count(); ++I) {
      const AnsiString Line = Names->Strings(I);
      // A line is the name, the character 1 and the text, so the name is all that stands before
      // the first such character.
      const AnsiString Name = Line.substr(0, Line.find('\1'));
      const TMethodInfo* Entry = Language->FindGlobalRoutine(Name);
      // The list also holds constants, classes and interfaces, for which there is no routine to
      // compare.
      if (!Entry) continue;
      ++Routines;
      AnsiString Listed, Text;
      // Here Listed receives the name and Text the heading, the other way round from the loop
      // above. The temporary symbol lives until the end of this statement, long enough for the
      // call.
      static_cast<ISymbolInfo*>(Language->BuildRoutineSymbol(Name, Entry).Get())->GetListTexts(Listed, Text);
      EXPECT_EQ(Line, Name + '\1' + Text);
    }
    // Without this count the loop would also pass if it had skipped every line. The fixture alone
    // registers six global routines: Max, Bump, Pick, Ticks, Limit and Trunc.
    EXPECT_GE(Routines, 5);
  }
  TStringList* Names = Pascal.GetGlobalNames();
  // Searches for the whole line, so the runner's "function Trunc(p0 : Extended)" cannot satisfy
  // it.
  EXPECT_EQ(Names->IndexOf(AnsiString("Trunc\1procedure Trunc(Low : Integer);")) >= 0, true) << "the registered one";
}

// The fixture registers neither Name nor Tag; they are the published properties. Make is
// registered before Create but expected after it, so the list does not follow the order of
// registration.
TEST_F(RegisteredNames, ClassesListTheirMembersUpTheRegisteredAncestors) {
  TPascalCrossRefInfo Pascal;
  ComPtr<ISymbolInfo> Full = Pascal.BuildClassSymbol("TComponent", false);
  ASSERT_TRUE(Full);
  EXPECT_EQ(Members(Full.Get()), (std::vector<AnsiString>{
                                     "Name: property Name : string;",
                                     "Tag: property Tag : Int64;",
                                     "Create: constructor Create(AOwner : TComponent);",
                                     "Make: class function Make(var Value : Integer) : Integer;",
                                     "Owner: property Owner : TComponent;",
                                     "Reset: procedure Reset;",
                                 }))
      << "published properties, then the class's and its registered parent's members";
  // With true as second argument only what can be used without an instance stays: the constructor
  // and the class function. Both properties and plain methods drop out, Reset of the parent among
  // them.
  EXPECT_EQ(Members(Pascal.BuildClassSymbol("TComponent", true).Get()),
            (std::vector<AnsiString>{"Create: constructor Create(AOwner : TComponent);",
                                     "Make: class function Make(var Value : Integer) : Integer;"}))
      << "static members only";
  // An unregistered name gives a null symbol, not an empty one, so callers have to test the
  // result.
  EXPECT_FALSE(Pascal.BuildClassSymbol("TUnknown", false));
}

// GetItem is missing from the expected members because Items names it as its reader. Clear comes
// from the parent IBase and follows the interface's own members.
TEST_F(RegisteredNames, InterfacesShowPropertiesInsteadOfTheirAccessors) {
  TPascalCrossRefInfo Pascal;
  ComPtr<ISymbolInfo> List = Pascal.BuildInterfaceSymbol("IList");
  EXPECT_EQ(Members(List.Get()),
            (std::vector<AnsiString>{"Items: property Items [Index: Integer] : Integer;", "Clear: procedure Clear;"}));
  ComPtr<TInterfaceList> Found(new TInterfaceList);
  Pascal.FindSymbols(u"IList", Found.Get());
  // Searches add to the list they are given, so the two results end up together. Written in lower
  // case, this one still finds Max.
  Pascal.FindSymbols(u"max", Found.Get());
  ASSERT_EQ(Found->GetCount(), 2);
  for (Integer I = 0; I < 2; ++I) EXPECT_FALSE(Found->Get(I).As<ISymbolRefInfo>()->GetModule()) << "registered";
}

TEST_F(RegisteredNames, KindsAndTheGlobalNames) {
  const struct {
    const char* Name;
    bool Found;
    Integer Kind;
  } Cases[] = {{"max", true, skRoutine},
               {"TComponent", true, skVariable},
               {"IBase", true, skVariable},
               {"Answer", false, 0},
               {"Nope", false, 0}};
  for (const auto& C : Cases) {
    // Reset for each case, so that a name not found must leave 0 and cannot show the kind of the
    // case before. The constant Answer counts as not found here although it is registered and
    // listed below.
    Integer Kind = 0;
    EXPECT_EQ(RegisteredKind(C.Name, Kind), C.Found) << C.Name;
    EXPECT_EQ(Kind, C.Kind) << C.Name;
  }
  TVBCrossRefInfo VB;
  TStringList* Names = VB.GetGlobalNames();
  ASSERT_TRUE(Names);
  std::vector<AnsiString> Lines;
  for (Integer I = 0; I < Names->Count(); ++I) {
    AnsiString L = Names->Strings(I);
    // The engine's own script routines are registered too: only this test's names are compared.
    static const std::set<AnsiString> Ours{"Answer",     "Nothing",     "Marker", "Bump",  "Max",
                                           "TComponent", "TPersistent", "IBase", "IList"};
    if (!Ours.contains(L.substr(0, L.find('\1')))) continue;
    // Makes the separator readable in the expected lines.
    std::replace(L.begin(), L.end(), '\1', '|');
    Lines.push_back(L);
  }
  // The groups come in the order constants, routines, classes, interfaces, each sorted by name:
  // Max was registered before Bump but stands after it. VB puts no keyword before a class, hence
  // the space after the bar.
  EXPECT_EQ(Lines,
            // A control character shows as #n: the list marks its bold and coloured parts with some.
            (std::vector<AnsiString>{"Answer|const Answer = 42;", "Marker|const Marker = #5a#13#10;",
                                     "Nothing|const Nothing;",
                                     "Bump|sub Bump(ByRef Count)", "Max|function Max(A, B)", "TComponent| TComponent;",
                                     "TPersistent| TPersistent;", "IBase|interface IBase;", "IList|interface IList;"}));
  EXPECT_EQ(VB.GetGlobalNames(), Names) << "built once";
}

// Scripts call the built-in routines of their language's runner (Write, Writeln, Copy) like global
// routines: completion lists them and a search finds them, in that language only.
TEST_F(RegisteredNames, TheRunnersBuiltInRoutinesAreNamesOfItsLanguage) {
  // Finds the line of one name, or gives an empty text. The separator is part of the search, so
  // "Write" does not match the line of "Writeln".
  auto Line = [](TStringList* Names, const char* Name) {
    for (Integer I = 0; I < Names->Count(); ++I)
      if (AnsiString L = Names->Strings(I); L.starts_with(AnsiString(Name) + '\1')) {
        std::replace(L.begin(), L.end(), '\1', '|');
        return L;
      }
    return AnsiString();
  };
  TPascalCrossRefInfo Pascal;
  TVBCrossRefInfo VB;
  EXPECT_EQ(Line(Pascal.GetGlobalNames(), "Writeln"), "Writeln|procedure Writeln;");
  EXPECT_EQ(Line(Pascal.GetGlobalNames(), "Write"), "Write|procedure Write;");
  EXPECT_EQ(Line(Pascal.GetGlobalNames(), "Copy"),
            "Copy|function Copy(const p0 : string, p1 : Integer, p2 : Integer) : string;");
  EXPECT_EQ(Line(Pascal.GetGlobalNames(), "Max"), "Max|function Max(A : Integer, B : Integer) : Integer;");
  EXPECT_EQ(Line(VB.GetGlobalNames(), "Writeln"), "") << "another language's runner";
  ComPtr<TInterfaceList> Found(new TInterfaceList);
  Pascal.FindRoutines(u"WRITELN", Found.Get());
  ASSERT_EQ(Found->GetCount(), 1);
  ComPtr<ISymbolRefInfo> Ref = ComPtr<IInterface>(Found->Get(0)).As<ISymbolRefInfo>();
  // The search ignores case, and the symbol carries the name as it was searched for, not as it was
  // registered.
  EXPECT_EQ(Ref->GetSymbol()->GetName(), u"WRITELN");
  EXPECT_FALSE(Ref->GetModule()) << "a registered name";
  VB.FindRoutines(u"Writeln", Found.Get());
  // The list still holds the one result of the Pascal search; VB has added nothing to it.
  EXPECT_EQ(Found->GetCount(), 1);
}

}  // namespace
}  // namespace qw::crossinfo

/*
 * Covers the signal class and the helpers around it, from escaping names and parsing ranges to
 * finding the project, component or parameters that belong to a core. The plain helpers are
 * checked with tables and worked values. The lookups run on fakes, where Results holds a fixed
 * answer and On a handler that computes one. GetConfigurationParameters joins several of these
 * pieces: it reads the core's own string first, then goes to the component on its sheet, and
 * decodes what it finds.
 */
#include "softdevices/DIOSignalBase.h"

#include <gtest/gtest.h>

#include "base/SafeCall.h"
#include "support/SchTestKit.h"
#include "support/WorkspaceFixture.h"
#include "base/Strings.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"
#include "softdevices/RT_SoftDevices_Workbench.fakes.h"
#include "runtime/Param.h"

namespace qw {
namespace {

// An instrument's signal: its own class, and a value that it keeps apart.
class TInstrumentSignal : public TBaseDIOSignal {
public:
  using TBaseDIOSignal::TBaseDIOSignal;
  // Clone makes its copy through this method, so a descendant that overrides it gets copies of its
  // own class.
  TBaseDIOSignal* CreateSignal(std::string_view AName, Integer AWidth, TSignalValueType AInitValue,
                               Boolean AIsInput) const override {
    return new TInstrumentSignal(AName, AWidth, AInitValue, AIsInput);
  }
};

template <class T>
struct TOwned {
  explicit TOwned(T* P) : Ptr(P) { Ptr->AddRef(); }
  ~TOwned() { Ptr->Release(); }
  T* operator->() const { return Ptr; }
  T* Ptr;
};

TEST(DIOSignalBase, SignalNameEscaping) {
  // Four characters are replaced by a number in braces: [ is {1}, ] is {2}, = is {3} and | is {4}.
  // A name holding = or | would otherwise break up the Name=Value|Name=Value form of a parameter
  // string.
  const std::pair<const char*, const char*> Cases[] = {
      {"A[1]=B|C", "A{1}1{2}{3}B{4}C"},
      {"DATA[7..0]", "DATA{1}7..0{2}"},
      {"plain", "plain"},
      {"", ""},
  };
  for (auto [Name, Encoded] : Cases) {
    EXPECT_EQ(EncodeSignalName(Name), Encoded);
    EXPECT_EQ(DecodeSignalName(Encoded), Name);
  }
}

TEST(DIOSignalBase, ParamStringRoundTrip) {
  // 4294967295 is the largest unsigned 32-bit value, so the round trip fails if the value is
  // written or read as a signed number.
  TOwned Out(new TBaseDIOSignal("A[1]=B|C", 8, 4294967295u, false));
  AnsiString Params = "Output0Width=3|Other=x";
  Out->ExportTo_ParamString(0, Params);
  AnsiString Value;
  ASSERT_TRUE(GetState_ParameterFromString(Params, "Output0Name", Value));
  EXPECT_EQ(Value, "A{1}1{2}{3}B{4}C");
  ASSERT_TRUE(GetState_ParameterFromString(Params, "Output0InitValue", Value));
  EXPECT_EQ(Value, "4294967295");
  ASSERT_TRUE(GetState_ParameterFromString(Params, "Output0Width", Value));
  EXPECT_EQ(Value, "8") << "replaced, not added";

  TOwned Back(new TBaseDIOSignal("", 0, 0, false));
  Back->ImportFrom_ParamString(0, Params);
  EXPECT_EQ(Back->Name(), "A[1]=B|C");
  EXPECT_TRUE(Back->Equals(Out.Ptr));

  // 4294967296 is 2 to the 32nd, so nothing is left in the low 32 bits.
  Back->ImportFrom_ParamString(0, "Output0InitValue=4294967296|Output0Width=wide");
  EXPECT_EQ(Back->InternalValue(), 0u) << "the low 32 bits";
  EXPECT_EQ(Back->Width(), 8) << "not a number: unchanged";

  TOwned In(new TBaseDIOSignal("IN", 1, 1, true));
  In->ImportFrom_ParamString(0, "Output0Name=X|Output0Width=4");
  EXPECT_EQ(In->Name(), "IN") << "an input reads only the Input entries";
  EXPECT_EQ(In->Width(), 1);
  In->ImportFrom_ParamString(2, "Input2Name=IRQ{1}0{2}|Input2Width= 4 ");
  EXPECT_EQ(In->Name(), "IRQ[0]");
  EXPECT_EQ(In->Width(), 4);
  EXPECT_TRUE(In->IsInput());
}

TEST(DIOSignalBase, EqualsCloneAndValue) {
  TOwned A(new TInstrumentSignal("Led", 4, 5, false));
  TOwned B(new TBaseDIOSignal("LED", 4, 5, false));
  EXPECT_FALSE(A->Equals(B.Ptr)) << "names differ in case";
  TOwned C(A->Clone());
  EXPECT_NE(dynamic_cast<TInstrumentSignal*>(C.Ptr), nullptr) << "the descendant's class";
  EXPECT_TRUE(C->Equals(A.Ptr));
  OleCheck(C->SetValue(9));
  EXPECT_EQ(OleCheck(&TBaseDIOSignal::GetValue, C.Ptr), 9u);
  EXPECT_FALSE(C->Equals(A.Ptr));
  EXPECT_EQ(A->GetDirectionName(), "Output");
}

TEST(DIOSignalBase, SignalRanges) {
  struct TCase {
    const char* Text;
    bool Result;
    const char* Name;
    Integer First, Second;
  };
  // The name is the text before the first opening bracket, so dots ahead of it belong to the name.
  // One index sets both ends: LED[3] gives 3 and 3. A failed parse keeps what it has read: D[3..1
  // leaves 3 and 0, while Q[$F] leaves 0 and 0, since hexadecimal is not accepted.
  const TCase Cases[] = {
      {"DATA[7..0]", true, "DATA", 7, 0}, {"LED[3]", true, "LED", 3, 3},    {"CLK", false, "CLK", 0, 0},
      {"BUS[x..0]", false, "BUS", 0, 0},  {"D[ 3 .. 1 ]", true, "D", 3, 1}, {"D[3..1", false, "D", 3, 0},
      {"A..B[2]", true, "A..B", 2, 2},    {"Q[$F]", false, "Q", 0, 0},      {"R]x[1", false, "R]x", 0, 0},
  };
  for (const TCase& C : Cases) {
    AnsiString Name;
    Integer First = -1, Second = -1;
    EXPECT_EQ(ParseSignalRange(C.Text, Name, First, Second), C.Result) << C.Text;
    EXPECT_EQ(Name, C.Name) << C.Text;
    EXPECT_EQ(First, C.First) << C.Text;
    EXPECT_EQ(Second, C.Second) << C.Text;
  }
}

TEST(DIOSignalBase, DigitsAndBitFields) {
  EXPECT_EQ(GetDigitOfValue(255, 16, 1), 15u);
  EXPECT_EQ(GetDigitOfValue(5, 10, 3), 0u);
  EXPECT_EQ(GetDigitOfValue(1234, 10, 0), 4u);
  EXPECT_EQ(GetDigitOfValue(1234, 0, 0), 0u) << "no division by zero";
  EXPECT_EQ(GetDigitOfValue(1234, 1, -1), 0u) << "base 1 ends";
  // The old digit is taken out and the new one put in at its place value: 1234 - 3 x 10 + 9 x 10 =
  // 1294. In the same way the unchecked digit below gives 5 - 5 + 12 = 12.
  EXPECT_EQ(SetDigitOfValue(1234, 10, 1, 9), 1294u);
  EXPECT_EQ(SetDigitOfValue(0x12, 16, 2, 0xA), 0xA12u);
  EXPECT_EQ(SetDigitOfValue(5, 10, 0, 12), 12u) << "the digit is not checked against the base";

  // Bits 7 down to 4 are four bits, shifted into place: 0Fh becomes F0h. A high bit below the low
  // one gives an empty mask.
  EXPECT_EQ(BitMask(7, 4, true), 0xF0u);
  EXPECT_EQ(BitMask(3, 4, false), 0u);
  EXPECT_EQ(BitMask(31, 0, false), 0xFFFFFFFFu);
  EXPECT_EQ(BitMask(40, 0, false), 0xFFFFFFFFu);
  EXPECT_EQ(BitMask(31, 31, true), 0x80000000u);
  EXPECT_EQ(BitMask(33, 32, true), 3u) << "the shift is taken modulo 32";
  EXPECT_EQ(ExtractBits(0xABCD, 11, 8), 0xBu);
  EXPECT_EQ(ExtractBits(0xABCD, 31, 0), 0xABCDu);
}

TEST(DIOSignalBase, ConfigurationParameters) {
  // The stored form Name[Value]{}Name[Value] becomes a normal parameter string: [ turns into =,
  // ]{} into the separator, and the last ] is dropped.
  EXPECT_EQ(DecodeConfigurationParameters("Input0Name[A]{}Input0Width[8]"), "Input0Name=A|Input0Width=8");
  EXPECT_EQ(DecodeConfigurationParameters(""), "");
}

// Projects by their paths; the client tells their kinds by the extension.
TEST(DIOSignalBase, OwningAndFPGAProjects) {
  using RT_Workspace::TFakeIProject;
  EXPECT_FALSE(GetFPGAProjectOfFocusedScriptProject()) << "no workspace";
  // Held fakes come before their holders (the workspace, and Fpga, which owns ScriptCopy).
  TFakeIProject ScriptCopy;
  TFakeIProject Board, Fpga, Script, Loose;
  TWorkspaceFixture Fixture;
  RT_ClientServerInterface::TFakeIClient Host;
  Host.On.GetDocumentKindFromDocumentPath = [](const WideString& Path) -> WideString {
    if (WideToUtf8(Path).ends_with(".PrjScr")) return u"SCRIPTPROJECT";
    if (WideToUtf8(Path).ends_with(".PrjFpg")) return u"FPGAPROJECT";
    return u"PCBPROJECT";
  };
  SetClient(&Host);
  Board.Results.DM_ProjectFullPath = u"/p/Board.PrjPcb";
  Fpga.Results.DM_ProjectFullPath = u"/p/Core.PrjFpg";
  Script.Results.DM_ProjectFullPath = u"/p/Tests.PrjScr";
  // A second object for the same file, with a path that differs only in case, so the match has to
  // be by path and not by pointer.
  ScriptCopy.Results.DM_ProjectFullPath = u"/P/TESTS.PRJSCR";
  Loose.Results.DM_ProjectFullPath = u"/p/Loose.PrjScr";
  Board.Results.DM_OwnedProjectCount = 0;
  Fpga.Results.DM_OwnedProjectCount = 1;
  Fpga.Results.DM_OwnedProjects = &ScriptCopy;
  Fixture.Workspace.Results.DM_ProjectCount = 2;
  Fixture.Workspace.On.DM_Projects = [&](Integer I) -> RT_Workspace::IProject* {
    return I == 0 ? static_cast<RT_Workspace::IProject*>(&Board) : &Fpga;
  };

  EXPECT_EQ(GetOwningProject(&Script).Get(), &Fpga) << "paths compared ignoring case";
  EXPECT_FALSE(GetOwningProject(&Loose));
  // The answer takes two steps: the focused project has to be of the kind SCRIPTPROJECT, and then
  // its owner is looked up as above.
  Fixture.Workspace.Results.DM_FocusedProject = &Script;
  EXPECT_EQ(GetFPGAProjectOfFocusedScriptProject().Get(), &Fpga);
  Fixture.Workspace.Results.DM_FocusedProject = &Loose;
  EXPECT_FALSE(GetFPGAProjectOfFocusedScriptProject()) << "a script project nobody owns";
  Fixture.Workspace.Results.DM_FocusedProject = &Board;
  EXPECT_FALSE(GetFPGAProjectOfFocusedScriptProject()) << "not a script project";
  Fixture.Workspace.Results.DM_FocusedProject = nullptr;
  EXPECT_FALSE(GetFPGAProjectOfFocusedScriptProject());
  // The client is global and Host is a local, so it is taken back before Host goes.
  SetClient(nullptr);
}


TEST(DIOSignalBase, ComponentsByDesignator) {
  using namespace RT_Sch;
  TFakeISch_Designator D1, D2;
  D1.Results.GetState_Text = u"U1";
  D2.Results.GetState_Text = u"u1";
  TFakeISch_Component Masked, Plain;
  TFakeISch_BasicContainer Stray, Sheet;
  Masked.Results.GetState_SchDesignator = &D1;
  Masked.Results.GetState_CompilationMasked = true;
  Plain.Results.GetState_SchDesignator = &D2;
  TSchObjects Walk;
  Walk.Serve(Sheet.On.SchIterator_Create);
  TObjectSet Kinds;
  Walk.Iterator.On.AddFilter_ObjectSet = [&](const TObjectSet& K) { Kinds = K; };

  // Both components carry the designator U1 apart from case, and the masked one comes first in the
  // walk, so finding Plain shows that the walk went on past it.
  Walk.Objects = {&Masked, &Plain};
  EXPECT_EQ(FindSchComponentByDesignator(&Sheet, "U1").Get(), &Plain)
      << "ignoring case, and never one masked from compilation";
  EXPECT_TRUE(Kinds.Contains(eSchComponent) && Kinds.Contains(eTambleComponent));
  EXPECT_FALSE(Kinds.Contains(ePin));
  EXPECT_FALSE(FindSchComponentByDesignator(&Sheet, "U2"));
  Walk.Objects = {&Stray, &Plain};
  EXPECT_FALSE(FindSchComponentByDesignator(&Sheet, "U1")) << "the walk ends at a non-component";
  EXPECT_FALSE(FindSchComponentByDesignator(nullptr, "U1"));
  // One for each of the three walks, whether it found something, ran out or stopped early; the
  // null sheet has no iterator to destroy.
  EXPECT_EQ(Sheet.FakeJournal().Count("SchIterator_Destroy"), 3);
  // Walk is destroyed before Sheet, so the handler that serves from it is removed first.
  Sheet.On.SchIterator_Create = nullptr;
}

// A core whose configuration stands in its own parameters or on its component on a sheet.
TEST(DIOSignalBase, ConfigurationParametersOfACore) {
  using namespace RT_Sch;
  TFakeISch_Designator Designator;
  Designator.Results.GetState_Text = u"U7";
  TFakeISch_Parameter Stored;
  Stored.Results.GetState_Name = u"ConfigurationParameters";
  Stored.Results.GetState_Text = u"Output0Name[LED]{}Output0Width[4]";
  TFakeISch_Component Core7;
  Core7.Results.GetState_SchDesignator = &Designator;
  TSchObjects Parameters;
  Parameters.Serve(Core7.On.SchIterator_Create);
  Parameters.Objects = {&Stored};
  TFakeISch_Document Sheet;
  TSchObjects Components;
  Components.Serve(Sheet.On.SchIterator_Create);
  Components.Objects = {&Core7};
  RT_ClientServerInterface::TFakeIServerDocument Opened;
  TSchHost Sch;
  Sch.Server.On.GetSchDocumentByPath = [&](const WideString& Path) -> ISch_Document* {
    return Path == u"/d/Core.SchDoc" ? &Sheet : nullptr;
  };
  RT_ClientServerInterface::TFakeIClient& Host = Sch.Client;
  Host.Results.GetDocumentKindFromDocumentPath = u"SCH";
  // Open and Knows are captured by reference, so the table of misses below can break one link at a
  // time without new handlers.
  bool Open = true;
  Host.On.GetDocumentByPath = [&](const WideString&) -> RT_ClientServerInterface::IServerDocument* {
    return Open ? &Opened : nullptr;
  };
  RT_Workspace::TFakeIDocument Known;
  TWorkspaceFixture Fixture;
  bool Knows = true;
  Fixture.Workspace.On.DM_GetDocumentFromPath = [&](const WideString&) -> RT_Workspace::IDocument* {
    return Knows ? &Known : nullptr;
  };
  RT_SoftDevices::TFakeITesselCore Core;
  Core.Results.Export_ToParameterString = u"Kind=IO|ConfigurationParameters=Input0Name[A]{}Input0Width[8]";

  AnsiString Result = "stale";
  GetConfigurationParameters(nullptr, Result);
  EXPECT_EQ(Result, "");
  GetConfigurationParameters(&Core, Result);
  EXPECT_EQ(Result, "Input0Name=A|Input0Width=8") << "the core's own parameters come first";
  EXPECT_EQ(Host.FakeJournal().Count("OpenDocument"), 0);

  // Without the entry the routine needs the component's document and designator, which the core is
  // not yet set to give.
  Core.Results.Export_ToParameterString = u"Kind=IO";
  GetConfigurationParameters(&Core, Result);
  EXPECT_EQ(Result, "") << "no component to look for";
  Core.Results.GetComponentDocumentPath = u"/d/Core.SchDoc";
  // Lower case against U7 on the sheet: the designator is matched ignoring case.
  Core.Results.GetComponentDesignator = u"u7";
  Opened.Results.GetIsShown = true;
  GetConfigurationParameters(&Core, Result);
  EXPECT_EQ(Result, "Output0Name=LED|Output0Width=4");
  const auto& Calls = Host.FakeJournal().Texts();
  EXPECT_NE(std::find(Calls.begin(), Calls.end(), "OpenDocument('SCH', '/d/Core.SchDoc')"), Calls.end());
  EXPECT_EQ(Known.FakeJournal().Count("DM_ScrapCompile"), 0) << "a shown sheet is compiled already";

  // A sheet that is open but not shown has to be compiled first, through the workspace's document.
  Opened.Results.GetIsShown = false;
  GetConfigurationParameters(&Core, Result);
  EXPECT_EQ(Result, "Output0Name=LED|Output0Width=4");
  EXPECT_EQ(Known.FakeJournal().Last(), "DM_ScrapCompile(False)");

  struct TCase {
    bool Open, Knows;
    const char* Designator;
  };
  // Each row breaks one link: the document is not open, the workspace does not know it, or no
  // component has the designator. The sheet is still not shown at this point, which is why the
  // workspace's document is needed at all.
  const TCase Misses[] = {{false, true, "U7"}, {true, false, "U7"}, {true, true, "U8"}};
  for (const TCase& C : Misses) {
    Open = C.Open;
    Knows = C.Knows;
    Core.Results.GetComponentDesignator = Utf8ToWide(C.Designator);
    Result = "stale";
    GetConfigurationParameters(&Core, Result);
    EXPECT_EQ(Result, "") << C.Open << C.Knows << C.Designator;
  }
  // Two successful lookups on the sheet and three misses; the earlier calls returned without
  // opening anything.
  EXPECT_EQ(Host.FakeJournal().Count("OpenDocument"), 5);
  Core7.On.SchIterator_Create = nullptr;
  Sheet.On.SchIterator_Create = nullptr;
}

}  // namespace
}  // namespace qw

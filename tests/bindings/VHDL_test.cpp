/*
 * Checks the script bindings of the VHDL synthesis, analysis and simulation units, first by
 * counting what they register and then by running scripts. The libraries behind them are replaced
 * by fakes: a test registers an in-process module whose entry hands out a fake, the script reaches
 * that fake through the binding, and the fake's journal shows which calls arrived. The fakes are
 * shared globals, while the fixture initializes the bindings and unloads the libraries around the
 * tests. Modules have to be registered before a script asks for the tool, and they are
 * unregistered once the tool has been let go.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "HostFixture.h"
#include "support/TestSupport.h"
#include "base/Modules.h"
#include "bindings/DeclaredBinding.h"
#include "design/RT_VHDLSynthesis.fakes.h"
#include "design/VHDLSynthesis.h"
#include "fpga/Rt_VHDL.fakes.h"
#include "fpga/VHDL.h"

namespace qw {

namespace {

using test::HostBindingTest;

// CountEntries returns totals indexed by kind, hence the cast of the enumeration to an index.
size_t Count(const bind::TUnit& Unit, bind::TKind Kind) { return bind::CountEntries(Unit)[size_t(Kind)]; }

// Sums the names of the unit's enumerations, since a script sees an enumeration's values as
// separate constants.
size_t EnumValues(const idl::TUnitDesc& Unit) {
  size_t N = 0;
  for (const idl::TEnumDesc* E : Unit.Enums) N += E->Names.size();
  return N;
}

// Declared interfaces and entry tables are counted by different functions, so they are checked in
// two loops. A binding added to or dropped from a unit has to be matched by the numbers here.
TEST(VHDLUnits, RegisterTheirInterfacesRoutinesVariablesAndConstants) {
  struct TCase {
    const char* Name;
    const bind::TDeclaredUnit& Declared;
    size_t Interfaces, Methods, Properties;
  };
  // The methods are written as sums, so that a mismatch can be traced to one interface: 14+1 is
  // 15, and the thirteen terms of the second row make 118.
  const TCase Cases[] = {
      // The synthesizer's 14 and the preferences' one.
      {"Rt_VHDLSynthesis_imp", Rt_VHDLSynthesis_Declared(), 2, 14 + 1, 0},
      // The simulator's 34 and the watch's 14 of their 38 and 18 slots, the event's 2 of 3; the
      // compiler's 13 once, its three tools' own after them.
      {"Rt_VHDL_imp", Rt_VHDL_Declared(), 13, 2 + 2 + 16 + 2 + 1 + 1 + 16 + 34 + 14 + 5 + 13 + 7 + 5, 2},
  };
  for (const TCase& C : Cases) {
    // The expectations below share their lines between the rows, so a failure has to carry the
    // unit's name to be told apart.
    SCOPED_TRACE(C.Name);
    const bind::TDeclaredTotals T = bind::CountDeclared(C.Declared);
    EXPECT_EQ(T.Interfaces, C.Interfaces);
    EXPECT_EQ(T.Methods, C.Methods);
    EXPECT_EQ(T.Properties, C.Properties);
    EXPECT_EQ(T.Routines, 0u);
  }
  struct TTable {
    const bind::TUnit& Unit;
    size_t Routines, Constants, Classes, Fields, Variables;
  };
  const TTable Tables[] = {
      // Six routines and the eleven processor-core lists.
      {Rt_VHDLSynthesis_imp(), 6 + 11, 0, 0, 0, 1},
      // The severities; the other constants follow the enumerations.
      {Rt_VHDL_imp(), 14, 4, 1, 4, 4},
      {Rt_VHDL_FileConstants(), 0, 40, 0, 0, 0},
  };
  for (const TTable& T : Tables) {
    SCOPED_TRACE(T.Unit.Name);
    EXPECT_EQ(Count(T.Unit, bind::TKind::Routine), T.Routines);
    EXPECT_EQ(Count(T.Unit, bind::TKind::Constant), T.Constants);
    EXPECT_EQ(Count(T.Unit, bind::TKind::Class), T.Classes);
    EXPECT_EQ(Count(T.Unit, bind::TKind::Field), T.Fields);
    EXPECT_EQ(Count(T.Unit, bind::TKind::Variable), T.Variables);
  }
  // The synthesis constants are the declarations' (the vendor kinds are the module's own) and the
  // synthesis options; the tools' are the severities, the enumerations' values and the table.
  const idl::TUnitDesc& Synthesis = *Rt_VHDLSynthesis_Declared().Unit;
  EXPECT_EQ(Synthesis.Consts.size() + idl::Enum_TSynthesisOption.Names.size(), 87u);
  // The 4 severities and the 40 table constants leave 106-44=62 values for the enumerations.
  EXPECT_EQ(4 + EnumValues(*Rt_VHDL_Declared().Unit) + 40, 106u);
}

// The libraries, played by the test: each entry hands out its fake.
Rt_VHDL::TFakeISimulator Simulator;
// The fakes have static storage because their addresses serve as template arguments below. They
// live through the whole run and the fixture does not reset them, so what a test sets in Results
// or On stays set.
Rt_VHDL::TFakeISimWatch Watch;
Rt_VHDL::TFakeIAnalyzer Analyzer;
RT_VHDLSynthesis::TFakeIVHDLSynthesizer Synthesizer;
// Has the shape of a library's exported getter: an interface pointer comes back through the out
// parameter, with a status as the return value. The fake is a template argument because a plain
// exported function has no place for a captured object.
template <class I, auto& Fake>
HRESULT HandOut(I** Result) {
  // By the COM rule an interface pointer handed out carries a reference that the receiver
  // releases. Without this the receiver's Release would drop a reference nobody took.
  Fake.AddRef();
  *Result = &Fake;
  return S_OK;
}
// The module table takes untyped addresses, so the instance of HandOut for this interface and fake
// is cast to one. The interface named here has to be the one the caller expects, as the cast
// removes the type check.
template <class I, auto& Fake>
void* const cEntry = reinterpret_cast<void*>(&HandOut<I, Fake>);

// Gives the scripts a host with the VHDL bindings in place, and leaves no tool library loaded for
// the next test.
class VHDL_Script : public HostBindingTest {
protected:
  void SetUp() override {
    HostBindingTest::SetUp();
    Initialize_ScriptBindings();
  }
  // The libraries go before the host does, even when a test stopped at a failure. Some tests have
  // already unloaded theirs by then, so the unload functions must bear being called twice.
  void TearDown() override {
    UnloadVHDLAnalyzer();
    UnloadVHDLSimulator();
    UnLoadHDLSynthesis();
    HostBindingTest::TearDown();
  }
};

// Many cases print a value and then its VarType, since a constant of the right value but the wrong
// width would still be wrong: VNOTE must be a byte, cGenericMsg a LongWord. Text constants are
// joined so that one case covers several, as in cDotChar + cVHDExt giving ".VHD".
TEST_F(VHDL_Script, ConstantsKeepTheirTypesAndTexts) {
  struct TCase {
    const char* Expression;
    const char* Expected;
  };
  // VarType: 17 byte, 19 LongWord, 256 string.
  const TCase Cases[] = {
      {"IntToStr(VNOTE) + ' ' + IntToStr(VarType(VNOTE))", "0 17"},
      {"IntToStr(cGenericMsg) + ' ' + IntToStr(VarType(cGenericMsg))", "0 19"},
      {"IntToStr(V_ASSERTION_PENDING) + ' ' + IntToStr(VarType(V_ASSERTION_PENDING))", "6 19"},
      {"IntToStr(eVerilogModuleItem) + ' ' + IntToStr(eVHDLArchStatement)", "2 6"},
      {"IntToStr(eVHDLIBCommand_UseAbsolutePath) + ' ' + IntToStr(eIDUnknownType)", "7 11"},
      {"IntToStr(cImageIndexMarker_Fatal) + ' ' + IntToStr(VarType(cImageIndexMarker_Fatal))", "74 17"},
      {"cDotChar + cVHDExt + ' ' + cDotEDFLIBExt + ' ' + cHDLSimulator_ActiveHDL", ".VHD .EDFLIB Active-HDL"},
      {"VERSION_TEXT + ' ' + LIBRARY_EXTENSION + ' ' + IntToStr(ERANGE)", "2.0 AL 1"},
      {"cVHDLPrefName_ClearWMMessages + '/' + cVHDLPrefName_LibraryModified",
       "Clear WMessages/Compile If Library Modified"},
      {"IntToStr(eSynthesisOption_ReportOptimized) + ' ' + IntToStr(VarType(eSynthesisOption_InsertIOBuffers))",
       "24 19"},
      {"cCachedLibraryEDIFFolder + cCachedUserEDIFFolder", "CachedEDIF\\CachedUserEDIF\\"},
      {"cVHDLSynthesizer_Kelvo + '/' + cVHDLSynthesizer_Verdane + '/' + cParameter_CoreComponent",
       "Kelvo Synthesizer/Verdane Synthesizer/CORE_COMPONENT"},
      {"IntToStr(VarType(cParameter_Clock))", "256"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(Eval(C.Expression), C.Expected) << C.Expression;
  // This constant is a single control character, which would be unreadable in a failure message,
  // so its length 1 and its code 6 are compared instead.
  EXPECT_EQ(Run("var S; begin S := OBJ_FILE_VERSION; Result := IntToStr(Length(S)) + ' ' + IntToStr(Ord(S[1])); end"),
            "1 6");
  // The vendor kinds stay the module's.
  EXPECT_EQ(Eval("eFPGAVendor_Actel"), "!Undeclared identifier: eFPGAVendor_Actel");
}

// FixVHDLIdentifier makes any text a usable name. In '9 bit.bus+' the leading digit gets "X_" in
// front, the space and the dot turn into underscores and the plus is spelled out, giving
// X_9_bit_busPLUS. Underscores alone shrink to "X", and an empty name becomes "UNDEFINED".
TEST_F(VHDL_Script, SignalNamesAndIdentifiers) {
  struct TCase {
    const char* Expression;
    const char* Expected;
  };
  // The local name is what follows the last slash and the group what precedes it. A name without a
  // slash is its own group here, whereas GetGroupAndLocalSignalNameFromSignalName, tested below,
  // leaves the group empty for it.
  const TCase Cases[] = {
      {"FixVHDLIdentifier('9 bit.bus+')", "X_9_bit_busPLUS"},
      {"FixVHDLIdentifier('__')", "X"},
      {"FixVHDLIdentifier('-clk')", "MINUSclk"},
      {"FixVHDLIdentifier('')", "UNDEFINED"},
      {"GetLocalSignalNameFromSignalName('a/b/c') + ' ' + GetGroupSignalNameFromSignalName('a/b/c')", "c a/b"},
      {"GetGroupSignalNameFromSignalName('clk')", "clk"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(Eval(C.Expression), C.Expected) << C.Expression;
  // The var parameters come back into the script's variables.
  EXPECT_EQ(Run("var P, S, G, L; begin\n"
                "  Result := BoolToStr(SplitSignalNameIntoParts('a/b/c', P, S), True) + ' ' + P + ' ' + S;\n"
                "  GetGroupAndLocalSignalNameFromSignalName('clk', G, L);\n"
                "  Result := Result + ' [' + G + '] ' + L;\n"
                "end"),
            "True a b/c [] clk");
  // SplitSignalNameIntoParts cuts at the first slash, so 'a/b/c' gives 'a' and 'b/c'. Without a
  // slash it answers False but still fills both parameters: the whole name and an empty rest.
  EXPECT_EQ(Run("var P, S; begin\n"
                "  Result := BoolToStr(SplitSignalNameIntoParts('clk', P, S), True) + ' ' + P + ' [' + S + ']';\n"
                "end"),
            "False clk []");
}

TEST_F(VHDL_Script, TheLibraryIndexListsItsUnitsInAListThatOwnsThem) {
  test::TTempFolder T;
  {
    // Binary mode keeps the line ends as written; text mode on Windows would turn "\n" into
    // "\r\n".
    std::ofstream F(T.Path("work.lib"), std::ios::binary);
    // The length 6 is given because the header contains zero bytes, at which a plain C string
    // would end. The header's leading 2 matches the two lines that follow. The first line ends in
    // "\r\n" and the second in "\n", and the fourth field, the owner entity, is absent for an
    // entity.
    F << std::string("\x02\x00\x00\x00\r\n", 6) << "a.vhd|entity|cpu\r\nb.vhd|architecture|rtl|cpu\n";
  }
  {
    std::ofstream F(T.Path("short.lib"), std::ios::binary);
    // The header announces 5 units but one line follows, so the reader runs out of file.
    F << std::string("\x05\x00\x00\x00\r\n", 6) << "a.vhd|entity|cpu\n";
  }
  // The script drops its own reference to the last unit before it frees the list, because the
  // units go with the list.
  EXPECT_EQ(Run("var L, U, I; begin\n"
                "  L := VHDLLibrary_GetActiveUnits('" + T.Path("work.lib") + "');\n"
                "  Result := IntToStr(L.Count);\n"
                "  for I := 0 to L.Count - 1 do begin\n"
                "    U := TVHDLLibraryUnit(L[I]);\n"
                "    Result := Result + ' ' + U.FileName + ':' + U.Kind + ':' + U.Name + ':' + U.OwnerEntity;\n"
                "  end;\n"
                "  U := nil;\n"
                "  L.Free;\n"
                "end"),
            "2 a.vhd:entity:cpu: b.vhd:architecture:rtl:cpu");
  // A unit belongs to its list.
  EXPECT_EQ(Run("var L; begin\n"
                "  L := VHDLLibrary_GetActiveUnits('" + T.Path("work.lib") + "');\n"
                "  TVHDLLibraryUnit(L[0]).Free;\n"
                "end"),
            "!TVHDLLibraryUnit is not the script's to free");
  // A truncated index and a missing one both reach the script as errors, not as a short or empty
  // list.
  EXPECT_EQ(Eval("VHDLLibrary_GetActiveUnits('" + T.Path("short.lib") + "')"), "!Read beyond end of file");
  EXPECT_EQ(Eval("VHDLLibrary_GetActiveUnits('" + T.Path("none.lib") + "')"), "!File not found");
}

TEST_F(VHDL_Script, ToolsAnswerNilWithoutTheirLibrariesAndTheirHandlesAreReadOnly) {
  // This has to come before the module is registered: without a library the variable reads as null
  // and the handle as 0, and no error is raised.
  EXPECT_EQ(Eval("BoolToStr(VarIsNull(VHDLAnalyzer), True) + ' ' + IntToStr(FAnalyzerHandle)"), "True 0");
  RegisterInProcessModule(cVHDLAnalyzerLibraryName,
                          {{"AnaApi_GetAnalyzerInterface", cEntry<Rt_VHDL::IAnalyzer, Analyzer>}});
  // A is set to nil before the unload, so that the script holds no interface into a library that
  // is gone. The handle is nonzero while loaded and 0 again afterwards.
  EXPECT_EQ(Run("var A; begin\n"
                "  A := VHDLAnalyzer;\n"
                "  A.SetLibraryName('work');\n"
                "  A.SetVHDL93(True);\n"
                "  Result := BoolToStr(FAnalyzerHandle <> 0, True);\n"
                "  A := nil;\n"
                "  UnloadVHDLAnalyzer;\n"
                "  Result := Result + ' ' + IntToStr(FAnalyzerHandle);\n"
                "end"),
            "True 0");
  // The journal proves that the calls arrived at the fake's own methods, which the script's result
  // alone would not show.
  EXPECT_EQ(Analyzer.FakeJournal().Count("SetLibraryName"), 1);
  EXPECT_EQ(Analyzer.FakeJournal().Count("SetVHDL93"), 1);
  EXPECT_EQ(Run("begin FAnalyzerHandle := 1234; Result := FAnalyzerHandle; end"),
            "!FAnalyzerHandle is read-only");
  // The name is taken away again so that later tests start without this library.
  UnregisterInProcessModule(cVHDLAnalyzerLibraryName);
}

// A call that landed in the wrong slot of the interface would return another method's result, so
// the getters are given distinct values: 40 for the percentage, 3 for the running status and
// "1010" for the watch.
TEST_F(VHDL_Script, SimulatorMethodsAreReachedAtTheirDeclaredSlots) {
  Simulator.Results.GetWatchCount = 2;
  // The script asks for GetWatchCount - 1, that is 2-1=1, and gets the watch. Another index gives
  // null, so a wrongly passed argument shows at once.
  Simulator.On.GetWatch = [](Integer Index) -> ComPtr<Rt_VHDL::ISimWatch> { return Index == 1 ? &Watch : nullptr; };
  Simulator.Results.GetPercentage = 40;
  Simulator.Results.GetStatus = Rt_VHDL::V_RUNNING;
  Watch.Results.GetEnable = true;
  // The result is a bare character pointer, so the array is static and stays valid for as long as
  // the global fake may point at it.
  static AnsiChar Value[] = "1010";
  Watch.Results.GetCurrentValue = Value;
  RegisterInProcessModule(cVHDLSimulatorLibraryName,
                          {{"SimApi_GetSimulatorInterface", cEntry<Rt_VHDL::ISimulator, Simulator>}});
  EXPECT_EQ(Run("var S, W; begin\n"
                "  S := VHDLSimulator;\n"
                "  W := S.GetWatch(S.GetWatchCount - 1);\n"
                "  W.Enable := False;\n"
                "  Result := IntToStr(S.GetPercentage) + ' ' + IntToStr(S.GetStatus) + ' ' + W.CurrentValue + ' ' +\n"
                "    BoolToStr(W.Enable, True);\n"
                "end"),
            "40 3 1010 True");
  // The fake returns its fixed result whatever was written, so the script still reads Enable as
  // True after setting it to False. The write can be seen in the journal alone.
  EXPECT_EQ(Watch.FakeJournal().Count("SetEnable"), 1);
  // The simulator is released first, while the module that provides it is still registered.
  UnloadVHDLSimulator();
  UnregisterInProcessModule(cVHDLSimulatorLibraryName);
}

// The plus sign turns the captureless lambda into a plain function pointer, which can be cast. The
// test uses it as a recognizable address to compare with.
void* const cSynthesize = reinterpret_cast<void*>(+[] {});

TEST_F(VHDL_Script, SynthesisLibrariesCoreListsAndTheCoresVariable) {
  // A missing library is an answer of False and not an error, which this shows before the module
  // is registered.
  EXPECT_EQ(Eval("BoolToStr(LoadHDLSynthesis, True)"), "False") << "no library";
  RegisterInProcessModule(cHDLSynthesisLibraryName, {{"mmVHDLtoEDIF", cSynthesize}});
  // Loading a second time while the library is loaded also answers True.
  EXPECT_EQ(Eval("BoolToStr(LoadHDLSynthesis, True) + ' ' + BoolToStr(LoadHDLSynthesis, True)"), "True True");
  // The entry table holds the module's address after loading and null after unloading, so no stale
  // pointer stays behind.
  EXPECT_EQ(HDLSynthesisEntries()[0], cSynthesize);
  EXPECT_EQ(Run("begin UnLoadHDLSynthesis; Result := 'done'; end"), "done");
  EXPECT_EQ(HDLSynthesisEntries()[0], nullptr);
  UnregisterInProcessModule(cHDLSynthesisLibraryName);

  EXPECT_EQ(Eval("IntToStr(ProcessorCores_Wishbone32.Count) + ' ' + ProcessorCores_QX5.Strings[0]"), "34 QX5A");
  // Two reads must give the same object: the list is kept by the unit, not built anew for a
  // reader.
  EXPECT_EQ(Eval("BoolToStr(ProcessorCores_QX1 = ProcessorCores_QX1, True)"), "True");
  EXPECT_EQ(Run("begin ProcessorCores_ARM.Free; end"), "!TStringList is not the script's to free") << "the unit's list";
  // Null until a script keeps an object there, nil again when that object goes.
  EXPECT_EQ(Run("var L; begin\n"
                "  Result := BoolToStr(VarIsNull(ProcessorCores_All), True);\n"
                "  L := TStringList.Create;\n"
                "  L.Add('QX1A');\n"
                "  ProcessorCores_All := L;\n"
                "  Result := Result + ' ' + TStringList(ProcessorCores_All)[0];\n"
                "  L.Free;\n"
                "  Result := Result + ' ' + BoolToStr(VarIsNull(ProcessorCores_All), True);\n"
                "end"),
            "True QX1A True");
}

TEST_F(VHDL_Script, TheSynthesizerOfALoadedEditor) {
  EXPECT_EQ(Eval("BoolToStr(VarIsNull(GetVHDLSynthesizer), True)"), "True") << "no editor, no client";
  RegisterInProcessModule(cVHDLEditorLibraryName,
                          {{"GetEditVHDLSynthesizer", cEntry<RT_VHDLSynthesis::IVHDLSynthesizer, Synthesizer>}});
  // Registering the module only makes the name loadable. The test loads the editor itself and
  // holds the handle until the script is done.
  HMODULE Editor = LoadLibrary(cVHDLEditorLibraryName);
  // The current synthesizer is a fixed answer, not what the script sets, so the journal is checked
  // for the set call below.
  Synthesizer.Results.VHDL_GetCurrentSynthesizer = u"XST Synthesizer";
  Synthesizer.Results.VHDL_SynthesizeProjectEx = true;
  // The module exports the synthesizer's getter but none for the preferences, so
  // GetVHDLPreferences still reads as null with the editor loaded.
  EXPECT_EQ(Run("var S; begin\n"
                "  S := GetVHDLSynthesizer;\n"
                "  S.VHDL_SetCurrentSynthesizer(nil, cVHDLSynthesizer_XST);\n"
                "  Result := S.VHDL_GetCurrentSynthesizer(nil) + ' ' +\n"
                "    BoolToStr(S.VHDL_SynthesizeProjectEx(nil, 'Default', 'FPGA_CLOCK=50'), True);\n"
                "  S.VHDL_SynthesizeAbort;\n"
                "  Result := Result + ' ' + BoolToStr(VarIsNull(GetVHDLPreferences), True);\n"
                "end"),
            "XST Synthesizer True True");
  EXPECT_EQ(Synthesizer.FakeJournal().Count("VHDL_SetCurrentSynthesizer"), 1);
  EXPECT_EQ(Synthesizer.FakeJournal().Count("VHDL_SynthesizeAbort"), 1);
  // Balances the LoadLibrary above before the module's name is withdrawn.
  FreeLibrary(Editor);
  UnregisterInProcessModule(cVHDLEditorLibraryName);
}

}  // namespace

}  // namespace qw

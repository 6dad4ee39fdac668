/*
 * Tests interface slot positions, the loading and freeing of a tool library, the reading of
 * library index files, and the splitting and repairing of signal names. The loading test registers
 * an entry function under the library's name; that function hands out the fake analyzer and the
 * status kept at namespace scope, so the status has to be back at S_OK once the failing call is
 * checked. Index files are written to a TToolTree and read back by path.
 */
#include "fpga/VHDL.h"

#include <gtest/gtest.h>

#include "FlowTestKit.h"
#include "base/Exceptions.h"
#include "fpga/Rt_VHDL.fakes.h"

namespace qw {
namespace {

TEST(VHDLDeclarations, ToolInterfacesKeepTheirSlots) {
  std::vector<std::string> Errors;
  idl::CheckSlots_Rt_VHDL(Errors);
  // The message is evaluated only when the check fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(Errors.empty()) << Errors.front();
  struct Case {
    const char* Interface;
    Integer Slot;
    const char* Op;
  };
  const Case Cases[] = {
      {"IVHDLCompiler", 15, "Abort"},       {"IAnalyzer", 16, "SetXilinx"},
      {"IElaborator", 31, "SetSyntExtras"}, {"IGenerator", 16, "SetDebugInfo"},
      {"ISimulator", 10, "GetPercentage"},  {"ISimulator", 8, ""},
      {"ISimulator", 19, "SetBinFile"},     {"ISimulator", 40, "AtBreakPoint"},
      {"ISimWatch", 16, "Clear"},           {"IEvent", 3, ""},
      {"IEditVHDLWaveNotify", 4, "DocumentClosing"}, {"IHDLDocument", 3, "HighLight_Port"},
      {"IVHDLibDocument", 9, "ProcessCommand"},
  };
  for (const Case& C : Cases) {
    const idl::TInterfaceDesc* I = idl::Unit_Rt_VHDL.FindInterface(C.Interface);
    ASSERT_TRUE(I) << C.Interface;
    ASSERT_TRUE(I->OpAt(C.Slot)) << C.Interface << " " << C.Slot;
    EXPECT_STREQ(I->OpAt(C.Slot)->Name, C.Op) << C.Interface << " " << C.Slot;
  }
}

Rt_VHDL::TFakeIAnalyzer Analyzer;
HRESULT Status = S_OK;
HRESULT GetAnalyzer(Rt_VHDL::IAnalyzer** Result) {
  if (FAILED(Status)) return Status;
  *Result = &Analyzer;
  Analyzer.AddRef();
  return S_OK;
}

TEST(VHDLTools, LoadedByFullPathAndFreedOnlyWhenLoadedHere) {
  EXPECT_FALSE(VHDLAnalyzer()) << "no library";
  RegisterInProcessModule(cVHDLAnalyzerLibraryName,
                          {{"AnaApi_GetAnalyzerInterface", reinterpret_cast<void*>(&GetAnalyzer)}});
  EXPECT_EQ(VHDLAnalyzer().Get(), &Analyzer);
  EXPECT_TRUE(FAnalyzerHandle());
  UnloadVHDLAnalyzer();
  EXPECT_FALSE(FAnalyzerHandle());
  EXPECT_FALSE(GetModuleHandle(cVHDLAnalyzerLibraryName)) << "loaded here, freed here";

  // The library is now loaded before the analyzer is asked for, so the unload may give back no
  // more than its own load and must leave the same handle in place.
  HMODULE Host = LoadLibrary(cVHDLAnalyzerLibraryName);
  EXPECT_EQ(VHDLAnalyzer().Get(), &Analyzer);
  UnloadVHDLAnalyzer();
  EXPECT_EQ(GetModuleHandle(cVHDLAnalyzerLibraryName), Host) << "the host's load stays";
  Status = E_FAIL;
  EXPECT_THROW(VHDLAnalyzer(), Exception);
  Status = S_OK;
  UnloadVHDLAnalyzer();
  FreeLibrary(Host);
  UnregisterInProcessModule(cVHDLAnalyzerLibraryName);
  EXPECT_FALSE(VHDLElaborator()) << "a library without its entry point";
}

TEST(VHDLLibraryIndex, ListsTheUnitsAndRefusesShortFiles) {
  TToolTree T;
  // The length is passed because the head contains zero bytes, at which a plain literal would end.
  // Its first four bytes are the record count, low byte first: 3 here, while the short file below
  // claims 2147483647 and holds one record.
  const std::string Head("\x03\x00\x00\x00\r\n", 6);
  T.Write("work.lib", Head + "a.vhd|entity|cpu\r\nb.vhd|architecture|rtl|cpu\nc.vhd|package\n");
  const auto Units = VHDLLibrary_GetActiveUnits(T.Path("work.lib"));
  ASSERT_EQ(Units.size(), 3u);
  EXPECT_EQ(Units[0]->Name, "cpu");
  EXPECT_EQ(Units[0]->OwnerEntity, "");
  EXPECT_EQ(Units[1]->Kind, "architecture");
  EXPECT_EQ(Units[1]->OwnerEntity, "cpu");
  EXPECT_EQ(Units[2]->Kind, "") << "a missing bar leaves the field before it empty";
  EXPECT_EQ(Units[2]->Name, "package");
  T.Write("short.lib", std::string("\xFF\xFF\xFF\x7F\r\n", 6) + "a|b|c\n");
  EXPECT_THROW(VHDLLibrary_GetActiveUnits(T.Path("short.lib")), EInOutError);
  EXPECT_THROW(VHDLLibrary_GetActiveUnits(T.Path("none.lib")), EInOutError);
}

TEST(VHDLNames, SignalNamesAndIdentifiers) {
  AnsiString A, B;
  EXPECT_TRUE(SplitSignalNameIntoParts("a/b/c", A, B));
  EXPECT_EQ(A + "," + B, "a,b/c");
  EXPECT_FALSE(SplitSignalNameIntoParts("abc", A, B));
  EXPECT_EQ(A + "," + B, "abc,");
  // Splits at the last slash, unlike the function above, which splits at the first: a/b/c gives
  // a/b and c here, but a and b/c there.
  GetGroupAndLocalSignalNameFromSignalName("a/b/c", A, B);
  EXPECT_EQ(A + "," + B, "a/b,c");
  GetGroupAndLocalSignalNameFromSignalName("abc", A, B);
  EXPECT_EQ(A + "," + B, ",abc");
  EXPECT_EQ(GetGroupSignalNameFromSignalName("abc"), "abc");
  EXPECT_EQ(GetLocalSignalNameFromSignalName("a/b/c"), "c");
  // In the first case the leading digit gets X_ before it, the blank and the dot become
  // underscores and the plus becomes PLUS. Runs of such characters shrink to one underscore, a
  // trailing one is dropped, and a name with nothing left becomes X.
  const std::pair<const char*, const char*> Cases[] = {{"9 bit.bus+", "X_9_bit_busPLUS"},
                                                       {"__", "X"},
                                                       {"-clk", "MINUSclk"},
                                                       {"", "UNDEFINED"},
                                                       {"a..b  c_", "a_b_c"},
                                                       {"_", "X"}};
  for (const auto& [In, Out] : Cases) EXPECT_EQ(FixVHDLIdentifier(In), Out) << In;
}

}  // namespace
}  // namespace qw

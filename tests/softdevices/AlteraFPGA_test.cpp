/*
 * Checks the Altera routines against a fake JTAG chain whose journal lists the channel calls in
 * order; the expected sequences are built up in TCalls lists, with loops for the repeated clocks.
 * The fixture puts two devices on the chain and sets the names the driver reports. ExpectCalls
 * compares the journal and empties it, so a later count covers only what ran since. TFamilyHost
 * adds the device manager that answers questions about the device family.
 */
#include "softdevices/AlteraFPGA.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/JtagFakes.h"
#include "base/Modules.h"
#include "base/Strings.h"
#include "softdevices/SoftDeviceProcs.h"
#include "support/FormTestKit.h"
#include "support/TestSupport.h"

namespace qw {

using namespace RT_SoftDevices;

namespace {

using TCalls = std::vector<std::string>;

// The host's device manager with one family record, answered from in-process fakes.
struct TFamilyHost {
  TFakeIDeviceFamily Family;
  TFakeIDeviceFamilyManager Families;
  TFakeIDeviceManager Manager;
  // Static because Entry is registered as a plain function and gets no object to work from, so
  // only one TFamilyHost can be in use at a time.
  static inline TFakeIDeviceManager* Current = nullptr;
  static HRESULT Entry(IDeviceManager** Result) {
    *Result = Current;
    if (Current) Current->AddRef();
    return S_OK;
  }
  // Manager answers with Families and that with Family, so setting Family.Results changes what the
  // routines learn. ForgetSoftDeviceLibraries follows the change of registration, here and in the
  // destructor, so that the next lookup goes by the new one.
  TFamilyHost() {
    Current = &Manager;
    Manager.Results.GetDeviceFamilyManager = &Families;
    Families.Results.GetFamily = &Family;
    RegisterInProcessModule(cSoftDeviceLibraryName, {{"GetDeviceManager", reinterpret_cast<void*>(&Entry)}});
    ForgetSoftDeviceLibraries();
  }
  ~TFamilyHost() {
    UnregisterInProcessModule(cSoftDeviceLibraryName);
    ForgetSoftDeviceLibraries();
    Current = nullptr;
  }
};

void Add(TCalls& C, std::initializer_list<std::string> More) { C.insert(C.end(), More); }
void Times(TCalls& C, int N, std::initializer_list<std::string> More) {
  for (int I = 0; I < N; ++I) Add(C, More);
}
const std::initializer_list<std::string> Low = {"SetTCK(0)", "Write()"};
const std::initializer_list<std::string> High = {"SetTCK(1)", "Write()"};
// An initializer_list does not own its strings, so the two lists are static: their arrays must
// outlive the call.
std::initializer_list<std::string> LowWith(int D) {
  static const std::initializer_list<std::string> L0 = {"SetTCK(0)", "SetTDI(0)", "Write()"};
  static const std::initializer_list<std::string> L1 = {"SetTCK(0)", "SetTDI(1)", "Write()"};
  return D ? L1 : L0;
}

class AlteraTest : public test::DeviceRoutineTest {
protected:
  // The codes differ in more than their top four bits, which lets CpldResets tell index 0 from
  // index 1. Passive configuration needs OfferBitLevel; without it CycloneStratix_Program returns
  // 0.
  void SetUp() override {
    Chain.AddDevice({10, 0x020B10DD});
    Chain.AddDevice({10, 0x120B20DD});
    Chain.OfferBitLevel();
    Soft.Driver.Results.GetFamilyName = u"Cyclone";
    Soft.Driver.Results.GetDeviceName = u"EP1C6";
  }
};

TEST_F(AlteraTest, TheConfigurationDoneCell) {
  test::TFakeJtagChain One;
  One.AddDevice({10, 0});
  One.OfferBitLevel();
  One.State = RUN_TEST_IDLE;
  // The bit read after the clocks decides the state, and 1 means programmed.
  One.Tdo = 1;
  EXPECT_EQ(CycloneStratix_GetDeviceState("ep2s15", &One.Channel, 0), eDeviceState_Programmed);
  TCalls G = {"OpenChannel()", "LoadIR_In(4, 0)", "MoveFromStateToState(RUN_TEST_IDLE, SHIFT_DR)", "GetDeviceCount()"};
  Times(G, 4, {"NextState(0)"});  // (380 - 379) x 3 + 1 - 0
  Add(G, {"Read()", "GetTDO()", "NextState(1)", "MoveFromStateToState(EXIT1_DR, RUN_TEST_IDLE)", "CloseChannel()"});
  EXPECT_EQ(One.Calls(), G);

  // A device the table does not know: no clocks, state reset, and a reset reports success.
  EXPECT_EQ(CycloneStratix_GetDeviceState("EP9X", &Chain.Channel, 1), eDeviceState_Reset);
  EXPECT_TRUE(CycloneStratix_ResetDevice("EP9X", &Chain.Channel, 1));
  // Three sessions on the channel: the state query, the reset itself, and the state query by which
  // the reset judges its success. With no clocks known for the name no bit is read, so the device
  // does not count as programmed.
  ExpectCalls({"OpenChannel()", "LoadIR_In(4, 1)", "MoveFromStateToState(RUN_TEST_IDLE, SHIFT_DR)",
               "MoveFromStateToState(SHIFT_DR, RUN_TEST_IDLE)", "CloseChannel()", "OpenChannel()",
               "ForceToState(RUN_TEST_IDLE)", "LoadIR_In(2, 1)", "ForceToState(RUN_TEST_IDLE)", "CloseChannel()",
               "OpenChannel()", "LoadIR_In(4, 1)", "MoveFromStateToState(RUN_TEST_IDLE, SHIFT_DR)",
               "MoveFromStateToState(SHIFT_DR, RUN_TEST_IDLE)", "CloseChannel()"});
  Chain.Tdo = 1;
  EXPECT_FALSE(CycloneStratix_ResetDevice("EP1C3", &Chain.Channel, 1)) << "still configured";
  // Two devices and index 1 give 44 x 3 + 2 - 1 = 133 clocks; the last 1 is the NextState(1) that
  // leaves SHIFT_DR.
  EXPECT_EQ(Chain.Journal.Count("NextState"), size_t((113 - 69) * 3 + 2 - 1) + 1);
  EXPECT_FALSE(CycloneStratix_ResetDevice("EP1C3", nullptr, 0));
  EXPECT_EQ(AlteraStartUpClocks("stratix3"), 4436);
  EXPECT_EQ(AlteraStartUpClocks("MAX2"), 175);
}

TEST_F(AlteraTest, PassiveConfigurationBitByBit) {
  TFamilyHost Host;
  // The boolean adds the LoadIR_In(720, 1) step. With the integer valid and set to 1, the first
  // byte of the file is left out, so only the second is shifted.
  Host.Family.Results.GetBooleanValueByKey = true;
  Host.Family.Results.IsKeyValidForInteger = true;
  Host.Family.Results.GetIntegerValueByKey = 1;
  EXPECT_EQ(CycloneStratix_Program(&Soft.Driver, Write("top.rbf", "\x7F\x05"), &Chain.Channel, 1), 16)
      << "all bytes count, the ignored one too";
  TCalls G = {"OpenChannel()",
              "FlushJTAGBuffer()",
              "WaitMS(40)",
              "ForceToState(RUN_TEST_IDLE)",
              "LoadIR_In(720, 1)",
              "ForceToState(RUN_TEST_IDLE)",
              "LoadIR_In(2, 1)",
              "WaitMS(1000)",
              "SetTDI(1)",
              "Write()",
              "MoveFromStateToState(RUN_TEST_IDLE, SHIFT_DR)"};
  for (int I = 0; I < 175; ++I) Add(G, {"SetTCK(0)", "Write()", "SetTCK(1)", "Write()"});
  Add(G, {"SetTDI(0)", "SetTMS(0)", "SetTCK(0)", "Write()"});
  for (int Bit = 0; Bit < 8; ++Bit) {  // 05h only: the first byte is ignored
    Add(G, Low);
    // Bits go out lowest first: 05h gives 1, 0, 1 and then five zeros.
    Add(G, LowWith(0x05 >> Bit & 1));
    Add(G, High);
  }
  for (int I = 0; I < 128; ++I) {
    Add(G, LowWith(1));
    Add(G, High);
  }
  Add(G, {"SetTDI(0)", "Write()", "SetTCK(0)", "Write()", "NextState(0)", "NextState(1)",
          "MoveFromStateToState(EXIT1_DR, RUN_TEST_IDLE)", "LoadIR_In(3, 1)"});
  for (int I = 0; I < 200; ++I)
    Add(G, {"SetTDI(0)", "Write()", "NextState(0)", "SetTDI(1)", "Write()", "NextState(0)"});
  Add(G, {"ForceToState(RUN_TEST_IDLE)", "CloseChannel()"});
  ExpectCalls(G);

  // At index 0 a bit takes no extra low clock and the ones end with one.
  Host.Family.Results.GetBooleanValueByKey = false;
  Host.Family.Results.IsKeyValidForInteger = false;
  Soft.Driver.Results.GetFamilyName = u"Cyclone2";
  CycloneStratix_Program(&Soft.Driver, Temp.Path("top.rbf"), &Chain.Channel, 0);
  const TCalls Calls = Chain.Calls();
  EXPECT_EQ(Calls[4], "LoadIR_In(2, 0)") << "no active disengage";
  size_t Highs = 0;
  for (const std::string& C : Calls) Highs += C == "SetTCK(1)";
  // Cyclone2 takes 300 clocks before the data, where Cyclone took 175. The 16 are data bits, as
  // both bytes are sent when the integer value is not valid, and 128 ones follow.
  EXPECT_EQ(Highs, 300u + 16 + 128);
  Chain.Clear();

  test::TFakeJtagChain Plain;  // no bit-level access
  EXPECT_EQ(CycloneStratix_Program(&Soft.Driver, Temp.Path("top.rbf"), &Plain.Channel, 0), 0);
  EXPECT_EQ(CycloneStratix_Program(&Soft.Driver, Temp.Path("none.rbf"), &Chain.Channel, 0), 0);
  EXPECT_TRUE(Plain.Calls().empty());
}

TEST_F(AlteraTest, CpldResets) {
  // The driver's device differs from the chain's only in its version bits.
  Soft.Driver.Results.GetIdCode = 0x520B20DD;
  EXPECT_EQ((0x120B20DDu >> 1) & 0x7FF, 0x6Eu) << "the manufacturer of these codes";
  // The codes differ only in their top four bits, 5 against 1, and the comparison leaves these
  // out, so the reset goes ahead.
  EXPECT_TRUE(MAX_ResetDevice(&Soft.Driver, "EPM", &Chain.Channel, 1));
  ExpectCalls({"OpenChannel()", "GetStringForDevicesOnChain()", "ForceToState(RUN_TEST_IDLE)", "LoadIR_In(1023, 1)",
               "LoadIR_In(818, 1)", "FlushJTAGBuffer()", "WaitMS(100)", "LoadIR_In(10, 1)", "FlushJTAGBuffer()",
               "WaitMS(100)", "LoadIR_In(6, 1)", "LoadIR_In(1023, 1)", "FlushJTAGBuffer()", "CloseChannel()"});
  // This is the code of the device at index 0, while index 1 is addressed: the chain is read, but
  // no instruction is loaded.
  Soft.Driver.Results.GetIdCode = 0x020B10DD;
  EXPECT_FALSE(MAX_ResetDevice(&Soft.Driver, "EPM", &Chain.Channel, 1)) << "another device";
  ExpectCalls({"OpenChannel()", "GetStringForDevicesOnChain()", "CloseChannel()"});
  EXPECT_FALSE(MAX_ResetDevice(&Soft.Driver, "EPM", &Chain.Channel, 7)) << "beyond the chain";
  Chain.Clear();

  // GetIdCode still answers the code that made MAX_ResetDevice refuse, so this reset does not
  // depend on it.
  EXPECT_TRUE(MAX2_ResetDevice(&Soft.Driver, "EPM", &Chain.Channel, 1));
  auto Data = [](std::string_view Bits) -> TCalls {
    return {"ForceToState(RUN_TEST_IDLE)", "MoveFromStateToState(RUN_TEST_IDLE, SHIFT_DR)",
            "ShiftDR_String_In('" + std::string(Bits) + "', 1)", "NextState(0)"};
  };
  TCalls G = {"OpenChannel()", "ForceToState(RUN_TEST_IDLE)", "LoadIR_In(1023, 1)", "LoadIR_In(716, 1)",
              "LoadIR_In(515, 1)"};
  for (const TCalls& Part :
       {Data("000000000000000"), TCalls{"LoadIR_In(754, 1)", "FlushJTAGBuffer()", "WaitMS(500)", "LoadIR_In(515, 1)"},
        Data("000000000000001"), TCalls{"LoadIR_In(754, 1)", "FlushJTAGBuffer()", "WaitMS(500)", "LoadIR_In(515, 1)"},
        Data("000000001000001"),
        TCalls{"LoadIR_In(754, 1)", "LoadIR_In(513, 1)", "LoadIR_In(1023, 1)", "FlushJTAGBuffer()", "CloseChannel()"}})
    G.insert(G.end(), Part.begin(), Part.end());
  ExpectCalls(G);
  EXPECT_FALSE(MAX2_ResetDevice(&Soft.Driver, "EPM", nullptr, 0));
}

TEST_F(AlteraTest, CpldProgramsPlayTheirVectorFiles) {
  // Two sections, each under its comment line: the first expects all ones on TDO, which this chain
  // does not answer, and the second sends data. What a routine does with the first section decides
  // its result below.
  const std::string Svf = Write("cpld.svf",
                                "! Checking Silicon ID\nSIR 10 TDI (006);\nSDR 32 TDI (00000000) TDO (FFFFFFFF);\n"
                                "! Program\nSIR 10 TDI (203);\nSDR 8 TDI (AA);\nRUNTEST 1000 TCK;");
  EXPECT_EQ(MAX_Program(&Soft.Driver, Svf, &Chain.Channel, 1), 0) << "the identification fails on this chain";
  Chain.Clear();
  // The 18 are the 10 bits of SIR and the 8 bits of SDR in the second section.
  EXPECT_EQ(MAX2_Program(&Soft.Driver, Svf, &Chain.Channel, 1), 18) << "skipped by the MAX II load";
  EXPECT_EQ(Chain.CallsFrom("FlushJTAGBuffer")[1], "WaitUS(100)") << "timing mode 1";
  EXPECT_EQ(MAX_Program(&Soft.Driver, Svf, &Chain.Channel, -1), 0);
  EXPECT_EQ(MAX_Program(&Soft.Driver, Svf, nullptr, 0), 0);
  // Three calls above returned 0 but only two left a message, so one of these failures is silent.
  EXPECT_EQ(Errors.Take(),
            (std::vector<std::string>{"Device Programming Error\r\rProblem Detected While Programming\rDevice: EP1C6",
                                      "JTAG Device Index Out of Range"}));
  Chain.WordCaptures = {0xABCD};
  EXPECT_EQ(MAX_ReadUserCode(&Chain.Channel, 1), 0xABCDu);
  EXPECT_EQ(Chain.Calls()[Chain.Calls().size() - 3], "LoadIR_In(7, 1)");
}

}  // namespace
}  // namespace qw

/*
 * Runs the Xilinx reset, readback, programming and flash routines against a fake driver and JTAG
 * chain, and compares the journal of chain calls with sequences built by hand. Small helpers
 * append the expected calls to a list in the order the routine must make them: enter a data scan,
 * shift words, leave it, start up. ExpectCalls covers the calls made since the previous check, so
 * the order of routines and checks matters. The driver's Results supply the family, name and state
 * of the device, and a changed entry stays in force until the test changes it again.
 */
#include "softdevices/XilinxFPGA.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/JtagFakes.h"
#include "base/Strings.h"
#include "support/FormTestKit.h"
#include "support/TestSupport.h"

namespace qw {

using namespace RT_SoftDevices;

namespace {

using TCalls = std::vector<std::string>;

// The golden sequences below are written from the routines' description: each building block
// spelled out once here.
std::string WordOf(Cardinal V) {
  // Bit 0 becomes the leftmost character, so 5 reads as 101 followed by 29 zeros.
  std::string S;
  for (int Bit = 0; Bit < 32; ++Bit) S += (V >> Bit & 1) ? '1' : '0';  // bit 0 first
  return "Shift_String_In('" + S + "', 0)";
}
void Add(TCalls& C, std::initializer_list<std::string> More) { C.insert(C.end(), More); }
void Register(TCalls& C, Cardinal Header, Cardinal Value) { Add(C, {WordOf(Header), WordOf(Value)}); }
void EnterDR(TCalls& C, Cardinal I, Integer Index) {
  Add(C, {"LoadIR_In(" + std::to_string(I) + ", " + std::to_string(Index) + ")",
          "MoveFromStateToState(RUN_TEST_IDLE, SHIFT_DR)"});
}
// The clock with TMS 1 moves SHIFT_DR to EXIT1_DR, which is why the next move starts there.
void LeaveDR(TCalls& C) { Add(C, {"NextState(1)", "MoveFromStateToState(EXIT1_DR, RUN_TEST_IDLE)"}); }
// The count shrinks as the device's index grows: index 1 gives 31 zero bits, index 3 gives 29.
void StartBits(TCalls& C, Integer Index) { Add(C, {"Shift_Word_In(0, " + std::to_string(32 - Index) + ", 0)"}); }
void ZeroWord(TCalls& C) { Add(C, {"Shift_Word_In(0, 32, 0)"}); }
// Both forms load instruction J and give 13 clocks with TMS 0. The listed form goes from EXIT1_IR
// through Update-IR to Run-Test/Idle and spends them there; the other spends them in SHIFT_DR and
// then returns to idle. In these tests spartan3 expects the first and Virtex the second.
void StartUp(TCalls& C, Cardinal J, Integer Index, bool Listed) {
  Add(C, {"MoveFromStateToState(RUN_TEST_IDLE, SHIFT_IR)",
          "ShiftIR_Word_In(" + std::to_string(J) + ", " + std::to_string(Index) + ")"});
  if (Listed) {
    Add(C, {"NextState(1)", "NextState(0)"});
    for (int I = 0; I < 13; ++I) Add(C, {"NextState(0)"});
  } else {
    Add(C, {"MoveFromStateToState(EXIT1_IR, SHIFT_DR)"});
    for (int I = 0; I < 13; ++I) Add(C, {"NextState(0)"});
    Add(C, {"MoveFromStateToState(SHIFT_DR, RUN_TEST_IDLE)"});
  }
}

class XilinxTest : public test::DeviceRoutineTest {
protected:
  void SetUp() override {
    for (int I = 0; I < 4; ++I) Chain.AddDevice({6, 0});
    Soft.Driver.Results.GetFamilyName = u"spartan3";
    Soft.Driver.Results.GetDeviceState = eDeviceState_Reset;
    Soft.Driver.Results.GetDeviceName = u"XC3S200";
  }
};

TEST_F(XilinxTest, ResetSequences) {
  // Of the three instruction numbers, 5 opens the data scans and 12 the start-up; 4 is for reading
  // back and does not occur in a reset.
  EXPECT_TRUE(XilinxFPGA_ResetDevice(&Soft.Driver, 5, 4, 12));
  TCalls G = {"OpenChannel()"};
  EnterDR(G, 5, 1);
  StartBits(G, 1);
  Register(G, 0x30012001, 0x00A0BF2D);
  Register(G, 0x30008001, 5);
  Register(G, 0x30008001, 7);
  ZeroWord(G);
  LeaveDR(G);
  StartUp(G, 12, 1, true);
  EnterDR(G, 5, 1);
  StartBits(G, 1);
  Register(G, 0x30008001, 8);
  Register(G, 0x30012001, 0x00A03F2D);
  ZeroWord(G);
  LeaveDR(G);
  G.push_back("CloseChannel()");
  ExpectCalls(G);

  // The answer follows the device state the driver reports: Reset gave true above, Programmed
  // gives false although the sequence is still sent to its end.
  Soft.Driver.Results.GetDeviceState = eDeviceState_Programmed;
  EXPECT_FALSE(Virtex2_ResetDevice(&Soft.Driver, 5, 4, 12, 13)) << "the device stayed programmed";
  G = {"OpenChannel()"};
  EnterDR(G, 5, 1);
  StartBits(G, 1);
  ZeroWord(G);
  ZeroWord(G);
  Add(G, {WordOf(0xE0000000)});
  LeaveDR(G);
  Add(G, {"LoadIR_In(11, 1)", "LoadIR_In(13, 1)"});
  for (int I = 0; I < 13; ++I) Add(G, {"NextState(0)"});
  Add(G, {"ForceToState(RUN_TEST_IDLE)", "CloseChannel()"});
  ExpectCalls(G);
}

TEST_F(XilinxTest, ReadsOfStatusStateAndUserCode) {
  auto StatusRead = [](std::initializer_list<Cardinal> Words) {
    TCalls G = {"OpenChannel()"};
    EnterDR(G, 5, 1);
    for (Cardinal W : Words) Add(G, {WordOf(W)});
    LeaveDR(G);
    EnterDR(G, 4, 1);
    Add(G, {"Shift_Word_InOut(0, 1, 0)"});
    LeaveDR(G);
    G.push_back("CloseChannel()");
    return G;
  };
  Chain.WordCaptures = {0xCAFE};
  EXPECT_EQ(XilinxFPGA_GetDeviceStatusRegister(&Soft.Driver, 5, 4, 12), 0xCAFEu);
  ExpectCalls(StatusRead({0x2800E001, 0}));
  Virtex2_GetDeviceStatusRegister(&Soft.Driver, 5, 4, 12);
  ExpectCalls(StatusRead({0xFFFFFFFF, 0xAA995566, 0x2800E002, 0, 0, 0}));

  // 0x10 has just one of the two bits in mask 0x30, and that is enough for Programmed; mask 0 can
  // match nothing and gives Reset. Two words are queued because two reads follow.
  Chain.WordCaptures = {0x10, 0x10};
  EXPECT_EQ(XilinxFPGA_GetDeviceState(&Soft.Driver, 0x30), eDeviceState_Programmed);
  EXPECT_EQ(XilinxFPGA_GetDeviceState(&Soft.Driver, 0), eDeviceState_Reset);
  ExpectCalls({"OpenChannel()", "LoadIR_InOut(4294967295, 1)", "CloseChannel()", "OpenChannel()",
               "LoadIR_InOut(4294967295, 1)", "CloseChannel()"});
  Chain.WordCaptures = {0x1234};
  EXPECT_EQ(XilinxFPGA_ReadUserCode(&Soft.Driver, 8), 0x1234u);
  ExpectCalls(
      {"OpenChannel()", "ForceToState(RUN_TEST_IDLE)", "LoadIR_In(8, 1)", "LoadDR_InOut(0, 32, 1)", "CloseChannel()"});

  // Without a soft device nothing touches a chain.
  test::TFakeSoftDevice None(nullptr);
  None.Driver.Results.GetTesselDevice = nullptr;
  EXPECT_FALSE(XilinxFPGA_ResetDevice(&None.Driver, 5, 4, 12));
  EXPECT_EQ(XilinxFPGA_GetDeviceStatusRegister(&None.Driver, 5, 4, 12), 0u);
  EXPECT_EQ(XilinxFPGA_GetDeviceState(&None.Driver, 1), eDeviceState_Unknown);
  EXPECT_EQ(XilinxFPGA_ReadUserCode(&None.Driver, 8), 0xFFFFFFFFu);
  EXPECT_EQ(XilinxFPGA_ProgramDevice(&None.Driver, u"x.bit", 5, 4, 12), 0);
  EXPECT_EQ(XilinxSerialPROM_ProgramDevice(&None.Driver, u"x.svf"), 0);
  EXPECT_EQ(GetJTagIndexForDriver(&None.Driver), 0);
  EXPECT_TRUE(Chain.Calls().empty());
  Soft.Device.Results.JTagIndex = 3;
  Chain.State = SHIFT_DR;  // a caller's data scan
  XilinxFPGA_WriteDeviceStartBits(&Soft.Driver);
  ExpectCalls({"Shift_Word_In(0, 29, 0)"});
}

TEST_F(XilinxTest, ProgrammingABitstreamAndATextBitFile) {
  // Six header bytes, then the sync run and six bytes more: 64 digits after eight bytes, the
  // remaining two bytes at the end.
  const std::string Bytes = std::string(
      "\x00\x09\xFF\xFF\xFF\x0F"
      "\xFF\xFF\xFF\xFF"
      "\x01\x80\xAA\x55\x00\x03",
      16);
  // The answer is the whole file in bits, header included: 16 bytes give 128. The three 0xFF bytes
  // in the header are cut short by 0x0F and must not pass for the sync run of four that follows;
  // shifting starts with that run.
  EXPECT_EQ(XilinxFPGA_ProgramDevice(&Soft.Driver, Utf8ToWide(Write("top.bit", Bytes)), 5, 4, 12), 16 * 8);
  auto ByteText = [](Byte B) {
    std::string S;
    for (int Bit = 0; Bit < 8; ++Bit) S += (B >> Bit & 1) ? '1' : '0';
    return S;
  };
  std::string First;
  // Each byte goes in front of the earlier ones, so the string begins with 0x55 as 10101010 and
  // ends with the eight ones of the first 0xFF.
  for (Byte B : {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x80, 0xAA, 0x55}) First = ByteText(B) + First;
  TCalls G = {"OpenChannel()", "FlushJTAGBuffer()", "WaitMS(40)", "ForceToState(RUN_TEST_IDLE)"};
  EnterDR(G, 5, 1);
  StartBits(G, 1);
  Add(G, {"Shift_String_In('" + First + "', 0)", "Shift_String_In('" + ByteText(0x03) + ByteText(0x00) + "', 0)"});
  ZeroWord(G);
  LeaveDR(G);
  StartUp(G, 12, 1, true);
  G.push_back("CloseChannel()");
  ExpectCalls(G);

  // No sync run: only the frame around nothing.
  Soft.Driver.Results.GetFamilyName = u"Virtex";
  EXPECT_EQ(XilinxFPGA_ProgramDevice(&Soft.Driver, Utf8ToWide(Write("nosync.cor", "abc")), 5, 4, 12), 24);
  G = {"OpenChannel()", "FlushJTAGBuffer()", "WaitMS(40)", "ForceToState(RUN_TEST_IDLE)"};
  EnterDR(G, 5, 1);
  StartBits(G, 1);
  ZeroWord(G);
  LeaveDR(G);
  StartUp(G, 12, 1, false);
  G.push_back("CloseChannel()");
  ExpectCalls(G);

  const std::string Text =
      "Xilinx ASCII Bitstream\nCreated\nDesign: top\nArchitecture: spartan3\n"
      "Part: 3s200\nDate: today\nBits: 96\n"
      "11111111111111111111111111110000tail\n01\n";
  // The answer is the figure on the "Bits:" line, not the 34 digits present. Each line is shifted
  // with its digits reversed, so 01 becomes 10, and the text after the 32 digits is dropped.
  EXPECT_EQ(XilinxFPGA_ProgramDevice(&Soft.Driver, Utf8ToWide(Write("top.rbt", Text)), 5, 4, 12), 96);
  G = {"OpenChannel()", "FlushJTAGBuffer()", "WaitMS(40)", "ForceToState(RUN_TEST_IDLE)"};
  EnterDR(G, 5, 1);
  StartBits(G, 1);
  Add(G, {"Shift_String_In('00001111111111111111111111111111', 0)", "Shift_String_In('10', 0)"});
  ZeroWord(G);
  LeaveDR(G);
  StartUp(G, 12, 1, false);
  G.push_back("CloseChannel()");
  ExpectCalls(G);

  EXPECT_EQ(
      XilinxFPGA_ProgramDevice(&Soft.Driver, Utf8ToWide(Write("short.rbt", "a\nb\nc\nd\ne\nf\ng\nh\n")), 5, 4, 12), 0);
  EXPECT_TRUE(Chain.Calls().empty()) << "no \"Bits:\" line, nothing programmed";
}

TEST_F(XilinxTest, SerialPromsPlayTheirVectorFiles) {
  const std::string Svf = Write("prom.svf", "SIR 6 TDI (01);\nSDR 8 TDI (00);");
  // The answer is the file's length: 15 characters, a line feed and 15 more make 31.
  EXPECT_EQ(XilinxSerialPROM_ProgramDevice(&Soft.Driver, Utf8ToWide(Svf)), 31);
  EXPECT_EQ(Chain.Journal.Count("ShiftIR_String_In"), 1u);
  Chain.Clear();
  // An image that cannot be converted, and an erase without its vector file.
  EXPECT_EQ(XilinxSerialPROM_ProgramDevice(&Soft.Driver, Utf8ToWide(Write("prom.mcs", ":00000001FF"))), 0);
  EXPECT_EQ(XilinxSerialPROM_EraseDevice(&Soft.Driver), 0);
  // A failing play names the device.
  EXPECT_EQ(XilinxSerialPROM_ProgramDevice(&Soft.Driver, Utf8ToWide(Write("bad.svf", "SIR 5 TDI (01);"))), 0);
  const std::vector<std::string> Boxes = Errors.Take();
  // The image and the erase give one box each; the failing play gives two, of which the last names
  // the device.
  ASSERT_EQ(Boxes.size(), 4u);
  EXPECT_EQ(Boxes[0], "Failed To Generate Serial Vector File For\r\r" + Temp.Path("prom.mcs"));
  EXPECT_EQ(Boxes[1], "Failed To Generate Serial Vector File For\r\rEraseXilinxProm.txt");
  EXPECT_EQ(Boxes[3], "Device Programming Error\r\rProblem Detected While Programming\rDevice: XC3S200");

  // With the flows' stage runners the converted file is played.
  SetXilinxSvfStageRunners(
      [](ITesselDriver*, const AnsiString& Base) {
        const AnsiString Made = Base.substr(0, Base.rfind('.')) + ".svf";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // its path is returned.
        std::ofstream(Made) << "SDR 8 TDI (00);";
        return Made;
      },
      [](ITesselDriver*, const AnsiString& Base) {
        const AnsiString Made = Base.substr(0, Base.rfind('.')) + ".SVF";
        std::ofstream(Made) << "SDR 16 TDI (0000);";
        return Made;
      });
  EXPECT_EQ(XilinxSerialPROM_ProgramDevice(&Soft.Driver, Utf8ToWide(Temp.Path("prom.mcs"))), 15);
  EXPECT_GT(XilinxSerialPROM_EraseDevice(&Soft.Driver), 0);
  // The runners belong to no object of this test, so left in place they would also serve later
  // tests.
  SetXilinxSvfStageRunners(nullptr, nullptr);
  Soft.Device.Results.JTagIndex = -1;
  EXPECT_EQ(XilinxSerialPROM_EraseDevice(&Soft.Driver), 0);
  EXPECT_EQ(Errors.Take(), std::vector<std::string>{"JTAG Device Index Out of Range"});
}

TEST_F(XilinxTest, FlashRoutinesReportTheControllersOutcome) {
  test::TFakeSpiFlash Flash(Chain, 1, 16, 8, 4);
  Soft.Parameters = {{"ISF_Sectors", "2"},          {"ISF_Blocks", "4"},         {"ISF_SectorsPerBitstream", "1"},
                     {"ISF_PagesPerSectors", "16"}, {"ISF_PagesPerBlocks", "8"}, {"ISF_BaseBlockAddr", "4096"},
                     {"ISF_BasePageAddr", "512"},   {"ISF_MaskMemSize", "28"},   {"ISF_PageSize", "16"},
                     {"ISF_PageSizeP2Mode", "8"}};
  EXPECT_TRUE(XilinxFPGA_ResetFlash(&Soft.Driver));
  // Four bytes answer 4 * 8 = 32 bits, and the last one, 'd', lands at offset 3.
  EXPECT_EQ(XilinxFPGA_ProgramFlash(&Soft.Driver, Utf8ToWide(Write("a.raw", "abcd"))), 32);
  EXPECT_EQ(Flash.Memory[3], 'd');
  // A status that stays 0 has to end in false and 0, so the routines may not wait for the core
  // without limit.
  Flash.Status = 0;  // the core stops answering
  EXPECT_FALSE(XilinxFPGA_ResetFlash(&Soft.Driver));
  EXPECT_EQ(XilinxFPGA_ProgramFlash(&Soft.Driver, Utf8ToWide(Temp.Path("a.raw"))), 0);
}

}  // namespace
}  // namespace qw

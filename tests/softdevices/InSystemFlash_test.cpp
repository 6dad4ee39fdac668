/*
 * Tests the controller that erases and programs an SPI flash through a JTAG chain. A fake flash
 * sits on the fake chain and keeps its memory and a log of the commands it received, while the
 * fake device supplies the geometry as text parameters. The tests run an operation and then
 * compare log, memory and error boxes, mostly to show that a refused operation sends nothing. The
 * flash's status byte can be changed between calls, which lets one controller meet a core that is
 * there, absent, or back again.
 */
#include "softdevices/InSystemFlash.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/JtagFakes.h"
#include "support/FormTestKit.h"
#include "support/TestSupport.h"

namespace qw {

using namespace RT_SoftDevices;

namespace {

class FlashTest : public test::FormTest {
protected:
  // The parameters must agree with the fake flash below: pages of 16 bytes, 8 pages to a block and
  // 4 blocks, which is 2 sectors of 16 pages. Addresses in the commands are spaced wider than the
  // bytes: 512 for a page, and 8 * 512 = 4096 for a block.
  void SetUp() override {
    Chain.AddDevice({6, 0});
    Soft.Parameters = {{"ISF_Sectors", "2"},          {"ISF_Blocks", "4"},         {"ISF_SectorsPerBitstream", "1"},
                       {"ISF_PagesPerSectors", "16"}, {"ISF_PagesPerBlocks", "8"}, {"ISF_BaseBlockAddr", "4096"},
                       {"ISF_BasePageAddr", "512"},   {"ISF_MaskMemSize", "28"},   {"ISF_PageSize", "16"},
                       {"ISF_PageSizeP2Mode", "8"}};
    // Starting from zeros tells erased bytes, which read FFh, from untouched ones.
    std::fill(Flash.Memory.begin(), Flash.Memory.end(), Byte(0));
  }
  std::string Write(const std::string& Name, const std::string& Bytes) {
    const std::string Path = Temp.Path(Name);
    std::ofstream(Path, std::ios::binary) << Bytes;
    return Path;
  }
  // Leaves out the status reads, so the expected lists hold the commands that matter and not how
  // often the status was asked for.
  std::vector<std::string> Commands() const {
    std::vector<std::string> Out;
    for (const std::string& L : Flash.Log)
      if (L != "status") Out.push_back(L);
    return Out;
  }

  test::TTempFolder Temp;
  // Has to be declared before Waits, Flash and Soft, which are all built on it.
  test::TFakeJtagChain Chain;
  test::TRecordedWaits Waits{Chain.Journal};
  test::TFakeSpiFlash Flash{Chain, 0, 16, 8, 4};
  test::TFakeSoftDevice Soft{&Chain, 0};
  test::TErrorSink Errors;
};

TEST_F(FlashTest, EraseSendsOneBlockEraseACommandAfterTheProtectionCommands) {
  TInSystemFlashController Controller(&Soft.Driver);
  ASSERT_TRUE(Controller.Supported());
  EXPECT_EQ(Controller.PageSize(), 16);
  EXPECT_EQ(Controller.BlockSize(), 128);
  // Three blocks from address 0 are sent as 000000h, 001000h and 002000h, but cover the adjoining
  // bytes 0 to 383 of the fake memory.
  EXPECT_TRUE(Controller.Erase(0, 3));
  EXPECT_EQ(Commands(),
            (std::vector<std::string>{"3D2A7FCF", "3D2A7FFC", "erase 000000", "erase 001000", "erase 002000"}));
  EXPECT_EQ(Flash.Memory[0], 0xFF);
  EXPECT_EQ(Flash.Memory[3 * 128 - 1], 0xFF);
  EXPECT_EQ(Flash.Memory[3 * 128], 0x00) << "the fourth block stays";
  EXPECT_EQ(Chain.Opened, Chain.Closed);
  // The streamed text is evaluated just when the check fails, and then the list has a first
  // element.
  EXPECT_TRUE(Chain.Faults.empty()) << Chain.Faults[0];
  // The waits: 40 ms after each flush, 100 ms after each erase command.
  size_t Long = 0;
  for (const std::string& C : Chain.Calls()) Long += C == "WaitMS(100)";
  // Two protection commands and three erase commands make five long waits.
  EXPECT_EQ(Long, 5u);

  Flash.Log.clear();
  EXPECT_TRUE(Controller.EraseAll());
  // A sector of 16 pages holds 16 / 8 = 2 blocks, so two sectors need four erase commands after
  // the two protection commands.
  EXPECT_EQ(Commands().size(), 2u + 4u) << "two sectors of two blocks";
  EXPECT_EQ(FlashAddressDigits(0xFFFFFF), "FFFFFF");
  EXPECT_TRUE(Errors.Texts().empty());

  // The commands carry three address bytes: what lies beyond 16 MB is refused, nothing is sent.
  Flash.Log.clear();
  EXPECT_FALSE(Controller.Erase(0x1000000, 1));
  // FFF000h fits, but the next block is at FFF000h + 1000h = 1000000h. The whole range is checked
  // before the first command, so the block that does fit is not erased either.
  EXPECT_FALSE(Controller.Erase(0xFFF000, 2)) << "the second block starts at 16 MB";
  EXPECT_FALSE(Controller.Erase(-4096, 1));
  EXPECT_TRUE(Commands().empty());
  // Take also empties the sink, so a later check sees new boxes alone. The last text is -4096
  // written as a 64-bit number.
  EXPECT_EQ(Errors.Take(),
            (std::vector<std::string>{
                "The flash address $01000000 does not fit the three address bytes of the flash commands",
                "The flash address $01000000 does not fit the three address bytes of the flash commands",
                "The flash address $FFFFFFFFFFFFF000 does not fit the three address bytes of the flash commands"}));
}

TEST_F(FlashTest, ProgramKeepsThePagesEarlierBytesAndCompletesTheLastPage) {
  // Fills the first two pages with A0h to AFh, so that bytes kept from before can be recognized.
  for (size_t I = 0; I < 32; ++I) Flash.Memory[I] = Byte(0xA0 + I % 16);
  std::string Data;
  for (int I = 0; I < 20; ++I) Data += char(I + 1);
  TInSystemFlashController Controller(&Soft.Driver);
  AnsiString Message;
  // Twenty bytes from offset 8 touch two pages: 1 to 8 fill bytes 8 to 15, and 9 to 20 fill bytes
  // 16 to 27. The other bytes of both pages must survive.
  ASSERT_TRUE(Controller.Program(Write("app.raw", Data), 8, Message));
  EXPECT_TRUE(Message.starts_with("Programing In System Flash via JTAG completed in")) << Message;
  EXPECT_TRUE(Message.ends_with("\r\rFilename: " + Temp.Path("app.raw")));
  for (size_t I = 0; I < 8; ++I) EXPECT_EQ(Flash.Memory[I], 0xA0 + I) << I;
  for (size_t I = 8; I < 28; ++I) EXPECT_EQ(Flash.Memory[I], I - 7) << I;
  for (size_t I = 28; I < 32; ++I) EXPECT_EQ(Flash.Memory[I], 0xA0 + I % 16) << I;
  // Each page is read, completed in the buffer and then programmed. Without the read, the bytes
  // around the image would be lost. The second page has the address 200h, which is 512.
  EXPECT_EQ(Commands(), (std::vector<std::string>{"read 000000", "buffer 16 bytes", "program 000000", "read 000200",
                                                  "buffer 16 bytes", "program 000200"}));

  // An image whose last page lies beyond the commands' three address bytes is not written at all.
  Flash.Log.clear();
  // There are 1000000h / 512 = 32768 page addresses. The image starts 8 bytes into the last page,
  // so 8 bytes fit and 12 spill into a page that has no address.
  EXPECT_FALSE(Controller.Program(Write("app.raw", Data), (0x1000000 / 512 - 1) * 16 + 8, Message));
  EXPECT_EQ(Message, "The image does not fit the flash's addresses");
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(Errors.Take().size(), 1u);
}

TEST_F(FlashTest, ImagesOfEachFileKind) {
  TInSystemFlashController Controller(&Soft.Driver);
  AnsiString Message;
  // A bitstream from its first FFh FFh FFh FFh on, header left out.
  ASSERT_TRUE(Controller.Program(Write("top.bit", std::string(50, 'h') + "\xFF\xFF\xFF\xFF"
                                                                         "AB"),
                                 0, Message));
  // The 50 header bytes are skipped: the marker fills bytes 0 to 3, and A and B follow at 4 and 5.
  // In the input the letters stand in a literal of their own, since they would otherwise be read
  // as digits of the hex escape before them.
  EXPECT_EQ(Flash.Memory[0], 0xFF);
  EXPECT_EQ(Flash.Memory[4], 'A');
  EXPECT_EQ(Flash.Memory[6], 0x00) << "completed from the page's contents";
  // Without the FFh marker no start of the bitstream can be found, and the load fails.
  EXPECT_FALSE(Controller.Program(Write("bad.bit", std::string(50, 'h')), 0, Message));
  EXPECT_EQ(Message, "Failed to Load\r\r" + Temp.Path("bad.bit"));
  EXPECT_FALSE(Controller.Program(Write("empty.raw", ""), 0, Message));
  // The record's address 10h is added to the target offset 20h, so the byte 42h lands at 30h.
  ASSERT_TRUE(Controller.Program(Write("app.hex", ":02001000424369\r\n:00000001FF\r\n"), 0x20, Message));
  EXPECT_EQ(Flash.Memory[0x20 + 0x10], 0x42);
  EXPECT_EQ(Flash.Memory[0x20], 0x00) << "the image starts at address 0 of the file";
}

TEST_F(FlashTest, TheStatusRegisterChoosesThePageSizeAndTellsWhetherTheCoreIsThere) {
  // Differs from 9Ch in the lowest bit alone, which switches from ISF_PageSize to
  // ISF_PageSizeP2Mode: 8 bytes instead of 16.
  Flash.Status = 0x9D;
  EXPECT_EQ(TInSystemFlashController(&Soft.Driver).PageSize(), 8);

  // A core that does not answer, and none to download: each operation says so.
  Flash.Status = 0x1C;
  TInSystemFlashController Missing(&Soft.Driver);
  EXPECT_FALSE(Missing.Supported());
  // Neither building the controller nor asking Supported raises a box; the operations report the
  // absent core.
  EXPECT_TRUE(Errors.Take().empty());
  EXPECT_FALSE(Missing.Erase(0, 1));
  const std::vector<std::string> CoreMessages{"Failed to download SPI Access Core",
                                              "Failed to verify status of downloaded SPI Access Core"};
  EXPECT_EQ(Errors.Take(), CoreMessages);
  AnsiString Missed;
  EXPECT_FALSE(Missing.Program(Write("a.raw", "abc"), 0, Missed));
  EXPECT_EQ(Missed, "SPI Access Core is missing");
  EXPECT_EQ(Errors.Take(), CoreMessages);
  // Once the core answers, the controller reads the page size and works.
  Flash.Status = 0x9C;
  // The same controller recovers, because an operation looks at the core again instead of relying
  // on what was found at construction.
  EXPECT_TRUE(Missing.Erase(0, 1));
  EXPECT_EQ(Missing.PageSize(), 16);

  // Parameters that do not convert: no operation runs with a geometry of zeros.
  Flash.Status = 0x9C;
  for (const char* Bad : {"x", "", "0"}) {
    Soft.Parameters["ISF_PagesPerBlocks"] = Bad;
    TInSystemFlashController Unsupported(&Soft.Driver);
    // Cleared after construction, so the empty log below shows that the two operations did not
    // even read the status.
    Flash.Log.clear();
    AnsiString Message;
    EXPECT_FALSE(Unsupported.Erase(0, 1));
    EXPECT_FALSE(Unsupported.Program(Write("a.raw", "abc"), 0, Message));
    EXPECT_TRUE(Flash.Log.empty()) << Bad;
    // Two refused calls leave one box between them.
    EXPECT_EQ(Errors.Take(), std::vector<std::string>{"Unsupported Device"}) << Bad;
  }
  // The good value returns first, so the zero page size alone makes the device unsupported.
  Soft.Parameters["ISF_PagesPerBlocks"] = "8";
  Soft.Parameters["ISF_PageSize"] = "0";
  EXPECT_FALSE(TInSystemFlashController(&Soft.Driver).Supported());

  // Without a channel nothing is scanned.
  test::TFakeSoftDevice Alone(nullptr);
  Alone.Parameters = Soft.Parameters;
  TInSystemFlashController NoChannel(&Alone.Driver);
  EXPECT_EQ(NoChannel.SpiCommand("D7", "00000000"), "");
  EXPECT_FALSE(NoChannel.Erase(0, 1));
}

TEST_F(FlashTest, AnAccessCoreThatIsNotThere) {
  TInSystemFlashController Controller(&Soft.Driver);
  ASSERT_TRUE(Controller.Supported());
  Errors.Take();
  // The core answered when the controller was built and stops now. A finding made at construction
  // must not let the erase or the programming go ahead.
  Flash.Status = 0x00;
  EXPECT_FALSE(Controller.Erase(0, 1));
  EXPECT_EQ(Errors.Take(), (std::vector<std::string>{"Failed to download SPI Access Core",
                                                     "Failed to verify status of downloaded SPI Access Core"}));
  AnsiString Message;
  EXPECT_FALSE(Controller.Program(Write("a.raw", "abc"), 0, Message));
  EXPECT_EQ(Message, "SPI Access Core is missing");
}

}  // namespace
}  // namespace qw

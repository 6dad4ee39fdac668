/*
 * Tests the word image that is handed to a flash writer, and the download that reads a project's
 * hex file and writes it to the first flash region. The link leads to a fake device and a fake
 * project; the device's driver answers for the writer interface, and the project tells where the
 * hex file lies. A hook on WriteImage copies the image into Written, while the shared journal
 * keeps the order of the writer's calls. The last test takes away one piece after another and
 * expects false for each.
 */
#include "softdevices/FlashUtility.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/JtagFakes.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "softdevices/RT_SoftDevices_Workbench.fakes.h"
#include "host-contract/RT_Workspace.fakes.h"
#include "softdevices/Rt_FlashUtilityInterface.fakes.h"
#include "support/FormTestKit.h"
#include "support/TestSupport.h"

namespace qw {

using namespace RT_SoftDevices;
using namespace Rt_FlashUtilityInterface;

namespace {

TEST(FlashImage, TheImageGrowsToTheWordsItIsGiven) {
  ComPtr<IDataChunkImage> Image(new TDataChunkImageInterface({0x400, {1, 2, 3}, 3}));
  EXPECT_EQ(OleCheck(&IDataChunkImage::GetStartAddress, Image), 0x400);
  EXPECT_EQ(OleCheck(&IDataChunkImage::GetData, Image, 2), 3u);
  // Reading outside the image, at either end, succeeds with 0 instead of giving an error.
  EXPECT_EQ(OleCheck(&IDataChunkImage::GetData, Image, 3), 0u) << "past the end";
  EXPECT_EQ(OleCheck(&IDataChunkImage::GetData, Image, -1), 0u);
  ComPtr<IDataChunkImage> Empty(new TDataChunkImageInterface({}));
  // Writing at index 10 stretches the empty image to 11 words, and the skipped words read as 0.
  OleCheck(&IDataChunkImage::SetData, Empty, 10, 0xAB);
  EXPECT_EQ(OleCheck(&IDataChunkImage::GetLength, Empty), 11);
  EXPECT_EQ(OleCheck(&IDataChunkImage::GetData, Empty, 10), 0xABu);
  EXPECT_EQ(OleCheck(&IDataChunkImage::GetData, Empty, 9), 0u);
  // Cutting the length to 2 drops the word at index 10, so it reads as 0 again.
  OleCheck(&IDataChunkImage::SetLength, Empty, 2);
  EXPECT_EQ(OleCheck(&IDataChunkImage::GetData, Empty, 10), 0u);
  // Called without OleCheck, which would throw on the failing HRESULT that is the expected result
  // here.
  EXPECT_LT(Empty->SetData(-1, 1), 0) << "a negative index is refused";
  EXPECT_LT(Empty->SetLength(-1), 0);
}

class FlashDownloadTest : public test::FormTest {
protected:
  void SetUp() override {
    // Makes the driver answer for the flash writer interface; the plain driver in the last test
    // lacks this and gives no writer.
    Soft.Driver.FakeAnswer(IFlashWriter::IID, &Writer);
    Writer.ShareJournal(Journal);
    Writer.Results.GetFlashRegionCount = 1;
    Writer.Results.GetFlashRegion = &Region;
    // Words are appended to Written.Data, so a second download with this hook in place would add
    // to the first one's words. The returned 0 stands for success.
    Writer.On.WriteImage = [&](Integer, IDataChunkImage* Image, Integer, Integer, Integer, Integer) {
      Written.StartAddress = OleCheck(&IDataChunkImage::GetStartAddress, Image);
      Written.Length = OleCheck(&IDataChunkImage::GetLength, Image);
      for (Integer I = 0; I < Written.Length; ++I)
        Written.Data.push_back(OleCheck(&IDataChunkImage::GetData, Image, I));
      return Integer(0);
    };
    // The hex file's name comes from this folder and the project's base name: board.PrjFpg leads
    // to out/board_system_irom.hex.
    Project.Results.DM_InitializeOutputPath = Utf8ToWide(Temp.Path("out"));
    Project.Results.DM_ProjectFileName = u"board.PrjFpg";
    Link.Results.GetTesselDevice = &Soft.Device;
    Link.Results.GetProject = &Project;
    // An ofstream does not create folders, so WriteHex needs this one to be there.
    std::filesystem::create_directory(Temp.Path("out"));
  }
  void WriteHex(const std::string& Text) { std::ofstream(Temp.Path("out/board_system_irom.hex")) << Text; }

  test::TTempFolder Temp;
  TFlashRegion Region{0, 0x400000};
  idl::TFakeJournal Journal;
  TFakeIFlashWriter Writer;
  test::TFakeSoftDevice Soft{nullptr};
  RT_Workspace::TFakeIProject Project;
  TFakeIDeviceLink Link;
  TDataChunkImage Written;
  test::TErrorSink Errors;
};

TEST_F(FlashDownloadTest, TheProjectsImageGoesToTheFirstRegion) {
  // Four bytes go to address 0, then the extended address record sets the base to 0x10000 for AA
  // and BB. The image thus spans 0x10000 + 2 = 0x10002 words, one for each byte, with zeros in the
  // gap.
  WriteHex(":0400000001020304F2\r\n:020000040001F9\r\n:02000000AABB99\r\n:00000001FF\r\n");
  EXPECT_TRUE(DownloadProjectToFlash(&Link));
  EXPECT_EQ(Journal.Texts(),
            (std::vector<std::string>{"GetFlashRegionCount()", "GetFlashRegion(0)", "BeginFlashAccess()",
                                      "WriteImage(0, IDataChunkImage, 1, 0, 1, 0)", "EndFlashAccess()"}));
  // The start address comes from the region, not from the hex file, whose data begins at 0.
  EXPECT_EQ(Written.StartAddress, 0x400000);
  // The second range keeps its place after the gap.
  ASSERT_EQ(Written.Data.size(), 0x10002u);
  EXPECT_EQ(Written.Data[3], 4u);
  EXPECT_EQ(Written.Data[4], 0u);
  EXPECT_EQ(Written.Data[0x10000], 0xAAu);
  EXPECT_EQ(Written.Data[0x10001], 0xBBu);

  // Without the hook the call returns the value in Results, and a result other than 0 makes the
  // download fail.
  Writer.On.WriteImage = nullptr;
  Writer.Results.WriteImage = 5;
  EXPECT_FALSE(DownloadProjectToFlash(&Link)) << "the driver reported a failure";
  Writer.On.WriteImage = [](Integer, IDataChunkImage*, Integer, Integer, Integer, Integer) -> Integer {
    throw Exception("cable lost");
  };
  Journal.Clear();
  // The exception reaches the caller, yet flash access is still ended, or the device would be left
  // in that mode.
  EXPECT_THROW(DownloadProjectToFlash(&Link), Exception);
  EXPECT_EQ(Journal.Last(), "EndFlashAccess()");
}

TEST_F(FlashDownloadTest, EachMissingPieceGivesFalse) {
  EXPECT_FALSE(DownloadProjectToFlash(&Link)) << "no image file";
  // A lone end record: the file is valid but holds no data, and the writer must not be called for
  // it.
  WriteHex(":00000001FF\r\n");
  EXPECT_FALSE(DownloadProjectToFlash(&Link)) << "an image without data";
  EXPECT_EQ(Journal.Count("WriteImage"), 0u);
  // From here on a one-byte image is in place, so each false below is due to the piece just taken
  // away.
  WriteHex(":0100000042BD\r\n");
  Writer.Results.GetFlashRegionCount = 0;
  EXPECT_FALSE(DownloadProjectToFlash(&Link));
  // Put back before the project is removed, which keeps the cases apart.
  Writer.Results.GetFlashRegionCount = 1;
  Link.Results.GetProject = nullptr;
  EXPECT_FALSE(DownloadProjectToFlash(&Link));
  test::TFakeSoftDevice Plain(nullptr);
  EXPECT_FALSE(GetTesselDriverFlashWriter(&Plain.Driver));
  Link.Results.GetTesselDevice = &Plain.Device;
  EXPECT_FALSE(DownloadProjectToFlash(&Link)) << "a driver without a flash writer";
  Link.Results.GetTesselDevice = nullptr;  // Plain goes first
  EXPECT_FALSE(DownloadProjectToFlash(nullptr));
  EXPECT_EQ(GetTesselDriverFlashWriter(&Soft.Driver).Get(), &Writer);
}

}  // namespace
}  // namespace qw

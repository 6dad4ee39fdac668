/*
 * Checks the recolouring of bitmaps and the lookup of document kind images. The colour tests build
 * small bitmaps, pass them through a routine and read back single pixels or colour table entries.
 * The lookup test writes bitmap files into a temporary installation folder and follows the indexes
 * they get in the shared main image list.
 */
#include "runtime/Images.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/Files.h"
#include "platform/Gdi.h"
#include "platform/Window.h"
#include "support/TestSupport.h"
#include "runtime/SpecialFolders.h"
#include "runtime/Startup.h"
#include "ui/Graphics.h"
#include "ui/ImgList.h"

namespace qw {

namespace {

// Gives a bitmap in one colour, so a test needs to set only the pixels it cares about. The caller
// owns it.
std::unique_ptr<TBitmap> Filled(Integer W, Integer H, TColor C) {
  auto B = std::make_unique<TBitmap>();
  B->SetSize(W, H);
  B->Canvas()->Brush()->SetColor(C);
  B->Canvas()->FillRect({0, 0, W, H});
  return B;
}

TEST(Images, KeyColoursTakeTheCurrentButtonColours) {
  auto B = Filled(3, 1, clRed);
  // Magenta is the key for the button face and white the key for the highlight. Red is no key and
  // serves as the control.
  B->Canvas()->SetPixels(0, 0, TColor(0xFF00FF));
  B->Canvas()->SetPixels(1, 0, clWhite);
  // The routines take bitmap handles that no canvas holds.
  HBITMAP H = B->ReleaseHandle();
  // The handle is released from the bitmap before the call and given back afterwards, so B owns it
  // again when its pixels are read.
  ChangeBitmapToButtonFace(H);
  B->SetHandle(H);
  EXPECT_EQ(B->Canvas()->Pixels(0, 0), TColor(GetSysColor(COLOR_BTNFACE)));
  EXPECT_EQ(B->Canvas()->Pixels(1, 0), TColor(GetSysColor(COLOR_BTNHIGHLIGHT)));
  EXPECT_EQ(B->Canvas()->Pixels(2, 0), clRed) << "other colours stay";
  B->Canvas()->SetPixels(1, 0, TColor(0x00FF00));
  H = B->ReleaseHandle();
  ChangeBitmapColor(H, TColor(0x00FF00), clBlue);
  B->SetHandle(H);
  EXPECT_EQ(B->Canvas()->Pixels(1, 0), clBlue);
  EXPECT_EQ(B->Canvas()->Pixels(2, 0), clRed);

  // The tree routine maps the same magenta to the window colour, not the button face, and grey to
  // the button shadow.
  auto T = Filled(2, 1, TColor(0x808080));
  T->Canvas()->SetPixels(1, 0, TColor(0xFF00FF));
  H = T->ReleaseHandle();
  ChangeTreeBitmapToCurrentSetting(H);
  T->SetHandle(H);
  EXPECT_EQ(T->Canvas()->Pixels(0, 0), TColor(GetSysColor(COLOR_BTNSHADOW)));
  EXPECT_EQ(T->Canvas()->Pixels(1, 0), TColor(GetSysColor(COLOR_WINDOW)));
}

TEST(Images, ColourTablesChangeTheirFirstMatchingEntry) {
  TBitmap B;
  B.SetPixelFormat(pf8bit);
  B.SetSize(2, 2);
  const HDC DC = B.Canvas()->Handle();  // the canvas holds the bitmap, as when it was drawn on
  RGBQUAD Table[256];
  ASSERT_GT(GetDIBColorTable(DC, 0, 256, Table), 1u);
  // Making entry 1 a copy of entry 0 gives two matches, which shows that the replacement stops
  // after the first.
  Table[1] = Table[0];
  SetDIBColorTable(DC, 1, 1, &Table[1]);
  // A TColor keeps red in its lowest byte and blue in the third. That is also why 0x123456 shows
  // up below as red 0x56 and blue 0x12.
  const TColor Was = TColor(Table[0].rgbRed | Table[0].rgbGreen << 8 | Table[0].rgbBlue << 16);
  ReplaceBitmapColor(&B, Was, TColor(0x123456));
  GetDIBColorTable(B.Canvas()->Handle(), 0, 2, Table);
  EXPECT_EQ(Table[0].rgbRed, 0x56);
  EXPECT_EQ(Table[0].rgbBlue, 0x12);
  EXPECT_EQ(TColor(Table[1].rgbRed | Table[1].rgbGreen << 8 | Table[1].rgbBlue << 16), Was) << "only the first";
  TBitmap Deep;
  Deep.SetSize(1, 1);
  ReplaceBitmapColor(&Deep, clWhite, clRed);
  EXPECT_EQ(Deep.Canvas()->Pixels(0, 0), clWhite) << "no colour table, no change";
}

TEST(Images, DocumentKindsComeFromBitmapFilesOnce) {
  test::TTempFolder Temp;
  // The folder must be set before the first lookup, because the images are searched below it.
  SetInstallationFolder(Temp.Path("install"));
  ForceDirectories(Temp.Path("install/System/DocumentImages"));
  ForceDirectories(Temp.Path("install/System/Buttons"));
  Filled(16, 16, clRed)->SaveToFile(Temp.Path("install/System/DocumentImages/PcbDoc.bmp"));
  Filled(16, 16, clBlue)->SaveToFile(Temp.Path("install/System/Buttons/SchDoc.bmp"));
  // Outside.bmp lies one level above both image folders, exactly where "../Outside" would lead.
  Filled(16, 16, clBlue)->SaveToFile(Temp.Path("install/System/Outside.bmp"));
  TImageList* List = GetMainImageList();
  // The list is shared and may already hold images, so the counts are taken relative to Before.
  const Integer Before = List->Count();
  const Integer Pcb = GetDocumentKindImageIndex("PcbDoc");
  EXPECT_GE(Pcb, 0);
  EXPECT_EQ(GetDocumentKindImageIndex("PCBDOC"), Pcb) << "one image whatever the case";
  EXPECT_EQ(GetDocumentKindImageIndex("SchDoc"), Pcb + 1) << "from the buttons folder";
  EXPECT_EQ(List->Count(), Before + 2);
  EXPECT_EQ(GetDocumentKindImageIndex("Missing"), -1);
  EXPECT_EQ(GetDocumentKindImageIndex("UNKNOWN.xyz"), -1);
  EXPECT_EQ(GetDocumentKindImageIndex("../Outside"), -1) << "a kind never names another folder";
  EXPECT_EQ(GetDocumentKindImageIndex("..\\Outside"), -1);
  // A miss is not remembered: once the file appears, the same kind gets the next free index.
  Filled(16, 16, clLime)->SaveToFile(Temp.Path("install/System/DocumentImages/Missing.bmp"));
  EXPECT_EQ(GetDocumentKindImageIndex("Missing"), Pcb + 2) << "a kind without an image is looked for again";
  // The file is really there, so the two -1 answers came from refusing the path and not from a
  // missing bitmap.
  EXPECT_TRUE(FileExists(Temp.Path("install/System/Outside.bmp")));
  // The image list and the installation folder are not owned by this test, so it resets them
  // before it ends.
  Finalize_Images();
  SetInstallationFolder("");
}

}  // namespace

}  // namespace qw

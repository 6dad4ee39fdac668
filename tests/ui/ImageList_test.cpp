// Image lists drawn by sampled pixels: transparency from a key colour or a mask, the disabled
// look, overlays, the list operations, GetBitmap and the streamed image data.
#include <gtest/gtest.h>

#include <memory>

#include "base/Streams.h"
#include "platform/Gdi.h"
#include "ui/Graphics.h"
#include "ui/ImgList.h"

namespace qw::test {
namespace {

std::unique_ptr<TBitmap> NewBitmap(Integer W, Integer H, TColor Fill) {
  auto B = std::make_unique<TBitmap>();
  B->SetPixelFormat(pf32bit);
  B->SetSize(W, H);
  B->Canvas()->Brush()->SetColor(Fill);
  B->Canvas()->FillRect({0, 0, W, H});
  return B;
}

/// A strip of 8 x 8 images on a lime key colour: each a square of its colour from (2,2) to (6,6).
std::unique_ptr<TBitmap> Strip(std::initializer_list<TColor> Colors) {
  auto B = NewBitmap(8 * Integer(Colors.size()), 8, clLime);
  Integer X = 0;
  for (TColor C : Colors) {
    // Image N starts at column 8 * N, so the second square fills columns 10 to 13 and rows 2 to 5.
    // The right and bottom edges of FillRect are exclusive.
    B->Canvas()->Brush()->SetColor(C);
    B->Canvas()->FillRect({X + 2, 2, X + 6, 6});
    X += 8;
  }
  return B;
}

TEST(ImageList, MaskedImagesDrawTheirColoursAndLeaveTheKeyColourOut) {
  TImageList L(nullptr, 8, 8);
  auto S = Strip({clRed, clBlue});
  // One call cuts the 16-pixel strip into two 8-pixel images and returns the index of the first.
  EXPECT_EQ(L.AddMasked(S.get(), clLime), 0);
  EXPECT_EQ(L.Count(), 2);
  auto Target = NewBitmap(30, 12, clWhite);
  TCanvas* C = Target->Canvas();
  L.Draw(C, 1, 2, 0);
  L.Draw(C, 11, 2, 1);
  struct TCase {
    Integer X, Y;
    TColor Expected;
    const char* What;
  };
  // The X and Y of a case are the place where the image was drawn plus a point within the image.
  // The square ends at column 5, so 1 + 6 is the first column past it.
  const TCase Cases[] = {
      {1 + 3, 2 + 3, clRed, "inside the first image"},
      {11 + 3, 2 + 3, clBlue, "inside the second image"},
      {1 + 0, 2 + 0, clWhite, "the key colour of the first image is left out"},
      {11 + 7, 2 + 7, clWhite, "the key colour of the second image is left out"},
      {1 + 6, 2 + 3, clWhite, "just right of the square"},
      {25, 5, clWhite, "beside both images"},
  };
  for (const TCase& K : Cases) EXPECT_EQ(C->Pixels(K.X, K.Y), K.Expected) << K.What;
}

TEST(ImageList, AnExplicitMaskMakesItsWhitePartsTransparent) {
  TImageList L(nullptr, 8, 8);
  auto Image = NewBitmap(8, 8, clYellow);
  auto Mask = NewBitmap(8, 8, clBlack);
  Mask->Canvas()->Brush()->SetColor(clWhite);
  Mask->Canvas()->FillRect({0, 0, 4, 8});  // the left half is transparent
  // Black mask pixels keep the image and white ones let the target through, so only columns 4 to 7
  // draw yellow.
  L.Add(Image.get(), Mask.get());
  auto Target = NewBitmap(8, 8, clNavy);
  L.Draw(Target->Canvas(), 0, 0, 0);
  EXPECT_EQ(Target->Canvas()->Pixels(1, 4), clNavy);
  EXPECT_EQ(Target->Canvas()->Pixels(6, 4), clYellow);
}

TEST(ImageList, DisabledImagesAreEmbossedInTheButtonColours) {
  TImageList L(nullptr, 8, 8);
  auto S = Strip({clNavy});
  L.AddMasked(S.get(), clLime);
  auto Target = NewBitmap(10, 10, clWhite);
  TCanvas* C = Target->Canvas();
  // The final false asks for the disabled look.
  L.Draw(C, 0, 0, 0, false);
  // Pixels returns plain RGB values, so the system colours are resolved before comparing.
  const TColor Shadow = TColor(ColorToRGB(clBtnShadow)), Highlight = TColor(ColorToRGB(clBtnHighlight));
  // The square covers 2 to 5 and its highlight 3 to 6. The shadow lies on top where they overlap,
  // so (5, 5) is shadow and the highlight shows only along the right and bottom, as at (6, 6).
  EXPECT_EQ(C->Pixels(2, 2), Shadow);  // the dark square in the shadow colour
  EXPECT_EQ(C->Pixels(5, 5), Shadow);
  EXPECT_EQ(C->Pixels(6, 6), Highlight);  // its highlight one pixel down and right
  EXPECT_EQ(C->Pixels(0, 0), clWhite);    // the transparent part stays out
  for (Integer Y = 0; Y < 10; ++Y)
    for (Integer X = 0; X < 10; ++X) ASSERT_NE(C->Pixels(X, Y), clNavy) << X << "," << Y;
}

TEST(ImageList, OverlaysDrawOnTopOfTheImage) {
  TImageList L(nullptr, 8, 8);
  auto S = Strip({clRed});
  L.AddMasked(S.get(), clLime);
  // The overlay: a small green dot in a corner, transparent elsewhere.
  auto O = NewBitmap(8, 8, clLime);
  O->Canvas()->Brush()->SetColor(clGreen);
  O->Canvas()->FillRect({4, 4, 6, 6});
  L.AddMasked(O.get(), clLime);
  // The dot was added second and so is image 1. The call ties it to an overlay slot, and it
  // returns false for image 5, which does not exist.
  EXPECT_TRUE(L.Overlay(1, TOverlay(0)));
  EXPECT_FALSE(L.Overlay(5, TOverlay(1)));
  auto Target = NewBitmap(8, 8, clWhite);
  L.DrawOverlay(Target->Canvas(), 0, 0, 0, TOverlay(0));
  EXPECT_EQ(Target->Canvas()->Pixels(2, 2), clRed);
  // The dot lies over the red square here, while (0, 0) is transparent in both images and stays
  // white.
  EXPECT_EQ(Target->Canvas()->Pixels(4, 4), clGreen);
  EXPECT_EQ(Target->Canvas()->Pixels(0, 0), clWhite);
}

TEST(ImageList, InsertDeleteReplaceAndMoveKeepTheOrder) {
  TImageList L(nullptr, 8, 8);
  auto S = Strip({clRed, clBlue});
  L.AddMasked(S.get(), clLime);
  auto G = Strip({clGreen});
  L.InsertMasked(1, G.get(), clLime);  // red, green, blue
  auto Y = Strip({clYellow});
  L.ReplaceMasked(2, Y.get(), clLime);  // red, green, yellow
  // The index 2 is the place after the move: red is taken out first and then ends up last.
  L.Move(0, 2);                         // green, yellow, red
  L.Delete(1);                          // green, red
  ASSERT_EQ(L.Count(), 2);
  const TColor Expected[] = {clGreen, clRed};
  for (Integer I = 0; I < L.Count(); ++I) {
    TBitmap B;
    // B starts empty and takes its size from the list's images.
    L.GetBitmap(I, &B);
    EXPECT_EQ(B.Width(), 8);
    EXPECT_EQ(B.Canvas()->Pixels(3, 3), Expected[I]) << I;
    EXPECT_EQ(B.Canvas()->Pixels(0, 0), clWhite) << "GetBitmap leaves transparent parts white";
  }
  EXPECT_THROW(L.Delete(7), Exception);
  L.Clear();
  EXPECT_EQ(L.Count(), 0);
}

TEST(ImageList, ChangesAreToldOnceAGroupEnds) {
  TImageList L(nullptr, 8, 8);
  Integer Changes = 0;
  L.OnChange = TNotifyEvent([&](TObject*) { ++Changes; });
  auto S = Strip({clRed, clBlue});
  L.AddMasked(S.get(), clLime);
  // Two images were added, but by one call, and that counts as one change.
  EXPECT_EQ(Changes, 1);
  L.BeginUpdate();
  L.Delete(0);
  // Inside the group neither the delete nor the add is reported. EndUpdate then sends a single
  // notification for both.
  L.AddMasked(S.get(), clLime);
  EXPECT_EQ(Changes, 1);
  L.EndUpdate();
  EXPECT_EQ(Changes, 2);
}

TEST(ImageList, StreamedImagesReadBackPixelForPixel) {
  TImageList L(nullptr, 8, 8);
  auto S = Strip({clRed, clBlue, clGreen, clYellow, clPurple});
  L.AddMasked(S.get(), clLime);
  TMemoryStream M;
  L.WriteData(&M);
  M.SetPosition(0);
  // Built without a size, so the 8 x 8 checked below must come from the stream.
  TImageList Copy(nullptr);
  Copy.ReadData(&M);
  EXPECT_EQ(Copy.Width(), 8);
  EXPECT_EQ(Copy.Height(), 8);
  ASSERT_EQ(Copy.Count(), 5);
  for (Integer I = 0; I < 5; ++I) {
    // Both lists draw on white targets, so a difference in transparency shows up as well as one in
    // colour.
    auto A = NewBitmap(8, 8, clWhite), B = NewBitmap(8, 8, clWhite);
    L.Draw(A->Canvas(), 0, 0, I);
    Copy.Draw(B->Canvas(), 0, 0, I);
    for (Integer Y = 0; Y < 8; ++Y)
      for (Integer X = 0; X < 8; ++X) ASSERT_EQ(A->Canvas()->Pixels(X, Y), B->Canvas()->Pixels(X, Y)) << I;
  }
}

}  // namespace
}  // namespace qw::test

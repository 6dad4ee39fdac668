// Metafiles: what a metafile canvas records, played back over what is there; copies that share a
// recording; a metafile freed before its canvas; the file form and damaged files; and the change
// adapters of fonts and pictures.
#include "ui/Metafile.h"

#include <gtest/gtest.h>

#include "base/Streams.h"
#include "ui/ChangeNotifier.h"

namespace qw::test {
namespace {

std::unique_ptr<TBitmap> FilledBitmap(Integer W, Integer H, TColor Color) {
  auto B = std::make_unique<TBitmap>();
  B->SetPixelFormat(pf32bit);
  B->SetSize(W, H);
  B->Canvas()->Brush()->SetColor(Color);
  B->Canvas()->FillRect({0, 0, W, H});
  return B;
}

/// A red 10x10 square at (5, 5) on a metafile of no size.
void RecordSquare(TMetafile& M) {
  TMetafileCanvas C(&M, 0, "maker", "square");
  C.Brush()->SetColor(clRed);
  C.FillRect({5, 5, 15, 15});
}

TEST(Metafile, RecordsTheExtentDrawnAndPlaysBackOnlyWhatWasDrawn) {
  TMetafile M;
  EXPECT_TRUE(M.Empty());
  RecordSquare(M);
  ASSERT_FALSE(M.Empty());
  EXPECT_EQ(M.Width(), 15);
  EXPECT_EQ(M.Height(), 15);
  EXPECT_EQ(M.MMWidth(), 397);  // 15 pixels at 96 per inch, in hundredths of a millimetre
  EXPECT_EQ(M.CreatedBy(), "maker");
  EXPECT_EQ(M.Description(), "square");
  auto B = FilledBitmap(40, 40, clLime);
  B->Canvas()->Draw(10, 10, &M);
  EXPECT_EQ(B->Canvas()->Pixels(20, 20), clRed);
  EXPECT_EQ(B->Canvas()->Pixels(12, 12), clLime) << "the undrawn corner keeps what was there";
  EXPECT_EQ(B->Canvas()->Pixels(30, 30), clLime);
}

TEST(Metafile, ASizedMetafileRecordsAtItsSizeAndStretches) {
  TMetafile M;
  M.SetWidth(20);
  M.SetHeight(10);
  {
    TMetafileCanvas C(&M, 0);
    C.Brush()->SetColor(clBlue);
    C.FillRect({0, 0, 10, 10});  // the left half
  }
  EXPECT_EQ(M.Width(), 20);
  auto B = FilledBitmap(40, 20, clWhite);
  B->Canvas()->StretchDraw({0, 0, 40, 20}, &M);
  EXPECT_EQ(B->Canvas()->Pixels(15, 15), clBlue);
  EXPECT_EQ(B->Canvas()->Pixels(25, 5), clWhite);
}

TEST(Metafile, CopiesShareTheRecordingUntilOneChanges) {
  TMetafile A, B;
  RecordSquare(A);
  B.Assign(&A);
  EXPECT_EQ(A.Image(), B.Image());
  B.SetWidth(30);
  EXPECT_NE(A.Image(), B.Image());
  EXPECT_EQ(A.Width(), 15);
  EXPECT_EQ(B.Width(), 30);
  EXPECT_FALSE(B.Empty());
  A.Clear();
  EXPECT_TRUE(A.Empty());
  EXPECT_FALSE(B.Empty());
}

TEST(Metafile, ACanvasOutlivingItsMetafileOrReplacedByAnotherHandsNothingOver) {
  auto M = std::make_unique<TMetafile>();
  auto First = std::make_unique<TMetafileCanvas>(M.get(), HDC(0));
  {
    TMetafileCanvas Second(M.get(), 0);
    Second.Brush()->SetColor(clRed);
    Second.FillRect({0, 0, 3, 4});
  }
  First->FillRect({0, 0, 50, 50});
  First.reset();
  EXPECT_EQ(M->Width(), 3) << "the first canvas was replaced and hands nothing over";
  auto Orphan = std::make_unique<TMetafileCanvas>(M.get(), HDC(0));
  M.reset();
  Orphan->FillRect({0, 0, 5, 5});
  Orphan.reset();  // the metafile is gone: nothing to hand the drawing to
}

TEST(Metafile, TheFileFormKeepsThePictureAndRefusesDamagedFiles) {
  TMetafile M;
  RecordSquare(M);
  M.SetEnhanced(false);
  M.SetInch(1440);
  TMemoryStream S;
  M.SaveToStream(&S);
  S.SetPosition(0);
  TMetafile Back;
  Back.LoadFromStream(&S);
  EXPECT_EQ(Back.Width(), 15);
  EXPECT_EQ(Back.Inch(), 1440);
  EXPECT_FALSE(Back.Enhanced());
  EXPECT_EQ(Back.Description(), "square");
  auto B = FilledBitmap(20, 20, clWhite);
  B->Canvas()->Draw(0, 0, &Back);
  EXPECT_EQ(B->Canvas()->Pixels(10, 10), clRed);

  const Int64 Whole = S.Size();
  struct TDamage {
    const char* What;
    Int64 At;    // a byte overwritten with 0xFF (-1: none)
    Int64 Size;  // the bytes kept
  };
  const TDamage Cases[] = {
      {"another file", 0, Whole},
      {"pixels cut short", -1, Whole - 7},
      {"comment longer than the file", 27, Whole},
      {"a width past the pixels the file holds", 43, Whole},
  };
  for (const TDamage& D : Cases) {
    TMemoryStream Bad;
    S.SetPosition(0);
    Bad.CopyFrom(&S, D.Size);
    if (D.At >= 0) {
      Bad.SetPosition(D.At);
      const Byte FF = 0xFF;
      Bad.WriteBuffer(&FF, 1);
    }
    Bad.SetPosition(0);
    TMetafile Target;
    RecordSquare(Target);
    EXPECT_THROW(Target.LoadFromStream(&Bad), EInvalidGraphic) << D.What;
    EXPECT_EQ(Target.Width(), 15) << D.What << ": a refused file changes nothing";
  }

  // Sides of 0x7fffffff pixels each, whose product in bytes passes 64 bits: refused as not valid,
  // not taken for a bitmap the system cannot make.
  TMemoryStream Huge;
  S.SetPosition(0);
  Huge.CopyFrom(&S, Whole);
  Huge.SetPosition(43);
  const Byte Sides[8] = {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F};
  Huge.WriteBuffer(Sides, 8);
  Huge.SetPosition(0);
  TMetafile Target;
  try {
    Target.LoadFromStream(&Huge);
    ADD_FAILURE() << "sides of 0x7fffffff were read";
  } catch (const EInvalidGraphic& E) {
    EXPECT_EQ(E.Message, "Metafile is not valid");
  }
}

TEST(Metafile, APictureHoldsAMetafile) {
  TPicture P;
  TMetafile* M = PictureMetafile(&P);
  ASSERT_NE(M, nullptr);
  RecordSquare(*M);
  EXPECT_EQ(P.Width(), 15);
  EXPECT_EQ(PictureMetafile(&P), M);
}

/// Counts the changes it is told of.
class TCountingNotifier : public TInterfacedObject, public IChangeNotifier {
  QW_INTERFACES(TInterfacedObject, IChangeNotifier)
public:
  void Changed() override { ++Count; }
  int Count = 0;
};

TEST(ChangeAdapters, FontsAndPicturesTellTheirAdapterOfEachChange) {
  ComPtr<TCountingNotifier> FontN(new TCountingNotifier), PictureN(new TCountingNotifier);
  {
    TFont F;
    TPicture P;
    SetFontAdapter(&F, FontN.Get());
    SetPictureAdapter(&P, PictureN.Get());
    EXPECT_EQ(FontAdapter(&F).Get(), static_cast<IChangeNotifier*>(FontN.Get()));
    F.SetSize(20);
    F.SetName("Serif");
    TMetafile M;
    RecordSquare(M);
    P.SetGraphic(&M);
    EXPECT_EQ(FontN->Count, 2);
    EXPECT_EQ(PictureN->Count, 1);
    TFont Other;
    Other.SetSize(30);
    EXPECT_EQ(FontN->Count, 2) << "another font's change is not told";
    SetFontAdapter(&F, nullptr);
    F.SetSize(9);
    EXPECT_EQ(FontN->Count, 2);
    SetFontAdapter(&F, FontN.Get());
  }
  // The font and the picture let go of their adapters as they go.
  EXPECT_EQ(FontN->AddRef(), 2);
  FontN->Release();
  EXPECT_EQ(PictureN->AddRef(), 2);
  PictureN->Release();
}

}  // namespace
}  // namespace qw::test

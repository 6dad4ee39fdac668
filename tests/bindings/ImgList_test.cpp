// The image list unit for scripts: what it registers, the drawing adapter that chooses by the
// number of arguments, dsNormal left to the earlier unit, and images copied between lists.
#include <gtest/gtest.h>

#include "ControlFixture.h"
#include "ui/ExtCtrls.h"
#include "platform/Gdi.h"
#include "ui/ImgList.h"

namespace qw {

namespace {

using namespace bind;

class ImgListScripts : public test::ControlScriptTest {
protected:
  void SetUp() override {
    ControlScriptTest::SetUp();
    RegisterUnit(Types_2007());
    RegisterUnit(Graphics_2007());
    RegisterUnit(ImgList_2007());
    RegisterUnit(ExtCtrls_2007());
    Images = Add<TImageList>("Images");
    TBitmap Red;
    Red.SetSize(16, 16);
    Red.Canvas()->Brush()->SetColor(clRed);
    Red.Canvas()->FillRect(TRect(0, 0, 16, 16));
    Images->Add(&Red, nullptr);
    Box = Add<TImage>("Box");
    Box->SetBounds(0, 0, 40, 40);
    Box->Canvas()->Brush()->SetColor(clWhite);
    Box->Canvas()->FillRect(TRect(0, 0, 40, 40));
  }
  COLORREF PixelAt(Integer X, Integer Y) { return GetPixel(Box->Canvas()->Handle(), X, Y); }
  TImageList* Images = nullptr;
  TImage* Box = nullptr;
};

}  // namespace

TEST(ImgListCounts, RegisterWhatTheUnitDeclares) {
  const TTotals T = CountEntries(ImgList_2007());
  EXPECT_EQ(T[size_t(TKind::Member)], 37u);
  EXPECT_EQ(T[size_t(TKind::Class)], 2u);
  EXPECT_EQ(T[size_t(TKind::Constant)], 15u);
  EXPECT_EQ(T[size_t(TKind::Property)], 12u);
  for (TKind K : {TKind::Routine, TKind::RecordType, TKind::Event, TKind::Variable, TKind::Interface})
    EXPECT_EQ(T[size_t(K)], 0u);
}

TEST_F(ImgListScripts, DoDrawChoosesByArgumentCount) {
  // Four or seven arguments draw nothing; five draw the image enabled.
  EXPECT_EQ(Run("begin TImageList(Obj('Images')).DoDraw(0, TImage(Obj('Box')).Canvas, 2, 2); "
                "TImageList(Obj('Images')).DoDraw(0, TImage(Obj('Box')).Canvas, 2, 2, 0, True, 9); Result := 'ok' end"),
            "ok");
  EXPECT_EQ(PixelAt(5, 5), COLORREF(clWhite));
  EXPECT_EQ(Run("begin TImageList(Obj('Images')).DoDraw(0, TImage(Obj('Box')).Canvas, 2, 2, 0); Result := 'ok' end"),
            "ok");
  EXPECT_EQ(PixelAt(5, 5), COLORREF(clRed));
  EXPECT_EQ(PixelAt(1, 1), COLORREF(clWhite));
  // Draw takes every argument: Enabled has no default.
  EXPECT_EQ(Run("begin TImageList(Obj('Images')).Draw(TImage(Obj('Box')).Canvas, 20, 20, 0); end").substr(0, 1), "!");
}

TEST_F(ImgListScripts, ListsDrivenByScripts) {
  const test::TScriptCase Cases[] = {
      {"IntToStr(dsNormal) + IntToStr(dsTransparent) + IntToStr(dsSelected) + IntToStr(lrMonoChrome)", "0315"},
      {"var L; begin L := TImageList.CreateSize(16, 16); Result := IntToStr(L.Count); "
       "Result := Result + ',' + IntToStr(L.AddImage(TImageList(Obj('Images')), 0)) + ',' + IntToStr(L.Count) + ',' "
       "+ IntToStr(L.Width) + ',' + BoolToStr(L.HandleAllocated, True) + ',' + IntToStr(L.GetHotSpot.X); L.Free end",
       "0,0,1,16,False,0"},
      {"var L; begin L := TImageList.CreateSize(8, 8); L.AddImage(TImageList(Obj('Images')), 0) end", nullptr},
      // No bitmap to fill, or no such image: nothing is copied.
      {"BoolToStr(TImageList(Obj('Images')).GetBitmap(0, nil), True)", "False"},
  };
  for (const auto& C : Cases) {
    const std::string Got = Answer(C.Script);
    if (C.Result) EXPECT_EQ(Got, C.Result) << C.Script;
    else EXPECT_EQ(Got, "!Invalid image size") << C.Script;
  }
}

}  // namespace qw

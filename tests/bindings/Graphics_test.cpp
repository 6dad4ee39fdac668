// The graphics unit for scripts: what it registers, colours at their widths, drawing on a
// bitmap's canvas through records and point lists, records that cross by value, the font
// data's short name, change adapters and a picture's metafile.
#include <gtest/gtest.h>

#include "ControlFixture.h"
#include "ui/GraphicsParts.h"

namespace qw {

namespace {

using namespace bind;

class GraphicsScripts : public test::BindingTest {
protected:
  void SetUp() override {
    BindingTest::SetUp();
    RegisterUnit(Types_2007());
    RegisterUnit(Graphics_2007());
  }
};

}  // namespace

TEST(GraphicsCounts, RegisterWhatTheUnitDeclares) {
  const TTotals T = CountEntries(Graphics_2007());
  EXPECT_EQ(T[size_t(TKind::RecordType)], 7u);
  EXPECT_EQ(T[size_t(TKind::Routine)], 19u);
  EXPECT_EQ(T[size_t(TKind::Class)], 20u);
  EXPECT_EQ(T[size_t(TKind::Interface)], 1u);
  // The classes' methods and constructors and the change notifier's Changed.
  EXPECT_EQ(T[size_t(TKind::Member)], 95u + 1u);
  // 45 properties of the classes, 26 fields of the seven records.
  EXPECT_EQ(T[size_t(TKind::Property)], 45u + 26u);
  EXPECT_EQ(T[size_t(TKind::Constant)], 300u);
  EXPECT_EQ(T[size_t(TKind::Variable)], 3u);
  EXPECT_EQ(T[size_t(TKind::Event)], 0u);
}

TEST_F(GraphicsScripts, ColoursAndConstantsReadAtTheirWidths) {
  const test::TScriptCase Cases[] = {
      {"clScrollBar", "-16777216"},
      {"clSystemColor", "4278190080"},
      {"IntToHex(clHotLight, 8)", "FF00001A"},
      {"IntToHex(clWebDarkGoldenRod, 6)", "0B86B8"},
      {"VarType(clWebRed)", "17"},  // a Byte
      {"VarType(cmBlackness)", "17"},
      {"IntToStr(cmSrcCopy) + ',' + IntToStr(tfWordBreak) + ',' + IntToStr(pfCustom) + ',' + IntToStr(WebColorsCount)",
       "13369376,17,8,140"},
      {"ColorToString(clRed) + ',' + IntToStr(ColorToRGB(clWebNavy))", "clRed,8388608"},
      {"BytesPerScanline(10, 24, 32)", "32"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Eval(C.Script), C.Result) << C.Script;
}

TEST_F(GraphicsScripts, CanvasDrawsThroughRecordsAndPointLists) {
  const test::TScriptCase Cases[] = {
      // Pixels take X first as declared.
      {"var B; begin B := TBitmap.Create; B.SetSize(40, 40); B.Canvas.Pixels[10, 20] := clRed; "
       "Result := IntToStr(B.Canvas.Pixels[10, 20]) + ',' + IntToStr(B.Canvas.Pixels[20, 10]); B.Free end",
       "255,16777215"},
      {"var B, R; begin B := TBitmap.Create; B.SetSize(40, 40); B.Canvas.Brush.Color := clBlue; R := TRect; "
       "R.Left := 5; R.Top := 5; R.Right := 15; R.Bottom := 15; B.Canvas.FillRect(R); B.Canvas.FillRect(nil); "
       "Result := IntToStr(B.Canvas.Pixels[10, 10]); B.Free end",
       "16711680"},
      {"var B, P1, P2, P3; begin B := TBitmap.Create; B.SetSize(40, 40); B.Canvas.Brush.Color := clLime; "
       "B.Canvas.Pen.Color := clLime; P1 := TPoint; P1.X := 2; P1.Y := 2; P2 := TPoint; P2.X := 30; P2.Y := 2; "
       "P3 := TPoint; P3.X := 2; P3.Y := 30; B.Canvas.Polygon([P1, P2, P3]); "
       "Result := IntToStr(B.Canvas.Pixels[6, 6]) + ',' + IntToStr(B.Canvas.Pixels[35, 35]); B.Free end",
       "65280,16777215"},
      // A copy of the pen's place and of the clipping rectangle changes nothing.
      {"var B, P; begin B := TBitmap.Create; B.SetSize(40, 40); B.Canvas.MoveTo(7, 9); P := B.Canvas.PenPos; "
       "P.X := 30; Result := IntToStr(B.Canvas.PenPos.X); B.Canvas.PenPos := P; B.Canvas.PenPos := 5; "
       "Result := Result + ',' + IntToStr(B.Canvas.PenPos.X) + ',' + IntToStr(B.Canvas.ClipRect.Right); B.Free end",
       "7,30,40"},
      {"var B, S; begin B := TBitmap.Create; S := B.Canvas.TextExtent('Wide text'); "
       "Result := BoolToStr((S.cx > 20) and (S.cy > 5), True); B.Free end",
       "True"},
      // A font in place of a rectangle is no record.
      {"var B, F; begin B := TBitmap.Create; F := TFont.Create; B.Canvas.FillRect(F) end", "!Interface not supported"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

// Outlines across the whole integer range draw what a 10x10 bitmap shows of them: the black
// pixels counted, the pixel at (5, 3) and the one at (5, 5) (red where a shape is filled).
TEST_F(GraphicsScripts, OutlinesFarLargerThanTheBitmapDrawAtOnce) {
  const test::TScriptCase Cases[] = {
      {"B.Canvas.MoveTo(-2147483648, 0); B.Canvas.LineTo(2147483647, 5)", "10 0 16777215"},
      {"P1.X := -2147483648; P1.Y := 0; P2.X := 2147483647; P2.Y := 5; P3.X := -2147483648; P3.Y := 9;"
       " B.Canvas.Polyline([P1, P2, P3])",
       "20 0 16777215"},
      {"B.Canvas.Rectangle(-1000000000, -1000000000, 1000000000, 5)", "10 255 16777215"},
      {"P1.X := -2147483648; P1.Y := 0; P2.X := 2147483647; P2.Y := 5; P3.X := 0; P3.Y := 2147483647;"
       " B.Canvas.Polygon([P1, P2, P3])",
       "10 0 255"},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(Run(std::string("var B, P1, P2, P3, X, Y, N; begin B := TBitmap.Create; B.SetSize(10, 10);"
                              " B.Canvas.Brush.Color := clRed; P1 := TPoint; P2 := TPoint; P3 := TPoint; ") +
                  C.Script +
                  "; N := 0; for Y := 0 to 9 do for X := 0 to 9 do if B.Canvas.Pixels[X, Y] = clBlack then"
                  " N := N + 1; Result := IntToStr(N) + ' ' + IntToStr(B.Canvas.Pixels[5, 3]) + ' ' +"
                  " IntToStr(B.Canvas.Pixels[5, 5]); B.Free end"),
              C.Result)
        << C.Script;
}

TEST_F(GraphicsScripts, RecordsStartEmptyAndKeepTheirOwnCopies) {
  const test::TScriptCase Cases[] = {
      {"var D; begin D := TFontData; Result := IntToStr(D.Height + D.Orientation + D.Pitch + D.Charset) + '[' + "
       "D.Name + ']' end",
       "0[]"},
      {"var D; begin D := TFontData; D.Name := StringOfChar('x', 40); Result := IntToStr(Length(D.Name)) end", "31"},
      {"var D; begin D := DefFontData; D.Height := 99; Result := BoolToStr(DefFontData.Height <> 99, True) end",
       "True"},
      {"var A, B; begin A := TBrushData; B := TBrushData; A.Color := clRed; "
       "Result := IntToStr(B.Color) + BoolToStr(B.Bitmap = nil, True) end",
       "0True"},
      // A value that is no change notifier attaches none.
      {"var F; begin F := TFont.Create; F.FontAdapter := F; Result := BoolToStr(F.FontAdapter = nil, True); "
       "F.Free end",
       "True"},
      // A picture asked for its metafile gives up the bitmap it held.
      {"var P; begin P := TPicture.Create; P.Bitmap.SetSize(5, 5); Result := P.Metafile.ClassName + ' ' + "
       "IntToStr(P.Width); P.Free end",
       "TMetafile 0"},
      // A recall puts the font back as it was when the recall goes.
      {"var F, R; begin F := TFont.Create; F.Size := 10; R := TFontRecall.Create(F); F.Size := 30; R.Free; "
       "Result := IntToStr(F.Size); F.Free end",
       "10"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

}  // namespace qw

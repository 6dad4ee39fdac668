// Printing: pages laid out from the settings (paper, orientation, margins, header and page
// numbers, line numbers, wrapping, the selection only), drawn on a page-sized surface with the
// scheme's colours, and written as PDF.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "EditorTestKit.h"
#include "components/editor/EditSource.h"
#include "components/editor/Print.h"
#include "platform/Gdi.h"
#include "support/TestSupport.h"

namespace qw {
namespace {

// The tests lay out one coloured Pascal text of 200 statements with print jobs that differ in
// their settings. Each job takes the source and a settings object, and is then asked for its page
// count, for a page drawn as a bitmap, or for a PDF file. The checks compare page counts with
// those of the unchanged settings, count pixels of given colours in parts of the page, and search
// the bytes of the PDF.
class Printing : public ::testing::Test {
protected:
  void SetUp() override {
    Parser = test::ShippedParser("QuillPascal");
    Source = std::make_unique<TEasyEditSource>(nullptr);
    Source->SetParser(Parser.get());
    AnsiString Text;
    // Each line holds keywords and a comment, so the first line of a page is enough to look for
    // both colours.
    for (int I = 0; I < 200; ++I) Text += "begin Count := Count + " + std::to_string(I) + "; end; // step\n";
    Source->SetText(Text);
    Settings.Header = "Counting.pas";
  }
  // The source points to the parser, so it goes first.
  void TearDown() override {
    Source.reset();
    Parser.reset();
  }
  std::unique_ptr<TEasySyntaxParser> Parser;
  std::unique_ptr<TEasyEditSource> Source;
  TEasyPrintSettings Settings;
};

TEST_F(Printing, PagesFollowPaperFontWrappingAndScope) {
  TEasyPrintJob A4(Source.get(), Settings);
  // The size is in points, 72 to the inch: 210 mm / 25.4 * 72 is about 595, and 297 mm gives 842.
  EXPECT_EQ(A4.PageSize(), TSize(595, 842));
  Integer Pages = A4.PageCount();
  EXPECT_GT(Pages, 1);
  struct TCase {
    const char* Name;
    std::function<void(TEasyPrintSettings&)> Change;
    std::function<bool(Integer)> Expect;  // on the page count
  } Cases[] = {
      {"landscape holds fewer lines", [](auto& S) { S.Orientation = orLandscape; },
       [&](Integer N) { return N > Pages; }},
      {"a smaller font holds more", [](auto& S) { S.FontSize = 6; }, [&](Integer N) { return N < Pages; }},
      {"A3 holds more", [](auto& S) { S.Paper = epA3; }, [&](Integer N) { return N < Pages; }},
      {"wrapped long lines take more",
       [](auto& S) {
         S.FontSize = 30;
         S.Options.Include(peWrapLines);
       },
       [&](Integer N) { return N > Pages * 2; }},
      {"no header or page numbers: room for more", [](auto& S) { S.Options = {}; },
       [&](Integer N) { return N <= Pages; }},
  };
  for (const TCase& C : Cases) {
    // Each case changes a fresh copy, so its count differs from Pages by that change alone.
    // Without header and page numbers an equal count passes too, as the room gained may not save a
    // whole page.
    TEasyPrintSettings S = Settings;
    C.Change(S);
    EXPECT_TRUE(C.Expect(TEasyPrintJob(Source.get(), S).PageCount())) << C.Name;
  }
  Source->SetSelection({0, 5}, {3, 6});
  TEasyPrintSettings Sel = Settings;
  Sel.Scope = pscSelection;
  EXPECT_EQ(TEasyPrintJob(Source.get(), Sel).PageCount(), 1);
  // This source has no parser, so the layout must also work without one.
  TEasyEditSource Empty(nullptr);
  EXPECT_EQ(TEasyPrintJob(&Empty, Settings).PageCount(), 1) << "an empty text still prints a page";
}

TEST_F(Printing, APageShowsItsHeaderTextAndColours) {
  // The bitmap outlives the job that drew it and stays selected in the returned DC; the caller
  // frees both.
  auto Render = [&](const TEasyPrintSettings& S) {
    TEasyPrintJob Job(Source.get(), S);
    HBITMAP Bm = Job.RenderPage(0, 96);
    HDC DC = CreateCompatibleDC(0);
    SelectObject(DC, Bm);
    return std::pair{DC, Bm};
  };
  // The right and bottom edges are not counted, and each pixel that fits Pred adds 1.
  auto Count = [](HDC DC, TRect R, auto Pred) {
    Integer N = 0;
    for (Integer Y = R.Top; Y < R.Bottom; ++Y)
      for (Integer X = R.Left; X < R.Right; ++X) N += Pred(GetPixel(DC, X, Y));
    return N;
  };
  TEasyPrintSettings S = Settings;
  S.Options.Include(peInColour);
  auto [DC, Bm] = Render(S);
  // At 96 dpi the A4 page is 794 x 1123; the margins are 20 mm (76 px) left and 15 mm (57 px) top.
  auto Dark = [](COLORREF C) { return GetRValue(C) + GetGValue(C) + GetBValue(C) < 300; };
  EXPECT_GT(Count(DC, {76, 57, 400, 75}, Dark), 20) << "the header";
  EXPECT_EQ(GetPixel(DC, 20, 20), RGB(255, 255, 255)) << "the margin stays white";
  // The colours must match exactly, so blended pixels at the edges of letters do not count.
  EXPECT_GT(Count(DC, {76, 100, 300, 115}, [](COLORREF C) { return C == RGB(0, 0, 128); }), 5)
      << "keywords in their colour";
  EXPECT_GT(Count(DC, {300, 100, 700, 115}, [](COLORREF C) { return C == RGB(0, 128, 0); }), 5)
      << "the comment in its colour";
  // The DC goes first, because GDI does not delete a bitmap still selected into one.
  DeleteDC(DC);
  DeleteObject(Bm);
  S.Options.Exclude(peInColour);
  auto [DC2, Bm2] = Render(S);
  EXPECT_EQ(Count(DC2, {76, 100, 700, 115}, [](COLORREF C) { return C == RGB(0, 0, 128) || C == RGB(0, 128, 0); }), 0)
      << "without colour everything is black";
  DeleteDC(DC2);
  DeleteObject(Bm2);
}

TEST_F(Printing, PdfHasEveryPage) {
  test::TTempFolder Dir;
  Settings.Options.Include(peLineNumbers);
  TEasyPrintJob Job(Source.get(), Settings);
  ASSERT_TRUE(Job.SaveToPDF(Dir.Path("out.pdf")));
  std::ifstream F(Dir.Path("out.pdf"), std::ios::binary);
  std::stringstream Data;
  Data << F.rdbuf();
  std::string S = Data.str();
  ASSERT_EQ(S.substr(0, 5), "%PDF-");
  // The last character class keeps out "/Type /Pages", the node of the page tree, so that only
  // single pages are counted.
  std::regex Page("/Type\\s*/Page[^s]");
  EXPECT_EQ(Integer(std::distance(std::sregex_iterator(S.begin(), S.end(), Page), std::sregex_iterator())),
            Job.PageCount());
  // A folder that does not exist is answered with false.
  EXPECT_FALSE(Job.SaveToPDF(Dir.Path("no/such/folder/out.pdf")));
}

}  // namespace
}  // namespace qw

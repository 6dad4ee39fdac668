// A form with the common controls, painted and saved as a picture for the documentation; a few
// sampled pixels check that each control painted its parts where they belong.
#include <array>
#include <memory>

#include "support/FormTestKit.h"
#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "platform/Gdi.h"
#include "ui/ImgList.h"
#include "platform/Screenshot.h"

namespace qw::test {
namespace {

class Gallery : public FormTest {};

/// A small coloured square image for the image list.
std::unique_ptr<TBitmap> Square(TColor C) {
  auto B = std::make_unique<TBitmap>();
  B->SetSize(16, 16);
  // Fuchsia fills the whole bitmap first and is the colour later passed to AddMasked as the
  // transparent one. The rectangle from 2 to 14 leaves a margin of it on all sides.
  B->Canvas()->Brush()->SetColor(clFuchsia);
  B->Canvas()->FillRect({0, 0, 16, 16});
  B->Canvas()->Brush()->SetColor(C);
  B->Canvas()->Pen()->SetColor(clBlack);
  B->Canvas()->Rectangle(2, 2, 14, 14);
  return B;
}

TEST_F(Gallery, TheCommonControlsPaintTheirParts) {
  std::unique_ptr<TForm> F(new TForm(Application, 0));
  F->SetCaption("Common controls");
  F->SetBounds(40, 40, 600, 430);
  auto* Images = new TImageList(F.get());
  // The order fixes the image indexes: 0 red, 1 green, 2 blue, 3 yellow. The tool button check
  // near the end relies on 0 being red.
  for (TColor C : {clRed, clGreen, clBlue, clYellow}) {
    auto B = Square(C);
    Images->AddMasked(B.get(), clFuchsia);
  }
  // A control on Parent at Left, Top, Width, Height.
  auto Make = [&](auto* C, TWinControl* Parent, std::array<Integer, 4> B) {
    C->SetParent(Parent);
    C->SetBounds(B[0], B[1], B[2], B[3]);
    return C;
  };

  auto* Bar = new TToolBar(F.get());
  Bar->SetParent(F.get());
  Bar->SetImages(Images);
  Bar->SetFlat(true);
  // Counts down because a newly added button is expected in front of the earlier ones: the last
  // one added carries image 0 and is looked up as Buttons(0) below.
  for (Integer I = 3; I >= 0; --I) {
    auto* B = new TToolButton(F.get());
    B->SetImageIndex(I);
    B->SetParent(Bar);
  }
  auto* Header = new THeaderControl(F.get());
  Header->SetParent(F.get());
  Header->SetTop(40);
  for (const char* S : {"Name", "Size", "Modified"}) {
    THeaderSection* H = Header->Sections()->Add();
    H->SetText(S);
    H->SetWidth(100);
  }
  auto* Status = new TStatusBar(F.get());
  Status->SetParent(F.get());
  for (const char* S : {"Ready", "Line 1", "Insert"}) {
    TStatusPanel* P = Status->Panels()->Add();
    P->SetText(S);
    P->SetWidth(120);
  }

  auto* Pages = Make(new TPageControl(F.get()), F.get(), {8, 70, 330, 300});
  Pages->SetImages(Images);
  auto* Tree = new TTabSheet(F.get());
  Tree->SetCaption("Tree");
  Tree->SetPageControl(Pages);
  auto* List = new TTabSheet(F.get());
  List->SetCaption("List");
  List->SetPageControl(Pages);
  auto* TV = Make(new TTreeView(F.get()), Tree, {0, 0, 150, 200});
  TV->SetAlign(alClient);
  TV->SetImages(Images);
  // Keeps the selection painted while the tree has no focus; the sampled selection colour depends
  // on it.
  TV->SetHideSelection(false);
  TTreeNode* Root = TV->Items()->Add(nullptr, "Project");
  TTreeNode* Src = TV->Items()->AddChild(Root, "Sources");
  TV->Items()->AddChild(Src, "main.pas")->SetImageIndex(1);
  TV->Items()->AddChild(Src, "unit1.pas")->SetImageIndex(2);
  TV->Items()->AddChild(Root, "Forms")->SetImageIndex(3);
  TV->FullExpand();
  TV->SetSelected(Src);
  auto* LV = Make(new TListView(F.get()), List, {0, 0, 150, 200});
  LV->SetAlign(alClient);
  LV->SetViewStyle(vsReport);
  for (const char* C : {"File", "Size"}) LV->Columns()->Add()->SetCaption(C);

  auto* Track = Make(new TTrackBar(F.get()), F.get(), {350, 70, 230, 45});
  Track->SetPosition(7);
  auto* Progress = Make(new TProgressBar(F.get()), F.get(), {350, 125, 230, 18});
  Progress->SetPosition(50);
  Progress->SetSmooth(true);
  auto* Edit = Make(new TEdit(F.get()), F.get(), {350, 155, 80, 21});
  auto* Spin = Make(new TUpDown(F.get()), F.get(), {0, 0, 17, 21});
  Spin->SetPosition(42);
  // Associating the spin control writes its position into the edit, which is why the edit is
  // expected to read "42" although its text is never set here.
  Spin->SetAssociate(Edit);
  auto* Rich = Make(new TRichEdit(F.get()), F.get(), {350, 185, 230, 80});
  Rich->SetText("Plain and bold red text");
  // Start 10 and length 8 select "bold red" in the text. The attributes apply to the selection, so
  // it is collapsed only after they are set.
  Rich->SetSelStart(10);
  Rich->SetSelLength(8);
  Rich->SelAttributes()->SetStyle({fsBold});
  Rich->SelAttributes()->SetColor(clRed);
  Rich->SetSelLength(0);
  auto* Speed = Make(new TSpeedButton(F.get()), F.get(), {350, 275, 60, 25});
  Speed->SetCaption("Bold");
  Speed->SetGroupIndex(1);
  Speed->SetAllowAllUp(true);
  Speed->SetDown(true);
  auto* OK = Make(new TBitBtn(F.get()), F.get(), {420, 310, 75, 25});
  OK->SetKind(bkOK);
  auto* Cancel = Make(new TBitBtn(F.get()), F.get(), {505, 310, 75, 25});
  Cancel->SetKind(bkCancel);

  F->Show();
  Pump();
  std::string Png = std::string(QW_DOCS_IMAGES) + "/common-controls.png";
  // Each run writes the documentation picture again. The calls up to the capture are asserted,
  // because the samples below make no sense without a picture.
  ASSERT_TRUE(SaveWindowToPNG(F->Handle(), Png));
  HBITMAP Shot = CaptureWindow(F->Handle());
  ASSERT_NE(Shot, HBITMAP(0));
  HDC DC = CreateCompatibleDC(0);
  HGDIOBJ Old = SelectObject(DC, Shot);
  TRect W;
  GetWindowRect(F->Handle(), &W);
  // The capture covers the whole window with its frame, so a point in a control goes to screen
  // coordinates first and then has the window's top left corner taken off.
  auto Pixel = [&](TControl* C, TPoint P) {
    TPoint S = C->ClientToScreen(P);
    return GetPixel(DC, S.X - W.Left, S.Y - W.Top);
  };
  auto Sys = [](TColor C) { return COLORREF(ColorToRGB(C)); };
  const Integer PW = Progress->Width();
  // At a width of 230 the samples fall at 57 and 172, well to either side of the middle, where
  // position 50 ends the filled part.
  EXPECT_EQ(Pixel(Progress, {PW / 4, 8}), Sys(clHighlight)) << "the filled half of the progress bar";
  EXPECT_EQ(Pixel(Progress, {PW * 3 / 4, 8}), Sys(clBtnFace)) << "the empty half";
  {
    // The track bar's thumb stands at 7 of 10.
    Integer X = 8 + 5 + (230 - 2 * 8 - 11) * 7 / 10;
    // X comes to 155: 8 + 5 = 13, plus 203 * 7 / 10, which is 142 in integer arithmetic. The next
    // two samples at 20 lie far to the left of the thumb.
    EXPECT_EQ(Pixel(Track, {X, 18}), Sys(clBtnFace));
    EXPECT_EQ(Pixel(Track, {20, 16}), Sys(clBtnShadow)) << "the sunken channel beside it";
    EXPECT_EQ(Pixel(Track, {20, 8}), Sys(clBtnFace)) << "above the channel";
  }
  TRect Sel = Src->DisplayRect(true);
  // Sampled in the corner of the label's rectangle to keep clear of the letters.
  EXPECT_EQ(Pixel(TV, {Sel.Right - 2, Sel.Top + 1}), Sys(clBtnFace)) << "the selection of an unfocused tree";
  EXPECT_EQ(Pixel(TV, {TV->ClientWidth() - 3, TV->ClientHeight() - 3}), Sys(clWindow));
  bool SawRed = false;
  // Searches an area instead of one point, since where the glyphs fall depends on the font, and
  // stops at the first pure red pixel.
  for (Integer X = 60; X < 140 && !SawRed; ++X)
    for (Integer Y = 2; Y < 18 && !SawRed; ++Y) SawRed = Pixel(Rich, {X, Y}) == RGB(255, 0, 0);
  EXPECT_TRUE(SawRed) << "the rich edit's red word";
  EXPECT_EQ(Pixel(Status, {60, 10}), Sys(clBtnFace));
  EXPECT_EQ(Pixel(Header, {1, 1}), Sys(clBtnHighlight)) << "the raised edge of a header section";
  EXPECT_EQ(Pixel(Bar->Buttons(0), {10, 10}), RGB(255, 0, 0)) << "the first tool button's image";
  EXPECT_EQ(Edit->Text(), "42");
  // The bitmap has to be deselected before it can be deleted, so the old object goes back into the
  // device context first.
  SelectObject(DC, Old);
  DeleteDC(DC);
  DeleteObject(Shot);
}

}  // namespace
}  // namespace qw::test

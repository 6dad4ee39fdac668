// A form with a string grid, a draw grid and a masked edit, painted and saved as a picture for the
// documentation; sampled pixels check the fixed cells, the selection, the owner-drawn cell and the
// mask's blanks.
#include <memory>

#include "platform/Gdi.h"
#include "platform/Screenshot.h"
#include "support/FormTestKit.h"
#include "ui/Grids.h"
#include "ui/Mask.h"

namespace qw::test {
namespace {

class GridGallery : public FormTest {};

TEST_F(GridGallery, GridsAndTheMaskedEditPaintTheirParts) {
  // The controls below are created with the form as owner and are freed with it, so their plain
  // pointers are never deleted here.
  std::unique_ptr<TForm> F(new TForm(Application, 0));
  F->SetCaption("Grids and masked edit");
  F->SetBounds(40, 40, 560, 330);
  auto* Strings = new TStringGrid(F.get());
  Strings->SetParent(F.get());
  Strings->SetBounds(10, 10, 330, 160);
  Strings->SetColCount(4);
  Strings->SetRowCount(20);
  Strings->SetDefaultColWidth(76);
  Strings->SetDefaultRowHeight(20);
  Strings->Rows(0)->SetCommaText("Ref,Part,Value,Count");
  const char* Parts[] = {"R1,resistor,10k,4", "C3,capacitor,100n,2", "D2,diode,1N4148,1", "L1,inductor,10u,1"};
  // Row 0 holds the headings, so part R goes to row R + 1.
  for (Integer R = 0; R < 4; ++R) Strings->Rows(R + 1)->SetCommaText(Parts[R]);
  // Columns 1 to 2 and rows 2 to 3. Cell (2, 3), sampled below, is its last cell, and (3, 4) lies
  // just outside.
  Strings->SetSelection({1, 2, 2, 3});

  auto* Draw = new TDrawGrid(F.get());
  Draw->SetParent(F.get());
  Draw->SetBounds(350, 10, 190, 160);
  Draw->SetColCount(4);
  Draw->SetRowCount(6);
  Draw->SetDefaultColWidth(40);
  Draw->SetDefaultRowHeight(22);
  Draw->OnDrawCell = [&](TObject*, Integer ACol, Integer ARow, TRect R, TGridDrawState State) {
    // Returning early leaves the fixed cells as the grid painted them.
    if (State.Contains(gdFixed)) return;
    // A colour swatch per cell.
    static const TColor Colors[] = {clRed, clGreen, clBlue, clYellow};
    // Cell (1, 1) gives (1 + 1) % 4 = 2, which is clBlue, the colour checked below.
    Draw->Canvas()->Brush()->SetColor(Colors[(ACol + ARow) % 4]);
    // The inset of 4 leaves a 32 x 14 swatch in a 40 x 22 cell, so the sample 10 pixels in from
    // the corner falls inside it.
    Draw->Canvas()->FillRect({R.Left + 4, R.Top + 4, R.Right - 4, R.Bottom - 4});
  };

  auto* Date = new TMaskEdit(F.get());
  Date->SetParent(F.get());
  Date->SetBounds(10, 190, 150, 24);
  Date->SetEditMask("!99/99/0000;1;_");
  Date->SetText("12/3");
  auto* Phone = new TMaskEdit(F.get());
  Phone->SetParent(F.get());
  Phone->SetBounds(180, 190, 150, 24);
  // The backslashes make the parentheses literal characters of the mask.
  Phone->SetEditMask("!\\(999\\) 000-0000;1;_");
  Phone->SetText("(555) 123-4567");

  F->Show();
  // The form paints while messages are handled, so this must come before the capture.
  Pump();
  std::string Png = std::string(QW_DOCS_IMAGES) + "/grids.png";
  ASSERT_TRUE(SaveWindowToPNG(F->Handle(), Png));
  HBITMAP Shot = CaptureWindow(F->Handle());
  ASSERT_NE(Shot, HBITMAP(0));
  HDC DC = CreateCompatibleDC(0);
  HGDIOBJ Old = SelectObject(DC, Shot);
  TRect W;
  GetWindowRect(F->Handle(), &W);
  auto Pixel = [&](TControl* C, TPoint P) {
    // The capture starts at the window's outer corner, caption and border included, so a client
    // point goes to screen coordinates first and then has that corner subtracted.
    TPoint S = C->ClientToScreen(P);
    return GetPixel(DC, S.X - W.Left, S.Y - W.Top);
  };
  auto Sys = [](TColor C) { return COLORREF(ColorToRGB(C)); };
  const TRect Fixed = Strings->CellRect(0, 2), Selected = Strings->CellRect(2, 3), Plain = Strings->CellRect(3, 4);
  EXPECT_EQ(Pixel(Strings, {Fixed.Left + 30, Fixed.Top + 10}), Sys(clBtnFace)) << "a fixed cell";
  // The sample is taken near the right edge to keep clear of the cell's text, whose pixels would
  // not have the background colour.
  EXPECT_EQ(Pixel(Strings, {Selected.Right - 3, Selected.Top + 10}), Sys(clHighlight)) << "a selected cell";
  EXPECT_EQ(Pixel(Strings, {Plain.Right - 3, Plain.Top + 10}), Sys(clWindow)) << "a plain cell";
  // Right is exclusive, so this column is already the grid line.
  EXPECT_EQ(Pixel(Strings, {Plain.Right, Plain.Top + 10}), Sys(clSilver)) << "the line right of a cell";
  const TRect Swatch = Draw->CellRect(1, 1);
  EXPECT_EQ(Pixel(Draw, {Swatch.Left + 10, Swatch.Top + 10}), RGB(0, 0, 255)) << "the owner-drawn swatch";
  EXPECT_EQ(Date->EditText(), "12/3_/____");
  // The bitmap must leave the DC before either of them is deleted.
  SelectObject(DC, Old);
  DeleteDC(DC);
  DeleteObject(Shot);
}

}  // namespace
}  // namespace qw::test

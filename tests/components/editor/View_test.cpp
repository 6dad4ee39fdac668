// The editor view as people see and use it: a Pascal script painted with its styles, gutter marks
// (images and drawn marks), a selection and a folded block, saved as docs/images/editor-view.png
// and checked by sampled pixels; the mouse (clicks, double and triple clicks, dragging, Alt for
// columns, the gutter, dragging text, the wheel); and geometry that follows the text.
#include <gtest/gtest.h>

#include <filesystem>

#include "EditorTestKit.h"
#include "components/editor/Folding.h"
#include "platform/Gdi.h"
#include "platform/Input.h"
#include "platform/Screenshot.h"
#include "support/TestSupport.h"
#include "ui/Graphics.h"

namespace qw {
namespace {

const char* const cScript =
    "{ Counts the objects of the current board }\n"    // 0
    "procedure CountObjects;\n"                        // 1
    "var\n"                                            // 2
    "  Board : IPCB_Board;\n"                          // 3
    "  Count : Integer;\n"                             // 4
    "begin\n"                                          // 5
    "  Board := PCBServer.GetCurrentPCBBoard;\n"       // 6
    "  if Board = nil then Exit;\n"                    // 7
    "  Count := 0;\n"                                  // 8
    "  while Count < 10 do\n"                          // 9
    "  begin\n"                                        // 10
    "    Count := Count + 1;\n"                        // 11
    "  end;\n"                                         // 12
    "  ShowMessage('Objects: ' + IntToStr(Count));\n"  // 13
    "end;\n"                                           // 14
    "\n"                                               // 15
    "procedure Helper;\n"                              // 16
    "begin\n"                                          // 17
    "  // folded away\n"                               // 18
    "  Inc(X);\n"                                      // 19
    "end;";                                            // 20

class EditorView : public test::EditorFormTest {
protected:
  void SetUp() override {
    MakeEditor(30, 30, 560, 420);
    Form->SetCaption("Script - CountObjects.pas");
    Parser = test::ShippedParser("QuillPascal");
    Edit->SetParser(Parser.get());
    S->SetText(cScript);
  }
  void TearDown() override {
    Form.reset();
    Parser.reset();
    EditorFormTest::TearDown();
  }
  /// The colour of a client point of the editor in a capture of the form.
  COLORREF Pixel(TPoint Client) {
    TPoint Sc = Edit->ClientToScreen(Client);
    TRect W;
    GetWindowRect(Form->Handle(), &W);
    return GetPixel(ShotDC, Sc.X - W.Left, Sc.Y - W.Top);
  }
  /// Whether some pixel of a client rectangle has the colour.
  bool Shows(const TRect& R, COLORREF C) {
    for (Integer Y = R.Top; Y < R.Bottom; ++Y)
      for (Integer X = R.Left; X < R.Right; ++X)
        if (Pixel({X, Y}) == C) return true;
    return false;
  }
  void Capture() {
    Pump();
    UpdateWindow(Form->Handle());
    if (ShotDC) DeleteDC(ShotDC);
    Shot = CaptureWindow(Form->Handle());
    ShotDC = CreateCompatibleDC(0);
    SelectObject(ShotDC, Shot);
  }
  void ReleaseShot() {
    if (ShotDC) DeleteDC(ShotDC);
    if (Shot) DeleteObject(Shot);
    ShotDC = 0;
    Shot = 0;
  }
  std::unique_ptr<TEasySyntaxParser> Parser;
  HBITMAP Shot = 0;
  HDC ShotDC = 0;
};

TEST_F(EditorView, APascalScriptWithMarksSelectionAndAFold) {
  test::TTempFolder Dir;
  // One mark's bitmap exists, the others are missing: those get a drawn mark, and the view is
  // made all the same.
  TBitmap Red;
  Red.SetSize(12, 12);
  Red.Canvas()->Brush()->SetColor(clFuchsia);
  Red.Canvas()->FillRect({0, 0, 12, 12});
  Red.Canvas()->Brush()->SetColor(clRed);
  Red.Canvas()->Pen()->SetColor(clRed);
  Red.Canvas()->Ellipse(1, 1, 11, 11);
  Red.SaveToFile(Dir.Path("TextBreakpoint.bmp"));
  Integer Error =
      Edit->AddLineStyleWithBitmap({"Error line", clWindow, TColor(RGB(128, 0, 0))}, Dir.Path("TextError.bmp"));
  Integer Exec =
      Edit->AddLineStyleWithBitmap({"ExecutionPoint", clWindow, TColor(RGB(0, 0, 255))}, Dir.Path("TextExecution.bmp"));
  Integer Break =
      Edit->AddLineStyleWithBitmap({"BreakPoint", clWindow, TColor(RGB(255, 0, 0))}, Dir.Path("TextBreakpoint.bmp"));
  ASSERT_EQ(Edit->FindLineStyle("breakpoint"), Break);
  EXPECT_EQ(Edit->LineStyle(Error).ImageIndex, -1) << "a missing bitmap leaves a drawn mark";
  EXPECT_GE(Edit->LineStyle(Break).ImageIndex, 0);
  Edit->SetShowLineNumbers(true);
  Edit->SetLineNumbersOnGutter(true);
  Edit->SetAllLineNumbers(true);
  S->AddLineStyle(7, Break);
  S->AddLineStyle(8, Exec);
  S->AddLineStyle(13, Error);
  S->SetBookmark(1, {0, 6});
  S->RebuildOutlines();
  S->SetOutlineCollapsed(17, true);
  Form->Show();
  Edit->SetFocus();
  S->SetSelection({4, 11}, {19, 11});  // "Count := Count + 1;" less its last character
  Capture();
  std::filesystem::create_directories(QW_DOCS_IMAGES);
  ASSERT_TRUE(SaveWindowToPNG(Form->Handle(), std::string(QW_DOCS_IMAGES) + "/editor-view.png"));

  Integer H = Edit->LineHeight();
  auto GutterMark = [&](Integer Line) { return TPoint{9, Edit->TextToClient({0, Line}).Y + H / 2}; };
  EXPECT_EQ(Pixel(GutterMark(13)), RGB(128, 0, 0)) << "the error line's drawn mark";
  EXPECT_EQ(Pixel(GutterMark(7)), RGB(255, 0, 0)) << "the breakpoint's image";
  TRect Blank = Edit->CharRect({7, 8});  // the blank after "Count" on the execution line
  EXPECT_EQ(Pixel({(Blank.Left + Blank.Right) / 2, Blank.Top + 1}), RGB(0, 0, 255)) << "the execution point's line";
  TRect Sel = Edit->CharRect({9, 11});  // a blank inside the selection
  EXPECT_EQ(Pixel({(Sel.Left + Sel.Right) / 2, Sel.Top + 1}), COLORREF(ColorToRGB(Edit->Colors().SelBack)));
  TRect Begin = Edit->CharRect({0, 5}).Union(Edit->CharRect({4, 5}));
  EXPECT_TRUE(Shows(Begin, RGB(0, 0, 128))) << "the keyword's colour";
  TRect Comment = Edit->CharRect({2, 0}).Union(Edit->CharRect({8, 0}));
  EXPECT_TRUE(Shows(Comment, RGB(0, 128, 0))) << "the comment's colour";
  // The fold: the body of Helper is hidden, the line after it follows its header.
  EXPECT_FALSE(S->IsLineVisible(18));
  EXPECT_EQ(Edit->TextToClient({0, 20}).Y, Edit->TextToClient({0, 17}).Y + H);
  TPoint Header = Edit->TextToClient({0, 17});
  Integer GW = Edit->GutterWidth();
  // The outline button shows a plus: its upright stroke is black.
  EXPECT_EQ(Pixel({GW - 3 - 12 + 5, Header.Y + H / 2 - 2}), RGB(0, 0, 0));
  ReleaseShot();
}

TEST_F(EditorView, MouseSelects) {
  Form->Show();
  Pump();
  HWND W = Edit->Handle();
  auto At = [&](Integer X, Integer Y) {
    TRect R = Edit->CharRect({X, Y});
    return TPoint{R.Left + 1, R.Top + R.Height() / 2};
  };
  InjectClick(mbLeft, W, At(4, 11));
  Pump();
  EXPECT_EQ(S->Caret(), TPoint(4, 11));
  EXPECT_TRUE(Edit->Focused());
  InjectMouseDown(mbLeft, W, At(2, 7));
  InjectMouseUp(mbLeft, W, At(2, 7));
  InjectMouseDown(mbLeft, W, At(2, 7));  // a double click selects the word
  InjectMouseUp(mbLeft, W, At(2, 7));
  Pump();
  EXPECT_EQ(S->SelText(), "if");
  InjectMouseDown(mbLeft, W, At(2, 7));  // the third click: the line
  InjectMouseUp(mbLeft, W, At(2, 7));
  Pump();
  EXPECT_EQ(S->SelText(), "  if Board = nil then Exit;\n");
  ResetInput();
  InjectMouseDown(mbLeft, W, At(2, 3));
  InjectMouseMove(W, At(5, 4));
  InjectMouseUp(mbLeft, W, At(5, 4));
  Pump();
  EXPECT_EQ(S->SelText(), "Board : IPCB_Board;\n  Cou");
  InjectClick(mbLeft, W, At(2, 3));
  InjectKeyDown(VK_MENU);
  InjectKeyDown(VK_SHIFT);
  InjectClick(mbLeft, W, At(7, 4));  // Alt+Shift+click makes a column from the caret
  InjectKeyUp(VK_SHIFT);
  InjectKeyUp(VK_MENU);
  Pump();
  EXPECT_EQ(S->SelKind(), selColumn);
  EXPECT_EQ(S->SelText(), "Board\nCount");
}

TEST_F(EditorView, DraggingTextMovesItAndCtrlCopiesIt) {
  Form->Show();
  Pump();
  S->SetText("alpha beta\ngamma");
  HWND W = Edit->Handle();
  auto At = [&](Integer X, Integer Y) {
    TRect R = Edit->CharRect({X, Y});
    return TPoint{R.Left + 1, R.Top + R.Height() / 2};
  };
  S->SetSelection({0, 0}, {5, 0});  // "alpha"
  InjectMouseDown(mbLeft, W, At(2, 0));
  InjectMouseMove(W, At(3, 1));
  InjectMouseMove(W, At(5, 1));
  InjectMouseUp(mbLeft, W, At(5, 1));
  Pump();
  EXPECT_EQ(S->Text(), " beta\ngammaalpha");
  EXPECT_EQ(S->SelText(), "alpha") << "the dropped text stays selected";
  Edit->ExecuteCommand(ecUndo);
  EXPECT_EQ(S->Text(), "alpha beta\ngamma") << "a move is one step";
  S->SetSelection({6, 0}, {10, 0});  // "beta"
  InjectKeyDown(VK_CONTROL);
  InjectMouseDown(mbLeft, W, At(7, 0));
  InjectMouseMove(W, At(1, 1));
  InjectMouseMove(W, At(0, 1));
  InjectMouseUp(mbLeft, W, At(0, 1));
  InjectKeyUp(VK_CONTROL);
  Pump();
  EXPECT_EQ(S->Text(), "alpha beta\nbetagamma");
  S->SetSelection({0, 0}, {5, 0});
  InjectClick(mbLeft, W, At(2, 0));  // a click in the selection without dragging places the caret
  Pump();
  EXPECT_FALSE(S->HasSelection());
  EXPECT_EQ(S->Caret(), TPoint(2, 0));
}

TEST_F(EditorView, GutterWheelAndScrolling) {
  AnsiString Long;
  for (int I = 0; I < 300; ++I) Long += "line " + std::to_string(I) + "\n  body\n";
  S->SetText(Long);
  S->RebuildOutlines();
  Form->Show();
  Pump();
  HWND W = Edit->Handle();
  Integer H = Edit->LineHeight(), GW = Edit->GutterWidth();
  InjectClick(mbLeft, W, {GW - 3 - 12 + 5, H / 2});  // the outline button of line 0
  Pump();
  EXPECT_FALSE(S->IsLineVisible(1));
  EXPECT_EQ(Edit->LineOfRow(1), 2);
  InjectClick(mbLeft, W, {GW - 3 - 12 + 5, H / 2});
  Pump();
  EXPECT_TRUE(S->IsLineVisible(1));
  InjectClick(mbLeft, W, {4, H * 2 + H / 2});  // elsewhere in the gutter: the line
  Pump();
  EXPECT_EQ(S->SelText(), "line 1\n");
  InjectWheel(-WHEEL_DELTA, W, {100, 50});
  Pump();
  EXPECT_EQ(Edit->TopRow(), 3);
  Edit->ExecuteCommand(ecMovePageDown);
  EXPECT_GT(Edit->TopRow(), 3);
  EXPECT_TRUE(Edit->IsLineShown(S->Caret().Y)) << "the caret stays in view";
  Edit->ExecuteCommand(ecMoveDocumentEnd);
  EXPECT_EQ(Edit->LastVisibleLine(), S->LineCount() - 1);
  S->SetCaret({0, 100});
  Edit->MakeCaretVisible(true);
  EXPECT_NEAR(Edit->TopRow(), 100 - Edit->VisibleRows() / 2, 1) << "centred";
  EXPECT_EQ(Edit->ClientToText(Edit->TextToClient({3, 100})), TPoint(3, 100));
}

TEST_F(EditorView, DrawEventsAndTheMargin) {
  S->SetText("abcdefghij\nshort");
  Edit->SetMarginPos(6);
  Edit->SetParser(nullptr);
  Edit->SetOptions(Edit->Options() - TEasyEditOptions{eoHighlightCurrentLine});
  std::vector<TCustomDrawStage> Stages;
  // A piece starts at column 3 of line 0; the owner paints it on yellow.
  Edit->OnSplitDraw =
      TSplitDrawEvent([](TObject*, Integer Line, Integer Col, bool& Split) { Split = Line == 0 && Col == 3; });
  Edit->OnCustomDraw = TCustomDrawEvent(
      [&](TObject*, TCanvas*, TCustomDrawStage Stage, Integer Line, Integer Col, TColor&, TColor& Back) {
        Stages.push_back(Stage);
        if (Stage == cdsPiece && Line == 0 && Col == 3) Back = clYellow;
      });
  Form->Show();
  Capture();
  auto Middle = [&](TPoint P) {
    TRect R = Edit->CharRect(P);
    return TPoint{(R.Left + R.Right) / 2, R.Top + 1};
  };
  EXPECT_EQ(Pixel(Middle({1, 0})), RGB(255, 255, 255));
  EXPECT_EQ(Pixel({Edit->CharRect({3, 0}).Left + 1, Edit->CharRect({3, 0}).Top + 1}), RGB(255, 255, 0));
  EXPECT_EQ(Stages.front(), cdsBeforePaint);
  EXPECT_EQ(Stages.back(), cdsAfterPaint);
  Edit->OnCustomDraw = {};
  Edit->OnSplitDraw = {};
  Edit->Invalidate();
  Capture();
  COLORREF Past = Pixel({Edit->CharRect({8, 0}).Left + 1, Edit->CharRect({8, 0}).Top + 1});
  EXPECT_NE(Past, RGB(255, 255, 255)) << "text past the margin is tinted";
  EXPECT_EQ(Pixel({Edit->CharRect({3, 1}).Left + 1, Edit->CharRect({3, 1}).Top + 1}), RGB(255, 255, 255))
      << "a short line is not";
  ReleaseShot();
}

TEST_F(EditorView, ErrorMarksAreUnderlinedInRed) {
  S->SetText("begin\n  x := ;\nend");
  Edit->SetParser(nullptr);
  S->AddErrorMark({7, 1}, 1, "Expression expected");
  S->AddErrorMark({3, 2}, 2, "Past the line's end");
  Form->Show();
  Capture();
  const COLORREF Red = RGB(255, 0, 0);
  auto Bottom = [&](TPoint From, TPoint To) {  // the last three pixel rows under columns From..To
    TRect A = Edit->CharRect(From), B = Edit->CharRect(To);
    return TRect(A.Left, A.Bottom - 3, B.Left, A.Bottom);
  };
  EXPECT_TRUE(Shows(Bottom({7, 1}, {8, 1}), Red)) << "under the marked character";
  EXPECT_FALSE(Shows(Bottom({0, 1}, {7, 1}), Red)) << "nothing before it";
  EXPECT_FALSE(Shows(Bottom({8, 1}, {12, 1}), Red)) << "nor after it";
  EXPECT_TRUE(Shows(Bottom({3, 2}, {5, 2}), Red)) << "a mark past the text shows in the empty cells";
  EXPECT_FALSE(Shows(Bottom({0, 0}, {5, 0}), Red));
  S->ClearErrorMarks();
  Capture();
  EXPECT_FALSE(Shows(Bottom({7, 1}, {8, 1}), Red)) << "cleared marks are painted away";
  ReleaseShot();
}

}  // namespace
}  // namespace qw

namespace qw {
namespace {

// A line of a megabyte is measured and drawn only as far as the view shows it: painting looks at
// the bytes in view and no others, scrolled to the left or to the right, and places far beyond
// the line's end are reckoned without overflowing.
TEST_F(EditorView, ALongLineIsDrawnOnlyWhereItIsInView) {
  std::string Line(1 << 20, 'x');
  S->SetText(Line + "\nshort");
  Integer Looked = 0, FirstColumn = MaxInt;
  Edit->OnSplitDraw = TSplitDrawEvent([&](TObject*, Integer L, Integer Col, bool&) {
    if (L != 0) return;
    ++Looked;
    FirstColumn = std::min(FirstColumn, Col);
  });
  Form->Show();
  Capture();
  const Integer Columns = (Edit->ClientWidth() - Edit->TextLeft()) / Edit->CharWidth();
  EXPECT_LT(Looked, 2 * Columns) << "the bytes in view, not the line";
  Looked = 0;
  FirstColumn = MaxInt;
  Edit->SetLeftPixel(500 * Edit->CharWidth());
  Capture();
  EXPECT_LT(Looked, 2 * Columns);
  EXPECT_GE(FirstColumn, 499) << "the bytes left of the view are not looked at";
  ReleaseShot();
  Edit->OnSplitDraw = {};

  TSourceOptions Options = S->Options();
  Options.Include(soBeyondEol);
  S->SetOptions(Options);
  EXPECT_GT(Edit->TextToClient({MaxInt, 1}).X, Edit->TextToClient({1000, 1}).X) << "no wrap to a negative X";
  S->SetCaret({MaxInt, 1});
  Edit->MakeCaretVisible();
  EXPECT_EQ(Edit->LeftPixel(), Edit->MaxScrollWidth * Edit->CharWidth()) << "scrolled as far as the view goes";
}

}  // namespace
}  // namespace qw

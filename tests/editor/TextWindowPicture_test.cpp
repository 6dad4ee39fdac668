// The editor window as people see it: a Pascal script with the debugger's gutter marks, a
// matched bracket pair, a folded routine and the host's status bar, saved as
// docs/images/editor-window.png and checked by sampled pixels.
#include <filesystem>

#include "TextDocumentFixture.h"
#include "base/Paths.h"
#include "base/SpecialFolders.h"
#include "editor/TextEditorPreferences.h"
#include "components/editor/EditSource.h"
#include "platform/Screenshot.h"
#include "support/WindowShot.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Graphics.h"

namespace qw::test {
namespace {

using namespace RT_ClientServerInterface;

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
    "    Count := Count + Step;\n"                     // 11
    "  end;\n"                                         // 12
    "  ShowMessage('Objects: ' + IntToStr(Count));\n"  // 13
    "end;\n"                                           // 14
    "\n"                                               // 15
    "procedure Helper;\n"                              // 16
    "begin\n"                                          // 17
    "  Inc(Total);\n"                                  // 18
    "end;\n";                                          // 19

/// The host's frame around a document window: the window and the status bar below it, whose
/// panes show what the window sends.
class TextWindowPicture : public TextDocumentTest {
protected:
  void SetUp() override {
    TextDocumentTest::SetUp();
    Client.Results.GetGUIManager = &Gui;
    Frame = std::make_unique<TForm>(Application, 0);
    Frame->SetCaption("Script - CountObjects.pas");
    Frame->SetBounds(40, 40, 600, 440);
    Status = new TStatusBar(Frame.get());
    Status->SetParent(Frame.get());
    Site = new TPanel(Frame.get());
    Site->SetParent(Frame.get());
    Site->SetBevelOuter(bvNone);
    Site->SetAlign(alClient);
    for (Integer Width : {200, 90, 160, 50}) Status->Panels()->Add()->SetWidth(Width);
    Gui.On.StatusBar_SetState = [this](Integer Index, const WideString& Text) {
      if (Index >= 0 && Index < Status->Panels()->Count()) Status->Panels()->Items(Index)->SetText(WideToUtf8(Text));
    };
  }
  void TearDown() override {
    if (Doc) Doc->Window()->SetParentWindow(0);
    Frame.reset();
    Client.Results.GetGUIManager = nullptr;
    TextDocumentTest::TearDown();
  }
  TFakeIGUIManager Gui;
  std::unique_ptr<TForm> Frame;
  TStatusBar* Status = nullptr;
  TPanel* Site = nullptr;
};

/// Whether some pixel of a client rectangle of the pane is within Tolerance of the colour.
bool Shows(const TWindowShot& Shot, TControl* Pane, const TRect& R, COLORREF C, int Tolerance = 0) {
  for (Integer Y = R.Top; Y < R.Bottom; ++Y)
    for (Integer X = R.Left; X < R.Right; ++X)
      if (ColorDistance(Shot.At(Pane, {X, Y}), C) <= Tolerance) return true;
  return false;
}

TEST_F(TextWindowPicture, APascalScriptWithMarksBracketsAFoldAndTheStatusBar) {
  Open(cScript, "CountObjects.pas");
  TTextWindow* Window = Doc->Window();
  Window->CurrentDocumentTest = [] { return true; };
  Frame->Show();
  // The host shows a document's window inside its own: the window stays a form of its own.
  Window->SetParentWindow(Site->Handle());
  Window->SetVisible(true);
  Window->SetBounds(0, 0, Site->ClientWidth(), Site->ClientHeight());
  TTextView* Pane = Window->GetActiveView();
  TEasyEditSource* S = Pane->EditSource();

  SetEnabledBreakpointMark(Pane, 7);
  SetExecutionPointMark(Pane, 8);
  SetErrorLineMark(Pane, 11);
  S->SetOutlineCollapsed(17, true);
  Pane->SetFocus();
  S->SetCaret({38, 13});  // inside "IntToStr(Count)"
  Window->UpdateStatusBar();
  Pump();
  UpdateWindow(Frame->Handle());

  TWindowShot Shot(Frame->Handle());
  ASSERT_TRUE(Shot.Valid());
  std::filesystem::create_directories(QW_DOCS_IMAGES);
  ASSERT_TRUE(SaveWindowToPNG(Frame->Handle(), std::string(QW_DOCS_IMAGES) + "/editor-window.png"));

  const Integer H = Pane->LineHeight(), Gutter = Pane->GutterWidth();
  auto GutterOf = [&](Integer Line) {
    const Integer Top = Pane->TextToClient({0, Line}).Y;
    return TRect{0, Top, Gutter, Top + H};
  };
  auto Middle = [&](TPoint Pos) {
    const TRect R = Pane->CharRect(Pos);
    return TPoint{(R.Left + R.Right) / 2, R.Top + 1};
  };
  // The gutter shows each mark's bitmap: its middle pixel is somewhere beside the line.
  TBitmap Mark;
  for (auto [Line, File] :
       {std::pair{7, "TextBreakpoint.bmp"}, std::pair{8, "TextExecution.bmp"}, std::pair{11, "TextError.bmp"}}) {
    Mark.LoadFromFile(IncludeTrailingPathDelimiter(ProgramFolder()) + "System/Buttons/" + File);
    const COLORREF Centre = COLORREF(ColorToRGB(Mark.Canvas()->Pixels(Mark.Width() / 2, Mark.Height() / 2)));
    EXPECT_TRUE(Shows(Shot, Pane, GutterOf(Line), Centre, 8)) << File;
  }
  // The marked lines take their styles' colours behind the text.
  EXPECT_EQ(Shot.At(Pane, Middle({1, 7})), RGB(255, 0, 0)) << "the breakpoint line";
  EXPECT_EQ(Shot.At(Pane, Middle({1, 8})), RGB(0, 0, 255)) << "the execution point's line";
  EXPECT_EQ(Shot.At(Pane, Middle({1, 11})), RGB(128, 0, 0)) << "the error line";
  // The brackets around the caret are marked; the text between them is not.
  const COLORREF Brace = COLORREF(ColorToRGB(EditorPreferences().Styles[etBraces].BackgroundColor));
  EXPECT_EQ(Pane->BracketMark(0), (TPoint{36, 13}));
  EXPECT_EQ(Pane->BracketMark(1), (TPoint{42, 13}));
  EXPECT_TRUE(Shows(Shot, Pane, Pane->CharRect({36, 13}), Brace)) << "the opening bracket";
  EXPECT_TRUE(Shows(Shot, Pane, Pane->CharRect({42, 13}), Brace)) << "the closing bracket";
  EXPECT_FALSE(Shows(Shot, Pane, Pane->CharRect({39, 13}), Brace));
  // Helper is folded: its body is gone and its end follows its begin.
  EXPECT_FALSE(S->IsLineVisible(18));
  EXPECT_EQ(Pane->TextToClient({0, 17}).Y + H, Pane->TextToClient({0, 19}).Y);
  EXPECT_EQ(Window->GetSplitMode(), 0) << "one pane until the user splits the window";
  // The status bar: the caret's place and the editing state.
  EXPECT_EQ(Status->Panels()->Items(1)->Text(), "14: 39");
  EXPECT_EQ(Status->Panels()->Items(2)->Text(), "Insert");
  EXPECT_TRUE(Shows(Shot, Status, {210, 4, 280, Status->ClientHeight() - 4}, RGB(0, 0, 0), 120))
      << "the caret's place is written in the bar";
}

}  // namespace
}  // namespace qw::test

// Code insight in an editor view: the registry by extension, the completion list and the
// parameter hint from the view's events, paging through overloads, hover hints, the Ctrl link and
// the Select Symbol dialog. The view shows a fixture script in a form; the host's GUI manager is a
// fake that records the focus lock.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "CodeHintsFixture.h"
#include "base/InterfaceList.h"
#include "base/Clock.h"
#include "base/Modules.h"
#include "base/StringList.h"
#include "components/editor/CodeTemplates.h"
#include "editor/CodeHintsScripting.h"
#include "editor/EditorHints.h"
#include "editor/SelectSymbol.h"
#include "editor/Startup.h"
#include "platform/Gdi.h"
#include "platform/ImageFile.h"
#include "platform/Input.h"
#include "platform/Screenshot.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"
#include "server/RT_ScriptingSystem.fakes.h"
#include "server/ScriptingSystem.h"
#include "support/FormTestKit.h"
#include "support/TextDocumentStub.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

using namespace RT_ClientServerInterface;

// The language info the registered test classes read (the script being shown).
TUniCrossRefInfo* CurrentInfo = nullptr;

// The registry stores the address of an instance of this template. CurrentInfo is read when the
// factory is called, not when it is registered, so one registration per suite serves each script a
// test opens.
template <class Hints>
TCodeHints* MakeTestHints(TStrings* Lines, TEasyEditSource* Source) {
  return new TTestHints<Hints>(Lines, Source, CurrentInfo);
}

// What the TEditHint hooks report in place of the real keyboard and mouse. They are globals
// because the hooks are lambdas without captures. TearDown resets CtrlHeld but leaves Mouse as it
// was, so a test that depends on the position sets it first.
bool CtrlHeld = false;
TPoint Mouse{0, 0};

// Open builds the client, script, form and view and attaches code insight. The tests then either
// call the handlers of Hint directly, as the view's events would, or drive the view itself with
// injected input.
class EditorHints : public FormTest {
protected:
  // The extension registry and the two hooks are static state shared by the whole suite, so they
  // are set once here rather than in each test. A derived fixture is a suite of its own and runs
  // this pair again.
  static void SetUpTestSuite() {
    FormTest::SetUpTestSuite();
    ScriptNames::Register();
    RegisterCodeHints(".pas", &MakeTestHints<TPasCodeHints>);
    RegisterCodeHints(".vbs", &MakeTestHints<TVBCodeHints>);
    TEditHint::CtrlDown = [] { return CtrlHeld; };
    TEditHint::MousePos = [] { return Mouse; };
  }
  static void TearDownTestSuite() {
    Finalize_CodeHints();
    ScriptNames::Unregister();
  }

  // Each test calls this first, as View, Hint and Script are null until then. File is only a name
  // for the registry and the hints: the text shown comes from Make, and the extension in File
  // decides which hints class is made.
  void Open(TScriptMaker Make, const char* File) {
    Host.Results.GetGUIManager = &Gui;
    Gui.On.SetFocusLock = [this](LongBool Locked) { Locks.push_back(Locked); };
    SetClient(&Host);
    Script = Make();
    // Must come before AttachEditHint below, since the registered factory passes this pointer on
    // to the hints object it makes.
    CurrentInfo = Script->Info.get();
    Form = std::make_unique<TForm>(Application, 0);
    Form->SetBounds(0, 0, 600, 400);
    View = new TEasyEdit(Form.get());
    View->SetParent(Form.get());
    View->SetBounds(0, 0, 600, 400);
    View->SetEditSource(Script->Source.get());
    Form->Show();
    View->SetFocus();
    AttachEditHint(View, File);
    Hint = FindEditHint(View);
    ASSERT_TRUE(Hint);
  }
  // Undoes Open in reverse: code insight comes off while the view still exists, the form then
  // takes the view it owns with it, and the script goes last because the view displays its source.
  // A test that never called Open has a null View and skips the detaching.
  void TearDown() override {
    if (View) DetachEditHint(View);
    Form.reset();
    Script.reset();
    SetClient(nullptr);
    CtrlHeld = false;
    FormTest::TearDown();
  }
  void Caret(TPoint P) { Script->Source->SetCaret(P); }
  // Raises the completion event for Ch without putting Ch into the text, so the caret must already
  // stand where the test wants it. The rows and the Allow answer are thrown away; only the effect
  // on the hint is of interest.
  void Type(char Ch) {
    TStringList Rows;
    bool Allow = false;
    Hint->AutoComplete(View, &Rows, WideChar(Ch), Allow);
  }
  void Key(Word K, TShiftState Shift) { Hint->KeyDown(View, K, Shift); }
  // The marker for a hidden hint keeps it apart from one that is shown with an empty text.
  AnsiString HintText() { return View->HintShown() ? View->HintWindow()->HintText() : AnsiString("(none)"); }

  TFakeIGUIManager Gui;
  TFakeIClient Host;
  // Each SetFocusLock call in order. One list opened and closed leaves {true, false}; a second
  // lock or an unpaired one would show up as a longer or shorter sequence.
  std::vector<LongBool> Locks;
  std::unique_ptr<TScriptView> Script;
  std::unique_ptr<TForm> Form;
  TEasyEdit* View = nullptr;
  TEditHint* Hint = nullptr;
};

TEST_F(EditorHints, TheRegistryDecidesWhichViewsGetCodeInsight) {
  Open(&PascalScript, "/proj/Main.pas");
  auto* Other = new TEasyEdit(Form.get());
  Other->SetParent(Form.get());
  bool Moved = false;
  // Assigned before attaching, so the test can see that code insight passes the event on while
  // attached and that the same handler is back in place after detaching.
  Other->OnMouseMove = TMouseMoveEvent([&](TObject*, TShiftState, Integer, Integer) { Moved = true; });
  // The upper-case name shows that ".pas" is matched without regard to case. An unregistered
  // extension and a name with no extension both leave the view without a hint object.
  const struct {
    const char* File;
    bool Attached;
  } Cases[] = {{"/p/UNIT.PAS", true}, {"/p/a.vbs", true}, {"/p/a.txt", false}, {"/p/noext", false}};
  for (const auto& C : Cases) {
    AttachEditHint(Other, C.File);
    EXPECT_EQ(FindEditHint(Other) != nullptr, C.Attached) << C.File;
    DetachEditHint(Other);
  }
  // Open has already attached this view. A second call must keep the existing object, since Hint
  // and the view's events refer to it.
  AttachEditHint(View, "/proj/Main.pas");
  EXPECT_EQ(FindEditHint(View), Hint) << "a view gets one";

  AttachEditHint(Other, "/p/a.pas");
  Other->MouseMove({}, 5, 5);
  EXPECT_TRUE(Moved) << "the view's own handler still runs";
  DetachEditHint(Other);
  EXPECT_FALSE(FindEditHint(Other));
  EXPECT_FALSE(Other->OnAutoComplete) << "the events are given back";
  // Cleared so that the next move proves the handler runs after detaching, and not merely that it
  // ran before.
  Moved = false;
  Other->MouseMove({}, 6, 6);
  EXPECT_TRUE(Moved);
}

TEST_F(EditorHints, TypingABracketOrSeparatorShowsTheParameterHintUntilTheCaretLeavesTheCall) {
  Open(&PascalScript, "/proj/Main.pas");
  TPoint Call = Script->Mark(3);  // after "Add(Count, "
  // Mark 3 stands behind the comma and the blank, so two columns back is directly after "Count".
  // The caret is still in the first argument there, and A is the bold parameter.
  Caret({Call.X - 2, Call.Y});
  Type(',');
  EXPECT_TRUE(Hint->ParamHintShown);
  EXPECT_EQ(HintText(), "function Add(\\b A : Integer\\b0 ; B : Integer);\r\nMain.pas (4)") << "the first argument";
  // No key is sent: moving the caret in the source is enough to make the shown hint work out the
  // argument again. Past the comma, B becomes the bold parameter.
  Caret(Call);
  EXPECT_EQ(HintText(), "function Add(A : Integer; \\b B : Integer\\b0 );\r\nMain.pas (4)")
      << "the caret moved on to the second";
  EXPECT_EQ(Hint->HintAnchor, (TPoint{11, Call.Y}));

  // The request is answered with Handled true but no text. That claims the hover, so no
  // declaration hint replaces the parameter hint that is already up.
  bool Handled = false;
  TPopupHintDesc Hover;
  Hover.Pos = Script->Mark(5);
  Hint->HintRequest(View, 0, Handled, Hover);
  EXPECT_TRUE(Handled) << "the parameter hint stays while the mouse moves";
  EXPECT_TRUE(Hover.Text.empty()) << "and no declaration hint takes its place";
  bool AllowHide = true;
  Hint->AllowHideHintOnKeyPress(View, AllowHide);
  EXPECT_FALSE(AllowHide) << "typing does not close it";

  // Leaving the call closes the hint and resets the candidate index to -1, its value when no
  // candidate is shown.
  Caret({2, 14});
  EXPECT_EQ(HintText(), "(none)") << "outside the call";
  EXPECT_FALSE(Hint->ParamHintShown);
  EXPECT_EQ(Hint->CandidateIndex, -1);

  Caret(Call);
  Key(VK_SPACE, {ssCtrl, ssShift});
  EXPECT_TRUE(Hint->ParamHintShown) << "Ctrl+Shift+Space asks for it";
}

TEST_F(EditorHints, CtrlUpAndDownPageThroughOverloadsAndWrap) {
  Open(&VBScript, "/proj/Main.vbs");
  // The caret is in the second argument of the outer Max, behind the nested Add call whose own
  // comma must not be counted. B is therefore bold in the two-parameter overload, while Max(X) has
  // no second parameter and shows nothing in bold.
  Caret(Script->Mark(4));  // after "Max(Add(1, 2), "
  Key(VK_SPACE, {ssCtrl, ssShift});
  ASSERT_EQ(Hint->Candidates()->GetCount(), 2);
  std::vector<AnsiString> Seen{HintText()};
  // With two candidates the index runs 0, then 1 on Down, back to 0 on the second Down by wrapping
  // at the end, and to 1 on Up by wrapping at the start.
  for (Word K : {VK_DOWN, VK_DOWN, VK_UP}) {
    Key(K, {ssCtrl});
    Seen.push_back(HintText());
  }
  EXPECT_EQ(Seen, (std::vector<AnsiString>{"function Max(A, \\b B\\b0 )", "function Max(X)\r\nTools.vbs (5)",
                                           "function Max(A, \\b B\\b0 )", "function Max(X)\r\nTools.vbs (5)"}));
  // With Shift held as well, the index must stay at the 1 the loop ended on.
  Key(VK_DOWN, {ssCtrl, ssShift});
  EXPECT_EQ(Hint->CandidateIndex, 1) << "only exactly Ctrl pages";
}

TEST_F(EditorHints, CandidateHintsShowGlyphArrowsAndCounter) {
  Open(&VBScript, "/proj/Main.vbs");
  Caret(Script->Mark(4));
  Key(VK_SPACE, {ssCtrl, ssShift});
  // Goes in as the size of the text alone, 100 by 10, and comes back as the size of the whole hint
  // with the glyph, arrows and counter added.
  TSize Size{100, 10};
  bool Handled = false;
  Hint->HintCalcSize(nullptr, "", Size, hsAfterLine, 0, Handled);
  EXPECT_EQ(Size.cy, 16) << "the glyph's height and a margin";
  // The text is centred in the taller window: (16 - 10) / 2 = 3.
  EXPECT_EQ(Hint->TextOffsetY, 3);
  // The parts are laid out from left to right with gaps of 2. The glyph takes 2 to 14, the
  // previous arrow starts at 16 and is 9 wide, and the counter starts at 25 + 2 = 27. The
  // counter's width depends on its text, so what follows it is checked relative to its right edge.
  EXPECT_EQ(Hint->GlyphRect, (TRect{2, 2, 14, 14}));
  EXPECT_EQ(Hint->PrevRect, (TRect{16, 2, 25, 14}));
  EXPECT_EQ(Hint->CounterRect.Left, 27);
  EXPECT_EQ(Hint->NextRect.Left, Hint->CounterRect.Right + 2);
  EXPECT_EQ(Size.cx, 100 + Hint->ExtraWidth);
  EXPECT_EQ(Hint->ExtraWidth, Hint->NextRect.Right + 2);
  // The rectangles filled in by HintCalcSize are also the click targets, so the size must have
  // been calculated before a click can hit anything. One pixel in from the corner is inside the
  // arrow.
  Hint->HintMouseDown(nullptr, mbLeft, {}, Hint->NextRect.Left + 1, Hint->NextRect.Top + 1);
  EXPECT_EQ(Hint->CandidateIndex, 1) << "a click on the arrow pages";
  Hint->HintMouseDown(nullptr, mbLeft, {}, Hint->PrevRect.Left + 1, Hint->PrevRect.Top + 1);
  EXPECT_EQ(Hint->CandidateIndex, 0);
  // The point (3, 3) lies in the glyph's rectangle. Candidate 0 is the overload without a file
  // line in its hint, so there is no source for the click to open.
  Hint->HintMouseDown(nullptr, mbLeft, {}, 3, 3);
  EXPECT_EQ(Hint->CandidateIndex, 0) << "the glyph of a registered routine opens nothing";
  EXPECT_TRUE(View->HintShown());
}

TEST_F(EditorHints, TheCompletionListAndAcceptingARow) {
  Open(&PascalScript, "/proj/Main.pas");
  Caret(Script->Mark(1));  // after "Comp."
  // The pop-up's own list is passed, as the view would do, so the rows can be read back from it
  // below. InsertTexts runs parallel to it: the same index gives a row's display text here and its
  // plain name there.
  TStrings* Rows = View->PopupWindow()->Strings();
  bool Allow = false;
  Hint->AutoComplete(View, Rows, '.', Allow);
  ASSERT_TRUE(Allow);
  EXPECT_EQ(Hint->InsertTexts()->Count(), 5);
  EXPECT_EQ(View->PopupWindow()->Position, pwpBelow);
  Hint->PopupShowing(View);
  EXPECT_TRUE(Hint->ListShown);

  // The filter narrows both lists, and Index counts in the narrowed one. "Ow" leaves Owner alone
  // at index 0 although it was the fourth of five rows; an empty text brings all five back.
  Integer Index = -1;
  bool Handled = false;
  Hint->FindStringInPopup(View, Rows, "Ow", Index, Handled);
  EXPECT_TRUE(Handled);
  EXPECT_EQ(Index, 0) << "the list is filtered to the rows the typed text begins";
  EXPECT_EQ(Hint->InsertTexts()->Count(), 1);
  Hint->FindStringInPopup(View, Rows, "", Index, Handled);
  EXPECT_EQ(Hint->InsertTexts()->Count(), 5);

  // A routine is inserted with its opening bracket and asks for the parameter hint to follow; a
  // property is inserted as its bare name and asks for nothing.
  const struct {
    const char* Name;
    const char* Inserted;
    bool Reopen;
  } Accepted[] = {{"Make", "Make(", true}, {"Name", "Name", false}, {"Create", "Create(", true}};
  for (const auto& A : Accepted) {
    Integer I = Hint->InsertTexts()->IndexOf(A.Name);
    ASSERT_GE(I, 0) << A.Name;
    // S goes in as the row's display text and is replaced in place by what is to be inserted.
    AnsiString S = Rows->Strings(I);
    Hint->BeforeInsertPopup(View, S);
    EXPECT_EQ(S, A.Inserted);
    EXPECT_EQ(Hint->ReopenParamHint, A.Reopen) << A.Name;
  }
  // Characters that can continue an identifier must not end the typing, or the list would accept a
  // row in the middle of a word. The delete character is no delimiter either.
  for (auto [Ch, Delimiter] : {std::pair{'(', true}, {' ', true}, {'a', false}, {'_', false}, {'\x7f', false}}) {
    bool IsDelimiter = false;
    Hint->PopupKeyIsDelimiter(View, WideChar(Ch), IsDelimiter);
    EXPECT_EQ(IsDelimiter, Delimiter) << int(Ch);
  }
  // Closing empties the insert texts and releases the focus lock taken in PopupShowing, so each
  // showing needs its closing.
  Hint->PopupClosed(View);
  EXPECT_FALSE(Hint->ListShown);
  EXPECT_EQ(Hint->InsertTexts()->Count(), 0);
  EXPECT_EQ(Locks, (std::vector<LongBool>{true, false})) << "the host's focus is locked while the list is open";

  Caret(Script->Mark(2));
  // Set to true beforehand so that the false expected below has to come from the handler.
  Allow = true;
  Hint->AutoComplete(View, Rows, '.', Allow);
  EXPECT_FALSE(Allow) << "a '.' after a name that resolves to nothing opens no list";
  // A character of 0 stands for a request made by command rather than by typing. The same caret
  // position that was refused for '.' gets a list this way.
  Hint->AutoComplete(View, Rows, 0, Allow);
  EXPECT_TRUE(Allow) << "an explicit request lists what the word begins";

  // Asked for at a line's start, after blanks or beyond the line's end, the list holds everything
  // visible, never what the word on the line above ("begin") or before the blank begins.
  for (TPoint At : {TPoint{2, 13}, TPoint{0, 14}, TPoint{6, 12}, TPoint{11, 17}}) {
    SCOPED_TRACE(std::to_string(At.X) + "," + std::to_string(At.Y));
    // Clears the rows of the previous position, so that the names found below come from this
    // request.
    Hint->PopupClosed(View);
    Caret(At);
    Allow = false;
    Hint->AutoComplete(View, Rows, 0, Allow);
    ASSERT_TRUE(Allow);
    // The names start with different letters, so a list filtered by some nearby word could not
    // hold them all.
    for (const char* Name : {"Count", "Add", "Run", "Twig", "Times", "Total", "Twice"})
      EXPECT_GE(Hint->InsertTexts()->IndexOf(Name), 0) << Name;
  }
}

TEST_F(EditorHints, HoverHintsShowTheDeclaration) {
  Open(&PascalScript, "/proj/Main.pas");
  const struct {
    const char* Why;
    TPoint Pos;
    bool Handled;
    const char* Text;
  } Cases[] = {
      {"another unit's routine", Script->Mark(5), true, "function Twice(X : Integer);\r\nTools.pas (2)"},
      {"inside the word",
       {Script->Mark(5).X + 3, Script->Mark(5).Y},
       true,
       "function Twice(X : Integer);\r\nTools.pas (2)"},
      {"a name on its own declaration's line", {12, 3}, false, ""},
      {"a keyword", {3, 12}, false, ""},
  };
  for (const auto& C : Cases) {
    // Needed between cases because a request at the anchor of the hint just shown is refused. The
    // first two cases end at the same word, and without the reset the second could be turned down
    // for that reason alone.
    Hint->ResetHint();
    bool Handled = false;
    TPopupHintDesc Info;
    Info.Pos = C.Pos;
    Hint->HintRequest(View, 0, Handled, Info);
    EXPECT_EQ(Handled, C.Handled) << C.Why;
    if (!C.Handled) continue;
    EXPECT_EQ(Info.Text, C.Text) << C.Why;
    // Pos is both input and output: the second case goes in three columns into the word and comes
    // back with the column where the word starts.
    EXPECT_EQ(Info.Pos, Script->Mark(5)) << "the hint belongs to the word's start";
    EXPECT_TRUE(Info.KeepWhileHovered && Info.AutoHide);
    EXPECT_EQ(Hint->CandidateIndex, 0);
  }
  // Two requests without a reset between them. Handled is still true from the first when the
  // second is made, so the handler has to clear it itself, and it drops the candidates as well.
  bool Handled = false;
  TPopupHintDesc Shown, Again;
  Shown.Pos = Again.Pos = Script->Mark(5);
  Hint->HintRequest(View, 0, Handled, Shown);
  ASSERT_TRUE(Handled);
  Hint->HintRequest(View, 0, Handled, Again);
  EXPECT_FALSE(Handled) << "a request at the anchor of the hint just shown is not answered";
  EXPECT_EQ(Hint->CandidateIndex, -1);
}

TEST_F(EditorHints, TheHoverPauseShowsTheDeclarationWithItsGlyph) {
  // Timers run on this clock, so the pause passes only when the test advances it and the outcome
  // does not depend on the speed of the machine.
  TManualClockScope Time;
  Open(&PascalScript, "/proj/Main.pas");
  Pump();
  View->SetFocus();
  TPoint Word = Script->Mark(5);
  // The mouse goes over the third character of the word, which lets the anchor check below show
  // that the hint moves to the word's start.
  TRect R = View->CharRect({Word.X + 2, Word.Y});
  InjectMouseMove(View->Handle(), {R.Left + 1, R.Top + 2});
  Pump();
  EXPECT_FALSE(View->HintShown()) << "the hint waits for the pause";
  Time->Advance(500);
  Pump();
  ASSERT_TRUE(View->HintShown());
  EXPECT_EQ(View->HintWindow()->HintText(), "function Twice(X : Integer);\r\nTools.pas (2)");
  // The calculation handler is installed on the view's hint window only while a candidate hint is
  // up. Other hints of the view use the same window, so hiding has to take the handler off again.
  EXPECT_TRUE(View->HintWindow()->OnCalcSize) << "a candidate hint carries the glyph";
  EXPECT_EQ(Hint->HintAnchor, Word);
  View->HideHint();
  EXPECT_EQ(Hint->CandidateIndex, -1) << "hiding resets";
  EXPECT_FALSE(View->HintWindow()->OnCalcSize) << "and gives the hint window back";
}

TEST_F(EditorHints, HoldingCtrlLinksTheWordUnderTheMouse) {
  Open(&PascalScript, "/proj/Main.pas");
  TPoint At = Script->Mark(5);
  // The mouse hook answers in screen coordinates, hence the two conversions from text through
  // client. One column into the word is enough, since the link is reported at the word's first
  // column.
  Mouse = View->ClientToScreen(View->TextToClient({At.X + 1, At.Y}));
  CtrlHeld = true;
  Key(VK_CONTROL, {ssCtrl});
  EXPECT_EQ(Hint->LinkPos, At);
  EXPECT_TRUE(View->HasHighlights());
  bool Handled = false;
  Hint->SetCursor(View, Handled);
  EXPECT_TRUE(Handled) << "the hand cursor";

  Mouse = View->ClientToScreen(View->TextToClient({3, 14}));
  // The coordinates passed are 0, 0 and do not matter here: the word is found through the mouse
  // hook, which was moved just before.
  Hint->MouseMove(View, {ssCtrl}, 0, 0);
  EXPECT_EQ(Hint->LinkPos, (TPoint{2, 14})) << "the link follows the mouse to another word";
  Hint->BeforeContextMenu(View);
  // A position of -1, -1 means that no word is linked.
  EXPECT_EQ(Hint->LinkPos, (TPoint{-1, -1})) << "the context menu removes it";
  EXPECT_FALSE(View->HasHighlights());
  Hint->AfterContextMenu(View);

  Key(VK_CONTROL, {ssCtrl});
  ASSERT_GE(Hint->LinkPos.Y, 0);
  // Both are needed to imitate a release: the hook must already report the key as up when the key
  // event arrives.
  CtrlHeld = false;
  Word Up = VK_CONTROL;
  Hint->KeyUp(View, Up, {});
  EXPECT_EQ(Hint->LinkPos, (TPoint{-1, -1})) << "releasing Ctrl removes it";

  // A window that takes the keyboard while Ctrl is down (Ctrl+F4's question) gets its release.
  CtrlHeld = true;
  Key(VK_CONTROL, {ssCtrl});
  ASSERT_GE(Hint->LinkPos.Y, 0);
  // CtrlHeld is still true, so it is the loss of focus that removes the link and not the state of
  // the key.
  View->Perform(WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(Hint->LinkPos, (TPoint{-1, -1})) << "losing the keyboard removes it";
  EXPECT_FALSE(View->HasHighlights());
}

// The document a declaration opens in: where its caret was put.
struct TOpenedDocument : TTextDocumentStub {
  // No real caret position is negative, so this value shows that no document was told where to put
  // its caret.
  TPoint Caret{-1, -1};
  void SetCaretPos(Integer X, Integer Y, Boolean) override { Caret = {X, Y}; }
};

TEST_F(EditorHints, CtrlClickOpensTheDeclaration) {
  Open(&VBScript, "/proj/Main.vbs");
  TOpenedDocument Opened;
  TFakeIServerDocument Doc;
  // The document found by path is asked for its text interface, and this answer leads the caret
  // call to Opened.
  Doc.FakeAnswer(ITextDocument::IID, static_cast<ITextDocument*>(&Opened));
  std::vector<AnsiString> Paths;
  Host.On.GetDocumentByPath = [&](const WideString& Path) {
    Paths.push_back(WideToUtf8(Path));
    return ComPtr<IServerDocument>(&Doc);
  };
  // Clicks one column into the word at Pos. The click's own coordinates are 0, 0 because the
  // position is taken from the mouse hook.
  auto CtrlClick = [&](TPoint Pos) {
    Mouse = View->ClientToScreen(View->TextToClient({Pos.X + 1, Pos.Y}));
    bool Handled = false;
    Hint->MouseDownEx(View, mbLeft, {ssCtrl, ssLeft}, 0, 0, Handled);
    return Handled;
  };
  // A single candidate opens at once. No dialog answer is prepared here, as no choice has to be
  // made.
  EXPECT_TRUE(CtrlClick(Script->Mark(5)));  // "Twice": declared once, in Tools.vbs
  EXPECT_EQ(Paths, (std::vector<AnsiString>{"/proj/Tools.vbs"}));
  EXPECT_EQ(Opened.Caret, (TPoint{2, 2})) << "a routine opens at the start of its body";

  const TPoint Max{10, 10};  // declared in Tools.vbs and registered with the script engine
  Paths.clear();
  {
    // Answers the next modal dialog without user input. The inner scope ends this script before
    // the loop below sets up its own answers.
    TDialogScript Cancel({TDialogAnswer{mrCancel}});
    CtrlClick(Max);
  }
  EXPECT_TRUE(Paths.empty()) << "Select Symbol cancelled: nothing opens";
  // Row 0 is the registered routine, which has no source, and row 1 the one declared in Tools.vbs.
  // Both are picked in turn, yet a single path is recorded.
  for (Integer Row : {0, 1}) {
    Opened.Caret = {-1, -1};
    TDialogScript Pick({TDialogAnswer{mrOk, {}, {}, {}, clBlack, -1, [Row](TObject* D) {
                                        static_cast<TfrmSelectSymbol*>(D)->lbSymbols->SetItemIndex(Row);
                                      }}});
    CtrlClick(Max);
  }
  EXPECT_EQ(Paths, (std::vector<AnsiString>{"/proj/Tools.vbs"})) << "the registered routine opens nothing";
  bool Handled = false;
  Hint->MouseDownEx(View, mbLeft, {ssLeft}, 0, 0, Handled);
  EXPECT_FALSE(Handled) << "a plain click is the editor's";
}

TEST_F(EditorHints, SelectSymbolListsTheDescriptionsAndAnswersThePick) {
  Open(&VBScript, "/proj/Main.vbs");
  Caret(Script->Mark(4));
  Key(VK_SPACE, {ssCtrl, ssShift});
  IInterfaceList* Candidates = Hint->Candidates();
  ASSERT_EQ(Candidates->GetCount(), 2);
  std::vector<AnsiString> Listed;
  // Builds the answer for one showing of the dialog. The callback runs later, when the dialog is
  // up, so Row is captured by value; a reference to the parameter would be dangling by then. It
  // records the rows before it changes the selection, which lets the check on btnOk see the
  // initial state.
  auto Pick = [&](Integer Row) {
    return TDialogAnswer{mrOk, {}, {}, {}, clBlack, -1, [&, Row](TObject* D) {
                           auto* F = static_cast<TfrmSelectSymbol*>(D);
                           for (Integer I = 0; I < F->lbSymbols->Items()->Count(); ++I)
                             Listed.push_back(F->lbSymbols->Items()->Strings(I));
                           EXPECT_TRUE(F->btnOk->Enabled()) << "the first row is selected";
                           F->lbSymbols->SetItemIndex(Row);
                         }};
  };
  {
    TDialogScript Script({Pick(1)});
    // The result is the index of the picked row in Candidates, or -1 when the dialog is cancelled.
    EXPECT_EQ(SelectSymbol(Hint->CodeHints(), Candidates), 1);
  }
  EXPECT_EQ(Listed, (std::vector<AnsiString>{"function Max(A, B)", "Function Max"}));
  TDialogScript Cancel({TDialogAnswer{mrCancel}});
  EXPECT_EQ(SelectSymbol(Hint->CodeHints(), Candidates), -1);

  // Made without an owner and never shown, so the pointer alone frees it and the handler can be
  // called directly with no row selected.
  auto D = std::make_unique<TfrmSelectSymbol>(nullptr);
  D->lbSymbols->Items()->Add("x");
  D->lbSymbols->SetItemIndex(-1);
  D->lbSymbolsDblClick(nullptr);
  EXPECT_FALSE(D->btnOk->Enabled());
  EXPECT_EQ(D->ModalResult(), mrNone) << "a double click on no row does nothing";
}

// The list follows what is typed; once no row begins with it, the list closes instead of staying
// open and empty, and lets go of the host's focus.
TEST_F(EditorHints, TypingWhatNoRowBeginsClosesTheList) {
  TManualClockScope Time;
  Open(&PascalScript, "/proj/Main.pas");
  Pump();
  View->SetFocus();
  Caret(Script->Mark(1));  // after "Comp."
  // Starts the completion timer as typing the character would, but inserts nothing; the script
  // already has the "." before the caret.
  View->StartCompletion('.');
  Time->Advance(10);
  Pump();
  TEasyCompletionPopup* List = View->PopupWindow();
  ASSERT_TRUE(List->Visible());
  // Real key input this time, so the characters reach the text as well as the filter. "Ow" leaves
  // the one row Owner, and the "q" that follows makes "Owq", which no row begins with.
  InjectText("Ow");
  Pump();
  EXPECT_TRUE(List->Visible());
  EXPECT_EQ(List->Strings()->Count(), 1);
  InjectText("q");
  Pump();
  EXPECT_FALSE(List->Visible());
  EXPECT_FALSE(Hint->ListShown);
  EXPECT_EQ(Locks, (std::vector<LongBool>{true, false}));
  EXPECT_NE(Script->Source->Text().find("Comp.Owq"), AnsiString::npos) << "what was typed stays";
}

// The pop-up shows code insight's rows where they are kept, and its own rows again for the code
// templates: the two lists take turns in it, each listed and accepted whole.
TEST_F(EditorHints, CodeTemplatesAndCompletionTakeTurnsInTheList) {
  TManualClockScope Time;
  Open(&PascalScript, "/proj/Main.pas");
  Pump();
  View->SetFocus();
  // Both template names begin with "fo", so the request below must list exactly two rows.
  View->CodeTemplates()->LoadFromText("template forb \"for with a block\"\n|for |\ntemplate fora \"for\"\n|for\n");
  TEasyCompletionPopup* List = View->PopupWindow();
  // Puts the caret back and opens the member list from the start, so it can be called again
  // whatever the previous step left behind.
  auto Complete = [&] {
    Caret(Script->Mark(1));  // after "Comp."
    View->StartCompletion('.');
    Time->Advance(10);
    Pump();
  };
  // The second round matters: it shows that the member list comes back whole after the templates
  // have used the pop-up, and the templates after the members.
  for (int Round = 0; Round < 2; ++Round) {
    Complete();
    ASSERT_TRUE(List->Visible()) << Round;
    ASSERT_EQ(List->Strings()->Count(), Hint->InsertTexts()->Count());
    EXPECT_EQ(List->Strings()->Count(), 5) << Round;
    EXPECT_NE(List->Strings()->Strings(4).find("Tag"), AnsiString::npos) << List->Strings()->Strings(4);
    InjectKeyStroke(VK_ESCAPE);
    Pump();
    ASSERT_FALSE(List->Visible());

    Caret(Script->Mark(1));
    View->ShowCodeTemplates("fo");
    ASSERT_TRUE(List->Visible()) << Round;
    ASSERT_EQ(List->Strings()->Count(), 2);
    // A template's row carries its template as the attached object, which tells it from a code
    // insight row in the same pop-up.
    EXPECT_NE(dynamic_cast<TEasyCodeTemplate*>(List->Strings()->Objects(0)), nullptr) << "a template's row";
    InjectKeyStroke(VK_ESCAPE);
    Pump();
    ASSERT_FALSE(List->Visible());
  }
  Complete();
  // The list opens with the first row, Create, selected. One Down moves to Make, and Return
  // inserts it with its bracket.
  InjectKeyStroke(VK_DOWN);
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_FALSE(List->Visible());
  EXPECT_NE(Script->Source->Text().find("Comp.Make("), AnsiString::npos) << "the second row went in";
}

// The picture of the documentation: the completion list open over a Pascal-syntax script after
// a typed ".", the form and the list composed into one image; checked by sampled pixels. The
// completion timer runs on a manual clock.
TEST_F(EditorHints, ACompletionListOverAPascalScript) {
  TManualClockScope Time;
  Open(&PascalScript, "/proj/Main.pas");
  Pump();
  View->SetFocus();
  Caret(Script->Mark(1));
  View->StartCompletion('.');  // what typing "." starts
  Pump();
  EXPECT_FALSE(View->PopupWindow()->Visible()) << "the list waits for the completion pause";
  Time->Advance(10);  // the pause of 1 ms, as short as a timer gets
  Pump();
  TEasyCompletionPopup* List = View->PopupWindow();
  ASSERT_TRUE(List->Visible());
  EXPECT_TRUE(Hint->ListShown);
  EXPECT_EQ(List->Strings()->Count(), 5);

  // Both windows are painted before they are captured, so the images hold the current rows and
  // text.
  PaintWindowTree(Form->Handle());
  PaintWindowTree(List->Handle());
  TRect F, L;
  GetWindowRect(Form->Handle(), &F);
  GetWindowRect(List->Handle(), &L);
  HBITMAP Shot = CaptureWindow(Form->Handle()), ListShot = CaptureWindow(List->Handle());
  HDC DC = CreateCompatibleDC(0), ListDC = CreateCompatibleDC(0);
  HGDIOBJ Old = SelectObject(DC, Shot), OldList = SelectObject(ListDC, ListShot);
  // Both rectangles are in screen coordinates, so their difference is the list's place within the
  // form's picture. From here on Shot holds the two windows together.
  BitBlt(DC, L.Left - F.Left, L.Top - F.Top, L.Width(), L.Height(), ListDC, 0, 0, SRCCOPY);
  // A bitmap that is still selected into a device context cannot be deleted, so the old object
  // goes back first.
  SelectObject(ListDC, OldList);
  DeleteDC(ListDC);
  DeleteObject(ListShot);
  const std::string Images = std::string(QW_EDITOR_TEST_DATA) + "/../../../docs/images";
  std::filesystem::create_directories(Images);
  // The bitmap is taken out of its device context while it is saved and selected again afterwards,
  // because GetPixel reads through the context.
  SelectObject(DC, Old);
  EXPECT_TRUE(SaveBitmapToPNG(Shot, Images + "/code-completion.png", true));
  SelectObject(DC, Shot);

  // A row's pixels: whether some pixel of row I's band from X0 to X1 (list coordinates) has C.
  const Integer RowH = List->RowHeight();
  auto RowShows = [&](Integer Row, Integer X0, Integer X1, COLORREF C) {
    for (Integer Y = Row * RowH; Y < (Row + 1) * RowH; ++Y)
      for (Integer X = X0; X < X1; ++X)
        if (GetPixel(DC, L.Left - F.Left + X, L.Top - F.Top + Y) == C) return true;
    return false;
  };
  // Rows: Create, Make, Name, Owner, Tag; the first is selected.
  EXPECT_TRUE(RowShows(0, 0, 8, COLORREF(ColorToRGB(clHighlight)))) << "the selected row";
  EXPECT_TRUE(RowShows(1, 4, 110, RGB(128, 128, 128))) << "a class function's kind words in grey";
  EXPECT_TRUE(RowShows(3, 4, 110, RGB(0, 0, 128))) << "a property's kind word in navy";
  EXPECT_TRUE(RowShows(1, 120, 160, RGB(0, 0, 0))) << "the name at the tab stop";
  EXPECT_FALSE(RowShows(2, 4, 110, RGB(128, 128, 128))) << "a published property has its own colour";
  // The script shows around the list: "begin" above it in the keyword colour.
  TRect Begin = View->CharRect({0, 12}).Union(View->CharRect({4, 12}));
  // The picture starts at the corner of the form's window frame and not at its client area, so the
  // view's client origin on the screen less the form's corner gives the shift.
  TPoint Origin = View->ClientToScreen({0, 0});
  bool Keyword = false;
  for (Integer Y = Begin.Top; Y < Begin.Bottom; ++Y)
    for (Integer X = Begin.Left; X < Begin.Right; ++X)
      Keyword = Keyword || GetPixel(DC, Origin.X - F.Left + X, Origin.Y - F.Top + Y) == RGB(0, 0, 128);
  EXPECT_TRUE(Keyword);
  SelectObject(DC, Old);
  DeleteDC(DC);
  DeleteObject(Shot);
}

// The host's scripting system is a fake whose debugger is paused (state 3) and evaluates every
// expression to "42", counting what it was asked.
class EvaluateOnHover : public EditorHints {
protected:
  // Static because Entry goes into the module table as a plain function address and has no access
  // to the fixture.
  static inline IScriptingSystem* Current = nullptr;
  // The entry point the scripting library would export. It adds a reference before handing the
  // pointer out, since the caller owns the one it receives and releases it.
  static HRESULT Entry(IScriptingSystem** Result) {
    *Result = Current;
    Current->AddRef();
    return S_OK;
  }
  void SetUp() override {
    Scripting.Results.GetDebugger = &Debugger;
    Debugger.Results.GetState = 3;
    // Each evaluation is kept as expression and mode, so the tests can check that nothing was run
    // as well as what was shown.
    Debugger.On.Evaluate = [this](const WideString& Expression, Integer Mode) {
      Evaluated.push_back(WideToUtf8(Expression) + "/" + std::to_string(Mode));
      return WideString(u"42");
    };
    Current = &Scripting;
    // The in-process module has to be registered under the library's name before LoadLibrary asks
    // for it.
    RegisterInProcessModule(cScriptingSystemLibraryName, {{"GetScriptingSystem", reinterpret_cast<void*>(&Entry)}});
    Library = LoadLibrary(cScriptingSystemLibraryName);
  }
  // The base class goes first, so code insight is detached while the scripting library is still
  // loaded. The library is then freed before its registration is removed.
  void TearDown() override {
    EditorHints::TearDown();
    FreeLibrary(Library);
    UnregisterInProcessModule(cScriptingSystemLibraryName);
  }
  // The hover at Pos as the editor runs it: the request, then the evaluator on the text.
  AnsiString Hover(TPoint Pos, bool* Handled = nullptr) {
    // Several tests hover the same word repeatedly; without the reset the second request at that
    // anchor would be refused.
    Hint->ResetHint();
    bool H = false;
    TPopupHintDesc Info;
    Info.Pos = Pos;
    Hint->HintRequest(View, 0, H, Info);
    if (Handled) *Handled = H;
    if (!H) return "(none)";
    AnsiString Text = Info.Text;
    // The evaluator gets the hint's text as input and writes its answer to Text. Without an
    // evaluator Text keeps the declaration hint that the request supplied.
    if (Info.Evaluator) Info.Evaluator->GetHintText(Info.Text, &Text);
    At = Info.Pos;
    return Text;
  }
  TFakeIScriptingSystem Scripting;
  TFakeIScriptDebugger Debugger;
  HMODULE Library = nullptr;
  std::vector<AnsiString> Evaluated;
  TPoint At{-1, -1};
};

TEST_F(EvaluateOnHover, WordsAndSelectionsWithoutCallsShowTheirValues) {
  Open(&PascalScript, "/proj/Main.pas");
  const Integer Line = 19;
  // Columns count from 0 and a selection's end is exclusive. In the first line Count is at 2 to 6,
  // Twice at 11 to 15, the bracketed Times at 17 to 21 and the last Times at 26 to 30. So {26} to
  // {31} selects just "Times", while {11} to {23} selects "Twice(Times)", a call that must not
  // run.
  const struct {
    const char* Why;
    TPoint SelFrom, SelTo;  // no selection when equal
    TPoint Mouse;
    const char* Text;
  } Cases[] = {
      {"a variable under the mouse", {}, {}, {3, Line}, "Count = 42"},
      {"a selected expression, the hint at its start", {2, Line}, {22, Line}, {9, Line}, cCannotEvaluate},
      {"a selection without calls", {26, Line}, {31, Line}, {28, Line}, "Times = 42"},
      {"a routine under the mouse is not run", {}, {}, {12, Line}, cCannotEvaluate},
      {"a selected call is not run", {11, Line}, {23, Line}, {12, Line}, cCannotEvaluate},
      {"a blank selection", {0, Line}, {2, Line}, {1, Line}, cCannotEvaluate},
      {"a member read of a registered class", {2, 20}, {12, 20}, {4, 20}, "Comp.Owner = 42"},
  };
  // The line under the mouse reads "  Count := Twice(Times) + Times;", the next "  Comp.Owner;".
  Script->Source->Replace({0, Line}, {Script->Source->LineLength(Line), Line}, "  Count := Twice(Times) + Times;");
  Script->Source->Replace({0, 20}, {Script->Source->LineLength(20), 20}, "  Comp.Owner;");
  for (const auto& C : Cases) {
    if (C.SelFrom == C.SelTo) Script->Source->ClearSelection();
    else Script->Source->SetSelection(C.SelFrom, C.SelTo);
    // Cleared for each case, so the count below covers this hover alone.
    Evaluated.clear();
    EXPECT_EQ(Hover(C.Mouse), C.Text) << C.Why;
    if (AnsiString(C.Text) == cCannotEvaluate) EXPECT_TRUE(Evaluated.empty()) << C.Why << ": nothing evaluated";
    else EXPECT_EQ(Evaluated.size(), 1u) << C.Why;
    if (!(C.SelFrom == C.SelTo) && AnsiString(C.Text) != cCannotEvaluate) EXPECT_EQ(At, C.SelFrom) << C.Why;
  }
}

TEST_F(EvaluateOnHover, OnlyAPausedScriptIsAsked) {
  Open(&PascalScript, "/proj/Main.pas");
  TPoint Twice = Script->Mark(5);
  // The fake is changed after Open, so the state is asked for at each hover and not remembered
  // from attaching.
  Debugger.Results.GetState = 2;
  EXPECT_EQ(Hover(Twice), "function Twice(X : Integer);\r\nTools.pas (2)") << "running: the declaration hint";
  Scripting.Results.GetDebugger = nullptr;
  EXPECT_EQ(Hover(Twice), "function Twice(X : Integer);\r\nTools.pas (2)") << "no debugger";
  EXPECT_TRUE(Evaluated.empty());

  auto* Helper = static_cast<TScriptingCodeHints*>(Hint->CodeHints())->CustomHint();
  // Blanks at the end do not count towards the length limit, but those in front do. With 500
  // leading blanks the "x" is the 501st character and is refused; with 499 it is the 500th and
  // passes, even with 600 more blanks behind it. Text of blanks alone or no text is refused.
  const struct {
    AnsiString Text;
    bool Valid;
  } Lengths[] = {{AnsiString(500, ' ') + "x", false},
                 {AnsiString(499, ' ') + "x" + AnsiString(600, ' '), true},
                 {" x\t", true},
                 {" \t", false},
                 {"", false}};
  for (const auto& L : Lengths) EXPECT_EQ(Helper->IsValidExpression(L.Text), L.Valid) << L.Text.size();
}

}  // namespace
}  // namespace qw::test

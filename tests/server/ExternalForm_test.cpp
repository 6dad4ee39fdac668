/*
 * Puts panels, foreign dialogs and a fake form into a holder component on a frame window, and
 * checks windows, captions, painting, keys and lifetime from both sides. A panel is wrapped in a
 * view, and the view is handed to the holder, which takes a reference of its own. The base fixture
 * sets up the fake client, the frame and the holder; the other two fixtures add a foreign dialog
 * or a timer manager to it. The client has to be set before panels are made and cleared only after
 * the frame is freed.
 */
#include "server/ExternalForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/Exceptions.h"
#include "base/Hooks.h"
#include "platform/Input.h"
#include "platform/Messages.h"
#include "platform/Screenshot.h"
#include "platform/Window.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"
#include "server/ServerImplementation_Views.h"
#include "support/FormTestKit.h"
#include "support/WindowShot.h"
#include "ui/StdCtrls.h"

namespace qw {

using namespace RT_ClientServerInterface;

namespace {

/// A panel of the module: a form with a list, freed when its view goes while the host quits.
TForm* NewPanelForm(const char* Caption) {
  auto* Form = new TForm(nullptr, 0);
  Form->SetBounds(0, 0, 160, 100);
  Form->SetCaption(Caption);
  // The list has to stay the first control of the form: the Enter test fetches it as Controls(0).
  auto* List = new TListBox(Form);
  List->SetParent(Form);
  List->SetAlign(alClient);
  List->Items()->Add("Main.pas (12)");
  List->Items()->Add("Run (3)");
  return Form;
}

struct FormHolder : test::FormTest {
  TFakeIClient Host;
  TForm* Frame = nullptr;
  TExternalFormComponent* Holder = nullptr;
  void SetUp() override {
    Host.Results.IsQuitting = true;  // forms go with their views
    SetClient(&Host);
    Frame = new TForm(nullptr, 0);
    Frame->SetBounds(50, 50, 300, 200);
    Frame->SetCaption("Host frame");
    // Frame owns the holder, so freeing Frame frees it too, unless a test has freed it earlier.
    Holder = new TExternalFormComponent(Frame);
    Holder->SetParent(Frame);
    Holder->SetBounds(10, 10, 240, 140);
  }
  // Freeing the frame can drop a holder's last reference to a view, so the client stays set until
  // that is done.
  void TearDown() override {
    Free(Frame);
    SetClient(nullptr);
    test::FormTest::TearDown();
  }
};

TEST_F(FormHolder, HostedPanelFollowsTheHolderWindowBeingRecreated) {
  TForm* Panel = NewPanelForm("Call Stack");
  ComPtr<IServerView> View(new TServerPanelView("CallStack", Panel));
  EXPECT_EQ(Holder->GetExternHandle(), HWND(0));
  Frame->Show();
  Holder->SetExternalForm(View.Get());
  Pump();
  EXPECT_EQ(Holder->Caption(), "Call Stack");
  EXPECT_TRUE(Panel->Visible());
  EXPECT_EQ(GetParent(Panel->Handle()), Holder->Handle());
  EXPECT_EQ(Holder->GetExternHandle(), Panel->Handle());

  // The hosted form is placed in the holder's own coordinates, so it starts at 0, 0 wherever the
  // holder sits in the frame.
  Holder->SetBounds(10, 10, 200, 120);  // the hosted form fills the holder
  EXPECT_EQ(Panel->BoundsRect(), TRect(0, 0, 200, 120));

  // Destroying a window destroys its children, so the panel can survive this only by being
  // attached again to the new window. The handle must differ, or the checks after it would prove
  // nothing.
  HWND Old = Holder->Handle();
  Holder->RecreateWnd();
  Pump();
  ASSERT_NE(Holder->Handle(), Old);
  EXPECT_TRUE(Panel->Visible());
  EXPECT_EQ(GetParent(Panel->Handle()), Holder->Handle());
  Pump();
  ASSERT_TRUE(SaveWindowToPNG(Frame->Handle(), std::string(QW_DOCS_IMAGES) + "/panel-in-holder.png"));

  // A null switch is ignored, while a null SetExternalForm, further down, detaches the form.
  Holder->SwitchExternalForm(nullptr);  // nothing
  EXPECT_EQ(Holder->ExternalForm(), static_cast<IExternalForm*>(View.Get()));
  Holder->SetExternalForm(View.Get());  // the same form: nothing
  EXPECT_EQ(GetParent(Panel->Handle()), Holder->Handle());
  // View still holds a reference, so the panel outlives the detaching and can be asked for its
  // state.
  Holder->SetExternalForm(nullptr);
  EXPECT_EQ(Holder->ExternalForm(), nullptr);
  EXPECT_FALSE(Panel->Visible());
  EXPECT_EQ(Panel->ParentWindow(), HWND(0));
}

TEST_F(FormHolder, SwitchingHostsTheNewFormInTheCurrentWindow) {
  TForm* First = NewPanelForm("Watches");
  TForm* Second = NewPanelForm("Breakpoints");
  ComPtr<IServerView> A(new TServerPanelView("Watches", First));
  ComPtr<IServerView> B(new TServerPanelView("Breakpoints", Second));
  Frame->Show();
  Holder->SwitchExternalForm(A.Get());
  // Taken while the first form is hosted, to show that switching keeps the holder's window instead
  // of recreating it.
  HWND Window = Holder->Handle();
  Holder->SwitchExternalForm(B.Get());
  EXPECT_EQ(Holder->Handle(), Window);
  EXPECT_EQ(Holder->Caption(), "Breakpoints");
  EXPECT_EQ(GetParent(Second->Handle()), Window);
  EXPECT_EQ(Second->BoundsRect(), TRect(0, 0, Holder->ClientWidth(), Holder->ClientHeight()));
}

TEST_F(FormHolder, TransparentHolderShowsWhatItsFormPaintsBehindIt) {
  // The frame is red with a green band across the holder's upper half.
  Frame->SetColor(clRed);
  Frame->OnPaint = TNotifyEvent([this](TObject*) {
    Frame->Canvas()->Brush()->SetColor(clLime);
    Frame->Canvas()->FillRect({0, 0, Frame->ClientWidth(), 80});
  });
  Holder->SetCaption("Holder");
  Holder->SetColor(clBlue);
  Frame->Show();
  const int Area = Holder->ClientWidth() * Holder->ClientHeight();
  // The band ends at row 80 of the frame and the holder starts at row 10, so 70 of its 140 rows
  // are lime: 240 * 70 = 16800 pixels, with the other 16800 red.
  const int Band = Holder->ClientWidth() * (80 - Holder->Top());
  // Opaque, the panel's face covers all but the caption's few pixels; transparent, there is no
  // face and no caption.
  struct {
    // The transparent case comes twice so that the way back from opaque is covered too. In the
    // opaque case 1 to 200 of the 33600 pixels may belong to the caption, so blue must count
    // between 33400 and 33599.
    WPARAM Transparent;
    int Lime, Red, LeastBlue, MostBlue;
  } const Cases[] = {{1, Band, Area - Band, 0, 0}, {0, 0, 0, Area - 200, Area - 1}, {1, Band, Area - Band, 0, 0}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Transparent);
    // The message takes the new state in wParam and answers 1 whichever state is set.
    EXPECT_EQ(SendMessage(Holder->Handle(), WM_USER + 1, C.Transparent, 0), 1);
    EXPECT_EQ(Holder->Transparent(), C.Transparent != 0);
    test::TWindowShot Shot(Frame->Handle());
    EXPECT_EQ(Shot.Count(Holder, clLime), C.Lime);
    EXPECT_EQ(Shot.Count(Holder, clRed), C.Red);
    EXPECT_GE(Shot.Count(Holder, clBlue), C.LeastBlue);
    EXPECT_LE(Shot.Count(Holder, clBlue), C.MostBlue);
  }
}

TEST_F(FormHolder, TabGoesToTheParentFormUnlessAltIsDown) {
  std::vector<WPARAM> Keys;
  // The wrapper only listens and passes each message on. It refers to locals of this test, while
  // the frame lives until TearDown, so the old procedure must be put back at the end.
  TWndMethod Inherited = Frame->WindowProc();
  Frame->SetWindowProc([&](TMessage& M) {
    if (M.Msg == CM_DIALOGKEY) Keys.push_back(M.WParam);
    Inherited(M);
  });
  Frame->Show();
  SendMessage(Holder->Handle(), CM_DIALOGKEY, VK_TAB, 0);
  EXPECT_EQ(Keys, std::vector<WPARAM>{VK_TAB});
  Keys.clear();
  // CM_DIALOGKEY carries just the key here, so Alt has to be really down, and pumped, before the
  // message is sent.
  InjectKeyDown(VK_MENU);
  Pump();
  SendMessage(Holder->Handle(), CM_DIALOGKEY, VK_TAB, 0);
  InjectKeyUp(VK_MENU);
  Pump();
  EXPECT_TRUE(Keys.empty());
  // Enter and Escape may or may not reach the frame; what counts is that neither turns into a Tab.
  SendMessage(Holder->Handle(), CM_DIALOGKEY, VK_RETURN, 0);  // other keys take the usual way
  SendMessage(Holder->Handle(), CM_DIALOGKEY, VK_ESCAPE, 0);
  EXPECT_EQ(std::count(Keys.begin(), Keys.end(), WPARAM(VK_TAB)), 0);
  Frame->SetWindowProc(Inherited);
}

TEST_F(FormHolder, RoutedEnterClicksTheDefaultButtonUnlessTheFocusedControlWantsIt) {
  auto* Router = new TServerExternalFormComponent(Frame);
  Router->SetParent(Frame);
  auto* Ok = new TButton(Frame);
  Ok->SetParent(Frame);
  Ok->SetTop(160);
  Ok->SetDefault(true);
  int Clicks = 0;
  Ok->OnClick = TNotifyEvent([&](TObject*) { ++Clicks; });
  TForm* Panel = NewPanelForm("Watches");
  auto* Memo = new TMemo(Panel);
  Memo->SetParent(Panel);
  Memo->SetWantReturns(true);
  ComPtr<IServerView> View(new TServerPanelView("Watches", Panel));
  Frame->Show();
  Router->SwitchExternalForm(View.Get());
  auto* List = static_cast<TWinControl*>(Panel->Controls(0));
  // Expected is the running total, not the clicks of one round: Enter in the list makes it 1, and
  // the memo, which wants returns, keeps Enter for itself, so it stays 1. Swapping the two rounds
  // would break the numbers.
  for (auto [Focused, Expected] : {std::pair<TWinControl*, int>{List, 1}, {Memo, 1}}) {
    Focused->SetFocus();
    // The message goes straight to the router in both rounds, so only the focused control makes
    // the difference.
    SendMessage(Router->Handle(), CN_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(Clicks, Expected);
  }
}

/// What the windows of a foreign dialog received: "<id>:<message> <wParam>".
std::vector<std::string>& DialogLog() {
  // Window procedures are plain functions without an object to write to, hence one log for the
  // whole process. It outlives each test, so it has to be cleared before a new expectation.
  static std::vector<std::string> Log;
  return Log;
}

/// The dialog's controls are plain windows; the one with the ID of Cancel is a push button.
LRESULT DialogItemProc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
  const std::string Id = std::to_string(GetDlgCtrlID(Wnd));
  switch (Msg) {
    // Dialog processing asks this to learn what the focused control is. Answering as a push button
    // makes Enter press Cancel when it has the focus; with 0 from the others, Enter goes to OK.
    case WM_GETDLGCODE: return GetDlgCtrlID(Wnd) == IDCANCEL ? DLGC_UNDEFPUSHBUTTON : 0;
    case WM_KEYDOWN:
      // Shift's own key press is left out, so the Shift+Tab cases can expect an empty log.
      if (W == VK_SHIFT) return 0;
      DialogLog().push_back(Id + ":KEYDOWN " + std::to_string(W));
      return 0;
    case WM_CHAR: DialogLog().push_back(Id + ":CHAR " + std::to_string(W)); return 0;
    case CN_KEYDOWN: DialogLog().push_back(Id + ":CN_KEYDOWN " + std::to_string(W)); return 0;
    default: return DefWindowProc(Wnd, Msg, W, L);
  }
}

LRESULT DialogProc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
  // The low word is the ID of the command: 1 for IDOK, 2 for IDCANCEL.
  if (Msg == WM_COMMAND) DialogLog().push_back("dialog:COMMAND " + std::to_string(LOWORD(W)));
  return DefWindowProc(Wnd, Msg, W, L);
}

// Returns the name so that the call can stand as the class argument of CreateWindowEx.
const char* RegisterDialogClass(const char* Name, WNDPROC Proc) {
  WNDCLASSEX C;
  C.lpfnWndProc = Proc;
  C.lpszClassName = Name;
  RegisterClassEx(C);  // a second registration fails harmlessly
  return Name;
}

/// A foreign dialog inside a key-routing holder: a name field, a group of three options, OK and
/// Cancel. Keys reach it through this module's message loop.
struct ForeignDialog : FormHolder {
  TServerExternalFormComponent* Router = nullptr;
  HWND Dialog = 0;
  enum { cName = 10, cRed = 11, cGreen = 12, cBlue = 13 };
  // The class name is the only thing that varies: "#32770" is the system's dialog class, and
  // another name gives a window with the same children but without dialog handling.
  void Open(const char* DialogClass) {
    Router = new TServerExternalFormComponent(Frame);
    Router->SetParent(Frame);
    Router->SetBounds(10, 10, 240, 140);
    Frame->Show();
    Dialog = CreateWindowEx(0, RegisterDialogClass(DialogClass, DialogProc), "", WS_CHILD | WS_VISIBLE, 0, 0, 240, 140,
                            Router->Handle(), 0, 0, nullptr);
    // A group runs from one WS_GROUP control to the next, so the three options form one and OK
    // starts another. Only the first option is a tab stop; the other two are reached by arrows.
    // The order of creation is the order of tabbing.
    const std::pair<int, DWORD> Items[] = {
        {cName, WS_TABSTOP | WS_GROUP}, {cRed, WS_TABSTOP | WS_GROUP}, {cGreen, 0}, {cBlue, 0},
        {IDOK, WS_TABSTOP | WS_GROUP},  {IDCANCEL, WS_TABSTOP}};
    // Raised before each use, it puts the six controls at 20, 40 and so on to 120, so the last
    // ends at 138, inside the 140 of the dialog.
    int Top = 0;
    for (auto [Id, Style] : Items)
      CreateWindowEx(0, RegisterDialogClass("DialogItem", DialogItemProc), "", WS_CHILD | WS_VISIBLE | Style, 0,
                     Top += 20, 100, 18, Dialog, HMENU(Id), 0, nullptr);
    DialogLog().clear();
  }
  int Focused() { return GetDlgCtrlID(GetFocus()); }
};

TEST_F(ForeignDialog, KeysGoThroughTheSystemDialogsOwnProcessing) {
  Open("#32770");
  SetFocus(GetDlgItem(Dialog, cName));
  // Each case starts from the focus the one before it left, so the cases cannot be reordered or
  // removed singly. The first Tab, for example, leaves the name field for cRed, and the next
  // leaves cRed for OK.
  struct {
    int Key;
    bool Shift;
    int Focus;
    const char* Log;
  } const Cases[] = {
      {VK_TAB, false, cRed, ""},  // tab stops in order, options after the first skipped
      {VK_TAB, false, IDOK, ""},
      {VK_TAB, false, IDCANCEL, ""},
      {VK_TAB, false, cName, ""},  // round again
      {VK_TAB, true, IDCANCEL, ""},
      {VK_TAB, true, IDOK, ""},
      {VK_TAB, true, cRed, ""},
      {VK_DOWN, false, cGreen, ""},  // arrows stay in the group
      {VK_RIGHT, false, cBlue, ""},
      {VK_DOWN, false, cRed, ""},
      {VK_UP, false, cBlue, ""},
      {VK_RETURN, false, cBlue, "dialog:COMMAND 1"},
      {VK_ESCAPE, false, cBlue, "dialog:COMMAND 2"},
      {'A', false, cBlue, "13:KEYDOWN 65 13:CHAR 97"},  // other keys reach the control, once
      {VK_TAB, false, IDOK, ""},
      {VK_TAB, false, IDCANCEL, ""},
      {VK_RETURN, false, IDCANCEL, "dialog:COMMAND 2"},  // Enter presses a focused push button
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << "key " << C.Key << (C.Shift ? " with Shift" : ""));
    DialogLog().clear();
    InjectKeyStroke(C.Key, C.Shift);
    Pump();
    EXPECT_EQ(Focused(), C.Focus);
    std::string Log;
    // Entries are joined by spaces, so a key delivered twice shows as a longer text: 'A' must give
    // exactly one KEYDOWN 65 and one CHAR 97.
    for (const std::string& L : DialogLog()) Log += (Log.empty() ? "" : " ") + L;
    EXPECT_EQ(Log, C.Log);
  }
  // The name field is no push button, so Enter would go to OK; with OK disabled no command may be
  // sent at all.
  EnableWindow(GetDlgItem(Dialog, IDOK), false);
  SetFocus(GetDlgItem(Dialog, cName));
  DialogLog().clear();
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_TRUE(DialogLog().empty()) << "a disabled OK button is not pressed";
}

TEST_F(ForeignDialog, OtherForeignWindowsGetTheControlMessage) {
  Open("ForeignPane");
  SetFocus(GetDlgItem(Dialog, cName));
  InjectKeyStroke(VK_TAB);
  Pump();
  // No dialog processing takes the Tab here, so the focus stays and the key reaches the field as a
  // control message, 9 being VK_TAB.
  EXPECT_EQ(Focused(), cName);
  ASSERT_FALSE(DialogLog().empty());
  EXPECT_EQ(DialogLog().front(), "10:CN_KEYDOWN 9");
}

TEST_F(FormHolder, DestroyingTheHolderDetachesAndReleasesTheHostedForm) {
  bool Freed = false;
  // The destructor raises a flag outside the object, which can still be read once the form is
  // gone.
  struct TWatched : TForm {
    bool* F;
    explicit TWatched(bool* AF) : TForm(nullptr, 0), F(AF) {}
    ~TWatched() override { *F = true; }
  };
  auto* Panel = new TWatched(&Freed);
  // The temporary pointer lets go at the end of this statement. That Freed is still false
  // afterwards shows that the holder took its own reference.
  Holder->SwitchExternalForm(ComPtr<IServerView>(new TServerPanelView("P", Panel)).Get());
  EXPECT_FALSE(Freed);
  Free(Holder);
  EXPECT_TRUE(Freed);  // the holder held the last reference to the view
}

TEST_F(FormHolder, AHostedFormThatFailsDoesNotStopTheHoldersDestruction) {
  // The form's side is gone: every call fails, and the holder still goes, telling it each step.
  TFakeIExternalForm Gone;
  // Hosting comes before the failures are installed, and the journal is cleared after it, so only
  // the calls made during destruction are left to compare.
  Holder->SwitchExternalForm(&Gone);
  Gone.On.Hide = [] { throw Exception("The form is gone"); };
  Gone.On.ParentWindowDestroyed = [] { throw Exception("The form is gone"); };
  Gone.On.SetParentWindow = [](IExternalFormHolder*) { throw Exception("The form is gone"); };
  Gone.FakeJournal().Clear();
  Free(Holder);
  Holder = nullptr;
  // Each of the three calls raises, and the next is still made, in this order.
  EXPECT_EQ(Gone.FakeJournal().Texts(),
            (std::vector<std::string>{"Hide()", "ParentWindowDestroyed()", "SetParentWindow(nil)"}));
}

TEST_F(FormHolder, RegisterPutsTheHolderOnTheDesignersPalette) {
  EXPECT_THROW(ExternalForm::Register(), EComponentError) << "no designer";
  // Being static, the list can be reached by a lambda without captures; clearing it keeps a
  // repeated run in one process from seeing old entries.
  static std::vector<std::string> Registered;
  Registered.clear();
  TScopedHooks Designer(&TBaseHooks::RegisterComponents, [](std::string_view Page, std::span<const TClass> Classes) {
    for (TClass C : Classes) Registered.push_back(std::string(Page) + ":" + C->ClassName());
  });
  ExternalForm::Register();
  EXPECT_EQ(Registered, std::vector<std::string>{"Samples:TExternalFormComponent"});
}

}  // namespace
}  // namespace qw

namespace qw {
namespace {

struct PanelForms : FormHolder {
  TFakeITimerManager Timers;
  void SetUp() override {
    FormHolder::SetUp();
    // The fake answers this as the handler's ID, which is why 7 turns up in the journal texts and
    // in TimerHandlerId.
    Timers.Results.AddHandler = 7;
    Host.Results.GetTimerManager = &Timers;
  }
  size_t Count(const char* Call) { return Timers.FakeJournal().Count(Call); }
  // The client outlives the timer manager it answers.
  ~PanelForms() override { Host.Results.GetTimerManager = nullptr; }
};

TEST_F(PanelForms, WithoutHostThereIsNoTimer) {
  // The client goes before the panel is made, because a panel registers its timer handler while it
  // is constructed.
  SetClient(nullptr);
  auto* Panel = new TServerPanelForm(nullptr, 0);
  Panel->Show();
  Panel->SetFocus();
  EXPECT_EQ(Panel->HandleTimerEvent(0), S_OK);
  Free(Panel);
  EXPECT_EQ(Timers.FakeJournal().Count(), 0u);
}

TEST_F(PanelForms, FocusArmsTheTimerForOneShot) {
  auto* Panel = new TServerPanelForm(nullptr, 0);
  // The handler is registered switched off, with an interval of 500; focus is what switches it on.
  EXPECT_EQ(Timers.FakeJournal().Last(), "AddHandler(ITimerHandler, 500, False)");
  EXPECT_EQ(Panel->TimerHandlerId(), 7u);
  Panel->Show();
  Panel->SetFocus();
  EXPECT_EQ(Timers.FakeJournal().Last(), "SetHandlerEnabled(7, True)");
  SendMessage(Panel->Handle(), WM_ActivatedByMouse, 0, 0);
  // One call came from the focus and one from the mouse message. The timer event then switches the
  // handler off itself, which makes it a single shot.
  EXPECT_EQ(Count("SetHandlerEnabled"), 2u);
  EXPECT_EQ(Panel->HandleTimerEvent(7), S_OK);
  EXPECT_EQ(Timers.FakeJournal().Last(), "SetHandlerEnabled(7, False)");
  Free(Panel);
  EXPECT_EQ(Timers.FakeJournal().Last(), "RemoveHandler(7)");
}

TEST_F(PanelForms, HostedPanelGivesItsCaptionToTheFrameAndLetsItPaintTheBackground) {
  auto* Panel = new TServerPanelForm(nullptr, 0);
  Panel->SetCaption("Watches");
  ComPtr<IServerView> View(new TServerPanelView("Watches", Panel));
  EXPECT_EQ(Panel->PanelName(), "Watches");
  Frame->Show();
  Holder->SetExternalForm(View.Get());
  EXPECT_EQ(Panel->ParentHolder(), static_cast<IExternalFormHolder*>(Holder));
  // A later change of caption has to travel from the panel through its holder to the holder's
  // window text.
  Panel->SetCaption("Watches (3)");
  char Text[64] = {};
  GetWindowText(Holder->Handle(), Text, sizeof Text);
  EXPECT_STREQ(Text, "Watches (3)");
  HDC DC = GetDC(Panel->Handle());
  // An answer of 1 tells the system that the background needs no further erasing.
  EXPECT_EQ(SendMessage(Panel->Handle(), WM_ERASEBKGND, WPARAM(DC), 0), 1);
  ReleaseDC(Panel->Handle(), DC);
  Holder->SetExternalForm(nullptr);
  // The view keeps the panel alive after the holder has let go, so its ParentHolder can still be
  // read.
  View->SetParentWindow(nullptr);
  EXPECT_EQ(Panel->ParentHolder(), nullptr);
}

}  // namespace
}  // namespace qw

/*
 * These tests cover a module's panel form shown inside a holder control on a host frame, with a
 * fake client standing in for the host. A form is wrapped in a reference-counted view, the view is
 * handed to the holder, and the holder puts the form's window into its own and takes over its
 * caption. Lifetimes matter throughout: the fake host reports that it is quitting, so a form is
 * freed with the last reference to its view. A second fixture adds a fake timer manager whose call
 * journal shows how a panel form switches its timer.
 */
#include "rtl/ExternalForm.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Input.h"
#include "platform/Messages.h"
#include "platform/Screenshot.h"
#include "platform/Window.h"
#include "rtl/RT_ClientServerInterface.fakes.h"
#include "rtl/RT_ClientServerInterface.h"
#include "rtl/RT_ServerImplementation_Views.h"
#include "support/FormTestKit.h"
#include "ui/StdCtrls.h"

namespace qw {

using namespace RT_ClientServerInterface;

namespace {

/// A panel of the module: a form with a list, freed when its view goes while the host quits.
TForm* NewPanelForm(const char* Caption) {
  // The form has no owner, so the view it is given to decides when it goes. The list is owned by
  // the form and goes with it.
  auto* Form = new TForm(nullptr, 0);
  Form->SetBounds(0, 0, 160, 100);
  Form->SetCaption(Caption);
  auto* List = new TListBox(Form);
  // The list is the first control placed on the form, so it stays Controls(0) when a test adds
  // another.
  List->SetParent(Form);
  List->SetAlign(alClient);
  List->Items()->Add("Main.pas (12)");
  List->Items()->Add("Run (3)");
  return Form;
}

// Sets up the fake host, a frame and a holder inside it. The frame owns the holder, so freeing the
// frame is enough. A view held by a test body is released before TearDown, while the client is
// still set.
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
    Holder = new TExternalFormComponent(Frame);
    Holder->SetParent(Frame);
    Holder->SetBounds(10, 10, 240, 140);
  }
  void TearDown() override {
    // The frame goes while the client is still there, because releasing a hosted view at this
    // point depends on what the host answers.
    Free(Frame);
    SetClient(nullptr);
    test::FormTest::TearDown();
  }
};

TEST_F(FormHolder, HostedPanelFollowsTheHolderWindowBeingRecreated) {
  TForm* Panel = NewPanelForm("Call Stack");
  ComPtr<IServerView> View(new TServerPanelView("CallStack", Panel));
  // Without a hosted form there is no handle to give.
  EXPECT_EQ(Holder->GetExternHandle(), HWND(0));
  Frame->Show();
  Holder->SetExternalForm(View.Get());
  Pump();
  EXPECT_EQ(Holder->Caption(), "Call Stack");
  EXPECT_TRUE(Panel->Visible());
  // The form's window becomes a real child of the holder's window rather than a window lying over
  // it.
  EXPECT_EQ(GetParent(Panel->Handle()), Holder->Handle());
  EXPECT_EQ(Holder->GetExternHandle(), Panel->Handle());

  Holder->SetBounds(10, 10, 200, 120);  // the hosted form fills the holder
  EXPECT_EQ(Panel->BoundsRect(), TRect(0, 0, 200, 120));

  HWND Old = Holder->Handle();
  // This replaces the holder's window while the hosted form lives on. The form has to be attached
  // to the new handle, or its parent would be a window that no longer exists.
  Holder->RecreateWnd();
  Pump();
  ASSERT_NE(Holder->Handle(), Old);
  EXPECT_TRUE(Panel->Visible());
  EXPECT_EQ(GetParent(Panel->Handle()), Holder->Handle());
  Pump();
  // The picture is written to the documentation's image folder, so running the test updates that
  // file.
  ASSERT_TRUE(SaveWindowToPNG(Frame->Handle(), std::string(QW_DOCS_IMAGES) + "/panel-in-holder.png"));

  // Switching to null leaves the current form hosted, whereas SetExternalForm(nullptr) below takes
  // it out.
  Holder->SwitchExternalForm(nullptr);  // nothing
  EXPECT_EQ(Holder->ExternalForm(), static_cast<IExternalForm*>(View.Get()));
  Holder->SetExternalForm(View.Get());  // the same form: nothing
  EXPECT_EQ(GetParent(Panel->Handle()), Holder->Handle());
  Holder->SetExternalForm(nullptr);
  EXPECT_EQ(Holder->ExternalForm(), nullptr);
  EXPECT_FALSE(Panel->Visible());
  // Detaching hides the form and clears its parent window. The view is still held here, so the
  // form itself stays alive.
  EXPECT_EQ(Panel->ParentWindow(), HWND(0));
}

TEST_F(FormHolder, SwitchingHostsTheNewFormInTheCurrentWindow) {
  TForm* First = NewPanelForm("Watches");
  TForm* Second = NewPanelForm("Breakpoints");
  ComPtr<IServerView> A(new TServerPanelView("Watches", First));
  ComPtr<IServerView> B(new TServerPanelView("Breakpoints", Second));
  Frame->Show();
  Holder->SwitchExternalForm(A.Get());
  HWND Window = Holder->Handle();
  Holder->SwitchExternalForm(B.Get());
  // Only the content changes: the second form moves into the same window, and the caption and
  // bounds follow it.
  EXPECT_EQ(Holder->Handle(), Window);
  EXPECT_EQ(Holder->Caption(), "Breakpoints");
  EXPECT_EQ(GetParent(Second->Handle()), Window);
  EXPECT_EQ(Second->BoundsRect(), TRect(0, 0, Holder->ClientWidth(), Holder->ClientHeight()));
}

TEST_F(FormHolder, TransparencyMessageAnswersOne) {
  for (WPARAM W : {WPARAM(1), WPARAM(0)}) {
    // The answer is 1 for both values, so it says that the message was handled and is not the new
    // state.
    EXPECT_EQ(SendMessage(Holder->Handle(), WM_USER + 1, W, 0), 1);
    EXPECT_EQ(Holder->Transparent(), W != 0);
  }
}

TEST_F(FormHolder, TabGoesToTheParentFormUnlessAltIsDown) {
  std::vector<WPARAM> Keys;
  // The frame's own procedure is kept and called from the replacement, so the frame behaves as
  // before while its dialog keys are recorded.
  TWndMethod Inherited = Frame->WindowProc();
  Frame->SetWindowProc([&](TMessage& M) {
    if (M.Msg == CM_DIALOGKEY) Keys.push_back(M.WParam);
    Inherited(M);
  });
  Frame->Show();
  SendMessage(Holder->Handle(), CM_DIALOGKEY, VK_TAB, 0);
  EXPECT_EQ(Keys, std::vector<WPARAM>{VK_TAB});
  Keys.clear();
  // The key is injected and pumped first, so Alt already counts as down when the Tab message is
  // sent.
  InjectKeyDown(VK_MENU);
  Pump();
  SendMessage(Holder->Handle(), CM_DIALOGKEY, VK_TAB, 0);
  InjectKeyUp(VK_MENU);
  Pump();
  EXPECT_TRUE(Keys.empty());
  SendMessage(Holder->Handle(), CM_DIALOGKEY, VK_RETURN, 0);  // other keys take the usual way
  SendMessage(Holder->Handle(), CM_DIALOGKEY, VK_ESCAPE, 0);
  // Only Tab is ruled out here. Whether Enter and Escape reach the frame is left open.
  EXPECT_EQ(std::count(Keys.begin(), Keys.end(), WPARAM(VK_TAB)), 0);
  // The replacement captures Keys and Inherited by reference and the frame lives until TearDown,
  // so the old procedure must be back before these locals go.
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
  // This makes the memo keep Enter for itself, which is the exception being tested.
  Memo->SetWantReturns(true);
  ComPtr<IServerView> View(new TServerPanelView("Watches", Panel));
  Frame->Show();
  Router->SwitchExternalForm(View.Get());
  auto* List = static_cast<TWinControl*>(Panel->Controls(0));
  // Clicks is never reset. With the list focused, Enter raises it from 0 to 1; with the memo
  // focused it has to stay at 1.
  for (auto [Focused, Expected] : {std::pair<TWinControl*, int>{List, 1}, {Memo, 1}}) {
    Focused->SetFocus();
    // The key goes to the router's window, not to the focused control, so the router has to find
    // out by itself who has the focus.
    SendMessage(Router->Handle(), CN_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(Clicks, Expected);
  }
}

TEST_F(FormHolder, DestroyingTheHolderDetachesAndReleasesTheHostedForm) {
  bool Freed = false;
  // Reports its own destruction through a flag outside the object, which can still be read
  // afterwards.
  struct TWatched : TForm {
    bool* F;
    explicit TWatched(bool* AF) : TForm(nullptr, 0), F(AF) {}
    ~TWatched() override { *F = true; }
  };
  auto* Panel = new TWatched(&Freed);
  // The temporary pointer goes at the end of this statement, leaving the holder's reference as the
  // only one. Without it the form would be freed here and the next check would fail.
  Holder->SwitchExternalForm(ComPtr<IServerView>(new TServerPanelView("P", Panel)).Get());
  EXPECT_FALSE(Freed);
  Free(Holder);
  EXPECT_TRUE(Freed);  // the holder held the last reference to the view
}

}  // namespace
}  // namespace qw

namespace qw {
namespace {

// Adds a timer manager that the fake host hands out. It answers 7 as the handler's id, which the
// journal entries then show.
struct PanelForms : FormHolder {
  TFakeITimerManager Timers;
  void SetUp() override {
    FormHolder::SetUp();
    Timers.Results.AddHandler = 7;
    Host.Results.GetTimerManager = &Timers;
  }
  size_t Count(const char* Call) { return Timers.FakeJournal().Count(Call); }
  // The client outlives the timer manager it answers.
  ~PanelForms() override { Host.Results.GetTimerManager = nullptr; }
};

TEST_F(PanelForms, WithoutHostThereIsNoTimer) {
  // The client has to be gone before the panel is constructed, because the constructor is where
  // the timer handler is registered.
  SetClient(nullptr);
  auto* Panel = new TServerPanelForm(nullptr, 0);
  Panel->Show();
  Panel->SetFocus();
  EXPECT_EQ(Panel->HandleTimerEvent(0), S_OK);
  Free(Panel);
  // Without a name the journal counts all calls, so the manager was not touched even on
  // destruction.
  EXPECT_EQ(Timers.FakeJournal().Count(), 0u);
}

TEST_F(PanelForms, FocusArmsTheTimerForOneShot) {
  auto* Panel = new TServerPanelForm(nullptr, 0);
  // The handler is registered with an interval of 500 and switched off. Only focus or a mouse
  // activation turns it on.
  EXPECT_EQ(Timers.FakeJournal().Last(), "AddHandler(ITimerHandler, 500, False)");
  EXPECT_EQ(Panel->TimerHandlerId(), 7u);
  Panel->Show();
  Panel->SetFocus();
  EXPECT_EQ(Timers.FakeJournal().Last(), "SetHandlerEnabled(7, True)");
  SendMessage(Panel->Handle(), WM_ActivatedByMouse, 0, 0);
  // One call came from the focus and one from the mouse activation, which arms the timer again
  // even though it is already on.
  EXPECT_EQ(Count("SetHandlerEnabled"), 2u);
  // The event switches the timer off again, so each arming gives one tick. The handler stays
  // registered until the panel is freed.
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
  Panel->SetCaption("Watches (3)");
  char Text[64] = {};
  // The text is read from the holder's window, although only the panel's caption was changed after
  // hosting.
  GetWindowText(Holder->Handle(), Text, sizeof Text);
  EXPECT_STREQ(Text, "Watches (3)");
  HDC DC = GetDC(Panel->Handle());
  // Answering 1 tells the system that the background is dealt with, so no default erasing follows.
  EXPECT_EQ(SendMessage(Panel->Handle(), WM_ERASEBKGND, WPARAM(DC), 0), 1);
  ReleaseDC(Panel->Handle(), DC);
  Holder->SetExternalForm(nullptr);
  // The link from the panel back to its holder is checked only after the holder has let go and the
  // view's parent window is cleared.
  View->SetParentWindow(nullptr);
  EXPECT_EQ(Panel->ParentHolder(), nullptr);
}

}  // namespace
}  // namespace qw

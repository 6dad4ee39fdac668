/*
 * Builds forms in code or from a form stream, drives them with injected input and direct calls,
 * and compares the resulting bounds, focus, window state and event order with fixed expectations.
 * Injected input only waits in a queue, so a test has to call Pump() before it looks at the
 * effect. The logging form writes its events to a static log that stays readable after the form is
 * gone, and its other static switches decide how it answers closing and keys. The FormLife fixture
 * resets these statics before a test, while the alignment tests use plain forms and need none of
 * them.
 */
#include "support/FormTestKit.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/FormStreams.h"
#include "base/Published.h"
#include "base/Streams.h"
#include "ui/ExtCtrls.h"
#include "platform/Input.h"
#include "ui/StdCtrls.h"
#include "platform/Window.h"

namespace qw::test {
namespace {

class Align : public FormTest {};

// The list is aligned before the bottom panel exists, yet it must end up between the two panels,
// so the layout cannot depend on creation order. The expectations use ClientRect because the
// sizeable border takes an unknown part of the 300 by 200 bounds. The second SetBounds checks that
// a resize lays the controls out again without an explicit Realign.
TEST_F(Align, TopBottomAndClientShareTheClientArea) {
  std::unique_ptr<TForm> F(new TForm(nullptr, 0));
  F->SetBorderStyle(bsSizeable);
  F->SetBounds(10, 10, 300, 200);
  auto* Top = new TPanel(F.get());
  Top->SetParent(F.get());
  Top->SetHeight(41);
  Top->SetAlign(alTop);
  auto* List = new TListBox(F.get());
  List->SetParent(F.get());
  List->SetAlign(alClient);
  auto* Bottom = new TPanel(F.get());
  Bottom->SetParent(F.get());
  Bottom->SetHeight(30);
  Bottom->SetAlign(alBottom);
  F->HandleNeeded();
  TRect C = F->ClientRect();
  EXPECT_EQ(Top->BoundsRect(), TRect(0, 0, C.Right, 41));
  EXPECT_EQ(Bottom->BoundsRect(), TRect(0, C.Bottom - 30, C.Right, C.Bottom));
  EXPECT_EQ(List->BoundsRect(), TRect(0, 41, C.Right, C.Bottom - 30));
  F->SetBounds(10, 10, 400, 300);
  C = F->ClientRect();
  EXPECT_EQ(List->BoundsRect(), TRect(0, 41, C.Right, C.Bottom - 30));
  EXPECT_EQ(Bottom->Top(), C.Bottom - 30);
}

// A scroll box's bars reach what shows in it: a control that is hidden takes no room, a designed
// one (a form in the designer's page, whose Visible is off) shows and does.
TEST_F(Align, AScrollBoxReachesTheControlsThatShowInIt) {
  std::unique_ptr<TForm> F(new TForm(nullptr, 0));
  F->SetBounds(10, 10, 300, 200);
  auto* Box = new TScrollBox(F.get());
  Box->SetParent(F.get());
  Box->SetBounds(0, 0, 200, 150);
  auto* Inside = new TPanel(F.get());
  Inside->SetBounds(0, 0, 400, 300);
  Inside->SetVisible(false);
  Inside->SetParent(Box);
  F->Show();
  Pump();
  EXPECT_EQ(Box->HorzScrollBar()->Range(), 0) << "hidden";
  Inside->SetDesigning(true);
  // The ranges are the far edges of the inner panel: 0 + 400 across and 0 + 300 down. Both exceed
  // the 200 by 150 box, so both bars must show.
  Box->Realign();
  EXPECT_EQ(Box->HorzScrollBar()->Range(), 400) << "designed";
  EXPECT_EQ(Box->VertScrollBar()->Range(), 300);
  EXPECT_TRUE(Box->HorzScrollBar()->IsScrollBarVisible());
  EXPECT_TRUE(Box->VertScrollBar()->IsScrollBarVisible());
}

}  // namespace
}  // namespace qw::test

namespace qw::test {

/// A form whose events (read from its form stream) write to a log.
class TLoggedForm : public TForm {
  QW_CLASS(TLoggedForm, TForm)
public:
  explicit TLoggedForm(TComponent* AOwner) : TForm(AOwner) {}
  // Destroying() is called in this class's own destructor because its members and handlers no
  // longer exist once the base destructors run.
  ~TLoggedForm() override { Destroying(); }

  TEdit* Edit = nullptr;
  TButton* CloseButton = nullptr;
  // Static, so that the tests can still read what a form logged after it has been freed, and can
  // set its answers before it is created. The values carry over from form to form until something
  // resets them.
  static inline std::vector<std::string> Log;
  static inline TCloseAction CloseAction = caHide;
  static inline bool AllowClose = true;
  static inline bool EatKeys = false;

  void FormCreate(TObject*) { Log.push_back("create"); }
  void FormShow(TObject*) { Log.push_back("show"); }
  void FormActivate(TObject*) { Log.push_back("activate"); }
  void FormDeactivate(TObject*) { Log.push_back("deactivate"); }
  void FormHide(TObject*) { Log.push_back("hide"); }
  void FormCloseQuery(TObject*, bool& CanClose) {
    Log.push_back("closequery");
    CanClose = AllowClose;
  }
  void FormClose(TObject*, TCloseAction& Action) {
    Log.push_back("close");
    Action = CloseAction;
  }
  void FormDestroy(TObject*) { Log.push_back("destroy"); }
  // Key is passed by reference, and setting it to 0 keeps it from the focused control. The log
  // entry comes first, so it holds the original code even when the key is eaten.
  void FormKeyDown(TObject*, Word& Key, TShiftState) {
    Log.push_back("form key " + std::to_string(Key));
    if (EatKeys) Key = 0;
  }
  void EditKeyDown(TObject*, Word& Key, TShiftState) { Log.push_back("edit key " + std::to_string(Key)); }
  // Uses Release rather than freeing at once, because the button that is being clicked belongs to
  // this form and its click is still being handled.
  void CloseButtonClick(TObject*) {
    Log.push_back("release");
    Release();
  }
};

// These strings are how the form stream finds the members: `OnClose = FormClose` and `object Edit:
// TEdit` in the text below are looked up by name. Renaming a handler or a control means changing
// the name here and in that text.
QW_PUBLISHED(TLoggedForm, "Forms_test", Field("Edit", &TLoggedForm::Edit),
             Field("CloseButton", &TLoggedForm::CloseButton), Method("FormCreate", &TLoggedForm::FormCreate),
             Method("FormShow", &TLoggedForm::FormShow), Method("FormActivate", &TLoggedForm::FormActivate),
             Method("FormDeactivate", &TLoggedForm::FormDeactivate), Method("FormHide", &TLoggedForm::FormHide),
             Method("FormCloseQuery", &TLoggedForm::FormCloseQuery), Method("FormClose", &TLoggedForm::FormClose),
             Method("FormDestroy", &TLoggedForm::FormDestroy), Method("FormKeyDown", &TLoggedForm::FormKeyDown),
             Method("EditKeyDown", &TLoggedForm::EditKeyDown),
             Method("CloseButtonClick", &TLoggedForm::CloseButtonClick))

namespace {

const char* const LoggedFormText = R"(object LoggedForm: TLoggedForm
  Left = 100
  Top = 80
  Width = 260
  Height = 160
  Caption = 'Logged'
  OnActivate = FormActivate
  OnClose = FormClose
  OnCloseQuery = FormCloseQuery
  OnCreate = FormCreate
  OnDeactivate = FormDeactivate
  OnDestroy = FormDestroy
  OnHide = FormHide
  OnKeyDown = FormKeyDown
  OnShow = FormShow
  object Edit: TEdit
    Left = 8
    Top = 8
    Width = 120
    Height = 21
    TabOrder = 0
    OnKeyDown = EditKeyDown
  end
  object CloseButton: TButton
    Left = 8
    Top = 40
    Width = 75
    Height = 25
    Caption = 'Close'
    TabOrder = 1
    OnClick = CloseButtonClick
  end
end
)";

void RegisterLoggedForm() {
  // The static's initialiser runs once per process, so later calls neither convert the text nor
  // register the resource again.
  static const bool Registered = [] {
    TStringStream In(LoggedFormText);
    // Out is static because the resource is registered by pointer and size into its data; those
    // bytes stay valid for the rest of the run. In is needed only during the conversion.
    static TStringStream Out;
    ObjectTextToBinary(&In, &Out);
    const std::string& B = Out.DataString();
    RegisterResource("TLoggedForm", RT_RCDATA, {reinterpret_cast<const Byte*>(B.data()), B.size()});
    return true;
  }();
  (void)Registered;
}

class FormLife : public FormTest {
protected:
  // The switches and the log are static and would otherwise leak from one test into the next. The
  // resource has to be registered before NewForm() asks for the class's stream.
  void SetUp() override {
    RegisterLoggedForm();
    TLoggedForm::Log.clear();
    TLoggedForm::CloseAction = caHide;
    TLoggedForm::AllowClose = true;
    TLoggedForm::EatKeys = false;
  }
  // The form is owned by Application, not by the caller's scope, so a test ends its life itself
  // with Free, delete, Release or a close with caFree. OnCreate has already run when this returns,
  // so the log then holds "create".
  static TLoggedForm* NewForm() {
    return static_cast<TLoggedForm*>(CreateComponent(TLoggedForm::StaticClass(), Application));
  }
  static std::vector<std::string>& Log() { return TLoggedForm::Log; }
};

using Strings = std::vector<std::string>;

TEST_F(FormLife, ShowActivateCloseAndDestroyComeInTheClassLibrarysOrder) {
  TLoggedForm* F = NewForm();
  EXPECT_EQ(Log(), Strings{"create"});
  F->Show();
  Pump();
  EXPECT_EQ(Log(), (Strings{"create", "show", "activate"}));
  EXPECT_EQ(Screen->ActiveCustomForm(), F);
  Log().clear();
  // Another form of the application taking the focus deactivates it.
  std::unique_ptr<TForm> Other(new TForm(Application, 0));
  Other->SetBounds(400, 80, 100, 80);
  Other->Show();
  Pump();
  EXPECT_EQ(Log(), Strings{"deactivate"});
  // The form has to be active again before it closes; otherwise the "deactivate" expected at the
  // end of the closing sequence could not occur.
  F->SetFocus();
  Pump();
  Log().clear();
  F->Close();
  Pump();
  // Hiding it hands the activation to the other form, which deactivates it.
  EXPECT_EQ(Log(), (Strings{"closequery", "close", "hide", "deactivate"}));
  EXPECT_FALSE(F->Visible());
  Log().clear();
  Free(F);
  EXPECT_EQ(Log(), Strings{"destroy"});
}

// Counterpart of the previous test, where Free logs "destroy". With a plain delete the TLoggedForm
// part is already gone when OnDestroy would be due, so a handler that is a method of that class
// must be left out.
TEST_F(FormLife, APlainDeleteRunsOnlyHandlersThatOutliveTheFormsOwnClass) {
  TLoggedForm* F = NewForm();
  Log().clear();
  delete F;  // the form's own FormDestroy would run on a half-destroyed object
  EXPECT_EQ(Log(), Strings{});

  F = NewForm();
  bool Ran = false;
  // This handler is a lambda over a local variable and does not touch the form, so it can still be
  // called during the base class's destruction.
  F->OnDestroy = TNotifyEvent([&Ran](TObject*) { Ran = true; });
  delete F;
  EXPECT_TRUE(Ran) << "a handler of another object still hears of it";
}

// Runs once with delete and once with Free, since the two take different paths through destruction
// and both must take the form out of the Screen's lists. The edit is focused so that the loss of
// focus happens during destruction, when a late activation could put the form back.
TEST_F(FormLife, AFormThatGoesLeavesTheScreensListsForGood) {
  for (bool ByFree : {false, true}) {
    auto* F = new TForm(Application, 0);
    auto* Edit = new TEdit(F);
    Edit->SetParent(F);
    F->Show();
    Edit->SetFocus();
    Pump();
    const Integer Forms = Screen->FormCount();
    ASSERT_GE(Forms, 1);
    EXPECT_EQ(Screen->Forms(0), F) << "the focused form comes first";
    // Kept only to compare addresses; it must not be dereferenced once the form has been
    // destroyed.
    const TCustomForm* Gone = F;
    if (ByFree) Free(F);
    else delete F;  // its windows still hear of the focus going as they are destroyed
    for (Integer I = 0; I < Screen->CustomFormCount(); ++I) EXPECT_NE(Screen->CustomForms(I), Gone) << ByFree;
    EXPECT_EQ(Screen->FormCount(), Forms - 1) << ByFree;
    for (Integer I = 0; I < Screen->FormCount(); ++I) EXPECT_NE(Screen->Forms(I), Gone) << ByFree;
    EXPECT_NE(Screen->ActiveCustomForm(), Gone) << ByFree;
  }
}

TEST_F(FormLife, OnCloseDecidesWhatClosingDoes) {
  struct TCase {
    const char* Name;
    bool Allow;
    TCloseAction Action;
    bool Visible, Freed, Minimized;
  };
  // The columns after the action are Visible, Freed and Minimized. In the caFree row only Freed is
  // compared, because there is no form left to ask about the others.
  const TCase Cases[] = {
      {"caHide hides", true, caHide, false, false, false},
      {"caFree frees the form once the messages are handled", true, caFree, false, true, false},
      {"caNone keeps it open", true, caNone, true, false, false},
      {"caMinimize minimises it", true, caMinimize, true, false, true},
      {"OnCloseQuery can refuse", false, caHide, true, false, false},
  };
  for (const TCase& C : Cases) {
    TLoggedForm::AllowClose = C.Allow;
    TLoggedForm::CloseAction = C.Action;
    TLoggedForm* F = NewForm();
    F->Show();
    Pump();
    Log().clear();
    F->Close();
    Pump();
    // Whether the form was freed is read from the log, not from F, which dangles after caFree. The
    // checks on F below therefore run only when "destroy" was not logged.
    bool Freed = std::find(Log().begin(), Log().end(), "destroy") != Log().end();
    EXPECT_EQ(Freed, C.Freed) << C.Name;
    // A refusal by OnCloseQuery must stop the sequence before OnClose. In the last row the action
    // caHide is therefore never asked for, and the form stays visible.
    EXPECT_EQ(std::find(Log().begin(), Log().end(), "close") != Log().end(), C.Allow) << C.Name;
    if (!Freed) {
      EXPECT_EQ(F->Visible(), C.Visible) << C.Name;
      EXPECT_EQ(F->WindowState() == wsMinimized, C.Minimized) << C.Name;
      Free(F);
    }
  }
}

TEST_F(FormLife, AFormCanReleaseItselfFromItsOwnButton) {
  TLoggedForm* F = NewForm();
  F->Show();
  Pump();
  Log().clear();
  InjectClick(mbLeft, Centre(F->CloseButton));
  EXPECT_EQ(Log(), Strings{});  // input waits in the queue
  Pump();
  // Freeing a visible form hides it first.
  EXPECT_EQ(Log(), (Strings{"release", "hide", "destroy"}));
  // The form took the name LoggedForm from its stream and was owned by Application, so finding
  // nothing under that name shows it has left its owner too.
  EXPECT_EQ(Application->FindComponent("LoggedForm"), nullptr);
}

TEST_F(FormLife, KeyPreviewShowsTheFormTheKeysFirst) {
  struct TCase {
    const char* Name;
    bool Preview, Eat;
    Strings Expected;
  };
  // 65 is the key code of 'A'. With preview on and EatKeys set, FormKeyDown logs "form key 65" and
  // then zeroes the key, so the edit logs nothing. The key-up adds no entry in any row, because
  // only OnKeyDown is connected.
  const TCase Cases[] = {
      {"without KeyPreview only the edit sees the key", false, false, {"edit key 65"}},
      {"with KeyPreview the form sees it first", true, false, {"form key 65", "edit key 65"}},
      {"the form can take the key away", true, true, {"form key 65"}},
  };
  for (const TCase& C : Cases) {
    TLoggedForm* F = NewForm();
    F->SetKeyPreview(C.Preview);
    TLoggedForm::EatKeys = C.Eat;
    F->Show();
    F->Edit->SetFocus();
    Pump();
    Log().clear();
    InjectKeyDown('A');
    Pump();
    InjectKeyUp('A');
    Pump();
    EXPECT_EQ(Log(), C.Expected) << C.Name;
    Free(F);
  }
}

// A module carries its own copy of the class library over the program's window system; its
// forms sit in the program's windows. A key for one of its controls goes to that control's own
// copy as the control message, never to the program's nearest control: the arrows move the
// module's caret instead of the focus among the program's controls.
TEST_F(FormLife, AControlOfAnotherLibraryCopyKeepsItsKeysAndItsFocus) {
  // Static because the window procedure is a lambda without captures, which is what lets it
  // convert to a plain function pointer. It is cleared explicitly since a static keeps its
  // contents if the test is repeated.
  static std::vector<UINT> Seen;
  Seen.clear();
  WNDCLASSEX C;
  C.lpszClassName = "OtherCopysControl";
  C.lpfnWndProc = [](HWND Wnd, UINT Msg, WPARAM W, LPARAM L) -> LRESULT {
    if (Msg == CN_KEYDOWN || Msg == WM_KEYDOWN) Seen.push_back(Msg);
    // Asks for the arrows and characters in the way a dialog control does, so that they are not
    // taken for moving between controls.
    if (Msg == WM_GETDLGCODE) return DLGC_WANTARROWS | DLGC_WANTCHARS;
    return DefWindowProc(Wnd, Msg, W, L);
  };
  RegisterClassEx(C);
  std::unique_ptr<TForm> F(new TForm(nullptr, 0));
  F->SetBounds(10, 10, 300, 200);
  // One edit before and one after the holder give the arrows somewhere to go, so a key wrongly
  // treated as navigation would move the focus and fail the check.
  auto* Before = new TEdit(F.get());
  Before->SetParent(F.get());
  auto* Holder = new TPanel(F.get());
  Holder->SetParent(F.get());
  Holder->SetBounds(0, 40, 300, 100);
  auto* After = new TEdit(F.get());
  After->SetParent(F.get());
  After->SetTop(150);
  F->Show();
  HWND Other = CreateWindowEx(0, "OtherCopysControl", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 200, 80,
                              Holder->Handle(), 0, 0, nullptr);
  // This property marks the window as belonging to a copy of the class library. It is set before
  // the window gets the focus and the keys arrive.
  SetProp(Other, cLibraryWindowProp, HANDLE(1));
  SetFocus(Other);
  Pump();
  for (int Key : {VK_DOWN, VK_RIGHT, VK_UP}) InjectKeyStroke(Key);
  Pump();
  EXPECT_EQ(GetFocus(), Other);
  // Each of the three keys gives a pair: first CN_KEYDOWN, which the window leaves to
  // DefWindowProc, and then the ordinary WM_KEYDOWN.
  EXPECT_EQ(Seen, (std::vector<UINT>{CN_KEYDOWN, WM_KEYDOWN, CN_KEYDOWN, WM_KEYDOWN, CN_KEYDOWN, WM_KEYDOWN}));
  // Another window comes to the front (a dialog) and goes: the focus comes back to that control,
  // not to the form's last control of its own.
  std::unique_ptr<TForm> Dialog(new TForm(nullptr, 0));
  Dialog->SetBounds(40, 40, 200, 100);
  Dialog->Show();
  Pump();
  EXPECT_NE(GetFocus(), Other);
  Dialog->Hide();
  SetActiveWindow(F->Handle());
  Pump();
  EXPECT_EQ(GetFocus(), Other);
  // The window was made directly with CreateWindowEx and is no control of the form, so the test
  // destroys it itself.
  DestroyWindow(Other);
}

TEST_F(FormLife, AModalResultSetWhileTheModalLoopRunsEndsIt) {
  TLoggedForm* F = NewForm();
  // The loop starts with no result: one set while showing does not count.
  F->OnShow = TNotifyEvent([F](TObject*) { F->SetModalResult(mrOk); });
  // mrRetry differs from the mrOk set in OnShow, so the value returned shows which of the two
  // assignments ended the loop.
  Application->OnIdle = [F](TObject*, bool& Done) {
    F->SetModalResult(mrRetry);
    Done = false;  // no waiting for a message: the loop looks at the result at once
  };
  EXPECT_EQ(F->ShowModal(), mrRetry);
  // The handler captures F, so it must be taken off the application before F is freed.
  Application->OnIdle = nullptr;
  EXPECT_FALSE(F->Visible());
  // A modal form is deactivated as its loop ends, before it hides.
  EXPECT_EQ(Log(), (Strings{"create", "activate", "closequery", "close", "deactivate", "hide"}));
  Free(F);
}

// A window of another module's class library (the host's main window, say) on the same thread:
// its clicks count as commands run.
int gForeignClicks = 0;
// Counts presses on the client area and on the caption, which arrive as two different messages,
// and leaves all other behaviour to DefWindowProc.
LRESULT ForeignProc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
  if (Msg == WM_LBUTTONDOWN || Msg == WM_NCLBUTTONDOWN) ++gForeignClicks;
  return DefWindowProc(Wnd, Msg, W, L);
}

TEST_F(FormLife, AModalFormDisablesEveryWindowOfTheThreadWhileItIsUp) {
  WNDCLASSEX C;
  C.lpfnWndProc = ForeignProc;
  C.lpszClassName = "ForeignMainWindow";
  RegisterClassEx(C);
  HWND Foreign = CreateWindowEx(0, "ForeignMainWindow", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 400, 300, 200,
                                0, 0, 0, nullptr);
  std::unique_ptr<TForm> Other(new TForm(Application, 0));
  Other->SetBounds(400, 80, 100, 80);
  auto* Edit = new TEdit(Other.get());
  Edit->SetParent(Other.get());
  Other->Show();
  Edit->SetFocus();
  Pump();
  gForeignClicks = 0;
  TLoggedForm* Modal = NewForm();
  int Turn = 0;
  // Starts as true, so the test fails if the idle handler never runs instead of passing by
  // default.
  bool WhileUp[2] = {true, true};
  // The first idle turn samples the windows and queues two clicks; a later turn ends the loop.
  // Splitting the work gives the loop a chance to handle the clicks while the modal form is still
  // up. The handler captures locals by reference and so has to be removed before they go out of
  // scope.
  Application->OnIdle = [&](TObject*, bool& Done) {
    Done = false;
    if (Turn++ == 0) {
      WhileUp[0] = IsWindowEnabled(Foreign);
      WhileUp[1] = IsWindowEnabled(Other->Handle());
      // The foreign window covers 500 to 800 across and 400 to 600 down, so (650, 410) falls near
      // its top edge and (650, 500) in its middle.
      InjectClick(mbLeft, {650, 410});  // the caption and the client area
      InjectClick(mbLeft, {650, 500});
    } else {
      Modal->SetModalResult(mrOk);
    }
  };
  EXPECT_EQ(Modal->ShowModal(), mrOk);
  Application->OnIdle = nullptr;
  EXPECT_FALSE(WhileUp[0]) << "a window of no form of this class library";
  EXPECT_FALSE(WhileUp[1]);
  EXPECT_EQ(gForeignClicks, 0) << "no click reached it";
  EXPECT_TRUE(IsWindowEnabled(Foreign));
  EXPECT_TRUE(IsWindowEnabled(Other->Handle()));
  Pump();
  EXPECT_TRUE(Edit->Focused()) << "the focus comes back where it was";
  // The same point as before, now with the modal form gone: the count going from 0 to 1 shows that
  // the earlier clicks were held back by the disabling and did not simply miss.
  InjectClick(mbLeft, {650, 500});
  Pump();
  EXPECT_EQ(gForeignClicks, 1);
  DestroyWindow(Foreign);
  Free(Modal);
}

TEST_F(FormLife, PositionCentresOnTheScreenOrTheOwnerForm) {
  std::unique_ptr<TForm> Owner(new TForm(Application, 0));
  Owner->SetBounds(100, 100, 400, 300);
  Owner->Show();
  struct TCase {
    TPosition Position;
    TRect Expected;
  };
  Integer SW = Screen->Width(), SH = Screen->Height();
  // For the owner case, the owner spans 100 to 500 and 100 to 400, so its centre is (300, 250).
  // Half of the 200 by 100 form is taken off, which gives (200, 200) to (400, 300). poDesigned
  // leaves the bounds as set.
  const TCase Cases[] = {
      {poDesigned, {10, 20, 210, 120}},
      {poScreenCenter, {(SW - 200) / 2, (SH - 100) / 2, (SW - 200) / 2 + 200, (SH - 100) / 2 + 100}},
      {poOwnerFormCenter, {200, 200, 400, 300}},
  };
  for (const TCase& C : Cases) {
    std::unique_ptr<TForm> F(new TForm(Owner.get(), 0));
    F->SetBounds(10, 20, 200, 100);
    F->SetPosition(C.Position);
    F->Show();
    Pump();
    EXPECT_EQ(F->BoundsRect(), C.Expected) << int(C.Position);
  }
}

TEST_F(FormLife, AFormWithAParentWindowLivesInsideIt) {
  std::unique_ptr<TForm> Host(new TForm(Application, 0));
  Host->SetBounds(50, 50, 300, 200);
  Host->Show();
  std::unique_ptr<TForm> Inner(new TForm(nullptr, 0));
  Inner->SetBorderStyle(bsNone);
  Inner->SetParentWindow(Host->Handle());
  Inner->SetBounds(10, 10, 100, 50);
  Inner->Show();
  Pump();
  EXPECT_EQ(GetParent(Inner->Handle()), Host->Handle());
  EXPECT_TRUE(GetWindowLong(Inner->Handle(), GWL_STYLE) & WS_CHILD);
  // Inner has no border, so its client origin is its window origin, and the bounds set above count
  // from the host's client area rather than from the screen.
  EXPECT_EQ(Inner->ClientToScreen({0, 0}), Host->ClientToScreen({10, 10}));
}

TEST_F(FormLife, ParentPropertiesFollowTheParentUntilSetOnTheControl) {
  std::unique_ptr<TForm> F(new TForm(Application, 0));
  auto* Panel = new TPanel(F.get());
  Panel->SetParent(F.get());
  auto* Inherits = new TLabel(F.get());
  Inherits->SetParent(Panel);
  auto* Own = new TLabel(F.get());
  Own->SetParent(Panel);
  // Setting a font name or a colour on the control itself turns its ParentFont or ParentColor off.
  // This is done before the form changes, so that those changes have something to skip.
  Own->Font()->SetName("Courier New");
  Own->SetColor(clYellow);
  EXPECT_FALSE(Own->ParentFont());
  EXPECT_FALSE(Own->ParentColor());
  F->Font()->SetName("Arial");
  F->SetColor(clAqua);
  F->SetShowHint(true);
  EXPECT_EQ(Inherits->Font()->Name(), "Arial");  // through the panel
  EXPECT_EQ(Inherits->Color(), clAqua);
  EXPECT_TRUE(Inherits->ShowHint());
  EXPECT_EQ(Own->Font()->Name(), "Courier New");
  EXPECT_EQ(Own->Color(), clYellow);
  // Turning the flag on again takes over the parent's current font at once; the form's font does
  // not have to change a second time.
  Own->SetParentFont(true);
  EXPECT_EQ(Own->Font()->Name(), "Arial");
}

TEST_F(FormLife, MouseEnterAndLeaveFollowThePointer) {
  std::unique_ptr<TForm> F(new TForm(Application, 0));
  F->SetBounds(0, 0, 300, 200);
  auto* A = new TPanel(F.get());
  A->SetParent(F.get());
  A->SetBounds(10, 10, 80, 50);
  auto* B = new TLabel(F.get());
  B->SetParent(F.get());
  B->SetBounds(150, 10, 80, 20);
  B->SetCaption("label");
  Strings Events;
  A->OnMouseEnter = TNotifyEvent([&](TObject*) { Events.push_back("enter panel"); });
  A->OnMouseLeave = TNotifyEvent([&](TObject*) { Events.push_back("leave panel"); });
  B->OnMouseEnter = TNotifyEvent([&](TObject*) { Events.push_back("enter label"); });
  B->OnMouseLeave = TNotifyEvent([&](TObject*) { Events.push_back("leave label"); });
  F->Show();
  Pump();
  InjectMouseMove(Centre(A));
  Pump();
  InjectMouseMove(Centre(B));
  Pump();
  // The panel covers 10 to 90 by 10 to 60 and the label 150 to 230 by 10 to 30, so (200, 120) lies
  // on the bare form. Each move is pumped before the next one, so that every stop of the pointer
  // is handled.
  InjectMouseMove(At(F.get(), {200, 120}));
  Pump();
  EXPECT_EQ(Events, (Strings{"enter panel", "leave panel", "enter label", "leave label"}));
}

TEST_F(Align, TheAlignmentOrderIsTopBottomLeftRightClientWithTheirPositionsKept) {
  std::unique_ptr<TForm> F(new TForm(nullptr, 0));
  F->SetBorderStyle(bsNone);
  F->SetBounds(0, 0, 300, 200);
  // The bounds are set before the alignment because the position decides the order among panels
  // aligned to the same side. Top2 is created first but placed at 50, so it must come below Top1
  // at 0.
  auto Add = [&](TAlign A, Integer L, Integer T, Integer W, Integer H) {
    auto* P = new TPanel(F.get());
    P->SetParent(F.get());
    P->SetBounds(L, T, W, H);
    P->SetAlign(A);
    return P;
  };
  TPanel* Top2 = Add(alTop, 0, 50, 10, 20);
  TPanel* Top1 = Add(alTop, 0, 0, 10, 30);
  TPanel* Left = Add(alLeft, 0, 0, 40, 10);
  TPanel* Right = Add(alRight, 0, 0, 25, 10);
  TPanel* Bottom = Add(alBottom, 0, 0, 10, 15);
  TPanel* Client = Add(alClient, 0, 0, 10, 10);
  F->HandleNeeded();
  F->Realign();
  struct TCase {
    TPanel* Panel;
    TRect Expected;
    const char* What;
  };
  // With no border the client area is the full 300 by 200. The tops take 30 + 20, the bottom
  // starts at 200 - 15 = 185, the right panel at 300 - 25 = 275, and the client panel keeps 40 to
  // 275 by 50 to 185.
  const TCase Cases[] = {
      {Top1, {0, 0, 300, 30}, "the top panel placed higher comes first"},
      {Top2, {0, 30, 300, 50}, "the next top panel below it"},
      {Bottom, {0, 185, 300, 200}, "bottom before left and right"},
      {Left, {0, 50, 40, 185}, "left between the tops and the bottom"},
      {Right, {275, 50, 300, 185}, "right likewise"},
      {Client, {40, 50, 275, 185}, "the client panel takes what is left"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(C.Panel->BoundsRect(), C.Expected) << C.What;
  // Constraints hold the left panel's width when asked to grow.
  Left->Constraints()->SetMaxWidth(30);
  // The request for 100 is cut to the maximum of 30, and the client panel's left edge follows from
  // 40 to 30 without a call to Realign.
  Left->SetWidth(100);
  EXPECT_EQ(Left->Width(), 30);
  EXPECT_EQ(Client->Left(), 30);
}

// A data module whose OnCreate fails: the application shows the error, unless the module's own
// HandleCreateException declines it, and then it passes on.
class TFailingModule : public TDataModule {
public:
  TFailingModule() : TDataModule(nullptr, 0) {
    OnCreate = [](TObject*) { throw EConvertError("no data"); };
  }
  bool Decline = false;
  // Makes the protected creation step callable, so the test chooses when OnCreate throws and can
  // set Decline first.
  void Create() { DoCreate(); }

protected:
  // When Decline is set the base class is not asked at all, and the false result lets the
  // exception travel on to the caller.
  bool HandleCreateException() override { return !Decline && TDataModule::HandleCreateException(); }
};

TEST_F(FormLife, ADataModulesCreateErrorGoesToTheApplicationUnlessTheModuleDeclinesIt) {
  std::string Shown;
  Application->OnException = [&](TObject* Sender, Exception* E) {
    Shown = std::string(Sender->ClassName()) + ": " + E->Message;
  };
  TFailingModule Module;
  Module.Create();
  Application->OnException = nullptr;
  // The sender reports TDataModule because TFailingModule does not register a class name of its
  // own.
  EXPECT_EQ(Shown, "TDataModule: no data");
  Module.Decline = true;
  EXPECT_THROW(Module.Create(), EConvertError);
}

}  // namespace
}  // namespace qw::test

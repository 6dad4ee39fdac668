// Faults the containers and small controls do not have: one row per fault, each a small scene
// that would show it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "base/FormStreams.h"
#include "base/Streams.h"
#include "platform/DropFiles.h"
#include "platform/Input.h"
#include "controls/Startup.h"
#include "controls/FlatButtons.h"
#include "controls/Edits.h"
#include "controls/ExtEdits.h"
#include "controls/PageControl.h"
#include "controls/Progress.h"
#include "controls/Split.h"
#include "controls/SplitButton.h"
#include "controls/Status.h"
#include "controls/ThemeContainers.h"
#include "controls/Track.h"
#include "ControlsTestKit.h"
#include "support/FormTestKit.h"
#include "support/TestSupport.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

// Fixture for the table below. Starting the control units belongs to the suite, not to a row, so
// the rows share that set-up while each gets a form of its own from the loop at the end.
// DroppedSplitButton builds the scene that the three pop-up rows begin from.
class XPContainersFaults : public XPFormTest {
protected:
  static void SetUpTestSuite() {
    // The base set-up runs before the units are started, and TearDownTestSuite goes the other way
    // round, finalizing the edits before the base is torn down.
    XPFormTest::SetUpTestSuite();
    for (auto* Start : {Initialize_WinXPButtons, Initialize_XPExtCtrls, Initialize_XPPanels, Initialize_XPSplit,
                        Initialize_XPPageControl, Initialize_XPCombo, Initialize_XPExtEdits, Initialize_XPStatus,
                        Initialize_XPButton, Initialize_XPTrack, Initialize_XPSplitButton, Initialize_XPProgress})
      Start();
  }
  static void TearDownTestSuite() {
    Finalize_XPExtEdits();
    XPFormTest::TearDownTestSuite();
  }
  /// A split button on the shown form, its list box dropped by a press on the drop part.
  std::pair<TXPSplitButton*, TListBox*> DroppedSplitButton() {
    auto* B = Put<TXPSplitButton>(10, 10, 100, 25);
    // The form owns the list, not the button, so deleting the button leaves the list to be
    // examined and the form to free it.
    auto* List = new TListBox(Form.get());
    List->SetBounds(0, 0, 60, 60);
    B->SetPopupControl(List);
    ShowForm();
    // The button is 100 wide, so x = 92 lies 8 pixels from its right edge, inside the drop part.
    InjectClick(mbLeft, At(B, {92, 12}));
    Pump();
    return {B, List};
  }
};

/// A window procedure put on a window after another one: it counts what passes and hands it on.
struct TLaterSubclass {
  HWND Wnd;
  WNDPROC Saved, Self;
  int Seen = 0;
  explicit TLaterSubclass(HWND W) : Wnd(W) {
    // Read before the new procedure goes in; read afterwards, Saved would be Self and the
    // forwarding call would recurse without end.
    Saved = reinterpret_cast<WNDPROC>(GetWindowLongPtr(W, GWLP_WNDPROC));
    Self = MakeObjectInstance([this](TMessage& M) {
      ++Seen;
      M.Result = CallWindowProc(Saved, Wnd, M.Msg, M.WParam, M.LParam);
    });
    SetWindowLongPtr(W, GWLP_WNDPROC, NativeInt(Self));
  }
  ~TLaterSubclass() {
    // The window may already be gone, hence the check. The saved procedure goes back before the
    // instance is freed, or the window would be left pointing at freed code.
    if (IsWindow(Wnd)) SetWindowLongPtr(Wnd, GWLP_WNDPROC, NativeInt(Saved));
    FreeObjectInstance(Self);
  }
};

TEST_F(XPContainersFaults, EachFaultAsARow) {
  TTempFolder Temp;
  // Points the variable into the temporary folder for the whole table. Being declared after Temp,
  // it is destroyed first, so the variable stops naming the folder before Temp goes.
  TEnvScope Home{"QUILLWORK_HOME", Temp.Path("home").c_str()};
  struct {
    const char* Fault;
    // Returns void because ASSERT_ macros leave the function they stand in; a fatal failure
    // therefore ends its own row and the loop goes on to the next.
    std::function<void()> Check;
  } const Rows[] = {
      {"a tab control holding a control that is no tab sheet is freed without an error",
       [&] {
         auto* T = Put<TWinXPTabControl>(10, 10, 200, 100);
         auto* E = new TXPEdit(Form.get());
         E->SetParent(T);
         ShowForm();
         EXPECT_NO_THROW(delete T);
       }},
      {"a press beside every tab changes nothing",
       [&] {
         auto* T = Put<TWinXPTabControl>(10, 10, 300, 100);
         T->Tabs()->SetCommaText("One,Two");
         ShowForm();
         int Changes = 0;
         T->OnChange = TNotifyEvent([&](TObject*) { ++Changes; });
         const TPoint Beside{250, T->StripRect().Top + 5};
         // Guards the scene: were the two tabs wide enough to reach x = 250, the press would
         // select one and the row would prove nothing.
         ASSERT_EQ(T->IndexOfTabAt(Beside.X, Beside.Y), -1);
         T->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(Beside.X, Beside.Y));
         EXPECT_EQ(T->ActiveIndex(), 0);
         EXPECT_EQ(Changes, 0);
       }},
      {"a stored Splitting does not reset the stored SplitterPosition",
       [&] {
         TXPSplitPanel S(nullptr);
         // The order of the stored lines is the point. SplitterPosition comes before Splitting, so
         // the 40 is already in place when the orientation is set and must survive that.
         ReadFromText(&S,
                      "object Split: TXPSplitPanel\n  Width = 300\n  Height = 200\n  SplitterPosition = 40\n"
                      "  Splitting = xskVertical\nend\n");
         EXPECT_EQ(S.Splitting(), xskVertical);
         EXPECT_EQ(S.SplitterPosition(), 40);
       }},
      {"dropped files reach OnDropFiles with their names and the drop is released",
       [&] {
         auto* E = Put<TXPDirectoryEdit>(10, 10, 150, 22);
         E->SetAcceptFiles(true);
         ShowForm();
         std::vector<AnsiString> Got;
         E->OnDropFiles = TNotifyEvent([&](TObject*) {
           // The names are copied inside the handler because the list is empty again once the
           // event is over, as the count check below shows.
           for (Integer I = 0; I < E->DroppedFiles()->Count(); ++I) Got.push_back(E->DroppedFiles()->Strings(I));
         });
         const size_t Before = OpenDropHandles();
         ASSERT_TRUE(InjectDropFiles(E->Handle(), {"/tmp/a.pas", "/tmp/b.pas"}, {5, 5}));
         EXPECT_EQ(Got, (std::vector<AnsiString>{"/tmp/a.pas", "/tmp/b.pas"}));
         EXPECT_EQ(OpenDropHandles(), Before);
         EXPECT_EQ(E->DroppedFiles()->Count(), 0) << "the names are there while the event runs";
         E->SetAcceptFiles(false);
         EXPECT_FALSE(InjectDropFiles(E->Handle(), {"/tmp/c.pas"}, {5, 5}));
       }},
      {"a history keeps at most its fixed number of entries, the newest",
       [&] {
         TXPHistoryEdit H(nullptr);
         H.SetName("Long");
         for (Integer I = 0; I < cXPHistoryMaxEntries + 20; ++I) {
           H.SetText(AnsiString("entry ") + std::to_string(I));
           H.HistoryChanged();
         }
         EXPECT_EQ(H.Items()->Count(), cXPHistoryMaxEntries);
         EXPECT_EQ(H.Items()->Strings(0), "entry " + std::to_string(cXPHistoryMaxEntries + 19));
         H.SaveHistory();
         TXPHistoryEdit Again(nullptr);
         // The second edit takes the same name as the first, the one thing here that ties it to
         // the saved history. The limit must hold after the round trip too.
         Again.SetName("Long");
         Again.LoadHistory();
         EXPECT_EQ(Again.Items()->Count(), cXPHistoryMaxEntries);
       }},
      {"assigning nil to InsideControl takes the old control off the host panel",
       [&] {
         auto* Bar = Put<TXStatusBar>(0, 0, 300, 20);
         auto* Panel = static_cast<TXStatusPanel*>(Bar->Panels()->Add());
         auto* E = new TEdit(Form.get());
         Panel->SetInsideControl(E);
         ShowForm();
         ASSERT_EQ(E->Parent(), Panel->Panel());
         Panel->SetInsideControl(nullptr);
         EXPECT_EQ(E->Parent(), nullptr);
         // The alignment is checked as well as the parent, so that a released control does not
         // carry the panel's layout into its next parent.
         EXPECT_EQ(E->Align(), alNone);
       }},
      {"host panels are freed with the status bar",
       [&] {
         auto* Bar = Put<TXStatusBar>(0, 0, 300, 20);
         auto* E = new TEdit(Form.get());
         static_cast<TXStatusPanel*>(Bar->Panels()->Add())->SetInsideControl(E);
         ShowForm();
         TPanel* Host = static_cast<TXStatusPanel*>(Bar->Panels()->Items(0))->Panel();
         ASSERT_NE(Host, nullptr);
         bool Freed = false;
         struct TWatch : TComponent {
           bool* Flag;
           TPanel* Host;
           // FreeNotification makes the host report its own destruction to the watcher.
           // Notification only compares the pointer, so the dying panel is not dereferenced.
           TWatch(bool* F, TPanel* H) : TComponent(nullptr), Flag(F), Host(H) { H->FreeNotification(this); }
           void Notification(TComponent* C, TOperation Op) override {
             if (C == Host && Op == opRemove) *Flag = true;
           }
         } Watch(&Freed, Host);
         delete Bar;
         EXPECT_TRUE(Freed);
         EXPECT_EQ(E->Parent(), nullptr) << "the hosted control stays with its owner";
       }},
      {"a press released outside a button that can stay down changes nothing",
       [&] {
         auto* B = Put<TXPButton>(10, 10, 80, 24);
         B->SetCanBeDown(true);
         int Clicks = 0;
         B->OnClick = TNotifyEvent([&](TObject*) { ++Clicks; });
         ShowForm();
         InjectMouseMove(Centre(B));
         InjectMouseDown(mbLeft, Centre(B));
         // The button is 80 by 24, so (200, 200) is well outside it. The move comes before the
         // release so that the button sees the pointer leave while still pressed.
         InjectMouseMove(At(B, {200, 200}));
         InjectMouseUp(mbLeft, At(B, {200, 200}));
         Pump();
         EXPECT_FALSE(B->Down());
         EXPECT_EQ(Clicks, 0);
         InjectClick(mbLeft, Centre(B));
         Pump();
         EXPECT_TRUE(B->Down()) << "a click inside still toggles it";
       }},
      {"a frequency of 0 with automatic ticks does not divide by zero",
       [&] {
         auto* T = Put<TXPTrackBar>(10, 10, 150, 45);
         T->SetFrequency(0);
         ShowForm();
         EXPECT_NO_THROW(TWindowShot(Form->Handle()));
       }},
      {"a track no longer than the thumb does not divide by zero",
       [&] {
         auto* T = Put<TXPTrackBar>(10, 10, 20, 45);
         // States the precondition: the thumb has no room to travel, so a conversion between
         // pixels and values that divides by the free length would divide by zero or less.
         ASSERT_LE(T->TrackLength(), T->ThumbBreadth());
         EXPECT_EQ(T->ValueAt(15), T->Min());
         EXPECT_EQ(T->PixelOf(5), 0);
         ShowForm();
         // Press and drag take the same conversions through the mouse handlers; moving from 10 to
         // 15 must leave the position at the minimum.
         T->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
         T->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(15, 10));
         EXPECT_EQ(T->Position(), T->Min());
       }},
      {"destroying the split button while its pop-up shows gives the window its procedure back",
       [&] {
         // Taken before the pop-up opens, since the window has a different procedure while it
         // shows.
         const NativeInt Before = GetWindowLongPtr(Form->Handle(), GWLP_WNDPROC);
         auto [B, List] = DroppedSplitButton();
         ASSERT_NE(B->Container(), nullptr);
         EXPECT_NE(GetWindowLongPtr(Form->Handle(), GWLP_WNDPROC), Before);
         delete B;
         EXPECT_EQ(GetWindowLongPtr(Form->Handle(), GWLP_WNDPROC), Before);
         EXPECT_EQ(List->Parent(), nullptr);
         Form->Perform(WM_NCACTIVATE, 0, 0);  // nothing of the button answers any more
       }},
      {"a subclass put on after the pop-up's is never taken off",
       [&] {
         TXPSplitButton* B = DroppedSplitButton().first;
         ASSERT_NE(B->Container(), nullptr);
         {
           TLaterSubclass Later(Form->Handle());
           delete B;
           // Putting the original procedure back here would cut the later one out of the chain, so
           // the button must leave the window alone when it is no longer on top.
           EXPECT_EQ(GetWindowLongPtr(Form->Handle(), GWLP_WNDPROC), NativeInt(Later.Self));
           // Sampled after the deletion, so messages sent during it do not count towards the
           // single one expected next.
           const int Seen = Later.Seen;
           SendMessage(Form->Handle(), WM_NULL, 0, 0);
           EXPECT_EQ(Later.Seen, Seen + 1) << "the later procedure still runs, and passes messages on";
         }
         // Leaving the block put back the procedure Later had found, the one in place while the
         // pop-up showed. This message therefore runs through it with the button already deleted,
         // and it must still cope.
         SendMessage(Form->Handle(), WM_NULL, 0, 0);
       }},
      {"destroying the form while a pop-up shows is safe",
       [&] {
         TXPSplitButton* B = DroppedSplitButton().first;
         ASSERT_NE(B->Container(), nullptr);
         EXPECT_NO_THROW(Form.reset());
         NewForm();
       }},
      {"a theme's chunk size that cancels its space does not divide by zero",
       [&] {
         SetXPThemesEnabled(true);
         auto* P = Put<TXPProgressBar>(10, 10, 150, 17);
         P->SetPosition(50);
         // The first two pairs add up to zero, 0 + 0 and 2 - 2, while the third has an empty chunk
         // with a real space. Chunk plus gap in the layout must come out positive for all three.
         for (auto [Chunk, Space] : {std::pair{0, 0}, {2, -2}, {0, 2}}) {
           xp::SetThemeProgressSizes(Chunk, Space);
           EXPECT_GT(P->Layout().Chunk + P->Layout().Gap, 0) << Chunk << "," << Space;
           EXPECT_NO_THROW(ShowForm());
         }
         // These settings are not made on the bar and would outlive it, so they are set again
         // before the next row. An ASSERT_ added above would leave the lambda early and skip this.
         xp::SetThemeProgressSizes(-1, -1);
         SetXPThemesEnabled(false);
       }},
  };
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Fault);
    // A fresh form for each row keeps controls from leaking between scenes; the pump after the
    // reset handles messages still queued before the next row starts.
    NewForm();
    R.Check();
    Form.reset();
    Pump();
  }
}

}  // namespace
}  // namespace qw::test

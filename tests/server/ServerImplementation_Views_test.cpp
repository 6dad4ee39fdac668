/*
 * Checks the wrappers that let a host place a module's forms in its own windows, and the panel,
 * editor and document views that wrap forms in the same way. The shared fixture supplies a fake
 * client, a frame window and a holder that hands out the frame's handle. Watched forms set a flag
 * in their destructor, which lets the tests tell immediate release from release through the
 * message queue. Whether the host is quitting decides between the two, so tests set that result
 * before their wrappers go out of scope. The remaining tests cover focus, dragging, the status bar
 * and view state.
 */
#include "server/ServerImplementation_Views.h"

#include <gtest/gtest.h>

#include "base/Exceptions.h"
#include "platform/Window.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"
#include "support/FormTestKit.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"
#include "ServerTestModule.h"

namespace qw {

using namespace RT_ClientServerInterface;

namespace {

/// A form that reports when it is freed.
class TWatchedForm : public TForm {
public:
  // The flag is written by the destructor, so it must outlive the form, even when the form is
  // released late. The bounds and caption set here are the values later expectations are worked
  // out from.
  explicit TWatchedForm(bool* AFreed) : TForm(nullptr, 0), FFreed(AFreed) {
    SetBounds(30, 40, 200, 120);
    SetCaption("Watches");
  }
  ~TWatchedForm() override { *FFreed = true; }

private:
  bool* FFreed;
};

/// The host's side: a frame window whose handle the holder hands out.
struct ExternalForms : test::FormTest {
  TFakeIClient Host;
  TFakeIExternalFormHolder Holder;
  TForm* Frame = nullptr;
  bool Freed = false;
  void SetUp() override {
    SetClient(&Host);
    Frame = new TForm(nullptr, 0);
    Frame->SetBounds(0, 0, 400, 300);
    HoldFrameWindow();
  }
  // The frame is freed while the client is still set, and the base class cleans up last.
  void TearDown() override {
    Free(Frame);
    SetClient(nullptr);
    test::FormTest::TearDown();
  }
  // Copies the handle as it is now, and asking for it creates the window if there is none. After
  // the frame's window has been recreated this has to be called again, or the holder would hand
  // out the old handle.
  void HoldFrameWindow() { Holder.Results.GetParentWindow = Cardinal(Frame->Handle()); }
};

TEST_F(ExternalForms, PlacedFormFollowsItsHolderAcrossTheHolderWindowBeingRecreated) {
  auto* Form = new TWatchedForm(&Freed);
  {
    // The wrapper does not own the form, so only the quitting host at the end of the block makes
    // it free the form at once.
    ComPtr<TExternalForm> Wrapper(new TExternalForm(Form, false));
    EXPECT_EQ(Form->BorderStyle(), bsNone);
    ASSERT_EQ(Wrapper->SetParentWindow(&Holder), S_OK);
    EXPECT_GT(Holder.FakeRefCount(), 0);
    ASSERT_EQ(Wrapper->ParentWindowCreated(), S_OK);
    EXPECT_TRUE(Form->Visible());
    EXPECT_EQ(Form->ParentWindow(), Frame->Handle());
    EXPECT_EQ(GetParent(Form->Handle()), Frame->Handle());
    // Left 30 plus width 200 gives 230, and top 40 plus height 120 gives 160.
    EXPECT_EQ(Form->BoundsRect(), TRect(30, 40, 230, 160));  // attaching does not move it

    // The host's frame window goes and comes back: the form leaves it and enters the new one.
    ASSERT_EQ(Wrapper->ParentWindowDestroyed(), S_OK);
    EXPECT_FALSE(Form->Visible());
    EXPECT_EQ(Form->ParentWindow(), HWND(0));
    EXPECT_FALSE(Form->ControlState().Contains(csRecreating));
    Frame->RecreateWnd();
    Pump();
    // The new handle must be in the holder before the wrapper is told, since the wrapper takes its
    // parent window from there.
    HoldFrameWindow();
    ASSERT_EQ(Wrapper->ParentWindowCreated(), S_OK);
    EXPECT_TRUE(Form->Visible());
    EXPECT_EQ(GetParent(Form->Handle()), Frame->Handle());
    EXPECT_EQ(Form->BoundsRect(), TRect(30, 40, 230, 160));

    // The host lets the view go: nil hides the form and clears its parent window.
    ASSERT_EQ(Wrapper->SetParentWindow(nullptr), S_OK);
    EXPECT_FALSE(Form->Visible());
    EXPECT_EQ(Form->ParentWindow(), HWND(0));
    // The holder is set again so that the wrapper still has one to release when it is destroyed;
    // the reference count after the block checks this.
    ASSERT_EQ(Wrapper->SetParentWindow(&Holder), S_OK);
    Host.Results.IsQuitting = true;
  }
  EXPECT_EQ(Holder.FakeRefCount(), 0);  // the wrapper released its holder
  EXPECT_TRUE(Freed);                   // freed at once while the host quits
}

TEST_F(ExternalForms, WithoutHolderTheFormStaysInvisibleAndKeepsItsBounds) {
  auto* Form = new TWatchedForm(&Freed);
  ComPtr<TExternalForm> Wrapper(new TExternalForm(Form, true));
  // A missing holder is not an error: the call succeeds and simply leaves the form unplaced.
  ASSERT_EQ(Wrapper->ParentWindowCreated(), S_OK);
  EXPECT_FALSE(Form->Visible());
  Integer L = 0, T = 0, W = 0, H = 0;
  ASSERT_EQ(Wrapper->GetBounds(L, T, W, H), S_OK);
  // GetBounds gives width and height, not right and bottom, so they are added to the position: 30
  // + 200 and 40 + 120.
  EXPECT_EQ(TRect(L, T, L + W, T + H), TRect(30, 40, 230, 160));
  WideString Caption;
  ASSERT_EQ(Wrapper->GetCaption(&Caption), S_OK);
  EXPECT_EQ(Caption, u"Watches");
}

TEST_F(ExternalForms, ReleasingTheWrappedFormWhileTheHostRuns) {
  struct Case {
    const char* Name;
    // The first three fields are the conditions and the last is the expected result: the form is
    // freed at once if the host is quitting or the wrapper owns it. Otherwise it survives the
    // wrapper until the messages are pumped, with or without a window.
    bool Quitting, OwnsForm, HasWindow, FreedAtOnce;
  };
  for (const Case& C : {Case{"quitting", true, false, true, true}, Case{"owned", false, true, true, true},
                        Case{"released through its window", false, false, true, false},
                        Case{"released through a delayed destroyer", false, false, false, false}}) {
    SCOPED_TRACE(C.Name);
    Freed = false;
    Host.Results.IsQuitting = C.Quitting;
    auto* Form = new TWatchedForm(&Freed);
    {
      ComPtr<TExternalForm> Wrapper(new TExternalForm(Form, C.OwnsForm));
      // Asking the form itself for its handle creates the window, whereas the wrapper's GetHandle
      // only reports one that exists.
      if (C.HasWindow) Form->Handle();
      // Starts as a non-zero value so that the zero for a form without a window must have been
      // written by the call.
      HWND Handle = HWND(1);
      ASSERT_EQ(Wrapper->GetHandle(&Handle), S_OK);
      EXPECT_EQ(Handle != 0, C.HasWindow);  // asking does not make a window
    }
    EXPECT_EQ(Freed, C.FreedAtOnce);
    Pump();
    EXPECT_TRUE(Freed);
  }
}

TEST_F(ExternalForms, WithoutFormOperationsThatNeedOneFailAndTheOthersDoNothing) {
  ComPtr<TExternalForm> Wrapper(new TExternalForm(nullptr, false));
  Integer L, T, W, H;
  EXPECT_EQ(Wrapper->GetBounds(L, T, W, H), E_UNEXPECTED);
  EXPECT_EQ(Wrapper->Show(), E_UNEXPECTED);
  EXPECT_EQ(Wrapper->Hide(), E_UNEXPECTED);
  EXPECT_EQ(Wrapper->SetBounds(1, 2, 3, 4), E_UNEXPECTED);
  EXPECT_EQ(Wrapper->ParentWindowCreated(), E_UNEXPECTED);
  EXPECT_EQ(Wrapper->FocusFirstTabStop(), E_UNEXPECTED);
  // Filled beforehand, so the empty caption shows that the call clears the output even without a
  // form.
  WideString Caption = u"x";
  EXPECT_EQ(Wrapper->GetCaption(&Caption), S_OK);
  EXPECT_EQ(Caption, u"");
  EXPECT_EQ(Wrapper->SetFocus(), S_OK);
  EXPECT_EQ(Wrapper->ParentWindowDestroyed(), S_OK);
}

TEST_F(ExternalForms, FocusFirstTabStopSkipsControlsWithoutTabStop) {
  auto* Form = new TWatchedForm(&Freed);
  auto* Panel = new TPanel(Form);
  Panel->SetParent(Form);
  auto* NoStop = new TEdit(Form);
  NoStop->SetParent(Panel);
  // NoStop comes first in the panel but is no tab stop, so the search has to pass over it and go
  // on to Nested. Both lie inside the panel, so looking only at the form's direct children would
  // find neither.
  NoStop->SetTabStop(false);
  auto* Nested = new TEdit(Form);
  Nested->SetParent(Panel);
  Nested->SetTop(40);
  ComPtr<TExternalForm> Wrapper(new TExternalForm(Form, true));
  EXPECT_EQ(Wrapper->FindFirstTabStop(), Nested);
  Form->Show();
  ASSERT_EQ(Wrapper->FocusFirstTabStop(), S_OK);
  EXPECT_EQ(Form->ActiveControl(), Nested);
}

/// A document whose editor view shows a form of its own.
class TViewedDocument : public TTestDocument {
public:
  TViewedDocument(bool* AFreed) : TTestDocument(nullptr, "TEXT", "a.txt"), FFreed(AFreed) {}
  // An extra reference for the tests. It keeps the view alive independently of the document's own
  // list, so tests drop it explicitly when they are done.
  ComPtr<IServerDocumentView> View;

protected:
  // Runs as part of TServerDocument::New: the tests use View straight after that call. The editor
  // view is given this document as its owner.
  void CreateViews() override {
    View = new TServerDocumentEditorView("ScriptEditor", this, new TWatchedForm(FFreed));
    AddView(View.Get());
  }

private:
  bool* FFreed;
};

class TStateView : public TServerPanelView {
public:
  using TServerPanelView::TServerPanelView;

protected:
  AnsiString GetViewStateString() override { return "Top=3"; }
};

TEST_F(ExternalForms, ViewsAnswerTheirKindNameAndState) {
  Host.Results.IsQuitting = true;
  // Declared before the document and its view, so that it still exists when their form's
  // destructor writes to it.
  bool Freed2 = false;
  ComPtr<IServerView> Panel(new TStateView("CallStack", new TWatchedForm(&Freed)));
  ComPtr<TViewedDocument> Document = TServerDocument::New<TViewedDocument>(&Freed2);
  ComPtr<IServerDocumentView> Editor = Document->View;
  LongBool IsPanel = 0;
  ASSERT_EQ(Panel->GetIsPanel(&IsPanel), S_OK);
  EXPECT_NE(IsPanel, 0);
  ASSERT_EQ(Editor->GetIsPanel(&IsPanel), S_OK);
  EXPECT_EQ(IsPanel, 0);
  WideString Name, State, Favorite;
  ASSERT_EQ(Panel->GetViewName(&Name), S_OK);
  EXPECT_EQ(Name, u"CallStack");
  ASSERT_EQ(Panel->GetViewState(&State), S_OK);
  EXPECT_EQ(State, u"Top=3");
  // Both values of the flag must give the plain view state, as this view supplies no separate one
  // for favorites.
  for (LongBool Flag : {LongBool(0), LongBool(-1)}) {
    ASSERT_EQ(Panel->GetFavoritesViewState(Flag, &Favorite), S_OK);
    EXPECT_EQ(Favorite, State);
  }
  ComPtr<IExternalForm> AsForm;
  // The editor view is also an external form, so the host can place it and ask for its caption
  // through the same object.
  ASSERT_TRUE(Supports(Editor, AsForm));
  WideString Caption;
  ASSERT_EQ(AsForm->GetCaption(&Caption), S_OK);
  EXPECT_EQ(Caption, u"Watches");

  // The host keeps the editor view longer than the document.
  ComPtr<IServerDocument> Owner;
  ASSERT_EQ(Editor->GetOwnerDocument(Owner.Put()), S_OK);
  EXPECT_EQ(Owner.Get(), static_cast<IServerDocument*>(Document.Get()));
  // Owner and Document both hold the document, so both must be let go before it can be destroyed.
  // Editor alone then keeps the view alive.
  Owner = nullptr;
  Document->View = nullptr;
  Document = nullptr;
  // The view must not keep a pointer to the destroyed document; it succeeds and answers null
  // instead.
  ASSERT_EQ(Editor->GetOwnerDocument(Owner.Put()), S_OK);
  EXPECT_EQ(Owner.Get(), nullptr);
}

TEST_F(ExternalForms, ViewsRefuseWhatIsDraggedOverThem) {
  Host.Results.IsQuitting = true;
  bool Freed2 = false;
  ComPtr<IServerView> Panel(new TServerPanelView("CallStack", new TWatchedForm(&Freed)));
  ComPtr<TViewedDocument> Document = TServerDocument::New<TViewedDocument>(&Freed2);
  ComPtr<IServerView> Editor(Document->View.Get());
  for (IServerView* View : {Panel.Get(), Editor.Get()}) {
    // A new drag object for each view, so that its journal starts empty and the count of one call
    // below holds for both.
    TFakeIServerViewDragObject Dragged;
    ComPtr<IServerViewDragTarget> Target;
    ASSERT_TRUE(Supports(View, Target));
    ASSERT_EQ(Target->DragTargetOperation1(&Dragged), S_OK);
    EXPECT_EQ(Dragged.FakeJournal().Texts(),
              std::vector<std::string>{"DragObjectOperation6(" + std::to_string(LoadCursor(0, IDC_NO)) + ")"});
    EXPECT_EQ(Target->DragTargetOperation2(&Dragged), S_OK);
    EXPECT_EQ(Target->DragTargetOperation3(&Dragged), S_OK);
    EXPECT_EQ(Target->DragTargetOperation4(&Dragged), S_OK);
    // Starts as true, so the refusal must have been written by the call.
    Boolean Accepted = true;
    ASSERT_EQ(Target->DragTargetOperation5(&Dragged, 10, 20, &Accepted), S_OK);
    EXPECT_FALSE(Accepted);
    EXPECT_EQ(Dragged.FakeJournal().Count(), 1u) << "only the cursor is set";
    // A null drag object is accepted and does nothing, while an exception thrown by a real one
    // comes back as E_UNEXPECTED.
    EXPECT_EQ(Target->DragTargetOperation1(nullptr), S_OK);
    Dragged.On.DragObjectOperation6 = [](HCURSOR) { throw Exception("no cursor"); };
    EXPECT_EQ(Target->DragTargetOperation1(&Dragged), E_UNEXPECTED) << "the failure reaches the host";
  }
  Editor = nullptr;
  Document->View = nullptr;
}

TEST_F(ExternalForms, EditorViewClearsTheStatusBarThroughItsEditorForm) {
  Host.Results.IsQuitting = true;
  TFakeIGUIManager Gui;
  Host.Results.GetGUIManager = &Gui;
  auto* Editor = new TServerEditorForm(nullptr, 0);
  ComPtr<TServerDocumentEditorView> View(new TServerDocumentEditorView("ScriptEditor", nullptr, Editor));
  // Constructing the view also links the editor form back to it, and no document is needed for
  // that.
  EXPECT_EQ(Editor->EditorView(), View.Get());
  ASSERT_EQ(View->UpdateStatusBar(), S_OK);
  // Clearing takes three calls, the last of them setting index 3 to an empty text.
  EXPECT_EQ(Gui.FakeJournal().Count("StatusBar_SetState"), 3u);
  EXPECT_EQ(Gui.FakeJournal().Last(), "StatusBar_SetState(3, '')");
  Host.Results.GetGUIManager = nullptr;  // the client outlives this test's manager
}

/// An editor form that keeps a view state of its own.
class TStatefulEditor : public TServerEditorForm {
public:
  // The form has no owner; the view created around it takes care of its release.
  TStatefulEditor() : TServerEditorForm(nullptr, 0) {}
  void GetViewState(AnsiString& AState) override { AState = State; }
  void SetViewState(const AnsiString& AState) override { State = AState; }
  AnsiString State = "Line=12";
};

TEST_F(ExternalForms, DocumentViewsPassTheirStateToAndFromTheirForms) {
  Host.Results.IsQuitting = true;
  auto* EditorForm = new TStatefulEditor;
  auto* PanelForm = new TStatefulEditor;
  ComPtr<IServerDocumentView> Editor(new TServerDocumentEditorView("ScriptEditor", nullptr, EditorForm));
  ComPtr<IServerDocumentView> Panel(new TServerDocumentPanelView("Outline", nullptr, PanelForm));
  // Each view has its own form, so the second pass still starts from Line=12 although the first
  // has already changed its state to Line=40. Editor and panel views must behave alike here.
  for (auto [View, Form] : {std::pair{Editor.Get(), EditorForm}, std::pair{Panel.Get(), PanelForm}}) {
    WideString State;
    ASSERT_EQ(View->GetViewState(&State), S_OK);
    EXPECT_EQ(State, u"Line=12");
    ASSERT_EQ(View->SetViewState(u"Line=40|Caret=3"), S_OK);
    EXPECT_EQ(Form->State, "Line=40|Caret=3");
    // The favorites state follows the state just set and not the one the form started with.
    ASSERT_EQ(View->GetFavoritesViewState(0, &State), S_OK);
    EXPECT_EQ(State, u"Line=40|Caret=3");
  }
}

}  // namespace
}  // namespace qw

/*
 * Checks options pages and per-document options views, the wrappers through which a host talks to
 * a module's forms. Calls go through the interface, and the tests then look at the form behind it
 * to see what arrived. The page tests cover the modified state, loading and missing or unsuitable
 * forms. The module tests check that pages and views are made by name, and that an unknown name
 * succeeds with a null result.
 */
#include "server/ServerImplementation_Options.h"

#include <gtest/gtest.h>

#include "base/Published.h"
#include "base/SafeCall.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"
#include "support/FormTestKit.h"
#include "support/ModifiedStateEdit.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"
#include "ServerTestModule.h"

namespace qw {

using namespace RT_ClientServerInterface;

namespace {

/// A page with one edit straight on the form and one inside two nested panels; loading fills both
/// and declares the page changed.
class TEditorPage : public TOptionsForm {
  QW_CLASS(TEditorPage, TOptionsForm)
public:
  explicit TEditorPage(TComponent* AOwner) : TOptionsForm(AOwner, 0) {
    SetBounds(0, 0, 300, 200);
    // Every control is owned by the form, while its parent decides where it sits. Font is
    // therefore two panels below the form and can be reached only by walking the nested children.
    Tabs = new test::TModifiedStateEdit(this);
    Tabs->SetParent(this);
    auto* Outer = new TPanel(this);
    Outer->SetParent(this);
    Outer->SetBounds(0, 40, 300, 150);
    auto* Inner = new TPanel(this);
    Inner->SetParent(Outer);
    Font = new test::TModifiedStateEdit(this);
    Font->SetParent(Inner);
  }
  test::TModifiedStateEdit* Tabs;
  test::TModifiedStateEdit* Font;
  Integer Loads = 0;

protected:
  // Both edits and the page's own mark change here, so a page that failed to forget any of them
  // would still read as modified after SetStateControls.
  void LoadControls() override {
    ++Loads;
    Tabs->SetText("4");
    Font->SetText("Courier New");
    DoSetModified(true);  // ignored while loading
  }
};
QW_CLASS_IMPL(TEditorPage, "RT_ServerImplementation_Options_test")

/// A form that is no options page.
class TPlainPage : public TForm {
  QW_CLASS(TPlainPage, TForm)
public:
  explicit TPlainPage(TComponent* AOwner) : TForm(AOwner, 0) {}
};
QW_CLASS_IMPL(TPlainPage, "RT_ServerImplementation_Options_test")

class OptionPages : public test::FormTest {};

// Turns the out parameter of GetModified into a return value, so the tests can use it directly in
// an expectation.
bool Modified(IOptionsPage* Page) { return OleCheck(&IOptionsPage::GetModified, Page); }

TEST_F(OptionPages, ModifiedIsGatheredFromTheControlsAndForgottenAfterLoading) {
  ComPtr<IOptionsPage> Page = CreateOptionsPageFromClass(TEditorPage::StaticClass());
  ASSERT_TRUE(Page);
  // The casts are unchecked: they rely on the factory wrapping the form in a TOptionsPage and on
  // the class passed to it being TEditorPage.
  auto* Form = static_cast<TEditorPage*>(static_cast<TOptionsPage*>(Page.Get())->Form());
  EXPECT_FALSE(Modified(Page.Get()));
  EXPECT_EQ(OleCheck(&IOptionsPage::GetNotificationCode, Page), -1);

  ASSERT_EQ(Page->SetStateControls(), S_OK);
  EXPECT_EQ(Form->Loads, 1);
  EXPECT_FALSE(Form->Loading());
  EXPECT_FALSE(Modified(Page.Get())) << "what loading changed, and its own mark, are forgotten";

  Form->Font->SetText("Consolas");  // a control deep inside nested panels
  EXPECT_TRUE(Modified(Page.Get()));
  // Clearing has to reach the controls as well as the page's mark, because the modified state is
  // gathered from both. If Font stayed changed, the next query would answer true again.
  ASSERT_EQ(Page->SetModified(false), S_OK);
  EXPECT_FALSE(Form->Font->Changed) << "false resets every control";
  EXPECT_FALSE(Modified(Page.Get()));
  ASSERT_EQ(Page->SetModified(true), S_OK);
  EXPECT_TRUE(Modified(Page.Get())) << "the page's own mark";
}

TEST_F(OptionPages, LoadingThatFailsStillEndsTheLoadingState) {
  class TFailingPage : public TEditorPage {
  public:
    using TEditorPage::TEditorPage;
    // The exception must not cross the interface; the caller sees it as E_UNEXPECTED.
    void LoadControls() override { throw EReadError("settings unreadable"); }
  };
  // The page is built directly around a form instance, because the local class declares no class
  // reference of its own for the factory.
  ComPtr<IOptionsPage> Page(new TOptionsPage(new TFailingPage(nullptr)));
  EXPECT_EQ(Page->SetStateControls(), E_UNEXPECTED);
  auto* Form = static_cast<TOptionsForm*>(static_cast<TOptionsPage*>(Page.Get())->Form());
  EXPECT_FALSE(Form->Loading());
  // Marks made while loading are ignored, so this one sticks only if the failed load has ended the
  // loading state.
  ASSERT_EQ(Page->SetModified(true), S_OK);
  EXPECT_TRUE(Form->Modified()) << "not ignored any more";
}

TEST_F(OptionPages, PagesWithoutAnOptionsFormAnswerOnlyWhatNeedsNoForm) {
  EXPECT_FALSE(CreateOptionsPageFromClass(nullptr));
  // A form of the wrong kind still gets a page. The mismatch shows only when a call needs an
  // options form, so a page that is not null does not promise that loading works.
  ComPtr<IOptionsPage> Plain = CreateOptionsPageFromClass(TPlainPage::StaticClass());
  ASSERT_TRUE(Plain);
  Boolean M = true;
  EXPECT_EQ(Plain->GetModified(&M), E_UNEXPECTED);
  EXPECT_EQ(Plain->SetStateControls(), E_UNEXPECTED);
  // Without any form the page counts as unmodified and gives notification code -1, but the state
  // of the controls cannot be fetched.
  ComPtr<IOptionsPage> Empty(new TOptionsPage(nullptr));
  EXPECT_EQ(Empty->GetModified(&M), S_OK);
  EXPECT_FALSE(M);
  // Starts at 0, as M above starts at true, so that the expected answer can come only from the
  // call.
  Integer Code = 0;
  EXPECT_EQ(Empty->GetNotificationCode(&Code), S_OK);
  EXPECT_EQ(Code, -1);
  EXPECT_EQ(Empty->GetStateControls(), E_UNEXPECTED);
}

TEST_F(OptionPages, TheModuleMakesRegisteredPagesByNameInAnyLetterCase) {
  TFakeIClient Host;
  Host.Results.IsQuitting = true;
  SetClient(&Host);
  {
    ComPtr<TTestModule> M = TServerModule::New<TTestModule>(&Host, "Quillwork");
    ComPtr<IOptionsPage> Page;
    // An unknown name is no error: the call returns S_OK and leaves the page null, so callers must
    // test the pointer and not just the result code.
    EXPECT_EQ(M->CreateOptionsPageByName(u"Display", Page.Put()), S_OK);
    EXPECT_FALSE(Page) << "before any registration";
    M->RegisterOptionsPageClass("Display", TEditorPage::StaticClass());
    EXPECT_EQ(M->CreateOptionsPageByName(u"DISPLAY", Page.Put()), S_OK);
    ASSERT_TRUE(Page);
    EXPECT_TRUE(static_cast<TOptionsPage*>(Page.Get())->Form()->Is<TEditorPage>());
    EXPECT_TRUE(static_cast<TOptionsPage*>(Page.Get())->OwnsForm());
    // Page still holds the Display page before this call, so the null afterwards shows that the
    // output is reset for a name that is not registered.
    EXPECT_EQ(M->CreateOptionsPageByName(u"Colors", Page.Put()), S_OK);
    EXPECT_FALSE(Page);
  }
  // The inner block has already released the module and its page, so neither outlives the client
  // they were made with.
  SetClient(nullptr);
}

/// A per-document options form that records what the host asks of it.
class TRecordingOptions : public TDocumentOptionsForm {
public:
  TRecordingOptions() : TDocumentOptionsForm(nullptr, 0) {}
  std::vector<std::string> Calls;
  void Initialize(const AnsiString& Path) override { Calls.push_back("Initialize " + Path); }
  // Answers false so that the forwarded value differs from the true the test starts with.
  bool CanClose() override { return false; }
  void DocumentOptionsOperation2() override { Calls.push_back("Operation2"); }
  void SetControlState(const AnsiString& Id, const AnsiString& Value) override { State[Id] = Value; }
  // Indexing the map adds an empty entry for an unknown id, so reading one returns an empty string
  // instead of failing.
  AnsiString GetControlState(const AnsiString& Id) override { return State[Id]; }
  std::map<AnsiString, AnsiString> State;
};

TEST_F(OptionPages, DocumentOptionsViewsForwardToTheirForm) {
  // The view does not own this form, and the test never deletes it. Releasing the view schedules
  // the release, which is why the messages are pumped after the block.
  auto* Form = new TRecordingOptions;
  {
    ComPtr<TDocumentOptionsView> View(new TDocumentOptionsView(Form));
    EXPECT_EQ(Form->OptionsView, View.Get());
    EXPECT_FALSE(View->OwnsForm());
    ASSERT_EQ(View->Initialize(u"/work/Board.PcbDoc"), S_OK);
    Boolean Can = true;
    ASSERT_EQ(View->CanClose(&Can), S_OK);
    EXPECT_FALSE(Can);
    ASSERT_EQ(View->ForwardToFormSecond(), S_OK);
    ASSERT_EQ(View->SetControlState("Grid", "10mil"), S_OK);
    AnsiString Value;
    ASSERT_EQ(View->GetControlState("Grid", &Value), S_OK);
    EXPECT_EQ(Value, "10mil");
    // Only Initialize and the second operation record themselves; CanClose and the control state
    // are checked through their results instead.
    EXPECT_EQ(Form->Calls, (std::vector<std::string>{"Initialize /work/Board.PcbDoc", "Operation2"}));
  }
  Pump();  // not owned: released after the messages already queued
}

/// A module whose "Board" options are a per-document options form.
class TOptionsModule : public TTestModule {
public:
  using TTestModule::TTestModule;

protected:
  TObject* CreateOptionsForm(const AnsiString& AName) override {
    // Null for any other name is what makes the module hand out a null view for Schematic below.
    return AName == "Board" ? new TRecordingOptions : nullptr;
  }
};

TEST_F(OptionPages, TheModuleWrapsItsDocumentOptionsFormsInViews) {
  TFakeIClient Host;
  Host.Results.IsQuitting = true;
  SetClient(&Host);
  {
    ComPtr<TOptionsModule> M = TServerModule::New<TOptionsModule>(&Host, "Quillwork");
    ComPtr<IDocumentOptionsView> View;
    ASSERT_EQ(M->CreateOptionsView(u"Board", View.Put()), S_OK);
    ASSERT_TRUE(View);
    ASSERT_EQ(View->Initialize(u"/work/Board.PcbDoc"), S_OK);
    // The module returns only the interface, so the form is reached by casting to the view class.
    // This holds as long as the module wraps its options form in a TDocumentOptionsView.
    auto* Form = static_cast<TRecordingOptions*>(static_cast<TDocumentOptionsView*>(View.Get())->OptionsForm());
    EXPECT_EQ(Form->Calls, std::vector<std::string>{"Initialize /work/Board.PcbDoc"});
    ASSERT_EQ(M->CreateOptionsView(u"Schematic", View.Put()), S_OK);
    EXPECT_FALSE(View);
  }
  SetClient(nullptr);
}

}  // namespace
}  // namespace qw

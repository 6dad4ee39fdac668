// The designer's document as its callers use it: every change a command that undo takes back and
// redo makes again, the modified state following the save point, form text that reads back to the
// same text, paste keeping names unique, the unit's code told of fields and handlers, and the
// registry choosing editors.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>

#include "DesignerTestKit.h"
#include "base/AtomicFile.h"
#include "base/ClassRegistry.h"
#include "base/Published.h"
#include "base/Streams.h"
#include "base/TypInfo.h"
#include "components/designer/DesignCommands.h"
#include "components/designer/DesignEditors.h"
#include "components/designer/DesignRegistry.h"
#include "components/designer/FormText.h"
#include "ui/Clipbrd.h"
#include "ui/FormInterfaces.h"
#include "ui/ExtCtrls.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"
#include "support/TestSupport.h"

namespace qw::test {
namespace {

// Inside these tests the fixture's name hides the function FormDesigner, so a call to that
// function has to be written qw::FormDesigner.
class FormDesigner : public DesignedFormTest {
protected:
  // Goes through the designer instead of constructing the button directly, so that each one is
  // named, selected, declared in the unit and undoable. R holds edges, not sizes: the default is
  // 75 wide and 25 high.
  TButton* Button(TComponent* Parent = nullptr, TRect R = {16, 16, 91, 41}) {
    return static_cast<TButton*>(Designer->InsertComponent(TButton::StaticClass(), Parent, R));
  }
};

TEST_F(FormDesigner, InsertedComponentsTakeTheNextFreeDefaultNameAndDeclareTheirField) {
  TButton* B1 = Button();
  TButton* B2 = Button();
  auto* P = static_cast<TPanel*>(Designer->InsertComponent(TPanel::StaticClass(), nullptr, {100, 100, 300, 200}));
  TButton* B3 = Button(P, {8, 8, 60, 30});
  EXPECT_EQ(B1->Name(), "Button1");
  EXPECT_EQ(B2->Name(), "Button2");
  EXPECT_EQ(B3->Name(), "Button3");
  EXPECT_EQ(B3->Parent(), P);
  EXPECT_EQ(B3->Owner(), Form);
  EXPECT_EQ(B1->Caption(), "Button1");
  // An insertion replaces the selection with the new component, even when that component went into
  // a container.
  EXPECT_EQ(Designer->Selection(), std::vector<TComponent*>{B3});
  // A freed name is taken again.
  Designer->SelectComponent(B1);
  // Button2 and Button3 are still there, so the next button must fill the gap at 1 and not go on
  // to 4.
  Designer->DeleteSelection();
  EXPECT_EQ(Button()->Name(), "Button1");
  // The code link is set before the first insertion, so the first call recorded is the field of
  // B1.
  EXPECT_EQ(Code.Calls.front(), "field Button1");
}

// The designed form's designer hook is the designer's: its root, names and renames, and the
// input it takes; a form the designer lets go of has none, and a hook kept after that is cut off.
TEST_F(FormDesigner, TheDesignedFormsHookAnswersForTheDesigner) {
  // The counted reference keeps the hook alive after the designer lets the form go, which the end
  // of this test relies on.
  ComPtr<IDesignerHook> Hook = qw::FormDesigner(Form);
  ASSERT_TRUE(Hook);
  EXPECT_EQ(Hook->GetRoot(), Form);
  EXPECT_EQ(Hook->GetCustomForm(), Form);
  TButton* B1 = Button();
  EXPECT_EQ(Hook->UniqueName("TButton"), "Button2");
  // The root's own name is taken too, so no component on it may be called Form1.
  EXPECT_THROW(Hook->ValidateRename(B1, "Button1", "Form1"), EComponentError);
  EXPECT_THROW(Hook->ValidateRename(Form, "Form1", ""), EComponentError);
  EXPECT_NO_THROW(Hook->ValidateRename(B1, "Button1", "OK"));
  struct TCase {
    UINT Msg;
    bool Taken;
  };
  // Mouse and key messages are kept from the control, while painting must still reach it or the
  // designed control would not be drawn.
  for (const TCase& C : {TCase{WM_LBUTTONDOWN, true}, TCase{WM_KEYDOWN, true}, TCase{WM_PAINT, false}}) {
    TMessage M{};
    M.Msg = C.Msg;
    EXPECT_EQ(Hook->IsDesignMsg(B1, M), C.Taken) << C.Msg;
  }
  TForm Plain(nullptr, 0);
  EXPECT_FALSE(qw::FormDesigner(&Plain)) << "a form nobody designs has no designer";
  Designer->Design(nullptr, nullptr);
  EXPECT_FALSE(qw::FormDesigner(Form));
  // The kept hook can still be called, but it answers with null and an empty name instead of
  // reaching into the form.
  EXPECT_EQ(Hook->GetRoot(), nullptr);
  EXPECT_EQ(Hook->UniqueName("TButton"), "");
  Designer->Design(Form, Form);
  EXPECT_TRUE(qw::FormDesigner(Form));
}

TEST_F(FormDesigner, EveryChangeIsUndoneAndRedoneAndModifiedFollowsTheSavePoint) {
  // Each gesture, the text it leaves, and the text undo must give back.
  TButton* B = Button();
  // Dropping the insertion from the history and marking the document clean makes the form with its
  // one button the state that the undo loop at the end must come back to.
  Doc().ClearHistory();
  Doc().SetClean();
  struct TStep {
    const char* What;
    std::function<void()> Do;
  };
  // The order matters, as each step starts from what the one before left. The rename frees the
  // name Button1, the paste gives it to the copy, the z-order step moves that copy, and the delete
  // takes the renamed original.
  const TStep Steps[] = {
      {"move", [&] { Designer->SetBounds({B}, {{40, 48, 115, 73}}); }},
      {"resize", [&] { Designer->SetBounds({B}, {{40, 48, 200, 90}}, "Size"); }},
      {"property", [&] { Designer->SetProperty({B}, "Caption", Variant(AnsiString("Go"))); }},
      {"nested property", [&] { Designer->SetProperty({B}, "Font.Size", Variant(Integer(14))); }},
      {"event", [&] { Designer->SetProperty({B}, "OnClick", Variant(AnsiString("ButtonGo"))); }},
      {"rename", [&] { Designer->RenameComponent(B, "GoButton"); }},
      {"paste",
       [&] {
         // From here on components are found by name, because undoing and redoing a paste or a
         // delete replaces the objects and a kept pointer would go stale.
         Designer->SelectComponent(Form->FindComponent("GoButton"));
         Designer->CopySelection();
         Designer->Paste();
       }},
      {"z-order",
       [&] {
         Designer->SelectComponent(Form->FindComponent("Button1"));
         Designer->SendToBack();
       }},
      {"delete",
       [&] {
         Designer->SelectComponent(Form->FindComponent("GoButton"));
         Designer->DeleteSelection();
       }},
  };
  // Holds the text after each finished step, so its last entry is what undoing the current step
  // must give back. Undoing the resize, for example, has to stop at the moved bounds and not at
  // the original ones.
  std::vector<std::string> Texts{Text()};
  for (const TStep& S : Steps) {
    SCOPED_TRACE(S.What);
    S.Do();
    EXPECT_TRUE(Doc().Modified());
    std::string After = Text();
    EXPECT_NE(After, Texts.back());
    Designer->Undo();
    EXPECT_EQ(Text(), Texts.back());
    // The redo leaves the step in force, so the next one builds on it and the history grows to the
    // full row of steps.
    Designer->Redo();
    EXPECT_EQ(Text(), After);
    Texts.push_back(After);
  }
  while (Doc().CanUndo()) Designer->Undo();
  EXPECT_EQ(Text(), Texts.front());
  // Being back at the save point counts as unmodified, although the commands are still there to
  // redo.
  EXPECT_FALSE(Doc().Modified());
  Designer->Redo();
  EXPECT_TRUE(Doc().Modified());
}

TEST_F(FormDesigner, RepeatedEditsOfOnePropertyAreOneStepUnlessTheFirstWasSaved) {
  TButton* B = Button();
  const Integer Before = Doc().CommandCount();
  // Three edits of the same property merge into one command that keeps the oldest value, so one
  // undo goes from abc straight back to Button1.
  for (const char* C : {"a", "ab", "abc"}) Designer->SetProperty({B}, "Caption", Variant(AnsiString(C)));
  EXPECT_EQ(Doc().CommandCount(), Before + 1);
  Designer->Undo();
  EXPECT_EQ(B->Caption(), "Button1");
  Designer->Redo();
  // The save point now lies on the merged command. Merging the next edit into it would leave no
  // step at which the saved caption abc could be reached again.
  Doc().SetClean();
  Designer->SetProperty({B}, "Caption", Variant(AnsiString("abcd")));
  // One command for the three merged edits and one for the edit after the save.
  EXPECT_EQ(Doc().CommandCount(), Before + 2);
  Designer->Undo();
  EXPECT_FALSE(Doc().Modified());
  EXPECT_EQ(B->Caption(), "abc");
}

TEST_F(FormDesigner, AFailingUndoDropsTheHistoryAndSaysSo) {
  TButton* B = Button();
  Designer->SetBounds({B}, {{8, 8, 83, 33}});
  // Something outside the commands took the component away.
  Free(B);
  // The command has to find its button again to put the old bounds back, and the button is gone.
  EXPECT_THROW(Designer->Undo(), EComponentError);
  // The insertion below it in the history rests on the same lost button, so both directions are
  // emptied instead of leaving steps that no longer fit the form.
  EXPECT_FALSE(Doc().CanUndo());
  EXPECT_FALSE(Doc().CanRedo());
  // An empty history must not pass for a saved state, or the changes could be lost without a
  // question.
  EXPECT_TRUE(Doc().Modified());
}

TEST_F(FormDesigner, FormTextReadsBackToTheSameTextWithHandlerNamesKept) {
  // The button sits in a group box within a panel, so the text nests three levels below the root's
  // header. The timer adds a component that has a place but no size.
  auto* P = static_cast<TPanel*>(Designer->InsertComponent(TPanel::StaticClass(), nullptr, {8, 8, 208, 108}));
  auto* G = static_cast<TGroupBox*>(Designer->InsertComponent(TGroupBox::StaticClass(), P, {8, 8, 150, 90}));
  TButton* B = Button(G, {8, 16, 80, 40});
  Designer->InsertComponent(TTimer::StaticClass(), nullptr, {300, 20, 300, 20});
  Designer->SetProperty({B}, "OnClick", Variant(AnsiString("Button1Click")));
  Designer->SetProperty({Form}, "OnCreate", Variant(AnsiString("FormCreate")));
  // The form here is a plain TForm, so the class name written in the root's header has to come
  // from this handler.
  Designer->OnGetRootClassName = [](TObject*, AnsiString& Name) { Name = "TForm1"; };
  const std::string Saved = Text();
  EXPECT_NE(Saved.find("object Form1: TForm1"), std::string::npos);
  EXPECT_NE(Saved.find("OnClick = Button1Click"), std::string::npos);
  EXPECT_NE(Saved.find("OnCreate = FormCreate"), std::string::npos);

  TForm* Other = new TForm(nullptr, 0);
  TDCFormDesigner Second;
  Second.Design(Other, Other);
  // Without the same handler the second designer could not write TForm1 in its header, and the two
  // texts would differ at the first line.
  Second.OnGetRootClassName = Designer->OnGetRootClassName;
  TMemoryStream In;
  In.Write(Saved.data(), Integer(Saved.size()));
  // Writing leaves the position at the end of the stream, where there is nothing left to read.
  In.SetPosition(0);
  AnsiString NameWhenSelected;
  // Takes down the name at the moment of the notice, since looking at it after the load would not
  // show whether it was set in time.
  Second.OnSelectionChanged = TNotifyEvent([&](TObject*) { NameWhenSelected = Other->Name(); });
  EXPECT_EQ(Second.LoadFromStream(In), "Form1");
  EXPECT_EQ(NameWhenSelected, "Form1") << "the form is selected under its name";
  TMemoryStream Out;
  Second.SaveToStream(Out);
  EXPECT_EQ(std::string(static_cast<const char*>(Out.Memory()), size_t(Out.Size())), Saved);
  EXPECT_FALSE(Second.Document()->Modified());
  // The second designer lives until the end of the test, so it must let go of the form before the
  // form is freed.
  Second.Design(nullptr, nullptr);
  Free(Other);
}

/// A component that opens once read when the text says Active = True, and fails to open while
/// Source names nothing ("missing"), as a connection whose database file is gone.
class TOpener : public TComponent {
  QW_CLASS(TOpener, TComponent)
public:
  using TComponent::TComponent;
  bool Active() const { return FActive; }
  // While the text is being read the value is only remembered, because Source may come after
  // Active, as it does in the text used below. At any other time the component opens or throws at
  // once, and a failed open leaves FActive as it was.
  void SetActive(bool Value) {
    if (ComponentState().Contains(csReading)) FStreamed = Value;
    else if (Value && FSource == "missing") throw EFOpenError("Cannot open " + FSource);
    else FActive = Value;
  }
  AnsiString Source() const { return FSource; }
  void SetSource(const AnsiString& Value) { FSource = Value; }
  // Runs when the properties have been read, so Source is known and the remembered value can be
  // applied. An open that fails throws out of here, and that is the failure the designer has to
  // catch for each component.
  void Loaded() override {
    TComponent::Loaded();
    if (FStreamed) SetActive(true);
  }

private:
  // FActive is the real state and the one published; FStreamed is only what the text asked for.
  // After a failed open they differ, so the component itself cannot tell a writer that it should
  // be open.
  bool FActive = false, FStreamed = false;
  AnsiString FSource;
};
// With False as the default, a closed component writes no Active line at all, which the last check
// of the next test looks for.
QW_PUBLISHED(TOpener, "FormDesignerTest", Property("Active", &TOpener::Active, &TOpener::SetActive).Default(false),
             Property("Source", &TOpener::Source, &TOpener::SetSource))

// Designing, a component that cannot open when the form is read is reported and left closed, the
// others open, and the form text keeps its Active = True until the person sets it; without a
// handler for the failures the read fails as before.
TEST_F(FormDesigner, AComponentThatFailsToOpenWhileReadIsReportedLeftClosedAndKeptOpenInTheText) {
  // The reader makes components from the class names in the text, so the class has to be
  // registered first.
  RegisterClass(TOpener::StaticClass());
  // Missing stands before Present, so a read that stopped at the first failure would leave Present
  // closed and be noticed.
  const std::string Stored =
      "object Form1: TForm1\n"
      "  Caption = 'Data'\n"
      "  object Missing: TOpener\n"
      "    Active = True\n"
      "    Source = 'missing'\n"
      "  end\n"
      "  object Present: TOpener\n"
      "    Active = True\n"
      "    Source = 'there'\n"
      "  end\n"
      "end\n";
  // Fills a new stream for every read, as the text is read twice: once without a failure handler
  // and once with it.
  auto Read = [&](TDCFormDesigner& D) {
    TMemoryStream In;
    In.Write(Stored.data(), Integer(Stored.size()));
    In.SetPosition(0);
    return D.LoadFromStream(In);
  };
  Designer->OnGetRootClassName = [](TObject*, AnsiString& Name) { Name = "TForm1"; };
  EXPECT_THROW(Read(*Designer), EFOpenError) << "a read without a handler is strict";

  std::vector<std::string> Failed;
  Designer->OnLoadFailure = [&](TComponent* C, const Exception& E) { Failed.push_back(C->Name() + ": " + E.Message); };
  // The same designer reads the text again after the failed read, so nothing left by that read may
  // get in the way of the names.
  ASSERT_EQ(Read(*Designer), "Form1");
  EXPECT_EQ(Failed, std::vector<std::string>{"Missing: Cannot open missing"});
  auto* Missing = dynamic_cast<TOpener*>(Form->FindComponent("Missing"));
  auto* Present = dynamic_cast<TOpener*>(Form->FindComponent("Present"));
  ASSERT_TRUE(Missing && Present);
  EXPECT_FALSE(Missing->Active());
  EXPECT_TRUE(Present->Active()) << "one failure does not keep the others closed";
  // The searched part runs from the first component to the root's end, so both must come back line
  // for line, including the Active = True of the one that is closed.
  EXPECT_NE(Text().find(Stored.substr(Stored.find("  object Missing"))), std::string::npos)
      << "a save writes the components as they were read:\n" << Text();

  // Renamed, it keeps its value under the new name; the person's own setting replaces it.
  Designer->RenameComponent(Missing, "Parts");
  EXPECT_NE(Text().find("  object Parts: TOpener\n    Active = True\n"), std::string::npos) << Text();
  // Setting another property neither opens the component nor drops the value kept for Active.
  Designer->SetProperty({Missing}, "Source", Variant(AnsiString("found")));
  EXPECT_NE(Text().find("    Active = True\n    Source = 'found'\n"), std::string::npos) << Text();
  // Source now says found, so this open succeeds and the real state takes the place of the kept
  // one.
  Designer->SetProperty({Missing}, "Active", Variant(true));
  EXPECT_TRUE(Missing->Active());
  Designer->SetProperty({Missing}, "Active", Variant(false));
  EXPECT_EQ(Text().find("object Parts: TOpener\n    Active"), std::string::npos) << "closed by the person:\n" << Text();
}

TEST_F(FormDesigner, PastedComponentsGetFreeNamesTheirReferencesFollowAndTheyMayGoToAnotherForm) {
  auto* P = static_cast<TPanel*>(Designer->InsertComponent(TPanel::StaticClass(), nullptr, {8, 8, 208, 108}));
  TButton* B = Button(P, {8, 8, 80, 30});
  auto* Menu = Designer->InsertComponent(TPopupMenu::StaticClass(), nullptr, {300, 8, 300, 8});
  // References to components are set by name, as they stand in the form text, and not by pointer.
  Designer->SetProperty({B}, "PopupMenu", Variant(AnsiString("PopupMenu1")));
  Designer->SetProperty({B}, "OnClick", Variant(AnsiString("Button1Click")));
  Designer->SetSelection({P, Menu, static_cast<TComponent*>(B)});  // B is inside P: copied once, with it
  Designer->CopySelection();
  Designer->Paste();
  std::vector<AnsiString> Names;
  for (TComponent* C : Designer->Selection()) Names.push_back(C->Name());
  // The selection holds only the outermost copies; Button2 came along inside Panel2 and is not
  // listed.
  EXPECT_EQ(Names, (std::vector<AnsiString>{"Panel2", "PopupMenu2"}));
  auto* B2 = static_cast<TButton*>(Form->FindComponent("Button2"));
  ASSERT_NE(B2, nullptr);
  EXPECT_EQ(B2->Parent(), Form->FindComponent("Panel2"));
  // The menu was copied together with the button, so the copy points at the copied menu and not at
  // the first one.
  EXPECT_EQ(static_cast<TComponent*>(B2->PopupMenu()), Form->FindComponent("PopupMenu2"));
  // A handler is a method of the unit and is not copied, so both buttons share it.
  EXPECT_EQ(VarToStr(Doc().GetValue(B2, "OnClick")), "Button1Click");
  // Pasted onto the copies' place, they move by a grid step.
  EXPECT_EQ(static_cast<TControl*>(Form->FindComponent("Panel2"))->Left(), P->Left() + Designer->GridX);
  // One undo step takes the whole paste back.
  Designer->Undo();
  EXPECT_EQ(Form->FindComponent("Panel2"), nullptr);
  EXPECT_EQ(Form->FindComponent("Button2"), nullptr);

  TForm* Other = new TForm(nullptr, 0);
  Other->SetName("Form2");
  TDCFormDesigner Second;
  Second.Design(Other, Other);
  // The clipboard is shared between designers. On this form the names are free, so the components
  // keep those they were copied with.
  Second.Paste();
  EXPECT_NE(Other->FindComponent("Panel1"), nullptr);
  EXPECT_NE(Other->FindComponent("Button1"), nullptr);
  EXPECT_EQ(static_cast<TComponent*>(static_cast<TButton*>(Other->FindComponent("Button1"))->PopupMenu()),
            Other->FindComponent("PopupMenu1"));
  Second.Design(nullptr, nullptr);
  Free(Other);
}

TEST_F(FormDesigner, UndoOfADeleteGivesBackTheReferencesTheRestOfTheFormHeld) {
  auto* Edit = static_cast<TEdit*>(Designer->InsertComponent(TEdit::StaticClass(), nullptr, {8, 8, 130, 29}));
  auto* Label = static_cast<TLabel*>(Designer->InsertComponent(TLabel::StaticClass(), nullptr, {8, 40, 60, 53}));
  TButton* B = Button();
  auto* Menu = Designer->InsertComponent(TPopupMenu::StaticClass(), nullptr, {300, 8, 300, 8});
  // Sets up three holders of references that are not deleted themselves: the form and the label
  // point at the edit, the button at the menu.
  Designer->SetProperty({Form}, "ActiveControl", Variant(AnsiString("Edit1")));
  Designer->SetProperty({Label}, "FocusControl", Variant(AnsiString("Edit1")));
  Designer->SetProperty({B}, "PopupMenu", Variant(AnsiString("PopupMenu1")));
  ASSERT_EQ(static_cast<TComponent*>(Label->FocusControl()), Edit);
  const std::string Before = Text();

  Designer->SetSelection({Edit, Menu});
  // Both go in one command, so the single undo below has to bring back both and mend all three
  // references.
  Designer->DeleteSelection();
  EXPECT_EQ(Label->FocusControl(), nullptr);
  EXPECT_EQ(B->PopupMenu(), nullptr);
  Designer->Undo();
  // Found by name, because Edit still points at the component that was deleted.
  auto* Back = Form->FindComponent("Edit1");
  ASSERT_NE(Back, nullptr);
  EXPECT_EQ(static_cast<TComponent*>(Form->ActiveControl()), Back);
  EXPECT_EQ(static_cast<TComponent*>(Label->FocusControl()), Back);
  EXPECT_EQ(static_cast<TComponent*>(B->PopupMenu()), Form->FindComponent("PopupMenu1"));
  EXPECT_EQ(Text(), Before) << "the form text is the one before the delete";
  // Redo clears them again, and a second undo brings them back again.
  Designer->Redo();
  EXPECT_EQ(B->PopupMenu(), nullptr);
  Designer->Undo();
  EXPECT_EQ(static_cast<TComponent*>(B->PopupMenu()), Form->FindComponent("PopupMenu1"));
}

TEST_F(FormDesigner, AFormFileIsReplacedWholeOrNotAtAll) {
  TTempFolder Temp;
  const AnsiString File = Temp.Path("Unit1.dfm");
  Designer->SaveToFile(File);
  const std::string Old = Text();
  // Twenty more buttons make the new text far longer than the 16 bytes of room that the limit
  // below leaves over the old one.
  for (int I = 0; I < 20; ++I) Button(nullptr, {8, 8 + I * 10, 80, 16 + I * 10});
  // A file-size limit stands for a full disk: the new text does not fit, the old one does.
  struct rlimit Saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Saved), 0);
  // Going over the limit raises this signal, which by default ends the process. Ignored, it lets
  // the write fail with EFBIG, which the designer can report.
  auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit Small = Saved;
  // Only the soft limit is lowered; with the hard one left alone the process may raise it again
  // afterwards.
  Small.rlim_cur = rlim_t(Old.size() + 16);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
  AnsiString Message;
  // The message is kept for later instead of being checked here, so that the limit is lifted
  // before anything is reported. If the save did not throw, the message stays empty and the checks
  // below fail.
  try {
    Designer->SaveToFile(File);
  } catch (const EWriteError& E) {
    Message = E.Message;
  }
  // The limit holds for every file the process writes, the test's own output among them, so it
  // goes back before the first check.
  setrlimit(RLIMIT_FSIZE, &Saved);
  std::signal(SIGXFSZ, OldHandler);
  EXPECT_NE(Message.find(File), std::string::npos) << "the message names the file: " << Message;
  EXPECT_NE(Message.find(FileErrorText(EFBIG)), std::string::npos) << "and the cause: " << Message;
  AnsiString OnDisk;
  ASSERT_TRUE(ReadFileContent(File, OnDisk));
  EXPECT_EQ(OnDisk, Old) << "the old form file is whole";
}

TEST_F(FormDesigner, PasteRefusesTextThatIsNoFormTextAndLeavesTheDesignAlone) {
  // Begins like a form object but breaks off after the equals sign and has no end, so only parsing
  // it shows that it is broken.
  Clipboard()->SetAsText("object Broken: TButton\n  Left = \n");
  const std::string Before = Text();
  EXPECT_THROW(Designer->Paste(), Exception);
  EXPECT_EQ(Text(), Before);
  // The history was empty before, so this shows that the refused paste left no command behind.
  EXPECT_FALSE(Doc().CanUndo());
  // Text without an object header is turned down before any paste is tried.
  Clipboard()->SetAsText("hello");
  EXPECT_FALSE(Designer->CanPaste());
}

TEST_F(FormDesigner, CodeFollowsRenamesDeletesAndTheDoubleClick) {
  TButton* B = Button();
  // Forgets the field declared by the insertion, so the list below starts with the double-click.
  Code.Calls.clear();
  Designer->EditComponent(B);
  Designer->RenameComponent(B, "OkButton");
  // The name is refused before the unit hears of it, so the list below has no entry for this
  // rename.
  EXPECT_THROW(Designer->RenameComponent(B, "not valid"), EComponentError);
  Designer->SelectComponent(B);
  Designer->DeleteSelection();
  Designer->Undo();
  // The undo declares the field again. Deleting the component did not delete its handler from the
  // unit, which is why no such call stands here and the event can be linked again.
  EXPECT_EQ(Code.Calls, (std::vector<std::string>{"create Button1Click", "show Button1Click", "rename Button1 OkButton",
                                                  "drop field OkButton", "field OkButton"}));
  EXPECT_EQ(VarToStr(Doc().GetValue(Form->FindComponent("OkButton"), "OnClick")), "Button1Click");
  // The root's default event is OnCreate, named after "Form".
  Designer->EditComponent(Form);
  EXPECT_EQ(Code.Calls.back(), "show FormCreate");
}

// Before a save: an empty handler goes with every reference to it (two buttons share it), one
// with code stays, and a reference to a missing one is asked about, naming its component: Yes
// drops it, No writes the method again, Cancel changes nothing and stops the save.
TEST_F(FormDesigner, ThePreSaveCheckOfReferencedMethods) {
  // One round of the check: the answer given to the question, whether the save may go on, and what
  // is left in the event that named the missing method.
  struct TCase {
    Integer Answer;
    bool Saves;
    const char* GoneAfter;  // Button4's OnClick
  };
  const TCase Cases[] = {{mrYes, true, ""}, {mrNo, true, "Gone"}, {mrCancel, false, "Gone"}};
  TButton* B1 = Button();
  TButton* B2 = Button();
  TButton* B3 = Button();
  TButton* B4 = Button();
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Answer);
    // Set anew each round, because the check itself removes Empty or adds Gone. Gone is not in the
    // list, which makes it the missing method.
    Code.Methods = {{"Empty", 0}, {"Full", 2}};
    const std::pair<TButton*, const char*> Links[] = {{B1, "Empty"}, {B2, "Empty"}, {B3, "Full"}, {B4, "Gone"}};
    for (auto [B, Name] : Links) Designer->SetProperty({B}, "OnClick", Variant(AnsiString(Name)));
    // Linking the handlers may have been recorded too; from here only the calls of the check
    // itself count.
    Code.Calls.clear();
    std::vector<AnsiString> Asked;
    EXPECT_EQ(Designer->CheckReferencedMethods([&](const AnsiString& Q) {
      Asked.push_back(Q);
      return C.Answer;
    }), C.Saves);
    // The empty handler is removed without asking, so the missing one gives the only question.
    EXPECT_EQ(Asked, std::vector<AnsiString>{"Referenced method Gone (Button4.OnClick) does not exist. Remove the reference?"});
    const char* Empty = C.Saves ? "" : "Empty";
    // After a Cancel the empty handler is still linked, so the questions have to be settled before
    // anything is removed.
    EXPECT_EQ(VarToStr(Doc().GetValue(B1, "OnClick")), Empty);
    EXPECT_EQ(VarToStr(Doc().GetValue(B2, "OnClick")), Empty) << "both references go, or neither";
    EXPECT_EQ(Code.MethodExists("Empty"), !C.Saves);
    EXPECT_EQ(VarToStr(Doc().GetValue(B3, "OnClick")), "Full");
    EXPECT_EQ(VarToStr(Doc().GetValue(B4, "OnClick")), C.GoneAfter);
    EXPECT_EQ(Code.MethodExists("Gone"), C.Answer == mrNo) << "a kept reference has its method";
    if (!C.Saves) {
      EXPECT_TRUE(Code.Calls.empty()) << "a Cancel changes nothing in the unit";
    }
  }
}

// A is 50 by 20 and B 100 by 40, so each alignment gives B a different place. Aligning right edges
// puts B's left at 60 - 100 = -40; centring across puts it at 35 - 50 = -15.
TEST_F(FormDesigner, AlignAndSizeCommandsFollowTheFirstSelected) {
  TButton* A = Button(nullptr, {10, 10, 60, 30});
  TButton* B = Button(nullptr, {100, 50, 200, 90});
  struct TCase {
    TDesignAlign Kind;
    TRect ExpectedB;
  };
  const TCase Cases[] = {
      {TDesignAlign::Lefts, {10, 50, 110, 90}},       {TDesignAlign::Rights, {-40, 50, 60, 90}},
      {TDesignAlign::HorzCentres, {-15, 50, 85, 90}}, {TDesignAlign::Tops, {100, 10, 200, 50}},
      {TDesignAlign::Bottoms, {100, -10, 200, 30}},   {TDesignAlign::VertCentres, {100, 0, 200, 40}},
  };
  for (const TCase& C : Cases) {
    // The order matters: the first component is the one the others are lined up with, and it must
    // not move itself.
    Designer->SetSelection({A, B});
    Designer->Align(C.Kind);
    EXPECT_EQ(B->BoundsRect(), C.ExpectedB);
    EXPECT_EQ(A->BoundsRect(), (TRect{10, 10, 60, 30}));
    Designer->Undo();
    EXPECT_EQ(B->BoundsRect(), (TRect{100, 50, 200, 90}));
  }
  Designer->SameSize(true, true);
  // B takes the 50 by 20 of A and keeps its top left corner.
  EXPECT_EQ(B->BoundsRect(), (TRect{100, 50, 150, 70}));
  Designer->Align(TDesignAlign::ToGrid);
  // Each corner goes to the nearest multiple of 8 and the sizes stay: 10 becomes 8, 50 becomes 48,
  // and 100, halfway between two lines, goes up to 104.
  EXPECT_EQ(A->BoundsRect(), (TRect{8, 8, 58, 28}));
  EXPECT_EQ(B->BoundsRect(), (TRect{104, 48, 154, 68}));
}

// --- The registry --------------------------------------------------------------------------------

class TOwnCaptionEditor : public TDCDsgnStringProperty {
  QW_CLASS(TOwnCaptionEditor, TDCDsgnStringProperty)
};
class TButtonCaptionEditor : public TDCDsgnStringProperty {
  QW_CLASS(TButtonCaptionEditor, TDCDsgnStringProperty)
};
class TVerbEditor : public TDCDsgnComponentEditor {
  QW_CLASS(TVerbEditor, TDCDsgnComponentEditor)
public:
  // Static, because the designer makes its own editor object for a double-click and the test never
  // holds it. It starts at -1, as 0 already means that the first verb ran.
  static inline Integer Ran = -1;
  Integer GetVerbCount() override { return 2; }
  AnsiString GetVerb(Integer I) override { return I ? "Second" : "First"; }
  void ExecuteVerb(Integer I) override { Ran = I; }
};
QW_CLASS_IMPL(TOwnCaptionEditor, "FormDesignerTest")
QW_CLASS_IMPL(TButtonCaptionEditor, "FormDesignerTest")
QW_CLASS_IMPL(TVerbEditor, "FormDesignerTest")

TEST_F(FormDesigner, TheRegistryChoosesTheNamedThenTheNearestThenTheLaterEditor) {
  TButton* B = Button();
  auto* E = static_cast<TEdit*>(Designer->InsertComponent(TEdit::StaticClass(), nullptr, {}));
  // Editors are registered by property type first. Caption, Text and Hint share this type, so the
  // class and the name have to tell them apart.
  const TTypeInfo* Caption = GetPropInfo(B, "Caption")->PropType;
  // No class and no name make this the fallback for the type; the text of an edit gets it below.
  RegisterPropertyEditor(Caption, nullptr, "", TOwnCaptionEditor::StaticClass());
  RegisterPropertyEditor(Caption, TButton::StaticClass(), "Caption", TButtonCaptionEditor::StaticClass());
  // A null editor hides the property, here for every descendant of TControl.
  RegisterPropertyEditor(Caption, TControl::StaticClass(), "Hint", nullptr);
  RegisterComponentEditor(TButtonControl::StaticClass(), TVerbEditor::StaticClass());
  EXPECT_EQ(FindPropertyEditorClass(TButton::StaticClass(), GetPropInfo(B, "Caption")), TButtonCaptionEditor::StaticClass());
  EXPECT_EQ(FindPropertyEditorClass(TEdit::StaticClass(), GetPropInfo(E, "Text")), TOwnCaptionEditor::StaticClass());
  EXPECT_EQ(FindPropertyEditorClass(TButton::StaticClass(), GetPropInfo(B, "Hint")), nullptr);
  // Integer properties and events have had no registration here, so these two come from the
  // built-in editors.
  EXPECT_EQ(FindPropertyEditorClass(TButton::StaticClass(), GetPropInfo(B, "Left")), TDCDsgnIntegerProperty::StaticClass());
  EXPECT_EQ(FindPropertyEditorClass(TButton::StaticClass(), GetPropInfo(B, "OnClick")), TDCDsgnMethodProperty::StaticClass());
  // Hidden properties are left out; events come apart.
  auto Props = GetComponentProperties(Designer.get(), {B}, false);
  EXPECT_TRUE(std::none_of(Props.begin(), Props.end(), [](auto& P) { return P->GetName() == "Hint"; }));
  EXPECT_TRUE(std::none_of(Props.begin(), Props.end(), [](auto& P) { return P->GetName() == "OnClick"; }));
  // A component editor serves the class's descendants; the double-click runs the first verb.
  auto Editor = GetComponentEditor(B, Designer.get());
  EXPECT_EQ(Editor->GetVerb(1), "Second");
  Designer->EditComponent(B);
  // Verb 0 ran, so a registered component editor takes the place of writing the default handler.
  EXPECT_EQ(TVerbEditor::Ran, 0);
  EXPECT_TRUE(dynamic_cast<TDCDsgnDefaultEditor*>(GetComponentEditor(E, Designer.get()).get()));
  // The registry is shared by the whole program, so without this the editors above, and the hidden
  // Hint, would carry over into later tests.
  ClearDesignRegistry();
}

TEST_F(FormDesigner, PropertyEditorsSetValuesThroughTheDocument) {
  TButton* B1 = Button();
  TButton* B2 = Button();
  // Makes a fresh set of editors over both buttons and moves the wanted one out; the others are
  // freed with the list. The move is needed because P is a reference, and the result is null when
  // no property has the name.
  auto Find = [&](const char* Name) {
    for (auto& P : GetComponentProperties(Designer.get(), {B1, B2}, false))
      if (P->GetName() == Name) return std::move(P);
    return std::unique_ptr<TDCDsgnPropertyEditor>();
  };
  auto Width = Find("Width");
  // The text is turned into the property's type and set on every component the editor was made
  // for.
  Width->SetValue("120");
  EXPECT_EQ(B1->Width(), 120);
  EXPECT_EQ(B2->Width(), 120);
  EXPECT_THROW(Width->SetValue("wide"), EPropertyError);
  auto Cursor = Find("Cursor");
  ASSERT_TRUE(Cursor);
  auto Visible = Find("Visible");
  std::vector<AnsiString> Values;
  Visible->GetValues([&](const AnsiString& V) { Values.push_back(V); });
  EXPECT_EQ(Values, (std::vector<AnsiString>{"False", "True"}));
  Visible->SetValue("False");
  EXPECT_FALSE(B1->Visible());
  // Reaches the value set by the editor, which shows that it went through the document as a
  // command.
  Designer->Undo();
  EXPECT_TRUE(B1->Visible());
  // An object property shows its class in brackets, as it has no plain value.
  EXPECT_EQ(Find("Font")->GetValue(), "(TFont)");
}

// Works on text alone, so it needs neither a form nor the fixture.
TEST(FormTextObjects, AreSplitAtTheirOwnEndsAndACutTextIsRefused) {
  // Holds words that look like the end or the start of an object but are not: both in quotes, an
  // end that closes a collection item, and a nested object with an end of its own. Counting words
  // would cut the text in the wrong places.
  const AnsiString Two =
      "object Menu1: TPopupMenu\n  Items = <\n    item\n      Caption = 'end'\n    end>\nend\n\n"
      "object Button1: TButton\n  Caption = 'object'\n  object Inner: TLabel\n  end\nend\n";
  auto Objects = SplitFormObjects(Two);
  ASSERT_EQ(Objects.size(), 2u);
  EXPECT_TRUE(Objects[1].starts_with("object Button1"));
  // The one end closes B, so A is still open when the text stops.
  EXPECT_THROW(SplitFormObjects("object A: TButton\n  object B: TLabel\n  end\n"), EParserError);
}

}  // namespace
}  // namespace qw::test

// The forms unit for scripts: what it registers, the application and screen a script reads and
// replaces, parent forms, monitors and rectangles by value, the routines' handles, the message
// box's argument counts, and a form's designer hook and OLE form.
#include <gtest/gtest.h>

#include "ControlFixture.h"
#include "ui/Dialogs.h"
#include "ui/FormInterfaces.h"
#include "ui/FormParts.h"
#include "ui/StdCtrls.h"

namespace qw {

namespace {

using namespace bind;

class FormsScripts : public test::ControlScriptTest {
protected:
  void SetUp() override {
    ControlScriptTest::SetUp();
    RegisterUnit(Types_2007());
    RegisterUnit(Messages_2007());
    RegisterUnit(StdCtrls_2007());
    RegisterUnit(Forms_2007());
    Box = Add<TScrollBox>("Box");
    Box->SetBounds(10, 10, 150, 100);
    Inner = Add<TEdit>("Inner", Box);
    F->Show();
  }
  TScrollBox* Box = nullptr;
  TEdit* Inner = nullptr;
};

}  // namespace

TEST(FormsCounts, RegisterWhatTheUnitDeclares) {
  const TTotals T = CountEntries(Forms_2007());
  EXPECT_EQ(T[size_t(TKind::RecordType)], 6u);
  EXPECT_EQ(T[size_t(TKind::Routine)], 19u);
  EXPECT_EQ(T[size_t(TKind::Interface)], 2u);
  // The members of the classes and the ten of the designer hook and two of the OLE form.
  EXPECT_EQ(T[size_t(TKind::Member)], 93u + 12u);
  EXPECT_EQ(T[size_t(TKind::Event)], 7u);
  EXPECT_EQ(T[size_t(TKind::Class)], 13u);
  EXPECT_EQ(T[size_t(TKind::Constant)], 65u);
  // 113 properties of the classes and a form's glass frame (published by the class library's
  // forms), 17 fields of the six records, two of the designer hook.
  EXPECT_EQ(T[size_t(TKind::Property)], 113u + 1u + 17u + 2u);
  EXPECT_EQ(T[size_t(TKind::Variable)], 3u);
}

TEST_F(FormsScripts, FormsScreenAndRoutinesAnswerScripts) {
  const test::TScriptCase Cases[] = {
      // The parent form with the default TopForm and with it given.
      {"GetParentForm(Obj('Inner')) = Obj('')", "True"},
      {"GetParentForm(Obj('Inner'), False) = Obj('')", "True"},
      {"IntToStr(poOwnerFormCenter) + IntToStr(caMinimize) + IntToStr(fsActivated) + IntToStr(tmHide) + "
       "IntToStr(afbRaised) + IntToStr(mdPrimary) + IntToStr(saMaximize)",
       "7351323"},
      // The rectangle read is a copy.
      {"var R, W; begin R := Screen.DesktopRect; W := R.Right; R.Right := W + 500; "
       "Result := BoolToStr(Screen.DesktopRect.Right = W, True) end",
       "True"},
      {"var P; begin P := TPoint; P.X := 1; P.Y := 1; Result := BoolToStr(Screen.MonitorFromPoint(P, mdNull) = "
       "Screen.Monitors[0], True) + BoolToStr(Screen.MonitorFromPoint(nil) = nil, True) end",
       "TrueTrue"},
      {"Screen.MonitorFromWindow(TForm(Obj('')).Handle) = Screen.PrimaryMonitor", "True"},
      {"var H; begin H := THintInfo; Result := IntToStr(H.HintMaxWidth) + '[' + H.HintStr + ']' + "
       "BoolToStr(H.HintControl = nil, True) end",
       "0[]True"},
      // Handles the routines gave back, and numbers they never gave, which do nothing.
      {"begin EnableTaskWindows(12345); RestoreFocusState(777); "
       "EnableTaskWindows(DisableTaskWindows(0)); Result := BoolToStr(TForm(Obj('')).Enabled, True) end",
       "True"},
      {"var G; begin G := GetCustomFormGlassFrame(TForm(Obj(''))); G.Enabled := True; G.Left := 20; "
       "Result := BoolToStr(G.IntersectsControl(Obj('Box')), True) + BoolToStr(G.FrameExtended, True) end",
       "TrueFalse"},
      // The form's own glass frame, through its property.
      {"var F; begin F := TForm(Obj('')); F.GlassFrame.Top := 7; Result := IntToStr(F.GlassFrame.Top) + "
       "BoolToStr(F.GlassFrame = GetCustomFormGlassFrame(F), True) end",
       "7True"},
      {"var F; begin F := TForm.CreateNew(nil, 0); F.Caption := 'made'; Result := F.Caption + "
       "IntToStr(F.ModalResult); F.Free end",
       "made0"},
      {"var S; begin S := TScrollBox(Obj('Box')); S.DisableAutoRange; S.EnableAutoRange; "
       "Result := BoolToStr(S.AutoScrollEnabled, True) end",
       "True"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
  EXPECT_TRUE(Form->Enabled());
  EXPECT_EQ(GetCustomFormGlassFrame(Form)->Left(), 20);
}

TEST_F(FormsScripts, ApplicationAndScreenAreReplacedOnlyByTheirKind) {
  TApplication* Own = Application;
  // Nil would leave every form without its application.
  EXPECT_NE(Run("begin Application := nil end").find("Application cannot be nil"), std::string::npos);
  EXPECT_EQ(Application, Own);
  EXPECT_EQ(Run("var A; begin A := TApplication.Create(nil); A.Title := 'scripted'; Application := A; "
                "Result := Application.Title end"),
            "scripted");
  // The script's object went with the script's last reference: the library's own is back.
  EXPECT_EQ(Application, Own);
  EXPECT_EQ(Run("var A; begin A := TApplication.Create(nil); Application := A; Result := Application = A end"), "True");
  EXPECT_EQ(Application, Own);
}

TEST_F(FormsScripts, MessageBoxTakesTwoOrThreeArgumentsAndAModalFormItsAnswer) {
  Integer ModalState = 0;
  TDialogAnswer Modal{mrCancel};
  Modal.Apply = [&](TObject* Dialog) {
    ModalState = Integer(static_cast<TCustomForm*>(Dialog)->FormState().ToInteger());
  };
  TDialogScript Answers{{mrYes}, {mrOk}, Modal};
  const test::TScriptCase Cases[] = {
      {"Application.MessageBox('Sure?', 'Question', 4)", "6"},
      {"Application.MessageBox('Done', 'Note')", "1"},
      {"begin Result := 'none'; Result := Application.MessageBox('one') end", ""},
      {"begin Result := Application.MessageBox('a', 'b', 0, 1) end", ""},
      {"var F; begin F := TForm.CreateNew(nil, 0); Result := F.ShowModal; F.Free end", "2"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
  EXPECT_EQ(Answers.Requests().size(), 3u) << "a wrong count shows nothing";
  EXPECT_EQ(ModalState & 8, 8) << "a modal form's state has fsModal";
}

namespace {

/// A designer hook that answers from what it is given and counts the messages it is asked about.
class TTestHook : public TInterfacedObject, public IDesignerHook {
  QW_INTERFACES(TInterfacedObject, IDesignerHook, IDesignerNotify)
public:
  void Modified() override {}
  void Notification(TPersistent*, TOperation) override {}
  TCustomForm* GetCustomForm() override { return Form; }
  void SetCustomForm(TCustomForm* Value) override { Form = Value; }
  bool GetIsControl() override { return IsControl; }
  void SetIsControl(bool Value) override { IsControl = Value; }
  bool IsDesignMsg(TControl*, TMessage& Message) override {
    ++Asked;
    Message.Result = 5;
    return Message.Msg == WM_LBUTTONDOWN;
  }
  void PaintGrid() override {}
  void PaintMenu() override {}
  void ValidateRename(TComponent*, const AnsiString&, const AnsiString& NewName) override {
    if (NewName == "Bad") throw EComponentError("refused");
  }
  AnsiString UniqueName(const AnsiString& BaseName) override { return BaseName.substr(1) + "7"; }
  TComponent* GetRoot() override { return Form; }
  TCustomForm* Form = nullptr;
  bool IsControl = false;
  int Asked = 0;
};

/// Counts what the form tells it.
class TTestOleForm : public TInterfacedObject, public IOleForm {
  QW_INTERFACES(TInterfacedObject, IOleForm)
public:
  void OnDestroy() override { ++Destroyed; }
  void OnResize() override { ++Resized; }
  int Destroyed = 0, Resized = 0;
};

}  // namespace

TEST_F(FormsScripts, AFormsDesignerHookAndOleFormAnswerScripts) {
  EXPECT_EQ(Eval("BoolToStr((TForm(Obj('')).Designer = nil) and (TForm(Obj('')).OleFormObject = nil), True)"),
            "True");
  ComPtr<TTestHook> Hook(new TTestHook);
  Hook->Form = Form;
  SetFormDesigner(Form, Hook.Get());
  const test::TScriptCase Cases[] = {
      {"TForm(Obj('')).Designer.UniqueName('TButton')", "Button7"},
      {"BoolToStr(TForm(Obj('')).Designer.Form = Obj(''), True)", "True"},
      {"var D; begin D := TForm(Obj('')).Designer; D.IsControl := True; Result := BoolToStr(D.IsControl, True) + "
       "BoolToStr(D.GetRoot = Obj(''), True) end",
       "TrueTrue"},
      // A nil message asks the designer nothing; a message record goes to it and comes back.
      {"BoolToStr(TForm(Obj('')).Designer.IsDesignMsg(Obj('Inner'), nil), True)", "False"},
      {"var M; begin M := TMessage; M.Msg := WM_LBUTTONDOWN; "
       "Result := BoolToStr(TForm(Obj('')).Designer.IsDesignMsg(Obj('Inner'), M), True) + IntToStr(M.Result) end",
       "True5"},
      {"begin TForm(Obj('')).Designer.ValidateRename(Obj('Inner'), 'Inner', 'Bad') end", "!refused"},
      // A value without the interface attaches nothing.
      {"begin TForm(Obj('')).Designer := Obj('Inner'); Result := BoolToStr(TForm(Obj('')).Designer = nil, True) end",
       "True"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
  EXPECT_EQ(Hook->Asked, 1);
  EXPECT_FALSE(FormDesigner(Form));

  // The OLE form hears of the form's new size and of its end, and is let go then.
  ComPtr<TTestOleForm> Ole(new TTestOleForm);
  SetFormOleObject(Form, Ole.Get());
  EXPECT_EQ(Eval("BoolToStr(TForm(Obj('')).OleFormObject <> nil, True)"), "True");
  Form->SetBounds(50, 60, 320, 220);
  EXPECT_GE(Ole->Resized, 1);
  F.reset();
  EXPECT_EQ(Ole->Destroyed, 1);
  EXPECT_EQ(Ole->AddRef(), 2);
  Ole->Release();
}

}  // namespace qw

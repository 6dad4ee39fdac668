// The Object Inspector panel: its stored settings (defaults, the style's spelling, the round trip),
// the help texts, the pages' type filters, and the designer messages it follows: a selection binds
// it to the designer and fills the selector, a list of items is shown, an empty one clears both,
// and a designer that goes lets go of the panel.
#include <gtest/gtest.h>

#include <map>

#include "base/StringList.h"
#include "components/designer/DesignDocument.h"
#include "components/designer/DesignerBus.h"
#include "components/designer/FormDesigner.h"
#include "components/designer/ObjectInspector.h"
#include "module/InspectForm.h"
#include "module/Startup.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "script-engine/core/Hub.h"
#include "support/FormTestKit.h"
#include "ui/ComCtrls.h"
#include "ui/Forms.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

using namespace RT_ClientServerInterface;

/// One section of stored texts behind a reader and a writer.
struct TStoredSection {
  std::map<std::string, AnsiString> Values;
  TFakeIOptionsReader Reader;
  TFakeIOptionsWriter Writer;
  TStoredSection() {
    auto Find = [this](const WideString& S, const WideString& K) -> const AnsiString* {
      if (WideToUtf8(S) != "Inspector") return nullptr;
      auto It = Values.find(WideToUtf8(K));
      return It == Values.end() ? nullptr : &It->second;
    };
    Reader.On.ReadString = [=](const WideString& S, const WideString& K, const WideString& D) {
      const AnsiString* V = Find(S, K);
      return V ? Utf8ToWide(*V) : D;
    };
    Reader.On.ReadBoolean = [=](const WideString& S, const WideString& K, LongBool D) -> LongBool {
      const AnsiString* V = Find(S, K);
      return V ? (*V == "1" ? -1 : 0) : D;
    };
    Reader.On.ReadInteger = [=](const WideString& S, const WideString& K, Integer D) {
      const AnsiString* V = Find(S, K);
      return V ? StrToInt(*V) : D;
    };
    Writer.On.WriteString = [this](const WideString&, const WideString& K, const WideString& V) {
      Values[WideToUtf8(K)] = WideToUtf8(V);
    };
    Writer.On.WriteBoolean = [this](const WideString&, const WideString& K, LongBool V) {
      Values[WideToUtf8(K)] = V ? "1" : "0";
    };
    Writer.On.WriteInteger = [this](const WideString&, const WideString& K, Integer V) {
      Values[WideToUtf8(K)] = IntToStr(V);
    };
  }
};

TEST(InspectorSettings, DefaultsTheStylesSpellingAndTheRoundTrip) {
  struct TCase {
    const char* Stored;  // nullptr: nothing stored
    bool Delphi;
    const char* Written;
  };
  const TCase Cases[] = {
      {nullptr, true, "Delphi"}, {"Delphi", true, "Delphi"}, {"DELPHI", true, "Delphi"},
      {"vb", false, "VB"},       {"Basic", false, "VB"},     {"", false, "VB"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Stored ? C.Stored : "(none)");
    TStoredSection Store;
    if (C.Stored) Store.Values["Style"] = C.Stored;
    TInspectorSettings S;
    S.Read(&Store.Reader, 60);
    EXPECT_EQ(S.DelphiStyle, C.Delphi);
    EXPECT_TRUE(S.ShowCategories);
    EXPECT_EQ(S.PropertyHelpHeight, 60);
    S.ShowCategories = false;
    S.PropertyHelpHeight = 90;
    S.Write(&Store.Writer);
    EXPECT_EQ(Store.Values["Style"], C.Written);
    TInspectorSettings Back;
    Back.Read(&Store.Reader, 60);
    EXPECT_EQ(Back.DelphiStyle, C.Delphi);
    EXPECT_FALSE(Back.ShowCategories);
    EXPECT_EQ(Back.PropertyHelpHeight, 90);
  }
  // Without a store: the defaults and the designed height.
  TInspectorSettings None;
  None.Read(nullptr, 42);
  EXPECT_TRUE(None.ShowCategories && None.DelphiStyle);
  EXPECT_EQ(None.PropertyHelpHeight, 42);
}

TEST(InspectorSettings, TheFloatingInspectorsPlaceRoundTripsAndAnIncompleteOneIsNone) {
  struct TCase {
    const char* What;
    std::map<std::string, AnsiString> Stored;
    bool Floating;
    TRect Bounds;
  };
  const TCase Cases[] = {
      {"nothing stored", {}, false, {}},
      {"open at 900,120", {{"Floating", "1"}, {"Left", "900"}, {"Top", "120"}, {"Width", "280"}, {"Height", "500"}},
       true, {900, 120, 1180, 620}},
      {"closed, place kept", {{"Floating", "0"}, {"Left", "-20"}, {"Top", "0"}, {"Width", "300"}, {"Height", "400"}},
       false, {-20, 0, 280, 400}},
      {"no size", {{"Floating", "1"}, {"Left", "10"}, {"Top", "10"}, {"Width", "0"}}, true, {}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TStoredSection Store;
    Store.Values = C.Stored;
    TInspectorPlacement P;
    P.Read(&Store.Reader);
    EXPECT_EQ(P.Floating, C.Floating);
    EXPECT_EQ(P.Bounds, C.Bounds);
    TStoredSection Again;
    P.Write(&Again.Writer);
    TInspectorPlacement Back;
    Back.Read(&Again.Reader);
    EXPECT_EQ(Back.Floating, C.Floating);
    EXPECT_EQ(Back.Bounds, C.Bounds);
  }
  TInspectorPlacement None;
  None.Read(nullptr);
  EXPECT_FALSE(None.Floating);
  EXPECT_TRUE(None.Bounds.IsEmpty());
}

TEST(InspectorSettings, HelpTextsNameEachPropertyOnceWithASentence) {
  const auto& Texts = PropertyHelpTexts();
  ASSERT_EQ(Texts.size(), 78u);
  TStringList Names;
  Names.SetSorted(true);
  Names.SetDuplicates(dupError);
  for (const char* T : Texts) {
    const AnsiString Text = T;
    const size_t Eq = Text.find('=');
    ASSERT_NE(Eq, AnsiString::npos) << Text;
    EXPECT_NO_THROW(Names.Add(Text.substr(0, Eq))) << Text;
    EXPECT_EQ(Text.back(), '.') << Text;
  }
  EXPECT_STREQ(Texts.front(), "Name=Returns/sets the name used in code to identify an object.");
  EXPECT_STREQ(Texts.back(), "OnShow=Occurs when the object is shown.");
}

class InspectPanel : public FormTest {
protected:
  // The designer's broadcasts carried by the engine's bus, as in the module.
  static void SetUpTestSuite() {
    FormTest::SetUpTestSuite();
    Initialize_FormDesigner();
  }
  static void TearDownTestSuite() { Finalize_FormDesigner(); }
  void SetUp() override {
    Panel = new TInspectForm(nullptr);
    Panel->SetBounds(600, 40, 280, 480);
    Panel->Show();
    Form = new TForm(nullptr, 0);
    Form->SetName("Form1");
    Form->SetBounds(40, 40, 480, 360);
    Form->Show();
    Designer = std::make_unique<TDCFormDesigner>();
    Designer->Design(Form, Form);
    Button1 = Designer->InsertComponent(TButton::StaticClass(), nullptr, {16, 16, 91, 41});
    Button2 = Designer->InsertComponent(TButton::StaticClass(), nullptr, {16, 60, 91, 85});
  }
  void TearDown() override {
    // The panel lets go of its designer when it goes; the designer outlives it here, as the
    // document's designer outlives the module's panel in the program.
    Free(Panel);
    Designer.reset();
    Free(Form);
    FormTest::TearDown();
  }
  void Send(Cardinal Msg, std::vector<TObject*> Objects, TDCFormDesigner* D) {
    TList L;
    for (TObject* O : Objects) L.Add(O);
    BroadcastMessage(nullptr, Msg, WPARAM(&L), LPARAM(D));
  }

  TInspectForm* Panel = nullptr;
  TForm* Form = nullptr;
  std::unique_ptr<TDCFormDesigner> Designer;
  TComponent *Button1 = nullptr, *Button2 = nullptr;
};

TEST_F(InspectPanel, ASelectionBindsTheDesignerFillsTheSelectorAndAnEmptyOneClearsBoth) {
  Send(dmSelectionChanged, {Button1}, Designer.get());
  EXPECT_EQ(Panel->Designer(), Designer.get());
  EXPECT_EQ(Panel->Properties->ValueOf("Caption"), "Button1");
  EXPECT_EQ(Panel->SelectorComponents(), (std::vector<TComponent*>{Form, Button1, Button2}));
  EXPECT_EQ(Panel->CompList1->Text(), "Button1: TButton");
  // An edit in the panel is a command of the document.
  ASSERT_TRUE(Panel->Properties->Commit("Caption", "OK"));
  EXPECT_TRUE(Designer->Document()->Modified());
  // Choosing in the selector selects in the designer, which tells the panel.
  Designer->Activate();
  Panel->CompList1->SetItemIndex(2);
  Panel->CompList1Change(Panel->CompList1);
  EXPECT_EQ(Designer->Selection(), std::vector<TComponent*>{Button2});
  EXPECT_EQ(Panel->Properties->Selection(), std::vector<TPersistent*>{Button2});
  // Two components: the selector marks none.
  Send(dmSelectionChanged, {Button1, Button2}, Designer.get());
  EXPECT_EQ(Panel->CompList1->ItemIndex(), -1);
  Send(dmSelectionChanged, {}, Designer.get());
  EXPECT_EQ(Panel->Properties->Count(), 0);
  EXPECT_EQ(Panel->CompList1->Items()->Count(), 0);
  // The active designer going away lets go of the panel.
  Designer->Activate();
  Designer.reset();
  EXPECT_EQ(Panel->Designer(), nullptr);
}

TEST_F(InspectPanel, TheTwoPagesFilterTheKindsAndTheMessagesAreAnswered) {
  Send(dmSelectionChanged, {Button1}, Designer.get());
  EXPECT_EQ(Panel->Properties->TypeFilter(), cOIDefaultFilter);
  Panel->TabControl1->SetTabIndex(1);
  Panel->TabControl1Change(Panel->TabControl1);
  EXPECT_EQ(Panel->Properties->TypeFilter(), TTypeKinds(256));
  EXPECT_NE(Panel->Properties->FindRow("OnClick"), nullptr);
  EXPECT_EQ(Panel->Properties->FindRow("Caption"), nullptr);
  Panel->TabControl1->SetTabIndex(0);
  Panel->TabControl1Change(Panel->TabControl1);
  EXPECT_EQ(Panel->Properties->TypeFilter(), TTypeKinds(261887));
  EXPECT_EQ(Panel->Properties->FindRow("OnClick"), nullptr);
  // A list of objects that are no components (collection items) is shown as it comes, and an
  // edit marks the form modified.
  auto* Bar = new TStatusBar(Form);
  Bar->SetParent(Form);
  TStatusPanel* Item = Bar->Panels()->Add();
  Designer->Document()->SetClean();
  Send(dmSelectionListChanged, {Item}, nullptr);
  EXPECT_EQ(Panel->Properties->Selection(), std::vector<TPersistent*>{Item});
  ASSERT_TRUE(Panel->Properties->Commit("Text", "Ready"));
  EXPECT_EQ(Item->Text(), "Ready");
  EXPECT_TRUE(Designer->Document()->Modified());
  TMessage Ask{dmIsInspector, 0, 0, 0};
  Panel->Dispatch(&Ask);
  EXPECT_EQ(Ask.Result, 1);
  BroadcastMessage(nullptr, dmHideInspector, 0, 0);
  EXPECT_FALSE(Panel->Visible());
  // The menu shows the settings and changes them.
  Panel->PopupMenu1Popup(nullptr);
  EXPECT_TRUE(Panel->DelphiStyle1->Checked());
  EXPECT_TRUE(Panel->ShowCategories1->Checked());
  Panel->VBStyleClick(nullptr);
  Panel->ShowCategories1Click(nullptr);
  Panel->PopupMenu1Popup(nullptr);
  EXPECT_TRUE(Panel->VBStyle->Checked());
  EXPECT_FALSE(Panel->ShowCategories1->Checked());
}

}  // namespace
}  // namespace qw::test

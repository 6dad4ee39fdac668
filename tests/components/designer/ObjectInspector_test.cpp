// The object inspector on a designed form: each kind of property shown and written back (a good
// value through one undoable command, a bad one refused with the old value kept), nested and set
// rows, several components at once, the type-kind filters of the two pages, rows following undo,
// and events linked to the unit's handlers.
#include <gtest/gtest.h>

#include "DesignerTestKit.h"
#include "base/TypInfo.h"
#include "components/designer/DesignRegistry.h"
#include "components/designer/InspectorEditors.h"
#include "components/designer/ObjectInspector.h"
#include "components/grid/InplaceEdit.h"
#include "platform/Input.h"
#include "ui/ExtCtrls.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

class ObjectInspector : public DesignedFormTest {
protected:
  void SetUp() override {
    DesignedFormTest::SetUp();
    Button1 = Designer->InsertComponent(TButton::StaticClass(), nullptr, {16, 16, 91, 41});
    Panel1 = Designer->InsertComponent(TPanel::StaticClass(), nullptr, {100, 100, 300, 200});
    Popup = Designer->InsertComponent(TPopupMenu::StaticClass(), nullptr, {0, 0, 0, 0});
    Designer->InsertComponent(TEdit::StaticClass(), nullptr, {16, 240, 136, 261});
    RegisterInspectorEditors();
    Doc().ClearHistory();
    Doc().SetClean();
    Host = new TForm(nullptr, 0);
    Host->SetBounds(540, 40, 260, 400);
    Inspector = new TDCObjectInspector(Host);
    Inspector->SetParent(Host);
    Inspector->SetBounds(0, 0, 250, 360);
    Host->Show();
    Inspector->OnError = [this](const AnsiString& M) { Errors.push_back(M); };
    Inspector->SetDesigner(Designer.get());
  }
  void TearDown() override {
    Free(Host);
    DesignedFormTest::TearDown();
  }
  void Inspect(std::vector<TPersistent*> Objects) { Inspector->SetSelection(std::move(Objects)); }

  TComponent *Button1 = nullptr, *Panel1 = nullptr, *Popup = nullptr;
  TForm* Host = nullptr;
  TDCObjectInspector* Inspector = nullptr;
  std::vector<AnsiString> Errors;
};

TEST_F(ObjectInspector, EachKindShowsItsValueTakesAGoodOneAsOneUndoStepAndRefusesABadOne) {
  struct TCase {
    const char* Object;
    const char* Path;
    const char* Shown;
    const char* Good;
    const char* GoodShown;
    const char* Bad;  // nullptr: every text is a value
  };
  const TCase Cases[] = {
      {"Button1", "Left", "16", "40", "40", "forty"},
      {"Button1", "Width", "75", "120", "120", "12.5"},
      {"Button1", "Caption", "Button1", "Go", "Go", nullptr},
      {"Button1", "Enabled", "True", "False", "False", "Maybe"},
      {"Button1", "DragMode", "dmManual", "dmAutomatic", "dmAutomatic", "dmSideways"},
      {"Button1", "Anchors", "[akLeft,akTop]", "[akLeft,akRight]", "[akLeft,akRight]", "[akNowhere]"},
      {"Button1", "Anchors.akBottom", "False", "True", "True", "Yes"},
      {"Button1", "Font.Size", "8", "12", "12", "big"},
      {"Button1", "Font.Style.fsBold", "False", "True", "True", "bold"},
      {"Button1", "PopupMenu", "", "PopupMenu1", "PopupMenu1", "NoSuchMenu"},
      {"Panel1", "Color", "clBtnFace", "clRed", "clRed", "reddish"},
      {"Panel1", "Color", "clBtnFace", "255", "clRed", nullptr},
      {"Button1", "Cursor", "crDefault", "crHandPoint", "crHandPoint", "crNowhere"},
      {"Button1", "Cursor", "crDefault", "-21", "crHandPoint", nullptr},
      {"Edit1", "PasswordChar", "#0", "*", "*", "**"},
      {"Edit1", "PasswordChar", "#0", "#9", "#9", "#x"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Object) + "." + C.Path);
    TComponent* Target = Form->FindComponent(C.Object);
    Inspect({Target});
    ASSERT_NE(Inspector->FindRow(C.Path), nullptr);
    EXPECT_EQ(Inspector->ValueOf(C.Path), C.Shown);
    if (C.Bad) {
      Errors.clear();
      EXPECT_FALSE(Inspector->Commit(C.Path, C.Bad));
      ASSERT_EQ(Errors.size(), 1u);
      // The message names the property and the refused value.
      EXPECT_NE(Errors[0].find(AnsiString(C.Path) + ": '" + C.Bad + "'"), AnsiString::npos) << Errors[0];
      EXPECT_EQ(Inspector->LastError(), Errors[0]);
      EXPECT_EQ(Inspector->ValueOf(C.Path), C.Shown);
      EXPECT_FALSE(Doc().CanUndo());
    }
    EXPECT_TRUE(Inspector->Commit(C.Path, C.Good)) << Inspector->LastError();
    EXPECT_EQ(Inspector->ValueOf(C.Path), C.GoodShown);
    EXPECT_TRUE(Doc().Modified());
    // One step, and undo brings the row back with the value.
    Designer->Undo();
    EXPECT_FALSE(Doc().CanUndo());
    EXPECT_FALSE(Doc().Modified());
    EXPECT_EQ(Inspector->ValueOf(C.Path), C.Shown);
  }
}

TEST_F(ObjectInspector, TheFontDialogsChoiceIsOneStepAndCancelChangesNothing) {
  Inspect({Button1});
  auto Saved = InspectorDialogs().ChooseFont;
  bool Accept = false;
  InspectorDialogs().ChooseFont = [&](TFont& F) {
    F.SetName("Courier New");
    F.SetSize(14);
    F.SetStyle(TFontStyles{fsBold, fsItalic});
    return Accept;
  };
  ASSERT_TRUE(Inspector->EditProperty("Font"));
  EXPECT_FALSE(Doc().CanUndo());
  Accept = true;
  ASSERT_TRUE(Inspector->EditProperty("Font"));
  InspectorDialogs().ChooseFont = Saved;
  EXPECT_EQ(Inspector->ValueOf("Font.Name"), "Courier New");
  EXPECT_EQ(Inspector->ValueOf("Font.Size"), "14");
  EXPECT_EQ(Inspector->ValueOf("Font.Style.fsItalic"), "True");
  Designer->Undo();
  EXPECT_FALSE(Doc().CanUndo());
  EXPECT_EQ(Inspector->ValueOf("Font.Size"), "8");
  EXPECT_EQ(Inspector->ValueOf("Font.Style"), "[]");
}

/// Tells when a component it watches is freed.
class TFreeWatch : public TComponent {
public:
  TFreeWatch() : TComponent(nullptr) {}
  bool Freed = false;
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove) Freed = true;
  }
};

// The "..." of a cell's editor opens the dialog from inside the editor's own click: the dialog's
// modal loop turns the queue, and the editor, closed for the dialog, must live until the click
// is over.
TEST_F(ObjectInspector, TheEditorWhoseButtonOpensTheFontDialogOutlivesTheDialog) {
  Inspect({Button1});
  ASSERT_TRUE(Inspector->FocusProperty("Font"));
  Inspector->SetFocusedColumn(1);
  ASSERT_TRUE(Inspector->ShowEditor());
  TdxInplaceEdit* Editor = Inspector->InplaceEditor();
  ASSERT_TRUE(Editor);
  TFreeWatch Watch;
  Editor->Control()->FreeNotification(&Watch);
  auto Saved = InspectorDialogs().ChooseFont;
  bool FreedInDialog = true;
  InspectorDialogs().ChooseFont = [&](TFont& F) {
    Pump();  // as the dialog's modal loop does
    FreedInDialog = Watch.Freed;
    F.SetStyle(TFontStyles{fsBold});
    return true;
  };
  Inspector->EditorButtonClick();  // what the editor's button (or its Ctrl+Enter) calls
  InspectorDialogs().ChooseFont = Saved;
  EXPECT_FALSE(FreedInDialog) << "the editor was freed under its own click";
  EXPECT_EQ(Inspector->ValueOf("Font.Style.fsBold"), "True");
  Pump();
  EXPECT_TRUE(Watch.Freed) << "the closed editor goes once the click is over";
  if (!Watch.Freed) Editor->Control()->RemoveFreeNotification(&Watch);
}

// A colour offers the colour names as a list and the colour dialog on its button; the dialog's
// choice is one step, a cancel changes nothing. Font.Color, nested, is a colour too.
TEST_F(ObjectInspector, AColourOffersItsNamesAndTheColourDialog) {
  Inspect({Button1});
  const std::vector<AnsiString> Names = Inspector->ValuesOf("Font.Color");
  for (const char* Name : {"clBlack", "clRed", "clWindowText", "clBtnFace"})
    EXPECT_NE(std::find(Names.begin(), Names.end(), Name), Names.end()) << Name;
  auto Saved = InspectorDialogs().ChooseColor;
  bool Accept = false;
  TColor Offered = 0;
  InspectorDialogs().ChooseColor = [&](TColor& C) {
    Offered = C;
    C = clRed;
    return Accept;
  };
  ASSERT_TRUE(Inspector->EditProperty("Font.Color"));
  EXPECT_FALSE(Doc().CanUndo()) << "cancelled";
  Accept = true;
  ASSERT_TRUE(Inspector->EditProperty("Font.Color"));
  InspectorDialogs().ChooseColor = Saved;
  EXPECT_EQ(Offered, clWindowText) << "the dialog starts from the value";
  EXPECT_EQ(Inspector->ValueOf("Font.Color"), "clRed");
  Designer->Undo();
  EXPECT_EQ(Inspector->ValueOf("Font.Color"), "clWindowText");
  // In the grid: a list to pick from, with the dialog's button beside its arrow.
  Inspect({Panel1});
  ASSERT_TRUE(Inspector->FocusProperty("Color"));
  Inspector->SetFocusedColumn(1);
  ASSERT_TRUE(Inspector->ShowEditor());
  auto* Combo = dynamic_cast<TCustomComboBox*>(Inspector->InplaceEditor()->Control());
  ASSERT_NE(Combo, nullptr);
  EXPECT_GT(Combo->Items()->Count(), 10);
  bool HasButton = false;
  for (Integer I = 0; I < Combo->ControlCount(); ++I)
    if (auto* B = dynamic_cast<TButton*>(Combo->Controls(I))) HasButton = B->Caption() == "...";
  EXPECT_TRUE(HasButton);
  Inspector->CancelEditor();
}

// The names and the values share the grid's width; the divider between them is dragged in the
// rows; a commit or the same selection shown again keeps the rows where they were scrolled.
TEST_F(ObjectInspector, TheColumnsShareTheWidthTheDividerDragsAndTheScrollPositionStays) {
  Inspect({Button1});
  Pump();
  TdxTreeListNode* Row = Inspector->FindRow("Caption");
  ASSERT_NE(Row, nullptr);
  auto Cell = [&](Integer Column) { return Inspector->CellRect(Row, Inspector->Columns(Column)); };
  EXPECT_EQ(Cell(1).Right, Inspector->ClientWidth()) << "no empty space beside the values";
  EXPECT_GT(Cell(1).Width(), Inspector->ClientWidth() / 2);
  Inspector->SetWidth(400);
  Pump();
  EXPECT_EQ(Cell(1).Right, Inspector->ClientWidth());
  EXPECT_GT(Cell(0).Right, 120) << "the names grow too";

  const Integer X = Inspector->DividerX();
  const Integer Y = (Cell(1).Top + Cell(1).Bottom) / 2;
  InjectMouseMove(Inspector->ClientToScreen({X, Y}));
  InjectMouseDown(mbLeft, Inspector->ClientToScreen({X, Y}));
  Pump();
  InjectMouseMove(Inspector->ClientToScreen({X + 20, Y}));
  Pump();
  InjectMouseMove(Inspector->ClientToScreen({X + 40, Y}));
  InjectMouseUp(mbLeft, Inspector->ClientToScreen({X + 40, Y}));
  Pump();
  EXPECT_EQ(Inspector->DividerX(), X + 40);
  EXPECT_EQ(Cell(1).Right, Inspector->ClientWidth());
  EXPECT_FALSE(Inspector->Editing()) << "the drag opened no editor";

  // Scrolled down, a commit and the selection shown anew keep the top row.
  Inspector->SetHeight(120);
  Pump();
  Inspector->SetTopIndex(6);
  const Integer Top = Inspector->TopIndex();
  ASSERT_GT(Top, 0);
  ASSERT_TRUE(Inspector->Commit("Caption", "Go"));
  EXPECT_EQ(Inspector->TopIndex(), Top);
  Inspect({Button1});
  EXPECT_EQ(Inspector->TopIndex(), Top);
  Inspect({Panel1});
  EXPECT_EQ(Inspector->ValueOf("Caption"), "Panel1");
}

// Ctrl+A in a cell's editor selects its whole text.
TEST_F(ObjectInspector, CtrlASelectsTheEditorsText) {
  Inspect({Button1});
  Host->SetBounds(540, 40, 260, 700);
  Inspector->SetHeight(660);
  Pump();
  ASSERT_TRUE(Inspector->FocusProperty("Caption"));
  Inspector->SetFocusedColumn(1);
  Inspector->SetFocus();
  ASSERT_TRUE(Inspector->ShowEditor());
  auto* Edit = dynamic_cast<TCustomEdit*>(Inspector->InplaceEditor()->Control());
  ASSERT_NE(Edit, nullptr);
  Edit->SetFocus();
  Edit->SetSelStart(3);
  Edit->SetSelLength(0);
  Pump();
  InjectKeyStroke('A', false, true);
  Pump();
  EXPECT_EQ(Edit->SelStart(), 0);
  EXPECT_EQ(Edit->SelLength(), 7);
  Inspector->CancelEditor();
}

TEST_F(ObjectInspector, SeveralComponentsShowWhatTheyShareAndOneEditSetsAllInOneStep) {
  TComponent* Button2 = Designer->InsertComponent(TButton::StaticClass(), nullptr, {16, 60, 131, 85});
  Doc().ClearHistory();
  Inspect({Button1, Button2});
  // The width differs, the height does not; names are never shared; the panel's own properties
  // are not listed for two buttons.
  EXPECT_EQ(Inspector->ValueOf("Width"), "");
  EXPECT_EQ(Inspector->ValueOf("Height"), "25");
  EXPECT_EQ(Inspector->FindRow("Name"), nullptr);
  ASSERT_TRUE(Inspector->Commit("Width", "100"));
  EXPECT_EQ(static_cast<TControl*>(Button1)->Width(), 100);
  EXPECT_EQ(static_cast<TControl*>(Button2)->Width(), 100);
  EXPECT_EQ(Inspector->ValueOf("Width"), "100");
  Designer->Undo();
  EXPECT_FALSE(Doc().CanUndo());
  EXPECT_EQ(static_cast<TControl*>(Button1)->Width(), 75);
  EXPECT_EQ(static_cast<TControl*>(Button2)->Width(), 115);
  EXPECT_EQ(Inspector->ValueOf("Width"), "");
  // Nested values of several components go through the owners too.
  ASSERT_TRUE(Inspector->Commit("Font.Size", "14"));
  EXPECT_EQ(static_cast<TControl*>(Button2)->Font()->Size(), 14);
}

TEST_F(ObjectInspector, ThePropertiesPageListsEveryKindButMethodsAndTheEventsPageOnlyMethods) {
  Inspect({Button1});
  auto Kinds = [&] {
    TTypeKinds Seen = 0;
    for (const TPropInfo* P : GetPropList(Button1->ClassType()))
      if (Inspector->FindRow(AnsiString(P->Name))) Seen |= TypeKind(P->PropType->Kind);
    return Seen;
  };
  // The designed filter leaves out methods and the kinds after records.
  EXPECT_EQ(Inspector->TypeFilter(), cOIDefaultFilter);
  EXPECT_EQ(Kinds() & tkMethods, 0u);
  Inspector->SetTypeFilter(tkMethods);
  EXPECT_EQ(Kinds(), tkMethods);
  EXPECT_NE(Inspector->FindRow("OnClick"), nullptr);
  EXPECT_EQ(Inspector->FindRow("Caption"), nullptr);
  Inspector->SetTypeFilter(tkAny & ~tkMethods);
  EXPECT_EQ(Kinds() & tkMethods, 0u);
  EXPECT_NE(Inspector->FindRow("Caption"), nullptr);
  EXPECT_NE(Inspector->FindRow("Font.Name"), nullptr);
}

TEST_F(ObjectInspector, AnEventTakesAHandlerWritesANewOneAndClearingUnlinksIt) {
  Code.Methods.push_back({"SharedClick", 2});
  Inspector->SetTypeFilter(tkMethods);
  Inspect({Button1});
  EXPECT_EQ(Inspector->ValuesOf("OnClick"), std::vector<AnsiString>{"SharedClick"});
  ASSERT_TRUE(Inspector->Commit("OnClick", "SharedClick"));
  EXPECT_EQ(Inspector->ValueOf("OnClick"), "SharedClick");
  // A new name writes the handler and shows it.
  ASSERT_TRUE(Inspector->Commit("OnDblClick", "Button1DblClick"));
  EXPECT_NE(Code.Find("Button1DblClick"), nullptr);
  EXPECT_EQ(Code.Calls.back(), "show Button1DblClick");
  EXPECT_FALSE(Inspector->Commit("OnEnter", "not a name"));
  // The double-click of an empty event writes a default-named handler.
  ASSERT_TRUE(Inspector->EditProperty("OnExit"));
  EXPECT_EQ(Inspector->ValueOf("OnExit"), "Button1Exit");
  ASSERT_TRUE(Inspector->Commit("OnClick", ""));
  EXPECT_EQ(Inspector->ValueOf("OnClick"), "");
  EXPECT_EQ(Doc().GetValue(Button1, "OnClick").AsString(), "");
}

TEST_F(ObjectInspector, CategoriesGroupRowsAndHelpTextsFollowTheFocusedPath) {
  Inspector->SetInspectorOptions(TOIOptions(Inspector->InspectorOptions()).Include(oiUseGroups));
  Inspect({Button1});
  TdxTreeListNode* Left = Inspector->FindRow("Left");
  ASSERT_NE(Left, nullptr);
  ASSERT_NE(Left->Parent(), nullptr);
  EXPECT_EQ(Left->Parent()->Strings(0), "Layout");
  Inspector->Descriptions()->Add("Font.Size=Font size.");
  Inspector->Descriptions()->Add("Size=Any size.");
  Inspector->Descriptions()->Add("Left=Left edge.");
  EXPECT_EQ(Inspector->DescriptionOf("Font.Size"), "Font size.");
  EXPECT_EQ(Inspector->DescriptionOf("Constraints.MaxHeight"), "");
  ASSERT_TRUE(Inspector->FocusProperty("le"));
  EXPECT_EQ(Inspector->FocusedPath(), "Left");
  EXPECT_EQ(Inspector->DescriptionOf(Inspector->FocusedPath()), "Left edge.");
  // Ungrouped, rows stand at the top level.
  Inspector->SetInspectorOptions(TOIOptions(Inspector->InspectorOptions()).Exclude(oiUseGroups));
  EXPECT_EQ(Inspector->FindRow("Left")->Parent(), nullptr);
}

TEST_F(ObjectInspector, DeletingTheInspectedComponentEmptiesTheInspector) {
  Inspect({Button1});
  Designer->SelectComponent(Button1);
  Designer->DeleteSelection();
  EXPECT_TRUE(Inspector->Selection().empty());
  EXPECT_EQ(Inspector->Count(), 0);
  Designer->Undo();
  EXPECT_EQ(Inspector->Count(), 0);
}

}  // namespace
}  // namespace qw::test

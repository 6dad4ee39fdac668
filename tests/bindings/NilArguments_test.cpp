// Nil where a routine needs an object, an index or a count out of range, owners and links that
// would make a loop, objects that outlive the one they were made around, and dialogs no one can
// see, as `quillwork run` meets them: each script makes the call inside try ... except and prints
// the error it took. Each of these calls ended the program (a segmentation fault, or memory taken
// until the system ended it) or hung it before its handler was reached.
#include <gtest/gtest.h>

#include <string>

#include "GuardedRun.h"
#include "ScriptFixture.h"
#include "base/StringList.h"

namespace qw {
namespace {

// Routines whose object parameters show the engine's rule: each answers whether it got an object.
const bind::TEntry cRuleEntries[] = {
    bind::Routine<+[](TStrings* L) { return L != nullptr; }>("NeedsList", "function(List: TStrings): Boolean"),
    bind::Routine<+[](TObject* O) { return O != nullptr; }>("AnyObject", "function(Data: TObject): Boolean"),
    bind::Routine<+[](TComponent* C) { return C != nullptr; }>("Notify", "function(Sender: TComponent): Boolean"),
    bind::Routine<+[](IDispatch* D) { return D != nullptr; }>("AnyDispatch", "function(Value: IDispatch): Boolean"),
    bind::TakesNil(
        bind::Routine<+[](TStrings* L) { return L != nullptr; }>("MaybeList", "function(List: TStrings): Boolean"),
        "List"),
    bind::Routine<+[](TStrings*& L) { return L != nullptr; }>("FillList", "function(var List: TStrings): Boolean"),
};

class NilRule : public test::BindingTest {
protected:
  void SetUp() override {
    BindingTest::SetUp();
    bind::RegisterUnit({"NilRule_test", cRuleEntries});
  }
};

TEST_F(NilRule, AnObjectParameterRefusesNilUnlessNilIsSoundThere) {
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"begin Result := NeedsList(TStringList.Create) end", "True"},
      {"begin Result := NeedsList(nil) end", "!NeedsList: List needs an object, not nil"},
      {"begin Result := NeedsList(Null) end", "!NeedsList: List needs an object, not nil"},
      {"begin Result := NeedsList(TStringList) end", "!NeedsList: List needs an object, not a class"},
      {"var L; begin L := TStringList.Create; L.Free; Result := NeedsList(L) end",
       "!NeedsList: the object given for List has been freed"},
      // A string or a number is no object at all: the conversion says so, as before.
      {"begin Result := NeedsList('list') end", "!'list' is not a TStrings"},
      // Nil is sound for any object (TObject, IDispatch), a Sender, a parameter its line names, and
      // a var parameter, which the routine fills.
      {"begin Result := AnyObject(nil) end", "False"},
      {"begin Result := AnyDispatch(nil) end", "False"},
      {"begin Result := Notify(nil) end", "False"},
      {"begin Result := MaybeList(nil) end", "False"},
      {"var L; begin L := nil; Result := FillList(L) end", "False"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

// A line that names a parameter its routine does not have.
const bind::TEntry cMisnamedEntries[] = {bind::TakesNil(
    bind::Routine<+[](TStrings* L) { return L != nullptr; }>("Misnamed", "function(List: TStrings): Boolean"),
    "Lines")};

TEST_F(NilRule, ALineNamingAParameterItDoesNotHaveIsRefusedWhenItRegisters) {
  try {
    bind::RegisterUnit({"NilRule_wrong", cMisnamedEntries});
    ADD_FAILURE() << "registered";
  } catch (const EScriptError& E) {
    EXPECT_EQ(E.Message, "Cannot register Misnamed: it has no object parameter Lines");
  }
}

struct TNilCase {
  const char* Setup;    // statements before the call
  const char* Call;     // the call the handler guards
  const char* Printed;  // what the script prints: the message the handler prints, or 'no error'
};

/// An open client dataset DS with an integer field I and a blob field B, and one record.
constexpr const char* cOpenDataSet =
    "DS := TClientDataSet.Create(nil); DS.FieldDefs.Add('I', ftInteger); DS.FieldDefs.Add('B', ftBlob);"
    " DS.CreateDataSet; DS.AppendRecord([1, 'x']);";

constexpr TNilCase cCases[] = {
    {"", "TClientDataSet.Create(nil).LoadFromStream(nil)", "LoadFromStream: Stream needs an object, not nil"},
    {cOpenDataSet, "DS.SaveToStream(nil, dfXML)", "SaveToStream: Stream needs an object, not nil"},
    {"", "UnpackParams(Null, nil)", "UnpackParams: Dest needs an object, not nil"},
    {"", "TParams.Create(nil).AddParam(nil)", "AddParam: Value needs an object, not nil"},
    {"", "TDataSetDesigner.Create(nil)", "Create: DataSet needs an object, not nil"},
    {cOpenDataSet, "DS.Edit; DS.CopyFields(nil)", "CopyFields: Source needs an object, not nil"},
    {cOpenDataSet, "DS.GetFieldNames(nil)", "GetFieldNames: List needs an object, not nil"},
    {cOpenDataSet, "DS.GetFieldList(nil, 'I')", "GetFieldList: List needs an object, not nil"},
    {cOpenDataSet, "DS.CheckFieldCompatibility(DS.FieldByName('I'), nil)",
     "CheckFieldCompatibility: FieldDef needs an object, not nil"},
    {cOpenDataSet, "DS.Edit; TBlobField(DS.FieldByName('B')).LoadFromStream(nil)",
     "LoadFromStream: Stream needs an object, not nil"},
    {"", "TStringList.Create.AddStrings(nil)", "AddStrings: Strings needs an object, not nil"},
    {"", "TBitmap.Create.LoadFromStream(nil)", "LoadFromStream: Stream needs an object, not nil"},
    {"", "TIcon.Create.LoadFromStream(nil)", "LoadFromStream: Stream needs an object, not nil"},
    {"", "TPicture.Create.Bitmap.LoadFromStream(nil)", "LoadFromStream: Stream needs an object, not nil"},
    {"C := TComponent.Create(nil);", "C.InsertComponent(nil)", "InsertComponent: AComponent needs an object, not nil"},
    {"C := TComponent.Create(nil);", "C.RemoveComponent(nil)", "RemoveComponent: AComponent needs an object, not nil"},
    {"C := TComponent.Create(nil);", "C.FreeNotification(nil)",
     "FreeNotification: AComponent needs an object, not nil"},
    // A component owned by itself, or by one it owns, would free itself without end.
    {"D := TComponent.Create(nil);", "D.InsertComponent(D)", "A component cannot own itself"},
    {"D := TComponent.Create(nil); C := TComponent.Create(D);", "C.InsertComponent(D)",
     "A component cannot own itself"},
    // Inserted into a second owner, a component leaves the first: both would free it.
    {"D := TComponent.Create(nil); S := TComponent.Create(nil); C := TComponent.Create(D);",
     "S.InsertComponent(C); WriteLn(D.ComponentCount, ' ', S.ComponentCount); D.Free; S.Free", "0 1\nno error"},
    // A dataset that is its own master would follow its own changes without end.
    {"DS := TClientDataSet.Create(nil); DS.FieldDefs.Add('I', ftInteger); DS.CreateDataSet; DS.Append;"
     " DS.Post; S := TDataSource.Create(nil); S.DataSet := DS; L := TMasterDataLink.Create(DS);",
     "L.DataSource := S; DS.Edit", "Circular datalinks are not allowed"},
    // A plain routine called again from the same place is checked each time.
    {"", "for C := 1 to 3 do try ReverseList(nil) except end; ReverseList(nil)",
     "ReverseList: List needs an object, not nil"},
    // Indexes and counts out of range are the lists' errors.
    {"", "TSignalLinkManager.Create(nil).SignalLinks[-1]", "List index out of bounds (-1)"},
    {"", "TList.Create.Count := 2147483647", "List count out of bounds (2147483647)"},
    // Nodes a script's own list adds for a tree view are that list's: clearing it ends.
    {"D := TTreeView.Create(nil); S := TTreeNodes.Create(D); S.Add(nil, 'a'); S.AddChild(S[0], 'b');", "S.Clear",
     "no error"},
    {"", "TInterfaceList.Create.Count := 2147483647", "List count out of bounds (2147483647)"},
    // A device context that is none paints nothing.
    {"", "TForm.Create(nil).PaintTo(0, 0, 0)", "no error"},
    // A grid panel's item in a collection of another kind finds no other items to swap with.
    {"C := TCollection.Create(TCollectionItem); C.Add;", "TControlItem.Create(C).SetLocation(1, 1, False)",
     "no error"},
    // A dialog of native code where no display can be started fails as the dialog routines do.
    {"", "XilinxFPGA_ResetFlash(nil)",
     "The dialog \"Error\" (Unsupported Device) shows a window, and there is no display to show it on (DISPLAY is "
     "not set or cannot be reached)"},
};

using test::RunGuarded;

TEST(NilArguments, AScriptsHandlerTakesTheErrorOfANilObjectAnIndexOutOfRangeOrALoop) {
  test::TTempFolder Folder;
  for (const TNilCase& Case : cCases) {
    int ExitCode = 0;
    const std::string Out = RunGuarded(Folder, Case.Setup, Case.Call, ExitCode);
    EXPECT_EQ(ExitCode, 0) << Case.Call << "\n" << Out;
    EXPECT_EQ(Out, std::string(Case.Printed) + "\n") << Case.Call;
  }
}

/// An object made around D, which the script frees first: Make makes S (and D), Use then needs
/// what S points into, and Free lets S go.
struct TOutlivedCase {
  const char* Make;
  const char* Use;
  const char* Refusal;  // the error Use takes
  const char* Free = "S.Free";
};

constexpr TOutlivedCase cOutlived[] = {
    // Collections, lists and options a script makes for a control.
    {"D := THeaderControl.Create(nil); S := THeaderSections.Create(D);", "S.Add",
     "The header control of these sections has been freed"},
    {"D := TStatusBar.Create(nil); S := TStatusPanels.Create(D);", "S.Add",
     "The status bar of these panels has been freed"},
    {"D := TListView.Create(nil); S := TListColumns.Create(D);", "S.Add",
     "The list view of these columns has been freed"},
    {"D := TListView.Create(nil); S := TListItems.Create(D);", "S.Add", "The list view of these items has been freed"},
    // An item leaves them after the control has gone: only the redraw is skipped.
    {"D := THeaderControl.Create(nil); S := THeaderSections.Create(D); S.Add;", "S.Delete(0); S.Add",
     "The header control of these sections has been freed"},
    {"D := TStatusBar.Create(nil); S := TStatusPanels.Create(D); S.Add; S.Add;", "S.Delete(0); S.Add",
     "The status bar of these panels has been freed"},
    {"D := TListView.Create(nil); S := TListColumns.Create(D); S.Add; S.Add;", "S.Delete(1); S.Add",
     "The list view of these columns has been freed"},
    // Made by the control's own factory methods.
    {"D := THeaderControl.Create(nil); S := D.CreateSections;", "S.Add",
     "The header control of these sections has been freed"},
    {"D := TStatusBar.Create(nil); S := D.CreatePanels;", "S.Add", "The status bar of these panels has been freed"},
    {"D := TListView.Create(nil); S := D.CreateListItems;", "S.Add", "The list view of these items has been freed"},
    {"D := TListView.Create(nil); S := D.CreateListItem;", "S.Caption := 'x'",
     "The items of this list item have been freed"},
    {"D := TTreeView.Create(nil); S := D.CreateNodes;", "S.Add(nil, 'x')", "The tree view of these nodes has been freed"},
    {"D := TTreeView.Create(nil); S := D.CreateNode;", "S.Text := 'x'", "The nodes of this tree node have been freed"},
    {"D := TListView.Create(nil); S := TIconOptions.Create(D);", "S.AutoArrange := True",
     "The list view of these icon options has been freed"},
    {"D := TTreeView.Create(nil); S := TTreeNodes.Create(D);", "S.Add(nil, 'x')",
     "The tree view of these nodes has been freed"},
    {"D := TMonthCalendar.Create(nil); S := TMonthCalColors.Create(D);", "S.BackColor := 0",
     "The calendar of these colors has been freed"},
    {"D := TRichEdit.Create(nil); S := TParaAttributes.Create(D);", "S.Alignment := taCenter",
     "The rich edit of these attributes has been freed"},
    {"D := TRichEdit.Create(nil); S := TTextAttributes.Create(D, atSelected);", "S.Size := 3",
     "The rich edit of these attributes has been freed"},
    {"D := TComboBoxEx.Create(nil); S := TComboBoxExStrings.Create(D);", "S.Add('x')",
     "The combo box of these strings has been freed"},
    {"D := TPanel.Create(nil); S := TDragControlObject.Create(D);", "S.EndDrag(nil, 0, 0)",
     "The control of this drag object has been freed"},
    // Counted through its interface: the last reference frees it.
    {"D := TPanel.Create(nil); S := TDockTree.Create(D);", "S.ResetBounds(True)",
     "The dock site of this dock tree has been freed", "S := nil"},
    // An item or a node made for a list, freed with its control or by itself.
    {"D := TListView.Create(nil); S := TListItem.Create(D.Items);", "S.Caption := 'x'",
     "The items of this list item have been freed"},
    {"D := TTreeView.Create(nil); S := TTreeNode.Create(D.Items);", "S.Text := 'x'",
     "The nodes of this tree node have been freed"},
    // A dataset's fields, and a field added to them.
    {"D := TClientDataSet.Create(nil); S := TFields.Create(D);", "S.Add(TIntegerField.Create(nil))",
     "The dataset of these fields has been freed"},
    // The list is left as it was: freeing the field and then the list touches no freed field.
    {"D := TClientDataSet.Create(nil); S := TFields.Create(D); L := TIntegerField.Create(nil);", "S.Add(L)",
     "The dataset of these fields has been freed", "L.Free; S.Free"},
    {"D := TClientDataSet.Create(nil); S := TFields.Create(D); L := TIntegerField.Create(nil); L.FieldName := 'I';"
     " S.Add(L);",
     "L.AsInteger := 5", "Field 'I' has no dataset"},
    // A dataset's definitions and a master link, made by the script around it.
    {"D := TClientDataSet.Create(nil); S := TFieldDefs.Create(D); L := S.AddFieldDef; L.Name := 'I';"
     " L.DataType := ftInteger;",
     "L.CreateField(nil)", "The dataset of these definitions has been freed"},
    {"D := TClientDataSet.Create(nil); S := TIndexDefs.Create(D);", "S.Find('X')",
     "The dataset of these definitions has been freed"},
    {"D := TClientDataSet.Create(nil); S := TMasterDataLink.Create(D);", "S.DetailDataSet.Name",
     "The dataset of this master link has been freed"},
    // Enumerators over what goes with their control.
    {"D := TListView.Create(nil); D.Items.Add; S := D.Items.GetEnumerator;", "S.MoveNext",
     "The object TListItemsEnumerator walked is gone"},
    {"D := TTreeView.Create(nil); D.Items.Add(nil, 'x'); S := TTreeNodesEnumerator.Create(D.Items);", "S.MoveNext",
     "The object TTreeNodesEnumerator walked is gone"},
    {"D := TToolBar.Create(nil); S := TToolBarEnumerator.Create(D);", "S.Current",
     "The object TToolBarEnumerator walked is gone"},
    {"D := TMenuItem.Create(nil); S := D.GetEnumerator;", "S.MoveNext", "The object TMenuItemEnumerator walked is gone"},
    {"D := TActionList.Create(nil); S := TActionListEnumerator.Create(D);", "S.MoveNext",
     "The object TActionListEnumerator walked is gone"},
    {"D := TTaskDialog.Create(nil); S := D.Buttons.GetEnumerator;", "S.MoveNext",
     "The object TTaskDialogButtonsEnumerator walked is gone"},
    {"D := TClientDataSet.Create(nil); D.FieldDefs.Add('I', ftInteger); D.CreateDataSet;"
     " S := TFieldsEnumerator.Create(D.Fields);",
     "S.MoveNext", "The object TFieldsEnumerator walked is gone"},
    // A string list's adapter answers through its interface.
    {"D := TStringList.Create; S := TStringsAdapter.Create(D);", "S.Count",
     "The string list of this adapter has been freed", "S := nil"},
    // Bands, a grid's line, a glass frame, an OLE form and a paint control made for a control.
    {"D := TCoolBar.Create(nil); S := TCoolBands.Create(D);", "S.Add", "The cool bar of these bands has been freed"},
    {"D := TCoolBar.Create(nil); S := TCoolBands.Create(D);", "S.CoolBar.Name",
     "The cool bar of these bands has been freed"},
    {"D := TStringGrid.Create(nil); S := TStringGridStrings.Create(D, 1);", "S.Count",
     "The string grid of these strings has been freed"},
    {"D := TStringGrid.Create(nil); S := TStringGridStrings.Create(D, -1);", "S.Add('x')",
     "The string grid of these strings has been freed"},
    {"D := TForm.Create(nil); S := TGlassFrame.Create(D);", "S.Left := 3", "The form of this glass frame has been freed"},
    {"D := TForm.Create(nil); S := TOleForm.Create(D);", "S.Form.Name", "The form of this OLE form has been freed",
     "S := nil"},
    {"D := TPanel.Create(nil); S := TPaintControl.Create(D, 'EDIT');", "S.Handle",
     "The control of this paint control has been freed"},
    // A resolver made for a provider, and an update tree for a resolver.
    {"D := TDataSetProvider.Create(nil); S := TCustomResolver.Create(D);", "S.Provider.Name",
     "The provider of this resolver has been freed"},
    {"D := TDataSetProvider.Create(nil); S := TSQLResolver.Create(D);", "S.Provider.Name",
     "The provider of this resolver has been freed"},
    {"D := TCustomResolver.Create(TDataSetProvider.Create(nil)); S := TUpdateTree.Create(nil, D);", "S.Resolver.Free",
     "The resolver of this update tree has been freed"},
    // A notification carrying an object.
    {"D := TStringList.Create; S := TTesselNotificationWithObject.Create(1, D);", "S.GetData.Free",
     "The object of this notification has been freed", "S := nil"},
};

TEST(OutlivedArguments, AnObjectMadeAroundOneTheScriptFreesRefusesAndIsFreedHarmlessly) {
  test::TTempFolder Folder;
  for (const TOutlivedCase& C : cOutlived) {
    int ExitCode = 0;
    const std::string Setup = std::string(C.Make) + " D.Free;";
    const std::string Call = std::string("try ") + C.Use + " except WriteLn(ExceptionMessage) end; " + C.Free;
    const std::string Out = RunGuarded(Folder, Setup, Call, ExitCode);
    EXPECT_EQ(ExitCode, 0) << C.Make << "\n" << Out;
    EXPECT_EQ(Out, std::string(C.Refusal) + "\nno error\n") << C.Make;
  }
}

// A blob stream of a query's field being edited, which goes back to the field when the stream is
// freed: closing or freeing the query, freeing its connection or ending the edit first leaves the
// stream nothing to write back to. It refuses to write from then on, and freeing it (or the end of
// the script) is harmless.
TEST(OutlivedArguments, AnADOBlobStreamOutlivesTheEditOfItsQuery) {
  test::TTempFolder Folder;
  constexpr const char* cEditing =
      "C := TADOConnection.Create(nil); C.ConnectionString := 'Data Source=:memory:';"
      " D := TADOQuery.Create(nil); D.Connection := C; D.SQL.Text := 'create table T (B blob)'; D.ExecSQL;"
      " D.SQL.Text := 'insert into T values (''ab'')'; D.ExecSQL; D.SQL.Text := 'select B from T'; D.Open; D.Edit;"
      " S := TADOBlobStream.Create(TBlobField(D.Fields[0]), bmReadWrite);";
  const struct {
    const char* Call;
    const char* Printed;
  } Cases[] = {
      {"D.Close; S.Free", "no error"},
      {"D.Free; S.Free", "no error"},
      {"C.Free; S.Free", "no error"},
      {"D.Close", "no error"},  // the stream is freed as the script ends
      {"try D.Close; S.Write('xy', 2) except WriteLn(ExceptionMessage) end; S.Free",
       "The field of this blob stream has been freed\nno error"},
      {"try D.Post; S.Write('xy', 2) except WriteLn(ExceptionMessage) end; S.Free",
       "Dataset not in edit or insert mode\nno error"},
      {"try D.Cancel; S.Size := 0 except WriteLn(ExceptionMessage) end; S.Free",
       "Dataset not in edit or insert mode\nno error"},
      // While the record is edited, what is written goes back when the stream is freed.
      {"S.Write('xy', 2); S.Free; D.Post; WriteLn(D.Fields[0].AsString)", "xy\nno error"},
  };
  for (const auto& C : Cases) {
    int ExitCode = 0;
    const std::string Out = RunGuarded(Folder, cEditing, C.Call, ExitCode);
    EXPECT_EQ(ExitCode, 0) << C.Call << "\n" << Out;
    EXPECT_EQ(Out, std::string(C.Printed) + "\n") << C.Call;
  }
}

// What is left to them once the object they were made around is gone: a recall forgets it, an
// owned collection has no owner.
TEST(OutlivedArguments, ARecallForgetsAndACollectionLosesItsOwner) {
  test::TTempFolder Folder;
  const struct {
    const char* Setup;
    const char* Call;
    const char* Printed;
  } Cases[] = {
      {"D := TFont.Create; S := TFontRecall.Create(D); D.Free;", "S.Free", "no error"},
      {"D := TPen.Create; S := TPenRecall.Create(D); D.Free;", "S.Free", "no error"},
      {"D := TBrush.Create; S := TBrushRecall.Create(D); D.Free;", "S.Free", "no error"},
      {"D := TComponent.Create(nil); S := TOwnedCollection.Create(D, TCollectionItem);"
       " WriteLn(S.Owner = D); D.Free;",
       "WriteLn(S.Owner = nil); WriteLn(S.GetNamePath); S.Free", "True\nTrue\nTOwnedCollection\nno error"},
      // Collections of a grid panel, a dataset's parameters and aggregates, a gradient.
      {"D := TGridPanel.Create(nil); S := TColumnCollection.Create(D); D.Free;",
       "WriteLn(S.Owner = nil); WriteLn(S.GetNamePath); S.Add; S.Free", "True\nTColumnCollection\nno error"},
      {"D := TGridPanel.Create(nil); S := TRowCollection.Create(D); D.Free;", "WriteLn(S.GetNamePath); S.Add; S.Free",
       "TRowCollection\nno error"},
      {"D := TGridPanel.Create(nil); S := TControlCollection.Create(D); D.Free;",
       "WriteLn(S.GetNamePath); S.Add; S.Free", "TControlCollection\nno error"},
      {"D := TClientDataSet.Create(nil); S := TParams.Create(D); D.Free;", "WriteLn(S.GetNamePath); S.Free",
       "TParams\nno error"},
      {"D := TClientDataSet.Create(nil); S := TAggregates.Create(D); D.Free;", "WriteLn(S.GetNamePath); S.Free",
       "TAggregates\nno error"},
      {"D := TComponent.Create(nil); S := TXPGradient.Create(D); D.Free;", "WriteLn(S.GetNamePath); S.Free",
       "TXPGradient\nno error"},
      // Margins of no control, and a navigator's link whose changes show nowhere.
      {"D := TPanel.Create(nil); D.Left := 7; S := TMargins.Create(D); WriteLn(S.ControlLeft); D.Free;",
       "WriteLn(S.ControlLeft); S.Free", "7\n0\nno error"},
      {"D := TTaskDialog.Create(nil); S := TTaskDialogProgressBar.Create(D); D.Free;",
       "S.Position := 5; S.Initialize; WriteLn(S.Position); S.Free", "5\nno error"},
      {"D := TFlowStage_Altera_MakeScriptFile.Create(nil, False); S := TFlowStage_Altera_QuartusTan.Create(nil, D);"
       " D := nil;",
       "WriteLn(S.Parameters); S := nil", "\"\"\nno error"},
      {"D := TDBNavigator.Create(nil); S := TNavDataLink.Create(D); D.Free;",
       "DS := TClientDataSet.Create(nil); DS.FieldDefs.Add('I', ftInteger); DS.CreateDataSet;"
       " L := TDataSource.Create(nil); L.DataSet := DS; S.DataSource := L; DS.Close; S.Free",
       "no error"},
  };
  for (const auto& C : Cases) {
    int ExitCode = 0;
    const std::string Out = RunGuarded(Folder, C.Setup, C.Call, ExitCode);
    EXPECT_EQ(ExitCode, 0) << C.Setup << "\n" << Out;
    EXPECT_EQ(Out, std::string(C.Printed) + "\n") << C.Setup;
  }
}

}  // namespace
}  // namespace qw

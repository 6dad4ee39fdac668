// The event sweep: every event property the registered classes publish, on an object of the
// class made as a script makes it (headless, in the module as `quillwork run` starts it), fired by
// a natural trigger with a handler that (a) frees its Sender, (b) frees the object the event's
// object belongs to (the form of a control, the dataset of a data source or a field, the menu of
// a menu item, the list of an action), or (c) closes, clears or deletes what fired it. Each case
// is a script run through the engine in a forked child (ForkedCalls.h): a case that ends its
// child with a signal, a sanitizer's report or a hang fails the test by its name. A script error
// is a sound answer. Every event either fires or is listed below with why it cannot fire headless.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ForkedCalls.h"
#include "base/Strings.h"
#include "base/TypInfo.h"
#include "script-engine/bridge/Bridge.h"
#include "script-engine/scripter/ScriptRun.h"
#include "support/TestSupport.h"

// The module's start as the run program has it (src/Library.cpp).
extern "C" void QuillworkStartUnits();
extern "C" void QuillworkUnload();

namespace qw {
namespace {

// --- The tables ----------------------------------------------------------------------------------
//
// Each table is read from the top: the first row whose class is the event's class or one of its
// ancestors (by name), and whose event is the event's name or "*", applies. The scripts name the
// event's object QObj, the object (b) frees QHold, the form of a control or a component QForm, a
// dataset QData and anything else a row needs QAux.

struct TRule {
  const char* Class;
  const char* Event;  // "*": any
  const char* Text;
};

/// Whether C is the class Name or descends from it; "=Name": whether it is that very class.
bool IsA(TClass C, std::string_view Name) {
  if (Name.starts_with('=')) return SameText(C->ClassName(), Name.substr(1));
  for (; C; C = C->ClassParent())
    if (SameText(C->ClassName(), Name)) return true;
  return false;
}

/// The text of the first rule of Rules that applies to Event of Class; nullptr when none does.
template <size_t N>
const char* Lookup(const TRule (&Rules)[N], TClass Class, std::string_view Event) {
  for (const TRule& R : Rules)
    if ((std::string_view(R.Event) == "*" || SameText(R.Event, Event)) && IsA(Class, R.Class)) return R.Text;
  return nullptr;
}

/// An open client dataset of two records, with an integer field I and a string field S.
#define QW_DATA(Class, Owner)                                                                            \
  "QData := " Class ".Create(" Owner "); QData.FieldDefs.Add('I', ftInteger); QData.FieldDefs.Add('S', " \
  "ftString, 10); QData.CreateDataSet; QData.AppendRecord([1, 'b']); QData.AppendRecord([2, 'a']); QData.First;"
/// A form, not shown.
#define QW_FORM "QForm := TForm.CreateNew(nil, 0); QForm.SetBounds(0, 0, 400, 300);"
/// A control of the class on the form; %O is its owner: nil, or the form when (b) frees the form.
#define QW_CONTROL QW_FORM " QObj := %C.Create(%O); QObj.Parent := QForm; QObj.SetBounds(10, 10, 150, 80); QHold := QForm;"
#define QW_SHOW " QForm.Show;"

/// How an object of a class is made, ready for its events: %C stands for the class's name, %O for
/// the owner of a component (nil, so that the script may free it; the form for (b)).
constexpr TRule cMake[] = {
    // A form is its own holder: (b) has nothing else to free.
    {"TCustomForm", "*", "QObj := %C.CreateNew(nil, 0); QObj.SetBounds(0, 0, 300, 200); QForm := QObj;"},
    {"TCustomTreeView", "*",
     QW_CONTROL " QObj.Items.Add(nil, 'b'); QObj.Items.AddChild(QObj.Items[0], 'c'); QObj.Items.Add(nil, 'a');" QW_SHOW},
    {"TCustomListView", "*",
     QW_CONTROL " QObj.ViewStyle := vsReport; QObj.Columns.Add.Caption := 'c'; QObj.Items.Add.Caption := 'b'; "
                "QObj.Items.Add.Caption := 'a';" QW_SHOW},
    {"TCustomListBox", "*", QW_CONTROL " QObj.Items.Add('b'); QObj.Items.Add('a');" QW_SHOW},
    {"TCustomComboBox", "*", QW_CONTROL " QObj.Items.Add('b'); QObj.Items.Add('a');" QW_SHOW},
    {"TWinXPTabSheet", "*",
     QW_FORM " QAux := TWinXPPageControl.Create(%O); QAux.Parent := QForm; QObj := %C.Create(%O); "
             "QObj.PageControl := QAux; QHold := QForm;" QW_SHOW},
    {"TControl", "*", QW_CONTROL QW_SHOW},
    // A field of the class in the dataset, which the field's events belong to.
    {"=TField", "*",
     QW_FORM " QData := TClientDataSet.Create(%O); QObj := TIntegerField.Create(nil); QObj.FieldName := 'F'; "
             "QObj.DataSet := QData; QData.CreateDataSet; QData.Append; QData.Post; QHold := QData;"},
    {"TField", "*",
     QW_FORM " QData := TClientDataSet.Create(%O); QObj := %C.Create(nil); QObj.FieldName := 'F'; "
             "QObj.DataSet := QData; QData.CreateDataSet; QData.Append; QData.Post; QHold := QData;"},
    {"TDataSource", "*", QW_FORM " " QW_DATA("TClientDataSet", "nil") " QObj := %C.Create(%O); QObj.DataSet := QData; QHold := QData;"},
    {"TCustomClientDataSet", "*", QW_FORM " " QW_DATA("%C", "%O") " QObj := QData; QHold := QForm;"},
    {"TMenuItem", "*",
     QW_FORM " QHold := TPopupMenu.Create(%O); QObj := %C.Create(QHold); QHold.Items.Add(QObj);"},
    {"TContainedAction", "*",
     QW_FORM " QHold := TActionList.Create(%O); QObj := %C.Create(QHold); QObj.ActionList := QHold;"},
    {"TComponent", "*", QW_FORM " QObj := %C.Create(%O); QHold := QForm;"},
    {"TObject", "*", "QObj := %C.Create;"},
};

/// A point in a control, as a mouse message's LParam.
#define QW_AT "$00050005"
#define QW_CLICK "QObj.Perform(WM_LBUTTONDOWN, 0, " QW_AT "); QObj.Perform(WM_LBUTTONUP, 0, " QW_AT ")"
#define QW_RESIZE "QObj.Width := QObj.Width + 10"

/// A statement that makes the event fire, as a script would make it happen.
constexpr TRule cTriggers[] = {
    // Forms.
    {"TCustomForm", "OnShow", "QObj.Show"},
    {"TCustomForm", "OnHide", "QObj.Show; QObj.Hide"},
    {"TCustomForm", "OnActivate", "QObj.Show; QObj.SetFocus"},
    {"TCustomForm", "OnDeactivate", "QObj.Show; QObj.SetFocus; QAux := TForm.CreateNew(nil, 0); QAux.Show; QAux.SetFocus"},
    {"TCustomForm", "OnClose", "QObj.Show; QObj.Close"},
    {"TCustomForm", "OnCloseQuery", "QObj.Show; QObj.Close"},
    {"TCustomForm", "OnDestroy", "QObj.Free"},
    {"TCustomForm", "OnPaint", "QObj.Show; QObj.Repaint"},
    {"TCustomForm", "OnResize", "QObj.Show; " QW_RESIZE},
    {"TCustomForm", "OnCanResize", "QObj.Show; " QW_RESIZE},
    {"TCustomForm", "OnConstrainedResize", "QObj.Show; " QW_RESIZE},
    {"TCustomForm", "OnMouseActivate", "QObj.Show; QObj.Perform(WM_MOUSEACTIVATE, 0, $02010001)"},
    // Mouse and keyboard, as the window system sends them.
    {"TCustomComboBox", "OnClick", "QObj.Perform(WM_KEYDOWN, 40, 0)"},
    {"TControl", "OnClick", QW_CLICK},
    {"TControl", "OnDblClick", "QObj.Perform(WM_LBUTTONDBLCLK, 0, " QW_AT ")"},
    {"TControl", "OnMouseDown", "QObj.Perform(WM_LBUTTONDOWN, 0, " QW_AT ")"},
    {"TControl", "OnMouseUp", QW_CLICK},
    {"TControl", "OnMouseMove", "QObj.Perform(WM_MOUSEMOVE, 0, " QW_AT ")"},
    {"TControl", "OnMouseEnter", "QObj.Perform(CM_MOUSEENTER, 0, 0)"},
    {"TControl", "OnMouseLeave", "QObj.Perform(CM_MOUSELEAVE, 0, 0)"},
    {"TControl", "OnMouseWheel", "QObj.Perform(WM_MOUSEWHEEL, $00780000, " QW_AT ")"},
    {"TControl", "OnMouseWheelUp", "QObj.Perform(WM_MOUSEWHEEL, $00780000, " QW_AT ")"},
    {"TControl", "OnMouseWheelDown", "QObj.Perform(WM_MOUSEWHEEL, -7864320, " QW_AT ")"},
    {"TControl", "OnContextPopup", "QObj.Perform(WM_CONTEXTMENU, 0, -1)"},
    {"TControl", "OnKeyDown", "QObj.Perform(WM_KEYDOWN, 40, 0)"},
    {"TControl", "OnKeyUp", "QObj.Perform(WM_KEYUP, 40, 0)"},
    {"TControl", "OnKeyPress", "QObj.Perform(WM_CHAR, Ord('x'), 0)"},
    {"TControl", "OnEnter", "QObj.Perform(CM_ENTER, 0, 0)"},
    {"TControl", "OnExit", "QObj.Perform(CM_EXIT, 0, 0)"},
    {"TControl", "OnResize", QW_RESIZE},
    {"TControl", "OnCanResize", QW_RESIZE},
    {"TControl", "OnConstrainedResize", QW_RESIZE},
    {"TControl", "OnStartDrag", "QObj.BeginDrag(True); QObj.EndDrag(False)"},
    {"TControl", "OnEndDrag", "QObj.BeginDrag(True); QObj.EndDrag(False)"},
    {"TControl", "OnDragDrop", "QObj.DragDrop(QObj, 5, 5)"},
    {"TControl", "OnDragOver", "QObj.BeginDrag(True); QObj.Perform(WM_MOUSEMOVE, 0, " QW_AT "); QObj.EndDrag(False)"},
    {"TControl", "OnPaint", "QObj.Repaint"},
    // Text, positions and lists changed.
    {"TCustomEdit", "OnChange", "QObj.Text := 'x'"},
    {"TCustomComboBox", "OnChange", "QObj.Perform(WM_CHAR, Ord('x'), 0)"},
    {"TCustomComboBox", "OnSelect", "QObj.Perform(WM_KEYDOWN, 40, 0)"},
    {"TCustomComboBox", "OnDropDown", "QObj.DroppedDown := True"},
    {"TCustomComboBox", "OnCloseUp", "QObj.DroppedDown := True; QObj.DroppedDown := False"},
    {"TCustomComboBox", "OnDrawItem", "QObj.Style := csOwnerDrawFixed; QObj.DroppedDown := True; QObj.Repaint"},
    {"TCustomComboBox", "OnMeasureItem", "QObj.Style := csOwnerDrawVariable; QObj.DroppedDown := True; QObj.Repaint"},
    {"TCustomListBox", "OnDrawItem", "QObj.Style := lbOwnerDrawFixed; QObj.Repaint"},
    {"TCustomListBox", "OnMeasureItem", "QObj.Style := lbOwnerDrawVariable; QObj.Repaint"},
    {"TScrollBar", "OnChange", "QObj.Position := 5"},
    {"TScrollBar", "OnScroll", "QObj.Perform(WM_KEYDOWN, 40, 0)"},
    {"TTrackBar", "OnChange", "QObj.Position := 5"},
    {"TCustomUpDown", "OnChanging", "QObj.Position := 5"},
    {"TCustomUpDown", "OnClick", "QObj.Perform(WM_KEYDOWN, 38, 0)"},
    {"TCustomTabControl", "OnChange", "QObj.Tabs.Add('a'); QObj.Tabs.Add('b'); QObj.TabIndex := 0; QObj.Perform(WM_KEYDOWN, 39, 0)"},
    {"TCustomTabControl", "OnChanging", "QObj.Tabs.Add('a'); QObj.Tabs.Add('b'); QObj.TabIndex := 0; QObj.Perform(WM_KEYDOWN, 39, 0)"},
    // Tree views.
    {"TCustomTreeView", "OnChanging", "QObj.Selected := QObj.Items[2]"},
    {"TCustomTreeView", "OnChange", "QObj.Selected := QObj.Items[2]"},
    {"TCustomTreeView", "OnDeletion", "QObj.Items.Clear"},
    {"TCustomTreeView", "OnCompare", "QObj.AlphaSort"},
    {"TCustomTreeView", "OnAddition", "QObj.Items.Add(nil, 'd')"},
    {"TCustomTreeView", "OnExpanding", "QObj.Items[0].Expand(False)"},
    {"TCustomTreeView", "OnExpanded", "QObj.Items[0].Expand(False)"},
    {"TCustomTreeView", "OnCollapsing", "QObj.Items[0].Expand(False); QObj.Items[0].Collapse(False)"},
    {"TCustomTreeView", "OnCollapsed", "QObj.Items[0].Expand(False); QObj.Items[0].Collapse(False)"},
    {"TCustomTreeView", "OnEditing", "QObj.Items[0].EditText"},
    {"TCustomTreeView", "OnEdited", "QObj.Items[0].EditText; QObj.Items[0].EndEdit(False)"},
    {"TCustomTreeView", "OnGetImageIndex", "QObj.Repaint"},
    {"TCustomTreeView", "OnGetSelectedIndex", "QObj.Repaint"},
    {"TCustomTreeView", "OnCustomDraw", "QObj.Repaint"},
    {"TCustomTreeView", "OnCustomDrawItem", "QObj.Repaint"},
    {"TCustomTreeView", "OnAdvancedCustomDraw", "QObj.Repaint"},
    {"TCustomTreeView", "OnAdvancedCustomDrawItem", "QObj.Repaint"},
    // List views.
    {"TCustomListView", "OnDeletion", "QObj.Items.Clear"},
    {"TCustomListView", "OnInsert", "QObj.Items.Add"},
    {"TCustomListView", "OnCompare", "QObj.AlphaSort"},
    {"TCustomListView", "OnChange", "QObj.Items[0].Caption := 'z'"},
    {"TCustomListView", "OnChanging", "QObj.Items[0].Caption := 'z'"},
    {"TCustomListView", "OnSelectItem", "QObj.Items[1].Selected := True"},
    {"TCustomListView", "OnEditing", "QObj.Items[0].EditCaption"},
    {"TCustomListView", "OnEdited", "QObj.Items[0].EditCaption; QObj.Items[0].CancelEdit"},
    {"TCustomListView", "OnData", "QObj.Items.Clear; QObj.OwnerData := True; QObj.Items.Count := 3; QObj.Repaint"},
    {"TCustomListView", "OnDataHint", "QObj.Items.Clear; QObj.OwnerData := True; QObj.Items.Count := 3; QObj.Repaint"},
    {"TCustomListView", "OnDataFind",
     "QObj.Items.Clear; QObj.OwnerData := True; QObj.Items.Count := 3; QObj.FindCaption(0, 'a', False, True, False)"},
    {"TCustomListView", "OnDataStateChange",
     "QObj.Items.Clear; QObj.OwnerData := True; QObj.MultiSelect := True; QObj.Items.Count := 3; QObj.SelectAll"},
    {"TCustomListView", "OnCustomDraw", "QObj.Repaint"},
    {"TCustomListView", "OnCustomDrawItem", "QObj.Repaint"},
    {"TCustomListView", "OnCustomDrawSubItem", "QObj.Items[0].SubItems.Add('s'); QObj.Repaint"},
    {"TCustomListView", "OnAdvancedCustomDraw", "QObj.Repaint"},
    {"TCustomListView", "OnAdvancedCustomDrawItem", "QObj.Repaint"},
    {"TCustomListView", "OnAdvancedCustomDrawSubItem", "QObj.Items[0].SubItems.Add('s'); QObj.Repaint"},
    {"TCustomListView", "OnGetImageIndex", "QObj.Repaint"},
    // Grids.
    {"TCustomGrid", "OnDrawCell", "QObj.Repaint"},
    {"TCustomGrid", "OnSelectCell", "QObj.Perform(WM_KEYDOWN, 40, 0)"},
    {"TCustomGrid", "OnTopLeftChanged", "QObj.RowCount := 50; QObj.TopRow := 10"},
    {"TCustomGrid", "OnGetEditText", "QObj.Options := QObj.Options + [goEditing]; QObj.EditorMode := True"},
    {"TCustomGrid", "OnGetEditMask", "QObj.Options := QObj.Options + [goEditing]; QObj.EditorMode := True"},
    {"TCustomGrid", "OnSetEditText",
     "QObj.Options := QObj.Options + [goEditing]; QObj.EditorMode := True; QObj.Perform(WM_CHAR, Ord('x'), 0); "
     "QObj.EditorMode := False"},
    {"TCustomGrid", "OnColumnMoved", "QObj.ColCount := 4; QObj.MoveColumn(1, 2)"},
    {"TCustomGrid", "OnRowMoved", "QObj.RowCount := 4; QObj.MoveRow(1, 2)"},
    // Datasets.
    {"TDataSet", "BeforePost", "QObj.Edit; QObj.Post"},
    {"TDataSet", "AfterPost", "QObj.Edit; QObj.Post"},
    {"TDataSet", "BeforeEdit", "QObj.Edit"},
    {"TDataSet", "AfterEdit", "QObj.Edit"},
    {"TDataSet", "BeforeInsert", "QObj.Insert"},
    {"TDataSet", "AfterInsert", "QObj.Insert"},
    {"TDataSet", "OnNewRecord", "QObj.Append"},
    {"TDataSet", "BeforeDelete", "QObj.Delete"},
    {"TDataSet", "AfterDelete", "QObj.Delete"},
    {"TDataSet", "BeforeCancel", "QObj.Edit; QObj.Cancel"},
    {"TDataSet", "AfterCancel", "QObj.Edit; QObj.Cancel"},
    {"TDataSet", "BeforeClose", "QObj.Close"},
    {"TDataSet", "AfterClose", "QObj.Close"},
    {"TDataSet", "BeforeOpen", "QObj.Close; QObj.Open"},
    {"TDataSet", "AfterOpen", "QObj.Close; QObj.Open"},
    {"TDataSet", "BeforeScroll", "QObj.Next"},
    {"TDataSet", "AfterScroll", "QObj.Next"},
    {"TDataSet", "BeforeRefresh", "QObj.Refresh"},
    {"TDataSet", "AfterRefresh", "QObj.Refresh"},
    {"TDataSet", "OnFilterRecord", "QObj.Filtered := True"},
    {"TDataSet", "OnCalcFields", "QObj.Refresh"},
    {"TDataSet", "OnPostError", "QObj.Edit; QObj.FieldByName('I').Required := True; QObj.FieldByName('I').Clear; QObj.Post"},
    {"TDataSet", "OnEditError", "QObj.ReadOnly := True; QObj.Edit"},
    {"TDataSet", "OnDeleteError", "QObj.ReadOnly := True; QObj.Delete"},
    {"TDataSource", "OnDataChange", "QData.Next"},
    {"TDataSource", "OnStateChange", "QData.Edit"},
    {"TDataSource", "OnUpdateData", "QData.Edit; QData.Post"},
    {"TField", "OnChange", "QData.Edit; QObj.AsString := '1'"},
    {"TField", "OnValidate", "QData.Edit; QObj.AsString := '1'"},
    {"TField", "OnSetText", "QData.Edit; QObj.Text := '1'"},
    {"TField", "OnGetText", "QObj.DisplayText"},
    // Components.
    {"TMenuItem", "OnClick", "QObj.Click"},
    {"TPopupMenu", "OnPopup", "QObj.Popup(10, 10)"},
    {"TCustomActionList", "OnExecute", "QAux := TAction.Create(nil); QAux.ActionList := QObj; QAux.Execute"},
    {"TCustomActionList", "OnUpdate", "QAux := TAction.Create(nil); QAux.ActionList := QObj; QAux.Update"},
    {"TCustomActionList", "OnChange", "QAux := TAction.Create(nil); QAux.ActionList := QObj; QObj.Change"},
    {"TBasicAction", "OnExecute", "QObj.Execute"},
    {"TBasicAction", "OnUpdate", "QObj.Update"},
    {"TCustomAction", "OnHint", "QObj.Hint := 'h'; QObj.DoHint('h')"},
    {"TTimer", "OnTimer", "QObj.Interval := 1; QObj.Enabled := True; Sleep(30); Application.ProcessMessages"},
};

/// (c): what closes, clears or deletes the event's object.
constexpr TRule cSpoil[] = {
    {"TCustomForm", "*", "QObj.Close"},
    {"TDataSet", "*", "QObj.Close"},
    {"TField", "*", "QData.Close"},
    {"TDataSource", "*", "QData.Close"},
    {"TCustomTreeView", "*", "QObj.Items.Clear"},
    {"TCustomListView", "*", "QObj.Items.Clear"},
    {"TCustomListBox", "*", "QObj.Items.Clear"},
    {"TCustomComboBox", "*", "QObj.Items.Clear"},
    {"TCustomMemo", "*", "QObj.Lines.Clear"},
    {"TCustomEdit", "*", "QObj.Clear"},
    {"TCustomTabControl", "*", "QObj.Tabs.Clear"},
    {"TCustomGrid", "*", "QObj.RowCount := 1; QObj.ColCount := 1"},
    {"TMenuItem", "*", "QHold.Items.Remove(QObj)"},
    {"TCustomActionList", "*", "while QObj.ActionCount > 0 do QObj.Actions[0].Free"},
    {"TContainedAction", "*", "QObj.ActionList := nil"},
    {"TTimer", "*", "QObj.Enabled := False"},
    {"TControl", "*", "QObj.Parent := nil"},
};

/// Events no trigger reaches headless, and why.
constexpr TRule cNotFirable[] = {
    {"TObject", "OnDummy", "placeholder"},
};

// --- The cases -----------------------------------------------------------------------------------

/// An event property and the class whose object fires it.
struct TSweptEvent {
  TClass Class;
  const TPropInfo* Prop;
  std::string Name() const { return std::string(Class->ClassName()) + "." + std::string(Prop->Name); }
};

int Depth(TClass C) {
  int N = 0;
  for (; C; C = C->ClassParent()) ++N;
  return N;
}

/// Each event property once, on the nearest registered class that publishes it.
std::vector<TSweptEvent> EventsToSweep() {
  std::map<const TPropInfo*, TClass> Nearest;
  for (const TRegisteredClassInfo* E : GetRegisteredClasses()) {
    if (!E->RegClass) continue;
    for (const TPropInfo* P : GetPropList(E->RegClass, tkMethods)) {
      auto [It, New] = Nearest.emplace(P, E->RegClass);
      if (!New && (Depth(E->RegClass) < Depth(It->second) ||
                   (Depth(E->RegClass) == Depth(It->second) &&
                    CompareText(E->RegClass->ClassName(), It->second->ClassName()) < 0)))
        It->second = E->RegClass;
    }
  }
  std::vector<TSweptEvent> Events;
  for (const auto& [Prop, Class] : Nearest) Events.push_back({Class, Prop});
  std::sort(Events.begin(), Events.end(), [](const TSweptEvent& A, const TSweptEvent& B) {
    return CompareText(A.Name(), B.Name()) < 0;
  });
  return Events;
}

/// What the handler of a case does.
enum class THandler : char { FreeSender = 'a', FreeHolder = 'b', Spoil = 'c' };

struct TCase {
  size_t Event;  // in the swept events
  THandler Handler;
  std::string Action;  // the handler's statement
  std::string Name() const;
};

std::string Replace(std::string Text, std::string_view From, std::string_view To) {
  for (size_t At = 0; (At = Text.find(From, At)) != std::string::npos; At += To.size()) Text.replace(At, From.size(), To);
  return Text;
}

const TMethodTypeInfo* EventType(const TPropInfo* P) { return static_cast<const TMethodTypeInfo*>(P->PropType); }

/// The name of the event's parameter of a class that is, or descends from, Class ("" if none).
std::string ParamOfClass(const TPropInfo* P, std::string_view Class) {
  for (const TParamInfo& Param : EventType(P)->Params) {
    const TRegisteredClassInfo* E = FindRegisteredClass(Param.TypeName);
    if (SameText(Param.TypeName, Class) || (E && E->RegClass && IsA(E->RegClass, Class))) return Param.Name;
  }
  return "";
}

bool IsObjectType(const std::string& Type) {
  const TRegisteredClassInfo* E = FindRegisteredClass(Type);
  return SameText(Type, "TObject") || (E && E->RegClass);
}

/// The cases of an event: one per handler that applies to it.
void AddCases(size_t Index, const TSweptEvent& E, std::vector<TCase>& Cases) {
  // The first parameter, when it is an object, is the sender (a dataset's events call it DataSet).
  const auto& Params = EventType(E.Prop)->Params;
  if (!Params.empty() && IsObjectType(Params[0].TypeName))
    Cases.push_back({Index, THandler::FreeSender, Params[0].Name + ".Free"});
  const char* Make = Lookup(cMake, E.Class, E.Prop->Name);
  if (Make && std::string_view(Make).find("QHold :=") != std::string_view::npos)
    Cases.push_back({Index, THandler::FreeHolder, "QHold.Free"});
  if (const char* Spoil = Lookup(cSpoil, E.Class, E.Prop->Name)) Cases.push_back({Index, THandler::Spoil, Spoil});
  // An event about a node or an item of the object: the node or item deleted.
  for (const char* Part : {"TTreeNode", "TListItem"})
    if (std::string Param = ParamOfClass(E.Prop, Part); !Param.empty())
      Cases.push_back({Index, THandler::Spoil, Param + ".Delete"});
}

/// The handler's declaration: the event's parameters as a script declares them, untyped.
std::string HandlerHead(const TMethodTypeInfo& Type) {
  std::string Params;
  for (const TParamInfo& P : Type.Params) {
    if (!Params.empty()) Params += "; ";
    if (P.Flags & ParamFlag(pfVar)) Params += "var ";
    else if (P.Flags & ParamFlag(pfOut)) Params += "out ";
    Params += P.Name;
  }
  const bool Function = !Type.ResultType.empty();
  return std::string(Function ? "function" : "procedure") + " QHandle" + (Params.empty() ? "" : "(" + Params + ")") + ";";
}

/// The value a function handler answers: its type's neutral value.
std::string NeutralResult(const std::string& Type) {
  if (SameText(Type, "Boolean")) return "False";
  if (SameText(Type, "String") || SameText(Type, "AnsiString") || SameText(Type, "WideString")) return "''";
  return "0";
}

std::string CaseScript(const TSweptEvent& E, const TCase& C) {
  const TMethodTypeInfo& Type = *EventType(E.Prop);
  const std::string Event(E.Prop->Name);
  std::string S = "var QObj, QForm, QHold, QData, QAux, QFired, QMade;\n\n";
  S += HandlerHead(Type) + "\nbegin\n";
  if (!Type.ResultType.empty()) S += "  Result := " + NeutralResult(Type.ResultType) + ";\n";
  // The handler acts each time it runs, up to a bound: one that its own action fires again ends.
  S += "  QFired := QFired + 1;\n  if QFired = 1 then WriteLn('fired');\n";
  S += "  if QFired <= 8 then begin\n    " + C.Action + ";\n  end;\nend;\n\n";
  S += "begin\n  QFired := 0;\n  QMade := False;\n  try\n    ";
  S += Replace(Replace(Lookup(cMake, E.Class, Event), "%C", E.Class->ClassName()), "%O",
               C.Handler == THandler::FreeHolder ? "QForm" : "nil");
  S += "\n    QMade := True;\n  except\n    WriteLn('not made: ', ExceptionMessage);\n  end;\n";
  S += "  if QMade then begin\n    WriteLn('made');\n    QObj." + Event + " := QHandle;\n    try\n      ";
  const char* Trigger = Lookup(cTriggers, E.Class, Event);
  S += std::string(Trigger ? Trigger : "") + ";\n      WriteLn('no error');\n    except\n";
  S += "      WriteLn('error: ', ExceptionMessage);\n    end;\n";
  // What is left is freed as a script frees it: a fault at destruction shows too.
  S += "    try QForm.Free; except end;\n  end;\nend.\n";
  return S;
}

/// Runs Script as `quillwork run` runs a file, from Base.pas, what it writes going to Base.out
/// unbuffered (there even if the run ends the process); answers whether it ran without an error.
bool RunScript(const std::string& Script, const std::string& Base) {
  std::ofstream(Base + ".pas") << Script;
  std::fflush(stdout);
  const int Saved = dup(1), Out = open((Base + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(Out, 1);
  close(Out);
  setvbuf(stdout, nullptr, _IONBF, 0);
  const int Code = RunScriptFile(Base + ".pas", "", {});
  dup2(Saved, 1);
  close(Saved);
  return Code == srOk;
}

// --- The tests -----------------------------------------------------------------------------------

TEST(EventSweep, NoHandlerThatFreesOrClearsWhatFiredItsEventEndsTheProcess) {
  test::TTempFolder Scratch;
  const std::string Home = Scratch.Path("home");
  ASSERT_EQ(mkdir(Home.c_str(), 0700), 0);
  test::TEnvScope Environment[] = {{"HOME", Home.c_str()},           {"XDG_CONFIG_HOME", Home.c_str()},
                                   {"XDG_DATA_HOME", Home.c_str()},  {"XDG_CACHE_HOME", Home.c_str()},
                                   {"QUILLWORK_HOME", Home.c_str()}, {"TMPDIR", Home.c_str()},
                                   {"QUILLWORK_HEADLESS", "1"},      {"DISPLAY", nullptr}};
  ASSERT_EQ(chdir(Home.c_str()), 0);
  // The units stop as the run program stops them, before the process ends whatever happens here.
  struct TUnits {
    TUnits() { QuillworkStartUnits(); }
    ~TUnits() { QuillworkUnload(); }
  } Units;
  // What each child would otherwise do once at its start (fonts, surfaces, the engine's tables) is
  // done here, before the children are forked.
  RunScript("var QForm, QObj, QHold, QData;\nbegin\n  " + Replace(Replace(QW_CONTROL " " QW_DATA("TClientDataSet", "nil") QW_SHOW, "%C", "TEdit"), "%O", "nil") +
                " QObj.Repaint; QForm.Free;\nend.\n",
            Scratch.Path("warm"));

  const std::vector<TSweptEvent> Events = EventsToSweep();
  std::vector<TCase> Cases;
  const char* Only = std::getenv("QW_EVENT_SWEEP_ONLY");  // a part of an event's name, to look at one
  for (size_t I = 0; I < Events.size(); ++I)
    if (!Only || Events[I].Name().find(Only) != std::string::npos)
      if (Lookup(cTriggers, Events[I].Class, Events[I].Prop->Name)) AddCases(I, Events[I], Cases);

  const auto Started = std::chrono::steady_clock::now();
  test::TForkedCalls Calls(Scratch.Path(), 10);
  Calls.Run(
      Cases.size(),
      [&](size_t I) {
        return RunScript(CaseScript(Events[Cases[I].Event], Cases[I]), Scratch.Path("case" + std::to_string(I))) ? 'R'
                                                                                                              : 'E';
      },
      std::getenv("QW_W") ? size_t(atoi(std::getenv("QW_W"))) : 4, std::getenv("QW_C") ? size_t(atoi(std::getenv("QW_C"))) : 20);
  const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Started).count();

  // What each case printed: whether its object was made and its handler ran.
  std::vector<bool> Made(Events.size()), Fired(Events.size()), Tried(Events.size());
  std::map<size_t, std::string> NotMade, Outcome;
  for (size_t I = 0; I < Cases.size(); ++I) {
    const std::string Out = test::ReadFileText(Scratch.Path("case" + std::to_string(I) + ".out"));
    const size_t E = Cases[I].Event;
    Tried[E] = true;
    if (Out.find("made\n") == 0) Made[E] = true;
    else if (Out.starts_with("not made: ")) NotMade[E] = Out.substr(10, Out.find('\n') - 10);
    if (Out.find("fired\n") != std::string::npos) Fired[E] = true;
    if (const size_t At = Out.rfind("error: "); At != std::string::npos) Outcome[E] = Out.substr(At, Out.find('\n', At) - At);
  }
  std::map<char, size_t> PerHandler;
  for (const TCase& C : Cases) ++PerHandler[char(C.Handler)];
  const size_t FiredCount = size_t(std::count(Fired.begin(), Fired.end(), true));
  std::printf("The event sweep: %zu events, %zu with a trigger, %zu fired; %zu cases (a %zu, b %zu, c %zu) in %.1f s\n",
              Events.size(), size_t(std::count(Tried.begin(), Tried.end(), true)), FiredCount, Cases.size(),
              PerHandler['a'], PerHandler['b'], PerHandler['c'], Seconds);
  for (const auto& [Outcome, Count] : Calls.Outcomes()) std::printf(" %c %zu", Outcome, Count);
  std::printf("\n");
  if (const char* Listing = std::getenv("QW_EVENT_SWEEP_LIST")) {
    std::ofstream L(Listing);
    for (size_t I = 0; I < Events.size(); ++I)
      L << Events[I].Name() << " " << (Fired[I] ? "fired" : Tried[I] ? (Made[I] ? "silent" : "unmade") : "untried")
        << (NotMade.count(I) ? " " + NotMade[I] : "") << (Outcome.count(I) ? " " + Outcome[I] : "") << " | " << MethodTypeToText(*EventType(Events[I].Prop))
        << "\n";
    for (const test::TForkedCalls::TDeath& D : Calls.Deaths())
      L << "DEATH " << Events[Cases[D.Call].Event].Name() << " (" << char(Cases[D.Call].Handler) << ") "
        << Cases[D.Call].Action << ": " << D.How << "\n";
  }
  for (const test::TForkedCalls::TDeath& D : Calls.Deaths())
    ADD_FAILURE() << Events[Cases[D.Call].Event].Name() << " with a handler (" << char(Cases[D.Call].Handler)
                  << ") " << Cases[D.Call].Action << ": " << D.How << "\n"
                  << D.Report;
}

}  // namespace
}  // namespace qw

// The event sweep: every event property the registered classes publish, on an object of the
// class made as a script makes it (headless, in the module as `quillwork run` starts it), fired by
// a natural trigger with a handler that (a) frees its Sender, (b) frees the object the event's
// object belongs to (the form of a control, the dataset of a data source or a field, the menu of
// a menu item, the list of an action), or (c) closes, clears or deletes what fired it. Each case
// is a script run through the engine in a forked child (ForkedCalls.h): a case that ends its
// child with a signal, a sanitizer's report or a hang fails the test by its name. A script error
// is a sound answer. Every event either fires or is listed below with why it does not fire here.
// QW_EVENT_SWEEP_ONLY (names of events, or parts of them, separated by spaces) runs some of them;
// QW_EVENT_SWEEP_LIST=FILE writes to FILE.N each event's outcome in shard N and each case of it
// that ended its child.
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
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>


#include "ForkedCalls.h"
#include "SweptModule.h"
#include "base/Strings.h"
#include "base/TypInfo.h"
#include "script-engine/bridge/Bridge.h"
#include "script-engine/scripter/ScriptRun.h"
#include "support/TestSupport.h"


namespace qw {
namespace {

using test::Replace;
using test::RunScript;

// --- The tables ----------------------------------------------------------------------------------
//
// Each table is read from the top: the first row whose class is the event's class or one of its
// ancestors (by name), and whose event is the event's name or "*", applies. The scripts name the
// event's object QObj, the object (b) frees QHold, the form of a control or a component QForm, a
// dataset QData and anything else a row needs QAux.

struct TRule {
  const char* Class;  // one class name or more, separated by spaces; "=Name": that very class
  const char* Event;  // "*": any; else one name or more, separated by spaces
  const char* Text;
};

/// Whether one of the names of List, separated by spaces, answers Matches.
template <class F>
bool AnyName(std::string_view List, F Matches) {
  for (size_t At = 0; At <= List.size();) {
    const size_t End = std::min(List.find(' ', At), List.size());
    if (End > At && Matches(List.substr(At, End - At))) return true;
    At = End + 1;
  }
  return false;
}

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
    if ((std::string_view(R.Event) == "*" ||
         AnyName(R.Event, [&](std::string_view E) { return SameText(E, Event); })) &&
        AnyName(R.Class, [&](std::string_view Name) { return IsA(Class, Name); }))
      return R.Text;
  return nullptr;
}

/// An open client dataset of two records, with an integer field I and a string field S.
#define QW_DATA(Class, Owner)                                         \
  "QData := " Class ".Create(" Owner                                  \
  "); QData.FieldDefs.Add('I', ftInteger); QData.FieldDefs.Add('S', " \
  "ftString, 10); QData.CreateDataSet; QData.AppendRecord([1, 'b']); QData.AppendRecord([2, 'a']); QData.First;"
/// An in-memory database with a table T of two rows, I an integer key and S a string, open in
/// the connection QAux.
#define QW_SQLITE "'Data Source=:memory:'"
#define QW_ADO                                                                                                \
  "QAux := TADOConnection.Create(nil); QAux.LoginPrompt := False; QAux.ConnectionString := " QW_SQLITE        \
  "; QAux.Connected := True; QData := TADOQuery.Create(nil); QData.Connection := QAux; QData.SQL.Text := "    \
  "'create table T (I integer primary key, S varchar(10))'; QData.ExecSQL; QData.SQL.Text := 'insert into T " \
  "values (1, ''b'')'; QData.ExecSQL; QData.SQL.Text := 'insert into T values (2, ''a'')'; QData.ExecSQL; "   \
  "QData.Free;"
/// The events a client dataset's provider fires through it.
#define QW_PROVIDER_EVENTS                                                                                \
  "BeforeGetRecords AfterGetRecords BeforeApplyUpdates AfterApplyUpdates OnReconcileError BeforeExecute " \
  "AfterExecute BeforeGetParams AfterGetParams BeforeRowRequest AfterRowRequest"
/// A record of the client dataset D changed, and the change applied through its provider.
#define QW_APPLY(D) D ".Open; " D ".Edit; " D ".FieldByName('S').AsString := 'z'; " D ".Post; "
/// A form, not shown.
#define QW_FORM "QForm := TForm.CreateNew(nil, 0); QForm.SetBounds(0, 0, 400, 300);"
/// A control of the class on the form; %O is its owner: nil, or the form when (b) frees the form.
#define QW_CONTROL \
  QW_FORM " QObj := %C.Create(%O); QObj.Parent := QForm; QObj.SetBounds(10, 10, 150, 80); QHold := QForm;"
#define QW_SHOW " QForm.Show;"
/// A data source QAux of an open client dataset QData.
#define QW_DATA_SOURCE QW_DATA("TClientDataSet", "nil") " QAux := TDataSource.Create(nil); QAux.DataSet := QData;"

/// How an object of a class is made, ready for its events: %C stands for the class's name, %O for
/// the owner of a component (nil, so that the script may free it; the form for (b)).
constexpr TRule cMake[] = {
    // Abstract classes whose events are published for their descendants: a descendant's object.
    {"=TCommonDialog", "*", QW_FORM " QObj := TOpenDialog.Create(%O); QHold := QForm;"},
    {"=TCommonDialogAction", "*", QW_FORM " QObj := TFileOpen.Create(%O); QHold := QForm;"},
    {"=TCustomFileDialog", "*", QW_FORM " QObj := TFileOpenDialog.Create(%O); QHold := QForm;"},
    {"=TCustomTaskDialog", "*", QW_FORM " QObj := TTaskDialog.Create(%O); QHold := QForm;"},
    {"TXPCheckBoxItem", "*",
     QW_FORM " QAux := TXPCheckBoxesControl.Create(%O); QAux.Parent := QForm; QAux.SetBounds(10, 10, 150, 80); "
             "QObj := QAux.CheckBoxes.Add; QObj.Caption := 'a'; QHold := QForm;" QW_SHOW},
    // A form is its own holder: (b) has nothing else to free.
    {"TCustomForm", "*", "QObj := %C.CreateNew(nil, 0); QObj.SetBounds(0, 0, 300, 200); QForm := QObj;"},
    // Data-aware controls show the string field of a client dataset (before the list and combo boxes
    // they descend from).
    {"TDBNavigator", "*", QW_CONTROL " " QW_DATA_SOURCE " QObj.DataSource := QAux;" QW_SHOW},
    {"TCustomDBGrid", "*", QW_CONTROL " " QW_DATA_SOURCE " QObj.DataSource := QAux;" QW_SHOW},
    {"TDBLookupControl", "*",
     QW_CONTROL " " QW_DATA_SOURCE " QObj.ListSource := QAux; QObj.KeyField := 'I'; QObj.ListField := 'S';" QW_SHOW},
    {"TDBImage", "*", QW_CONTROL " " QW_DATA_SOURCE " QObj.DataSource := QAux;" QW_SHOW},
    {"TDBEdit TDBMemo TDBRichEdit TDBText TDBCheckBox", "*",
     QW_CONTROL " " QW_DATA_SOURCE " QObj.DataSource := QAux; QObj.DataField := 'S';" QW_SHOW},
    {"TDBComboBox TDBListBox TDBRadioGroup", "*",
     QW_CONTROL " " QW_DATA_SOURCE " QObj.DataSource := QAux; QObj.DataField := 'S'; QObj.Items.Add('b'); "
                "QObj.Items.Add('a');" QW_SHOW},
    {"TCustomTreeView", "*",
     QW_CONTROL
     " QObj.Items.Add(nil, 'b'); QObj.Items.AddChild(QObj.Items[0], 'c'); QObj.Items.Add(nil, 'a');" QW_SHOW},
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
    {"TDataSource", "*",
     QW_FORM " " QW_DATA("TClientDataSet", "nil") " QObj := %C.Create(%O); QObj.DataSet := QData; QHold := QData;"},
    // A provider of a client dataset QData, read by the client dataset QAux.
    {"TDataSetProvider", "*",
     QW_FORM " " QW_DATA("TClientDataSet",
                         "nil") " QObj := %C.Create(%O); QObj.DataSet := QData; "
                                "QAux := TClientDataSet.Create(nil); QAux.SetProvider(QObj); QHold := QForm;"},
    // A client dataset that reads the client dataset QData through the provider QAux.
    {"TCustomClientDataSet", QW_PROVIDER_EVENTS,
     QW_FORM " " QW_DATA("TClientDataSet", "nil") " QAux := TDataSetProvider.Create(nil); QAux.DataSet := QData; "
                                                  "QObj := %C.Create(%O); QObj.SetProvider(QAux); QHold := QForm;"},
    // A calculated field C, which the dataset's OnCalcFields fills.
    {"TCustomClientDataSet", "OnCalcFields",
     QW_FORM " QObj := %C.Create(%O); QAux := TIntegerField.Create(nil); QAux.FieldName := 'I'; QAux.DataSet := QObj; "
             "QAux := TIntegerField.Create(nil); QAux.FieldName := 'C'; QAux.FieldKind := fkCalculated; "
             "QAux.DataSet := QObj; QObj.CreateDataSet; QObj.AppendRecord([1]); QObj.AppendRecord([2]); QObj.First; "
             "QData := QObj; QHold := QForm;"},
    {"TCustomClientDataSet", "*", QW_FORM " " QW_DATA("%C", "%O") " QObj := QData; QHold := QForm;"},
    {"TADOConnection", "*",
     QW_FORM " QObj := %C.Create(%O); QObj.LoginPrompt := False; QObj.ConnectionString := " QW_SQLITE
             "; QHold := QForm;"},
    {"TADOQuery", "*",
     QW_FORM " " QW_ADO " QObj := %C.Create(%O); QObj.Connection := QAux; QObj.SQL.Text := 'select I, S from T'; "
             "QObj.Open; QData := QObj; QHold := QForm;"},
    {"TADOTable", "*",
     QW_FORM " " QW_ADO " QObj := %C.Create(%O); QObj.Connection := QAux; QObj.TableName := 'T'; QObj.Open; QData := "
             "QObj; QHold := QForm;"},
    {"TADODataSet", "*",
     QW_FORM " " QW_ADO " QObj := %C.Create(%O); QObj.Connection := QAux; QObj.CommandText := 'select I, S from T'; "
             "QObj.Open; QData := QObj; QHold := QForm;"},
    {"TMenuItem", "*", QW_FORM " QHold := TPopupMenu.Create(%O); QObj := %C.Create(QHold); QHold.Items.Add(QObj);"},
    {"TContainedAction", "*",
     QW_FORM " QHold := TActionList.Create(%O); QObj := %C.Create(QHold); QObj.ActionList := QHold; QSib := "
             "TButton.Create(nil); QSib.Parent := QForm; QSib.Action := QObj;"},
    {"TComponent", "*", QW_FORM " QObj := %C.Create(%O); QHold := QForm;"},
    {"TObject", "*", "QObj := %C.Create;"},
};

/// A point in a control, as a mouse message's LParam.
#define QW_AT "$000F000F"
/// A panel QAux on the control bar QObj: a band.
#define QW_BAND "QAux := TPanel.Create(nil); QAux.Parent := QObj; QAux.Width := 40; QAux.Height := 20;"
/// Two pages in the page control QObj, the first shown.
#define QW_PAGES                                                                                              \
  "QAux := TTabSheet.Create(nil); QAux.PageControl := QObj; QAux := TTabSheet.Create(nil); QAux.PageControl " \
  ":= QObj; QObj.ActivePageIndex := 0;"
/// A control's text or value changed, whichever it has.
#define QW_VALUE                                                                                                \
  "try QObj.Text := 'x' except end; if QFired = 0 then try QObj.Value := 5 except end; if QFired = 0 then try " \
  "QObj.Position := 5 except end; if QFired = 0 then try QObj.ItemIndex := 1 except end; if QFired = 0 then "   \
  "QObj.Perform(WM_KEYDOWN, 39, 0)"
/// A click on the drop part of the split button QObj, and what it posts handled.
#define QW_DROP_PART \
  "QObj.Perform(WM_LBUTTONDOWN, 0, $000A008C); QObj.Perform(WM_LBUTTONUP, 0, $000A008C); Application.ProcessMessages"
/// An edit at 200, 200 on the form dragged to the point LParam from it.
#define QW_DRAG_TO(LParam)                                                                                    \
  "QAux := TEdit.Create(nil); QAux.Parent := QForm; QAux.SetBounds(200, 200, 50, 20); QAux.BeginDrag(True); " \
  "QAux.Perform(WM_MOUSEMOVE, 0, " LParam "); QAux.EndDrag(False)"
#define QW_CLICK "QObj.Perform(WM_LBUTTONDOWN, 0, " QW_AT "); QObj.Perform(WM_LBUTTONUP, 0, " QW_AT ")"
#define QW_RESIZE "QObj.Width := QObj.Width + 10"
/// Frees the event's object: through the owning list that holds it, when one does (the script
/// may not free what a list owns).
#define QW_FREE_OBJ "if VarIsEmpty(QList) then QObj.Free else QList.Remove(QObj)"
/// A message of the desktop's notification area to the tray icon QObj.
#define QW_TRAY(Event) \
  "QAux := TMessage; QAux.Msg := WM_SYSTEM_TRAY_MESSAGE; QAux.LParam := " Event "; QObj.WindowProc(QAux)"

/// A statement that makes the event fire, as a script would make it happen.
constexpr TRule cTriggers[] = {
    // Controls whose event the general rows below would not reach.
    {"TSplitter TXPSplitter", "OnCanResize",
     "QAux := TPanel.Create(nil); QAux.Parent := QForm; QAux.Align := alLeft; QObj.Align := alLeft; QObj.Left := 300; "
     "QObj.Perform(WM_LBUTTONDOWN, 0, $00050001); QObj.Perform(WM_MOUSEMOVE, 1, $00050014); "
     "QObj.Perform(WM_LBUTTONUP, 0, $00050014)"},
    {"TTabSheet", "OnResize",
     "QAux := TPageControl.Create(nil); QAux.Parent := QForm; QObj.PageControl := QAux; "
     "QAux.ActivePage := QObj; QAux.Width := QAux.Width + 20"},
    {"TWinXPPageControl", "OnChange OnChanging",
     "QAux := TWinXPTabSheet.Create(nil); QAux.PageControl := QObj; QAux := TWinXPTabSheet.Create(nil); "
     "QAux.PageControl := QObj; QObj.ActivePageIndex := 0; QObj.ActivePageIndex := 1"},
    {"TWinXPTabControl", "OnChange OnChanging",
     "QObj.Tabs.Add('a'); QObj.Tabs.Add('b'); QObj.TabIndex := 0; QObj.TabIndex := 1"},
    {"TXPCustomComboBox", "OnChange", "QObj.Items.Add('a'); QObj.Items.Add('b'); QObj.Perform(WM_KEYDOWN, 40, 0)"},
    // Up steps the date; B (plain B is Alt+B here) is another hot key.
    {"TDateTimePicker", "OnChange", "QObj.Perform(WM_KEYDOWN, 38, 0)"},
    {"THotKey", "OnChange", "QObj.Perform(WM_KEYDOWN, 66, 0)"},
    // The leftmost digit, in the middle of its row.
    {"TInstrumentLEDDigits TInstrumentLEDsPanel", "OnDigitClick",
     "QObj.Perform(WM_LBUTTONDOWN, 0, $00090008); QObj.Perform(WM_LBUTTONUP, 0, $00090008)"},
    {"TInstrumentKnob TInstrumentTrackBar", "OnGetScaleLabel", "QObj.Numbers.Visible := True; QObj.Repaint"},
    {"TInstrumentGraph", "OnGetValue", "QObj.Polling.Interval := 1; Sleep(30); Application.ProcessMessages"},
    {"TInstrumentMultiGraph", "OnGetValue",
     "QObj.Signals.Add; QObj.Polling.Interval := 1; Sleep(30); Application.ProcessMessages"},
    // A digit typed into a spin edit (it takes no letters); a right click on a list-style combo box
    // (the left one drops its list down, which takes the button's release).
    {"TXPSpinEdit TXPWideSpinEdit", "OnKeyPress", "QObj.Perform(WM_CHAR, Ord('5'), 0)"},
    {"TDriveComboBox TFilterComboBox", "OnMouseUp",
     "QObj.Perform(WM_RBUTTONDOWN, 0, " QW_AT "); QObj.Perform(WM_RBUTTONUP, 0, " QW_AT ")"},
    // Dragged over a part of the control that no control of its own covers: a notebook without
    // pages, a shown page, the active sheet of a page control below its tabs, the scroll button of a
    // page scroller whose control is wider than it, the button of a combo box.
    {"TNotebook", "OnDragOver", "QObj.Pages.Clear; " QW_DRAG_TO("$FF47FF47")},
    {"TPage", "OnDragOver", "QObj.Visible := True; " QW_DRAG_TO("$FF47FF47")},
    {"TTabSheet", "OnDragOver",
     "QData := TPageControl.Create(nil); QData.Parent := QForm; QData.SetBounds(10, 10, 150, 80); "
     "QObj.PageControl := QData; QData.ActivePage := QObj; " QW_DRAG_TO("$FF88FF6A")},
    {"TPageScroller", "OnDragOver",
     "QData := TPanel.Create(nil); QData.Width := 600; QObj.Control := QData; " QW_DRAG_TO("$FF47FFD3")},
    {"TXPCustomComboBox", "OnDragOver", QW_DRAG_TO("$FF47FFC6")},
    // The last scroll button of a page scroller whose control is wider than it; a transparent
    // scroll box tells of each move of its contents.
    {"TPageScroller", "OnScroll",
     "QData := TPanel.Create(nil); QData.Width := 600; QObj.Control := QData; "
     "QObj.Perform(WM_LBUTTONDOWN, 0, $000F0092); QObj.Perform(WM_LBUTTONUP, 0, $000F0092)"},
    {"TXPScrollBox", "OnScroll",
     "QObj.Transparent := True; QData := TPanel.Create(nil); QData.Parent := QObj; QData.Height := 300"},
    // The navigator's buttons are its own controls: the third moves to the next record.
    {"TDBNavigator", "OnClick",
     "QObj.Controls[2].Perform(WM_LBUTTONDOWN, 0, $00050005); QObj.Controls[2].Perform(WM_LBUTTONUP, 0, $00050005)"},
    // Forms.
    {"TCustomForm", "OnShow", "QObj.Show"},
    {"TCustomForm", "OnHide", "QObj.Show; QObj.Hide"},
    {"TCustomForm", "OnActivate", "QObj.Show; QObj.SetFocus"},
    {"TCustomForm", "OnDeactivate",
     "QObj.Show; QObj.SetFocus; QAux := TForm.CreateNew(nil, 0); QAux.Show; QAux.SetFocus"},
    {"TCustomForm", "OnClose", "QObj.Show; QObj.Close"},
    {"TCustomForm", "OnCloseQuery", "QObj.Show; QObj.Close"},
    {"TCustomForm", "OnDestroy", QW_FREE_OBJ},
    {"TCustomForm", "OnPaint", "QObj.Show; QObj.Repaint"},
    {"TCustomForm", "OnResize", "QObj.Show; " QW_RESIZE},
    {"TCustomForm", "OnCanResize", "QObj.Show; " QW_RESIZE},
    {"TCustomForm", "OnConstrainedResize", "QObj.Show; " QW_RESIZE},
    {"TCustomForm", "OnHelp", "QObj.Show; QObj.SetFocus; Application.HelpCommand(1, 0)"},
    {"TCustomForm", "OnShortCut", "QAux := TMessage; QAux.Msg := WM_KEYDOWN; QAux.WParam := 65; QObj.IsShortCut(QAux)"},
    {"TDataModule", "OnDestroy", QW_FREE_OBJ},
    {"TCustomForm", "OnMouseActivate", "QObj.Show; QObj.Perform(WM_MOUSEACTIVATE, 0, $02010001)"},
    // Mouse and keyboard, as the window system sends them.
    {"TCustomComboBox", "OnClick", "QObj.Perform(WM_KEYDOWN, 40, 0)"},
    // A control that takes no clicks of the mouse as clicks (a grid, a view) is clicked by the script.
    {"TControl", "OnClick", QW_CLICK "; if QFired = 0 then QObj.Click"},
    {"TControl", "OnDblClick", "QObj.Perform(WM_LBUTTONDBLCLK, 0, " QW_AT "); if QFired = 0 then QObj.DblClick"},
    {"TControl", "OnMouseDown", "QObj.Perform(WM_LBUTTONDOWN, 0, " QW_AT ")"},
    {"TControl", "OnMouseUp", QW_CLICK},
    {"TControl", "OnMouseMove", "QObj.Perform(WM_MOUSEMOVE, 0, " QW_AT ")"},
    {"TControl", "OnMouseEnter", "QObj.Perform(CM_MOUSEENTER, 0, 0)"},
    {"TControl", "OnMouseLeave", "QObj.Perform(CM_MOUSELEAVE, 0, 0)"},
    {"TControl", "OnMouseWheel", "QObj.Perform(WM_MOUSEWHEEL, $00780000, " QW_AT ")"},
    {"TControl", "OnMouseWheelUp", "QObj.Perform(WM_MOUSEWHEEL, $00780000, " QW_AT ")"},
    {"TControl", "OnMouseWheelDown", "QObj.Perform(WM_MOUSEWHEEL, -7864320, " QW_AT ")"},
    {"TControl", "OnContextPopup", "QObj.Perform(WM_CONTEXTMENU, 0, -1)"},
    {"TControl", "OnKeyDown", "QObj.Perform(WM_KEYDOWN, 40, 0); if QFired = 0 then QObj.Perform(WM_KEYDOWN, 65, 0)"},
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
    // An edit of the form dragged over the event's control (over the form, when it is the form).
    {"TControl", "OnDragOver",
     "QAux := TEdit.Create(nil); QAux.Parent := QForm; QAux.SetBounds(200, 200, 50, 20); QForm.Show; "
     "QAux.BeginDrag(True); QAux.Perform(WM_MOUSEMOVE, 0, $FF47FF47); QAux.EndDrag(False); if QFired = 0 then begin "
     "QObj.BeginDrag(True); QObj.Perform(WM_MOUSEMOVE, 0, " QW_AT "); QObj.EndDrag(False) end"},
    {"TControl", "OnPaint", "QObj.Repaint"},
    // Text, positions and lists changed.
    {"TCustomEdit", "OnChange", "QObj.Text := 'x'"},
    {"TCustomComboBox", "OnChange",
     "QObj.Perform(WM_CHAR, Ord('x'), 0); if QFired = 0 then QObj.Perform(WM_KEYDOWN, 40, 0)"},
    {"TCustomComboBox", "OnSelect", "QObj.Perform(WM_KEYDOWN, 40, 0)"},
    {"TCustomComboBox", "OnDropDown", "QObj.DroppedDown := True"},
    {"TCustomComboBox", "OnCloseUp", "QObj.DroppedDown := True; QObj.DroppedDown := False"},
    {"TCustomComboBox", "OnDrawItem",
     "QObj.Style := csOwnerDrawFixed; QObj.ItemIndex := 0; QObj.DroppedDown := True; Application.ProcessMessages"},
    {"TCustomComboBox", "OnMeasureItem",
     "QObj.Style := csOwnerDrawVariable; QObj.Items.Add('c'); QObj.ItemIndex := 0; QObj.Repaint; if QFired = 0 then "
     "QObj.DroppedDown := True"},
    {"TCustomListBox", "OnDrawItem", "QObj.Style := lbOwnerDrawFixed; QObj.Repaint"},
    {"TCustomListBox", "OnMeasureItem", "QObj.Style := lbOwnerDrawVariable; QObj.Items.Add('c'); QObj.Repaint"},
    {"TScrollBar", "OnChange", "QObj.Position := 5"},
    {"TScrollBar", "OnScroll", "QObj.Perform(WM_KEYDOWN, 40, 0)"},
    {"TTrackBar", "OnChange", "QObj.Position := 5; if QFired = 0 then QObj.Perform(WM_KEYDOWN, 39, 0)"},
    {"TCustomUpDown", "OnChanging", QW_CLICK},
    {"TCustomUpDown", "OnClick", QW_CLICK},
    {"TPageControl", "OnChange", QW_PAGES " QObj.Perform(WM_KEYDOWN, 39, 0)"},
    {"TPageControl", "OnChanging", QW_PAGES " QObj.Perform(WM_KEYDOWN, 39, 0)"},
    {"TPageControl", "OnDrawTab", QW_PAGES " QObj.Repaint"},
    {"TPageControl", "OnGetImageIndex", QW_PAGES " QObj.Images := TImageList.Create(QObj); QObj.Repaint"},
    {"TTabbedNotebook", "OnChange", "QObj.Pages.Add('b'); QObj.PageIndex := 0; QObj.Perform(WM_KEYDOWN, 39, 0)"},
    {"TTabbedNotebook", "OnClick", "QObj.Pages.Add('b'); QObj.PageIndex := 0; QObj.Perform(WM_KEYDOWN, 39, 0)"},
    {"TCustomTabControl", "OnChange",
     "QObj.Tabs.Add('a'); QObj.Tabs.Add('b'); QObj.TabIndex := 0; QObj.Perform(WM_KEYDOWN, 39, 0)"},
    {"TCustomTabControl", "OnChanging",
     "QObj.Tabs.Add('a'); QObj.Tabs.Add('b'); QObj.TabIndex := 0; QObj.Perform(WM_KEYDOWN, 39, 0)"},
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
    {"TCustomTreeView", "OnGetImageIndex", "QObj.Images := TImageList.Create(QObj); QObj.Repaint"},
    {"TCustomTreeView", "OnGetSelectedIndex",
     "QObj.Images := TImageList.Create(QObj); QObj.Selected := QObj.Items[0]; QObj.Repaint"},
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
    // Enter in the caption's editor.
    {"TCustomListView", "OnEdited",
     "QObj.Items[0].EditCaption; QObj.Controls[QObj.ControlCount - 1].Perform(WM_KEYDOWN, 13, 0)"},
    {"TCustomListView", "OnData",
     "QObj.Items.Clear; QObj.OwnerData := True; QObj.Items.Count := 3; QObj.Items[0].Caption"},
    {"TCustomListView", "OnDataHint", "QObj.Items.Clear; QObj.OwnerData := True; QObj.Items.Count := 3; QObj.Repaint"},
    {"TCustomListView", "OnDataFind",
     "QObj.Items.Clear; QObj.OwnerData := True; QObj.Items.Count := 3; QObj.FindCaption(0, 'a', False, True, False)"},
    // The first item clicked, the second clicked with Shift (MK_SHIFT).
    {"TCustomListView", "OnDataStateChange",
     "QObj.Items.Clear; QObj.OwnerData := True; QObj.MultiSelect := True; QObj.Items.Count := 3; "
     "QObj.Perform(WM_LBUTTONDOWN, 0, $00190005); QObj.Perform(WM_LBUTTONUP, 0, $00190005); "
     "QObj.Perform(WM_LBUTTONDOWN, 4, $00300005); QObj.Perform(WM_LBUTTONUP, 4, $00300005)"},
    {"TCustomListView", "OnCustomDraw", "QObj.Repaint"},
    {"TCustomListView", "OnCustomDrawItem", "QObj.Repaint"},
    {"TCustomListView", "OnCustomDrawSubItem",
     "QObj.Columns.Add.Caption := 'd'; QObj.Items[0].SubItems.Add('s'); QObj.Repaint"},
    {"TCustomListView", "OnAdvancedCustomDraw", "QObj.Repaint"},
    {"TCustomListView", "OnAdvancedCustomDrawItem", "QObj.Repaint"},
    {"TCustomListView", "OnAdvancedCustomDrawSubItem",
     "QObj.Columns.Add.Caption := 'd'; QObj.Items[0].SubItems.Add('s'); QObj.Repaint"},
    {"TCustomListView", "OnGetImageIndex", "QObj.Repaint"},
    // Grids.
    {"TCustomGrid", "OnDrawCell", "QObj.Repaint"},
    {"TCustomGrid", "OnSelectCell", "QObj.Perform(WM_KEYDOWN, 40, 0)"},
    {"TCustomGrid", "OnTopLeftChanged", "QObj.RowCount := 50; QObj.TopRow := 10"},
    {"TCustomGrid", "OnGetEditText", "QObj.Options := [goEditing]; QObj.EditorMode := True"},
    {"TCustomGrid", "OnGetEditMask", "QObj.Options := [goEditing]; QObj.EditorMode := True"},
    {"TCustomGrid", "OnSetEditText",
     "QObj.Options := [goEditing]; QObj.Perform(WM_CHAR, Ord('x'), 0); QObj.Perform(WM_KEYDOWN, 13, 0)"},
    {"TCustomGrid", "OnColumnMoved",
     "QObj.Options := [goColMoving]; QObj.Perform(WM_LBUTTONDOWN, 0, $0005005A); QObj.Perform(WM_MOUSEMOVE, 1, "
     "$000500A0); QObj.Perform(WM_LBUTTONUP, 0, $000500A0)"},
    {"TCustomGrid", "OnRowMoved",
     "QObj.Options := [goRowMoving]; QObj.Perform(WM_LBUTTONDOWN, 0, $001E0005); QObj.Perform(WM_MOUSEMOVE, 1, "
     "$003C0005); QObj.Perform(WM_LBUTTONUP, 0, $003C0005)"},
    // Tabs, pages, headers, status bars, splitters.
    {"TCustomTabControl", "OnDrawTab", "QObj.Tabs.Add('a'); QObj.Repaint"},
    {"TCustomTabControl", "OnGetImageIndex",
     "QObj.Tabs.Add('a'); QObj.Images := TImageList.Create(QObj); QObj.Repaint"},
    {"TTabSet", "OnChange", "QObj.Tabs.Add('a'); QObj.Tabs.Add('b'); QObj.TabIndex := 1"},
    {"TTabSet", "OnMeasureTab", "QObj.Tabs.Add('a'); QObj.Style := tsOwnerDraw; QObj.Repaint"},
    {"TTabSet", "OnDrawTab", "QObj.Tabs.Add('a'); QObj.Style := tsOwnerDraw; QObj.Repaint"},
    {"TNotebook", "OnPageChanged", "QObj.Pages.Add('b'); QObj.PageIndex := 1"},
    {"TCustomHeaderControl", "OnSectionClick", "QObj.Sections.Add.Width := 50; " QW_CLICK},
    {"TCustomHeaderControl", "OnDrawSection", "QObj.Sections.Add.Style := hsOwnerDraw; QObj.Repaint"},
    {"TCustomHeaderControl", "OnSectionTrack",
     "QObj.Sections.Add.Width := 50; QObj.Perform(WM_LBUTTONDOWN, 0, $00050032); QObj.Perform(WM_MOUSEMOVE, 1, "
     "$00050046); QObj.Perform(WM_LBUTTONUP, 0, $00050046)"},
    {"TCustomHeaderControl", "OnSectionResize",
     "QObj.Sections.Add.Width := 50; QObj.Perform(WM_LBUTTONDOWN, 0, $00050032); QObj.Perform(WM_MOUSEMOVE, 1, "
     "$00050046); QObj.Perform(WM_LBUTTONUP, 0, $00050046)"},
    {"TCustomHeaderControl", "OnSectionDrag",
     "QObj.DragReorder := True; QObj.Sections.Add.Width := 50; QObj.Sections.Add.Width := 50; "
     "QObj.Perform(WM_LBUTTONDOWN, 0, " QW_AT "); QObj.Perform(WM_MOUSEMOVE, 1, $00050050); "
     "QObj.Perform(WM_LBUTTONUP, 0, $00050050)"},
    {"TCustomHeaderControl", "OnSectionEndDrag",
     "QObj.DragReorder := True; QObj.Sections.Add.Width := 50; QObj.Sections.Add.Width := 50; "
     "QObj.Perform(WM_LBUTTONDOWN, 0, " QW_AT "); QObj.Perform(WM_MOUSEMOVE, 1, $00050050); "
     "QObj.Perform(WM_LBUTTONUP, 0, $00050050)"},
    {"TCustomStatusBar", "OnDrawPanel", "QObj.Panels.Add.Style := psOwnerDraw; QObj.Repaint"},
    {"TCustomStatusBar", "OnHint", "Application.Hint := ''; QObj.AutoHint := True; Application.Hint := 'h'"},
    {"TSplitter", "OnMoved",
     "QAux := TPanel.Create(nil); QAux.Parent := QForm; QAux.Align := alLeft; QObj.Align := alLeft; QObj.Left := 300; "
     "QObj.Perform(WM_LBUTTONDOWN, 0, $00050001); QObj.Perform(WM_MOUSEMOVE, 1, $00050014); "
     "QObj.Perform(WM_LBUTTONUP, 0, $00050014)"},
    {"TTabSheet", "OnShow",
     "QAux := TPageControl.Create(nil); QAux.Parent := QForm; QObj.PageControl := QAux; "
     "QAux.ActivePage := nil; QAux.ActivePage := QObj"},
    {"TTabSheet", "OnHide",
     "QAux := TPageControl.Create(nil); QAux.Parent := QForm; QObj.PageControl := QAux; "
     "QData := TTabSheet.Create(nil); QData.PageControl := QAux; QAux.ActivePage := QObj; "
     "QAux.ActivePage := QData"},
    {"TWinXPTabSheet", "OnShow",
     "QData := TWinXPTabSheet.Create(nil); QData.PageControl := QAux; "
     "QAux.ActivePage := QData; QAux.ActivePage := QObj"},
    {"TWinXPTabSheet", "OnHide",
     "QData := TWinXPTabSheet.Create(nil); QData.PageControl := QAux; "
     "QAux.ActivePage := QObj; QAux.ActivePage := QData"},
    {"TCustomPageControl", "OnChange", "QObj.Perform(WM_KEYDOWN, 39, 0)"},
    // Other controls' changes.
    {"TDateTimePicker", "OnDropDown", "QObj.Perform(WM_KEYDOWN, 115, 0)"},
    {"TDateTimePicker", "OnGetMonthInfo", "QObj.Perform(WM_KEYDOWN, 115, 0); Application.ProcessMessages"},
    {"TDateTimePicker", "OnCloseUp", "QObj.Perform(WM_KEYDOWN, 115, 0); QObj.Perform(WM_KEYDOWN, 27, 0)"},
    {"TCommonCalendar", "OnGetMonthInfo", "QObj.Repaint"},
    {"TDirectoryListBox", "OnChange", "QObj.Directory := '/'"},
    {"TFileListBox", "OnChange", "QObj.Directory := '/'"},
    {"TCheckListBox", "OnClickCheck",
     "QObj.ItemIndex := 0; QObj.Perform(WM_KEYDOWN, 32, 0); if QFired = 0 then QObj.Perform(WM_CHAR, 32, 0)"},
    {"TCustomColorBox", "OnGetColors", "QObj.Style := [cbStandardColors, cbCustomColors]"},
    {"TCustomColorListBox", "OnGetColors", "QObj.Style := [cbStandardColors, cbCustomColors]"},
    {"TRichEdit", "OnSelectionChange",
     "QObj.Text := 'abc'; QObj.SelStart := 1; if QFired = 0 then QObj.Perform(WM_KEYDOWN, 39, 0)"},
    {"TRichEdit", "OnProtectChange",
     "QObj.Text := 'abc'; QObj.SelectAll; QObj.SelAttributes.Protected := True; QObj.Perform(WM_CHAR, Ord('x'), 0)"},
    {"TCustomRadioGroup", "OnChange", "QObj.Items.Add('a'); QObj.Items.Add('b'); QObj.ItemIndex := 1"},
    {"TCustomRadioGroup", "OnClick",
     "QObj.Items.Add('a'); QObj.Items.Add('b'); QObj.ItemIndex := 1; if QFired = 0 then QObj.Click"},
    {"TCoolBar", "OnChange", "QObj.Bands.Add"},
    {"TToolBar", "OnCustomDraw", "QAux := TToolButton.Create(nil); QAux.Parent := QObj; QObj.Repaint"},
    {"TToolBar", "OnCustomDrawButton", "QAux := TToolButton.Create(nil); QAux.Parent := QObj; QObj.Repaint"},
    {"TToolBar", "OnAdvancedCustomDraw", "QAux := TToolButton.Create(nil); QAux.Parent := QObj; QObj.Repaint"},
    {"TToolBar", "OnAdvancedCustomDrawButton", "QAux := TToolButton.Create(nil); QAux.Parent := QObj; QObj.Repaint"},
    {"TCustomListView", "OnColumnClick",
     "QObj.Perform(WM_LBUTTONDOWN, 0, $00050005); QObj.Perform(WM_LBUTTONUP, 0, $00050005)"},
    {"TCustomListView", "OnColumnRightClick",
     "QObj.Perform(WM_RBUTTONDOWN, 0, $00050005); QObj.Perform(WM_RBUTTONUP, 0, $00050005)"},
    {"TCustomListView", "OnDrawItem", "QObj.OwnerDraw := True; QObj.Repaint"},
    {"TDBLookupComboBox", "OnDropDown", "QObj.DropDown"},
    {"TDBLookupComboBox", "OnCloseUp", "QObj.DropDown; QObj.CloseUp(False)"},
    {"TDBNavigator", "BeforeAction", "QObj.BtnClick(nbNext)"},
    {"TCustomDBGrid", "OnColEnter", "QObj.Perform(WM_KEYDOWN, 39, 0)"},
    {"TCustomDBGrid", "OnColExit", "QObj.Perform(WM_KEYDOWN, 39, 0)"},
    // The class library's other controls and the instruments: a value set, a key typed.
    {"TXPMultiButton", "OnButtonClick", "QObj.Captions.Add('a'); QObj.Captions.Add('b'); " QW_CLICK},
    {"TXPHistoryEdit", "OnEnterHit", "QObj.Perform(WM_CHAR, 13, 0)"},
    {"TXPDoubleRect", "OnConnectionChange", "QObj.Connection := 1"},
    {"TCustomInstrumentTerminal", "OnTransmitChar", "QObj.Perform(WM_CHAR, Ord('x'), 0)"},
    {"TXPCustomButtonEdit", "OnButtonClick", "QObj.Controls[QObj.ControlCount - 1].Click"},
    {"TXPCustomComboBox", "OnButtonClick",
     "QObj.Perform(WM_LBUTTONDOWN, 0, $000A008C); QObj.Perform(WM_LBUTTONUP, 0, $000A008C)"},
    {"TXPCustomComboBox", "OnButton2Click",
     "QObj.ShowButton2 := True; QObj.Perform(WM_LBUTTONDOWN, 0, $000A008C); QObj.Perform(WM_LBUTTONUP, 0, $000A008C)"},
    // The drop part clicked shows the button's popup control, clicked again hides it.
    {"TXPSplitButton", "OnBeforeShowPopup", "QAux := TPanel.Create(nil); QObj.PopupControl := QAux; " QW_DROP_PART},
    {"TXPSplitButton", "OnAfterHidePopup",
     "QAux := TPanel.Create(nil); QObj.PopupControl := QAux; " QW_DROP_PART "; " QW_DROP_PART},
    {"TCustomXPListBox", "OnSelectionChanged", "QObj.Items.Add('a'); QObj.Items.Add('b'); QObj.ItemIndex := 1"},
    {"TCustomXPListBox", "OnClickCheck",
     "QObj.UseCheckBoxes := True; QObj.Items.Add('a'); QObj.ItemIndex := 0; QObj.Perform(WM_KEYDOWN, 32, 0)"},
    {"TCustomXPListBox", "OnDrawItem", "QObj.Items.Add('a'); QObj.Style := lbOwnerDrawFixed; QObj.Repaint"},
    {"TXPUpDown", "OnUpClick", QW_CLICK},
    // The lower right quarter is in the down half, whichever way the buttons lie.
    {"TXPUpDown", "OnDownClick",
     "QObj.Perform(WM_LBUTTONDOWN, 0, $00460078); QObj.Perform(WM_LBUTTONUP, 0, $00460078)"},
    {"TControl", "OnGetScaleLabel", "QObj.Repaint"},
    {"TControl", "OnGetValue", "QObj.Repaint"},
    {"TControl", "OnDigitClick", QW_CLICK},
    {"TControl", "OnChanging", QW_VALUE},
    {"TControl", "OnChange", QW_VALUE},
    {"TControl", "OnScroll",
     "QObj.Perform(WM_KEYDOWN, 40, 0); if QFired = 0 then QObj.Perform(WM_VSCROLL, 1, 0); "
     "if QFired = 0 then QObj.Perform(WM_HSCROLL, 1, 0)"},
    // The value a form file starts an input link with; an output link's value set.
    {"TInputIOSignalLink", "OnChange", "QObj.InitValue := 5"},
    {"TOutputIOSignalLink", "OnChange", "QObj.Value := 5"},
    {"TSignalLinkManager", "OnPoll", "QObj.UpdateSignals(True, True)"},
    // The item's check box is a control of the set.
    {"TXPCheckBoxItem", "OnClick",
     "QAux.Controls[0].Perform(WM_LBUTTONDOWN, 0, $00050005); QAux.Controls[0].Perform(WM_LBUTTONUP, 0, $00050005)"},
    {"TCustomControlBar", "OnBandInfo OnBandPaint", QW_BAND " QObj.Repaint"},
    {"TCustomControlBar", "OnBandDrag OnBeginBandMove OnBandMove OnEndBandMove",
     QW_BAND " QObj.Perform(WM_LBUTTONDOWN, 0, 655360 + QAux.Left - 3); QObj.Perform(WM_MOUSEMOVE, 1, 655360 + "
             "QAux.Left + 30); QObj.Perform(WM_LBUTTONUP, 0, 655360 + QAux.Left + 30)"},
    {"THeader", "OnSizing OnSized",
     "QObj.Sections.Add('a'); QObj.Sections.Add('b'); QObj.Perform(WM_LBUTTONDOWN, 0, 327680 + "
     "QObj.SectionWidth[0]); QObj.Perform(WM_MOUSEMOVE, 1, 327680 + QObj.SectionWidth[0] + 20); "
     "QObj.Perform(WM_LBUTTONUP, 0, 327680 + QObj.SectionWidth[0] + 20)"},
    {"TXPCustomComboBox", "OnDropDown", "QObj.Items.Add('a'); QObj.DroppedDown := True"},
    {"TXPCustomComboBox", "OnDrawItem",
     "QObj.Style := csOwnerDrawFixed; QObj.Items.Add('a'); QObj.DroppedDown := True; Application.ProcessMessages"},
    {"TXPCustomComboBox", "OnCloseUp", "QObj.Items.Add('a'); QObj.DroppedDown := True; QObj.DroppedDown := False"},
    {"TXPCustomComboBox", "OnSelect", "QObj.Items.Add('a'); QObj.Items.Add('b'); QObj.Perform(WM_KEYDOWN, 40, 0)"},
    {"TXPButton TXPButtonEx", "OnMouseHover",
     "QObj.Perform(CM_MOUSEENTER, 0, 0); Sleep(600); Application.ProcessMessages"},
    {"TDateTimePicker", "OnUserInput",
     "QObj.ParseInput := True; QObj.Perform(WM_CHAR, Ord('1'), 0); QObj.Perform(WM_CHAR, 13, 0)"},
    // Menus, image lists.
    {"TMenu", "OnChange", "QObj.Items.Add(TMenuItem.Create(nil))"},
    {"TCustomImageList", "OnChange",
     "QAux := TBitmap.Create; QAux.Width := 16; QAux.Height := 16; QObj.AddMasked(QAux, 0)"},
    // ADO.
    {"TADOConnection", "BeforeConnect", "QObj.Connected := True"},
    {"TADOConnection", "AfterConnect", "QObj.Connected := True"},
    {"TADOConnection", "BeforeDisconnect", "QObj.Connected := True; QObj.Connected := False"},
    {"TADOConnection", "AfterDisconnect", "QObj.Connected := True; QObj.Connected := False"},
    // Providers and the client datasets they serve.
    {"TDataSetProvider", "OnGetData BeforeGetRecords AfterGetRecords OnGetDataSetProperties", "QAux.Open"},
    // Resolved to the client dataset it reads (an SQL resolver would need a table name).
    {"TDataSetProvider", "AfterUpdateRecord BeforeCommit",
     "QObj.ResolveToDataSet := True; " QW_APPLY("QAux") "QAux.ApplyUpdates(0)"},
    {"TDataSetProvider",
     "BeforeApplyUpdates AfterApplyUpdates BeforeUpdateRecord AfterUpdateRecord BeforeCommit OnGetTableName",
     QW_APPLY("QAux") "QAux.ApplyUpdates(0)"},
    {"TDataSetProvider", "OnUpdateError", QW_APPLY("QAux") "QData.ReadOnly := True; QAux.ApplyUpdates(-1)"},
    {"TDataSetProvider", "BeforeExecute AfterExecute", "QAux.Execute"},
    {"TDataSetProvider", "BeforeGetParams AfterGetParams", "QAux.FetchParams"},
    {"TDataSetProvider", "BeforeRowRequest AfterRowRequest",
     "QAux.Open; QAux.RefreshRecord; if QFired = 0 then QAux.FetchBlobs"},
    {"TDataSetProvider", "OnDataRequest", "QAux.DataRequest(1)"},
    {"TCustomClientDataSet", "BeforeGetRecords AfterGetRecords", "QObj.Open"},
    {"TCustomClientDataSet", "BeforeApplyUpdates AfterApplyUpdates", QW_APPLY("QObj") "QObj.ApplyUpdates(0)"},
    {"TCustomClientDataSet", "OnReconcileError", QW_APPLY("QObj") "QData.ReadOnly := True; QObj.ApplyUpdates(-1)"},
    {"TCustomClientDataSet", "BeforeExecute AfterExecute", "QObj.Execute"},
    {"TCustomClientDataSet", "BeforeGetParams AfterGetParams", "QObj.FetchParams"},
    {"TCustomClientDataSet", "BeforeRowRequest AfterRowRequest",
     "QObj.Open; QObj.RefreshRecord; if QFired = 0 then QObj.FetchBlobs"},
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
    {"TCustomClientDataSet", "BeforeOpen", "QObj.Close; QObj.CreateDataSet"},
    {"TCustomClientDataSet", "AfterOpen", "QObj.Close; QObj.CreateDataSet"},
    {"TDataSet", "BeforeOpen", "QObj.Close; QObj.Open"},
    {"TDataSet", "AfterOpen", "QObj.Close; QObj.Open"},
    {"TDataSet", "BeforeScroll", "QObj.Next"},
    {"TDataSet", "AfterScroll", "QObj.Next"},
    {"TDataSet", "BeforeRefresh", "QObj.Refresh"},
    {"TDataSet", "AfterRefresh", "QObj.Refresh"},
    {"TDataSet", "OnFilterRecord", "QObj.Filtered := True"},
    {"TDataSet", "OnCalcFields", "QObj.Refresh"},
    {"TCustomClientDataSet", "OnPostError",
     "QObj.AddIndex('U', 'I', [ixUnique]); QObj.IndexName := 'U'; QObj.Append; QObj.FieldByName('I').AsInteger := 1; "
     "QObj.Post"},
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
    {"TCommonDialogAction", "BeforeExecute OnAccept OnCancel", "QObj.Execute"},
    {"TCommonDialog", "*", "QObj.Execute"},
    {"TBrowseForFolder", "*", "QObj.Execute"},
    {"TAnimate", "OnOpen OnStart OnStop OnClose",
     "QObj.CommonAVI := aviCopyFile; QObj.Active := True; QObj.Active := False; QObj.Open := False"},
    {"TMediaPlayer", "OnClick OnPostClick", QW_CLICK},
    // What the desktop's notification area sends the icon's window.
    {"TCustomTrayIcon", "OnClick OnMouseUp", QW_TRAY("WM_LBUTTONUP")},
    {"TCustomTrayIcon", "OnMouseDown", QW_TRAY("WM_LBUTTONDOWN")},
    {"TCustomTrayIcon", "OnDblClick", QW_TRAY("WM_LBUTTONDBLCLK")},
    {"TCustomTrayIcon", "OnMouseMove", QW_TRAY("WM_MOUSEMOVE")},
    {"TCustomTrayIcon", "OnBalloonClick", QW_TRAY("$0405")},
    {"TCustomTrayIcon", "OnAnimate",
     "QObj.AnimateInterval := 1; QObj.Animate := True; Sleep(30); Application.ProcessMessages"},
    {"TCustomRichEdit", "OnResizeRequest", "QObj.RequestSize(Rect(0, 0, 50, 20))"},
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

/// What a handler acts on and how, for the handlers below: "SETUP|ACTION|TARGET", SETUP made with
/// the event's object (errors in it ignored), ACTION the handler's statement, TARGET the object
/// the action frees (empty: it frees nothing of the fixture that the script can still name).

/// (d): another object of the fixture that native code walks as it fires the event: a sibling
/// control of the form (aligned, so that realigning walks it), a child of the form, another item
/// of the same menu or view, the action's client, the data source and data-aware control of a
/// dataset, the data-aware control of a data source.
#define QW_SIBLING "QSib := TPanel.Create(nil); QSib.Parent := QForm; QSib.SetBounds(300, 200, 60, 40); QSib.Align := alBottom;"
constexpr TRule cOther[] = {
    {"TMenuItem", "*", "QSib := TMenuItem.Create(QHold); QHold.Items.Add(QSib);|QSib.Free|QSib"},
    {"TContainedAction", "*", "QSib := TButton.Create(nil); QSib.Parent := QForm; QSib.Action := QObj;|QSib.Free|QSib"},
    {"TCustomTreeView TCustomListView", "*", "|QObj.Items[QObj.Items.Count - 1].Delete|"},
    {"TCustomListBox TCustomComboBox", "*", "|QObj.Items.Delete(QObj.Items.Count - 1)|"},
    {"TCustomForm", "*", "QSib := TPanel.Create(nil); QSib.Parent := QObj; QSib.Align := alTop;|QSib.Free|QSib"},
    {"TControl", "*", QW_SIBLING "|QSib.Free|QSib"},
    {"TDataSource", "*",
     "QSib := TDBEdit.Create(nil); QSib.Parent := QForm; QSib.DataSource := QObj; QSib.DataField := 'S';|QSib.Free|"
     "QSib"},
    {"TDataSet", "*",
     "QSib := TDataSource.Create(nil); QSib.DataSet := QData; QLink := TDBEdit.Create(nil); QLink.Parent := QForm; "
     "QLink.DataSource := QSib; QLink.DataField := 'S';|QSib.Free|QSib"},
};

/// (e): the list or collection that holds the event's object cleared or freed: the submenu of a
/// menu item, a field's dataset's fields, the pages, tabs, sections, panels or buttons of a
/// control; any other object put into an owning object list first.
constexpr TRule cHolderClear[] = {
    {"TMenuItem", "*", "|QHold.Items.Clear|QObj"},
    {"TField", "*", "|QData.Fields.Clear|QObj"},
    {"TWinXPTabSheet", "*", "|QAux.Free|QAux"},
    {"TXPCheckBoxItem", "*", "|QAux.CheckBoxes.Clear|QObj"},
    {"TCustomHeaderControl", "*", "|QObj.Sections.Clear|"},
    {"TCustomStatusBar", "*", "|QObj.Panels.Clear|"},
    {"TNotebook TTabbedNotebook", "*", "|QObj.Pages.Clear|"},
    {"TTabSet", "*", "|QObj.Tabs.Clear|"},
    {"TCustomRadioGroup", "*", "|QObj.Items.Clear|"},
    {"TObject", "*", "QList := TObjectList.Create; QList.Add(QObj);|QList.Clear|QObj"},
};

/// More triggers of some events, each a case of its own with the handlers (a), (d) and (e), every
/// row that applies (up to one with no trigger, after which none does): trees
/// expanded and collapsed recursively, sorts of many items, actions updated as the program does
/// at every idle pass, a parent of several children shown and realigned.
// A timer ticks only with a handler: its tick ends the wait after the idle pass.
#define QW_IDLE                                                                                        \
  "Application.ProcessMessages; QT := TTimer.Create(nil); QT.Interval := 1; QT.OnTimer := QTick; " \
  "QT.Enabled := True; Application.HandleMessage; QT.Free"
#define QW_PANELS                                                                                       \
  "QAux := TPanel.Create(nil); QAux.Parent := QForm; QAux.Align := alTop; QAux := TPanel.Create(nil); " \
  "QAux.Parent := QForm; QAux.Align := alLeft; "
#define QW_CHILDREN QW_PANELS "QObj.Align := alClient; "
constexpr TRule cMoreTriggers[] = {
    {"TCustomTreeView", "OnExpanding OnExpanded", "QObj.FullExpand"},
    {"TCustomTreeView", "OnExpanding OnExpanded", "QObj.Items[0].Expand(True)"},
    {"TCustomTreeView", "OnCollapsing OnCollapsed", "QObj.FullExpand; QObj.FullCollapse"},
    {"TCustomTreeView", "OnCollapsing OnCollapsed", "QObj.FullExpand; QObj.Items[0].Collapse(True)"},
    {"TCustomTreeView", "OnCompare",
     "for QI := 0 to 60 do QObj.Items.AddChild(QObj.Items[0], IntToStr(60 - QI)); QObj.AlphaSort"},
    {"TCustomListView", "OnCompare", "for QI := 0 to 60 do QObj.Items.Add.Caption := IntToStr(60 - QI); QObj.AlphaSort"},
    {"TContainedAction", "OnUpdate", "QForm.Show; QForm.UpdateActions"},
    {"TContainedAction", "OnUpdate", "QForm.Show; " QW_IDLE},
    {"TCustomActionList", "OnUpdate",
     "QAux := TAction.Create(nil); QAux.ActionList := QObj; QSib := TButton.Create(nil); QSib.Parent := QForm; "
     "QSib.Action := QAux; QForm.Show; " QW_IDLE},
    {"TCustomForm", "OnResize OnCanResize OnConstrainedResize OnAlignPosition",
     "QObj.Show; " QW_PANELS "QObj.Hide; QObj.Show; QObj.Width := QObj.Width + 10; QObj.Realign"},
    // The rows below do not apply to these: a form is no child of its form, a sheet lies on its page
    // control, a splitter is not resized by its parent.
    {"TCustomForm TTabSheet TWinXPTabSheet TSplitter TXPSplitter", "OnResize OnCanResize OnConstrainedResize", ""},
    {"TControl", "OnResize OnCanResize OnConstrainedResize", QW_CHILDREN "QForm.Hide; QForm.Show"},
    {"TControl", "OnResize OnCanResize OnConstrainedResize", QW_CHILDREN "QForm.Realign; QForm.Width := 500"},
};

/// Events that do not fire here, and why: those that cannot fire in a run without a display, a
/// person or another program, and those whose cause cannot arise here.
constexpr const char* cNoPerson = "a dialog waits for a person: without a display Execute refuses to show it";
constexpr TRule cNotFirable[] = {
    {"TCommonDialog", "*", cNoPerson},
    {"TCustomFileDialog", "*", cNoPerson},
    {"TCustomTaskDialog", "*", cNoPerson},
    {"TCommonDialogAction", "OnAccept OnCancel", cNoPerson},
    {"TBrowseForFolder", "OnAccept OnCancel", cNoPerson},
    {"TStreamedConnection", "*", "connects to an application server over the network"},
    {"TOleContainer", "OnActivate OnDeactivate", "activates an object of another program (an OLE server)"},
    {"TAnimate", "*", "plays a video clip, and this system has no video clip player"},
    {"TMediaPlayer", "*", "its buttons work and it notifies only while a media device is open and playing"},
    {"TADOStoredProc", "BeforeOpen", nullptr},  // fires before the open fails
    {"TADOStoredProc", "*", "calls a stored procedure: the in-memory SQLite database has none"},
    {"TCustomDesignedAreaPanel", "*", "only the form designer makes one, from its form stream"},
    {"TCustomForm", "OnCreate", "fires inside the constructor, before a script can assign a handler"},
    {"TDataModule", "OnCreate", "fires inside the constructor, before a script can assign a handler"},
    {"TXPDropFilesEdit", "OnDropFiles", "files dropped from the desktop's file manager"},
    {"TCustomListView", "OnInfoTip", "asked when the mouse rests over an item and its hint shows"},
    {"TControl", "OnGetHintText", "asked when the mouse rests over the control and its hint shows"},
    {"TMenuItem", "OnDrawItem OnMeasureItem",
     "drawn while its menu shows, and a shown menu waits for a person's choice (without a display, for ever)"},
    {"TCustomClientDataSet", "OnEditError",
     "nothing in a client dataset's own edit can fail once Edit is allowed: its records are in memory (a read-only "
     "dataset refuses before the edit begins, and doDisableEdits is checked when the record is posted)"},
    {"TCustomClientDataSet", "OnDeleteError",
     "only doDisableDeletes in Options makes a client dataset's delete fail, and scripts cannot set Options (it is "
     "not published)"},
};

/// How many events the registries listed, and how many of them did not fire, when the sweep was
/// last brought up to date: 2120 fired. The first may grow, the second shrink, not the other way
/// round.
constexpr size_t cEventsAtLeast = 2211;
constexpr size_t cNotFiringAtMost = 91;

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
  std::sort(Events.begin(), Events.end(),
            [](const TSweptEvent& A, const TSweptEvent& B) { return CompareText(A.Name(), B.Name()) < 0; });
  return Events;
}

/// What the handler of a case does: (a) to (c) above, (d) to (f) in their tables, (g) raises after
/// one of (e), (d) or (a).
enum class THandler : char {
  FreeSender = 'a',
  FreeHolder = 'b',
  Spoil = 'c',
  FreeOther = 'd',
  ClearHolder = 'e',
  ReleaseForm = 'f',
  RaiseAfter = 'g',
};
constexpr const char cHandlers[] = "abcdefg";

/// What (g) raises.
constexpr const char* cRaised = "raised after the action";

struct TCase {
  size_t Event;  // in the swept events
  THandler Handler;
  std::string Action;  // the handler's statement
  std::string Target;  // the object the action frees, as the script names it ("": none)
  std::string Setup;   // made after the event's object
  const char* Trigger = nullptr;  // another trigger than the event's own
};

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

/// A row of cOther or cHolderClear as a case.
TCase RowCase(size_t Index, THandler Handler, std::string_view Row) {
  const size_t Bar = Row.find('|'), Bar2 = Row.find('|', Bar + 1);
  return {Index, Handler, std::string(Row.substr(Bar + 1, Bar2 - Bar - 1)), std::string(Row.substr(Bar2 + 1)),
          std::string(Row.substr(0, Bar))};
}

/// The cases of an event: one per handler that applies to it, and (a), (d) and (e) again with
/// each of its further triggers.
void AddCases(size_t Index, const TSweptEvent& E, std::vector<TCase>& Cases) {
  // The first parameter, when it is an object, is the sender (a dataset's events call it DataSet).
  const auto& Params = EventType(E.Prop)->Params;
  std::vector<TCase> Own;
  if (!Params.empty() && IsObjectType(Params[0].TypeName))
    Own.push_back({Index, THandler::FreeSender, "P" + Params[0].Name + ".Free", "P" + Params[0].Name, ""});
  const std::string_view Make = Lookup(cMake, E.Class, E.Prop->Name);
  if (Make.find("QHold :=") != std::string_view::npos)
    Own.push_back({Index, THandler::FreeHolder, "QHold.Free", "QHold", ""});
  if (const char* Spoil = Lookup(cSpoil, E.Class, E.Prop->Name)) Own.push_back({Index, THandler::Spoil, Spoil, "", ""});
  // An event about a node or an item of the object: the node or item deleted.
  for (const char* Part : {"TTreeNode", "TListItem"})
    if (std::string Param = ParamOfClass(E.Prop, Part); !Param.empty())
      Own.push_back({Index, THandler::Spoil, "P" + Param + ".Delete", "", ""});
  if (const char* Other = Lookup(cOther, E.Class, E.Prop->Name)) Own.push_back(RowCase(Index, THandler::FreeOther, Other));
  if (const char* Clear = Lookup(cHolderClear, E.Class, E.Prop->Name))
    Own.push_back(RowCase(Index, THandler::ClearHolder, Clear));
  if (Make.find("QForm :=") != std::string_view::npos || Make.find("QForm := QObj") != std::string_view::npos)
    Own.push_back({Index, THandler::ReleaseForm, "QForm.Release; Application.ProcessMessages", "QForm", ""});
  for (THandler H : {THandler::ClearHolder, THandler::FreeOther, THandler::FreeSender}) {
    const auto Found = std::find_if(Own.begin(), Own.end(), [&](const TCase& C) { return C.Handler == H; });
    if (Found == Own.end()) continue;
    TCase Raise = *Found;
    Raise.Handler = THandler::RaiseAfter;
    Own.push_back(Raise);
    break;
  }
  for (const TRule& R : cMoreTriggers)
    if (AnyName(R.Event, [&](std::string_view N) { return SameText(N, E.Prop->Name); }) &&
        AnyName(R.Class, [&](std::string_view N) { return IsA(E.Class, N); })) {
      if (!*R.Text) break;  // no more rows apply
      for (size_t I = 0, Count = Own.size(); I < Count; ++I)
        if (Own[I].Handler == THandler::FreeSender || Own[I].Handler == THandler::FreeOther ||
            Own[I].Handler == THandler::ClearHolder) {
          Own.push_back(Own[I]);
          Own.back().Trigger = R.Text;
        }
    }
  Cases.insert(Cases.end(), Own.begin(), Own.end());
}

/// A case as the failures name it: the event, the handler's letter and action, and the trigger
/// when it is not the event's own.
std::string CaseName(const std::vector<TSweptEvent>& Events, const TCase& C) {
  return Events[C.Event].Name() + " with the handler (" + char(C.Handler) + ") " + C.Action +
         (C.Trigger ? std::string(" fired by ") + C.Trigger : "");
}

/// The script of a case. The handler, the first time it runs, says so ("fired"), names what its
/// action frees ("target: CLASS NAME"), and says whether the action was done ("done") or refused
/// ("refused: MESSAGE") and whether what it freed is gone for the script ("gone") or not ("alive").
std::string CaseScript(const TSweptEvent& E, const TCase& C) {
  const TMethodTypeInfo& Type = *EventType(E.Prop);
  const std::string Event(E.Prop->Name);
  std::string S = "var QObj, QForm, QHold, QData, QAux, QSib, QLink, QList, QT, QI, QFired, QMade;\n\n";
  S += "function QName(V): String;\nbegin\n  Result := '';\n  try Result := V.ClassName; except end;\n"
       "  try Result := Result + ' ' + V.Name; except end;\nend;\n\n";
  S += "procedure QTick(Sender);\nbegin\nend;\n\n";
  // The handler acts each time it runs, up to a bound: one that its own action fires again ends.
  // What its first run does is written (QFirst: the action may run the handler again).
  S += test::HandlerHead(Type, "QHandle") + "\nvar QFirst;\nbegin\n";
  if (!Type.ResultType.empty()) S += "  Result := " + test::NeutralResult(Type.ResultType) + ";\n";
  S += "  QFired := QFired + 1;\n  QFirst := QFired = 1;\n  if QFirst then WriteLn('fired');\n";
  S += "  if QFired <= 8 then begin\n";
  if (!C.Target.empty()) S += "    if QFirst then WriteLn('target: ', QName(" + C.Target + "));\n";
  S += "    try\n      " + C.Action + ";\n      if QFirst then WriteLn('done');\n    except\n";
  S += "      if QFirst then WriteLn('refused: ', ExceptionMessage);\n    end;\n";
  if (!C.Target.empty())
    S += "    if QFirst then\n      try " + C.Target +
         ".ClassName; WriteLn('alive') except WriteLn('gone') end;\n";
  if (C.Handler == THandler::RaiseAfter) S += "    raise('" + std::string(cRaised) + "');\n";
  S += "  end;\nend;\n\n";
  S += "begin\n  QFired := 0;\n  QMade := False;\n  try\n    ";
  S += Replace(Replace(Lookup(cMake, E.Class, Event), "%C", E.Class->ClassName()), "%O",
               C.Handler == THandler::FreeHolder ? "QForm" : "nil");
  S += "\n    QMade := True;\n  except\n    WriteLn('not made: ', ExceptionMessage);\n  end;\n";
  if (!C.Setup.empty()) S += "  if QMade then\n    try " + C.Setup + " except end;\n";
  // A function's name alone calls it: its address is the handler.
  S += "  if QMade then begin\n    WriteLn('made');\n    QObj." + Event +
       " := " + (Type.ResultType.empty() ? "" : "@") + "QHandle;\n    try\n      ";
  const char* Trigger = C.Trigger ? C.Trigger : Lookup(cTriggers, E.Class, Event);
  S += std::string(Trigger ? Trigger : "") + ";\n      WriteLn('no error');\n    except\n";
  S += "      WriteLn('error: ', ExceptionMessage);\n    end;\n";
  // What is left is freed as a script frees it: a fault at destruction shows too. A drag or a
  // capture the case left goes first, so that the next case of the child starts afresh.
  S += "    CancelDrag;\n    SetCaptureControl(nil);\n    try QForm.Free; except end;\n  end;\nend.\n";
  return S;
}

// --- The tests -----------------------------------------------------------------------------------

/// The sweep runs in shards, each its own test (a time limit each, and each a process of its own
/// under CTest): the events whose index leaves Shard when divided by cShards.
constexpr int cShards = 36;

class EventSweep : public ::testing::TestWithParam<int> {};

TEST_P(EventSweep, NoHandlerThatFreesOrClearsWhatFiredItsEventEndsTheProcess) {
  const int Shard = GetParam();
  const std::string Warm = QW_CONTROL " " QW_DATA("TClientDataSet", "nil") QW_SHOW " QObj.Repaint; QForm.Free;";
  const test::TTempFolder& Module = test::TSweptModule::Get().Start(
      "var QForm, QObj, QHold, QData;\nbegin\n  " + Replace(Replace(Warm, "%C", "TEdit"), "%O", "nil") + "\nend.\n");
  const std::string Folder = Module.Path("shard" + std::to_string(Shard));
  ASSERT_EQ(mkdir(Folder.c_str(), 0700), 0);

  const std::vector<TSweptEvent> Events = EventsToSweep();
  std::vector<TCase> Cases;
  // To look at some: QW_EVENT_SWEEP_ONLY holds names, or parts of them, separated by spaces.
  std::vector<std::string> Only;
  std::istringstream Wanted(std::getenv("QW_EVENT_SWEEP_ONLY") ? std::getenv("QW_EVENT_SWEEP_ONLY") : "");
  for (std::string Word; Wanted >> Word;) Only.push_back(Word);
  auto Swept = [&](size_t I) {
    return int(I % cShards) == Shard &&
           (Only.empty() || std::any_of(Only.begin(), Only.end(), [&](const std::string& W) {
              return (" " + Events[I].Name() + " ").find(W) != std::string::npos;
            }));
  };
  for (size_t I = 0; I < Events.size(); ++I)
    if (Swept(I) && Lookup(cTriggers, Events[I].Class, Events[I].Prop->Name)) AddCases(I, Events[I], Cases);

  const auto Started = std::chrono::steady_clock::now();
  test::TForkedCalls Calls(Folder, 10);
  Calls.Run(
      Cases.size(),
      [&](size_t I) {
        const std::string Base = Folder + "/case" + std::to_string(I);
        return RunScript(CaseScript(Events[Cases[I].Event], Cases[I]), Base) ? 'R' : 'E';
      },
      4, 50);
  const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Started).count();

  // What each case printed: whether its object was made, its handler ran and what its action did.
  std::vector<bool> Made(Events.size()), Fired(Events.size()), Tried(Events.size());
  std::map<size_t, std::string> NotMade, Outcome;
  std::map<char, size_t> PerHandler, RanPerHandler, DeathsPerHandler;
  std::map<std::string, std::vector<std::string>> Wrong;  // cases whose handler did not do its part, by why
  for (size_t I = 0; I < Cases.size(); ++I) {
    const std::string Out = test::ReadFileText(Folder + "/case" + std::to_string(I) + ".out");
    const TCase& C = Cases[I];
    const size_t E = C.Event;
    ++PerHandler[char(C.Handler)];
    Tried[E] = true;
    if (Out.starts_with("made\n")) Made[E] = true;
    else if (Out.starts_with("not made: ")) NotMade[E] = Out.substr(10, Out.find('\n') - 10);
    const bool Ran = Out.find("fired\n") != std::string::npos;
    Fired[E] = Fired[E] || Ran;
    RanPerHandler[char(C.Handler)] += Ran;
    if (const size_t At = Out.rfind("error: "); At != std::string::npos)
      Outcome[E] = Out.substr(At, Out.find('\n', At) - At);
    if (Calls.Letters()[I] == '\0') continue;  // it ended its process: below
    const std::string Name = CaseName(Events, C);
    auto Line = [&](std::string_view Start) {
      const size_t At = Out.find(Start);
      return At == std::string::npos ? std::string() : Out.substr(At + Start.size(), Out.find('\n', At) - At - Start.size());
    };
    if (!Ran) {
      // An event listed as not firing may stay silent; one whose object was not made is told below.
      if (!Lookup(cNotFirable, Events[E].Class, Events[E].Prop->Name) && Made[E])
        Wrong["its handler never ran"].push_back(Name);
      continue;
    }
    // The raise of (g) from a run of the handler that its own action caused: the action was cut
    // short by the handler, which is no refusal.
    if (Line("refused: ") == cRaised) continue;
    // OnDestroy runs while the trigger destroys the event's object: whatever the handler does to
    // it, it is already on its way, and gone once the trigger's free has ended. Only that the
    // process lives and that the handler ran are asked of these cases.
    if (std::string_view(Events[E].Prop->Name) == "OnDestroy") continue;
    const bool Refused = Out.find("refused: ") != std::string::npos;
    if (!Refused && Out.find("done\n") == std::string::npos) {
      Wrong["its handler's action neither ended nor raised"].push_back(Name);
    } else if (!C.Target.empty() && !Refused && Out.find("gone\n") == std::string::npos) {
      Wrong["what its handler freed is still there for the script"].push_back(Name + ": " + Line("target: "));
    } else if (!C.Target.empty() && Refused) {
      // A refusal names what it refused: the object's class or its name.
      const std::string Target = Line("target: "), Message = Line("refused: ");
      std::istringstream Words(Target);
      bool Named = false;
      for (std::string W; Words >> W;) Named = Named || Message.find(W) != std::string::npos;
      if (!Named) Wrong["its handler's action was refused without naming the object"].push_back(Name + ": " + Message);
    }
  }
  for (const test::TForkedCalls::TDeath& D : Calls.Deaths()) ++DeathsPerHandler[char(Cases[D.Call].Handler)];
  size_t InShard = 0, Listed = 0, ListedInShard = 0;
  for (size_t I = 0; I < Events.size(); ++I) {
    const char* Why = Lookup(cNotFirable, Events[I].Class, Events[I].Prop->Name);
    Listed += Why != nullptr;
    if (int(I % cShards) != Shard) continue;
    ++InShard;
    ListedInShard += Why != nullptr;
  }
  std::string PerCase;
  for (const char* H = cHandlers; *H; ++H)
    PerCase += std::string(PerCase.empty() ? "" : ", ") + *H + " " + std::to_string(PerHandler[*H]) + "/" +
               std::to_string(RanPerHandler[*H]) + "/" + std::to_string(DeathsPerHandler[*H]);
  size_t RanCases = 0;
  for (const auto& [H, N] : RanPerHandler) RanCases += N;
  std::printf(
      "The event sweep, shard %d of %d: %zu events of %zu, %zu fired, %zu listed as not firing; %zu cases in %.1f s, "
      "%zu handlers ran, %zu cases ended their process; per handler cases/ran/ended: %s\n",
      Shard + 1, cShards, InShard, Events.size(), size_t(std::count(Fired.begin(), Fired.end(), true)), ListedInShard,
      Cases.size(), Seconds, RanCases, Calls.Deaths().size(), PerCase.c_str());
  if (const char* Listing = std::getenv("QW_EVENT_SWEEP_LIST")) {
    std::ofstream L(std::string(Listing) + "." + std::to_string(Shard + 1));
    for (size_t I = 0; I < Events.size(); ++I)
      if (int(I % cShards) == Shard)
        L << Events[I].Name() << " "
          << (Fired[I]   ? "fired"
              : Tried[I] ? (Made[I] ? "silent" : "unmade")
                         : "untried")
          << (NotMade.count(I) ? " " + NotMade[I] : "") << (Outcome.count(I) ? " " + Outcome[I] : "") << " | "
          << MethodTypeToText(*EventType(Events[I].Prop)) << "\n";
    for (const test::TForkedCalls::TDeath& D : Calls.Deaths())
      L << "DEATH " << CaseName(Events, Cases[D.Call]) << ": " << D.How << "\n";
  }

  // No case ends its process: the first few with what the child wrote last (a sanitizer's report).
  size_t Reported = 0;
  for (const test::TForkedCalls::TDeath& D : Calls.Deaths())
    ADD_FAILURE() << CaseName(Events, Cases[D.Call]) << ": " << D.How << (Reported++ < 10 ? "\n" + D.Report : "");

  // Each case's handler ran and did its part: the first few of each kind of failure by name.
  for (const auto& [Why, Names] : Wrong) {
    std::string Some;
    for (size_t I = 0; I < Names.size() && I < 15; ++I) Some += "\n  " + Names[I];
    ADD_FAILURE() << Names.size() << " cases: " << Why << Some;
  }

  // Every event fires, or is listed with why it does not; one listed that fires is listed no more.
  for (size_t I = 0; I < Events.size(); ++I) {
    if (int(I % cShards) != Shard || (!Only.empty() && !Tried[I])) continue;
    const char* Why = Lookup(cNotFirable, Events[I].Class, Events[I].Prop->Name);
    if (Fired[I] && Why) ADD_FAILURE() << Events[I].Name() << " fires now: take it off the events that do not fire";
    else if (!Fired[I] && !Why)
      ADD_FAILURE() << Events[I].Name() << " did not fire: "
                    << (!Tried[I]             ? "it has no trigger"
                        : NotMade.contains(I) ? "its object was not made (" + NotMade[I] + ")"
                        : Outcome.contains(I) ? "its trigger answered " + Outcome[I]
                                              : "its trigger did not reach it")
                    << "; give it a trigger, or list it with why it cannot fire";
  }
  // The sweep cannot shrink unseen: the registries list as many events as when it was written, at
  // least, and no more of them are listed as not firing (each of the others fires, above).
  EXPECT_GE(Events.size(), cEventsAtLeast);
  EXPECT_LE(Listed, cNotFiringAtMost);
}

INSTANTIATE_TEST_SUITE_P(Shards, EventSweep, ::testing::Range(0, cShards));

}  // namespace
}  // namespace qw

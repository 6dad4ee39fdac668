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

bool IsA(TClass C, std::string_view Name) {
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
#define QW_DATA                                                                                                 \
  "QData := TClientDataSet.Create(QForm); QData.FieldDefs.Add('I', ftInteger); QData.FieldDefs.Add('S', ftString, " \
  "10); QData.CreateDataSet; QData.AppendRecord([1, 'b']); QData.AppendRecord([2, 'a']); QData.First;"
/// A form that is not shown.
#define QW_FORM "QForm := TForm.CreateNew(nil, 0); QForm.SetBounds(0, 0, 400, 300);"
/// A control of the class on a form, the form shown.
#define QW_CONTROL QW_FORM " QObj := %C.Create(QForm); QObj.Parent := QForm; QObj.SetBounds(10, 10, 150, 80); QHold := QForm;"
#define QW_SHOW " QForm.Show;"

/// How an object of a class is made, ready for its events: %C stands for the class's name.
constexpr TRule cMake[] = {
    // Forms are their own holders: (b) has nothing else to free.
    {"TCustomForm", "*", "QObj := %C.CreateNew(nil, 0); QObj.SetBounds(0, 0, 300, 200); QForm := QObj;"},
    {"TCustomTreeView", "*",
     QW_CONTROL " QObj.Items.Add(nil, 'b'); QObj.Items.AddChild(QObj.Items[0], 'c'); QObj.Items.Add(nil, 'a');" QW_SHOW},
    {"TCustomListView", "*",
     QW_CONTROL " QObj.ViewStyle := vsReport; QObj.Columns.Add; QObj.Items.Add.Caption := 'b'; "
                "QObj.Items.Add.Caption := 'a';" QW_SHOW},
    {"TCustomListBox", "*", QW_CONTROL " QObj.Items.Add('b'); QObj.Items.Add('a');" QW_SHOW},
    {"TCustomComboBox", "*", QW_CONTROL " QObj.Items.Add('b'); QObj.Items.Add('a');" QW_SHOW},
    {"TControl", "*", QW_CONTROL QW_SHOW},
    // A field of the class in the dataset, which the field's events belong to.
    {"TField", "*",
     QW_FORM " QData := TClientDataSet.Create(QForm); QObj := %C.Create(QData); QObj.FieldName := 'F'; "
             "QObj.DataSet := QData; QData.CreateDataSet; QData.Append; QData.Post; QHold := QData;"},
    {"TDataSource", "*", QW_FORM " " QW_DATA " QObj := %C.Create(QForm); QObj.DataSet := QData; QHold := QData;"},
    {"TClientDataSet", "*",
     QW_FORM " QObj := %C.Create(QForm); QObj.FieldDefs.Add('I', ftInteger); QObj.FieldDefs.Add('S', ftString, 10); "
             "QObj.CreateDataSet; QObj.AppendRecord([1, 'b']); QObj.AppendRecord([2, 'a']); QObj.First; "
             "QData := QObj; QHold := QForm;"},
    {"TMenuItem", "*",
     QW_FORM " QHold := TPopupMenu.Create(QForm); QObj := %C.Create(QHold); QHold.Items.Add(QObj);"},
    {"TContainedAction", "*",
     QW_FORM " QHold := TActionList.Create(QForm); QObj := %C.Create(QHold); QObj.ActionList := QHold;"},
    {"TComponent", "*", QW_FORM " QObj := %C.Create(QForm); QHold := QForm;"},
    {"TObject", "*", "QObj := %C.Create;"},
};

/// A statement that makes the event fire, as a script would make it happen.
constexpr TRule cTriggers[] = {
    // Mouse and keyboard, as the window system sends them.
    {"TControl", "OnClick", "QObj.Perform(WM_LBUTTONDOWN, 0, $00050005); QObj.Perform(WM_LBUTTONUP, 0, $00050005)"},
    {"TControl", "OnDblClick", "QObj.Perform(WM_LBUTTONDBLCLK, 0, $00050005)"},
    {"TControl", "OnMouseDown", "QObj.Perform(WM_LBUTTONDOWN, 0, $00050005)"},
    {"TControl", "OnMouseUp", "QObj.Perform(WM_LBUTTONDOWN, 0, $00050005); QObj.Perform(WM_LBUTTONUP, 0, $00050005)"},
    {"TControl", "OnMouseMove", "QObj.Perform(WM_MOUSEMOVE, 0, $00050005)"},
    {"TControl", "OnMouseEnter", "QObj.Perform(CM_MOUSEENTER, 0, 0)"},
    {"TControl", "OnMouseLeave", "QObj.Perform(CM_MOUSELEAVE, 0, 0)"},
    {"TControl", "OnContextPopup", "QObj.Perform(WM_CONTEXTMENU, 0, $00050005)"},
    {"TControl", "OnKeyDown", "QObj.Perform(WM_KEYDOWN, VK_DOWN, 0)"},
    {"TControl", "OnKeyUp", "QObj.Perform(WM_KEYUP, VK_DOWN, 0)"},
    {"TControl", "OnKeyPress", "QObj.Perform(WM_CHAR, Ord('x'), 0)"},
    {"TControl", "OnEnter", "QObj.Perform(CM_ENTER, 0, 0)"},
    {"TControl", "OnExit", "QObj.Perform(CM_EXIT, 0, 0)"},
    {"TControl", "OnResize", "QObj.Width := QObj.Width + 10"},
    {"TControl", "OnCanResize", "QObj.Width := QObj.Width + 10"},
    {"TControl", "OnConstrainedResize", "QObj.Width := QObj.Width + 10"},
    {"TControl", "OnStartDrag", "QObj.BeginDrag(True); QObj.EndDrag(False)"},
    {"TControl", "OnEndDrag", "QObj.BeginDrag(True); QObj.EndDrag(False)"},
    {"TControl", "OnDragDrop", "QObj.DragDrop(QObj, 5, 5)"},
    {"TControl", "OnPaint", "QObj.Repaint"},
    // Changes.
    {"TCustomEdit", "OnChange", "QObj.Text := 'x'"},
    {"TScrollBar", "OnChange", "QObj.Position := 5"},
    {"TTrackBar", "OnChange", "QObj.Position := 5"},
    {"TCustomTreeView", "OnChanging", "QObj.Selected := QObj.Items[2]"},
    {"TCustomTreeView", "OnChange", "QObj.Selected := QObj.Items[2]"},
    {"TCustomTreeView", "OnDeletion", "QObj.Items.Clear"},
    {"TCustomTreeView", "OnCompare", "QObj.AlphaSort"},
    {"TCustomListView", "OnDeletion", "QObj.Items.Clear"},
    {"TCustomListView", "OnInsert", "QObj.Items.Add"},
    {"TCustomListView", "OnCompare", "QObj.AlphaSort"},
    {"TCustomGrid", "OnDrawCell", "QObj.Repaint"},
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
    {"TDataSource", "OnDataChange", "QData.Next"},
    {"TDataSource", "OnStateChange", "QData.Edit"},
    {"TDataSource", "OnUpdateData", "QData.Edit; QData.Post"},
    {"TField", "OnChange", "QData.Edit; QObj.AsString := '1'"},
    {"TField", "OnValidate", "QData.Edit; QObj.AsString := '1'"},
    {"TField", "OnSetText", "QData.Edit; QObj.Text := '1'"},
    {"TField", "OnGetText", "QObj.DisplayText"},
    // Components.
    {"TMenuItem", "OnClick", "QObj.Click"},
    {"TBasicAction", "OnExecute", "QObj.Execute"},
    {"TBasicAction", "OnUpdate", "QObj.Update"},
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
    {"TCustomGrid", "*", "QObj.RowCount := 1; QObj.ColCount := 1"},
    {"TMenuItem", "*", "QHold.Items.Remove(QObj)"},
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
  S += Replace(Lookup(cMake, E.Class, Event), "%C", E.Class->ClassName());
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
  RunScript("var QForm, QObj, QHold, QData;\nbegin\n  " + Replace(QW_CONTROL " " QW_DATA QW_SHOW, "%C", "TEdit") +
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
  std::map<size_t, std::string> NotMade;
  for (size_t I = 0; I < Cases.size(); ++I) {
    const std::string Out = test::ReadFileText(Scratch.Path("case" + std::to_string(I) + ".out"));
    const size_t E = Cases[I].Event;
    Tried[E] = true;
    if (Out.find("made\n") == 0) Made[E] = true;
    else if (Out.starts_with("not made: ")) NotMade[E] = Out.substr(10, Out.find('\n') - 10);
    if (Out.find("fired\n") != std::string::npos) Fired[E] = true;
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
        << (NotMade.count(I) ? " " + NotMade[I] : "") << " | " << MethodTypeToText(*EventType(Events[I].Prop))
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

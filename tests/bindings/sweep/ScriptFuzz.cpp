// The script fuzzer's programs. Objects are the variables O0, O1, …; in the tables %T stands for
// the object a statement is about, and the other letters for a random object of a role (below),
// chosen when the program is made (a statement that names a role the graph lacks is left out).
#include "ScriptFuzz.h"

#include <execinfo.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>

#include "SweptModule.h"
#include "base/Strings.h"
#include "base/TypInfo.h"
#include "script-engine/bridge/Bridge.h"

namespace qw::test {

namespace {

/// A kind of object of the graph: its class, its roles (separated by spaces) and the statements
/// that make it. %O is its owner (nil, or a form), %P the control it is placed on.
struct TKind {
  const char* Class;
  const char* Roles;
  std::vector<const char*> Make;
};

#define QW_ITEMS "%T.Items.Add('b')", "%T.Items.Add('a')", "%T.Items.Add('c')"
#define QW_PLACED "%T := %C.Create(%O)", "%T.Parent := %P", "%T.SetBounds(10, 10, 120, 60)"

const std::vector<TKind> cKinds = {
    {"TPanel", "control container", {QW_PLACED, "%T.Align := alTop"}},
    {"TPanel", "control container", {QW_PLACED, "%T.Align := alLeft"}},
    {"TGroupBox", "control container", {QW_PLACED, "%T.Align := alClient"}},
    {"TScrollBox", "control container", {QW_PLACED}},
    {"TButton", "control", {QW_PLACED, "%T.Caption := 'b'"}},
    {"TEdit", "control edit", {QW_PLACED, "%T.Text := 'e'"}},
    {"TMemo", "control edit lines", {QW_PLACED, "%T.Lines.Add('m')"}},
    {"TCheckBox", "control", {QW_PLACED}},
    {"TListBox", "control strings", {QW_PLACED, QW_ITEMS}},
    {"TComboBox", "control strings", {QW_PLACED, QW_ITEMS}},
    {"TRadioGroup", "control strings", {QW_PLACED, QW_ITEMS, "%T.ItemIndex := 0"}},
    {"TTreeView",
     "control tree",
     {QW_PLACED, "%T.Items.Add(nil, 'b')", "%T.Items.AddChild(%T.Items[0], 'c')",
      "%T.Items.AddChild(%T.Items[1], 'd')", "%T.Items.Add(nil, 'a')", "%T.Items.AddChild(%T.Items[3], 'e')"}},
    {"TListView",
     "control listview",
     {QW_PLACED, "%T.ViewStyle := vsReport", "%T.Columns.Add.Caption := 'c'", "%T.Items.Add.Caption := 'b'",
      "%T.Items.Add.Caption := 'a'", "%T.Items.Add.Caption := 'c'"}},
    {"TTabSet", "control tabs", {QW_PLACED, "%T.Tabs.Add('a')", "%T.Tabs.Add('b')", "%T.Tabs.Add('c')"}},
    {"TTabControl", "control tabs", {QW_PLACED, "%T.Tabs.Add('a')", "%T.Tabs.Add('b')", "%T.Tabs.Add('c')"}},
    {"TPageControl", "control container pagecontrol", {QW_PLACED}},
    {"TTabSheet", "control container page", {"%T := %C.Create(%O)", "%T.PageControl := %G", "%T.Caption := 'p'"}},
    {"TNotebook", "control pages", {QW_PLACED, "%T.Pages.Add('b')", "%T.Pages.Add('c')"}},
    {"TTabbedNotebook", "control pages", {QW_PLACED, "%T.Pages.Add('b')", "%T.Pages.Add('c')"}},
    {"TWinXPPageControl",
     "control container xppages",
     {QW_PLACED, "QT := TWinXPTabSheet.Create(%O); QT.PageControl := %T", "QT := TWinXPTabSheet.Create(%O); QT.PageControl := %T",
      "%T.ActivePageIndex := 0"}},
    {"THeaderControl", "control sections", {QW_PLACED, "%T.Sections.Add.Width := 50", "%T.Sections.Add.Width := 50"}},
    {"TStatusBar", "control statuspanels", {QW_PLACED, "%T.Panels.Add.Width := 50", "%T.Panels.Add.Width := 50"}},
    {"TToolBar",
     "control container toolbar",
     {QW_PLACED, "QT := TToolButton.Create(%O); QT.Parent := %T", "QT := TToolButton.Create(%O); QT.Parent := %T",
      "%T.Images := %I"}},
    {"TImageList",
     "imagelist",
     {"%T := %C.Create(%O)", "QT := TBitmap.Create; QT.Width := 16; QT.Height := 16; %T.AddMasked(QT, 0); QT.Free"}},
    {"TClientDataSet",
     "dataset",
     {"%T := %C.Create(%O)", "%T.FieldDefs.Add('I', ftInteger)", "%T.FieldDefs.Add('S', ftString, 10)",
      "%T.CreateDataSet", "%T.AppendRecord([1, 'b'])", "%T.AppendRecord([2, 'a'])", "%T.AppendRecord([3, 'c'])",
      "%T.First"}},
    {"TField", "field", {"%T := %D.Fields[1]"}},
    {"TDataSource", "datasource", {"%T := %C.Create(%O)", "%T.DataSet := %D"}},
    {"TDBEdit", "control dbcontrol", {QW_PLACED, "%T.DataSource := %R", "%T.DataField := 'S'"}},
    {"TDBGrid", "control dbcontrol", {QW_PLACED, "%T.DataSource := %R"}},
    {"TDBRadioGroup", "control strings dbcontrol", {QW_PLACED, QW_ITEMS, "%T.DataSource := %R", "%T.DataField := 'S'"}},
    {"TActionList", "actionlist", {"%T := %C.Create(%O)"}},
    {"TAction", "action", {"%T := %C.Create(%O)", "%T.ActionList := %L", "%T.Caption := 'a'", "%B.Action := %T"}},
    {"TPopupMenu", "menu", {"%T := %C.Create(%O)", "%B.PopupMenu := %T"}},
    {"TMainMenu", "menu", {"%T := %C.Create(%O)", "%F.Menu := %T"}},
    {"TMenuItem", "menuitem", {"%T := %C.Create(%O)", "%T.Caption := 'm'", "%M.Items.Add(%T)"}},
    {"TMenuItem", "menuitem", {"%T := %C.Create(%O)", "%T.Caption := 's'", "%N.Add(%T)"}},
    {"TObjectList", "list", {"%T := %C.Create", "%T.Add(%X)", "%T.Add(%X)", "%T.Add(%X)"}},
    {"TTimer", "timer", {"%T := %C.Create(%O)", "%T.Interval := 1"}},
};

/// What a statement of the programs does to an object of a role: 'T' makes something happen (a
/// trigger), 'H' harms (frees, clears, closes, takes away).
struct TAct {
  const char* Role;  // "": the statement names no object of the graph
  char Sort;
  const char* Text;
};

#define QW_CLICK_AT "%T.Perform(WM_LBUTTONDOWN, 0, $000F000F); %T.Perform(WM_LBUTTONUP, 0, $000F000F)"

const std::vector<TAct> cActs = {
    {"", 'T', "Application.ProcessMessages"},
    {"", 'T', "Sleep(3); Application.ProcessMessages"},
    {"", 'H', "raise('fuzz')"},
    {"any", 'H', "%T.Free"},
    {"control", 'T', QW_CLICK_AT},
    {"control", 'T', "%T.Perform(WM_KEYDOWN, 40, 0)"},
    {"control", 'T', "%T.Perform(WM_KEYDOWN, 39, 0)"},
    {"control", 'T', "%T.Perform(WM_CHAR, Ord('x'), 0)"},
    {"control", 'T', "%T.Perform(WM_LBUTTONDBLCLK, 0, $000F000F)"},
    {"control", 'T', "%T.Perform(WM_MOUSEMOVE, 0, $000F000F)"},
    {"control", 'T', "%T.Perform(CM_MOUSEENTER, 0, 0)"},
    {"control", 'T', "%T.Perform(WM_CONTEXTMENU, 0, -1)"},
    {"control", 'T', "%T.Repaint"},
    {"control", 'T', "%T.Width := %T.Width + 7"},
    {"control", 'T', "%T.SetFocus"},
    {"control", 'T', "%T.BeginDrag(True); %T.Perform(WM_MOUSEMOVE, 0, $00300030); %T.EndDrag(True)"},
    {"control", 'H', "%T.Parent := nil"},
    {"control", 'H', "%T.Parent := %K"},
    {"control", 'H', "%T.Visible := False"},
    {"control", 'T', "%T.Visible := True"},
    {"control", 'H', "%T.Align := alClient"},
    {"container", 'H', "while %T.ControlCount > 0 do %T.Controls[0].Free"},
    {"container", 'H', "%T.Controls[0].Free"},
    {"container", 'H', "%T.Controls[%T.ControlCount - 1].Parent := nil"},
    {"container", 'T', "%T.Realign"},
    {"container", 'T', "%T.Height := %T.Height + 9"},
    {"container", 'T', "%T.DisableAlign; %T.EnableAlign"},
    {"form", 'T', "%T.Show"},
    {"form", 'T', "%T.Hide"},
    {"form", 'H', "%T.Close"},
    {"form", 'H', "%T.Release; Application.ProcessMessages"},
    {"form", 'T', "%T.UpdateActions"},
    {"form", 'T', "%T.Width := %T.Width + 13"},
    {"form", 'T', "%T.ActiveControl := %B"},
    {"edit", 'T', "%T.Text := 'x'"},
    {"edit", 'H', "%T.Clear"},
    {"lines", 'H', "%T.Lines.Clear"},
    {"lines", 'T', "%T.Lines.Add('l')"},
    {"strings", 'H', "%T.Items.Clear"},
    {"strings", 'H', "%T.Items.Delete(0)"},
    {"strings", 'T', "%T.Items.Add('n')"},
    {"strings", 'T', "%T.ItemIndex := 1"},
    {"strings", 'T', "%T.ItemIndex := 0"},
    {"strings", 'T', "for QI := 0 to 30 do %T.Items.Add(IntToStr(30 - QI)); %T.Sorted := True"},
    {"tree", 'H', "%T.Items.Clear"},
    {"tree", 'H', "%T.Items[0].Delete"},
    {"tree", 'H', "%T.Items[1].Delete"},
    {"tree", 'T', "%T.FullExpand"},
    {"tree", 'T', "%T.FullCollapse"},
    {"tree", 'T', "%T.Items[0].Expand(True)"},
    {"tree", 'T', "%T.Items[0].Collapse(True)"},
    {"tree", 'T', "%T.AlphaSort"},
    {"tree", 'T', "%T.Items.AddChild(%T.Items[0], 'x')"},
    {"tree", 'T', "%T.Selected := %T.Items[1]"},
    {"tree", 'T', "for QI := 0 to 40 do %T.Items.Add(nil, IntToStr(40 - QI)); %T.AlphaSort"},
    {"tree", 'T', "%T.Items[0].Text := 'z'"},
    {"listview", 'H', "%T.Items.Clear"},
    {"listview", 'H', "%T.Items[0].Delete"},
    {"listview", 'T', "%T.AlphaSort"},
    {"listview", 'T', "%T.Items.Add.Caption := 'q'"},
    {"listview", 'T', "%T.Items[1].Selected := True"},
    {"listview", 'T', "for QI := 0 to 40 do %T.Items.Add.Caption := IntToStr(40 - QI); %T.AlphaSort"},
    {"listview", 'T', "%T.Items[0].Caption := 'z'"},
    {"tabs", 'H', "%T.Tabs.Clear"},
    {"tabs", 'H', "%T.Tabs.Delete(0)"},
    {"tabs", 'T', "%T.TabIndex := 1"},
    {"tabs", 'T', "%T.TabIndex := 0"},
    {"tabs", 'T', "%T.Tabs.Add('t')"},
    {"pages", 'H', "%T.Pages.Clear"},
    {"pages", 'H', "%T.Pages.Delete(0)"},
    {"pages", 'T', "%T.PageIndex := 1"},
    {"pages", 'T', "%T.PageIndex := 0"},
    {"pagecontrol", 'T', "%T.ActivePageIndex := 1"},
    {"pagecontrol", 'T', "%T.ActivePageIndex := 0"},
    {"pagecontrol", 'H', "%T.Pages[0].Free"},
    {"xppages", 'T', "%T.ActivePageIndex := 1"},
    {"xppages", 'T', "%T.ActivePageIndex := 0"},
    {"page", 'H', "%T.PageControl := nil"},
    {"sections", 'H', "%T.Sections.Clear"},
    {"sections", 'H', "%T.Sections.Delete(0)"},
    {"sections", 'T', "%T.Sections.Add.Width := 40"},
    {"sections", 'T', "%T.Sections[0].Style := hsOwnerDraw; %T.Repaint"},
    {"statuspanels", 'H', "%T.Panels.Clear"},
    {"statuspanels", 'H', "%T.Panels.Delete(0)"},
    {"statuspanels", 'T', "%T.Panels[0].Style := psOwnerDraw; %T.Repaint"},
    {"toolbar", 'T', "%T.Images := %I"},
    {"toolbar", 'H', "%T.Images := nil"},
    {"imagelist", 'H', "%T.Clear"},
    {"dataset", 'T', "%T.Next"},
    {"dataset", 'T', "%T.First"},
    {"dataset", 'T', "%T.Last"},
    {"dataset", 'T', "%T.Prior"},
    {"dataset", 'T', "%T.Edit; %T.FieldByName('S').AsString := 'z'; %T.Post"},
    {"dataset", 'T', "%T.Append; %T.FieldByName('I').AsInteger := 9; %T.Post"},
    {"dataset", 'T', "%T.Edit"},
    {"dataset", 'T', "%T.Post"},
    {"dataset", 'T', "%T.Cancel"},
    {"dataset", 'T', "%T.Open"},
    {"dataset", 'T', "%T.Refresh"},
    {"dataset", 'T', "%T.IndexFieldNames := 'S'"},
    {"dataset", 'T', "%T.IndexFieldNames := 'I'"},
    {"dataset", 'T', "%T.Filtered := True"},
    {"dataset", 'T', "%T.Filtered := False"},
    {"dataset", 'T', "%T.DisableControls; %T.EnableControls"},
    {"dataset", 'H', "%T.Delete"},
    {"dataset", 'H', "%T.Close"},
    {"dataset", 'H', "%T.Fields.Clear"},
    {"dataset", 'H', "%T.Fields[0].Free"},
    {"dataset", 'H', "%T.EmptyDataSet"},
    {"field", 'T', "%T.AsString := 'v'"},
    {"field", 'T', "%T.DataSet.Edit; %T.AsString := 'w'; %T.DataSet.Post"},
    {"field", 'T', "%T.DisplayText"},
    {"datasource", 'H', "%T.DataSet := nil"},
    {"datasource", 'T', "%T.DataSet := %D"},
    {"datasource", 'T', "%T.Enabled := False; %T.Enabled := True"},
    {"dbcontrol", 'H', "%T.DataSource := nil"},
    {"dbcontrol", 'T', "%T.DataSource := %R"},
    {"actionlist", 'H', "while %T.ActionCount > 0 do %T.Actions[0].Free"},
    {"action", 'T', "%T.Execute"},
    {"action", 'T', "%T.Update"},
    {"action", 'T', "%T.Enabled := not %T.Enabled"},
    {"action", 'H', "%T.ActionList := nil"},
    {"action", 'H', "%B.Action := %T"},
    {"menuitem", 'T', "%T.Click"},
    {"menuitem", 'H', "%T.Clear"},
    {"menuitem", 'H', "%T.Parent.Clear"},
    {"menuitem", 'H', "%T.Parent.Remove(%T)"},
    {"menuitem", 'T', "%T.Add(TMenuItem.Create(nil))"},
    {"menu", 'H', "%T.Items.Clear"},
    {"menu", 'T', "%T.Items.Add(TMenuItem.Create(nil))"},
    {"menu", 'T', "%T.Popup(10, 10)"},
    {"list", 'H', "%T.Clear"},
    {"list", 'H', "%T.Delete(0)"},
    {"list", 'T', "%T.Add(%X)"},
    {"list", 'H', "%T.Remove(%X)"},
    {"list", 'T', "%T.Extract(%X)"},
    {"list", 'T', "%T.OwnsObjects := not %T.OwnsObjects"},
    {"timer", 'T', "%T.Enabled := True; Sleep(3); Application.ProcessMessages"},
    {"timer", 'H', "%T.Enabled := False"},
};

/// Events wired more often than the rest of a class's events: those the triggers reach.
const std::set<std::string, std::less<>> cCommonEvents = {
    "OnClick",         "OnChange",         "OnResize",       "OnExit",          "OnEnter",        "OnMouseUp",
    "OnMouseDown",     "OnKeyDown",        "OnKeyPress",     "OnExpanded",      "OnCollapsed",    "OnExpanding",
    "OnCollapsing",    "OnCompare",        "OnDeletion",     "OnChanging",      "OnUpdate",       "OnExecute",
    "OnTimer",         "BeforePost",       "AfterPost",      "AfterScroll",     "BeforeScroll",   "OnFilterRecord",
    "OnDataChange",    "OnStateChange",    "OnValidate",     "OnDrawSection",   "OnDrawTab",      "OnDestroy",
    "OnClose",         "OnShow",           "OnHide",         "OnPageChanged",   "OnDrawItem",     "OnSelect",
    "OnCalcFields",    "OnCustomDrawItem", "OnSectionClick", "OnActivate",      "OnGetText",      "AfterOpen",
    "BeforeClose",     "AfterClose",       "OnNewRecord",    "AfterDelete",     "BeforeDelete",   "OnDrawPanel",
    "OnCanResize",     "OnDblClick",       "OnMouseMove",    "OnPaint",         "OnSelectItem",   "OnAddition",
    "OnContextPopup",  "AfterEdit",        "BeforeEdit",     "AfterCancel",     "OnSetText",      "OnPopup",
    "OnMouseEnter",    "OnStartDrag",      "OnEndDrag",      "OnGetImageIndex", "OnCloseQuery",   "OnDeactivate",
    "OnConstrainedResize", "OnMeasureTab", "AfterRefresh",   "OnCustomDraw",    "OnDragOver",     "OnUpdateData",
};

class TGenerator {
public:
  explicit TGenerator(std::uint32_t Seed) : FGen(Seed) {}

  TFuzzProgram::TStatement Main(std::string Text) { return {-1, false, std::move(Text)}; }

  int Pick(int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(FGen); }
  bool Chance(int Percent) { return Pick(0, 99) < Percent; }

  /// A random object of Role ("any": of any role), "nil" when the graph has none.
  /// Of the objects in focus (FFocus), when some has the role.
  std::string Of(const std::string& Role) {
    std::vector<size_t> Found, Focused;
    for (size_t I = 0; I < FRoles.size(); ++I)
      if (Role == "any" || (" " + FRoles[I] + " ").find(" " + Role + " ") != std::string::npos) {
        Found.push_back(I);
        if (FFocus.contains(I)) Focused.push_back(I);
      }
    if (!Focused.empty()) Found = Focused;
    if (Found.empty()) return "nil";
    const size_t I = Found[size_t(Pick(0, int(Found.size()) - 1))];
    FPicked.push_back(I);
    return "O" + std::to_string(I);
  }

  /// Obj, the objects made with it or for it (its parent, owner, data source, the lists that hold
  /// it, its children…) and theirs in turn: what native code walks as Obj's events fire.
  std::set<size_t> Around(size_t Obj) {
    std::set<size_t> Near{Obj};
    for (size_t A : FRelated[Obj]) {
      Near.insert(A);
      Near.insert(FRelated[A].begin(), FRelated[A].end());
    }
    return Near;
  }

  /// Text with %T the object Self and each other letter a random object of its role; "" when the
  /// graph has no object of a role it names.
  std::string Fill(std::string Text, const std::string& Self, const char* Class, bool Owned) {
    static const std::map<char, std::string> Roles = {
        {'F', "form"},  {'P', "container"}, {'K', "container"}, {'X', "any"},        {'D', "dataset"},
        {'R', "datasource"}, {'I', "imagelist"}, {'L', "actionlist"}, {'M', "menu"}, {'N', "menuitem"},
        {'G', "pagecontrol"}, {'B', "control"}};
    std::string Out;
    for (size_t I = 0; I < Text.size(); ++I) {
      if (Text[I] != '%' || I + 1 == Text.size()) {
        Out += Text[I];
        continue;
      }
      const char L = Text[++I];
      if (L == 'T') Out += Self;
      else if (L == 'C') Out += Class ? Class : "TObject";
      else if (L == 'O') Out += Owned && Of("form") != "nil" ? Of("form") : "nil";
      else if (auto R = Roles.find(L); R != Roles.end()) {
        // An object does not take itself for its container.
        std::string O = Of(R->second);
        for (int Try = 0; Try < 3 && O == Self && R->second != "any"; ++Try) O = Of(R->second);
        if (O == "nil") return "";
        Out += O;
      } else Out += std::string("%") + L;
    }
    return Out;
  }

  /// A statement of Sort ('T' or 'H'; either when 0) about a random object of the graph.
  std::string Act(char Sort) {
    for (;;) {
      const TAct& A = cActs[size_t(Pick(0, int(cActs.size()) - 1))];
      if (Sort && A.Sort != Sort && Chance(80)) continue;
      if (!*A.Role) return A.Text;
      const std::string Target = Of(A.Role);
      if (Target == "nil") continue;
      if (std::string Text = Fill(A.Text, Target, nullptr, false); !Text.empty()) return Text;
    }
  }

  std::mt19937 FGen;
  std::set<size_t> FFocus;                      // the objects Of prefers
  std::vector<size_t> FPicked;                  // the objects Of answered, last first
  std::map<size_t, std::set<size_t>> FRelated;  // the objects made with each other
  std::vector<std::string> FRoles;      // of each object
  std::vector<const char*> FClasses;    // of each object
};

}  // namespace

TFuzzProgram TFuzzProgram::Generate(std::uint32_t Seed) {
  TGenerator G(Seed);
  TFuzzProgram P;
  auto& S = P.FStatements;
  // The graph: a form, sometimes a second, then objects of random kinds.
  const int Forms = G.Chance(25) ? 2 : 1;
  for (int I = 0; I < Forms; ++I) {
    const std::string V = "O" + std::to_string(G.FRoles.size());
    G.FRoles.push_back("form container control any");
    G.FClasses.push_back("TForm");
    S.push_back(G.Main(V + " := TForm.CreateNew(nil, 0)"));
    S.push_back(G.Main(V + ".SetBounds(0, 0, 400, 300)"));
  }
  const int Objects = G.Pick(5, 14);
  for (int I = 0; I < Objects; ++I) {
    const TKind& K = cKinds[size_t(G.Pick(0, int(cKinds.size()) - 1))];
    const std::string V = "O" + std::to_string(G.FRoles.size());
    const bool Owned = G.Chance(50);
    G.FPicked.clear();
    for (const char* Make : K.Make)
      if (std::string Text = G.Fill(Make, V, K.Class, Owned); !Text.empty()) S.push_back(G.Main(Text));
    for (size_t Other : G.FPicked) {
      G.FRelated[G.FRoles.size()].insert(Other);
      G.FRelated[Other].insert(G.FRoles.size());
    }
    G.FRoles.push_back(std::string(K.Roles) + " any");
    G.FClasses.push_back(K.Class);
  }
  if (G.Chance(70)) S.push_back(G.Main("O0.Show"));
  // Handlers, each wired to a random event of a random object, doing one to four things.
  const int Handlers = G.Pick(1, 6);
  std::set<size_t> Wired;
  for (int H = 0; H < Handlers; ++H) {
    const size_t Obj = size_t(G.Pick(0, int(G.FRoles.size()) - 1));
    const TRegisteredClassInfo* E = FindRegisteredClass(G.FClasses[Obj]);
    if (!E || !E->RegClass) continue;
    const std::vector<const TPropInfo*> Events = GetPropList(E->RegClass, tkMethods);
    if (Events.empty()) continue;
    std::vector<const TPropInfo*> Common;
    for (const TPropInfo* Ev : Events)
      if (cCommonEvents.contains(std::string(Ev->Name))) Common.push_back(Ev);
    const auto& From = !Common.empty() && G.Chance(80) ? Common : Events;
    const TPropInfo* Ev = From[size_t(G.Pick(0, int(From.size()) - 1))];
    const auto& Type = *static_cast<const TMethodTypeInfo*>(Ev->PropType);
    const int Index = int(P.FHandlers.size());
    const std::string Name = "H" + std::to_string(Index);
    std::string Head = HandlerHead(Type, Name) + "\nbegin\n";
    if (!Type.ResultType.empty()) Head += "  Result := " + NeutralResult(Type.ResultType) + ";\n";
    P.FHandlers.push_back(Head);
    S.push_back({Index, true,
                 "O" + std::to_string(Obj) + "." + std::string(Ev->Name) + " := " +
                     (Type.ResultType.empty() ? "" : "@") + Name});
    // What the handler does: harm mostly, to the graph or to its own parameters.
    std::vector<std::string> ParamActs;
    for (const TParamInfo& Param : Type.Params) {
      const std::string N = "P" + std::string(Param.Name);
      if (SameText(Param.TypeName, "TObject") || SameText(Param.Name, "Sender")) ParamActs.push_back(N + ".Free");
      if (SameText(Param.TypeName, "TTreeNode") || SameText(Param.TypeName, "TListItem"))
        ParamActs.push_back(N + ".Delete");
      if (SameText(Param.TypeName, "TMenuItem")) ParamActs.push_back(N + ".Parent.Clear");
    }
    // Mostly on what is around the event's object.
    const int Count = G.Pick(1, 4);
    for (int I = 0; I < Count; ++I) {
      G.FFocus = G.Chance(60) ? G.Around(Obj) : std::set<size_t>();
      if (!ParamActs.empty() && G.Chance(20))
        S.push_back({Index, false, ParamActs[size_t(G.Pick(0, int(ParamActs.size()) - 1))]});
      else S.push_back({Index, false, G.Act(G.Chance(70) ? 'H' : 'T')});
    }
    if (G.Chance(20)) S.push_back({Index, false, "raise('fuzz')"});
    Wired.insert(Obj);
  }
  G.FFocus.clear();
  // Triggers, and some harm from the main block.
  const int Triggers = G.Pick(3, 12);
  for (int I = 0; I < Triggers; ++I) {
    // Mostly on the objects whose events are wired.
    G.FFocus = G.Chance(60) ? Wired : std::set<size_t>();
    S.push_back(G.Main(G.Act(G.Chance(85) ? 'T' : 'H')));
  }
  G.FFocus.clear();
  // What is left is freed as a script frees it, in a random order: a fault at destruction shows.
  std::vector<size_t> Order(G.FRoles.size());
  for (size_t I = 0; I < Order.size(); ++I) Order[I] = I;
  std::shuffle(Order.begin(), Order.end(), G.FGen);
  for (size_t I : Order)
    if (G.Chance(40) || G.FRoles[I].starts_with("form") || G.FRoles[I].starts_with("list"))
      S.push_back(G.Main("O" + std::to_string(I) + ".Free"));
  for (size_t I = 0; I < G.FRoles.size(); ++I) P.FVars.push_back("O" + std::to_string(I));
  return P;
}

std::string TFuzzProgram::Text() const {
  // The variables the statements name.
  std::string Vars;
  for (const std::string& V : FVars) {
    const std::regex Word("\\b" + V + "\\b");
    if (std::any_of(FStatements.begin(), FStatements.end(),
                    [&](const TStatement& S) { return std::regex_search(S.Text, Word); }))
      Vars += V + ", ";
  }
  std::string T = "var " + Vars + "QN, QI, QT;\n\n";
  std::vector<bool> Wired(FHandlers.size());
  for (const TStatement& S : FStatements)
    if (S.Wiring) Wired[size_t(S.Handler)] = true;
  // Handlers act up to a bound, all of them together: one that its own action fires again ends.
  for (size_t H = 0; H < FHandlers.size(); ++H) {
    if (!Wired[H]) continue;
    T += FHandlers[H] + "  QN := QN + 1;\n  if QN <= 40 then begin\n";
    for (const TStatement& S : FStatements)
      if (S.Handler == int(H) && !S.Wiring)
        T += S.Text.starts_with("raise") ? "    " + S.Text + ";\n" : "    try " + S.Text + " except end;\n";
    T += "  end;\nend;\n\n";
  }
  T += "begin\n  QN := 0;\n";
  for (const TStatement& S : FStatements)
    if (S.Handler < 0 || S.Wiring) T += "  try " + S.Text + " except end;\n";
  return T + "  WriteLn('" + std::string(cProgramEnd) + "');\nend.\n";
}

TFuzzProgram TFuzzProgram::Without(size_t From, size_t Count) const {
  TFuzzProgram P = *this;
  P.FStatements.erase(P.FStatements.begin() + long(From), P.FStatements.begin() + long(std::min(From + Count, Size())));
  return P;
}

// --- Crashes told apart ----------------------------------------------------------------------------

namespace {

/// Writes the frames of the crash, and then the return address at the top of the stack: a call
/// through a freed object jumps to an address that no frame can be unwound from, and its caller is
/// found there.
void WriteFrames(int Signal, siginfo_t*, void* Context) {
  void* Frames[64];
  const int N = backtrace(Frames, 64);
  static const char Mark[] = "\nQW-NATIVE-FRAMES\n";
  if (write(2, Mark, sizeof Mark - 1) < 0) _exit(4);
  backtrace_symbols_fd(Frames, N, 2);
#if defined(__x86_64__)
  const auto* UC = static_cast<const ucontext_t*>(Context);
  void* const* Top = reinterpret_cast<void* const*>(UC->uc_mcontext.gregs[REG_RSP]);
  if (Top) backtrace_symbols_fd(const_cast<void* const*>(Top), 1, 2);
#else
  (void)Context;
#endif
  signal(Signal, SIG_DFL);
  raise(Signal);
}

/// The offsets in the program of the frames of the crash in its own code, from the lines that
/// WriteFrames wrote ("FILE(+OFFSET) [ADDRESS]").
std::vector<std::string> NativeOffsets(const std::string& ErrorText, const std::string& Program) {
  const size_t At = ErrorText.find("QW-NATIVE-FRAMES\n");
  if (At == std::string::npos) return {};
  std::istringstream Lines(ErrorText.substr(At));
  std::vector<std::string> Offsets;
  static const std::regex Frame(R"(^(.*)\((\+0x[0-9a-f]+)\) ?\[)");
  for (std::string Line; std::getline(Lines, Line);) {
    std::smatch M;
    if (std::regex_search(Line, M, Frame) &&
        std::filesystem::path(M[1].str()).filename() == std::filesystem::path(Program).filename())
      Offsets.push_back(M[2].str().substr(1));
  }
  return Offsets;
}

/// The function at each offset of the program, symbolized with addr2line (one run for all: it
/// reads the program's debugging information each time it starts).
std::map<std::string, std::string> FunctionsAt(const std::set<std::string>& Offsets, const std::string& Program) {
  std::map<std::string, std::string> Names;
  if (Offsets.empty()) return Names;
  std::string Args;
  for (const std::string& O : Offsets) Args += " " + O;
  if (FILE* F = popen(("addr2line -f -C -e '" + Program + "'" + Args + " 2>/dev/null").c_str(), "r")) {
    char Buffer[4096];
    auto Next = Offsets.begin();
    for (bool Name = true; std::fgets(Buffer, sizeof Buffer, F) && Next != Offsets.end(); Name = !Name)
      if (Name) Names[*Next] = std::string(Buffer, strcspn(Buffer, "\n"));
      else ++Next;
    pclose(F);
  }
  return Names;
}

/// The frames of a sanitizer's first stack ("#N 0x… in FUNCTION FILE:LINE").
std::vector<std::string> SanitizerFrames(const std::string& ErrorText) {
  std::vector<std::string> Names;
  std::istringstream Lines(ErrorText);
  static const std::regex Frame(R"(^\s+#(\d+) 0x[0-9a-f]+ in (.*?)( /[^ ]*)?$)");
  for (std::string Line; std::getline(Lines, Line);) {
    std::smatch M;
    if (!std::regex_search(Line, M, Frame)) {
      if (!Names.empty() && Line.find_first_not_of(" \t") == std::string::npos) break;
      continue;
    }
    Names.push_back(M[2].str());
  }
  return Names;
}

/// Whether Name is a frame of the crash's machinery rather than of the code that crashed.
bool Machinery(const std::string& Name) {
  for (const char* Part : {"__asan", "__interceptor", "__sanitizer", "__ubsan", "operator delete", "operator new",
                           "WriteFrames", "__GI_", "raise", "abort", "??", "free", "malloc", "_start", "__libc"})
    if (Name.starts_with(Part) || Name.find(Part) != std::string::npos) return true;
  return false;
}

}  // namespace

void WriteFramesOnCrash() {
#if !defined(__SANITIZE_ADDRESS__)
  struct sigaction A = {};
  A.sa_sigaction = WriteFrames;
  A.sa_flags = SA_SIGINFO | SA_RESETHAND;
  for (int S : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) sigaction(S, &A, nullptr);
#endif
}

std::vector<std::string> FaultSignatures(const std::vector<std::pair<std::string, std::string>>& Ends,
                                         const std::string& Program) {
  static const std::regex Report(R"((ERROR: AddressSanitizer: [A-Za-z-]+|runtime error: [^\n]{0,60}))");
  std::vector<std::string> Kinds;
  std::vector<std::vector<std::string>> Frames, Offsets;
  std::set<std::string> All;
  for (const auto& [How, ErrorText] : Ends) {
    std::smatch M;
    if (std::regex_search(ErrorText, M, Report)) {
      Kinds.push_back(M[1].str());
      Frames.push_back(SanitizerFrames(ErrorText.substr(size_t(M.position(0)))));
      Offsets.emplace_back();
    } else {
      Kinds.push_back(How);
      Frames.emplace_back();
      Offsets.push_back(NativeOffsets(ErrorText, Program));
      All.insert(Offsets.back().begin(), Offsets.back().end());
    }
  }
  const std::map<std::string, std::string> Names = FunctionsAt(All, Program);
  std::vector<std::string> Signatures;
  for (size_t I = 0; I < Ends.size(); ++I) {
    for (const std::string& O : Offsets[I])
      if (auto N = Names.find(O); N != Names.end()) Frames[I].push_back(N->second);
    std::string S = Kinds[I];
    int Kept = 0;
    for (const std::string& F : Frames[I]) {
      if (Machinery(F)) continue;
      // The function's name without its parameters.
      S += " | " + F.substr(0, F.find('('));
      if (++Kept == 2) break;
    }
    Signatures.push_back(S);
  }
  return Signatures;
}

// --- Reduction -------------------------------------------------------------------------------------

TFuzzProgram Reduce(TFuzzProgram Program,
                    const std::function<std::vector<bool>(const std::vector<std::string>&)>& Fails,
                    double Seconds, size_t Batch) {
  const auto Start = std::chrono::steady_clock::now();
  auto Spent = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count() > Seconds; };
  // Runs of Run statements left out, from the first to the last, Batch candidates at a time; a
  // run that can go is gone and the next is tried at the same place. A pass that leaves nothing
  // out halves the runs.
  for (size_t Run = std::max<size_t>(Program.Size() / 4, 1); !Spent();) {
    bool Shrunk = false;
    for (size_t From = 0; From < Program.Size() && !Spent();) {
      std::vector<TFuzzProgram> Candidates;
      std::vector<std::string> Texts;
      for (size_t At = From; At < Program.Size() && Candidates.size() < Batch; At += Run) {
        Candidates.push_back(Program.Without(At, Run));
        Texts.push_back(Candidates.back().Text());
      }
      const std::vector<bool> Failed = Fails(Texts);
      const auto First = std::find(Failed.begin(), Failed.end(), true);
      if (First == Failed.end()) {
        From += Run * Candidates.size();
        continue;
      }
      const size_t Index = size_t(First - Failed.begin());
      Program = Candidates[Index];
      From += Run * Index;
      Shrunk = true;
    }
    if (!Shrunk && Run == 1) break;
    if (!Shrunk) Run = std::max<size_t>(Run / 2, 1);
  }
  return Program;
}

}  // namespace qw::test

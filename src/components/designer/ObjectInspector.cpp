/*
 * Shows the properties or events of the selected objects as rows of a two-column tree grid and
 * writes edited values back through property editors. SetSelection and the filter, style and
 * grouping settings lead to Rebuild, where AddRows and AddSubRows make the rows; FRows owns them
 * and each node's data points to its row. The grid's hooks choose and fill the inplace editor,
 * whose text goes through Validate to CommitRow. While FCommitting is above zero, Rebuild only
 * notes that it is wanted, and EndCommit sees to it later. A design change refreshes the value
 * texts, and rebuilds only when a selected object is gone.
 */
#include "components/designer/ObjectInspector.h"

#include <algorithm>

#include "base/Collection.h"
#include "base/Component.h"
#include "base/ScopeExit.h"
#include "base/StringList.h"
#include "components/designer/DesignDocument.h"
#include "components/designer/DesignEditors.h"
#include "components/designer/DesignRegistry.h"
#include "components/designer/FormDesigner.h"
#include "components/designer/ObjectState.h"
#include "components/grid/InplaceEdit.h"
#include "ui/Dialogs.h"
#include "ui/Graphics.h"
#include "ui/StdCtrls.h"

namespace qw {

QW_CLASS_IMPL(TDCObjectInspector, "ObjectInspector")

namespace {

constexpr Integer cNameColumn = 0, cValueColumn = 1;
// Property rows reach depth 0 to 4, five levels; a row at depth 4 gets nothing below it.
constexpr Integer cMaxDepth = 4;
/// How near the divider between names and values a press drags it, and the narrowest column.
constexpr Integer cDividerGrip = 3, cMinColumn = 24;
// Sent by EndCommit to the inspector's own window. Messages from WM_USER on belong to the window
// class, so the number must not meet one the grid uses.
constexpr UINT cRebuildMessage = WM_USER + 0x180;

struct TCategoryEntry {
  const char* Name;
  const char* Category;
};

// The properties and events the class library shares, by category; others are "Miscellaneous".
constexpr TCategoryEntry cCategories[] = {
    {"Action", "Action"},       {"Caption", "Action"},         {"Checked", "Action"},
    {"Enabled", "Action"},      {"HelpContext", "Help and Hints"}, {"Hint", "Help and Hints"},
    {"ShowHint", "Help and Hints"}, {"ParentShowHint", "Help and Hints"}, {"Align", "Layout"},
    {"Anchors", "Layout"},      {"AutoSize", "Layout"},        {"Constraints", "Layout"},
    {"Height", "Layout"},       {"Left", "Layout"},            {"Top", "Layout"},
    {"Width", "Layout"},        {"ClientHeight", "Layout"},    {"ClientWidth", "Layout"},
    {"Color", "Visual"},        {"Ctl3D", "Visual"},           {"Cursor", "Visual"},
    {"Font", "Visual"},         {"ParentColor", "Visual"},     {"ParentFont", "Visual"},
    {"Visible", "Visual"},      {"BorderStyle", "Visual"},     {"Glyph", "Visual"},
    {"Picture", "Visual"},      {"Icon", "Visual"},            {"Gradient", "Visual"},
    {"TabOrder", "Input"},      {"TabStop", "Input"},          {"PopupMenu", "Linkage"},
    {"DragCursor", "Drag, Drop and Docking"}, {"DragKind", "Drag, Drop and Docking"},
    {"DragMode", "Drag, Drop and Docking"},   {"Name", "Miscellaneous"},
};

}  // namespace

// Events go by the beginning of their name: OnMouseDown gives "Input", OnDragOver "Drag, Drop and
// Docking", and OnClick, which matches no test, "Action". Other properties need an exact,
// case-sensitive match in cCategories.
AnsiString PropertyCategory(const TPropInfo* Prop) {
  const std::string_view N = Prop->Name;
  if (Prop->PropType->Kind == tkMethod) {
    if (N.starts_with("OnKey") || N.starts_with("OnMouse") || N.starts_with("OnEnter") || N.starts_with("OnExit"))
      return "Input";
    if (N.starts_with("OnDrag") || N.starts_with("OnDrop") || N.starts_with("OnStartDrag") ||
        N.starts_with("OnEndDrag"))
      return "Drag, Drop and Docking";
    if (N == "OnResize" || N == "OnConstrainedResize" || N == "OnCanResize") return "Layout";
    return "Action";
  }
  for (const TCategoryEntry& E : cCategories)
    if (N == E.Name) return E.Category;
  return "Miscellaneous";
}

// One row: a property (with its editor), a member of a set property, or a category.
struct TDCObjectInspector::TRow {
  // Tells the kinds of row apart: a property has Editor, a set member only SetRow, a category
  // neither. Code that takes a row of unknown kind has to check both.
  std::unique_ptr<TDCDsgnPropertyEditor> Editor;
  // Dotted path from the selected object, such as Font.Color; empty for a category. Rows are found
  // again by it after a rebuild, when row and node pointers are no longer valid.
  AnsiString Path;
  /// A set member's row: the set's row and the member's ordinal.
  TRow* SetRow = nullptr;
  // Also the number of the member's bit in the set's value, counted from 0.
  Integer Member = -1;
  /// No text is typed into it; Greyed: the property cannot be written at all.
  bool ReadOnly = false, Greyed = false;
  // Stays null for a category, although the category's node does point to its row.
  TdxTreeListNode* Node = nullptr;
};

TDCObjectInspector::TDCObjectInspector(TComponent* AOwner)
    : TdxTreeList(AOwner), FDescriptions(std::make_unique<TStringList>()) {
  FOIOptions = {oiHorzLine, oiVertLine, oiSunkenEditor, oiVertLine3D, oiUseAliases, oiSmartPopup};
  // The columns must be created in this order, because cNameColumn and cValueColumn are their
  // indexes.
  TdxTreeListColumn* Names = CreateColumn();
  Names->SetCaption("Property");
  Names->SetWidth(101);
  Names->SetReadOnly(true);
  TdxTreeListColumn* Values = CreateColumn();
  Values->SetCaption("Value");
  Values->SetWidth(148);
  SetShowHeader(false);
  SetShowGrid(true);
  SetShowLines(false);
  SetIndent(12);
  // A click on a value opens its editor at once: its text, list or "..." button.
  SetOptions({aoColumnSizing, aoEditing, aoImmediateEditor, aoTabThrough, aoAutoSearch, aoEnterShowEditor});
  // The inspector takes these four grid events for itself; assigning one of them elsewhere
  // replaces that part of the editing.
  OnGetEditKind = [this](TObject* S, TdxTreeListNode* N, TdxTreeListColumn* C, TdxEditKind& K) { EditKind(S, N, C, K); };
  OnInitEdit = [this](TObject* S, TdxTreeListNode* N, TdxTreeListColumn* C, TdxInplaceEdit* E) { InitEdit(S, N, C, E); };
  OnEditValidate = [this](TObject* S, TdxTreeListNode* N, TdxTreeListColumn* C, WideString& T, bool& A) {
    Validate(S, N, C, T, A);
  };
  OnEditButtonClick = [this](TObject* S, TdxTreeListNode* N) { ButtonClick(S, N); };
}

TDCObjectInspector::~TDCObjectInspector() {
  if (FDesigner) FDesigner->RemoveChangeListener(this);
  // Cleared first, so that a focus change while the nodes go does not reach the host. The nodes
  // have to go here because their data points into FRows, which is destroyed after this body.
  OnFocusedPropertyChanged = nullptr;
  ClearNodes();
}

// Moves the change listener to the new designer. The selection and its rows stay as they are;
// showing other objects takes a SetSelection.
void TDCObjectInspector::SetDesigner(TDCFormDesigner* Value) {
  if (FDesigner == Value) return;
  if (FDesigner) FDesigner->RemoveChangeListener(this);
  FDesigner = Value;
  if (FDesigner) FDesigner->AddChangeListener(this, [this] { DesignChanged(); });
}

void TDCObjectInspector::SetSelection(std::vector<TPersistent*> Objects) {
  // A pending edit belongs to the old selection: commit it first.
  if (Editing()) PostEditor();
  // An editor still open after PostEditor is dropped, since its row is about to go.
  if (Editing()) CancelEditor();
  FSelection = std::move(Objects);
  FIsComponent.clear();
  FHolders.clear();
  for (TPersistent* P : FSelection) {
    // Recorded now, because a dynamic_cast on an object freed later would read it. FIsComponent
    // and FHolders keep one entry for each object of FSelection, at the same index.
    FIsComponent.push_back(dynamic_cast<TComponent*>(P) != nullptr);
    TItemHolder& H = FHolders.emplace_back();
    // For a collection item found under a component of the document, the holder keeps that
    // component, the property path and the collection. Otherwise Component is null, and
    // SelectionAlive passes over an object that is no component either.
    auto* Item = dynamic_cast<TCollectionItem*>(P);
    if (Item && FDesigner && FDesigner->Document() &&
        FindObjectProperty(*FDesigner->Document(), Item->Collection(), H.Component, H.PropPath))
      H.Collection = Item->Collection();
    else H.Component = nullptr;
  }
  Rebuild();
}

void TDCObjectInspector::SetTypeFilter(TTypeKinds Value) {
  if (FFilter == Value) return;
  FFilter = Value;
  Rebuild();
}

void TDCObjectInspector::SetInspectorOptions(TOIOptions Value) {
  // Compared before FOIOptions is overwritten. Only grouping changes which rows exist, so the
  // other options need no rebuild.
  const bool Regroup = Value.Contains(oiUseGroups) != FOIOptions.Contains(oiUseGroups);
  FOIOptions = Value;
  SetShowGrid(FOIOptions.Contains(oiHorzLine) || FOIOptions.Contains(oiVertLine));
  if (Regroup) Rebuild();
}

void TDCObjectInspector::SetStyle(TOIStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  // AddRows writes the style into the category nodes, so a new style needs new rows.
  Rebuild();
}

TDCObjectInspector::TRow* TDCObjectInspector::RowOf(TdxTreeListNode* Node) const {
  return Node ? static_cast<TRow*>(Node->Data()) : nullptr;
}

// Answers false at the first object found to be gone. Without a designer or a root there is
// nothing to compare with, and the answer is true.
bool TDCObjectInspector::SelectionAlive() const {
  if (!FDesigner || !FDesigner->Root()) return true;
  // Pointers are only compared: a deleted component is gone already. A collection item is alive
  // while its collection, still held where it was, holds it; other objects that are no
  // components are the business of whoever chose them.
  TComponent* Root = FDesigner->Root();
  const auto Alive = [Root](TPersistent* C) {
    if (C == Root) return true;
    for (Integer J = 0; J < Root->ComponentCount(); ++J)
      if (C == Root->Components(J)) return true;
    return false;
  };
  for (size_t I = 0; I < FSelection.size(); ++I) {
    if (FIsComponent[I]) {
      if (!Alive(FSelection[I])) return false;
      continue;
    }
    const TItemHolder& H = FHolders[I];
    if (!H.Component) continue;
    // The component must be known to live before FindProp reads it below.
    if (!Alive(H.Component)) return false;
    TPersistent* Owner = nullptr;
    const TPropInfo* Prop = FDesigner->Document()->FindProp(H.Component, H.PropPath, Owner);
    auto* Collection = Prop ? dynamic_cast<TCollection*>(GetObjectProp(Owner, Prop)) : nullptr;
    // The path may lead to another collection by now; only the one recorded in SetSelection
    // counts.
    if (!Collection || Collection != H.Collection) return false;
    bool Found = false;
    for (Integer J = 0; J < Collection->Count() && !Found; ++J) Found = FSelection[I] == Collection->Items(J);
    if (!Found) return false;
  }
  return true;
}

void TDCObjectInspector::Rebuild() {
  // A commit may change the selection (a new handler shows the code): the rows it works on stay
  // until it has finished.
  if (FCommitting > 0) {
    FRebuildPending = true;
    return;
  }
  FRebuildPending = false;
  // Mutes DesignChanged and the event of FocusedNodeChanged while rows are replaced; the host is
  // told once, at the end.
  auto Guard = ScopedValue(FRebuilding, true);
  // Kept as a path, since the focused node itself does not survive ClearNodes.
  const AnsiString Focused = FocusedPath();
  // The same objects shown again (after a commit, an undo) keep the rows where they were.
  const bool Same = FBuiltFor == FSelection && FBuiltFilter == FFilter;
  const Integer Top = TopIndex();
  FBuiltFor = FSelection;
  FBuiltFilter = FFilter;
  if (Editing()) CancelEditor();
  BeginUpdate();
  // Nodes go before rows, because their data points to the rows.
  ClearNodes();
  FRows.clear();
  std::vector<TPersistent*> Objects = FSelection;
  if (!Objects.empty()) {
    const bool Events = FFilter == tkMethods;
    std::vector<std::unique_ptr<TDCDsgnPropertyEditor>> Editors = GetComponentProperties(FDesigner, Objects, Events);
    std::erase_if(Editors, [&](const auto& E) {
      if (!(FFilter & TypeKind(E->Prop()->PropType->Kind))) return true;
      // Several components never share one name.
      return Objects.size() > 1 && SameText(E->GetName(), "Name");
    });
    AddRows(nullptr, std::move(Editors), {}, "", 0);
  }
  EndUpdate();
  if (Same) SetTopIndex(Top);
  // The earlier property gets the focus again if the new rows have it. Otherwise it goes to the
  // first row, or to the first property below when that row is a group.
  if (TdxTreeListNode* N = Focused.empty() ? nullptr : FindRow(Focused)) SetFocusedNode(N);
  else if (Count() > 0) SetFocusedNode(Items(0)->IsGroup() && Items(0)->HasChildren() ? Items(0)->Items(0) : Items(0));
  SetFocusedColumn(cValueColumn);
  // Repeated because SetFocusedNode can scroll the grid to show its node.
  if (Same) SetTopIndex(Top);
  OnFocusedPropertyChanged(this);
}

// Makes a node and a row for each editor and moves the editor into the row. Owners and Prefix are
// empty at the top level. For nested objects Prefix ends in a dot, so "Font." and "Color" make the
// path "Font.Color". Depth is the level of these rows and ends the recursion with AddSubRows at
// cMaxDepth.
void TDCObjectInspector::AddRows(TdxTreeListNode* Parent, std::vector<std::unique_ptr<TDCDsgnPropertyEditor>> Editors,
                                 const std::vector<TComponent*>& Owners, const AnsiString& Prefix, Integer Depth) {
  const bool Grouped = !Parent && FOIOptions.Contains(oiUseGroups);
  std::vector<std::pair<AnsiString, TdxTreeListNode*>> Groups;
  if (Grouped) {
    // Categories in alphabetical order, properties by name within each.
    std::vector<AnsiString> Names;
    for (const auto& E : Editors) Names.push_back(PropertyCategory(E->Prop()));
    std::sort(Names.begin(), Names.end());
    // Names has one entry per editor, and std::unique drops only neighbouring duplicates, so it
    // depends on the sort above.
    Names.erase(std::unique(Names.begin(), Names.end()), Names.end());
    for (const AnsiString& Name : Names) {
      TdxTreeListNode* G = Add();
      G->SetTexts({Name, ""});
      G->SetGroup(FStyle == isDelphi);
      auto Row = std::make_unique<TRow>();
      Row->ReadOnly = true;
      G->SetData(Row.get());
      FRows.push_back(std::move(Row));
      G->SetExpanded(true);
      Groups.push_back({Name, G});
    }
  }
  for (auto& Editor : Editors) {
    if (!Owners.empty()) Editor->SetOwnerPath(Owners, Prefix);
    TdxTreeListNode* Under = Parent;
    if (Grouped) {
      const AnsiString Category = PropertyCategory(Editor->Prop());
      for (auto& G : Groups)
        if (G.first == Category) Under = G.second;
    }
    TdxTreeListNode* Node = Add(Under);
    auto Row = std::make_unique<TRow>();
    Row->Path = Prefix + Editor->GetName();
    const Integer Attributes = Editor->GetAttributes();
    // Without a setter nothing can be written, whatever the editor allows. ReadOnly is looser
    // about paReadOnly: a property with a setter still counts as writable if its editor has a
    // dialog or it is a set.
    Row->Greyed = !Editor->Prop()->SetProc;
    // Sets are also typed as a whole ("[akLeft,akTop]").
    Row->ReadOnly = Row->Greyed || ((Attributes & paReadOnly) && !(Attributes & paDialog) &&
                                    Editor->Prop()->PropType->Kind != tkSet);
    Row->Editor = std::move(Editor);
    // Stays valid after the move into FRows, which moves the owning pointer and not the row.
    TRow* R = Row.get();
    R->Node = Node;
    Node->SetData(R);
    FRows.push_back(std::move(Row));
    Node->SetTexts({R->Editor->GetName(), RowText(R)});
    if ((Attributes & paSubProperties) && Depth < cMaxDepth) AddSubRows(Node, R, Depth);
  }
}

// Gives a set one row per member and a class property the rows of its nested object. Where that is
// not possible it returns, and the property simply has no rows below it.
void TDCObjectInspector::AddSubRows(TdxTreeListNode* Node, TRow* Row, Integer Depth) {
  TDCDsgnPropertyEditor* E = Row->Editor.get();
  const TTypeInfo* Type = E->Prop()->PropType;
  if (Type->Kind == tkSet) {
    const TTypeInfo* Members = static_cast<const TSetTypeInfo*>(Type)->CompType;
    const TEnumTypeInfo* Enum = EnumData(Members);
    if (!Enum) return;
    for (size_t I = 0; I < Enum->Names.size(); ++I) {
      auto Member = std::make_unique<TRow>();
      Member->Path = Row->Path + "." + AnsiString(Enum->Names[I]);
      Member->SetRow = Row;
      Member->Member = Integer(I);
      Member->ReadOnly = Member->Greyed = Row->Greyed;
      TdxTreeListNode* Child = Add(Node);
      Member->Node = Child;
      Child->SetData(Member.get());
      TRow* M = Member.get();
      FRows.push_back(std::move(Member));
      Child->SetTexts({AnsiString(Enum->Names[I]), RowText(M)});
    }
    return;
  }
  if (Type->Kind != tkClass) return;
  // The nested objects of every component, edited by path on the designed components.
  std::vector<TPersistent*> Nested;
  for (TPersistent* P : E->Components()) {
    auto* O = dynamic_cast<TPersistent*>(GetObjectProp(P, E->Prop()));
    // A nested row edits all the selected objects at once, so one missing object means no rows
    // below. A component as the value is not opened either.
    if (!O || dynamic_cast<TComponent*>(O)) return;
    Nested.push_back(O);
  }
  // A property that is itself nested passes its owners on; at the first level the selected
  // components are the owners. A selected object that is no component therefore gets no nested
  // rows.
  std::vector<TComponent*> Owners = E->Owners();
  if (Owners.empty())
    for (TPersistent* P : E->Components()) {
      auto* C = dynamic_cast<TComponent*>(P);
      if (!C) return;
      Owners.push_back(C);
    }
  AddRows(Node, GetComponentProperties(FDesigner, Nested, false), Owners, Row->Path + ".", Depth + 1);
}

// Makes the text of the value cell. Differing values in a multiple selection give an empty text,
// except in a property row with paSubProperties. An exception becomes the text in parentheses, so
// one unreadable property does not stop the other rows.
AnsiString TDCObjectInspector::RowText(TRow* Row) const {
  try {
    if (Row->SetRow) {
      TDCDsgnPropertyEditor* E = Row->SetRow->Editor.get();
      if (!E->AllEqual()) return {};
      // With members 0 and 2 in the set, Bits is 5: member 1 gives (5 >> 1) & 1 = 0, "False", and
      // member 2 gives 1, "True".
      const Int64 Bits = StringToSet(E->Prop()->PropType, E->GetValue());
      return (Bits >> Row->Member) & 1 ? "True" : "False";
    }
    if (!Row->Editor) return {};
    if (Row->Editor->Components().size() > 1 && !(Row->Editor->GetAttributes() & paSubProperties) &&
        !Row->Editor->AllEqual())
      return {};
    return Row->Editor->GetValue();
  } catch (const Exception& E) {
    return "(" + E.Message + ")";
  }
}

void TDCObjectInspector::RefreshValues() {
  // Checked before a row is read, because the editors work on the selected objects. When one is
  // gone the whole selection is dropped, not just that object.
  if (!SelectionAlive()) {
    FSelection.clear();
    FIsComponent.clear();
    FHolders.clear();
    Rebuild();
    return;
  }
  for (auto& Row : FRows) {
    if (!Row->Editor && !Row->SetRow) continue;
    TdxTreeListNode* Node = Row->Node;
    const AnsiString Text = RowText(Row.get());
    if (Node->Strings(cValueColumn) != Text) Node->SetStrings(cValueColumn, Text);
  }
}

void TDCObjectInspector::DesignChanged() {
  if (!FRebuilding) RefreshValues();
}

// Ignores case and answers the first match. A category has an empty path, so it cannot be found
// this way.
TdxTreeListNode* TDCObjectInspector::FindRow(const AnsiString& Path) const {
  for (const auto& R : FRows)
    if (!R->Path.empty() && SameText(R->Path, Path)) return R->Node;
  return nullptr;
}

AnsiString TDCObjectInspector::ValueOf(const AnsiString& Path) const {
  TdxTreeListNode* Node = FindRow(Path);
  return Node ? Node->Strings(cValueColumn) : AnsiString();
}

AnsiString TDCObjectInspector::FocusedPath() const {
  TRow* R = RowOf(FocusedNode());
  return R ? R->Path : AnsiString();
}

// Tries the full path, then the last name alone: "Font.Color" falls back to "Color". Of a path
// with three names, the last two are not tried together.
AnsiString TDCObjectInspector::DescriptionOf(const AnsiString& Path) const {
  if (Path.empty()) return {};
  AnsiString Text = FDescriptions->Values(Path);
  if (Text.empty()) {
    const size_t Dot = Path.rfind('.');
    if (Dot != AnsiString::npos) Text = FDescriptions->Values(Path.substr(Dot + 1));
  }
  return Text;
}

// The message goes to OnError if the host has set it, otherwise to a message box; FLastError keeps
// it in both cases.
void TDCObjectInspector::Fail(const AnsiString& Message) {
  FLastError = Message;
  if (OnError) OnError(Message);
  else ShowMessage(Message);
}

// Counterpart of each ++FCommitting, run by a scope exit. Commits nest, as Validate calls
// CommitRow, and only the outermost, which takes the count from 1 to 0, may start the rebuild that
// was put off.
void TDCObjectInspector::EndCommit() {
  if (--FCommitting > 0 || !FRebuildPending) return;
  // Inside the grid's own commit the edited row must outlive it: rebuild when it is done.
  if (Editing() && HandleAllocated()) PostMessage(Handle(), cRebuildMessage, 0, 0);
  else Rebuild();
}

void TDCObjectInspector::WndProc(TMessage& Message) {
  if (Message.Msg == cRebuildMessage) {
    // A rebuild since the message was posted has cleared the flag, and then nothing is left to do.
    if (FRebuildPending) Rebuild();
    return;
  }
  TdxTreeList::WndProc(Message);
}

// Writes Text into the row's property. Refusals and exceptions from the editor end in Fail and the
// result false, so callers need no handler for them.
bool TDCObjectInspector::CommitRow(TRow* Row, const AnsiString& Text) {
  ++FCommitting;
  // Runs on the early returns too, so a refused commit does not leave the count raised and
  // rebuilds blocked.
  TScopeExit End([this] { EndCommit(); });
  FLastError.clear();
  if (!Row || (!Row->Editor && !Row->SetRow)) {
    Fail("No property to set");
    return false;
  }
  if (Row->ReadOnly) {
    Fail("Property is read-only");
    return false;
  }
  try {
    if (Row->SetRow) {
      TDCDsgnPropertyEditor* E = Row->SetRow->Editor.get();
      const AnsiString T = Trim(Text);
      bool On = false;
      if (SameText(T, "True")) On = true;
      else if (!SameText(T, "False")) throw EPropertyError("Invalid property value");
      Int64 Bits = StringToSet(E->Prop()->PropType, E->GetValue());
      // From Bits 5, switching member 1 on gives 5 | 2 = 7, and switching member 2 off gives 5 &
      // ~4 = 1. The whole set is then written through the set's own editor.
      Bits = On ? Bits | (Int64(1) << Row->Member) : Bits & ~(Int64(1) << Row->Member);
      E->SetValue(SetToString(E->Prop()->PropType, Bits, true));
    } else {
      // Unchanged text writes nothing. Where the selected objects differ and the cell is empty,
      // leaving it empty keeps their separate values.
      if (Text == RowText(Row)) return true;
      Row->Editor->SetValue(Text);
    }
  } catch (const Exception& E) {
    // The message names the property and the refused text: the row may have scrolled away.
    const AnsiString What = Row->Path + ": '" + Text + "'";
    // The text abc refused for Width gives "Invalid property value for Width: 'abc'"; any other
    // message is kept and followed by "(Width: 'abc')".
    Fail(E.Message == "Invalid property value" ? "Invalid property value for " + What : E.Message + " (" + What + ")");
    RefreshValues();
    return false;
  }
  RefreshValues();
  return true;
}

// An unknown path only sets FLastError; unlike a refusal in CommitRow, it reaches neither OnError
// nor a message box.
bool TDCObjectInspector::Commit(const AnsiString& Path, const AnsiString& Text) {
  TdxTreeListNode* Node = FindRow(Path);
  if (!Node) {
    FLastError = "Unknown property: " + Path;
    return false;
  }
  return CommitRow(RowOf(Node), Text);
}

// Runs the property editor's own Edit. The raised count keeps Row in place if Edit changes the
// selection, since the rebuild then waits for EndCommit. Set members and categories have no editor
// and give false.
bool TDCObjectInspector::EditProperty(const AnsiString& Path) {
  TRow* Row = RowOf(FindRow(Path));
  if (!Row || !Row->Editor) return false;
  ++FCommitting;
  TScopeExit End([this] { EndCommit(); });
  try {
    Row->Editor->Edit();
  } catch (const Exception& E) {
    Fail(E.Message);
    return false;
  }
  RefreshValues();
  return true;
}

// An empty result means that the row offers no list; InitEdit then sets none.
std::vector<AnsiString> TDCObjectInspector::ValuesOf(const AnsiString& Path) {
  std::vector<AnsiString> Values;
  TRow* Row = RowOf(FindRow(Path));
  if (!Row) return Values;
  if (Row->SetRow) return {"False", "True"};
  if (Row->Editor && (Row->Editor->GetAttributes() & paValueList))
    Row->Editor->GetValues([&](const AnsiString& V) { Values.push_back(V); });
  if (Row->Editor && (Row->Editor->GetAttributes() & paSortList)) std::sort(Values.begin(), Values.end());
  return Values;
}

// Compares the start of the name cell, not the path, and ignores case: "Hei" finds Height. An
// empty Prefix matches the first row that is no category.
bool TDCObjectInspector::FocusProperty(const AnsiString& Prefix) {
  const Integer N = RowCount();
  for (Integer I = 0; I < N; ++I) {
    TdxTreeListNode* Node = Rows(I);
    TRow* R = RowOf(Node);
    if (R && !R->Path.empty() && SameText(Node->Strings(cNameColumn).substr(0, Prefix.size()), Prefix)) {
      SetFocusedNode(Node);
      MakeNodeVisible(Node);
      return true;
    }
  }
  return false;
}

// ---- The grid's hooks

namespace {

/// A value list: a value chosen from its open list is taken at once, as Enter takes a typed one.
class TOIPickEdit : public TdxInplacePickEdit {
public:
  using TdxInplacePickEdit::TdxInplacePickEdit;

protected:
  void WndProc(TMessage& Message) override {
    // Read before the base class handles the message, because that may close the list.
    const bool FromList = DroppedDown() && (Message.Msg == WM_LBUTTONUP || (Message.Msg == WM_KEYDOWN && Message.WParam == VK_RETURN));
    FChosen = false;
    TdxInplacePickEdit::WndProc(Message);
    // Select also runs when the value changes with the list closed, as by the arrow keys; FromList
    // is false then and nothing is committed. The flag is cleared before Perform comes back into
    // this method.
    if (FromList && std::exchange(FChosen, false)) Perform(WM_KEYDOWN, VK_RETURN, 0);
  }
  void Select() override {
    TdxInplacePickEdit::Select();
    FChosen = true;
  }

private:
  bool FChosen = false;
};

/// A value list with the "..." button of a dialog left of its arrow.
class TOIPickDialogEdit : public TOIPickEdit {
public:
  explicit TOIPickDialogEdit(TComponent* AOwner) : TOIPickEdit(AOwner), FButton(new TButton(this)) {
    FButton->SetCaption("...");
    FButton->SetTabStop(false);
    FButton->SetParent(this);
    FButton->OnClick = [this](TObject*) { ButtonClicked(); };
  }
  // Claims Ctrl+Enter for this editor, so that it reaches KeyDown below and opens the dialog.
  bool WantsKey(Word Key, TShiftState Shift) override {
    return (Key == VK_RETURN && Shift == TShiftState{ssCtrl}) || TOIPickEdit::WantsKey(Key, Shift);
  }

protected:
  void Resize() override {
    TOIPickEdit::Resize();
    const Integer Arrow = GetSystemMetrics(SM_CXVSCROLL);
    // At a client width of 100 with an arrow of 17, the button is 18 wide and starts at 65. At a
    // width of 25 it shrinks to 8 and starts at 0.
    const Integer W = std::min(18, std::max(0, ClientWidth() - Arrow));
    FButton->SetBounds(ClientWidth() - Arrow - W, 0, W, ClientHeight());
  }
  void KeyDown(Word& Key, TShiftState Shift) override {
    if (Key == VK_RETURN && Shift == TShiftState{ssCtrl}) {
      Key = 0;
      ButtonClicked();
      return;
    }
    TOIPickEdit::KeyDown(Key, Shift);
  }

private:
  TButton* FButton;
};

}  // namespace

TdxInplaceEdit* TDCObjectInspector::CreateEditor(TdxEditKind Kind) {
  // The choice rests on the focused row, so the focus must already be on the row to be edited.
  TRow* R = RowOf(FocusedNode());
  if (Kind == ekPick && R && R->Editor && (R->Editor->GetAttributes() & paDialog)) return new TOIPickDialogEdit(this);
  if (Kind == ekPick || Kind == ekDropDown) return new TOIPickEdit(this);
  return TdxTreeList::CreateEditor(Kind);
}

void TDCObjectInspector::EditKind(TObject*, TdxTreeListNode* Node, TdxTreeListColumn* Column, TdxEditKind& Kind) {
  TRow* R = RowOf(Node);
  if (!R || Column->Index() != cValueColumn || (!R->Editor && !R->SetRow)) {
    Kind = ekNone;
    return;
  }
  if (R->SetRow) {
    Kind = R->ReadOnly ? ekNone : ekPick;
    return;
  }
  // A property with a list and a dialog becomes ekPick if writable. If greyed it gets ekButton, as
  // does a property with a dialog alone, so the dialog can be opened even where nothing can be
  // written.
  const Integer A = R->Editor->GetAttributes();
  // A list and a dialog both (colours): the list, with the dialog's button beside its arrow.
  if ((A & paDialog) && (A & paValueList) && !R->ReadOnly) Kind = ekPick;
  else if (A & paDialog) Kind = ekButton;
  else if (R->ReadOnly) Kind = ekNone;
  else if (A & paValueList) Kind = ekPick;
  else Kind = ekText;
}

void TDCObjectInspector::InitEdit(TObject*, TdxTreeListNode* Node, TdxTreeListColumn*, TdxInplaceEdit* Editor) {
  TRow* R = RowOf(Node);
  if (!R) return;
  // Ctrl+A selects the editor's whole text, as in any edit of the host.
  TWinControl* Control = Editor->Control();
  Control->OnKeyDown = [Control](TObject*, Word& Key, TShiftState Shift) {
    if (Key != 'A' || Shift != TShiftState{ssCtrl}) return;
    if (auto* Edit = dynamic_cast<TCustomEdit*>(Control)) Edit->SelectAll();
    else if (auto* Combo = dynamic_cast<TCustomComboBox*>(Control)) Combo->SelectAll();
    Key = 0;
  };
  const std::vector<AnsiString> Values = ValuesOf(R->Path);
  if (!Values.empty()) {
    TStringList List;
    for (const AnsiString& V : Values) List.Add(V);
    Editor->SetPickList(&List, false, false);
  }
  if (R->ReadOnly) Editor->SetEditReadOnly(true);
}

void TDCObjectInspector::Validate(TObject*, TdxTreeListNode* Node, TdxTreeListColumn*, WideString& Text,
                                  bool& Accept) {
  TRow* R = RowOf(Node);
  const AnsiString Old = R ? RowText(R) : AnsiString();
  // A refused value leaves the old one in the cell; the message tells why.
  ++FCommitting;
  // This outer count keeps R alive after CommitRow has returned, for the RowText call that
  // follows.
  TScopeExit End([this] { EndCommit(); });
  // Either way Text ends as the row's own value, which is why Accept can be true after a refusal.
  // Reading it back also shows the editor's spelling: "true" typed for a set member becomes
  // "True".
  if (!CommitRow(R, WideToUtf8(Text))) Text = Utf8ToWide(Old);
  else Text = Utf8ToWide(R ? RowText(R) : AnsiString());
  Accept = true;
}

void TDCObjectInspector::ButtonClick(TObject*, TdxTreeListNode* Node) {
  TRow* R = RowOf(Node);
  if (!R || !R->Editor) return;
  // Copied before the editor closes; EditProperty finds the row again by this path.
  const AnsiString Path = R->Path;
  CancelEditor();
  EditProperty(Path);
}

void TDCObjectInspector::FocusedNodeChanged(TdxTreeListNode* OldNode, TdxTreeListNode* Node) {
  TdxTreeList::FocusedNodeChanged(OldNode, Node);
  if (!FRebuilding) OnFocusedPropertyChanged(this);
}

void TDCObjectInspector::GetCellColors(TdxTreeListNode* Node, TdxTreeListColumn* Column, TFont* AFont, TColor& AColor,
                                       bool Selected) {
  // The base class sets the colours first. A selected cell keeps them, apart from the bold font of
  // a category.
  TdxTreeList::GetCellColors(Node, Column, AFont, AColor, Selected);
  TRow* R = RowOf(Node);
  if (!R) return;
  if (!R->Editor && !R->SetRow) {
    // A category.
    AFont->SetStyle(TFontStyles{fsBold});
    if (!Selected) AColor = FStyle == isDelphi ? clBtnFace : clWindow;
    return;
  }
  if (R->Greyed && !Selected) AFont->SetColor(clGrayText);
  else if (Column->Index() == cValueColumn && !Selected) AFont->SetColor(FStyle == isDelphi ? clNavy : clWindowText);
}

void TDCObjectInspector::DblClick() {
  TRow* R = RowOf(FocusedNode());
  if (R && R->Editor && R->Editor->Prop()->PropType->Kind == tkMethod) {
    // An event: its handler is created when missing and shown in the code.
    const AnsiString Path = R->Path;
    if (Editing()) CancelEditor();
    EditProperty(Path);
    return;
  }
  if (R && R->Editor && (R->Editor->GetAttributes() & paDialog) && !(R->Editor->GetAttributes() & paValueList)) {
    EditProperty(R->Path);
    return;
  }
  // A set member toggles; an enumeration steps to its next value.
  if (R && R->SetRow && !R->ReadOnly) {
    // Where the selected objects differ the text is empty, so the member becomes "True" in all of
    // them.
    Commit(R->Path, RowText(R) == "True" ? "False" : "True");
    return;
  }
  if (R && R->Editor && (R->Editor->GetAttributes() & paValueList) && !R->ReadOnly &&
      R->Editor->Prop()->PropType->Kind == tkEnumeration) {
    const std::vector<AnsiString> Values = ValuesOf(R->Path);
    auto It = std::find_if(Values.begin(), Values.end(), [&](const AnsiString& V) { return SameText(V, RowText(R)); });
    // With the values A, B and C, B steps to C and C goes back to A. A text not in the list, such
    // as the empty one of differing objects, starts at A.
    if (!Values.empty()) Commit(R->Path, It == Values.end() || It + 1 == Values.end() ? Values.front() : *(It + 1));
    return;
  }
  TdxTreeList::DblClick();
}

Integer TDCObjectInspector::DividerX() { return ColumnLeft(cValueColumn); }

void TDCObjectInspector::SetDivider(Integer X) {
  if (!HandleAllocated()) return;
  const Integer Width = ClientWidth();
  // Below 48 pixels the two columns cannot both keep cMinColumn, and std::clamp requires a lower
  // bound no greater than the upper.
  if (Width < 2 * cMinColumn) return;
  // Stored as a share so that a resize keeps the proportion: X 100 in a width of 250 gives 0.4,
  // and at a width of 300 the names get 120 and the values 180.
  FNameShare = double(std::clamp(X, cMinColumn, Width - cMinColumn)) / Width;
  ShareWidth();
}

void TDCObjectInspector::ShareWidth() {
  // The names and the values share the width, the names their share of it; the divider between
  // them is dragged in the rows (there is no header).
  if (!HandleAllocated() || ColumnCount() != 2) return;
  const Integer Width = ClientWidth();
  if (Width < 2 * cMinColumn) return;
  const Integer Names = std::clamp(Integer(Width * FNameShare + 0.5), cMinColumn, Width - cMinColumn);
  Columns(cNameColumn)->SetWidth(Names);
  // The remainder, not a second rounding, so that both columns add up to the client width.
  Columns(cValueColumn)->SetWidth(Width - Names);
}

void TDCObjectInspector::Resize() {
  TdxTreeList::Resize();
  ShareWidth();
}

void TDCObjectInspector::CreateWnd() {
  TdxTreeList::CreateWnd();
  // ShareWidth ignores a resize before the window exists, so the widths are set as soon as there
  // is a handle.
  ShareWidth();
}

void TDCObjectInspector::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbLeft && !Shift.Contains(ssDouble) && std::abs(X - DividerX()) <= cDividerGrip) {
    // The text is posted before the columns move under its editor. The press is not passed to the
    // base class, so it does not act as a click on a cell.
    if (Editing()) PostEditor();
    FDividerDrag = true;
    SetMouseCapture(true);
    return;
  }
  TdxTreeList::MouseDown(Button, Shift, X, Y);
}

void TDCObjectInspector::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (FDividerDrag) SetDivider(X);
  SetCursor(FDividerDrag || std::abs(X - DividerX()) <= cDividerGrip ? crHSplit : crDefault);
  TdxTreeList::MouseMove(Shift, X, Y);
}

void TDCObjectInspector::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // The release of any button ends the drag and gives the capture back; the last position still
  // counts.
  if (FDividerDrag) {
    FDividerDrag = false;
    SetMouseCapture(false);
    SetDivider(X);
    return;
  }
  TdxTreeList::MouseUp(Button, Shift, X, Y);
}

void TDCObjectInspector::KeyDown(Word& Key, TShiftState Shift) {
  // Ctrl+Enter on an event writes (or shows) its handler.
  if (Key == VK_RETURN && Shift == TShiftState{ssCtrl}) {
    // Applies to every row with an editor, not only to events; on a set member or a category the
    // key goes on to the grid.
    if (TRow* R = RowOf(FocusedNode()); R && R->Editor) {
      EditProperty(R->Path);
      Key = 0;
      return;
    }
  }
  // The grid has no edit of its own to undo: the Edit keys undo and redo the designer's steps.
  if (FDesigner && Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt) && (Key == 'Z' || Key == 'Y')) {
    // Ctrl+Y and Ctrl+Shift+Z redo, Ctrl+Z alone undoes. Alt is excluded above because Windows
    // reports AltGr as Ctrl+Alt.
    if (Key == 'Y' || Shift.Contains(ssShift)) FDesigner->Redo();
    else FDesigner->Undo();
    Key = 0;
    return;
  }
  TdxTreeList::KeyDown(Key, Shift);
}

}  // namespace qw

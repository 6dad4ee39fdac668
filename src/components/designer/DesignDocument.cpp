/*
 * Holds the form being designed and the stack of commands that edit it. A command is run by
 * Execute and then recorded, merged into the one before it, or collected in an open macro; undo
 * and redo move an index along the stack, and a second index marks the saved state. Commands reach
 * components through owner paths and properties through dotted paths, with references and event
 * handlers expressed as names. Handlers are placeholder closures kept in a name table shared by
 * property access and form text. Insertions, removals and renames are passed on to the code link,
 * if there is one, and to the event listeners.
 */
#include "components/designer/DesignDocument.h"

#include <algorithm>

#include "base/Filer.h"
#include "base/FormStreams.h"
#include "base/ScopeExit.h"
#include "base/Streams.h"
#include "base/Strings.h"
#include "base/TypInfo.h"
#include "components/designer/FormText.h"

namespace qw {

// --- Handler names -------------------------------------------------------------------------------

TClosure TDesignMethods::Handler(const AnsiString& Name) {
  // An empty name means no handler. Otherwise the same name, in whatever letter case, gives the
  // same closure, which is what lets NameOf find the name again; an unknown name gets a new entry.
  if (Name.empty()) return {};
  for (const TEntry& E : FEntries)
    if (SameText(E.Name, Name)) return E.Handler;
  // Data of its own makes each handler a closure of its own identity.
  FEntries.push_back({Name, TClosure::Dynamic([](TEventCall&) {}, this)});
  return FEntries.back().Handler;
}

// Finds the entry by the identity of the closure. One that did not come from this table gives an
// empty name, just like an unassigned one.
AnsiString TDesignMethods::NameOf(const TClosure& Method) const {
  if (!Method.Assigned()) return {};
  for (const TEntry& E : FEntries)
    if (E.Handler == Method) return E.Name;
  return {};
}

// Only the table changes. Properties that hold the closure then read as the new name without being
// visited.
void TDesignMethods::Rename(const AnsiString& OldName, const AnsiString& NewName) {
  for (TEntry& E : FEntries)
    if (SameText(E.Name, OldName)) E.Name = NewName;
}

// --- The document --------------------------------------------------------------------------------

QW_CLASS_IMPL(TDesignDocument, "DesignDocument")

TDesignDocument::TDesignDocument(TComponent* ARoot) : FRoot(ARoot) {}

TDesignDocument::~TDesignDocument() = default;

// Joins the names of the owners below the root: Edit1 owned by Frame1, itself owned by the root,
// gives "Frame1.Edit1". The root and null both give an empty path, so the path alone cannot tell
// them apart.
AnsiString TDesignDocument::PathOf(const TComponent* Component) const {
  if (!Component || Component == FRoot) return {};
  AnsiString Path = Component->Name();
  for (const TComponent* O = Component->Owner(); O && O != FRoot; O = O->Owner()) Path = O->Name() + "." + Path;
  return Path;
}

// The reverse of PathOf: each part is looked up among the components owned by the one found before
// it. The first part that is not found ends the search with null; an empty path is the root.
TComponent* TDesignDocument::Resolve(const AnsiString& Path) const {
  if (Path.empty()) return FRoot;
  TComponent* C = FRoot;
  size_t Start = 0;
  while (C && Start <= Path.size()) {
    size_t Dot = Path.find('.', Start);
    C = C->FindComponent(std::string_view(Path).substr(Start, Dot == AnsiString::npos ? AnsiString::npos : Dot - Start));
    if (Dot == AnsiString::npos) break;
    Start = Dot + 1;
  }
  return C;
}

// Looks at the root and what it owns directly; names inside a nested owner such as a frame do not
// count as taken.
bool TDesignDocument::NameTaken(const AnsiString& Name) const {
  return FRoot->FindComponent(Name) || SameText(FRoot->Name(), Name);
}

AnsiString TDesignDocument::UniqueName(const AnsiString& ClassName) const {
  return DefaultComponentName(ClassName, [this](const AnsiString& Name) { return NameTaken(Name); });
}

// --- The command stack ---------------------------------------------------------------------------

void TDesignDocument::Execute(std::unique_ptr<TDesignCommand> Command) {
  {
    // The command runs before it is recorded, so one that throws never reaches the stack. The
    // guard lowers the counter even then, and the block ends before Push so that OnChange is
    // called with the counter already lowered.
    ++FRunning;
    TScopeExit Done([&] { --FRunning; });
    Command->Redo(*this);
  }
  Push(std::move(Command));
}

// Expects a command whose effect is already in place; nothing is run here. While a macro is open
// the command goes to the innermost one, and neither the stack nor OnChange is touched.
void TDesignDocument::Push(std::unique_ptr<TDesignCommand> Command) {
  if (!FMacros.empty()) {
    FMacros.back()->Commands.push_back(std::move(Command));
    return;
  }
  // FIndex counts the commands in effect, so everything from there on is the redo tail, which a
  // new edit discards. With 5 commands and an index of 3, two are dropped, and a saved state at 4
  // is lost with them.
  FCommands.resize(size_t(FIndex));
  if (FCleanIndex > FIndex) FCleanIndex = -1;  // the saved state can no longer be reached
  // Repeated edits merge, unless the last one is the saved state.
  if (FIndex > 0 && FCleanIndex != FIndex && FCommands.back()->MergeWith(*Command)) {
    // The merged command is discarded and the index stays, so one undo takes back both edits.
    Changed();
    return;
  }
  FCommands.push_back(std::move(Command));
  ++FIndex;
  Changed();
}

void TDesignDocument::Undo() {
  if (!CanUndo()) return;
  ++FRunning;
  TScopeExit Done([&] { --FRunning; });
  try {
    FCommands[size_t(FIndex - 1)]->Undo(*this);
  } catch (...) {
    // A failed undo may have stopped halfway, and the other commands can no longer rely on the
    // state they expect, so the whole history goes. The clean index is then set to -1 because
    // ClearHistory may have left it at 0, which would pass the half-changed form off as saved.
    ClearHistory();
    FCleanIndex = -1;
    Changed();
    throw;
  }
  --FIndex;
  Changed();
}

void TDesignDocument::Redo() {
  if (!CanRedo()) return;
  ++FRunning;
  TScopeExit Done([&] { --FRunning; });
  try {
    // The command at FIndex is the first one not in effect; a failure is handled as in Undo.
    FCommands[size_t(FIndex)]->Redo(*this);
  } catch (...) {
    ClearHistory();
    FCleanIndex = -1;
    Changed();
    throw;
  }
  ++FIndex;
  Changed();
}

AnsiString TDesignDocument::UndoText() const { return CanUndo() ? FCommands[size_t(FIndex - 1)]->Text : AnsiString(); }
AnsiString TDesignDocument::RedoText() const { return CanRedo() ? FCommands[size_t(FIndex)]->Text : AnsiString(); }

void TDesignDocument::BeginMacro(const AnsiString& Text) { FMacros.push_back(std::make_unique<TMacroCommand>(Text)); }

void TDesignDocument::EndMacro() {
  if (FMacros.empty()) return;
  std::unique_ptr<TMacroCommand> Macro = std::move(FMacros.back());
  // Must be taken off before Push, which would otherwise add the macro to itself. A nested macro
  // lands in the one around it this way.
  FMacros.pop_back();
  // A gesture that did nothing leaves no undo step and keeps the redo tail.
  if (Macro->Commands.empty()) return;
  if (Macro->Commands.size() == 1) {
    // A gesture of one step keeps the step's own text and merging.
    std::unique_ptr<TDesignCommand> Only = std::move(Macro->Commands.front());
    if (Only->Text.empty()) Only->Text = Macro->Text;
    Push(std::move(Only));
  } else {
    Push(std::move(Macro));
  }
}

void TDesignDocument::MarkModified() {
  // For changes made outside the command stack. Undo does not reset this flag; SetClean does.
  FDirty = true;
  Changed();
}

void TDesignDocument::SetClean() {
  FDirty = false;
  FCleanIndex = FIndex;
  Changed();
}

// Leaves notifying to the caller. If the current state is the saved one it stays so at index 0:
// clean and current both at 4 give 0, while clean at 2 gives -1. The comparison must come before
// FIndex is reset.
void TDesignDocument::ClearHistory() {
  FCommands.clear();
  FCleanIndex = FCleanIndex == FIndex ? 0 : -1;
  FIndex = 0;
}

void TDesignDocument::Changed() {
  if (OnChange) OnChange(this);
}

void TMacroCommand::Redo(TDesignDocument& Document) {
  // If a step throws, those before it stay in effect; the document's Redo answers by dropping the
  // history.
  for (auto& C : Commands) C->Redo(Document);
}

void TMacroCommand::Undo(TDesignDocument& Document) {
  // Backwards, since a later step may depend on an earlier one, such as a property set on a
  // component the macro inserted.
  for (auto It = Commands.rbegin(); It != Commands.rend(); ++It) (*It)->Undo(Document);
}

// --- Typed values --------------------------------------------------------------------------------

const TPropInfo* TDesignDocument::FindProp(TComponent* Component, const AnsiString& PropPath, TPersistent*& Owner) const {
  // Owner ends up as the object that holds the last part of the path. For "Font.Size" the first
  // pass finds Font and moves Owner to the font object, and the second returns Size. The result is
  // null for an unknown name, for a part before a dot that is not an object, and for an object
  // that is not set, so callers must check it before using Owner.
  Owner = Component;
  if (!Component) return nullptr;
  size_t Start = 0;
  for (;;) {
    size_t Dot = PropPath.find('.', Start);
    std::string_view Name = std::string_view(PropPath).substr(Start, Dot == AnsiString::npos ? AnsiString::npos : Dot - Start);
    const TPropInfo* P = GetPropInfo(Owner, Name);
    if (!P || Dot == AnsiString::npos) return P;
    if (P->PropType->Kind != tkClass) return nullptr;
    Owner = dynamic_cast<TPersistent*>(GetObjectProp(Owner, P));
    if (!Owner) return nullptr;
    Start = Dot + 1;
  }
}

Variant TDesignDocument::GetValue(TComponent* Component, const AnsiString& PropPath) const {
  TPersistent* Owner = nullptr;
  const TPropInfo* P = FindProp(Component, PropPath, Owner);
  if (!P) throw EPropertyError("Unknown property: \"%s\"", {PropPath});
  switch (P->PropType->Kind) {
    case tkMethod:
      return Variant(const_cast<TDesignMethods&>(FMethods).NameOf(GetMethodProp(Owner, P)));
    case tkClass: {
      auto* C = dynamic_cast<TComponent*>(GetObjectProp(Owner, P));
      // The root is given by its name because its path is empty, which would read as no reference.
      // An object that is not a component gives an empty string as well.
      return C ? Variant(C == FRoot ? FRoot->Name() : PathOf(C)) : Variant(AnsiString());
    }
    default:
      return GetPropValue(Owner, P->Name, false);
  }
}

void TDesignDocument::SetValue(TComponent* Component, const AnsiString& PropPath, const Variant& Value) {
  TPersistent* Owner = nullptr;
  const TPropInfo* P = FindProp(Component, PropPath, Owner);
  if (!P) throw EPropertyError("Unknown property: \"%s\"", {PropPath});
  switch (P->PropType->Kind) {
    case tkMethod:
      // A name not seen before gets its placeholder here, so a handler can be assigned by name
      // alone.
      SetMethodProp(Owner, P, FMethods.Handler(VarToStr(Value)));
      break;
    case tkClass: {
      AnsiString Name = VarToStr(Value);
      // An empty name clears the reference. The root is matched by name first, as GetValue returns
      // it, and anything else is taken as a path; an unknown one throws before the property is
      // touched.
      TComponent* C = Name.empty() ? nullptr : SameText(Name, FRoot->Name()) ? FRoot : Resolve(Name);
      if (!Name.empty() && !C) throw EPropertyError("Component \"%s\" not found", {Name});
      SetObjectProp(Owner, P, C);
      break;
    }
    default:
      SetPropValue(Owner, P->Name, Value);
  }
  // The value set replaces one the form text kept for the component.
  std::erase_if(FKept, [&](const TKeptValue& K) { return K.Component == Component && SameText(K.Property, PropPath); });
  ComponentChanged(Component);
}

// --- Form text -----------------------------------------------------------------------------------

AnsiString TDesignDocument::LoadRoot(TStream& Stream, const TLoadFailure& OnFailure) {
  // Entries point at components, so those of an earlier load must go before the reader fills the
  // list again. SaveRoot hands the list to the writer.
  FKept.clear();
  return ReadRootFormText(Stream, FRoot, FMethods, OnFailure, &FKept);
}

void TDesignDocument::SaveRoot(TStream& Stream, const AnsiString& RootClassName, bool AsText) {
  WriteRootFormText(Stream, FRoot, FMethods, RootClassName, AsText, FKept);
}

AnsiString TDesignDocument::ComponentsText(const std::vector<TComponent*>& Components) const {
  return WriteComponentsText(FRoot, Components, FMethods);
}

// With UniqueNames the reader gets a test for names in use; without it the names in the text
// stand, as undo and redo need. Listeners are told only after the whole text has been read.
std::vector<TComponent*> TDesignDocument::ReadComponents(const AnsiString& Text, TComponent* Parent, bool UniqueNames) {
  TFormTextReadOptions Options;
  Options.Parent = Parent ? Parent : FRoot;
  if (UniqueNames) Options.NameTaken = [this](const AnsiString& Name) { return NameTaken(Name); };
  std::vector<TComponent*> Read = ReadComponentsText(Text, FRoot, FMethods, Options);
  for (TComponent* C : Read) ComponentInserted(C);
  return Read;
}

void TDesignDocument::ComponentInserted(TComponent* Component) {
  // Every named component of the inserted tree gets its field in the code.
  std::vector<TComponent*> All{Component};
  // The list grows while it is walked, so the tree is gathered level by level, parents before
  // children. Children are found by their parent among the components the root owns.
  for (size_t I = 0; I < All.size(); ++I)
    for (Integer J = 0; J < FRoot->ComponentCount(); ++J) {
      TComponent* C = FRoot->Components(J);
      if (C->GetParentComponent() == All[I] && std::find(All.begin(), All.end(), C) == All.end()) All.push_back(C);
    }
  for (TComponent* C : All) {
    // An unnamed component has no field in the code, but the listeners still hear of it.
    if (FCodeLink && !C->Name().empty()) FCodeLink->ComponentInserted(C, C->Name());
    if (Events.Inserted) Events.Inserted(C);
  }
}

// Calls itself for each child, so a whole subtree goes from the leaves up. The root and null are
// ignored.
void TDesignDocument::FreeComponent(TComponent* Component) {
  if (!Component || Component == FRoot) return;
  // Children of a container go first, deepest first, each leaving the code and the listeners.
  for (Integer J = FRoot->ComponentCount() - 1; J >= 0; --J) {
    // One recursive call can remove several components. If freeing the one at 4 of 5 takes two
    // children with it, 2 remain, and the indexes 3 and 2 no longer exist.
    if (J >= FRoot->ComponentCount()) continue;
    TComponent* C = FRoot->Components(J);
    if (C != Component && C->GetParentComponent() == Component) FreeComponent(C);
  }
  // Listeners and the code link are told while the component is still alive with its name; the
  // kept values are dropped because they hold its pointer.
  if (Events.Removing) Events.Removing(Component);
  if (FCodeLink && !Component->Name().empty()) FCodeLink->ComponentDeleted(Component);
  std::erase_if(FKept, [&](const TKeptValue& K) { return K.Component == Component; });
  Free(Component);
}

void TDesignDocument::RenameComponent(TComponent* Component, const AnsiString& NewName) {
  if (!Component || Component->Name() == NewName) return;
  // Checked before the code link is called, so a refused name leaves both the code and the
  // component as they were.
  ValidateRename(Component, NewName);
  if (FCodeLink) {
    // To the code, gaining a first name is an insertion and losing the name a deletion. All of
    // this comes before SetName, while the component still has its old name.
    if (Component == FRoot) FCodeLink->ComponentRenamed(Component, NewName);
    else if (Component->Name().empty()) FCodeLink->ComponentInserted(Component, NewName);
    else if (NewName.empty()) FCodeLink->ComponentDeleted(Component);
    else FCodeLink->ComponentRenamed(Component, NewName);
  }
  Component->SetName(NewName);
  ComponentChanged(Component);
}

void TDesignDocument::ValidateRename(TComponent* Component, const AnsiString& NewName) const {
  if (Component == FRoot && NewName.empty()) throw EComponentError("The root needs a name");
  // Without a code link this check is skipped. An empty name is allowed for anything but the root.
  if (FCodeLink && !NewName.empty() && !FCodeLink->IsValidIdentifier(NewName))
    throw EComponentError("\"%s\" is not a valid component name", {NewName});
  if (!NewName.empty()) {
    TComponent* Other = FRoot->FindComponent(NewName);
    // Finding the component itself is no clash, so a change of letter case alone, Button1 to
    // BUTTON1, passes. The root is likewise not compared with its own name.
    if ((Other && Other != Component) || (Component != FRoot && SameText(FRoot->Name(), NewName)))
      throw EComponentError("A component named %s already exists", {NewName});
  }
}

void TDesignDocument::ComponentChanged(TComponent* Component) {
  if (Events.Changed) Events.Changed(Component);
}

}  // namespace qw

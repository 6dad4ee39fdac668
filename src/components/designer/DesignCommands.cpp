/*
 * Carries out and reverses the edits of a form designer, each as a command that changes the
 * document in Redo and puts it back in Undo. Commands hold component paths, not pointers, because
 * undoing a delete or redoing an insert creates new objects; the paths are resolved afresh on each
 * run. What Undo needs is either handed to the constructor or recorded by Redo, so Undo relies on
 * a Redo before it. Reading, freeing, renaming and setting values go through the document, which
 * tells its code link and listeners. Sibling and tab order are saved as lists of paths and
 * replayed by shared helpers.
 */
#include "components/designer/DesignCommands.h"

#include <algorithm>

#include "base/Strings.h"
#include "base/TypInfo.h"
#include "ui/Controls.h"
#include "ui/Menus.h"

namespace qw {

namespace {

// An empty path resolves to the root, so it passes here; a path that finds nothing throws instead
// of returning null.
TComponent* Need(TDesignDocument& Document, const AnsiString& Path) {
  TComponent* C = Document.Resolve(Path);
  if (!C) throw EComponentError("The design has no component %s", {Path});
  return C;
}

// Paths that no longer resolve, and controls that are not windowed, have no tab order to save and
// are left out, so the result can be shorter than Paths.
std::vector<std::pair<AnsiString, Integer>> TabOrders(TDesignDocument& Document, const std::vector<AnsiString>& Paths) {
  std::vector<std::pair<AnsiString, Integer>> Orders;
  for (const AnsiString& S : Paths)
    if (auto* W = dynamic_cast<TWinControl*>(Document.Resolve(S))) Orders.push_back({S, W->TabOrder()});
  return Orders;
}

// Paths that do not resolve at the moment are passed over, which lets an undo call this while some
// siblings are still missing.
void SetTabOrders(TDesignDocument& Document, const std::vector<std::pair<AnsiString, Integer>>& Orders) {
  for (const auto& [Path, Order] : Orders)
    if (auto* W = dynamic_cast<TWinControl*>(Document.Resolve(Path))) W->SetTabOrder(TTabOrder(Order));
}

TControl* NeedControl(TDesignDocument& Document, const AnsiString& Path) {
  auto* C = dynamic_cast<TControl*>(Need(Document, Path));
  if (!C) throw EComponentError("%s is no control", {Path});
  return C;
}

TWinControl* NeedContainer(TDesignDocument& Document, const AnsiString& Path) {
  auto* W = dynamic_cast<TWinControl*>(Need(Document, Path));
  if (!W) throw EComponentError("%s cannot hold controls", {Path});
  return W;
}

}  // namespace

// A non-visual component keeps its place in one 32-bit number, left in the low half and top in the
// high half. The casts to SmallInt bring the sign back: a low half of 0xFFF8 gives a left of -8,
// not 65528.
TRect DesignBounds(TComponent* C) {
  if (auto* Control = dynamic_cast<TControl*>(C)) return Control->BoundsRect();
  const Cardinal Info = Cardinal(C->DesignInfo());
  const Integer Left = SmallInt(Info & 0xFFFF), Top = SmallInt(Info >> 16);
  return {Left, Top, Left, Top};
}

// Lists only children owned by the root or by nobody; those owned by another component, such as
// the inner parts of a composite control, are left out. A parent that is null or not a windowed
// control gives an empty list, which SetSiblingOrder treats as nothing to do.
std::vector<AnsiString> SiblingOrder(TDesignDocument& Document, TComponent* Parent) {
  std::vector<AnsiString> Order;
  if (auto* W = dynamic_cast<TWinControl*>(Parent))
    for (Integer I = 0; I < W->ControlCount(); ++I)
      if (W->Controls(I)->Owner() == Document.Root() || W->Controls(I)->Owner() == nullptr)
        Order.push_back(Document.PathOf(W->Controls(I)));
  return Order;
}

void SetSiblingOrder(TDesignDocument& Document, const std::vector<AnsiString>& Order) {
  // Bringing each to the front in turn leaves them in the order given, back to front.
  for (const AnsiString& Path : Order)
    if (auto* C = dynamic_cast<TControl*>(Document.Resolve(Path))) C->BringToFront();
}

// --- Insert --------------------------------------------------------------------------------------

TInsertCommand::TInsertCommand(AnsiString AText, AnsiString AParentPath, AnsiString Caption)
    : TDesignCommand(std::move(Caption)), FFormText(std::move(AText)), FParentPath(std::move(AParentPath)) {}

// Names are taken from the text as they stand (the false argument), so a redo brings the
// components back under the paths that later commands on the stack refer to. An empty parent path
// means the root.
void TInsertCommand::Redo(TDesignDocument& Document) {
  FInserted.clear();
  for (TComponent* C : Document.ReadComponents(FFormText, Need(Document, FParentPath), false))
    FInserted.push_back(Document.PathOf(C));
}

void TInsertCommand::Undo(TDesignDocument& Document) {
  // Freed in the reverse of the order in which they were read. Need throws if one of them is gone,
  // and the document then drops its history.
  for (auto It = FInserted.rbegin(); It != FInserted.rend(); ++It) Document.FreeComponent(Need(Document, *It));
}

// --- Delete --------------------------------------------------------------------------------------

TDeleteCommand::TDeleteCommand(std::vector<AnsiString> APaths, AnsiString Caption)
    : TDesignCommand(std::move(Caption)), FPaths(std::move(APaths)) {}

// Works in three passes whose order matters: first it records each item while the form is still
// whole, then the references from outside, and only then frees anything. Recording and freeing in
// one pass would give later items sibling lists and indexes that already lack the earlier ones.
void TDeleteCommand::Redo(TDesignDocument& Document) {
  FItems.clear();
  for (const AnsiString& Path : FPaths) {
    TComponent* C = Need(Document, Path);
    TItem Item;
    Item.Path = Path;
    TComponent* Parent = C->GetParentComponent();
    // The path is empty both for the root and for a component without a parent; Undo resolves it
    // to the root in either case.
    Item.ParentPath = Document.PathOf(Parent);
    Item.FormText = Document.ComponentsText({C});
    Item.ComponentIndex = C->ComponentIndex();
    if (auto* M = dynamic_cast<TMenuItem*>(C)) Item.MenuIndex = M->MenuIndex();
    Item.Siblings = SiblingOrder(Document, Parent);
    Item.TabOrders = TabOrders(Document, Item.Siblings);
    FItems.push_back(std::move(Item));
  }
  // The references the rest of the form holds to what goes: the form text of the deleted
  // components has only their own.
  FReferences.clear();
  // Pointers are gathered for quick comparison and are valid only until the last loop starts
  // freeing.
  std::vector<TComponent*> Deleted;
  for (const TItem& Item : FItems)
    if (TComponent* C = Document.Resolve(Item.Path)) Deleted.push_back(C);
  // Walks up the parents, so a child of a deleted container counts as deleted too. The root itself
  // never counts.
  auto IsDeleted = [&](TComponent* C) {
    for (; C && C != Document.Root(); C = C->GetParentComponent())
      if (std::find(Deleted.begin(), Deleted.end(), C) != Deleted.end()) return true;
    return false;
  };
  std::vector<TComponent*> Holders{Document.Root()};
  for (Integer I = 0; I < Document.Root()->ComponentCount(); ++I) Holders.push_back(Document.Root()->Components(I));
  for (TComponent* Holder : Holders) {
    // A holder that is going away carries its references in its own form text, so only the
    // survivors are examined.
    if (IsDeleted(Holder)) continue;
    for (const TPropInfo* P : GetPropList(Holder->ClassType(), TypeKind(tkClass))) {
      // A property without a setter could not be set again by Undo.
      if (!P->SetProc) continue;
      // The cast drops object properties that are not components, such as a font, along with empty
      // references.
      auto* Target = dynamic_cast<TComponent*>(GetObjectProp(Holder, P));
      if (Target && IsDeleted(Target))
        FReferences.push_back({Document.PathOf(Holder), AnsiString(P->Name), Document.PathOf(Target)});
    }
  }
  // Each path is resolved again because freeing a container also frees its children, so a later
  // item may already be gone.
  for (const TItem& Item : FItems)
    if (TComponent* C = Document.Resolve(Item.Path)) Document.FreeComponent(C);
}

// Goes through the items backwards and sets the outside references last, once every deleted
// component has been read back and can be found as a target.
void TDeleteCommand::Undo(TDesignDocument& Document) {
  for (auto It = FItems.rbegin(); It != FItems.rend(); ++It) {
    std::vector<TComponent*> Read = Document.ReadComponents(It->FormText, Need(Document, It->ParentPath), false);
    for (TComponent* C : Read) {
      // Other deleted components may still be missing, so the saved index can lie past the end.
      // With a saved index of 5 and only 4 components after the read, the component goes to 3.
      C->SetComponentIndex(std::min(It->ComponentIndex, Document.Root()->ComponentCount() - 1));
      if (auto* M = dynamic_cast<TMenuItem*>(C); M && It->MenuIndex >= 0) M->SetMenuIndex(It->MenuIndex);
    }
    // The list was taken before the deletion and includes the component itself, so it returns to
    // its own place. Siblings not yet read back are skipped here.
    SetSiblingOrder(Document, It->Siblings);
    SetTabOrders(Document, It->TabOrders);
  }
  for (const TReference& R : FReferences) {
    TComponent* Holder = Document.Resolve(R.HolderPath);
    TComponent* Target = Document.Resolve(R.TargetPath);
    // A reference whose holder, property or target cannot be found is passed over without an
    // error.
    const TPropInfo* P = Holder ? GetPropInfo(Holder, R.PropName) : nullptr;
    if (P && Target) SetObjectProp(Holder, P, Target);
  }
}

// --- Properties ----------------------------------------------------------------------------------

TPropertyCommand::TPropertyCommand(std::vector<AnsiString> APaths, AnsiString APropPath, Variant AValue)
    : TDesignCommand("Set " + APropPath), FPaths(std::move(APaths)), FPropPath(std::move(APropPath)),
      FValue(std::move(AValue)) {}

void TPropertyCommand::Redo(TDesignDocument& Document) {
  // Old values are read on the first run only. Later redos, and edits merged into this command,
  // must keep the values from before the first edit, or Undo would stop at an intermediate state.
  if (FOld.empty())
    for (const AnsiString& Path : FPaths) {
      TComponent* C = Need(Document, Path);
      FOld.push_back(Document.GetValue(C, FPropPath));
      auto& Flags = FOldFlags.emplace_back();
      // These flags can change as a side effect of setting another property. A flag that is itself
      // the property being set is left out, since FOld already holds it; flags the class lacks are
      // skipped.
      for (const char* Flag : {"ParentFont", "ParentColor", "ParentShowHint", "ParentBiDiMode"})
        if (!SameText(FPropPath, Flag) && GetPropInfo(C, Flag)) Flags.push_back({Flag, Document.GetValue(C, Flag)});
    }
  for (size_t I = 0; I < FPaths.size(); ++I) {
    try {
      Document.SetValue(Need(Document, FPaths[I]), FPropPath, FValue);
    } catch (...) {
      // Those already set go back, so a refused value changes nothing.
      for (size_t J = 0; J < I; ++J) Document.SetValue(Need(Document, FPaths[J]), FPropPath, FOld[J]);
      // Rethrown so that Execute does not record the command.
      throw;
    }
  }
}

// The value goes back before the flags, because writing a font or colour can clear the very flag
// being restored. A flag is written only if it differs from its old value.
void TPropertyCommand::Undo(TDesignDocument& Document) {
  for (size_t I = FPaths.size(); I-- > 0;) {
    TComponent* C = Need(Document, FPaths[I]);
    Document.SetValue(C, FPropPath, FOld[I]);
    for (const auto& [Flag, Value] : FOldFlags[I])
      if (Document.GetValue(C, Flag) != Value) Document.SetValue(C, Flag, Value);
  }
}

// Next has already been applied, so taking over its value is enough, and FOld stays as it is: a
// width set from 10 to 20 and then to 30 becomes one step from 10 to 30. The path lists must match
// in order as well as content.
bool TPropertyCommand::MergeWith(const TDesignCommand& Next) {
  auto* N = dynamic_cast<const TPropertyCommand*>(&Next);
  if (!N || !SameText(N->FPropPath, FPropPath) || N->FPaths != FPaths) return false;
  FValue = N->FValue;
  return true;
}

// --- Bounds --------------------------------------------------------------------------------------

TBoundsCommand::TBoundsCommand(std::vector<AnsiString> APaths, std::vector<TRect> AOld, std::vector<TRect> ANew,
                               AnsiString Caption)
    : TDesignCommand(std::move(Caption)), FPaths(std::move(APaths)), FOld(std::move(AOld)), FNew(std::move(ANew)) {}

// The counterpart of DesignBounds. For a non-visual component only left and top are kept, each cut
// to 16 bits: left 16 and top 32 pack into 0x00200010. Places must therefore lie between -32768
// and 32767; right and bottom are ignored.
void TBoundsCommand::Apply(TDesignDocument& Document, const AnsiString& Path, const TRect& R) {
  TComponent* C = Need(Document, Path);
  if (auto* Control = dynamic_cast<TControl*>(C)) Control->SetBoundsRect(R);
  else C->SetDesignInfo(Integer((Cardinal(Word(R.Top)) << 16) | Word(R.Left)));
  Document.ComponentChanged(C);
}

void TBoundsCommand::Redo(TDesignDocument& Document) {
  // The paths and both lists of bounds run in parallel, so the caller must pass them with equal
  // lengths.
  for (size_t I = 0; I < FPaths.size(); ++I) Apply(Document, FPaths[I], FNew[I]);
}

void TBoundsCommand::Undo(TDesignDocument& Document) {
  for (size_t I = 0; I < FPaths.size(); ++I) Apply(Document, FPaths[I], FOld[I]);
}

// --- Another container ---------------------------------------------------------------------------

TParentCommand::TParentCommand(std::vector<AnsiString> APaths, AnsiString AParentPath, std::vector<TRect> ANew,
                               AnsiString Caption)
    : TDesignCommand(std::move(Caption)), FPaths(std::move(APaths)), FParentPath(std::move(AParentPath)),
      FNew(std::move(ANew)) {}

// The container is checked before anything moves, so a wrong path changes nothing. Each control's
// old state is recorded just before its own move and thus already reflects the moves before it.
// FPaths stays valid after a move because paths follow owners, not parents.
void TParentCommand::Redo(TDesignDocument& Document) {
  TWinControl* Into = NeedContainer(Document, FParentPath);
  FOld.clear();
  for (size_t I = 0; I < FPaths.size(); ++I) {
    TControl* C = NeedControl(Document, FPaths[I]);
    TOld Old{Document.PathOf(C->Parent()), C->BoundsRect(), SiblingOrder(Document, C->Parent()), {}};
    Old.TabOrders = TabOrders(Document, Old.Siblings);
    FOld.push_back(std::move(Old));
    C->SetParent(Into);
    // Bounds count from the container's client area, so they are applied only after the new parent
    // is set.
    TBoundsCommand::Apply(Document, FPaths[I], FNew[I]);
  }
}

void TParentCommand::Undo(TDesignDocument& Document) {
  // Must run backwards, as each record describes the container after the earlier moves. With A and
  // B taken from a panel holding A, B, C, the records are A, B, C and then B, C; B returns first,
  // and A's full list then completes the order.
  for (size_t I = FOld.size(); I-- > 0;) {
    TControl* C = NeedControl(Document, FPaths[I]);
    C->SetParent(NeedContainer(Document, FOld[I].ParentPath));
    TBoundsCommand::Apply(Document, FPaths[I], FOld[I].Bounds);
    SetSiblingOrder(Document, FOld[I].Siblings);
    SetTabOrders(Document, FOld[I].TabOrders);
  }
}

// --- Z-order -------------------------------------------------------------------------------------

TZOrderCommand::TZOrderCommand(std::vector<AnsiString> APaths, bool AToFront)
    : TDesignCommand(AToFront ? "Bring to Front" : "Send to Back"), FPaths(std::move(APaths)), FToFront(AToFront) {}

// Saves the order once per distinct parent before any control moves, so a selection across several
// containers can be undone. Selected components that are not controls are skipped.
void TZOrderCommand::Redo(TDesignDocument& Document) {
  FSiblings.clear();
  std::vector<TComponent*> Parents;
  for (const AnsiString& Path : FPaths)
    if (auto* C = dynamic_cast<TControl*>(Need(Document, Path));
        C && std::find(Parents.begin(), Parents.end(), C->Parent()) == Parents.end()) {
      Parents.push_back(C->Parent());
      FSiblings.push_back(SiblingOrder(Document, C->Parent()));
    }
  // Sent to the back in reverse, so that they keep their order among themselves.
  if (FToFront) {
    // The last path ends up frontmost. With X, A, Y, B from back to front and A, B selected, the
    // result is X, Y, A, B; sending to the back gives A, B, X, Y.
    for (const AnsiString& Path : FPaths)
      if (auto* C = dynamic_cast<TControl*>(Need(Document, Path))) C->BringToFront();
  } else {
    for (auto It = FPaths.rbegin(); It != FPaths.rend(); ++It)
      if (auto* C = dynamic_cast<TControl*>(Need(Document, *It))) C->SendToBack();
  }
  for (const AnsiString& Path : FPaths) Document.ComponentChanged(Need(Document, Path));
}

void TZOrderCommand::Undo(TDesignDocument& Document) {
  for (const auto& Order : FSiblings) SetSiblingOrder(Document, Order);
  for (const AnsiString& Path : FPaths) Document.ComponentChanged(Need(Document, Path));
}

// --- Rename --------------------------------------------------------------------------------------

TRenameCommand::TRenameCommand(AnsiString AOldName, AnsiString ANewName)
    : TDesignCommand("Rename"), FOldName(std::move(AOldName)), FNewName(std::move(ANewName)) {}

void TRenameCommand::Redo(TDesignDocument& Document) {
  // The root has no path by name, as Resolve searches only what it owns, so it is recognized here.
  // The answer is kept for Undo, when the root no longer bears the old name.
  FRoot = SameText(Document.Root()->Name(), FOldName);
  Document.RenameComponent(FRoot ? Document.Root() : Need(Document, FOldName), FNewName);
}

void TRenameCommand::Undo(TDesignDocument& Document) {
  Document.RenameComponent(FRoot ? Document.Root() : Need(Document, FNewName), FOldName);
}

// --- Menu order ----------------------------------------------------------------------------------

TMenuOrderCommand::TMenuOrderCommand(AnsiString APath, Integer ANewIndex)
    : TDesignCommand("Move Item"), FPath(std::move(APath)), FNew(ANewIndex) {}

void TMenuOrderCommand::Redo(TDesignDocument& Document) {
  auto* Item = dynamic_cast<TMenuItem*>(Need(Document, FPath));
  // A path to something other than a menu item leaves both Redo and Undo without effect.
  if (!Item) return;
  // Read before the move, and again on each redo.
  FOld = Item->MenuIndex();
  Item->SetMenuIndex(FNew);
  Document.ComponentChanged(Item);
}

void TMenuOrderCommand::Undo(TDesignDocument& Document) {
  if (auto* Item = dynamic_cast<TMenuItem*>(Need(Document, FPath))) {
    Item->SetMenuIndex(FOld);
    Document.ComponentChanged(Item);
  }
}

// --- Creation order ------------------------------------------------------------------------------

TCreationOrderCommand::TCreationOrderCommand(std::vector<AnsiString> ANewOrder)
    : TDesignCommand("Creation Order"), FNew(std::move(ANewOrder)) {}

void TCreationOrderCommand::Redo(TDesignDocument& Document) {
  FOld.clear();
  TComponent* Root = Document.Root();
  for (Integer I = 0; I < Root->ComponentCount(); ++I) FOld.push_back(Document.PathOf(Root->Components(I)));
  // Going up from 0 leaves the places already filled alone, since each next component comes from a
  // later one. From A, B, C, the order C, A, B puts C at 0 and finds A and B already in place.
  // Components not named in FNew end up after those that are.
  for (size_t I = 0; I < FNew.size(); ++I) Need(Document, FNew[I])->SetComponentIndex(Integer(I));
}

void TCreationOrderCommand::Undo(TDesignDocument& Document) {
  for (size_t I = 0; I < FOld.size(); ++I) Need(Document, FOld[I])->SetComponentIndex(Integer(I));
}

}  // namespace qw

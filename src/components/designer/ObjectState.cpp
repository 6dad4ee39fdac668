/*
 * Stores the contents of an object held in a component's property as form stream data and reads
 * them back, so that an edit made directly on the object becomes one undoable command.
 * ChangeObjectState saves the state of each component's object, runs the change, saves again and
 * hands both states to a TObjectStateCommand, whose undo and redo load one or the other. Objects
 * are looked up by component path and property path on every load, never kept as pointers. Saving
 * and loading must mirror each other: collection items first, then properties, then the list end.
 */
#include "components/designer/ObjectState.h"

#include "base/Collection.h"
#include "base/Filer.h"
#include "base/StringList.h"
#include "base/Streams.h"
#include "base/TypInfo.h"
#include "components/designer/FormDesigner.h"
#include "ui/Graphics.h"

namespace qw {

namespace {

/// A writer and a reader of one object's contents that name components and handlers as the
/// designed root does.
class TStateWriter : public TWriter {
public:
  // Methods is captured by reference and must outlive the writer. The hook fills in a handler's
  // name only where none was found before it.
  TStateWriter(TStream* Stream, TComponent* Root, const TDesignMethods& Methods) : TWriter(Stream, 4096) {
    FRoot = Root;
    FLookupRoot = Root;
    OnFindMethodName = [&Methods](TWriter*, const TClosure& Method, AnsiString& Name) {
      if (Name.empty()) Name = Methods.NameOf(Method);
    };
  }
};

class TStateReader : public TReader {
public:
  // The hook acts only while Error is set, so a method the reader has already resolved stays as it
  // is. Otherwise the handler is looked up by name in Methods and the error is cleared.
  TStateReader(TStream* Stream, TComponent* Root, TDesignMethods& Methods) : TReader(Stream, 4096) {
    FRoot = Root;
    FLookupRoot = Root;
    SetOwner(Root);
    OnFindMethod = [&Methods](TReader*, const AnsiString& Name, TClosure& Method, bool& Error) {
      if (!Error) return;
      Error = false;
      Method = Methods.Handler(Name);
    };
  }
  // Reads in the order SaveObjectState writes. References to components are collected while
  // reading and fixed up once the whole list is in; EndReferences runs on both the normal and the
  // failing way out, so the reference state opened here is closed either way.
  void ReadContents(TPersistent* Object) {
    BeginReferences();
    try {
      if (auto* C = dynamic_cast<TCollection*>(Object)) {
        CheckValue(vaCollection);
        ReadCollection(C);
      }
      while (!EndOfList()) ReadProperty(Object);
      ReadListEnd();
      FixupReferences();
    } catch (...) {
      EndReferences();
      throw;
    }
    EndReferences();
  }
};

// Throws unless the path leads to a class-typed property holding a persistent object. A null value
// and a component are refused too, so callers can use the result unchecked.
TPersistent* NeedObject(TDesignDocument& Document, TComponent* Component, const AnsiString& PropPath) {
  TPersistent* Owner = nullptr;
  const TPropInfo* Prop = Document.FindProp(Component, PropPath, Owner);
  auto* Object = Prop && Prop->PropType->Kind == tkClass ? dynamic_cast<TPersistent*>(GetObjectProp(Owner, Prop)) : nullptr;
  if (!Object || dynamic_cast<TComponent*>(Object)) throw EPropertyError("Unknown property: \"%s\"", {PropPath});
  return Object;
}

TComponent* NeedComponent(TDesignDocument& Document, const AnsiString& Path) {
  TComponent* C = Document.Resolve(Path);
  if (!C) throw EComponentError("The design has no component %s", {Path});
  return C;
}

}  // namespace

void ClearContents(TPersistent* Object) {
  if (auto* C = dynamic_cast<TCollection*>(Object)) C->Clear();
  else if (auto* S = dynamic_cast<TStrings*>(Object)) S->Clear();
  else if (auto* P = dynamic_cast<TPicture*>(Object)) P->Assign(nullptr);
  else if (auto* B = dynamic_cast<TBitmap*>(Object)) B->Assign(nullptr);
  else if (auto* I = dynamic_cast<TIcon*>(Object)) {
    // An icon is emptied by copying a fresh one into it, where the picture and the bitmap take a
    // null source.
    TIcon Empty;
    I->Assign(&Empty);
  }
}

bool FindObjectProperty(TDesignDocument& Document, TPersistent* Object, TComponent*& Component, AnsiString& PropPath) {
  TComponent* Root = Document.Root();
  if (!Object || !Root) return false;
  // The name path is "Component.Property" (a component of the root, or the root itself).
  const AnsiString NamePath = Object->GetNamePath();
  // Only the first dot splits the path: "Box1.Panel.Gradient" gives the component "Box1" and the
  // property path "Panel.Gradient".
  const size_t Dot = NamePath.find('.');
  if (Dot == AnsiString::npos) return false;
  const AnsiString Name = NamePath.substr(0, Dot);
  Component = SameText(Name, Root->Name()) ? Root : Document.Resolve(Name);
  if (!Component) return false;
  PropPath = NamePath.substr(Dot + 1);
  TPersistent* Owner = nullptr;
  const TPropInfo* Prop = Document.FindProp(Component, PropPath, Owner);
  // The path is only text, so the property it names must hold this very object. On false,
  // Component and PropPath may already have been written.
  return Prop && Prop->PropType->Kind == tkClass && GetObjectProp(Owner, Prop) == Object;
}

// The inner block ends the writer's life before the memory is read, because a buffered writer
// flushes what it still holds when destroyed.
AnsiString SaveObjectState(TDesignDocument& Document, TComponent* Component, const AnsiString& PropPath) {
  TPersistent* Object = NeedObject(Document, Component, PropPath);
  TMemoryStream Stream;
  {
    TStateWriter Writer(&Stream, Document.Root(), Document.Methods());
    if (auto* C = dynamic_cast<TCollection*>(Object)) Writer.WriteCollection(C);
    Writer.WriteProperties(Object);
    Writer.WriteListEnd();
  }
  return AnsiString(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

// The object is looked up before anything is cleared, so an unknown path throws with the contents
// untouched. The stream must be rewound after the write, or the reader would start at its end.
void LoadObjectState(TDesignDocument& Document, TComponent* Component, const AnsiString& PropPath,
                     const AnsiString& State) {
  TPersistent* Object = NeedObject(Document, Component, PropPath);
  TMemoryStream Stream;
  Stream.Write(State.data(), Integer(State.size()));
  Stream.SetPosition(0);
  // What a form stream leaves out is the empty state.
  ClearContents(Object);
  TStateReader Reader(&Stream, Document.Root(), Document.Methods());
  Reader.ReadContents(Object);
}

TObjectStateCommand::TObjectStateCommand(AnsiString Caption, AnsiString APropPath, std::vector<TState> AStates)
    : TDesignCommand(std::move(Caption)), FPropPath(std::move(APropPath)), FStates(std::move(AStates)) {}

// Components are found again by path each time, since other commands may have made them anew in
// between. A path that no longer resolves throws, after the states before it have been loaded.
void TObjectStateCommand::Load(TDesignDocument& Document, bool After) {
  for (const TState& S : FStates) {
    TComponent* C = NeedComponent(Document, S.Path);
    LoadObjectState(Document, C, FPropPath, After ? S.After : S.Before);
    Document.ComponentChanged(C);
  }
}

// FApplied starts true, so the first call only clears it. After an Undo has loaded Before, the
// next Redo loads After.
void TObjectStateCommand::Redo(TDesignDocument& Document) {
  // The editor made the change itself before the command was run.
  if (FApplied) {
    FApplied = false;
    return;
  }
  Load(Document, true);
}

void TObjectStateCommand::Undo(TDesignDocument& Document) { Load(Document, false); }

// Without a document, the change runs unrecorded and the answer is true, whether or not anything
// differs.
bool ChangeObjectState(TDCFormDesigner* Designer, const std::vector<TComponent*>& Components, const AnsiString& PropPath,
                       const AnsiString& Caption, const std::function<void()>& Change) {
  TDesignDocument* Document = Designer ? Designer->Document() : nullptr;
  if (!Document) {
    Change();
    if (Designer) Designer->Modified();
    return true;
  }
  std::vector<TObjectStateCommand::TState> States;
  // States[I] belongs to Components[I]; the loops below rely on this shared order.
  for (TComponent* C : Components)
    States.push_back({Document->PathOf(C), SaveObjectState(*Document, C, PropPath), {}});
  try {
    Change();
  } catch (...) {
    // A change that failed half way goes back to where it started.
    for (size_t I = 0; I < States.size(); ++I) LoadObjectState(*Document, Components[I], PropPath, States[I].Before);
    throw;
  }
  bool Changed = false;
  for (size_t I = 0; I < States.size(); ++I) {
    States[I].After = SaveObjectState(*Document, Components[I], PropPath);
    // Change is judged by comparing the stream data, so an edit that ends where it began records
    // no command.
    Changed = Changed || States[I].After != States[I].Before;
  }
  if (!Changed) return false;
  // Notified here because the command's first Redo returns before Load, which does this on later
  // runs.
  for (TComponent* C : Components) Document->ComponentChanged(C);
  Document->Execute(std::make_unique<TObjectStateCommand>(Caption, PropPath, std::move(States)));
  return true;
}

}  // namespace qw

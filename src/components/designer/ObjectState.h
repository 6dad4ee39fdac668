// Changes to the contents of an object a designed component holds in a property (a collection, a
// string list, a picture or graphic, a gradient) as one undoable step. Editors that work on such an
// object directly (the collection editor, the string-list, picture and gradient dialogs) run their
// change through ChangeObjectState; the command keeps the object's contents before and after as
// form stream data (what a form file holds for the property) and reads them back on undo and redo.
// The object itself stays; its contents (collection items, a graphic) are made anew by undo.
#pragma once

#include <functional>
#include <vector>

#include "components/designer/DesignDocument.h"

namespace qw {

class TDCFormDesigner;

/// The component of the document's root and the property path ("Signals", "Panel.Gradient") that
/// hold Object; false when it is held by none. A collection item's collection counts through the
/// item's name path.
bool FindObjectProperty(TDesignDocument& Document, TPersistent* Object, TComponent*& Component, AnsiString& PropPath);

/// Empties a collection, a string list, a picture, a bitmap or an icon.
void ClearContents(TPersistent* Object);

/// The contents of the object property PropPath of Component as form stream data.
AnsiString SaveObjectState(TDesignDocument& Document, TComponent* Component, const AnsiString& PropPath);
/// Empties the object and reads State into it.
void LoadObjectState(TDesignDocument& Document, TComponent* Component, const AnsiString& PropPath,
                     const AnsiString& State);

/// Sets the contents of an object property of several components; the first redo finds the
/// change made already.
class TObjectStateCommand : public TDesignCommand {
public:
  struct TState {
    AnsiString Path, Before, After;
  };
  TObjectStateCommand(AnsiString Caption, AnsiString APropPath, std::vector<TState> AStates);
  void Redo(TDesignDocument& Document) override;
  void Undo(TDesignDocument& Document) override;

private:
  void Load(TDesignDocument& Document, bool After);
  AnsiString FPropPath;
  std::vector<TState> FStates;
  bool FApplied = true;
};

/// Runs Change, which alters the object property PropPath of Components in place, and records
/// what it did as one command of the designer's document (none when nothing changed). Without a
/// document the change is made and the designer marked modified. Answers whether anything changed.
bool ChangeObjectState(TDCFormDesigner* Designer, const std::vector<TComponent*>& Components, const AnsiString& PropPath,
                       const AnsiString& Caption, const std::function<void()>& Change);

}  // namespace qw

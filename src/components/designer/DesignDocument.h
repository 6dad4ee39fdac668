// A design document: the designed root (a form or data module, not owned), the names of its event
// handlers, and one command stack through which every change of the design goes, so that each can
// be undone. Components are named by their paths (their names within the root; the root's path is
// empty), never kept as pointers by commands, so a path stays good across delete and undo.
// "Modified" means the stack stands elsewhere than at its save point.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "base/Events.h"
#include "base/Variant.h"
#include "components/designer/FormText.h"

namespace qw {

class TComponent;
class TPersistent;
class TStream;
class TStrings;
class TWinControl;
class TDesignCommand;
class TMacroCommand;
struct TMethodTypeInfo;
struct TPropInfo;

/// What the designer asks of the unit that holds the root's code (a script's code designer).
class TDesignCodeLink {
public:
  virtual ~TDesignCodeLink() = default;
  virtual void CreateMethod(const AnsiString& Name, const TMethodTypeInfo* EventType) = 0;
  virtual void ShowMethod(const AnsiString& Name) = 0;
  virtual void RenameMethod(const AnsiString& OldName, const AnsiString& NewName) = 0;
  virtual void DeleteMethod(const AnsiString& Name) = 0;
  virtual bool MethodExists(const AnsiString& Name) = 0;
  /// Adds the handlers that fit EventType (all for nullptr) to List.
  virtual void GetMethods(const TMethodTypeInfo* EventType, TStrings* List) = 0;
  /// 0 an empty body, 1 no such method, 2 a body with code.
  virtual Integer GetMethodState(const AnsiString& Name) = 0;
  virtual void ComponentInserted(TComponent* Component, const AnsiString& Name) = 0;
  virtual void ComponentDeleted(TComponent* Component) = 0;
  /// Called while the component still bears its old name.
  virtual void ComponentRenamed(TComponent* Component, const AnsiString& NewName) = 0;
  virtual bool IsValidIdentifier(const AnsiString& Name) = 0;
};

/// The handler names of a designed root. A named handler is a closure that does nothing when
/// called; its identity carries the name into form text and back.
class TDesignMethods {
public:
  /// The handler of Name (letter case ignored), made on first use; unassigned for "".
  TClosure Handler(const AnsiString& Name);
  /// The name of a handler of this table; empty for any other closure.
  AnsiString NameOf(const TClosure& Method) const;
  void Rename(const AnsiString& OldName, const AnsiString& NewName);

private:
  struct TEntry {
    AnsiString Name;
    TClosure Handler;
  };
  std::vector<TEntry> FEntries;
};

/// Told of the document's structural changes, in the order they happen.
struct TDesignDocumentEvents {
  /// A component was inserted into the root (by a command, an undo or a redo).
  std::function<void(TComponent*)> Inserted;
  /// A component is about to be freed.
  std::function<void(TComponent*)> Removing;
  /// A component's property changed (bounds and names included).
  std::function<void(TComponent*)> Changed;
};

class TDesignDocument : public TObject {
  QW_CLASS(TDesignDocument, TObject)
public:
  explicit TDesignDocument(TComponent* ARoot);
  ~TDesignDocument() override;

  TComponent* Root() const { return FRoot; }
  TDesignMethods& Methods() { return FMethods; }
  TDesignCodeLink* CodeLink() const { return FCodeLink; }
  void SetCodeLink(TDesignCodeLink* Value) { FCodeLink = Value; }
  TDesignDocumentEvents Events;
  /// After every change of the design: a command, an undo or a redo.
  TNotifyEvent OnChange;

  // --- Paths
  /// The component's name inside the root; "" for the root itself.
  AnsiString PathOf(const TComponent* Component) const;
  /// The component of a path; nil when there is none.
  TComponent* Resolve(const AnsiString& Path) const;
  /// The default name of a new component: the class name without its "T", then the smallest
  /// number from 1 that no component of the root bears (Button1, Button2...).
  AnsiString UniqueName(const AnsiString& ClassName) const;
  /// Whether a component of the root (or the root) bears the name.
  bool NameTaken(const AnsiString& Name) const;

  // --- The command stack
  /// Runs the command and keeps it for undo; merges it into the last one when that one takes it.
  /// A command that fails is not kept and its error passes on.
  void Execute(std::unique_ptr<TDesignCommand> Command);
  bool CanUndo() const { return FIndex > 0; }
  bool CanRedo() const { return FIndex < Integer(FCommands.size()); }
  /// A step that fails leaves a design the history no longer describes: the history is dropped
  /// and the error passes on.
  void Undo();
  void Redo();
  AnsiString UndoText() const;
  AnsiString RedoText() const;
  Integer CommandCount() const { return Integer(FCommands.size()); }
  /// Groups the commands executed until the matching EndMacro into one step (nesting allowed).
  void BeginMacro(const AnsiString& Text);
  void EndMacro();
  bool Modified() const { return FIndex != FCleanIndex || FDirty; }
  /// A change made outside the commands (an editor's dialog): modified until the next save.
  void MarkModified();
  /// The design as it stands is the saved one.
  void SetClean();
  void ClearHistory();
  /// True while a command runs, is undone or redone.
  bool Running() const { return FRunning > 0; }

  // --- Typed values by path
  /// The property PropPath ("Caption", "Font.Size") of the component at Path: method properties
  /// give the handler's name, component references the component's path, other kinds their value.
  Variant GetValue(TComponent* Component, const AnsiString& PropPath) const;
  void SetValue(TComponent* Component, const AnsiString& PropPath, const Variant& Value);
  /// The object and property that PropPath names on Component; nil when there is none.
  const TPropInfo* FindProp(TComponent* Component, const AnsiString& PropPath, TPersistent*& Owner) const;

  // --- Form text
  /// Reads a root's form stream (binary or text) into the root; answers the root's name there.
  /// OnFailure as ReadRootFormText takes it; the switches that did not take are written as the
  /// stream had them until they are set.
  AnsiString LoadRoot(TStream& Stream, const TLoadFailure& OnFailure = nullptr);
  /// Writes the root as form text, naming its class RootClassName (empty: the class's own name).
  void SaveRoot(TStream& Stream, const AnsiString& RootClassName, bool AsText = true);
  /// The form text of components of the root, one object after another.
  AnsiString ComponentsText(const std::vector<TComponent*>& Components) const;
  /// Reads components from form text into Parent (a control of the root, or the root), owned by
  /// the root. With UniqueNames, a name the root already has is replaced by a fresh default name
  /// (handler names are kept); a component without a name gets one. Answers the components read
  /// (the top-level ones of the text).
  std::vector<TComponent*> ReadComponents(const AnsiString& Text, TComponent* Parent, bool UniqueNames);
  /// Frees a component of the root after telling the code link and the listeners.
  void FreeComponent(TComponent* Component);
  /// Renames a component (the root too): the code link is asked first and may refuse.
  void RenameComponent(TComponent* Component, const AnsiString& NewName);
  /// Refuses (EComponentError) a name the component may not take: no name for the root, a name
  /// that is no identifier, or one another component of the root has.
  void ValidateRename(TComponent* Component, const AnsiString& NewName) const;
  /// Told after a component appeared (a command's step).
  void ComponentInserted(TComponent* Component);
  void ComponentChanged(TComponent* Component);

private:
  friend class TMacroCommand;
  void Push(std::unique_ptr<TDesignCommand> Command);
  void Changed();

  TComponent* FRoot;
  TDesignMethods FMethods;
  /// Switches of components that failed to start when the root was read, written as read.
  std::vector<TKeptValue> FKept;
  TDesignCodeLink* FCodeLink = nullptr;
  std::vector<std::unique_ptr<TDesignCommand>> FCommands;
  Integer FIndex = 0;
  Integer FCleanIndex = 0;
  Integer FRunning = 0;
  bool FDirty = false;
  std::vector<std::unique_ptr<TMacroCommand>> FMacros;
};

/// One undoable step of a design. Commands name components by path only.
class TDesignCommand {
public:
  explicit TDesignCommand(AnsiString AText) : Text(std::move(AText)) {}
  virtual ~TDesignCommand() = default;
  /// Applies the step; called when first executed and on every redo.
  virtual void Redo(TDesignDocument& Document) = 0;
  virtual void Undo(TDesignDocument& Document) = 0;
  /// Takes Next into this command (repeated edits of one property); true when it did.
  virtual bool MergeWith(const TDesignCommand&) { return false; }
  AnsiString Text;
};

/// Several commands as one step.
class TMacroCommand : public TDesignCommand {
public:
  using TDesignCommand::TDesignCommand;
  void Redo(TDesignDocument& Document) override;
  void Undo(TDesignDocument& Document) override;
  std::vector<std::unique_ptr<TDesignCommand>> Commands;
};

}  // namespace qw

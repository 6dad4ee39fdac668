// Loading script forms and data modules from form streams. A script form's class knows nothing
// of the handlers its stream names: each handler name becomes a handler of a per-load name table
// (identifiers 1, 2, ... in order of first appearance) that does nothing when called, until event
// linking replaces it with a handler that calls the script routine of that name. Names, class
// renamings and lent name tables belong to one filer and one root: no class is changed.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "base/Events.h"
#include "script-engine/core/Hub.h"

namespace qw {

class TComponent;
class TCustomForm;
class TReader;
class TStream;

/// The handler names of one form-stream read, each with its identifier and the handler that
/// stands for it in event properties (its data is the root of the read).
class TMethodNameTable {
public:
  explicit TMethodNameTable(const TComponent* Root = nullptr) : FRoot(Root) {}
  /// The identifier of Name (letter case ignored); a new name gets the next one.
  Integer GetMethodID(std::string_view Name);
  /// The name of ID, empty for an unknown one.
  AnsiString GetMethodName(Integer ID) const;
  /// The handler that stands for ID (unassigned for an unknown one): calling it does nothing.
  TClosure Handler(Integer ID) const;
  /// The name of a handler this table made; empty for any other.
  AnsiString NameOf(const TClosure& Method) const;
  bool Contains(const TClosure& Method) const { return !NameOf(Method).empty(); }
  Integer Count() const { return Integer(FEntries.size()); }
  const TComponent* Root() const { return FRoot; }

private:
  struct TEntry {
    AnsiString Name;
    TClosure Handler;
  };
  const TComponent* FRoot;
  std::vector<TEntry> FEntries;
};

/// The name table lent for Root's handlers (InstallMethodTable), or nil.
const TMethodNameTable* FindLentMethodNames(const TComponent* Root);

/// The process-wide handler of reader errors (the "Error Reading Form" dialog): Handled goes on
/// with the read, IgnoreAll ignores every further error of the read.
using TReaderErrorHandler = std::function<void(const AnsiString& Message, bool& Handled, bool& IgnoreAll)>;
void SetReaderErrorHandler(TReaderErrorHandler Handler);

class TCompFiler : public TObject {
  QW_CLASS(TCompFiler, TObject)
public:
  TCompFiler();
  ~TCompFiler() override;

  /// Reads the stream (binary or text, with or without a resource header) into Root; RootName
  /// receives the root's name in the stream. Handler names the root's class does not publish
  /// become handlers of a new name table.
  void LoadFromStream(TStream& Stream, TComponent* Root, AnsiString& RootName);
  /// A data module (the stream's root sets only events and the data-module properties) or a form
  /// of Class, read from the stream; freed again when the read fails.
  TComponent* CreateAndLoad(TStream& Stream, TClass Class, bool Designing);

  Integer GetMethodID(std::string_view Name);
  AnsiString GetMethodName(Integer ID) const;
  /// The name table of the last read.
  const TMethodNameTable& MethodNames() const { return *FNames; }
  /// Lends the name table for the handlers whose root is Instance, for event linking; with
  /// KeepClassTable nothing is lent (the designer keeps its own). No class is changed.
  void InstallMethodTable(TComponent* Instance, bool KeepClassTable);
  void RestoreMethodTable(TComponent* Instance);
  /// The design name of Instance's class ("T" and its Name, at most 255 characters), answered by
  /// DesignClassName while it lasts; the class itself keeps its name.
  void RenameClass(TComponent* Instance);
  void RestoreClassName(TComponent* Instance);
  AnsiString DesignClassName() const { return FDesignClassName; }
  void BeginDesign(TComponent* Instance, bool KeepClassTable);
  void EndDesign(TComponent* Instance);
  /// Streams this filer reads that name the class StreamName mean Native.
  void RenameStreamClass(std::string_view StreamName, TClass Native);
  /// The first form, then data module, not being designed whose Name is Name.
  static TComponent* FindGlobalComponent(std::string_view Name);

  TNotifyEvent OnLoaded;
  /// The class name of the last stream's root.
  AnsiString RootClassName;
  /// While creating a module, FindGlobalComponent finds the other forms.
  bool GlobalLookup = false;
  bool IgnoreAllErrors = false;
  bool HadErrors = false;

private:
  void ReaderError(TReader* Reader, const AnsiString& Message, bool& Handled);

  std::shared_ptr<TMethodNameTable> FNames;
  TLoadClassTable FClasses;
  AnsiString FDesignClassName;
  TComponent* FLentTo = nullptr;
};

/// Whether the stream's next bytes start a text form ("object" or "inherited", any case, after a
/// UTF-8 byte-order mark if there is one); the position stays. A stream too short for either is
/// not text.
bool IsTextFormStream(TStream& Stream);
/// The class name of the stream's root; the position stays.
AnsiString ReadRootClassName(TStream& Stream);
/// True when the root sets only events, Left, Top, Width, Height, HorizontalOffset, VerticalOffset
/// and OldCreateOrder: the stream describes a data module. The position stays.
bool IsEmptyFormStream(TStream& Stream);

/// Makes a module of Class without a stream; Proc serves Class and its descendants. For classes
/// no registered proc serves, the library's own form or data module class is used.
using TCreateNewProc = TComponent* (*)(TClass Class, TComponent* Owner);
void RegisterCreateNew(TClass Class, TCreateNewProc Proc);
/// A data module of Class (TDataModule when Class is none): read from its form resource unless
/// AlwaysCreateNew or it has none.
TComponent* CreateDataModuleOfClass(TClass Class, bool AlwaysCreateNew);
TComponent* CreateFormOfClass(TClass Class, bool AlwaysCreateNew);
void SetComponentDesigning(TComponent* Component, bool Value);
TCustomForm* GetOwnerForm(TComponent* Component);
TComponent* GetOwnerFormOrDataModule(TComponent* Component);
/// Fires the form's or data module's OnCreate; an exception goes to the application and the
/// result is false.
bool CallOnCreate(TComponent* Component);

}  // namespace qw

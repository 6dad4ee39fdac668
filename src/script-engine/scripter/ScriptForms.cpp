/*
 * Builds forms and data modules from form streams and keeps the handler names found on the way. A
 * load turns the stream into a binary copy, peeks at the root's class and name, then reads the
 * components while unpublished handler names are entered in a fresh name table as handlers that do
 * nothing. That table can then be lent through a process-wide list, where FindLentMethodNames
 * finds it by root until the filer takes it back. The probes decide between form and data module
 * before an instance exists, and put the stream's position back because the same stream is read
 * again afterwards.
 */
#include "script-engine/scripter/ScriptForms.h"

#include <cstring>
#include <map>

#include "base/Component.h"
#include "base/Filer.h"
#include "base/FormStreams.h"
#include "base/Streams.h"
#include "base/Strings.h"
#include "script-engine/core/EngineBase.h"
#include "ui/Forms.h"

namespace qw {

QW_CLASS_IMPL(TCompFiler, "dccommon")

// --- Name tables -------------------------------------------------------------------------------

Integer TMethodNameTable::GetMethodID(std::string_view Name) {
  // Identifiers are positions plus one, so 0 is never handed out. Asking for "FormCreate",
  // "Button1Click" and then "formcreate" answers 1, 2 and 1. Entries are only ever appended, which
  // keeps earlier identifiers valid.
  for (size_t I = 0; I < FEntries.size(); ++I)
    if (SameText(FEntries[I].Name, Name)) return Integer(I + 1);
  // A handler of the stream stands for a name only: calling it does nothing.
  FEntries.push_back({AnsiString(Name), TClosure::Dynamic([](TEventCall&) {}, FRoot)});
  return Integer(FEntries.size());
}

AnsiString TMethodNameTable::GetMethodName(Integer ID) const {
  return ID >= 1 && size_t(ID) <= FEntries.size() ? FEntries[size_t(ID - 1)].Name : AnsiString();
}

TClosure TMethodNameTable::Handler(Integer ID) const {
  return ID >= 1 && size_t(ID) <= FEntries.size() ? FEntries[size_t(ID - 1)].Handler : TClosure();
}

AnsiString TMethodNameTable::NameOf(const TClosure& Method) const {
  if (!Method.Assigned()) return {};
  for (const TEntry& E : FEntries)
    if (E.Handler == Method) return E.Name;
  return {};
}

namespace {

std::vector<std::pair<const TComponent*, std::shared_ptr<const TMethodNameTable>>>& LentTables() {
  // Allocated once and never freed, so a filer destroyed while the process exits can still take
  // its table out of the list.
  static auto* List = new std::vector<std::pair<const TComponent*, std::shared_ptr<const TMethodNameTable>>>;
  return *List;
}

TReaderErrorHandler& ReaderErrorHandler() {
  static auto* Handler = new TReaderErrorHandler;
  return *Handler;
}

std::map<TClass, TCreateNewProc>& CreateNewProcs() {
  static auto* Map = new std::map<TClass, TCreateNewProc>;
  return *Map;
}

/// Restores a stream's position however the scope ends.
class TKeepPosition {
public:
  explicit TKeepPosition(TStream& S) : FStream(S), FPos(S.Position()) {}
  ~TKeepPosition() { FStream.SetPosition(FPos); }
  TKeepPosition(const TKeepPosition&) = delete;
  TKeepPosition& operator=(const TKeepPosition&) = delete;

private:
  TStream& FStream;
  Int64 FPos;
};

/// The stream's rest in binary form: a text form converted, a binary one copied.
void ToBinary(TStream& Stream, TMemoryStream& Binary) {
  // The caller's stream goes back to where it stood, even when the conversion throws; only the
  // copy is consumed.
  TKeepPosition Keep(Stream);
  if (IsTextFormStream(Stream)) ObjectTextToBinary(&Stream, &Binary);
  else Binary.CopyFrom(&Stream, Stream.Size() - Stream.Position());
  Binary.SetPosition(0);
}

/// Reads the signature and the root's prefix and class name; RootName takes the root's name.
AnsiString ReadRootStart(TReader& Reader, AnsiString* RootName = nullptr) {
  Reader.ReadSignature();
  TFilerFlags Flags;
  Integer ChildPos = 0;
  Reader.ReadPrefix(Flags, ChildPos);
  AnsiString ClassName = Reader.ReadStr();
  // The name follows the class name in the stream. Without RootName it stays unread, so a caller
  // that goes on to the property list has to ask for it.
  if (RootName) *RootName = Reader.ReadStr();
  return ClassName;
}

}  // namespace

const TMethodNameTable* FindLentMethodNames(const TComponent* Root) {
  for (auto& [R, T] : LentTables())
    if (R == Root) return T.get();
  return nullptr;
}

void SetReaderErrorHandler(TReaderErrorHandler Handler) { ReaderErrorHandler() = std::move(Handler); }

// --- Probes ------------------------------------------------------------------------------------

bool IsTextFormStream(TStream& Stream) {
  TKeepPosition Keep(Stream);
  // Twelve bytes are just enough for the longest case: a 3-byte mark followed by the 9 letters of
  // "inherited". A shorter read compares only the bytes that arrived.
  char Head[12] = {};
  Integer N = Stream.Read(Head, 12);
  AnsiString Text = LowerCase(AnsiString(Head, size_t(std::max(N, 0))));
  if (Text.starts_with("\xEF\xBB\xBF")) Text.erase(0, 3);  // text saved with a byte-order mark
  return Text.starts_with("object") || Text.starts_with("inherited");
}

AnsiString ReadRootClassName(TStream& Stream) {
  TKeepPosition Keep(Stream);
  if (IsTextFormStream(Stream)) {
    char Buf[522];
    Integer N = Stream.Read(Buf, Integer(sizeof Buf));
    AnsiString Line(Buf, size_t(std::max(N, 0)));
    Line = Line.substr(0, Line.find_first_of("\r\n"));
    size_t Colon = Line.find(':');
    if (Colon == AnsiString::npos) return {};
    // Skips the colon and the blank after it: in "object Form1: TForm1" the colon is at 12 and the
    // class name starts at 14. The min keeps substr from throwing when the colon ends the line.
    AnsiString Name = Line.substr(std::min(Line.size(), Colon + 2));
    return Trim(Name);
  }
  SkipResourceHeader(Stream, false);
  TReader Reader(&Stream, 256);
  return ReadRootStart(Reader);
}

namespace {

/// Where the designer shows a data module: what a data module's form text may set besides events
/// (the designer writes its offset and size; older files have Left and Top).
bool IsDataModuleGeometry(std::string_view Prop) {
  for (const char* Name : {"Left", "Top", "Width", "Height", "HorizontalOffset", "VerticalOffset"})
    if (SameText(Prop, Name)) return true;
  return false;
}

}  // namespace

bool IsEmptyFormStream(TStream& Stream) {
  TKeepPosition Keep(Stream);
  TMemoryStream Binary;
  ToBinary(Stream, Binary);
  SkipResourceHeader(Binary, false);
  TReader Reader(&Binary, 4096);
  AnsiString RootName;
  ReadRootStart(Reader, &RootName);
  // Only the root's own property list is walked, so child components have no say in the answer,
  // and a root without properties counts as a data module. The name alone is not enough: a
  // property starting with "On" must also hold an identifier, so one set to True makes the stream
  // a form.
  while (!Reader.EndOfList()) {
    AnsiString Prop = Reader.ReadStr();
    TValueType Value = Reader.NextValue();
    bool Fits = false;
    if (Prop.size() > 2 && SameText(Prop.substr(0, 2), "On")) Fits = Value == vaIdent;
    else if (IsDataModuleGeometry(Prop)) Fits = Value == vaInt8 || Value == vaInt16 || Value == vaInt32;
    else if (SameText(Prop, "OldCreateOrder")) Fits = Value == vaFalse || Value == vaTrue;
    if (!Fits) return false;
    // NextValue only looks at the value's type; the value must be skipped for the next ReadStr to
    // land on a property name.
    Reader.SkipValue();
  }
  return true;
}

// --- Creating modules --------------------------------------------------------------------------

void RegisterCreateNew(TClass Class, TCreateNewProc Proc) { CreateNewProcs()[Class] = Proc; }

namespace {

TComponent* CreateModule(TClass Class, TClass Base, bool AlwaysCreateNew, TComponent* (*Plain)()) {
  // A missing class, or one outside Base's family, is replaced by Base, so the steps below always
  // have a class to work with.
  if (!Class || !Class->InheritsFrom(Base)) Class = Base;
  bool HasResource = !FindResourceData(Class->ClassName(), RT_RCDATA).empty();
  if (!AlwaysCreateNew && HasResource) return CreateComponent(Class, nullptr);
  // A class made at run time is created the way its nearest registered ancestor says.
  for (TClass C = Class; C; C = C->ClassParent()) {
    auto It = CreateNewProcs().find(C);
    // The proc found may belong to an ancestor, but it is given the class that was asked for.
    if (It != CreateNewProcs().end()) return It->second(Class, nullptr);
  }
  return Plain();
}

}  // namespace

TComponent* CreateDataModuleOfClass(TClass Class, bool AlwaysCreateNew) {
  return CreateModule(Class, TDataModule::StaticClass(), AlwaysCreateNew,
                      []() -> TComponent* { return Construct<TDataModule>(nullptr, 0); });
}

TComponent* CreateFormOfClass(TClass Class, bool AlwaysCreateNew) {
  return CreateModule(Class, TCustomForm::StaticClass(), AlwaysCreateNew,
                      []() -> TComponent* { return Construct<TForm>(nullptr, 0); });
}

void SetComponentDesigning(TComponent* Component, bool Value) {
  if (Component) Component->SetDesigning(Value, true);
}

TCustomForm* GetOwnerForm(TComponent* Component) {
  // A control's parents are searched before its owners, so the form it sits on wins over the form
  // that owns it. The component itself is not considered: a form with neither parent nor owner
  // gives nil.
  if (auto* Control = dynamic_cast<TControl*>(Component))
    for (TWinControl* P = Control->Parent(); P; P = P->Parent())
      if (auto* F = dynamic_cast<TCustomForm*>(P)) return F;
  for (TComponent* O = Component ? Component->Owner() : nullptr; O; O = O->Owner())
    if (auto* F = dynamic_cast<TCustomForm*>(O)) return F;
  return nullptr;
}

TComponent* GetOwnerFormOrDataModule(TComponent* Component) {
  // Unlike GetOwnerForm, this starts at the component itself, and a data module anywhere in the
  // owner chain wins over a form.
  for (TComponent* C = Component; C; C = C->Owner())
    if (dynamic_cast<TDataModule*>(C)) return C;
  return GetOwnerForm(Component);
}

bool CallOnCreate(TComponent* Component) {
  TNotifyEvent Handler;
  if (auto* F = dynamic_cast<TCustomForm*>(Component)) Handler = F->OnCreate;
  else if (auto* D = dynamic_cast<TDataModule*>(Component)) Handler = D->OnCreate;
  // Having no handler, or being neither form nor data module, counts as success.
  if (!Handler) return true;
  try {
    Handler(Component);
  } catch (Exception&) {
    if (Application) Application->HandleException(Component);
    return false;
  }
  return true;
}

// --- The filer ---------------------------------------------------------------------------------

TCompFiler::TCompFiler() : FNames(std::make_shared<TMethodNameTable>()) {}

TCompFiler::~TCompFiler() {
  if (FLentTo) RestoreMethodTable(FLentTo);
}

Integer TCompFiler::GetMethodID(std::string_view Name) { return FNames->GetMethodID(Name); }

AnsiString TCompFiler::GetMethodName(Integer ID) const { return FNames->GetMethodName(ID); }

void TCompFiler::ReaderError(TReader*, const AnsiString& Message, bool& Handled) {
  HadErrors = true;
  // Once the handler has set IgnoreAllErrors, later errors of the same read pass without asking it
  // again, though HadErrors still records them. With no handler set, the error stays unhandled.
  Handled = IgnoreAllErrors;
  if (!IgnoreAllErrors && ReaderErrorHandler()) ReaderErrorHandler()(Message, Handled, IgnoreAllErrors);
}

void TCompFiler::LoadFromStream(TStream& Stream, TComponent* Root, AnsiString& RootName) {
  // Must come before FNames is replaced: RestoreMethodTable finds the lent entry by comparing it
  // with the current table, and would miss the old one afterwards.
  if (FLentTo) RestoreMethodTable(FLentTo);
  FNames = std::make_shared<TMethodNameTable>(Root);
  IgnoreAllErrors = false;
  HadErrors = false;
  TMemoryStream Binary;
  ToBinary(Stream, Binary);
  SkipResourceHeader(Binary, false);
  Int64 Start = Binary.Position();
  {
    TReader Peek(&Binary, 256);
    RootClassName = ReadRootStart(Peek, &RootName);
  }
  // The peek consumed the root's start, so the real read has to begin again at the signature.
  Binary.SetPosition(Start);
  {
    TReader Reader(&Binary, 4096);
    Reader.OnError = [this](TReader* R, const AnsiString& Message, bool& Handled) { ReaderError(R, Message, Handled); };
    Reader.OnFindMethod = [this](TReader*, const AnsiString& Name, TClosure& Method, bool& Error) {
      if (!Error) return;  // the class publishes it
      Error = false;
      Method = FNames->Handler(FNames->GetMethodID(Name));
    };
    // Attached before the read, so that names given to RenameStreamClass apply to it; these
    // renamings are kept from one load to the next.
    FClasses.Attach(Reader);
    Reader.ReadRootComponent(Root);
  }
  if (OnLoaded) OnLoaded(this);
}

TComponent* TCompFiler::CreateAndLoad(TStream& Stream, TClass Class, bool Designing) {
  TComponent* Instance =
      IsEmptyFormStream(Stream) ? CreateDataModuleOfClass(Class, false) : CreateFormOfClass(Class, false);
  try {
    if (Designing) SetComponentDesigning(Instance, true);
    // Installed remembers whether this call put the finder in place, so only then is it removed,
    // on success and on failure alike.
    bool Installed = GlobalLookup && InstallGlobalComponentFinder(&TCompFiler::FindGlobalComponent);
    try {
      AnsiString RootName;
      LoadFromStream(Stream, Instance, RootName);
      Instance->SetName(RootName);
    } catch (...) {
      if (Installed) RemoveGlobalComponentFinder();
      throw;
    }
    if (Installed) RemoveGlobalComponentFinder();
  } catch (...) {
    // An OnLoaded handler may already have lent the table for this instance. The entry has to go
    // before the instance is freed, or the list would keep a dead root.
    if (FLentTo == Instance) RestoreMethodTable(Instance);
    Free(Instance);
    throw;
  }
  if (OnLoaded) OnLoaded(this);
  return Instance;
}

void TCompFiler::InstallMethodTable(TComponent* Instance, bool KeepClassTable) {
  // A filer lends to one instance at a time, so an earlier loan ends here even when nothing new is
  // lent.
  if (FLentTo) RestoreMethodTable(FLentTo);
  if (KeepClassTable || !Instance || FNames->Count() == 0) return;
  LentTables().emplace_back(Instance, FNames);
  FLentTo = Instance;
}

void TCompFiler::RestoreMethodTable(TComponent* Instance) {
  auto& List = LentTables();
  for (auto It = List.begin(); It != List.end(); ++It)
    if (It->first == Instance && It->second == FNames) {
      List.erase(It);
      break;
    }
  if (FLentTo == Instance) FLentTo = nullptr;
}

void TCompFiler::RenameClass(TComponent* Instance) {
  // An instance named "Form1" gives "TForm1". A nil instance leaves the previous design name in
  // place.
  if (Instance) FDesignClassName = ("T" + Instance->Name()).substr(0, 255);
}

void TCompFiler::RestoreClassName(TComponent*) { FDesignClassName.clear(); }

void TCompFiler::BeginDesign(TComponent* Instance, bool KeepClassTable) {
  // KeepClassTable only holds back the name table; the design name is set either way.
  InstallMethodTable(Instance, KeepClassTable);
  RenameClass(Instance);
}

void TCompFiler::EndDesign(TComponent* Instance) {
  RestoreClassName(Instance);
  RestoreMethodTable(Instance);
}

void TCompFiler::RenameStreamClass(std::string_view StreamName, TClass Native) {
  FClasses.RenameClass(StreamName, Native);
}

TComponent* TCompFiler::FindGlobalComponent(std::string_view Name) {
  if (!Screen) return nullptr;
  for (Integer I = 0; I < Screen->CustomFormCount(); ++I) {
    TCustomForm* F = Screen->CustomForms(I);
    // Modules being designed are passed over, so a reference in a stream resolves to a running
    // form and not to one of the same name open in the designer.
    if (!F->ComponentState().Contains(csDesigning) && SameText(F->Name(), Name)) return F;
  }
  for (Integer I = 0; I < Screen->DataModuleCount(); ++I) {
    TDataModule* D = Screen->DataModules(I);
    if (!D->ComponentState().Contains(csDesigning) && SameText(D->Name(), Name)) return D;
  }
  return nullptr;
}

}  // namespace qw

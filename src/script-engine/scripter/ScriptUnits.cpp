// Run-time module classes, the script form and data-module bases, unit modules, the uses-clause
// reader and the scripter's start-up (the scripter class of the run verbs, the internal run).
#include <algorithm>
#include <set>

#include "base/FileHandles.h"
#include "base/ScopeExit.h"
#include "base/Streams.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "script-engine/Startup.h"
#include "script-engine/scripter/RunVerbs.h"
#include "script-engine/scripter/Scripter.h"
#include "script-engine/scripter/ScriptForms.h"

namespace qw {

namespace {

std::set<const TMetaClass*>& ModuleClasses() {
  static auto* Set = new std::set<const TMetaClass*>;
  return *Set;
}

/// A new instance of a run-time class, made by a script or the class library: it reads the
/// class's form file and links to its script. The class's scripter must still be there.
TObject* CreateModuleInstance(TClass Class, TObject* Arg) {
  TScriptModuleClass* C = AsScriptModuleClass(Class);
  if (!C || !C->Scripter)
    throw EScriptError("Cannot create an instance of %s: the script that made the class has ended",
                       {AnsiString(Class->ClassName())});
  auto* Owner = static_cast<TComponent*>(Arg);
  TComponent* Module;
  if (Class->InheritsFrom(TScriptUnitForm::StaticClass())) Module = new TScriptUnitForm(Owner, C, true);
  else Module = new TScriptUnitDataModule(Owner, C, true);
  // Made whole (AfterConstruction) by the class's Create; the form file is read afterwards.
  return Module;
}

TComponent* CreateNewModule(TClass Class, TComponent* Owner) {
  TScriptModuleClass* C = AsScriptModuleClass(Class);
  if (!C) return nullptr;
  TComponent* M = Class->InheritsFrom(TScriptUnitForm::StaticClass())
                      ? static_cast<TComponent*>(new TScriptUnitForm(Owner, C, false))
                      : static_cast<TComponent*>(new TScriptUnitDataModule(Owner, C, false));
  M->AfterConstruction();
  return M;
}

}  // namespace

// --- Run-time classes --------------------------------------------------------------------------

TScriptModuleClass::TScriptModuleClass(TClass Base, const AnsiString& ClassName, TDCScripter* AScripter)
    : AnsiString(ClassName), TMetaClass(c_str(), Base, "dcscript", &CreateModuleInstance), Scripter(AScripter) {}

TScriptModuleClass* CreateScriptModuleClass(TClass Base, const AnsiString& ClassName, TDCScripter* Scripter) {
  auto* C = new TScriptModuleClass(Base, ClassName, Scripter);
  ModuleClasses().insert(C);
  return C;
}

void AddModuleClassRef(TScriptModuleClass* Class) {
  if (Class) ++Class->RefCount;
}

void ReleaseModuleClassRef(TScriptModuleClass* Class) {
  if (!Class || --Class->RefCount > 0) return;
  ModuleClasses().erase(Class);
  delete Class;
}

TScriptModuleClass* AsScriptModuleClass(TClass Class) {
  if (!Class || !ModuleClasses().count(Class)) return nullptr;
  return static_cast<TScriptModuleClass*>(const_cast<TMetaClass*>(Class));
}

// --- The module bases --------------------------------------------------------------------------

namespace {

/// A whole new instance of a class made at run time reads its form file and links to the script.
void ModuleMade(TComponent* Module, TScriptModuleClass* Class, bool InitModule) {
  if (InitModule && Class && Class->Scripter) InitScriptUnitModule(Class->Scripter, Module);
}

/// An instance going: its handlers go back, its scripter forgets it, its class loses a reference.
void ModuleGoing(TComponent* Module, TScriptModuleClass*& Class) {
  if (Class && Class->Scripter) ReleaseScriptUnitModule(Class->Scripter, Module);
  RestoreModuleEvents(Module, &CallScriptRunner);
  ReleaseModuleClassRef(std::exchange(Class, nullptr));
}

}  // namespace

TClass TScriptUnitForm::StaticClass() {
  static const TMetaClass Meta("TScriptUnitForm", TForm::StaticClass(), "dcscript");
  return &Meta;
}

TClass TScriptUnitForm::ClassType() const { return FClass ? FClass : StaticClass(); }

TScriptUnitForm::TScriptUnitForm(TComponent* AOwner, TScriptModuleClass* Class, bool InitModule)
    : TForm(AOwner, 0), FClass(Class), FInitModule(InitModule) {
  AddModuleClassRef(FClass);
}

void TScriptUnitForm::AfterConstruction() {
  TForm::AfterConstruction();
  ModuleMade(this, FClass, FInitModule);
}

TScriptUnitForm::~TScriptUnitForm() { ModuleGoing(this, FClass); }

TClass TScriptUnitDataModule::StaticClass() {
  static const TMetaClass Meta("TScriptUnitDataModule", TDataModule::StaticClass(), "dcscript");
  return &Meta;
}

TClass TScriptUnitDataModule::ClassType() const { return FClass ? FClass : StaticClass(); }

TScriptUnitDataModule::TScriptUnitDataModule(TComponent* AOwner, TScriptModuleClass* Class, bool InitModule)
    : TDataModule(AOwner, 0), FClass(Class), FInitModule(InitModule) {
  AddModuleClassRef(FClass);
}

void TScriptUnitDataModule::AfterConstruction() {
  TDataModule::AfterConstruction();
  ModuleMade(this, FClass, FInitModule);
}

TScriptUnitDataModule::~TScriptUnitDataModule() { ModuleGoing(this, FClass); }

// --- Unit modules ------------------------------------------------------------------------------

void InitScriptUnitModule(TDCScripter* Scripter, TComponent* Module) {
  TCompFiler Filer;
  TMemoryStream Form;
  if (!Scripter->FModuleFormFile.empty() && Scripter->ReadModuleForm(Scripter->FilerID, Scripter->FModuleFormFile, Form)) {
    Filer.GlobalLookup = true;
    AnsiString RootName;
    Filer.LoadFromStream(Form, Module, RootName);
  }
  if (TScriptRunner* R = Scripter->Runner()) {
    R->AddNamedItem(Module->Name(), true, GetObjectDispatch(Module).Get());
    LinkModuleEventsWithFiler(Module, {&CallScriptRunner, R}, Scripter->LinkModuleEvents, &Filer);
    // A module whose creation failed is not shown: its run ends after the error.
    if (!CallOnCreate(Module)) Scripter->FStopped = true;
  }
  if (Scripter->OnModuleLoaded) Scripter->OnModuleLoaded(Scripter, Module, Filer.RootClassName);
  Scripter->FUnitModules.push_back(Module);
  Module->FreeNotification(Scripter);
}

void ReleaseScriptUnitModule(TDCScripter* Scripter, TComponent* Module) {
  auto& List = Scripter->FUnitModules;
  auto It = std::find(List.begin(), List.end(), Module);
  if (It == List.end()) return;
  List.erase(It);
  if (Scripter->Runner()) RestoreModuleEvents(Module, &CallScriptRunner);
  Module->RemoveFreeNotification(Scripter);
}

// --- Start-up ----------------------------------------------------------------------------------

namespace {

class TInternalRun : public TScriptRunHandle {
public:
  explicit TInternalRun(TScripterBase* Scripter) : FScripter(Scripter) {}
  bool IsActive() override { return IsRunActive({nullptr, FScripter}); }
  void Stop() override { StopRun({nullptr, FScripter}); }

private:
  TScripterBase* FScripter;
};

}  // namespace

void Initialize_dcScripter() {
  RegisterRunVerbs();
  ScripterClass = TDCScripter::StaticClass();
  RegisterCreateNew(TScriptUnitForm::StaticClass(), &CreateNewModule);
  RegisterCreateNew(TScriptUnitDataModule::StaticClass(), &CreateNewModule);
  SetInternalRunProc([](const std::vector<TProjectUnit>& Units) -> std::shared_ptr<TScriptRunHandle> {
    TRunUnits List;
    for (const TProjectUnit& U : Units) List.push_back({U.UnitName, U.FileName, U.FilerID});
    TScripterBase* Scripter = RunProgram(List);
    if (!Scripter) return nullptr;
    if (!Scripter->GetModuleOwner()) {
      // A script without a form has finished its main body.
      delete Scripter;
      return nullptr;
    }
    return std::make_shared<TInternalRun>(Scripter);
  });
}

}  // namespace qw

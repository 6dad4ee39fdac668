// The output framework for scripts: its free routines (notifying the running generator of the
// files it writes, the status bar, the outputer's error and warning log, a schematic document's
// unique key) and its ten classes with their constructors, methods and fields. A virtual
// operation is called through the object, so a concrete generator's own version answers. Fields
// are read-only properties over the framework's members: an object's number as a reference, the
// first four bytes of a record, strings and integers as they are.
#include <cstring>

#include "base/SafeCall.h"
#include "base/Strings.h"
#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/Dependents.h"
#include "bindings/HostUnits.h"
#include "design/OutputGenerator.h"
#include "design/PCBBoard.h"

namespace qw {

namespace {

using namespace bind;
using RT_Workspace::IDocument;
using RT_Workspace::IProject;

// Each entry ties a host function, fixed at compile time as a template argument, to the name and
// the declaration text given for scripts. The compiler checks only the function. The two strings
// are plain text, so a changed parameter list in the host function has to be carried over to its
// declaration by hand.
const TEntry cRoutines[] = {
    HostRoutine<&Notify_BeginGeneratingOutputFile>("Notify_BeginGeneratingOutputFile",
                                                   "procedure(const GeneratedFileName: string)"),
    HostRoutine<&Notify_FinishGeneratingOutputFile>("Notify_FinishGeneratingOutputFile",
                                                    "procedure(const GeneratedFileName: string)"),
    HostRoutine<&SetStatus1>("SetStatus1", "procedure(S: string)"),
    HostRoutine<&SetStatus2>("SetStatus2", "procedure(S: string)"),
    HostRoutine<&Log_OutputerError>("Log_OutputerError", "procedure(S: string)"),
    HostRoutine<&Log_OutputerWarning>("Log_OutputerWarning", "procedure(S: string)"),
    HostRoutine<&GetSchUniqueKey>("GetSchUniqueKey", "function(ADocument: IDocument): string"),
};

/// An interface for scripts: nil as Null, an object of ours as itself.
template <class I>
Variant Intf(I* P) {
  // This overload takes a plain pointer and the one below a smart pointer, so the tables can wrap
  // whatever a getter returns without caring which of the two it is. A null P needs no test by the
  // caller, because it becomes Null in the script.
  return NewInterfaceObject(P);
}
template <class I>
Variant Intf(const ComPtr<I>& P) {
  // The pointer is only borrowed for the call. P keeps its own reference meanwhile, even when it
  // is a temporary returned by a getter, since a temporary lives until the end of the full
  // expression that made it.
  return NewInterfaceObject(P.Get());
}
/// The first four bytes of a record field.
Integer Head(const void* P) {
  // P must point to at least four readable bytes, and null is not tested for. The bytes are taken
  // in the machine's own order: on a little-endian machine a record starting with 2A 00 00 00
  // reads as 42, and whatever follows those bytes is not looked at.
  Integer V;
  // The bytes are copied instead of reading through a cast pointer, because a record need not be
  // aligned or typed as an Integer. Such a cast would break the language's aliasing rules and
  // leave the result undefined.
  std::memcpy(&V, P, sizeof V);
  return V;
}
/// A read-only field over Get.
template <class C, auto Get>
constexpr TEntry ReadOnlyField(const char* Name, const char* TypeName) {
  // The entry is built as an ordinary property with a getter and no setter, which is what makes it
  // read-only. Then only its kind is switched to field. Get is a template argument, so each field
  // has its own accessor fixed at compile time and the entry carries no state of its own.
  TEntry E = Property<C, Get>(Name, TypeName);
  E.Kind = TKind::Field;
  return E;
}

/// The file maker scripts create: its output is what a concrete maker writes, so the base one
/// has none to write.
class TBaseFileMaker final : public TOutputFileMaker {
public:
  using TOutputFileMaker::TOutputFileMaker;
  // The script's Generate entry calls through a pointer to the virtual member, so a maker created
  // from a script ends up here and the script receives this exception. A concrete maker handed out
  // by the host runs its own override through the same entry.
  void Generate() override { throw EAbstractError("Abstract Error"); }
};

// The class argument is ignored, so the result is a plain TDocumentToPrint whichever class
// reference the call came through. The smart pointer made from the script's value is a temporary:
// it covers the constructor call and lets go of its reference when the return statement ends.
TObject* NewDocumentToPrint(const TMetaClass*, const Variant& ADocument) {
  return new TDocumentToPrint(ScriptInterface<IDocument>(ADocument).Get());
}
// The page is created with a plain new and is not registered with the renderer here, unlike the
// makers and wizards below, which go through MadeAround. The renderer pointer is handed to the
// constructor as it came, without a null test.
TObject* NewGeneratedPage(const TMetaClass*, TPageRenderer* APageRenderer) {
  return new TGeneratedPage(APageRenderer);
}
// Scripts get the local TBaseFileMaker, because its Generate has a body and the class can
// therefore be instantiated. S is passed twice, to the constructor and to MadeAround, and both
// must be the same object: the second names the settings that the maker is built around, with
// OwnerFreed as the member that goes with that link.
TObject* NewFileMaker(const TMetaClass*, TOutputSettings* S) {
  return MadeAround<&TBaseFileMaker::OwnerFreed>(new TBaseFileMaker(S), S);
}
// Preferences and settings are made by the static New of their own class and not by new here, so
// any set-up done in that factory applies to objects created by scripts too. The class reference
// is not used.
TObject* NewPreferences(const TMetaClass*, TOutputGenerator* G) {
  return TOutputPreferences::New<TOutputPreferences>(G);
}
// The two forms pass the class reference C on to NewAround, where the other constructor functions
// drop it. A class reference other than the base form therefore still reaches the code that
// creates the form.
TObject* NewPreferencesForm(const TMetaClass* C, TOutputPreferences* P) {
  return NewAround<TOutputPreferencesForm>(C, P);
}
TObject* NewPropertiesForm(const TMetaClass* C, TOutputSettings* S) { return NewAround<TOutputPropertiesForm>(C, S); }
TObject* NewSettings(const TMetaClass*, TOutputGenerator* G) { return TOutputSettings::New<TOutputSettings>(G); }
// X and Y are the wizard's start position and go to the constructor in that order. Scripts can
// read them back through the StartX and StartY fields. As with the file maker, S is both the
// constructor argument and the object the wizard is tied to.
TObject* NewWizard(const TMetaClass*, TOutputSettings* S, Integer X, Integer Y) {
  return MadeAround<&TOutputWizard::OwnerFreed>(new TOutputWizard(S, X, Y), S);
}

// The accessors every settings-side class has: the generator's document, board, folders and
// project, reached through Owner.
template <class C, auto Owner>
struct TGeneratorReads {
  // Owner is a compile-time function that finds the generator for one class, so the getters are
  // written once and instantiated per class. A null generator is a normal answer, and each getter
  // turns it into an empty value instead of failing. The lookup runs anew for the test and for the
  // use, so an Owner function should stay cheap and free of side effects.
  static TOutputGenerator* G(C* Self) { return Owner(Self); }
  static AnsiString DocumentPath(C* S) { return G(S) ? G(S)->DocumentPathText() : AnsiString(); }
  static TObject* Board(C* S) { return G(S) ? G(S)->Board() : nullptr; }
  // Zero stands for no generator. Only preferences and settings list this getter in the member
  // table; the other instantiations leave it unused, which costs nothing because members of a
  // template are compiled only when something refers to them.
  static Integer BoardHandle(C* S) { return G(S) ? G(S)->BoardHandle() : 0; }
  static AnsiString TargetFolder(C* S) { return G(S) ? G(S)->TargetFolder() : AnsiString(); }
  static AnsiString PredefinedOutput(C* S) { return G(S) ? G(S)->PredefinedOutput() : AnsiString(); }
  // The null case passes through Intf as well, so a script sees Null when there is no generator
  // and also when the generator has no project. It cannot tell the two apart from this result.
  static Variant Project(C* S) { return Intf(G(S) ? G(S)->Project() : nullptr); }
};

// Null is accepted because the maker, properties form and wizard functions below pass their
// settings in without checking them. This single test covers an object that has no settings, and
// the getters then return their empty values.
TOutputGenerator* OfSettings(TOutputSettings* S) { return S ? S->OutputGenerator() : nullptr; }
// The path is maker, settings, generator. A break at either of the last two steps gives null,
// while M itself must not be null, since it is the object the script made the call on.
TOutputGenerator* OfMaker(TOutputFileMaker* M) { return OfSettings(M->OutputSettings()); }
TOutputGenerator* OfPreferences(TOutputPreferences* P) { return P->OutputGenerator(); }
// A preferences form reaches the generator through its preferences instead of settings, so it
// needs its own null test on that middle step.
TOutputGenerator* OfPreferencesForm(TOutputPreferencesForm* F) {
  return F->OutputPreferences() ? F->OutputPreferences()->OutputGenerator() : nullptr;
}
TOutputGenerator* OfPropertiesForm(TOutputPropertiesForm* F) { return OfSettings(F->OutputSettings()); }
TOutputGenerator* OfWizard(TOutputWizard* W) { return OfSettings(W->OutputSettings()); }
// No null test is made because S is the very object the call was made on. OfSettings is for
// settings fetched from another object, where null can occur.
TOutputGenerator* OfSettingsSelf(TOutputSettings* S) { return S->OutputGenerator(); }

using DP = TDocumentToPrint;
using GP = TGeneratedPage;
using FM = TOutputFileMaker;
using OG = TOutputGenerator;
using PR = TOutputPreferences;
using PF = TOutputPreferencesForm;
using SF = TOutputPropertiesForm;
using OS = TOutputSettings;
using WZ = TOutputWizard;
using RR = TPageRenderer;
using FMR = TGeneratorReads<FM, &OfMaker>;
using PRR = TGeneratorReads<PR, &OfPreferences>;
using PFR = TGeneratorReads<PF, &OfPreferencesForm>;
using SFR = TGeneratorReads<SF, &OfPropertiesForm>;
using OSR = TGeneratorReads<OS, &OfSettingsSelf>;
using WZR = TGeneratorReads<WZ, &OfWizard>;

// The narrow string is taken to be UTF-8. Only the GetOutputMediumType method uses this, since it
// is declared as WideString, while the fOutputMediumType field returns the same text as a narrow
// string without converting it.
WideString W(const AnsiString& S) { return Utf8ToWide(S); }

// The host's safecall operations, their failure raised in the script.
template <class R>
R Safe(OG* G, HRESULT (OG::*F)(R*)) {
  // R{} gives a defined starting value, such as False, 0, a null pointer or an empty string, so
  // the operation is never handed uninitialised storage. The helper fits only operations whose
  // sole parameter is the result pointer; those that also take an index or coordinates repeat the
  // same steps by hand in the table.
  R Result{};
  // The check comes before the return, so a result that a failed call may have half written never
  // reaches the script. With a failure code such as E_FAIL, OleCheck raises and the last line is
  // not executed. Success codes, S_FALSE included, let the result through.
  OleCheck((G->*F)(&Result));
  return Result;
}

/// The page options a script hands over: nothing for nil, a record wrapper, nothing else.
void SetPageOptionsToDefault(OG* G, const Variant& PageOptions) {
  // The wrapper pointer serves only as a test of what the script passed. A value that is not a
  // record wrapper ends the call quietly: the generator is not called and the script gets no
  // error.
  IDCRecordWrapper* Wrapper = declared::RecordWrapperOf(PageOptions);
  if (!Wrapper) return;
  // The options go to the generator as IDispatch, not as the wrapper itself. Keeping them in a
  // named smart pointer holds a reference until the function returns, so the object cannot
  // disappear during the call or while its result is checked.
  ComPtr<IDispatch> Dispatch = ScriptInterface<IDispatch>(PageOptions);
  OleCheck(G->SetPageOptionsToDefault(Dispatch.Get()));
}

// Entries are grouped by class, and the first parameter of each accessor is the object called on.
// A member pointer is used where the signature already fits; elsewhere a captureless lambda adapts
// it, and the leading plus turns that lambda into the function pointer the template takes.
// TOutputGenerator and TPageRenderer have no Constructor entry, so this table gives scripts no way
// to create them.
const TEntry cMembers[] = {
    Constructor<DP, &NewDocumentToPrint>("Create", "constructor(ADocument: IDocument)"),

    Constructor<GP, &NewGeneratedPage>("Create", "constructor(APageRenderer: TPageRenderer)"),
    Method<GP, &GP::ClosePage>("ClosePage", "procedure"),

    Constructor<FM, &NewFileMaker>("Create", "constructor(AOutputSettings: TOutputSettings)"),
    Method<FM, &FM::Generate>("Generate", "procedure"),
    Method<FM, +[](FM* M) { return M->GetFolderPath(); }>("GetFolderPath", "function: string"),
    Method<FM, +[](FM* M, const AnsiString& D) { M->SetFolderPath(D.substr(0, 255)); }>(
        "SetFolderPath", "procedure(ADirectory: string)"),
    Method<FM, +[](FM* M) { return M->GetOutputStatus(); }>("GetOutputStatus", "function: Boolean"),
    Method<FM, +[](FM* M, bool S) { M->SetOutputStatus(S); }>("SetOutputStatus", "procedure(Status: Boolean)"),
    Method<FM, +[](FM* M, const AnsiString& P, const AnsiString& E, const AnsiString& K) {
      // All three arguments are strings, so the compiler would not notice a swap. The order has to
      // stay prefix, extension, editor kind, as in the declaration below.
      return M->MakeAddressForOutputFile(P, E, K);
    }>("MakeAddressForOutputFile", "function(Prefix: string; Extension: string; EditorKind: string): string"),
    Method<FM, +[](FM* M, const AnsiString& S) { return M->MakeOutputFilenameFromName(S); }>(
        "MakeOutputFilenameFromName", "function(S: string): string"),
    Method<FM, +[](FM* M, const AnsiString& F, const AnsiString& E) { return M->MakeOutputFilename(F, E); }>(
        "MakeOutputFilename", "function(FileName: string; Extension: string): string"),
    Method<FM, +[](FM* M, const AnsiString& E) { return M->MakeOutputFilenameFromExtension(E); }>(
        "MakeOutputFilenameFromExtension", "function(Extension: string): string"),
    Method<FM, +[](FM* M, const AnsiString& F, AnsiString& A) { return M->PrepareOutputFolder(F, A); }>(
        "PrepareOutputFolder", "function(FolderName: string; var OutputFolderAddress: string): Boolean"),
    Method<FM, +[](FM* M, const AnsiString& F, const AnsiString& S, AnsiString& A) {
      // A is a non-const reference matching the var parameter in the declaration, so the prepared
      // address goes back through the caller's variable while the Boolean result reports the
      // outcome. PrepareOutputFolder above works in the same way with one input fewer.
      return M->PrepareSubFolder(F, S, A);
    }>("PrepareSubFolder",
       "function(FolderAddress: string; SubFolderName: string; var PreparedSubFolderAddress: string): Boolean"),
    Method<FM, &FMR::DocumentPath>("DocumentPath", "function: string"),
    Method<FM, &FMR::Board>("Board", "function: TPcbBoard"),
    Method<FM, &FMR::TargetFolder>("TargetFolder", "function: string"),
    Method<FM, &FMR::PredefinedOutput>("PredefinedOutput", "function: string"),
    Method<FM, &FMR::Project>("Project", "function: IProject"),
    Method<FM, +[](FM* M, const AnsiString& F) { M->Notify_BeginGeneratingOutputFile(F); }>(
        "Notify_BeginGeneratingOutputFile", "procedure(GeneratedFileName: string)"),
    Method<FM, +[](FM* M, const AnsiString& F) { M->Notify_FinishGeneratingOutputFile(F); }>(
        "Notify_FinishGeneratingOutputFile", "procedure(GeneratedFileName: string)"),
    Method<FM, +[](FM* M) {
      // Without a generator the request is simply dropped. The queries that follow use the same
      // lookup and answer False or an empty string in that case, so a maker with no settings can
      // still be asked about cancelling, opening outputs or adding to the project.
      if (OG* G = OfMaker(M)) G->AllowGenerateCancel();
    }>("AllowGenerateCancel", "procedure"),
    Method<FM, +[](FM* M) { return OfMaker(M) && OfMaker(M)->CheckGenerateCancelled(); }>("CheckGenerateCancelled",
                                                                                          "function: Boolean"),
    Method<FM, +[](FM* M) { return OfMaker(M) ? OfMaker(M)->ExplicitTargetFileName : AnsiString(); }>(
        "ExplicitTargetFileName", "function: string"),
    Method<FM, +[](FM* M) { return OfMaker(M) && OfMaker(M)->OpenOutputs; }>("OpenOutputs", "function: Boolean"),
    Method<FM, +[](FM* M) { return OfMaker(M) && OfMaker(M)->AddToProject; }>("AddToProject", "function: Boolean"),
    Method<FM, +[](FM* M, const AnsiString& S) { M->ShowError(S); }>("ShowError", "procedure(const S: string)"),

    Method<OG, +[](OG* G) { return Safe<WordBool>(G, &OG::RunGenerator); }>("RunGenerator", "function: WordBool"),
    Method<OG, +[](OG* G, Integer X, Integer Y) {
      // Safe cannot be used here because the operation also takes X and Y. R starts as the zero
      // value of the enumeration, the status is checked first, and only then is the result
      // converted to a plain Integer for the script.
      TDialogResult R{};
      OleCheck(G->RunWizard(X, Y, &R));
      return Integer(R);
    }>("RunWizard", "function(X: Integer; Y: Integer): TDialogResult"),
    Method<OG, +[](OG* G) { OleCheck(G->ParameterTransferBegin()); }>("ParameterTransferBegin", "procedure"),
    Method<OG, +[](OG* G) { return Safe<Integer>(G, &OG::GetParameterCount); }>("GetParameterCount",
                                                                                "function: Integer"),
    Method<OG, +[](OG* G, Integer I) {
      // The index is passed on without a range check here, so an index the generator refuses shows
      // up as the exception raised by OleCheck. R starts empty and is returned only after a
      // successful call.
      WideString R;
      OleCheck(G->GetParameterValue(I, &R));
      return R;
    }>(
        "GetParameterValue", "function(Index: Integer): WideString"),
    Method<OG, +[](OG* G, const WideString& V) { OleCheck(G->AddParameter(V)); }>(
        "AddParameter", "procedure(const Value: WideString)"),
    Method<OG, +[](OG* G) { OleCheck(G->ClearParameters()); }>("ClearParameters", "procedure"),
    Method<OG, +[](OG* G) { OleCheck(G->ParameterTransferEnd()); }>("ParameterTransferEnd", "procedure"),
    Method<OG, +[](OG* G) { return Safe<WideString>(G, &OG::GetName); }>("GetName", "function: WideString"),
    Method<OG, +[](OG* G, const WideString& F) { OleCheck(G->SetOutputPath(F)); }>(
        "SetOutputPath", "procedure(const ATargetFolder: WideString)"),
    Method<OG, +[](OG* G, const WideString& T) { OleCheck(G->SetOutputMediumType(T)); }>(
        "SetOutputMediumType", "procedure(const OutputMediumType: WideString)"),
    Method<OG, +[](OG* G, Integer I) {
      // The handle is unsigned, matching the Cardinal in the declaration, and begins at 0 so that
      // a successful call which writes nothing still gives a defined value.
      Cardinal R = 0;
      OleCheck(G->GetPageHandle(I, &R));
      return R;
    }>(
        "GetPageHandle", "function(PageIndex: Integer): Cardinal"),
    Method<OG, &SetPageOptionsToDefault>("SetPageOptionsToDefault", "procedure(const PageOptions: IDispatch)"),
    Method<OG, +[](OG* G) { return Safe<WordBool>(G, &OG::RunPropertiesForm); }>("RunPropertiesForm",
                                                                                  "function: WordBool"),
    Method<OG, +[](OG* G) { return Safe<WordBool>(G, &OG::RunPreferencesForm); }>("RunPreferencesForm",
                                                                                   "function: WordBool"),
    Method<OG, +[](OG* G, Integer I) {
      // The page arrives as an interface pointer but is returned as an object. It is first cast
      // down to TGeneratedPage and then converted to TObject, which lets the compiler adjust the
      // address between the two bases. The downcast is unchecked at run time, so it relies on the
      // generator's pages being TGeneratedPage objects. No page gives the script nil.
      IGeneratedPage* Page = nullptr;
      OleCheck(G->GetPageInterface(I, &Page));
      return static_cast<TObject*>(Page ? static_cast<TGeneratedPage*>(Page) : nullptr);
    }>("GetPageInterface", "function(APageIndex: Integer): IGeneratedPage"),
    Method<OG, +[](OG* G) { return Safe<WideString>(G, &OG::GetExplicitTargetFileName); }>(
        "GetExplicitTargetFileName", "function: WideString"),
    Method<OG, +[](OG* G, const WideString& F) { OleCheck(G->SetExplicitTargetFileName(F)); }>(
        "SetExplicitTargetFileName", "procedure(const AExplicitTargetFileName: WideString)"),
    Method<OG, +[](OG* G) { return Safe<WordBool>(G, &OG::GetOpenOutputs); }>("GetOpenOutputs", "function: WordBool"),
    Method<OG, +[](OG* G, WordBool V) { OleCheck(G->SetOpenOutputs(V)); }>("SetOpenOutputs",
                                                                           "procedure(AOpenOutputs: WordBool)"),
    Method<OG, +[](OG* G) { return Safe<WordBool>(G, &OG::GetAddToProject); }>("GetAddToProject",
                                                                               "function: WordBool"),
    Method<OG, +[](OG* G, WordBool V) { OleCheck(G->SetAddToProject(V)); }>("SetAddToProject",
                                                                            "procedure(AAddToProject: WordBool)"),
    Method<OG, +[](OG* G, TStringList* L) { G->Export_ToParameterSet(L); }>("Export_ToParameterSet",
                                                                            "procedure(ParameterSet: TStringList)"),
    Method<OG, +[](OG* G, TStringList* L) { G->Import_FromParameterSet(L); }>(
        "Import_FromParameterSet", "procedure(ParameterSet: TStringList)"),
    Method<OG, +[](OG* G) { OleCheck(G->CreateAndLoadPCB()); }>("CreateAndLoadPCB", "procedure"),
    Method<OG, +[](OG* G) { G->UnloadAndFreePCB(); }>("UnloadAndFreePCB", "procedure"),
    Method<OG, +[](OG* G) { return W(G->GetOutputMediumType()); }>("GetOutputMediumType", "function: WideString"),
    Method<OG, +[](OG* G, Integer K, const AnsiString& D) { G->Notify(TOutputNotificationKind(K), D); }>(
        "Notify", "procedure(NotificationKind: TOutputNotificationKind; Data: PAnsiChar)"),
    Method<OG, +[](OG* G, const WideString& F) { OleCheck(G->Notify_BeginGeneratingOutputFile(F)); }>(
        "Notify_BeginGeneratingOutputFile", "procedure(const GeneratedFileName: WideString)"),
    Method<OG, +[](OG* G, const WideString& F) { OleCheck(G->Notify_FinishGeneratingOutputFile(F)); }>(
        "Notify_FinishGeneratingOutputFile", "procedure(const GeneratedFileName: WideString)"),
    Method<OG, +[](OG* G, const WideString& F) { OleCheck(G->Notify_BeginPrintingDocument(F)); }>(
        "Notify_BeginPrintingDocument", "procedure(const GeneratedFileName: WideString)"),
    Method<OG, +[](OG* G, const WideString& F) { OleCheck(G->Notify_FinishPrintingDocument(F)); }>(
        "Notify_FinishPrintingDocument", "procedure(const GeneratedFileName: WideString)"),
    Method<OG, +[](OG* G) { return Safe<WideString>(G, &OG::GetDocumentPath); }>("GetDocumentPath",
                                                                                 "function: WideString"),
    Method<OG, +[](OG* G, const WideString& P) { OleCheck(G->SetDocumentPath(P)); }>(
        "SetDocumentPath", "procedure(const ADocumentPath: WideString)"),
    Method<OG, +[](OG* G) { return Intf(G->Project()); }>("GetProject", "function: IProject"),
    Method<OG, +[](OG* G) { return Safe<TObject*>(G, &OG::GetBoard); }>("GetBoard", "function: TObject"),
    Method<OG, +[](OG* G) { return Safe<TObject*>(G, &OG::GetOutputSettings); }>("GetOutputSettings",
                                                                                 "function: TObject"),
    Method<OG, +[](OG* G) { return Safe<Cardinal>(G, &OG::GetBoardHandle); }>("GetBoardHandle", "function: Cardinal"),
    Method<OG, +[](OG* G) { G->AllowGenerateCancel(); }>("AllowGenerateCancel", "procedure"),
    Method<OG, +[](OG* G) { return G->CheckGenerateCancelled(); }>("CheckGenerateCancelled", "function: Boolean"),

    Constructor<PR, &NewPreferences>("Create", "constructor(AOutputGenerator: TOutputGenerator)"),
    Method<PR, +[](PR* P) { P->SetState_Default(); }>("SetState_Default", "procedure"),
    Method<PR, +[](PR* P) { P->Export_ToIniFile(); }>("Export_ToIniFile", "procedure"),
    Method<PR, +[](PR* P) { P->Import_FromIniFile(); }>("Import_FromIniFile", "procedure"),
    Method<PR, &PRR::Board>("Board", "function: TPcbBoard"),
    Method<PR, &PRR::BoardHandle>("BoardHandle", "function: Integer"),
    Method<PR, &PRR::DocumentPath>("DocumentPath", "function: string"),
    Method<PR, &PRR::TargetFolder>("TargetFolder", "function: string"),
    Method<PR, &PRR::PredefinedOutput>("PredefinedOutput", "function: string"),
    Method<PR, &PRR::Project>("Project", "function: IProject"),

    Constructor<PF, &NewPreferencesForm>("Create", "constructor(AOutputPreferences: TOutputPreferences)"),
    Method<PF, +[](PF* F) { F->SetState_Controls(); }>("SetState_Controls", "procedure"),
    Method<PF, +[](PF* F) { F->GetState_Controls(); }>("GetState_Controls", "procedure"),
    Method<PF, +[](PF* F) { return F->DefaultHelpFile(); }>("DefaultHelpFile", "function: string"),
    Method<PF, &PFR::DocumentPath>("DocumentPath", "function: string"),
    Method<PF, &PFR::Board>("Board", "function: TPcbBoard"),
    Method<PF, &PFR::TargetFolder>("TargetFolder", "function: string"),
    Method<PF, &PFR::PredefinedOutput>("PredefinedOutput", "function: string"),
    Method<PF, &PFR::Project>("Project", "function: IProject"),

    Constructor<SF, &NewPropertiesForm>("Create", "constructor(AOutputSettings: TOutputSettings)"),
    Method<SF, +[](SF* F) { F->SetState_Controls(); }>("SetState_Controls", "procedure"),
    Method<SF, +[](SF* F) { F->GetState_Controls(); }>("GetState_Controls", "procedure"),
    Method<SF, +[](SF* F) { return F->PreProcess(); }>("PreProcess", "function: Boolean"),
    Method<SF, +[](SF* F) { return F->PostProcess(); }>("PostProcess", "function: Boolean"),
    Method<SF, +[](SF* F) { return F->DefaultHelpFile(); }>("DefaultHelpFile", "function: string"),
    Method<SF, &SFR::DocumentPath>("DocumentPath", "function: string"),
    Method<SF, &SFR::Board>("Board", "function: TPcbBoard"),
    Method<SF, &SFR::TargetFolder>("TargetFolder", "function: string"),
    Method<SF, &SFR::PredefinedOutput>("PredefinedOutput", "function: string"),
    Method<SF, &SFR::Project>("Project", "function: IProject"),
    Method<SF, +[](SF* F) { F->RunPreferencesForm(); }>("RunPreferencesForm", "procedure"),

    Constructor<OS, &NewSettings>("Create", "constructor(AOutputGenerator: TOutputGenerator)"),
    Method<OS, +[](OS* S) { S->SetState_Default(); }>("SetState_Default", "procedure"),
    Method<OS, +[](OS* S, TStringList* L) { S->Export_ToParameterSet(L); }>("Export_ToParameterSet",
                                                                            "procedure(ParameterSet: TStringList)"),
    Method<OS, +[](OS* S, TStringList* L) { S->Import_FromParameterSet(L); }>(
        "Import_FromParameterSet", "procedure(ParameterSet: TStringList)"),
    Method<OS, +[](OS* S, AnsiString& P) { S->Export_ToParameters(P); }>("Export_ToParameters",
                                                                         "procedure(var Parameters: PAnsiChar)"),
    Method<OS, +[](OS* S, const AnsiString& P) { S->Import_FromParameters(P); }>("Import_FromParameters",
                                                                                 "procedure(Parameters: PAnsiChar)"),
    Method<OS, +[](OS* S) { S->InitializeFromDefaultOutput(); }>("InitializeFromDefaultOutput", "procedure"),
    Method<OS, +[](OS* S, const AnsiString& M) { S->ShowError(M); }>("ShowError", "procedure(const S: string)"),
    Method<OS, +[](OS* S, const AnsiString& M) { S->ShowWarning(M); }>("ShowWarning", "procedure(const S: string)"),
    Method<OS, &OSR::Board>("Board", "function: TPcbBoard"),
    Method<OS, &OSR::BoardHandle>("BoardHandle", "function: Integer"),
    Method<OS, &OSR::DocumentPath>("DocumentPath", "function: string"),
    Method<OS, &OSR::TargetFolder>("TargetFolder", "function: string"),
    Method<OS, &OSR::PredefinedOutput>("PredefinedOutput", "function: string"),
    Method<OS, &OSR::Project>("Project", "function: IProject"),

    Constructor<WZ, &NewWizard>("Create",
                                "constructor(AOutputSettings: TOutputSettings; AStartX: Integer; AStartY: Integer)"),
    Method<WZ, +[](WZ* Z) { Z->SetState_Controls(); }>("SetState_Controls", "procedure"),
    Method<WZ, +[](WZ* Z) { Z->GetState_Controls(); }>("GetState_Controls", "procedure"),
    Method<WZ, +[](WZ* Z, TObject* Sender) { Z->FormActivate(Sender); }>("FormActivate", "procedure(Sender: TObject)"),
    Method<WZ, &WZR::DocumentPath>("DocumentPath", "function: string"),
    Method<WZ, &WZR::Board>("Board", "function: TPcbBoard"),
    Method<WZ, &WZR::TargetFolder>("TargetFolder", "function: string"),
    Method<WZ, &WZR::PredefinedOutput>("PredefinedOutput", "function: string"),
    Method<WZ, &WZR::Project>("Project", "function: IProject"),

    Method<RR, +[](RR* R) { R->Run(); }>("Run", "procedure"),
    Method<RR, +[](RR* R) { R->SetupPageParameters(); }>("SetupPageParameters", "procedure"),
    Method<RR, +[](RR* R) { return R->PreProcessJob(); }>("PreProcessJob", "function: Boolean"),
    Method<RR, +[](RR* R) { return R->PostProcessJob(); }>("PostProcessJob", "function: Boolean"),
    Method<RR, +[](RR* R, Integer I) { return R->PreProcessDocument(I); }>("PreProcessDocument",
                                                                           "function(Index: Integer): Boolean"),
    Method<RR, +[](RR* R, Integer I) { return R->PostProcessDocument(I); }>("PostProcessDocument",
                                                                            "function(Index: Integer): Boolean"),
    Method<RR, +[](RR* R, Integer I) { return R->PreProcessPageSet(I); }>("PreProcessPageSet",
                                                                          "function(Index: Integer): Boolean"),
    Method<RR, +[](RR* R, Integer I) { return R->PostProcessPageSet(I); }>("PostProcessPageSet",
                                                                           "function(Index: Integer): Boolean"),
    Method<RR, +[](RR* R, Integer X, Integer Y) { return R->PreProcessPage(X, Y); }>(
        "PreProcessPage", "function(X: Integer; Y: Integer): Boolean"),
    Method<RR, +[](RR* R, Integer X, Integer Y) { return R->PostProcessPage(X, Y); }>(
        "PostProcessPage", "function(X: Integer; Y: Integer): Boolean"),
    Method<RR, +[](RR* R, TGeneratedPage* P, Integer TX, Integer TY, Integer D, Integer S, Integer N, Integer T) {
      // The six integers are tile X, tile Y, document number, page set number, page number and
      // total pages. Being of one type they can be swapped without a compile error, so this call,
      // the lambda's parameters and the declaration text must be kept in the same order.
      R->RenderPage(P, TX, TY, D, S, N, T);
    }>("RenderPage",
       "procedure(GeneratedPage: TGeneratedPage; TileX: Integer; TileY: Integer; DocumentNumber: Integer; "
       "PageSetNumber: Integer; PageNumber: Integer; TotalPages: Integer)"),
    Method<RR, +[](RR* R, const Variant& O) {
      // This is the same filter as in SetPageOptionsToDefault: a value that is not a record
      // wrapper is ignored and the renderer is not called. The interface made from O is a
      // temporary that stays alive until the call has returned.
      if (declared::RecordWrapperOf(O))
        R->GetPageDefaults(ScriptInterface<IDispatch>(O).Get());
    }>("GetPageDefaults", "procedure(const PageOptions: IDispatch)"),
    Method<RR, +[](RR* R) { return Intf(R->Project()); }>("Project", "function: IProject"),
    Method<RR, +[](RR* R) { return Intf(R->OutputGenerator()); }>("OutputGenerator", "function: IOutputGenerator"),
    Method<RR, +[](RR* R) { return WideToUtf8(R->DocumentPath()); }>("DocumentPath", "function: string"),
    Method<RR, +[](RR* R) { return R->GetTotalPageCount(); }>("GetTotalPageCount", "function: Integer"),
    Method<RR, +[](RR* R, const AnsiString& K) { R->LoadRequiredDocuments(K.substr(0, 255)); }>(
        "LoadRequiredDocuments", "procedure(DocumentKind: ShortString)"),
    Method<RR, +[](RR* R, Integer I) { return R->GetDocumentByIndex(I).substr(0, 255); }>(
        "GetDocumentByIndex", "function(Index: Integer): ShortString"),
    Method<RR, +[](RR* R, Integer I) { return Intf(R->GetDMDocumentByIndex(I)); }>(
        "GetDMDocumentByIndex", "function(Index: Integer): IDocument"),
    Method<RR, +[](RR* R) { return R->ReturnDocumentKind().substr(0, 255); }>("ReturnDocumentKind",
                                                                               "function: ShortString"),
    Method<RR, +[](RR* R, const Variant& D) {
      // A ShortString holds at most 255 characters, so longer text is cut: a key of 300 characters
      // comes back as its first 255, a shorter one unchanged, and an empty one stays empty because
      // starting at position 0 is valid for any length. Two keys that differ only after that point
      // look equal to a script. The other ShortString entries here, and SetFolderPath, cut at the
      // same length.
      return R->ReturnDocumentSortKey(ScriptInterface<IDocument>(D).Get()).substr(0, 255);
    }>("ReturnDocumentSortKey", "function(Document: IDocument): ShortString"),
    Method<RR, +[](RR* R, const AnsiString& S) { R->ShowError(S); }>("ShowError", "procedure(const S: string)"),
};

// These entries introduce the classes themselves, while their members sit in separate tables. A
// new class therefore needs an entry here as well as its entries in cMembers and cFields.
const TEntry cClasses[] = {Class<DP>(), Class<GP>(), Class<FM>(), Class<OG>(), Class<PR>(),
                           Class<PF>(), Class<SF>(), Class<OS>(), Class<WZ>(), Class<RR>()};

// Object results are cast to TObject* so that each lambda returns exactly that type and the
// binding sees an object, not some more derived pointer. RenderedPages gives the number of pages
// and not the list, so three rendered pages read as 3. TPageRenderer has no fields here; its
// values are reached through methods.
const TEntry cFields[] = {
    ReadOnlyField<DP, +[](DP* D) { return Intf(D->Document); }>("Document", "IDocument"),
    ReadOnlyField<DP, +[](DP* D) { return D->BackgroundLoaded; }>("BackgroundLoaded", "Boolean"),
    ReadOnlyField<GP, +[](GP* P) { return static_cast<TObject*>(P->Canvas()); }>("Canvas", "TObject"),
    ReadOnlyField<GP, +[](GP* P) { return static_cast<TObject*>(P->PageRenderer()); }>("PageRenderer", "TObject"),
    ReadOnlyField<GP, +[](GP* P) { return static_cast<TObject*>(P->Metafile()); }>("Metafile", "TObject"),
    ReadOnlyField<GP, +[](GP* P) { return Head(&P->DocumentData); }>("DocumentData", "Integer"),
    ReadOnlyField<GP, +[](GP* P) { return P->UniqueKey; }>("UniqueKey", "string"),
    ReadOnlyField<GP, +[](GP* P) { return Head(&P->TileRectangle); }>("TileRectangle", "Integer"),
    ReadOnlyField<GP, +[](GP* P) { return Head(&P->InputValues); }>("InputValues", "Integer"),
    ReadOnlyField<GP, +[](GP* P) { return P->WindowWidth; }>("WindowWidth", "Integer"),
    ReadOnlyField<GP, +[](GP* P) { return P->WindowHeight; }>("WindowHeight", "Integer"),
    ReadOnlyField<GP, +[](GP* P) { return Head(&P->ViewPort); }>("ViewPort", "Integer"),
    ReadOnlyField<GP, +[](GP* P) { return Head(&P->BoardOffSet); }>("BoardOffSet", "Integer"),
    ReadOnlyField<FM, +[](FM* M) { return M->TargetFilename; }>("TargetFilename", "string"),
    ReadOnlyField<FM, +[](FM* M) { return static_cast<TObject*>(M->OutputSettings()); }>("OutputSettings", "TObject"),
    ReadOnlyField<OG, +[](OG* G) { return Integer(G->RenderedPages().size()); }>("RenderedPages", "Integer"),
    ReadOnlyField<OG, +[](OG* G) { return static_cast<TObject*>(G->ParameterSet()); }>("ParameterSet", "TObject"),
    ReadOnlyField<OG, +[](OG* G) { return G->CallBackHandle(); }>("CallBackHandle", "Integer"),
    ReadOnlyField<OG, +[](OG* G) { return Intf(G->Project()); }>("Project", "IProject"),
    ReadOnlyField<OG, +[](OG* G) { return G->DocumentPathText(); }>("DocumentPath", "string"),
    ReadOnlyField<OG, +[](OG* G) { return G->TargetFolder(); }>("TargetFolder", "string"),
    ReadOnlyField<OG, +[](OG* G) { return G->PredefinedOutput(); }>("PredefinedOutput", "string"),
    ReadOnlyField<OG, +[](OG* G) { return static_cast<TObject*>(G->Board()); }>("Board", "TObject"),
    ReadOnlyField<OG, +[](OG* G) { return G->BoardHandle(); }>("BoardHandle", "Integer"),
    // The dialogs and the renderer live only while the generator runs them.
    ReadOnlyField<OG, +[](OG*) { return static_cast<TObject*>(nullptr); }>("OutputPropertiesForm", "TObject"),
    ReadOnlyField<OG, +[](OG*) { return static_cast<TObject*>(nullptr); }>("OutputPreferencesForm", "TObject"),
    ReadOnlyField<OG, +[](OG* G) { return G->Name; }>("Name", "string"),
    ReadOnlyField<OG, +[](OG* G) { return static_cast<TObject*>(G->OutputSettings()); }>("OutputSettings", "TObject"),
    ReadOnlyField<OG, +[](OG* G) { return static_cast<TObject*>(G->OutputPreferences()); }>("OutputPreferences",
                                                                                            "TObject"),
    ReadOnlyField<OG, +[](OG*) { return static_cast<TObject*>(nullptr); }>("PageRenderer", "TObject"),
    ReadOnlyField<OG, +[](OG* G) { return Head(G->PrintInputValues()); }>("PrintInputValues", "Integer"),
    ReadOnlyField<OG, +[](OG* G) { return Head(G->PrintPageOptions()); }>("PrintPageOptions", "Integer"),
    ReadOnlyField<OG, +[](OG* G) { return Head(G->PrintOutputValues()); }>("PrintOutputValues", "Integer"),
    ReadOnlyField<OG, +[](OG* G) { return G->ExplicitTargetFileName; }>("ExplicitTargetFileName", "string"),
    ReadOnlyField<OG, +[](OG* G) { return G->OpenOutputs; }>("OpenOutputs", "Boolean"),
    ReadOnlyField<OG, +[](OG* G) { return G->AddToProject; }>("AddToProject", "Boolean"),
    ReadOnlyField<OG, +[](OG* G) { return G->GetOutputMediumType(); }>("fOutputMediumType", "string"),
    ReadOnlyField<PR, +[](PR* P) { return static_cast<TObject*>(P->OutputGenerator()); }>("OutputGenerator",
                                                                                         "TObject"),
    ReadOnlyField<PF, +[](PF* F) { return static_cast<TObject*>(F->OutputPreferences()); }>("OutputPreferences",
                                                                                           "TObject"),
    ReadOnlyField<SF, +[](SF* F) { return static_cast<TObject*>(F->OutputSettings()); }>("OutputSettings", "TObject"),
    ReadOnlyField<OS, +[](OS* S) { return static_cast<TObject*>(S->OutputGenerator()); }>("OutputGenerator",
                                                                                         "TObject"),
    ReadOnlyField<WZ, +[](WZ* Z) { return Z->StartX(); }>("StartX", "Integer"),
    ReadOnlyField<WZ, +[](WZ* Z) { return Z->StartY(); }>("StartY", "Integer"),
    ReadOnlyField<WZ, +[](WZ* Z) { return static_cast<TObject*>(Z->OutputSettings()); }>("OutputSettings", "TObject"),
};

// The four units carry the same name, so routines, members, classes and fields all belong to one
// script unit although each table is registered separately. A table added later needs its own
// unit, a place in the accessors below and a RegisterUnit call.
const bind::TUnit cUnit{"RT_AbstractOutput_imp", cRoutines};
const bind::TUnit cMemberUnit{"RT_AbstractOutput_imp", cMembers};
const bind::TUnit cClassUnit{"RT_AbstractOutput_imp", cClasses};
const bind::TUnit cFieldUnit{"RT_AbstractOutput_imp", cFields};

// The flag is shared by the initialise and finalise functions below and records whether the four
// tables have been handed over since the last finalise.
bool Registered = false;

}  // namespace

// Only the free routines are returned here; the other three units come from the next function.
// Both hand out units with static storage, so the reference and the pointers stay valid while the
// program runs.
const bind::TUnit& RT_AbstractOutput_imp() { return cUnit; }
// The order is members, classes, fields, the same as in registration. The array size is part of
// the return type, so adding a unit changes the signature that callers see.
std::array<const bind::TUnit*, 3> RT_AbstractOutput_Classes() { return {&cMemberUnit, &cClassUnit, &cFieldUnit}; }

void Initialize_RT_AbstractOutput_imp() {
  // A repeated call returns at once, so the tables are not registered twice in a row and several
  // callers may each ask for initialisation.
  if (Registered) return;
  // The routines, the classes' constructors and methods, the classes, then their fields.
  RegisterUnit(cUnit);
  RegisterUnit(cMemberUnit);
  RegisterUnit(cClassUnit);
  RegisterUnit(cFieldUnit);
  // The flag is set last on purpose: if one of the registrations throws, it stays false, and a
  // later call starts again from the first table instead of treating a partly registered unit as
  // complete.
  Registered = true;
}

// This only resets the flag; the entries are not withdrawn here. The next initialise call
// therefore passes all four units to RegisterUnit again.
void Finalize_RT_AbstractOutput_imp() { Registered = false; }

}  // namespace qw

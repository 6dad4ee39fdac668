/*
 * Reaches the workspace, the workspace manager's server and the documents and projects behind
 * them, and adds text and table helpers for harness names, variants and violation kinds. The
 * document queries start from GetWorkspace, while the release manager is reached through the
 * client. In these lookups a missing object gives nil or a fixed answer, whereas a failing call is
 * raised by OleCheck. Both variant queries share one parameter search, and the violation functions
 * read one table by position. The cached library handle and entry are the only state kept between
 * calls.
 */
#include "host-contract/Workspace.h"

#include <cstdlib>

#include "base/Exceptions.h"
#include "base/Modules.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "base/StringList.h"
#include "host-contract/ClientServerInterface.h"

namespace qw {

using namespace RT_Workspace;

QW_CLASS_IMPL(TStringsAdapter, "RT_Workspace")

namespace {

using TGetWorkspaceEntry = HRESULT (*)(IWorkspace** Workspace);

// The workspace library as last found, and its entry (nil when the library lacks it).
HMODULE WorkspaceModule = nullptr;
// Belongs to WorkspaceModule: the two are set together, because the address means nothing once
// that module is gone.
TGetWorkspaceEntry WorkspaceEntry = nullptr;

// Compares without regard to case; both sides go through UTF-8 because SameText works on 8-bit
// text.
bool SameWide(const WideString& A, const WideString& B) { return SameText(WideToUtf8(A), WideToUtf8(B)); }

}  // namespace

ComPtr<IWorkspace> GetWorkspace() {
  ComPtr<IWorkspace> Result;
  // The library may have been unloaded (and loaded again elsewhere) since the last call: an entry
  // is called only while the module it came from is the one loaded now.
  HMODULE Module = GetModuleHandle(cWorkspaceLibraryName);
  if (Module != WorkspaceModule) {
    WorkspaceModule = Module;
    // When the library has gone, Module is nil and the entry is cleared with it, so the old
    // address cannot be called. An entry that is missing from a loaded library is remembered as
    // nil and not looked up again until the module changes.
    WorkspaceEntry = Module ? reinterpret_cast<TGetWorkspaceEntry>(GetProcAddress(Module, "GetWorkspace")) : nullptr;
  }
  // Without an entry the result stays nil, which callers take as "no workspace"; a failure
  // reported by the entry itself is raised instead.
  if (WorkspaceEntry) OleCheck(WorkspaceEntry(Result.Put()));
  return Result;
}

ComPtr<IWSM_ServerInterface> WSMServer() {
  ComPtr<IClient> C = Client();
  if (!C) return {};
  ComPtr<IServerModule> Module = OleCheck(&IClient::GetServerModuleByName, C, u"WorkspaceManager");
  ComPtr<IWSM_ServerInterface> Result;
  // The answer of QueryInterface is deliberately not passed to OleCheck: a server module that
  // lacks this interface gives nil, the same as no module at all.
  if (Module) Module->QueryInterface(IWSM_ServerInterface::IID, reinterpret_cast<void**>(Result.Put()));
  return Result;
}

ComPtr<IReleaseManager> GetReleaseManager() {
  ComPtr<IWSM_ServerInterface> Server = WSMServer();
  if (!Server) return {};
  return OleCheck(&IWSM_ServerInterface::GetReleaseManager, Server);
}

// Nil has three causes that the caller cannot tell apart: no workspace, a path the workspace does
// not know, or a document without a project.
ComPtr<IProject> GetProjectOfDocument(const WideString& ADocPath) {
  ComPtr<IWorkspace> Workspace = GetWorkspace();
  if (!Workspace) return {};
  ComPtr<IDocument> Document = OleCheck(&IWorkspace::DM_GetDocumentFromPath, Workspace, ADocPath);
  if (!Document) return {};
  return OleCheck(&IDocument::DM_Project, Document);
}

// True is -1, the LongBool with all bits set, so test the result against 0 and not against 1. A
// path unknown to the workspace and a document without a project both count as free; with no
// workspace the answer is 0.
LongBool IsFreeDocument(const WideString& Filename) {
  ComPtr<IWorkspace> Workspace = GetWorkspace();
  if (!Workspace) return 0;
  ComPtr<IDocument> Document = OleCheck(&IWorkspace::DM_GetDocumentFromPath, Workspace, Filename);
  if (!Document) return -1;
  ComPtr<IProject> Project = OleCheck(&IDocument::DM_Project, Document);
  if (!Project) return -1;
  ComPtr<IProject> FreeDocuments = OleCheck(&IWorkspace::DM_FreeDocumentsProject, Workspace);
  WideString FreePath;
  if (FreeDocuments) FreePath = OleCheck(&IProject::DM_ProjectFullPath, FreeDocuments);
  // The projects are matched by full path, not by interface pointer. With no free-documents
  // project FreePath stays empty, so a project that has a path gives 0.
  return SameWide(OleCheck(&IProject::DM_ProjectFullPath, Project), FreePath) ? -1 : 0;
}

// -- Harness identifiers -------------------------------------------------------------------------

bool IsBusConnector(std::string_view ADesignItemID) {
  // The whole identifier must match, case ignored: "jb" is a bus connector, "JB1" is not.
  for (std::string_view Name : {"BUSCONNECTOR_I_O", "BUSCONNECTOR_O_I", "BUSCONNECTOR_IO", "JB"})
    if (SameText(ADesignItemID, Name)) return true;
  return false;
}

// The opening brace may stand anywhere but the closing one must come last: "Top.{A:B}" passes,
// "{A}.B" does not.
bool IsHarnessIdString(std::string_view S) { return !S.empty() && S.find('{') != S.npos && S.back() == '}'; }

AnsiString CleanHarnessItemID(std::string_view S) {
  // Takes off at most one brace at each end, so "{{A}}" becomes "{A}". Only a text with a leading
  // brace is cut to 255 characters, and the closing brace is looked for after that cut.
  if (!S.empty() && S.front() == '{') S = S.substr(1, 255);
  if (!S.empty() && S.back() == '}') S.remove_suffix(1);
  return AnsiString(S);
}

// The dot is put in only between two non-empty parts, so neither a leading nor a trailing dot
// arises from an empty one.
AnsiString ChainHarnessStrings(std::string_view AString1, std::string_view AString2) {
  if (AString1.empty()) return AnsiString(AString2);
  if (AString2.empty()) return AnsiString(AString1);
  AnsiString Result(AString1);
  Result += '.';
  Result += AString2;
  return Result;
}

// Splits an entry name at its first "{". "Top.{Inst:Kind}" gives the id "Kind" and the instance
// name "Top.Inst"; "{Kind}" gives "Kind" and an empty name; a text without a brace is returned
// whole as the id. AEntryName must not view either output string, as both are written while it is
// still being read.
void ExtractHarnessIdAndInstanceName(std::string_view AEntryName, AnsiString& AHarnessId,
                                     AnsiString& AHarnessInstanceName) {
  AHarnessId = AnsiString(AEntryName);
  AHarnessInstanceName.clear();
  size_t Brace = AEntryName.find('{');
  if (Brace == AEntryName.npos) return;
  AnsiString Cleaned = CleanHarnessItemID(AEntryName.substr(Brace));
  AHarnessId = Cleaned;
  std::string_view Instance;
  // The first colon divides, so in "A:B:C" the instance is "A" and the id "B:C". Without a colon
  // the whole cleaned text remains the id.
  size_t Colon = Cleaned.find(':');
  if (Colon != Cleaned.npos) {
    // Instance only views Cleaned, which must therefore stay unchanged until the names are joined
    // below.
    Instance = std::string_view(Cleaned).substr(0, Colon);
    AHarnessId = Cleaned.substr(Colon + 1);
  }
  std::string_view Prefix = AEntryName.substr(0, Brace);
  // ChainHarnessStrings adds its own dot; leaving this one would turn "Top." and "Inst" into
  // "Top..Inst".
  if (!Prefix.empty() && Prefix.back() == '.') Prefix.remove_suffix(1);
  AHarnessInstanceName = ChainHarnessStrings(Prefix, Instance);
}

// -- Variants ------------------------------------------------------------------------------------

TVariantGraphics GetVariantGraphicsFromString(std::string_view Value, TVariantGraphics Default) {
  // Case is ignored but the words must match in full; an empty or unknown text gives Default.
  if (SameText(Value, "Red Cross")) return eVariantGraphics_Cross;
  if (SameText(Value, "Gray Box")) return eVariantGraphics_MeshBox;
  return Default;
}

namespace {

// The value of the first parameter of the object named AName (case ignored).
bool FindParameter(IDMObject* AObject, std::string_view AName, AnsiString* AValue) {
  Integer Count = OleCheck(&IDMObject::DM_ParameterCount, AObject);
  for (Integer I = 0; I < Count; ++I) {
    ComPtr<IParameter> P = OleCheck(&IDMObject::DM_Parameters, AObject, I);
    // Nil entries are skipped, and the search ends at the first match, so a later parameter of the
    // same name is never seen.
    if (!P || !SameText(WideToUtf8(OleCheck(&IParameter::DM_Name, P)), AName)) continue;
    // AValue may be nil, for a caller that asks only whether the parameter exists; the value is
    // then not fetched.
    if (AValue) *AValue = WideToUtf8(OleCheck(&IParameter::DM_Value, P));
    return true;
  }
  return false;
}

}  // namespace

bool GetVariantParameterValue(IProjectVariant* AProjectVariant, std::string_view AParameterName, AnsiString& AValue) {
  // Cleared first, so a false answer never leaves an earlier value behind. The result, not the
  // text, tells whether the parameter exists, since a parameter may have an empty value.
  AValue.clear();
  return AProjectVariant && FindParameter(AProjectVariant, AParameterName, &AValue);
}

bool IsVariantParameterName(IProject* AProject, std::string_view AParameterName) {
  if (!AProject) return false;
  Integer Count = OleCheck(&IProject::DM_ProjectVariantCount, AProject);
  for (Integer I = 0; I < Count; ++I) {
    ComPtr<IProjectVariant> V = OleCheck(&IProject::DM_ProjectVariants, AProject, I);
    // One variant that has the parameter is enough, and the remaining variants are then not asked.
    if (V && FindParameter(V.Get(), AParameterName, nullptr)) return true;
  }
  return false;
}

// -- TStringsAdapter -----------------------------------------------------------------------------

HRESULT TStringsAdapter::GetCount(Integer* Result) {
  // SafeCall, here and in the next two methods, reports an exception as a failing HRESULT, since
  // none may cross the interface.
  return SafeCall([&] { *Result = FStrings->Count(); });
}

HRESULT TStringsAdapter::GetItem(Integer Index, WideString* Result) {
  return SafeCall([&] { *Result = Utf8ToWide(FStrings->Strings(Index)); });
}

HRESULT TStringsAdapter::IndexOf(const WideString& Value, Integer* Result) {
  // The list holds UTF-8 text, so the value is converted before the search, the reverse of what
  // GetItem does.
  return SafeCall([&] { *Result = FStrings->IndexOf(WideToUtf8(Value)); });
}

// -- Violation kinds -----------------------------------------------------------------------------

namespace {

// Short names that keep each row of cKinds on one line: single letters are the levels, the longer
// ones the groups.
constexpr TErrorLevel N = eErrorLevelNoReport, W = eErrorLevelWarning, E = eErrorLevelError, F = eErrorLevelFatal;
constexpr TErrorGroup Doc = eErrorGroupDocument, Comp = eErrorGroupComponent, Param = eErrorGroupParameters,
                      Bus = eErrorGroupBus, Net = eErrorGroupNet, Misc = eErrorGroupMisc,
                      Constr = eErrorGroupConstraint, Harn = eErrorGroupHarnesses,
                      Code = eErrorGroupHighLevelCodeSymbols;

// What is known of one kind. The kind itself is not stored, so a row's place in cKinds is its only
// link to it.
struct TKindRow {
  TErrorLevel Level;
  TErrorGroup Group;
  const char* Description;
};

// One row per kind, in the order of TErrorKind.
constexpr TKindRow cKinds[] = {
    {W, Misc, "Off-grid object"},
    {W, Misc, "Object not completely within sheet boundaries"},
    {E, Doc, "Missing child sheet for sheet symbol"},
    {W, Doc, "Missing sub-Project sheet for component"},
    {E, Doc, "Port not linked to parent sheet symbol"},
    {E, Doc, "Sheet Entry not linked to child sheet"},
    {W, Doc, "Duplicate sheet numbers"},
    {W, Net, "Unconnected wires"},
    {W, Net, "Unconnected objects in net"},
    {W, Net, "Nets with no driving source"},
    {E, Net, "Nets containing floating input pins"},
    {E, Net, "Nets with possible connection problems"},
    {E, Net, "Nets containing multiple similar objects"},
    {W, Net, "Nets with multiple names"},
    {W, Net, "Adding Items from hidden net to net"},
    {W, Net, "Adding hidden net to sheet"},
    {W, Net, "Global Power-Object scope changes"},
    {W, Net, "Net Parameters with no name"},
    {W, Net, "Net Parameters with no value"},
    {W, Bus, "Mismatched Bus-Section index ordering"},
    {W, Bus, "Mismatched Generics on bus (First Index) "},
    {W, Bus, "Mismatched Generics on bus (Second Index) "},
    {W, Bus, "Mismatched electrical types on bus"},
    {W, Bus, "Bus indices out of range"},
    {E, Bus, "Bus range syntax errors"},
    {E, Bus, "Illegal bus definitions"},
    {E, Bus, "Illegal bus range values"},
    {W, Bus, "Mismatched bus widths"},
    {W, Bus, "Mismatched bus label ordering"},
    {W, Bus, "Mixed generic and numeric bus labeling"},
    {W, Comp, "Un-Designated parts requiring annotation"},
    {E, Comp, "Duplicate Part Designators"},
    {E, Doc, "Duplicate Sheet Symbol Names"},
    {E, Net, "Duplicate Nets"},
    {W, Comp, "Components with duplicate pins"},
    {E, Comp, "Sheet Symbol with duplicate entries"},
    {W, Net, "Sheets containing duplicate ports"},
    {E, Comp, "Components containing duplicate sub-parts"},
    {E, Comp, "Mismatched hidden pin connections"},
    {E, Comp, "Mismatched pin visibility"},
    {N, Param, "Same parameter containing different values"},
    {E, Param, "Same parameter containing different types"},
    {W, Comp, "Missing Component Models"},
    {W, Comp, "Models Found in Different Model Locations"},
    {E, Comp, "Missing Component Models in Model Files"},
    {W, Comp, "Duplicate Component Models"},
    {E, Comp, "Missing Component Model Parameters"},
    {E, Comp, "Errors in Component Model Parameters"},
    {W, Comp, "Component Implementations with duplicate pins usage"},
    {E, Comp, "Component Implementations with invalid pin mappings"},
    {W, Comp, "Component Implementations with missing pins in sequence"},
    {W, Comp, "Components with duplicate Implementations"},
    {W, Comp, "Unused sub-part in component"},
    {W, Comp, "Extra pin found in component display mode"},
    {W, Comp, "Missing pin found in component display mode"},
    {E, Bus, "Mismatched Bus/Wire object on Wire/Bus"},
    {W, Net, "Floating net labels"},
    {W, Net, "Floating power objects"},
    {N, Net, "Nets with only one pin"},
    {W, Net, "Signals with no load"},
    {E, Net, "Signals with no driver"},
    {E, Net, "Signals with multiple drivers"},
    {W, Net, "Auto-Assigned Ports To Device Pins"},
    {N, Misc, "NoError"},
    {E, Doc, "Multiple Top-Level Documents"},
    {F, Doc, "Multiple Configuration Targets"},
    {E, Doc, "Conflicting Constraints"},
    {E, Doc, "Missing Configuration Target"},
    {W, Doc, "Unique Identifiers Errors"},
    {E, Net, "Missing Positive Net in Differential Pair"},
    {E, Net, "Missing Negative Net in Differential Pair"},
    {E, Net, "Same Net used in Multiple Differential Pairs"},
    {E, Net, "Differential Pair Unproperly Connected to Device"},
    {W, Net, "Differential Pair Net Connection Polarity Inversed"},
    {E, Net, "Differential Pair Net Unconnected To Differerential Pair Pin"},
    {W, Constr, "Constraint Port Without Pin in Configuration"},
    {W, Constr, "Constraint Board Not Found in Configuration"},
    {W, Constr, "Constraint Connector Creation Failed in Configuration"},
    {W, Constr, "Constraint Configuration Has Duplicate Board Instance"},
    {E, Doc, "Missing child HDL entity for sheet symbol"},
    {F, Bus, "Forbidden Tamble Link"},
    {F, Bus, "Mismatching Address/Data Widths of Tamble Ports"},
    {F, Harn, "Conflicting Harness Definition"},
    {F, Harn, "Missing Harness Type on Harness"},
    {F, Harn, "Unknown Harness Type"},
    {E, Net, "Bus Object on a Harness"},
    {E, Net, "Harness Object on a Wire"},
    {E, Net, "Harness Object on a Bus"},
    {W, Harn, "Harness Connector Type Syntax Error"},
    {W, Harn, "Multiple Harness Types on Harness"},
    {F, Bus, "Cascaded Interconnects in Tamble document"},
    {F, Bus, "Arbiter loop in Tamble document"},
    {E, Code, "Missing Exported Function in Source File"},
    {E, Code, "No Exported Functions in Code Symbol"},
    {E, Code, "Duplicate Code Entry Names in Code Symbol"},
    {E, Code, "Reserved Names Used in Code Symbol"},
    {E, Code, "Identifier Case Mismatch Between Code Symbol and Source File"},
    {N, Doc, "HDL Identifier Renamed"},
};
// A new kind needs its row at the same place, or the kinds after it take their neighbour's text
// and level. This check catches a missing or surplus row, but not two rows that have changed
// places.
static_assert(std::size(cKinds) == 98);

}  // namespace

void FillViolationTypeDescription(TErrorKind ErrorKind, TViolationTypeDescription& Description) {
  // The fallback is set first and replaced only when a row exists, so Description is filled for
  // any number.
  Description = {eErrorLevelWarning, eErrorGroupMisc, "Unknown Violation"};
  // A script may pass any number.
  auto Ordinal = static_cast<std::underlying_type_t<TErrorKind>>(ErrorKind);
  // Valid ordinals run from 0, "Off-grid object", to 97, "HDL Identifier Renamed"; 98 keeps the
  // fallback. A negative value would become a huge unsigned one in this comparison and fail it as
  // well.
  if (Ordinal < std::size(cKinds)) {
    const TKindRow& Row = cKinds[Ordinal];
    Description = {Row.Level, Row.Group, Row.Description};
  }
}

// This getter and the two after it each fill a whole record and hand out one field, so an unknown
// kind gives matching answers: "Unknown Violation", warning level, miscellaneous group.
AnsiString GetViolationTypeDescription(TErrorKind ErrorKind) {
  TViolationTypeDescription D;
  FillViolationTypeDescription(ErrorKind, D);
  return D.Description;
}

TErrorLevel GetViolationTypeDefaultLevel(TErrorKind ErrorKind) {
  TViolationTypeDescription D;
  FillViolationTypeDescription(ErrorKind, D);
  return D.DefaultLevel;
}

TErrorGroup GetViolationTypeGroup(TErrorKind ErrorKind) {
  TViolationTypeDescription D;
  FillViolationTypeDescription(ErrorKind, D);
  return D.Group;
}

TColor GetErrorLevelColor(TErrorLevel ErrorLevel) {
  switch (ErrorLevel) {
    // A TColor holds blue, green and red from the high byte down, so 0x0000FF below is red, not
    // blue.
    case eErrorLevelNoReport: return 0x008000;
    case eErrorLevelWarning: return 0xFF6666;
    case eErrorLevelError: return 0x4080FF;
    case eErrorLevelFatal: return 0x0000FF;
  }
  // Reached only by a value outside the four levels, which gets black.
  return 0x000000;
}

}  // namespace qw

/*
 * Helps schematic code to find and destroy objects, resolve sheet file names, and read and write
 * interrupt settings as text. Object and path lookups go through services fetched on each call,
 * starting from the client or a library manager, and OleCheck turns a failed call into an
 * exception. A missing service is handled per function: some return null, an empty string or the
 * input, others throw. Sheet names are tried as given before a converted name is looked up in the
 * project. The interrupt builder keeps three packed integers, and its masks are computed from them
 * on demand.
 */
#include "rtl/RT_SchProcs.h"

#include <memory>

#include "base/Exceptions.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "rtl/RT_ClientServerInterface.h"
#include "rtl/RT_IntegratedLibrary.h"
#include "rtl/Rt_Util_Paths.h"

namespace qw::sch {

using namespace RT_Workspace;
using namespace RT_IntegratedLibrary;

namespace {

// A hexadecimal number, with an optional "0X" in either case; anything else reads as 0.
UInt64 ReadHex(std::string_view S) {
  // A bare prefix leaves no digits, so "0x" reads as 0, just like an empty string.
  if (S.size() >= 2 && S[0] == '0' && (S[1] == 'x' || S[1] == 'X')) S.remove_prefix(2);
  UInt64 V = 0;
  for (char C : S) {
    Integer D;
    if (C >= '0' && C <= '9') D = C - '0';
    else if (C >= 'a' && C <= 'f') D = C - 'a' + 10;
    else if (C >= 'A' && C <= 'F') D = C - 'A' + 10;
    else return 0;
    // Nothing limits the length: past 16 significant digits the top ones are shifted out. For "1F"
    // the value goes 1, then 1 * 16 + 15 = 31.
    V = V * 16 + UInt64(D);
  }
  return V;
}

// Writes exactly Digits characters, padding with zeros and dropping higher digits that don't fit:
// Hex(31, 4) is "001F" and Hex(31, 1) is "F".
AnsiString Hex(UInt64 V, Integer Digits) {
  static const char cDigits[] = "0123456789ABCDEF";
  AnsiString S(size_t(Digits), '0');
  for (Integer I = Digits - 1; I >= 0; --I, V >>= 4) S[size_t(I)] = cDigits[V & 15];
  return S;
}

// Compares without regard to case and only with the name part of each document path, so AFileName
// must be a bare file name to match.
bool ProjectHasFileName(IProject* AProject, std::string_view AFileName) {
  const Integer Count = OleCheck(&IProject::DM_LogicalDocumentCount, AProject);
  for (Integer I = 0; I < Count; ++I) {
    ComPtr<IDocument> Doc = OleCheck(&IProject::DM_LogicalDocuments, AProject, I);
    if (Doc && AnsiSameText(ExtractFileName(WideToUtf8(OleCheck(&IDocument::DM_FullPath, Doc))),
                            AFileName))
      return true;
  }
  return false;
}

}  // namespace

// Returns null when there is no client, no "SCH" module, or the module lacks the interface; in the
// last case Server is simply left null. Callers must test the result.
ComPtr<RT_Sch::ISch_ServerInterface> SchServer() {
  ComPtr<IClient> C = Client();
  if (!C) return nullptr;
  ComPtr<IServerModule> Module = OleCheck(&IClient::GetServerModuleByName, C, WideString(u"SCH"));
  ComPtr<RT_Sch::ISch_ServerInterface> Server;
  if (Module) Module->QueryInterface(RT_Sch::ISch_ServerInterface::IID, reinterpret_cast<void**>(Server.Put()));
  return Server;
}

void DestroySchObjectOf(ComPtr<RT_Sch::ISch_BasicContainer>& AObject) {
  // The caller's pointer is emptied before anything can fail, so it is null afterwards even if
  // this function throws.
  ComPtr<RT_Sch::ISch_BasicContainer> Object = std::move(AObject);
  AObject = nullptr;
  ComPtr<RT_Sch::ISch_ServerInterface> Server = SchServer();
  if (!Server) throw Exception("No schematic server to destroy an object");
  RT_Sch::ISch_BasicContainer* Raw = Object.Get();
  if (Raw) Raw->AddRef();  // the server's var parameter takes this reference over
  OleCheck(Server->DestroySchObject(&Raw));
  // A server that has taken the object sets Raw to null; otherwise the extra reference is given
  // back here.
  if (Raw) Raw->Release();
}

// Appends to AResult without clearing it. The entries are object addresses and hold no reference,
// so they are usable only as long as the objects live. A null container adds nothing.
void FindAllObjectsByIDAndDepth(RT_Sch::ISch_BasicContainer* ASchObject,
                                RT_Sch::TObjectId ASchObjectID, RT_Sch::TIterationDepth ADepth,
                                TList* AResult) {
  using namespace RT_Sch;
  if (!ASchObject) return;
  ComPtr<ISch_Iterator> Iterator = OleCheck(&ISch_BasicContainer::SchIterator_Create, ASchObject);
  if (!Iterator) return;
  // The container that created the iterator also has to destroy it, so this runs both after the
  // loop and when an exception leaves it.
  auto Destroy = [&] {
    ISch_Iterator* Raw = Iterator.Get();
    Raw->AddRef();  // the server's var parameter takes this reference over
    OleCheck(ASchObject->SchIterator_Destroy(&Raw));
    if (Raw) Raw->Release();
  };
  try {
    // Depth and filter are set before FirstSchObject, so that they apply from the first object on.
    OleCheck(Iterator->SetState_IterationDepth(ADepth));
    TObjectSet Kinds;
    Kinds.Include(ASchObjectID);
    OleCheck(Iterator->AddFilter_ObjectSet(Kinds));
    for (ComPtr<ISch_BasicContainer> Object = OleCheck(&ISch_Iterator::FirstSchObject, Iterator);
         Object; Object = OleCheck(&ISch_Iterator::NextSchObject, Iterator))
      AResult->Add(OleCheck(&ISch_BasicContainer::I_ObjectAddress, Object));
  } catch (...) {
    Destroy();
    throw;
  }
  Destroy();
}

void FindAllObjectsByID(RT_Sch::ISch_BasicContainer* ASchObject, RT_Sch::TObjectId ASchObjectID,
                        TList* AResult) {
  FindAllObjectsByIDAndDepth(ASchObject, ASchObjectID, RT_Sch::eIterateFirstLevel, AResult);
}

// The caller owns the returned list and must delete it. It is never null, only empty when the
// object is null or has no parameters; the unique_ptr frees it if the search throws.
TList* GetState_AllParameters(RT_Sch::ISch_BasicContainer* ASchObject) {
  auto Result = std::make_unique<TList>();
  FindAllObjectsByID(ASchObject, RT_Sch::eParameter, Result.get());
  return Result.release();
}

AnsiString ConvertFileName_LumoraToKelvo2004(std::string_view AOriginalName,
                                             std::string_view ADocKind) {
  // A name with a semicolon is passed through untouched, before the client is needed.
  if (AOriginalName.find(';') != std::string_view::npos) return AnsiString(AOriginalName);
  ComPtr<IClient> C = Client();
  if (!C) throw Exception("No client to convert a file name");
  const AnsiString Kind = WideToUtf8(
      OleCheck(&IClient::GetDocumentKindFromDocumentPath, C, Utf8ToWide(AOriginalName)));
  // A document already of the wanted kind keeps its name. The two library kinds are excepted and
  // go on to the extension test.
  if (!SameText(Kind, "PCBLIB") && !SameText(Kind, "SCHLIB") && SameText(Kind, ADocKind))
    return AnsiString(AOriginalName);
  const AnsiString Name = GetUnixFileName(AOriginalName);
  const AnsiString Ext = ExtractFileExt(Name);
  AnsiString Default = WideToUtf8(
      OleCheck(&IClient::GetDefaultExtensionForDocumentKind, C, Utf8ToWide(ADocKind)));
  // Without its dot the default can be compared with the bare extension below, and the dot put
  // back at the end isn't doubled.
  if (Default.starts_with('.')) Default.erase(0, 1);
  if (!Ext.empty() && SameText(std::string_view(Ext).substr(1), Default)) return AnsiString(AOriginalName);
  AnsiString Base = ChangeFileExt(ExtractFileName(Name), "");
  // The old extension is kept inside a schematic name, so A.x and A.y stay distinct. With a
  // default of "new", "sub/Power.sht" becomes "sub/Power_sht.new".
  if (SameText(ADocKind, "SCH") && !Ext.empty()) Base += "_" + Ext.substr(1);
  // Length of the folder part, taken from the original text so its separators survive: for
  // "sub/Power.sht" it is 13 - 9 = 4. This relies on the file name having the same length in both
  // forms.
  const size_t Folder = AOriginalName.size() - ExtractFileName(Name).size();
  return AnsiString(AOriginalName.substr(0, Folder)) + Base + "." + Default;
}

AnsiString GetResolvedSheetFileName(std::string_view AOriginalSFN, IProject* AProject) {
  if (AOriginalSFN.find(';') != std::string_view::npos || !AProject) return AnsiString(AOriginalSFN);
  if (ProjectHasFileName(AProject, AOriginalSFN)) return AnsiString(AOriginalSFN);
  AnsiString Converted = ConvertFileName_LumoraToKelvo2004(AOriginalSFN, "SCH");
  // The converted name is used only if the project really has such a document; otherwise the
  // caller gets the original back.
  return ProjectHasFileName(AProject, Converted) ? Converted : AnsiString(AOriginalSFN);
}

// Without a manager the name comes back unchanged; otherwise the manager's answer is returned as
// it is.
AnsiString ConvertSheetFileNameToFullPath_DeviceSheet(std::string_view ASheetFileName) {
  ComPtr<IDeviceSheetManager> Manager = DeviceSheetManager();
  if (!Manager) return AnsiString(ASheetFileName);
  return WideToUtf8(
      OleCheck(&IDeviceSheetManager::FindDeviceSheetPath, Manager, Utf8ToWide(ASheetFileName)));
}

// Goes from design item to revision to device sheet to file path. An empty string means that one
// of these was not found, while a failed call throws.
AnsiString GetDeviceSheetFullPath_DesignItem(std::string_view ADesignItemID,
                                             std::string_view ALibraryIdentifier,
                                             TLibIdentifierKind ALibIdentifierKind) {
  ComPtr<IVerdaneLibraryManager> Manager = VerdaneLibraryManager();
  if (!Manager) return {};
  ComPtr<IDItemRevision> Revision =
      OleCheck(&IVerdaneLibraryManager::GetDItemRevisionByDesignItemId, Manager, ALibIdentifierKind,
               Utf8ToWide(ALibraryIdentifier), Utf8ToWide(ADesignItemID));
  if (!Revision) return {};
  ComPtr<IDeviceSheet> Sheet = OleCheck(&IDItemRevision::GetState_DeviceSheet, Revision);
  if (!Sheet) return {};
  return WideToUtf8(OleCheck(&IDeviceSheet::Get_FilePath, Sheet));
}

// Expects three hexadecimal fields: "5,3,1" gives export type 5, kind 3 and polarity 1. With fewer
// than three, none of the fields is assigned; extra ones are ignored.
TTambleExportedInterruptsBuilder::TTambleExportedInterruptsBuilder(std::string_view AEncodedString) {
  std::vector<std::string_view> Items;
  for (size_t Start = 0;;) {
    const size_t Comma = AEncodedString.find(',', Start);
    Items.push_back(AEncodedString.substr(Start, Comma == std::string_view::npos ? AEncodedString.npos
                                                                                 : Comma - Start));
    if (Comma == std::string_view::npos) break;
    Start = Comma + 1;
  }
  if (Items.size() < 3) return;
  FExportType = ReadHex(Items[0]);
  FKind = Cardinal(ReadHex(Items[1]));
  FPolarity = Cardinal(ReadHex(Items[2]));
}

// Produces 34 characters, fields of 16, 8 and 8 digits with two commas, which the constructor
// reads back to the same values.
AnsiString TTambleExportedInterruptsBuilder::GetEncodedString() const {
  return Hex(FExportType, 16) + "," + Hex(FKind, 8) + "," + Hex(FPolarity, 8);
}

// Each interrupt has two bits, lowest index first. With FExportType 5 (binary 0101), indexes 0 and
// 1 both give 1 and index 2 gives 0. The modulo keeps the shift below 64, so index 32 wraps to 0.
Cardinal TTambleExportedInterruptsBuilder::InterruptExportType(Integer Index) const {
  return Cardinal(FExportType >> ((Cardinal(Index) * 2) % 64)) & 3;
}

void TTambleExportedInterruptsBuilder::SetInterruptExportType(Integer Index, Cardinal Value) {
  const Cardinal Shift = (Cardinal(Index) * 2) % 64;
  // Clears the old pair before setting the new one. For index 3 and value 2 the shift is 6: bits
  // 0xC0 are cleared, then 0x80 is set.
  FExportType = (FExportType & ~(UInt64(3) << Shift)) | (UInt64(Value & 3) << Shift);
}

Cardinal TTambleExportedInterruptsBuilder::InterruptKind(Integer Index) const {
  return (FKind >> (Cardinal(Index) % 32)) & 1;
}

// Only the lowest bit of Value counts, so 2 clears the bit just as 0 does. Indexes wrap at 32.
void TTambleExportedInterruptsBuilder::SetInterruptKind(Integer Index, Cardinal Value) {
  const Cardinal Bit = Cardinal(1) << (Cardinal(Index) % 32);
  FKind = Value & 1 ? FKind | Bit : FKind & ~Bit;
}

Cardinal TTambleExportedInterruptsBuilder::InterruptPolarity(Integer Index) const {
  return (FPolarity >> (Cardinal(Index) % 32)) & 1;
}

void TTambleExportedInterruptsBuilder::SetInterruptPolarity(Integer Index, Cardinal Value) {
  const Cardinal Bit = Cardinal(1) << (Cardinal(Index) % 32);
  FPolarity = Value & 1 ? FPolarity | Bit : FPolarity & ~Bit;
}

// Folds the two-bit export types into one bit per interrupt, set when the type isn't 0:
// FExportType 5 gives mask 3.
Cardinal TTambleExportedInterruptsBuilder::GetMask_Control() const {
  Cardinal Mask = 0;
  for (Integer N = 0; N < 32; ++N)
    if (InterruptExportType(N) != 0) Mask |= Cardinal(1) << N;
  return Mask;
}

Cardinal TTambleExportedInterruptsBuilder::GetMask_Kinds() const { return GetMask_Control() & FKind; }
// Needs both kind and polarity bits set. With control 3, FKind 1 and FPolarity 3 this gives 1, and
// GetMask_LevelKinds gives 2.
Cardinal TTambleExportedInterruptsBuilder::GetMask_EdgeKinds() const {
  return GetMask_Control() & FKind & FPolarity;
}
// Same as the edge mask but with the kind bit clear, so the two never overlap. An exported
// interrupt whose polarity bit is 0 appears in neither.
Cardinal TTambleExportedInterruptsBuilder::GetMask_LevelKinds() const {
  return GetMask_Control() & ~FKind & FPolarity;
}

}  // namespace qw::sch

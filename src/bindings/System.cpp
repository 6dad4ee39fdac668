// The language's core unit for scripts: the root class's members, arithmetic, characters and
// strings, and the memory routines a script may not reach, refused.
#include <malloc.h>

#include <cerrno>
#include <cmath>
#include <fstream>
#include <vector>

#include "base/Com.h"
#include "base/Currency.h"
#include "base/Dispatch.h"
#include "base/Exceptions.h"
#include "base/TextRec.h"
#include "base/Threads.h"
#include "base/VarArray.h"
#include "base/Strings.h"
#include "base/NameMap.h"
#include "bindings/Binding.h"
#include "bindings/DispatchMethods.h"
#include "bindings/FloatChecks.h"
#include "bindings/SystemRecords.h"
#include "bindings/Units.h"
#include "script-engine/bridge/Bridge.h"

namespace qw {

namespace {

using namespace bind;
using SV = std::string_view;


[[noreturn]] void InvalidPointer() { throw EInvalidPointer("Invalid pointer operation"); }

// --- Records -----------------------------------------------------------------------------------
// The runtime's records as scripts see them: the exposed fields, and in their place what is not
// exposed (addresses and buffers), which no script reads. Fields that share one place alias.
namespace rec {
struct TCallDesc {
  Byte CallType, ArgCount, NamedArgCount;
  Byte ArgTypes[255];
};
struct TCVModInfo {
  void* ModName;
  void* LibName;
  void* UnitName;
};
struct TDispatchMessage {
  Word MsgID;
};
struct TDispDesc {
  Integer DispID;
  Byte ResType;
  Byte Reserved;
  Byte ArgTypes[256];
};
struct TDynArrayTypeInfo {
  Byte kind;
  Byte Name;
  Integer elSize;
  void* elType;
  Integer VarType;
};
struct TFileRec {
  Integer Handle;
  Word Mode, Flags;
  union {
    Cardinal RecSize;
    Cardinal BufSize;
  };
  Cardinal BufPos, BufEnd;
  void* BufPtr;
  void* OpenFunc;
  void* InOutFunc;
  void* FlushFunc;
  void* CloseFunc;
  Byte UserData[32];
  char Name[260];
};
struct THeapStatus {
  Cardinal TotalAddrSpace, TotalUncommitted, TotalCommitted, TotalAllocated, TotalFree, FreeSmall, FreeBig, Unused,
      Overhead, HeapErrorCode;
};
struct TInitContext {
  void* OuterContext;
  void* ExcFrame;
  void* InitTable;
  Integer InitCount;
  void* Module;
  void* DLLSaveEBP;
  void* DLLSaveEBX;
  void* DLLSaveESI;
  void* DLLSaveEDI;
  void* ExitProcessTLS;
  Byte DLLInitState;
};
struct TInterfaceEntry {
  GUID IID;
  void* VTable;
  Integer IOffset;
  Integer ImplGetter;
};
struct TInterfaceTable {
  Integer EntryCount;
  TInterfaceEntry Entries[10000];
};
struct TLibModule {
  void* Next;
  Cardinal Instance, CodeInstance, DataInstance, ResInstance;
  Integer Reserved;
};
struct TMemoryManager {
  void* GetMem;
  void* FreeMem;
  void* ReallocMem;
};
struct TMemoryManagerEx {
  void* GetMem;
  void* FreeMem;
  void* ReallocMem;
  void* AllocMem;
  void* RegisterExpectedMemoryLeak;
  void* UnregisterExpectedMemoryLeak;
};
struct TSmallBlockTypeState {
  Cardinal InternalBlockSize, UseableBlockSize, AllocatedBlockCount, ReservedAddressSpace;
};
struct TMemoryManagerState {
  TSmallBlockTypeState SmallBlockTypeStates[55];
  Cardinal AllocatedMediumBlockCount, TotalAllocatedMediumBlockSize, ReservedMediumBlockAddressSpace,
      AllocatedLargeBlockCount, TotalAllocatedLargeBlockSize, ReservedLargeBlockAddressSpace;
};
struct TMethod {
  void* Code;
  void* Data;
};
struct TModuleUnloadRec {
  void* Next;
  void* Proc;
};
struct TResStringRec {
  void* Module;
  Integer Identifier;
};
struct TTextRec {
  Integer Handle;
  Word Mode, Flags;
  Cardinal BufSize, BufPos, BufEnd;
  void* BufPtr;
  void* OpenFunc;
  void* InOutFunc;
  void* FlushFunc;
  void* CloseFunc;
  Byte UserData[32];
  char Name[260];
};
struct TVariantManager {
  void* Procs[38];
};
struct TVarArray {
  Word DimCount, Flags;
  Integer ElementSize, LockCount;
  void* Data;
};
struct TVarArrayBound {
  Integer ElementCount, LowBound;
};
struct TVarData {
  Word VType, Reserved1, Reserved2, Reserved3;
  union {
    SmallInt VSmallInt;
    Integer VInteger;
    float VSingle;
    double VDouble;
    Int64 VCurrency;
    Word VBoolean;
    ShortInt VShortInt;
    Byte VByte;
    Word VWord;
    Cardinal VLongWord;
  };
};
}  // namespace rec

#define QW_WRAPPER(R)                                       \
  inline constexpr char c##R##Name[] = "__" #R "__Wrapper"; \
  using W##R = TRecordWrapper<rec::R, c##R##Name>;
QW_WRAPPER(TCallDesc)
QW_WRAPPER(TCVModInfo)
QW_WRAPPER(TDispatchMessage) QW_WRAPPER(TDispDesc) QW_WRAPPER(TDynArrayTypeInfo) QW_WRAPPER(TFileRec)
    QW_WRAPPER(THeapStatus) QW_WRAPPER(TInitContext) QW_WRAPPER(TInterfaceEntry) QW_WRAPPER(TInterfaceTable)
        QW_WRAPPER(TLibModule) QW_WRAPPER(TMemoryManager) QW_WRAPPER(TMemoryManagerEx) QW_WRAPPER(TMemoryManagerState)
            QW_WRAPPER(TMethod) QW_WRAPPER(TModuleUnloadRec) QW_WRAPPER(TResStringRec) QW_WRAPPER(TSmallBlockTypeState)
                QW_WRAPPER(TTextRec) QW_WRAPPER(TVarArray) QW_WRAPPER(TVarArrayBound) QW_WRAPPER(TVarData)
                    QW_WRAPPER(TVariantManager)
#undef QW_WRAPPER

                        Currency GetVCurrency(WTVarData* W) {
  return Currency::FromRaw(W->Record.VCurrency);
}
void SetVCurrency(WTVarData* W, Currency V) { W->Record.VCurrency = V.Raw(); }
bool GetVBoolean(WTVarData* W) { return W->Record.VBoolean != 0; }
void SetVBoolean(WTVarData* W, bool V) { W->Record.VBoolean = V ? 0xFFFF : 0; }
AnsiString GetVWideChar(WVarRec* W) { return WideToUtf8(std::u16string(1, W->Record.VWideChar)); }
void SetVWideChar(WVarRec* W, const WideString& V) { W->Record.VWideChar = V.empty() ? u'\0' : V[0]; }

Cardinal Clamp32(size_t V) { return Cardinal(std::min<size_t>(V, 0xFFFFFFFF)); }

/// The heap as the C library counts it.
rec::THeapStatus HeapStatus() {
  const struct mallinfo2 M = mallinfo2();
  rec::THeapStatus S{};
  S.TotalAddrSpace = S.TotalCommitted = Clamp32(M.arena + M.hblkhd);
  S.TotalAllocated = Clamp32(M.uordblks + M.hblkhd);
  S.TotalFree = Clamp32(M.fordblks);
  S.FreeSmall = Clamp32(M.fsmblks);
  S.FreeBig = Clamp32(M.fordblks - std::min(M.fordblks, M.fsmblks));
  S.Overhead = Clamp32(M.arena - std::min(M.arena, M.uordblks + M.fordblks));
  return S;
}

// --- Process -----------------------------------------------------------------------------------

std::vector<AnsiString> CommandLine() {
  std::vector<AnsiString> Args;
  std::ifstream In("/proc/self/cmdline", std::ios::binary);
  std::string Arg;
  while (std::getline(In, Arg, '\0')) Args.push_back(Arg);
  return Args;
}
Integer ParamCount() { return std::max<Integer>(Integer(CommandLine().size()) - 1, 0); }
AnsiString ParamStr(Integer Index) {
  const std::vector<AnsiString> Args = CommandLine();
  return Index >= 0 && size_t(Index) < Args.size() ? Args[size_t(Index)] : AnsiString();
}

/// The runtime's variables as scripts read and write them. The module's own code keeps its state
/// elsewhere, so a script's writes stay with the scripts (put back at the units' shut-down).
struct TSystemVariables {
  Cardinal HPrevInst = 0, MainInstance = 0;
  bool IsLibrary = true, IsConsole = false, IsMultiThread = true, NoErrMsg = false;
  bool ReportMemoryLeaksOnShutdown = false, NeverSleepOnMMThreadContention = false;
  Integer CmdShow = 10, ExitCode = 0, RandSeed = 0;
  Byte FileMode = 2, Test8086 = 2, Test8087 = 3, DebugHook = 0, JITEnable = 0, DefaultTextLineBreakStyle = 0;
  ShortInt TestFDIV = 0;
  Word Default8087CW = 0x1332, HeapAllocFlags = 2;
  bool CmdLineWritten = false;
  AnsiString CmdLine;
  Byte MinimumBlockAlignment = 0;
};
TSystemVariables& Vars() {
  static TSystemVariables V;
  return V;
}
template <auto F>
auto GetVar() {
  return Vars().*F;
}
template <auto F>
Integer GetVarInt() {
  return Integer(Vars().*F);
}
template <auto F>
void SetVarBool(bool V) {
  Vars().*F = V;
}
template <auto F>
void SetVarInt(Integer V) {
  Vars().*F = V;
}
template <auto F>
void SetVarLow(Int64 V) {
  Vars().*F = static_cast<std::remove_reference_t<decltype(Vars().*F)>>(V);
}

AnsiString GetCmdLine() {
  if (Vars().CmdLineWritten) return Vars().CmdLine;
  AnsiString Line;
  for (const AnsiString& A : CommandLine()) Line += (Line.empty() ? "" : " ") + A;
  return Line;
}
void SetCmdLine(const AnsiString& V) {
  Vars().CmdLine = V;
  Vars().CmdLineWritten = true;
}
// The procedure and exit pointers are nil to scripts, which cannot set them.
Integer NilPointer() { return 0; }

[[noreturn]] void RunError(Integer Code) {
  switch (Code) {
    case 1: throw EOutOfMemory("Out of memory");
    case 2: InvalidPointer();
    case 3: throw EDivByZero("Division by zero");
    case 4: throw ERangeError("Range check error");
    case 5: throw EIntOverflow("Integer overflow");
    case 6: throw EInvalidOp("Invalid floating point operation");
    case 7: throw EZeroDivide("Floating point division by zero");
    case 8: throw EOverflow("Floating point overflow");
    case 9: throw EUnderflow("Floating point underflow");
    case 10: throw EInvalidCast("Invalid class typecast");
    case 11: throw EAccessViolation("Access violation");
    case 12: throw EPrivilege("Privileged instruction");
    case 15: throw EVariantTypeCastError("Invalid variant type conversion");
    case 16: throw EVariantInvalidOpError("Invalid variant operation");
    case 17: throw EVariantDispatchError("Variant method calls not supported");
    case 18: throw EVariantArrayCreateError("Error creating variant or safe array");
    case 19: throw EVariantNotAnArrayError("Variant or safe array is locked");
    case 20: throw EVariantBadIndexError("Variant or safe array index out of bounds");
    case 21: throw EAssertionFailed("Assertion failed");
    case 23: throw EIntfCastError("Interface not supported");
    case 24: throw ESafecallException("Exception in safecall method");
    default: throw EScriptError("Runtime error %d", {Code});
  }
}

Int64 CompOf(Double V) {
  if (!(std::fabs(V) < 9.2233720368547758e18)) throw EInvalidOp("Invalid floating point operation");
  return Int64(std::nearbyint(V));
}

[[noreturn]] void NotForScripts(const char* What) {
  throw EScriptError("%s is not available to scripts", {AnsiString(What)});
}

template <class W>
void FillZero(const Variant& Record) {
  RecordArg<W>(Record) = {};
}

const TEntry cEntries[] = {
    Interface("IDispatch", IDispatch::IID),
    Interface("IInterface", IInterface::IID, GUID_NULL),
    // GetTypeInfo and Invoke are not for scripts (bindings/DispatchMethods.h).
    InterfaceMethod<IInterface, &QueryInterfaceByGuid<IInterface>>(
        "QueryInterface", "function(const IID: IDispatch; out Obj): HRESULT", 0),
    InterfaceMethod<IDispatch, &DispatchTypeInfoCount<IDispatch>>("GetTypeInfoCount",
                                                                  "function(out Count: Integer): HRESULT", 3),
    InterfaceMethod<IDispatch, &DispatchIDOfName<IDispatch>>(
        "GetIDsOfNames", "function(const Name: string; out DispID: Integer): HRESULT", 5),
    RecordType<WTCallDesc>("TCallDesc"),
    RecordType<WTCVModInfo>("TCVModInfo"),
    RecordType<WTDispatchMessage>("TDispatchMessage"),
    RecordType<WTDispDesc>("TDispDesc"),
    RecordType<WTDynArrayTypeInfo>("TDynArrayTypeInfo"),
    RecordType<WTFileRec>("TFileRec"),
    RecordType<WGuid>("TGUID"),
    RecordType<WTHeapStatus>("THeapStatus"),
    RecordType<WTInitContext>("TInitContext"),
    RecordType<WTInterfaceEntry>("TInterfaceEntry"),
    RecordType<WTInterfaceTable>("TInterfaceTable"),
    RecordType<WTLibModule>("TLibModule"),
    RecordType<WTMemoryManager>("TMemoryManager"),
    RecordType<WTMemoryManagerEx>("TMemoryManagerEx"),
    RecordType<WTMemoryManagerState>("TMemoryManagerState"),
    RecordType<WTMethod>("TMethod"),
    RecordType<WTModuleUnloadRec>("TModuleUnloadRec"),
    RecordType<WTResStringRec>("TResStringRec"),
    RecordType<WTSmallBlockTypeState>("TSmallBlockTypeState"),
    RecordType<WTTextRec>("TTextRec"),
    RecordType<WTVarArray>("TVarArray"),
    RecordType<WTVarArrayBound>("TVarArrayBound"),
    RecordType<WTVarData>("TVarData"),
    RecordType<WTVariantManager>("TVariantManager"),
    RecordType<WVarRec>("TVarRec"),

    // Exceptions and I/O results
    Routine<+[]() {}>("ReleaseExceptionObject", "procedure"),
    Routine<&SetInOutRes>("SetInOutRes", "procedure(NewValue: Integer)"),
    // The memory manager is the C library's: scripts read its figures and cannot replace it.
    Routine<&FillZero<WTMemoryManager>>("GetMemoryManager", "procedure(const MemMgr: IDispatch)"),
    Routine<+[](const Variant&) { NotForScripts("Replacing the memory manager"); }>(
        "SetMemoryManager", "procedure(const MemMgr: IDispatch)"),
    Routine<+[]() { return false; }>("IsMemoryManagerSet", "function: Boolean"),
    Routine<+[]() { return NewRecord<WTHeapStatus>(HeapStatus()); }>("GetHeapStatus", "function: IDispatch"),
    Routine<+[](const Variant& State) {
      rec::TMemoryManagerState& S = RecordArg<WTMemoryManagerState>(State);
      const struct mallinfo2 M = mallinfo2();
      S = {};
      S.AllocatedMediumBlockCount = Clamp32(M.ordblks);
      S.TotalAllocatedMediumBlockSize = Clamp32(M.uordblks);
      S.ReservedMediumBlockAddressSpace = Clamp32(M.arena);
      S.AllocatedLargeBlockCount = Clamp32(M.hblks);
      S.TotalAllocatedLargeBlockSize = S.ReservedLargeBlockAddressSpace = Clamp32(M.hblkhd);
    }>("GetMemoryManagerState", "procedure(const AMemoryManagerState: IDispatch)"),
    Routine<&GetVarInt<&TSystemVariables::MinimumBlockAlignment>>("GetMinimumBlockAlignment",
                                                                  "function: TMinimumBlockAlignment"),
    Routine<+[](Integer V) { Vars().MinimumBlockAlignment = Byte(V & 1); }>(
        "SetMinimumBlockAlignment", "procedure(AMinimumBlockAlignment: TMinimumBlockAlignment)"),
    Routine<+[]() { return false; }>("AttemptToUseSharedMemoryManager", "function: Boolean"),
    Routine<+[]() { return false; }>("ShareMemoryManager", "function: Boolean"),
    // Scripts run on the module's thread, which is not theirs to end.
    Routine<+[](Integer) { NotForScripts("EndThread"); }>("EndThread", "procedure(ExitCode: Integer)"),
    Routine<&IOResult>("IOResult", "function: Integer"),
    Routine<&ParamCount>("ParamCount", "function: Integer"),
    Routine<&ParamStr>("ParamStr", "function(Index: Integer): string"),
    Routine<+[](const Variant& C) { return AnsiString(1, UpCaseAscii(VariantToChar(C))); }>("UpCase",
                                                                                            "function(Ch: Char): Char"),
    Routine<+[](Integer CW) { Vars().Default8087CW = Word(CW); }>("Set8087CW", "procedure(NewCW: Word)"),
    Routine<&GetVarInt<&TSystemVariables::Default8087CW>>("Get8087CW", "function: Word"),
    Routine<+[](const Variant& Chars) {
      const Variant& A = DerefVariant(Chars);
      std::u16string Text;
      if (VarIsArray(A))
        for (Integer I = VarArrayLowBound(A, 1), Hi = VarArrayHighBound(A, 1); I <= Hi; ++I) {
          const Int64 C = VarArrayGet(A, {I}).AsInt64();
          if (C == 0) break;  // the terminating zero
          const bool Valid = (C >= 0 && C <= 0x10FFFF) && !(C >= 0xD800 && C <= 0xDFFF);
          const char32_t Code = Valid ? char32_t(C) : U'\uFFFD';
          if (Code < 0x10000) {
            Text.push_back(char16_t(Code));
          } else {
            Text.push_back(char16_t(0xD800 + ((Code - 0x10000) >> 10)));
            Text.push_back(char16_t(0xDC00 + ((Code - 0x10000) & 0x3FF)));
          }
        }
      return WideString(Text);
    }>("UCS4StringToWideString", "function(const S: UCS4String): WideString"),
    Routine<+[](std::u16string_view S) { return WideToUtf8(S); }>("UTF8Encode",
                                                                  "function(const WS: WideString): UTF8String"),
    Routine<+[](SV S) { return Utf8ToWide(S); }>("UTF8Decode", "function(const S: UTF8String): WideString"),
    Routine<+[](const AnsiString& S) { return S; }>("AnsiToUtf8", "function(const S: string): UTF8String"),
    Routine<+[](const AnsiString& S) { return S; }>("Utf8ToAnsi", "function(const S: UTF8String): string"),
    // The variant manager is the module's: scripts get an empty record and cannot install one.
    Routine<&FillZero<WTVariantManager>>("GetVariantManager", "procedure(const VarMgr: IDispatch)"),
    Routine<+[](const Variant&) { NotForScripts("Replacing the variant manager"); }>(
        "SetVariantManager", "procedure(const VarMgr: IDispatch)"),
    Routine<+[]() { return false; }>("IsVariantManagerSet", "function: Boolean"),
    // The module has no resource modules: each instance holds its own resources.
    Routine<+[](Cardinal Instance) { return Instance; }>("FindResourceHInstance",
                                                         "function(Instance: Cardinal): Cardinal"),
    RoutineByCount<+[](SV, bool) { return Integer(0); }, true>(
        "LoadResourceModule", "function(ModuleName: PAnsiChar; CheckOwner: Boolean): Cardinal"),
    Routine<+[](Extended X) { return Checked(std::exp(X), {X}); }>("Exp", "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(std::cos(X), {X}); }>("Cos", "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(std::sin(X), {X}); }>("Sin", "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(std::log(X), {X}); }>("Ln", "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return std::atan(X); }>("ArcTan", "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(std::sqrt(X), {X}); }>("Sqrt", "function(const X: Extended): Extended"),
    // Memory marks are not the script's: they end in the invalid-pointer error.
    Routine<&InvalidPointer>("Mark", "procedure"),
    Routine<&InvalidPointer>("Release", "procedure"),
    Routine<+[](AnsiString&) {}>("UniqueString", "procedure(var str: string)"),  // script strings are values
    Routine<+[]() {}>("FPower10", "procedure"),
    Routine<+[]() {}>("TextStart", "procedure"),
    // A Comp is a whole 64-bit number; scripts hold it as a Double.
    Routine<+[](Double V) { return Double(CompOf(V)); }>("CompToDouble", "function(Value: Comp): Double"),
    Routine<+[](Double V, Double& Result) { Result = Double(CompOf(V)); }>(
        "DoubleToComp", "procedure(Value: Double; var Result: Comp)"),
    Routine<+[](Double V) { return Currency(Int64(CompOf(V))); }>("CompToCurrency", "function(Value: Comp): Currency"),
    Routine<+[](Currency V, Double& Result) { Result = Double(CompOf(V.ToDouble())); }>(
        "CurrencyToComp", "procedure(Value: Currency; var Result: Comp)"),
    Routine<Overload<Integer(SV, SV)>(&Pos)>("Pos", "function(const substr: string; const str: string): Integer"),
    Routine<+[](const Variant& C, Integer Count) { return StringOfChar(VariantToChar(C), Count); }>(
        "StringOfChar", "function(Ch: Char; Count: Integer): string"),
    Routine<&RunError>("Error", "procedure(ErrorCode: TRuntimeError)"),
    Routine<+[]() { return Integer(errno); }>("GetLastError", "function: Integer"),
    Routine<+[](Integer Code) { errno = Code; }>("SetLastError", "procedure(ErrorCode: Integer)"),
    Routine<+[](Integer) {}>("SetMultiByteConversionCodePage", "procedure(CodePage: Integer)"),  // text is UTF-8

    // TObject
    Constructor<TObject>(),
    Method<TObject, &FreeScriptObject>("Free", "procedure"),
    ClassMethod<TObject, +[](const TMetaClass* C) { return AnsiString(C->ClassName()); }>("ClassName",
                                                                                          "function: ShortString"),
    ClassMethod<TObject, +[](const TMetaClass* C, SV Name) { return SameText(C->ClassName(), Name); }>(
        "ClassNameIs", "function(const Name: string): Boolean"),
    Method<TObject,
           +[](TObject* O, const Variant& IID, Variant& Obj) {
             ComPtr<IInterface> Found;
             if (!GetObjectInterface(O, RecordArg<WGuid>(IID), Found)) return false;
             InterfaceToVariant(Found.Get(), DerefVariant(Obj));
             return true;
           }>("GetInterface", "function(const IID: IDispatch; out Obj): Boolean"),
    Method<TObject, &FreeScriptObject>("Destroy", "procedure"),
    Method<TContainedObject, &QueryInterfaceByGuid<TContainedObject>>(
        "QueryInterface", "function(const IID: IDispatch; out Obj): HRESULT"),

    Class<TAggregatedObject>(),
    Class<TContainedObject>(),
    Class<TInterfacedObject>(),
    Class<TObject>(),

    Property<TAggregatedObject,
             +[](TAggregatedObject* O) {
               Variant V;
               InterfaceToVariant(O->Controller(), V);
               return V;
             }>("Controller", "IInterface"),
    Property<TInterfacedObject, &TInterfacedObject::RefCount>("RefCount", "Integer"),

    RecordField<WTCallDesc, &rec::TCallDesc::CallType>("CallType", "Byte"),
    RecordField<WTCallDesc, &rec::TCallDesc::ArgCount>("ArgCount", "Byte"),
    RecordField<WTCallDesc, &rec::TCallDesc::NamedArgCount>("NamedArgCount", "Byte"),
    RecordField<WTDispatchMessage, &rec::TDispatchMessage::MsgID>("MsgID", "Word"),
    RecordField<WTDispDesc, &rec::TDispDesc::DispID>("DispID", "Integer"),
    RecordField<WTDispDesc, &rec::TDispDesc::ResType>("ResType", "Byte"),
    RecordField<WTDynArrayTypeInfo, &rec::TDynArrayTypeInfo::kind>("kind", "Byte"),
    RecordField<WTDynArrayTypeInfo, &rec::TDynArrayTypeInfo::elSize>("elSize", "Integer"),
    RecordField<WTDynArrayTypeInfo, &rec::TDynArrayTypeInfo::VarType>("VarType", "Integer"),
    RecordField<WTFileRec, &rec::TFileRec::Handle>("Handle", "Integer"),
    RecordField<WTFileRec, &rec::TFileRec::Mode>("Mode", "Word"),
    RecordField<WTFileRec, &rec::TFileRec::Flags>("Flags", "Word"),
    RecordField<WTFileRec, &rec::TFileRec::RecSize>("RecSize", "Cardinal"),
    RecordField<WTFileRec, &rec::TFileRec::BufSize>("BufSize", "Cardinal"),
    RecordField<WTFileRec, &rec::TFileRec::BufPos>("BufPos", "Cardinal"),
    RecordField<WTFileRec, &rec::TFileRec::BufEnd>("BufEnd", "Cardinal"),
    RecordField<WTHeapStatus, &rec::THeapStatus::TotalAddrSpace>("TotalAddrSpace", "Cardinal"),
    RecordField<WTHeapStatus, &rec::THeapStatus::TotalUncommitted>("TotalUncommitted", "Cardinal"),
    RecordField<WTHeapStatus, &rec::THeapStatus::TotalCommitted>("TotalCommitted", "Cardinal"),
    RecordField<WTHeapStatus, &rec::THeapStatus::TotalAllocated>("TotalAllocated", "Cardinal"),
    RecordField<WTHeapStatus, &rec::THeapStatus::TotalFree>("TotalFree", "Cardinal"),
    RecordField<WTHeapStatus, &rec::THeapStatus::FreeSmall>("FreeSmall", "Cardinal"),
    RecordField<WTHeapStatus, &rec::THeapStatus::FreeBig>("FreeBig", "Cardinal"),
    RecordField<WTHeapStatus, &rec::THeapStatus::Unused>("Unused", "Cardinal"),
    RecordField<WTHeapStatus, &rec::THeapStatus::Overhead>("Overhead", "Cardinal"),
    RecordField<WTHeapStatus, &rec::THeapStatus::HeapErrorCode>("HeapErrorCode", "Cardinal"),
    RecordField<WTInitContext, &rec::TInitContext::InitCount>("InitCount", "Integer"),
    RecordField<WTInitContext, &rec::TInitContext::DLLInitState>("DLLInitState", "Byte"),
    RecordField<WTInterfaceEntry, &rec::TInterfaceEntry::IOffset>("IOffset", "Integer"),
    RecordField<WTInterfaceEntry, &rec::TInterfaceEntry::ImplGetter>("ImplGetter", "Integer"),
    RecordField<WTInterfaceTable, &rec::TInterfaceTable::EntryCount>("EntryCount", "Integer"),
    RecordField<WTLibModule, &rec::TLibModule::Instance>("Instance", "Cardinal"),
    RecordField<WTLibModule, &rec::TLibModule::CodeInstance>("CodeInstance", "Cardinal"),
    RecordField<WTLibModule, &rec::TLibModule::DataInstance>("DataInstance", "Cardinal"),
    RecordField<WTLibModule, &rec::TLibModule::ResInstance>("ResInstance", "Cardinal"),
    RecordField<WTLibModule, &rec::TLibModule::Reserved>("Reserved", "Integer"),
    RecordField<WTMemoryManagerState, &rec::TMemoryManagerState::AllocatedMediumBlockCount>("AllocatedMediumBlockCount",
                                                                                            "Cardinal"),
    RecordField<WTMemoryManagerState, &rec::TMemoryManagerState::TotalAllocatedMediumBlockSize>(
        "TotalAllocatedMediumBlockSize", "Cardinal"),
    RecordField<WTMemoryManagerState, &rec::TMemoryManagerState::ReservedMediumBlockAddressSpace>(
        "ReservedMediumBlockAddressSpace", "Cardinal"),
    RecordField<WTMemoryManagerState, &rec::TMemoryManagerState::AllocatedLargeBlockCount>("AllocatedLargeBlockCount",
                                                                                           "Cardinal"),
    RecordField<WTMemoryManagerState, &rec::TMemoryManagerState::TotalAllocatedLargeBlockSize>(
        "TotalAllocatedLargeBlockSize", "Cardinal"),
    RecordField<WTMemoryManagerState, &rec::TMemoryManagerState::ReservedLargeBlockAddressSpace>(
        "ReservedLargeBlockAddressSpace", "Cardinal"),
    RecordField<WTResStringRec, &rec::TResStringRec::Identifier>("Identifier", "Integer"),
    RecordField<WTSmallBlockTypeState, &rec::TSmallBlockTypeState::InternalBlockSize>("InternalBlockSize", "Cardinal"),
    RecordField<WTSmallBlockTypeState, &rec::TSmallBlockTypeState::UseableBlockSize>("UseableBlockSize", "Cardinal"),
    RecordField<WTSmallBlockTypeState, &rec::TSmallBlockTypeState::AllocatedBlockCount>("AllocatedBlockCount",
                                                                                        "Cardinal"),
    RecordField<WTSmallBlockTypeState, &rec::TSmallBlockTypeState::ReservedAddressSpace>("ReservedAddressSpace",
                                                                                         "Cardinal"),
    RecordField<WTTextRec, &rec::TTextRec::Handle>("Handle", "Integer"),
    RecordField<WTTextRec, &rec::TTextRec::Mode>("Mode", "Word"),
    RecordField<WTTextRec, &rec::TTextRec::Flags>("Flags", "Word"),
    RecordField<WTTextRec, &rec::TTextRec::BufSize>("BufSize", "Cardinal"),
    RecordField<WTTextRec, &rec::TTextRec::BufPos>("BufPos", "Cardinal"),
    RecordField<WTTextRec, &rec::TTextRec::BufEnd>("BufEnd", "Cardinal"),
    RecordField<WTVarArray, &rec::TVarArray::DimCount>("DimCount", "Word"),
    RecordField<WTVarArray, &rec::TVarArray::Flags>("Flags", "Word"),
    RecordField<WTVarArray, &rec::TVarArray::ElementSize>("ElementSize", "Integer"),
    RecordField<WTVarArray, &rec::TVarArray::LockCount>("LockCount", "Integer"),
    RecordField<WTVarArrayBound, &rec::TVarArrayBound::ElementCount>("ElementCount", "Integer"),
    RecordField<WTVarArrayBound, &rec::TVarArrayBound::LowBound>("LowBound", "Integer"),
    RecordField<WTVarData, &rec::TVarData::VType>("VType", "Word"),
    RecordField<WTVarData, &rec::TVarData::Reserved1>("Reserved1", "Word"),
    RecordField<WTVarData, &rec::TVarData::Reserved2>("Reserved2", "Word"),
    RecordField<WTVarData, &rec::TVarData::Reserved3>("Reserved3", "Word"),
    RecordField<WTVarData, &rec::TVarData::VSmallInt>("VSmallInt", "Smallint"),
    RecordField<WTVarData, &rec::TVarData::VInteger>("VInteger", "Integer"),
    RecordField<WTVarData, &rec::TVarData::VSingle>("VSingle", "Single"),
    RecordField<WTVarData, &rec::TVarData::VDouble>("VDouble", "Double"),
    Property<WTVarData, &GetVCurrency, &SetVCurrency>("VCurrency", "Currency"),
    Property<WTVarData, &GetVBoolean, &SetVBoolean>("VBoolean", "WordBool"),
    RecordField<WTVarData, &rec::TVarData::VShortInt>("VShortInt", "Shortint"),
    RecordField<WTVarData, &rec::TVarData::VByte>("VByte", "Byte"),
    RecordField<WTVarData, &rec::TVarData::VWord>("VWord", "Word"),
    RecordField<WTVarData, &rec::TVarData::VLongWord>("VLongWord", "Cardinal"),
    RecordField<WVarRec, &TScriptVarRec::VInteger>("VInteger", "Integer"),
    RecordField<WVarRec, &TScriptVarRec::VBoolean>("VBoolean", "Boolean"),
    RecordField<WVarRec, &TScriptVarRec::VChar>("VChar", "Char"),
    Property<WVarRec, &GetVWideChar, &SetVWideChar>("VWideChar", "WideChar"),
    RecordField<WVarRec, &TScriptVarRec::VType>("VType", "Byte"),

    // Variables. The procedure and exit pointers read nil and are not the script's to set.
    Variable<&NilPointer>("DispCallByIDProc"),
    Variable<&NilPointer>("ExceptProc"),
    Variable<&NilPointer>("ExceptClsProc"),
    Variable<&NilPointer>("ExceptObjProc"),
    Variable<&NilPointer>("RaiseExceptionProc"),
    Variable<&NilPointer>("RTLUnwindProc"),
    Variable<&GetVarInt<&TSystemVariables::HPrevInst>, &SetVarLow<&TSystemVariables::HPrevInst>>("HPrevInst"),
    Variable<&GetVarInt<&TSystemVariables::MainInstance>, &SetVarLow<&TSystemVariables::MainInstance>>("MainInstance"),
    Variable<+[]() { return Integer(MainThreadID()); }>("MainThreadID"),
    Variable<&GetVar<&TSystemVariables::IsLibrary>, &SetVarBool<&TSystemVariables::IsLibrary>>("IsLibrary"),
    Variable<&GetVar<&TSystemVariables::CmdShow>, &SetVarInt<&TSystemVariables::CmdShow>>("CmdShow"),
    Variable<&GetCmdLine, &SetCmdLine>("CmdLine"),
    Variable<&NilPointer>("InitProc"),
    Variable<&GetVar<&TSystemVariables::ExitCode>, &SetVarInt<&TSystemVariables::ExitCode>>("ExitCode"),
    Variable<&NilPointer>("ExitProc"),
    Variable<&NilPointer>("ErrorAddr"),
    Variable<&GetVar<&TSystemVariables::RandSeed>, &SetVarInt<&TSystemVariables::RandSeed>>("RandSeed"),
    Variable<&GetVar<&TSystemVariables::IsConsole>, &SetVarBool<&TSystemVariables::IsConsole>>("IsConsole"),
    Variable<&GetVar<&TSystemVariables::IsMultiThread>, &SetVarBool<&TSystemVariables::IsMultiThread>>("IsMultiThread"),
    Variable<&GetVarInt<&TSystemVariables::FileMode>, &SetVarLow<&TSystemVariables::FileMode>>("FileMode"),
    Variable<&GetVarInt<&TSystemVariables::Test8086>, &SetVarLow<&TSystemVariables::Test8086>>("Test8086"),
    Variable<&GetVarInt<&TSystemVariables::Test8087>, &SetVarLow<&TSystemVariables::Test8087>>("Test8087"),
    Variable<&GetVarInt<&TSystemVariables::TestFDIV>, &SetVarLow<&TSystemVariables::TestFDIV>>("TestFDIV"),
    Variable<&GetVarInt<&TSystemVariables::Default8087CW>, &SetVarLow<&TSystemVariables::Default8087CW>>(
        "Default8087CW"),
    Variable<&GetVarInt<&TSystemVariables::HeapAllocFlags>, &SetVarLow<&TSystemVariables::HeapAllocFlags>>(
        "HeapAllocFlags"),
    Variable<&GetVarInt<&TSystemVariables::DebugHook>, &SetVarLow<&TSystemVariables::DebugHook>>("DebugHook"),
    Variable<&GetVarInt<&TSystemVariables::JITEnable>, &SetVarLow<&TSystemVariables::JITEnable>>("JITEnable"),
    Variable<&GetVar<&TSystemVariables::NoErrMsg>, &SetVarBool<&TSystemVariables::NoErrMsg>>("NoErrMsg"),
    Variable<&GetVarInt<&TSystemVariables::DefaultTextLineBreakStyle>,
             &SetVarLow<&TSystemVariables::DefaultTextLineBreakStyle>>("DefaultTextLineBreakStyle"),
    Variable<+[]() { return Integer(mallinfo2().ordblks + mallinfo2().hblks); }>("AllocMemCount"),
    Variable<+[]() { return Integer(Clamp32(mallinfo2().uordblks + mallinfo2().hblkhd)); }>("AllocMemSize"),
    Variable<&GetVar<&TSystemVariables::ReportMemoryLeaksOnShutdown>,
             &SetVarBool<&TSystemVariables::ReportMemoryLeaksOnShutdown>>("ReportMemoryLeaksOnShutdown"),
    Variable<&GetVar<&TSystemVariables::NeverSleepOnMMThreadContention>,
             &SetVarBool<&TSystemVariables::NeverSleepOnMMThreadContention>>("NeverSleepOnMMThreadContention"),

    CurrencyConstant("RTLVersion", 180000),
    Constant("varEmpty", 0),
    Constant("varNull", 1),
    Constant("varSmallint", 2),
    Constant("varInteger", 3),
    Constant("varSingle", 4),
    Constant("varDouble", 5),
    Constant("varCurrency", 6),
    Constant("varDate", 7),
    Constant("varOleStr", 8),
    Constant("varDispatch", 9),
    Constant("varError", 10),
    Constant("varBoolean", 11),
    Constant("varVariant", 12),
    Constant("varUnknown", 13),
    Constant("varShortInt", 16),
    Constant("varByte", 17),
    Constant("varWord", 18),
    Constant("varLongWord", 19),
    Constant("varInt64", 20),
    Constant("varStrArg", 72),
    Constant("varString", 256),
    Constant("varAny", 257),
    Constant("varTypeMask", 4095),
    Constant("varArray", 8192),
    Constant("varByRef", 16384),
    Constant("vtInteger", 0),
    Constant("vtBoolean", 1),
    Constant("vtChar", 2),
    Constant("vtExtended", 3),
    Constant("vtString", 4),
    Constant("vtPointer", 5),
    Constant("vtPChar", 6),
    Constant("vtObject", 7),
    Constant("vtClass", 8),
    Constant("vtWideChar", 9),
    Constant("vtPWideChar", 10),
    Constant("vtAnsiString", 11),
    Constant("vtCurrency", 12),
    Constant("vtVariant", 13),
    Constant("vtInterface", 14),
    Constant("vtWideString", 15),
    Constant("vtInt64", 16),
    TypedConstant("vmtSelfPtr", -76, varShortInt),
    TypedConstant("vmtIntfTable", -72, varShortInt),
    TypedConstant("vmtAutoTable", -68, varShortInt),
    TypedConstant("vmtInitTable", -64, varShortInt),
    TypedConstant("vmtTypeInfo", -60, varShortInt),
    TypedConstant("vmtFieldTable", -56, varShortInt),
    TypedConstant("vmtMethodTable", -52, varShortInt),
    TypedConstant("vmtDynamicTable", -48, varShortInt),
    TypedConstant("vmtClassName", -44, varShortInt),
    TypedConstant("vmtInstanceSize", -40, varShortInt),
    TypedConstant("vmtParent", -36, varShortInt),
    TypedConstant("vmtSafeCallException", -32, varShortInt),
    TypedConstant("vmtAfterConstruction", -28, varShortInt),
    TypedConstant("vmtBeforeDestruction", -24, varShortInt),
    TypedConstant("vmtDispatch", -20, varShortInt),
    TypedConstant("vmtDefaultHandler", -16, varShortInt),
    TypedConstant("vmtNewInstance", -12, varShortInt),
    TypedConstant("vmtFreeInstance", -8, varShortInt),
    TypedConstant("vmtDestroy", -4, varShortInt),
    Constant("vmtQueryInterface", 0),
    Constant("vmtAddRef", 4),
    Constant("vmtRelease", 8),
    Constant("vmtCreateObject", 12),
    Constant("S_OK", 0),
    Constant("S_FALSE", 1),
    TypedConstant("E_NOINTERFACE", -2147467262, varInteger),
    TypedConstant("E_UNEXPECTED", -2147418113, varInteger),
    TypedConstant("E_NOTIMPL", -2147467263, varInteger),
    Constant("opAdd", 0),
    Constant("opSubtract", 1),
    Constant("opMultiply", 2),
    Constant("opDivide", 3),
    Constant("opIntDivide", 4),
    Constant("opModulus", 5),
    Constant("opShiftLeft", 6),
    Constant("opShiftRight", 7),
    Constant("opAnd", 8),
    Constant("opOr", 9),
    Constant("opXor", 10),
    Constant("opCompare", 11),
    Constant("opNegate", 12),
    Constant("opNot", 13),
    Constant("opCmpEQ", 14),
    Constant("opCmpNE", 15),
    Constant("opCmpLT", 16),
    Constant("opCmpLE", 17),
    Constant("opCmpGT", 18),
    Constant("opCmpGE", 19),
    Constant("NumSmallBlockTypes", 55),
    Constant("csUnallocated", 0),
    Constant("csAllocated", 1),
    Constant("csReserved", 2),
    Constant("csSysAllocated", 3),
    Constant("csSysReserved", 4),
    Constant("mba8Byte", 0),
    Constant("mba16Byte", 1),
    Constant("CPUi386", 2),
    Constant("CPUi486", 3),
    Constant("CPUPentium", 4),
    Constant("tlbsLF", 0),
    Constant("tlbsCRLF", 1),
    TextConstant("sLineBreak", "\r\n"),
    Constant("fmClosed", 55216),
    Constant("fmInput", 55217),
    Constant("fmOutput", 55218),
    Constant("fmInOut", 55219),
    Constant("tfCRLF", 1),
    Constant("reNone", 0),
    Constant("reOutOfMemory", 1),
    Constant("reInvalidPtr", 2),
    Constant("reDivByZero", 3),
    Constant("reRangeError", 4),
    Constant("reIntOverflow", 5),
    Constant("reInvalidOp", 6),
    Constant("reZeroDivide", 7),
    Constant("reOverflow", 8),
    Constant("reUnderflow", 9),
    Constant("reInvalidCast", 10),
    Constant("reAccessViolation", 11),
    Constant("rePrivInstruction", 12),
    Constant("reControlBreak", 13),
    Constant("reStackOverflow", 14),
    Constant("reVarTypeCast", 15),
    Constant("reVarInvalidOp", 16),
    Constant("reVarDispatch", 17),
    Constant("reVarArrayCreate", 18),
    Constant("reVarNotArray", 19),
    Constant("reVarArrayBounds", 20),
    Constant("reAssertionFailed", 21),
    Constant("reExternalException", 22),
    Constant("reIntfCastError", 23),
    Constant("reSafeCallError", 24),
};

}  // namespace

void ResetSystemVariables() { Vars() = TSystemVariables(); }

const bind::TUnit& System_2007() {
  static const bind::TUnit Unit{"System_2007", cEntries};
  return Unit;
}

}  // namespace qw

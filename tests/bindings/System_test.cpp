/*
 * Checks the System unit's entry table against fixed lists and totals, then drives the unit from
 * scripts. Rows of script text go through Run or Eval, whose answer is a string with "!" in front
 * when an exception escaped. The rows cover records whose fields share storage, requests that must
 * be refused, the widths of the runtime's variables, and rounding. The last test publishes a
 * native dispatch object through a global pointer and a small unit of its own, so that interface
 * calls can be followed from a script into C++ and back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "ScriptFixture.h"

namespace qw {

namespace {

using namespace bind;

// The unit's routines in registration order, and those it leaves out.
const char* const cRoutines[] = {
    "AcquireExceptionObject",
    "ReleaseExceptionObject",
    "RaiseList",
    "SetRaiseList",
    "ExceptObject",
    "ExceptAddr",
    "SetInOutRes",
    "GetMemoryManager",
    "SetMemoryManager",
    "IsMemoryManagerSet",
    "SysGetMem",
    "SysFreeMem",
    "SysReallocMem",
    "SysAllocMem",
    "SysRegisterExpectedMemoryLeak",
    "SysUnregisterExpectedMemoryLeak",
    "AllocMem",
    "GetHeapStatus",
    "GetMemoryManagerState",
    "RegisterExpectedMemoryLeak",
    "UnregisterExpectedMemoryLeak",
    "GetMinimumBlockAlignment",
    "SetMinimumBlockAlignment",
    "AttemptToUseSharedMemoryManager",
    "ShareMemoryManager",
    "EndThread",
    "ChDir",
    "IOResult",
    "MkDir",
    "Move",
    "ParamCount",
    "ParamStr",
    "RmDir",
    "UpCase",
    "Randomize",
    "Random",
    "Set8087CW",
    "Get8087CW",
    "PUCS4Chars",
    "UCS4StringToWideString",
    "UTF8Encode",
    "UTF8Decode",
    "AnsiToUtf8",
    "Utf8ToAnsi",
    "StringToOleStr",
    "GetVariantManager",
    "SetVariantManager",
    "IsVariantManagerSet",
    "FindHInstance",
    "FindResourceHInstance",
    "LoadResourceModule",
    "Int",
    "Frac",
    "Exp",
    "Cos",
    "Sin",
    "Ln",
    "ArcTan",
    "Sqrt",
    "Mark",
    "Release",
    "UniqueString",
    "DynArrayClear",
    "DynArraySetLength",
    "FPower10",
    "TextStart",
    "CompToDouble",
    "DoubleToComp",
    "CompToCurrency",
    "CurrencyToComp",
    "GetMemory",
    "FreeMemory",
    "ReallocMemory",
    "Pos",
    "StringOfChar",
    "Error",
    "GetLastError",
    "SetLastError",
    "SetMultiByteConversionCodePage",
};
const char* const cUnbound[] = {
    // addresses and raw memory, which scripts do not reach
    "AcquireExceptionObject",
    "RaiseList",
    "SetRaiseList",
    "ExceptAddr",
    "SysGetMem",
    "SysFreeMem",
    "SysReallocMem",
    "SysAllocMem",
    "SysRegisterExpectedMemoryLeak",
    "SysUnregisterExpectedMemoryLeak",
    "AllocMem",
    "RegisterExpectedMemoryLeak",
    "UnregisterExpectedMemoryLeak",
    "Move",
    "PUCS4Chars",
    "StringToOleStr",
    "FindHInstance",
    "DynArrayClear",
    "DynArraySetLength",
    "GetMemory",
    "FreeMemory",
    "ReallocMemory",
    // a script's handler reads ExceptionMessage; no exception object is in hand
    "ExceptObject",
    // built into the language
    "ChDir",
    "MkDir",
    "RmDir",
    "Randomize",
    "Random",
    "Int",
    "Frac",
};

// Collects the names of one kind in table order. E.Name goes straight into a std::string, which
// must not be built from null, so ask only for kinds whose entries carry a name.
std::vector<std::string> NamesOf(const TUnit& Unit, TKind Kind) {
  std::vector<std::string> Names;
  for (const TEntry& E : Unit.Entries)
    if (E.Kind == Kind) Names.push_back(E.Name);
  return Names;
}

class System : public test::BindingTest {};

}  // namespace

TEST_F(System, TheUnitsTotals) {
  // The list's own size is pinned before it is used. Taking out the 30 unbound names leaves 49
  // routines, still in registration order.
  ASSERT_EQ(std::size(cRoutines), 79u);
  std::vector<std::string> Expected;
  for (const char* Name : cRoutines)
    if (std::none_of(std::begin(cUnbound), std::end(cUnbound), [&](const char* U) { return Name == std::string(U); }))
      Expected.push_back(Name);
  // Equality of the vectors makes the order part of the contract, so a routine registered in
  // another position fails even if its name is right.
  EXPECT_EQ(NamesOf(System_2007(), TKind::Routine), Expected);
  const TTotals T = CountEntries(System_2007());
  EXPECT_EQ(T[size_t(TKind::RecordType)], 25u);
  EXPECT_EQ(T[size_t(TKind::Constant)], 135u);
  EXPECT_EQ(T[size_t(TKind::Variable)], 33u);
  EXPECT_EQ(T[size_t(TKind::Class)], 4u);  // of 5: no class helpers
  // 7 of 22 class members and 3 of 5 interface methods. Not for scripts: what takes or answers
  // addresses (InitInstance, ClassInfo, MethodAddress, MethodName, FieldAddress,
  // SafeCallException, Dispatch, DefaultHandler, IDispatch's GetTypeInfo and Invoke), what makes
  // or unmakes an object around its constructor (NewInstance, FreeInstance, CleanupInstance,
  // AfterConstruction, BeforeDestruction), an aggregated object's Create (it holds its controller
  // without a reference) and InstanceSize (a native object's size means nothing to a script).
  EXPECT_EQ(T[size_t(TKind::Member)], 10u);
  EXPECT_EQ(NamesOf(System_2007(), TKind::Interface), (std::vector<std::string>{"IDispatch", "IInterface"}));
  // and the record fields: 82, less TGUID's three (the runtime utilities register them) and the
  // object of TVarRec
  EXPECT_EQ(T[size_t(TKind::Property)], 2u + 78u);
  for (const std::string& Name : NamesOf(System_2007(), TKind::Variable)) EXPECT_TRUE(IsRegisteredVariable(Name));
}

TEST_F(System, RecordsAreZeroedCopiesWhoseSharedFieldsAlias) {
  // Fields of a variant record are views of the same bytes. $12345678 read as a word is $5678 =
  // 22136 and as a byte $78 = 120. A True in VBoolean sets all 16 bits, so VWord reads 65535
  // whatever the currency left there. RecSize and BufSize share a place too: 128 is read through
  // one name, 7 through the other, and the sum is 135. Two TGUID values stay independent, as B.D1
  // remains 0.
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"var A, B; begin A := TGUID; B := TGUID; A.D1 := 5; Result := Format('%d %d %d %d', [A.D1, A.D2, A.D3, B.D1]) "
       "end",
       "5 0 0 0"},
      {"var D; begin D := TVarData; D.VInteger := $12345678; D.VType := 3;"
       " Result := Format('%d %d %d %d', [D.VSmallInt, D.VByte, D.VWord, D.VLongWord]) end",
       "22136 120 22136 305419896"},
      {"var D; begin D := TVarData; D.VCurrency := 1.5; D.VBoolean := True; Result := Format('%d', [D.VWord]) end",
       "65535"},
      {"var F; begin F := TFileRec; F.RecSize := 128; Result := F.BufSize; F.BufSize := 7; Result := Result + "
       "F.RecSize end",
       "135"},
      {"var R; begin R := TVarRec; R.VWideChar := 'x'; Result := R.VChar + IntToStr(R.VInteger) end", "x120"},
      {"var H; begin H := GetHeapStatus; Result := BoolToStr((H.TotalAllocated > 0) and (H.HeapErrorCode = 0), True) "
       "end",
       "True"},
      {"var S; begin S := TMemoryManagerState; GetMemoryManagerState(S); Result := "
       "BoolToStr(S.TotalAllocatedMediumBlockSize > 0, True) end",
       "True"},
      {"begin GetMemoryManagerState(TGUID) end", "!__TGUID__Wrapper is not a TMemoryManagerState record"},
      {"begin GetMemoryManagerState(nil); Result := 'skipped' end", "skipped"},
  };
  // Under a sanitizer the text of the script decides which rows are passed over: those that read
  // heap figures. The rows that give GetMemoryManagerState a wrong record or nil do not match the
  // search strings and still run.
  for (const auto& C : Cases) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizer's allocator replaces the C library's, whose heap figures then read zero.
    if (std::string_view(C.Script).find("Heap") != std::string_view::npos ||
        std::string_view(C.Script).find("GetMemoryManagerState(S)") != std::string_view::npos)
      continue;
#endif
    EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
  }
}

TEST_F(System, ReplacingTheRuntimesMachineryIsRefused) {
  // Passing a proper record does not help: the calls fail whatever their argument. The state
  // queries stay available and answer False, and ExitProc can be read, as 0, though not assigned.
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"begin SetMemoryManager(TMemoryManager) end", "!Replacing the memory manager is not available to scripts"},
      {"begin SetVariantManager(TVariantManager) end", "!Replacing the variant manager is not available to scripts"},
      {"begin EndThread(0) end", "!EndThread is not available to scripts"},
      {"begin Result := BoolToStr(IsMemoryManagerSet or IsVariantManagerSet, True) end", "False"},
      {"begin ExitProc := 5 end", "!ExitProc is read-only"},
      {"begin Result := ExitProc + ErrorAddr + InitProc end", "0"},
      {"begin Mark end", "!Invalid pointer operation"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

TEST_F(System, TheRuntimesVariablesKeepTheirWidths) {
  // Values are cut to the width of the native variable: 258 - 256 = 2 in an unsigned byte, 255 is
  // -1 in a signed byte, and 65537 - 65536 = 1 in a word. HPrevInst is wide enough to keep -2.
  // Constants arrive in the smallest variant type that fits, so the four VarType answers are 17
  // (byte), 18 (word), 16 (short integer) and 3 (integer), joined as "1718163".
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"begin FileMode := 258; Result := FileMode end", "2"},
      {"begin TestFDIV := 255; Result := TestFDIV end", "-1"},
      {"begin HPrevInst := -2; Result := HPrevInst end", "-2"},
      {"begin Default8087CW := 65537; Result := Default8087CW end", "1"},
      {"begin CmdLine := 'quillwork -x'; Result := CmdLine end", "quillwork -x"},
      {"begin IsConsole := True; Result := BoolToStr(IsConsole, True) end", "True"},
      {"begin CmdShow := 3; Result := IntToStr(CmdShow) end", "3"},
      {"begin FileMode := 'x' end", "!Could not convert variant of type (String) into type (Int64)"},
      {"begin Result := IntToStr(VarType(varEmpty)) + IntToStr(VarType(varString)) + IntToStr(VarType(vmtSelfPtr)) +"
       " IntToStr(VarType(E_NOTIMPL)) end",
       "1718163"},
      {"begin Result := Length(sLineBreak) end", "2"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

TEST_F(System, ConversionsAndRunTimeErrors) {
  // Halves round to the even neighbour: 2.5 becomes 2, and 2 + 7 = 9, while 3.5 becomes 4. 1e30
  // does not fit a 64-bit integer and raises. The UCS4 conversion stops at the 0 element, so the
  // 65 after it is not in the result. IOResult clears the code as it reads it, hence 5 and then 0.
  // Neither LoadResourceModule call finds a module, so both add 0 to the 9.
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"var C; begin DoubleToComp(2.5, C); Result := CompToDouble(C) + CompToCurrency(7) end", "9"},
      {"var C; begin CurrencyToComp(3.5, C); Result := C end", "4"},
      {"begin DoubleToComp(1e30, Result) end", "!Invalid floating point operation"},
      {"begin Error(reDivByZero) end", "!Division by zero"},
      {"begin Error(reRangeError) end", "!Range check error"},
      {"begin Result := UCS4StringToWideString([72, 105, $1F600, 0, 65]) end", "Hi\xF0\x9F\x98\x80"},
      {"begin SetLastError(2); Result := GetLastError end", "2"},
      {"begin SetInOutRes(5); Result := IntToStr(IOResult) + IntToStr(IOResult) end", "50"},
      {"begin Result := LoadResourceModule('x') + LoadResourceModule('x', False) + FindResourceHInstance(9) end", "9"},
      {"begin Result := ParamCount >= 0 end", "True"},
      {"var L, I; begin L := TInterfacedObject.Create; Result := "
       "L.GetInterface(StringToGUID('{00000000-0000-0000-C000-000000000046}'), I) end",
       "True"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

TEST_F(System, ScriptsCallTheRoutines) {
  // Each sum fixes several functions at once: 2718 + 4 + 0 = 2722, and 314 + 0 + 1 = 315. The
  // UTF-8 text has three characters, two of which take two bytes, so a round trip that keeps it
  // intact has length 5.
  const struct {
    const char* Expression;
    const char* Result;
  } Cases[] = {
      {"UpCase('q') + StringOfChar('-', 3) + IntToStr(Pos('c', 'abc'))", "Q---3"},
      {"Round(Exp(1) * 1000) + Round(Sqrt(16)) + Round(Ln(1))", "2722"},
      {"Trunc(ArcTan(1) * 4 * 100) + Trunc(Sin(0)) + Trunc(Cos(0))", "315"},
      {"Length(UTF8Encode(UTF8Decode('\xC3\xA9t\xC3\xA9')))", "5"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Eval(C.Expression), C.Result) << C.Expression;
}

TEST_F(System, ObjectsAnswerTheirClassAndTheScriptFreesOnlyWhatItMade) {
  // ClassNameIs is given lower case on purpose, as the comparison ignores case.
  EXPECT_EQ(
      Run("var L; begin L := TStringList.Create; Result := L.ClassName + BoolToStr(L.ClassNameIs('tstringlist'), True);"
          " L.Free end"),
      "TStringListTrue");
  // The class name can be asked of the class itself, with no instance made.
  EXPECT_EQ(Eval("TStringList.ClassName"), "TStringList");
  // An object a list holds belongs to the list's owner, not to the script.
  EXPECT_EQ(Run("var L, M; begin L := TStringList.Create; M := TStringList.Create; L.AddObject('m', M);"
                " L.Objects[0].Free end"),
            "");
  EXPECT_EQ(Run("var L; begin L := TStringList.Create; L.Free; L.Free end").substr(0, 1), "!");
  EXPECT_EQ(Eval("Mark"), "!Invalid pointer operation");
}

namespace {

// A dispatch object of native code with one member, Ping (dispatch id 7), reached by scripts.
class TPingDispatch : public TInterfacedObject, public IDispatch {
  // Inherits from an object class and an interface, so a pointer to its IDispatch part and one to
  // its TObject part need not be equal. Convert between them with casts that know this class.
  QW_CLASS(TPingDispatch, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, IDispatch)
public:
  HRESULT GetTypeInfoCount(Integer* Count) override {
    *Count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(Integer, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // Accepts exactly one name, compared with case, and writes the id just on success. On failure
  // DispIDs is left as the caller set it.
  HRESULT GetIDsOfNames(const GUID&, const WideString* Names, Integer NameCount, LCID, DISPID* DispIDs) override {
    if (NameCount != 1 || WideToUtf8(Names[0]) != "Ping") return DISP_E_UNKNOWNNAME;
    DispIDs[0] = 7;
    return S_OK;
  }
  // The scripts call the interface's own methods by name, so dispatching a member by id is not
  // needed and is answered with an error code.
  HRESULT Invoke(DISPID, const GUID&, LCID, Word, DISPPARAMS&, Variant*, EXCEPINFO*, Cardinal*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
};
QW_CLASS_IMPL(TPingDispatch, "System_2007_test")

TObject* gPing = nullptr;
// The lambda is a template argument and cannot capture, which is why the object is reached through
// a global. It reads gPing at each access, so the entry follows later assignments.
const TEntry cPingEntries[] = {Variable<+[] { return gPing; }>("Ping")};

}  // namespace

TEST_F(System, InterfacesAnswerThroughScriptValues) {
  // The smart pointer keeps a reference for the whole test, so references the scripts take and
  // drop cannot destroy the object.
  ComPtr<IDispatch> Ping(new TPingDispatch);
  // The cast goes down to the concrete class first and then converts to TObject, which adjusts the
  // address. Reinterpreting the interface pointer would give a wrong one.
  gPing = static_cast<TPingDispatch*>(Ping.Get());
  RegisterUnit({"System_2007_test", cPingEntries});
  // A name that is known gives 0 (S_OK) and id 7. "Pong" gives -2147352570, which is
  // DISP_E_UNKNOWNNAME as a signed number, and the script sees -1 as the id. The same GUID
  // succeeds on a string list, whose Text can then be read through X, and gives -2147467262,
  // E_NOINTERFACE, on the dispatch object.
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"var Id, N; begin Result := Format('%d %d %d', [Ping.GetIDsOfNames('Ping', Id), Id, Ping.GetTypeInfoCount(N)])"
       " end",
       "0 7 0"},
      {"var Id; begin Result := Format('%d %d', [Ping.GetIDsOfNames('Pong', Id), Id]) end", "-2147352570 -1"},
      // An interface asked for by GUID comes back as the object that answers it.
      {"var L, X; begin L := TStringList.Create; L.Add('a');"
       " Result := IntToStr(L.QueryInterface(StringToGUID('{B8CD12A3-267A-11D4-83DA-00C04F60B2DD}'), X)) + X.Text end",
       "0a\n"},
      {"var X; begin Result := IntToStr(Ping.QueryInterface(StringToGUID('{B8CD12A3-267A-11D4-83DA-00C04F60B2DD}'), X))"
       " end",
       "-2147467262"},
      {"var X; begin Ping.QueryInterface(TVarData, X) end", "!__TVarData__Wrapper is not a TGUID record"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
  // Cleared before the smart pointer lets go at the end of the scope, so the registered variable
  // does not keep the address of a destroyed object.
  gPing = nullptr;
}

}  // namespace qw

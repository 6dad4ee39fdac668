// IDispatch: late-bound calls by name with Variant arguments, passed last first as in OLE.
#pragma once

#include <span>

#include "base/Com.h"
#include "base/Variant.h"

namespace qw {

using DISPID = Integer;
using LCID = DWORD;

inline constexpr DISPID DISPID_VALUE = 0;
inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
inline constexpr DISPID DISPID_NEWENUM = -4;

inline constexpr Word DISPATCH_METHOD = 0x1;
inline constexpr Word DISPATCH_PROPERTYGET = 0x2;
inline constexpr Word DISPATCH_PROPERTYPUT = 0x4;
inline constexpr Word DISPATCH_PROPERTYPUTREF = 0x8;

inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;

/// The arguments of Invoke: Args holds the last argument first; the first NamedArgCount of them
/// are named by NamedArgs (a property put names its value DISPID_PROPERTYPUT).
struct DISPPARAMS {
  Variant* Args = nullptr;
  DISPID* NamedArgs = nullptr;
  Cardinal ArgCount = 0;
  Cardinal NamedArgCount = 0;
};

/// What an Invoke that answers DISP_E_EXCEPTION tells about the failure.
struct EXCEPINFO {
  Word Code = 0;
  WideString Source;
  WideString Description;
  WideString HelpFile;
  DWORD HelpContext = 0;
  HRESULT SCode = 0;
};

struct ITypeInfo;  // the type information of dispatch objects, where a later layer offers it

struct IDispatch : IInterface {
  static constexpr GUID IID{"{00020400-0000-0000-C000-000000000046}"};
  virtual HRESULT GetTypeInfoCount(Integer* Count) = 0;
  virtual HRESULT GetTypeInfo(Integer Index, LCID LocaleID, ITypeInfo** TypeInfo) = 0;
  /// Fills DispIDs[0..NameCount) for a member name followed by the names of its arguments.
  virtual HRESULT GetIDsOfNames(const GUID& IID, const WideString* Names, Integer NameCount, LCID LocaleID,
                                DISPID* DispIDs) = 0;
  virtual HRESULT Invoke(DISPID DispID, const GUID& IID, LCID LocaleID, Word Flags, DISPPARAMS& Params,
                         Variant* VarResult, EXCEPINFO* ExcepInfo, Cardinal* ArgErr) = 0;
};

/// Calls the member Name of Disp with Args given in call order. Raises EOleError "Method 'Name'
/// not supported by automation object" for an unknown name, EOleException with the callee's
/// description for DISP_E_EXCEPTION and EOleSysError for any other failure.
Variant DispatchInvoke(IDispatch* Disp, std::string_view Name, Word Flags, std::span<const Variant> Args);

/// `Obj.Name(Args)`: a method call that may also be a property read.
inline Variant DispCall(IDispatch* Disp, std::string_view Name, std::initializer_list<Variant> Args = {}) {
  return DispatchInvoke(Disp, Name, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                        std::span<const Variant>(Args.begin(), Args.size()));
}
/// `Obj.Name[Index...]`.
inline Variant DispGet(IDispatch* Disp, std::string_view Name, std::initializer_list<Variant> Index = {}) {
  return DispatchInvoke(Disp, Name, DISPATCH_PROPERTYGET, std::span<const Variant>(Index.begin(), Index.size()));
}
/// `Obj.Name[Index...] := Value`.
void DispPut(IDispatch* Disp, std::string_view Name, const Variant& Value, std::initializer_list<Variant> Index = {});

}  // namespace qw

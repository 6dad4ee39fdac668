// The interface methods of the language's core interfaces as scripts call them. Scripts pass no
// addresses: an interface is asked for by a TGUID record and comes back as a script value, a
// dispatch id is asked for by name. GetTypeInfo (no type information exists here) and Invoke
// (scripts call a dispatch object's members by name, which invokes them) are not for scripts.
#pragma once

#include <string_view>

#include "base/Dispatch.h"
#include "base/Strings.h"
#include "script-engine/bridge/Bridge.h"

namespace qw::bind {

/// The GUID of a script's TGUID record (EScriptError for anything else).
const GUID& GuidArg(const Variant& IID);

/// QueryInterface of Self with the GUID of the TGUID record IID; Obj gets the interface found.
template <class I>
Integer QueryInterfaceByGuid(I* Self, const Variant& IID, Variant& Obj) {
  ComPtr<IInterface> Found;
  const HRESULT Status = Self->QueryInterface(GuidArg(IID), reinterpret_cast<void**>(Found.Put()));
  if (FAILED(Status)) Found = nullptr;
  InterfaceResultToVariant(Found, DerefVariant(Obj));
  return Integer(Status);
}

template <class I>
Integer DispatchTypeInfoCount(I* Disp, Integer& Count) {
  return Integer(Disp->GetTypeInfoCount(&Count));
}

/// The dispatch id of the member Name; DISPID_UNKNOWN (-1) with the failure when there is none.
template <class I>
Integer DispatchIDOfName(I* Disp, std::string_view Name, Integer& DispID) {
  const WideString Wide = Utf8ToWide(Name);
  DISPID ID = DISPID_UNKNOWN;
  const HRESULT Status = Disp->GetIDsOfNames(GUID_NULL, &Wide, 1, 0, &ID);
  DispID = SUCCEEDED(Status) ? ID : DISPID_UNKNOWN;
  return Integer(Status);
}

}  // namespace qw::bind

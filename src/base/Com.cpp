/*
 * Turns status codes into text and implements interface lookup and reference counting for the
 * object base classes. Both forms of Supports find an interface and either hand its new reference
 * to the caller or release it at once when only a yes or no is wanted. For interfaced and
 * aggregated objects the lookup runs through GetInterface, which asks the virtual InterfaceOf for
 * a pointer and adds the reference. The final Release deletes an interfaced object, while an
 * aggregated part passes its counting to its controller.
 */
#include "base/Com.h"

#include <cstdio>

#include "base/Exceptions.h"

namespace qw {

QW_CLASS_IMPL(TInterfacedObject, "System")
QW_CLASS_IMPL(TInterfacedObjectNoRef, "RT_ServerInterfaces")
QW_CLASS_IMPL(TAggregatedObject, "System")
QW_CLASS_IMPL(TContainedObject, "System")

namespace {

struct THResultText {
  HRESULT Code;
  const char* Text;
};

constexpr THResultText HResultTexts[] = {
    {S_OK, "The operation completed successfully"},
    {S_FALSE, "Incorrect function"},
    {E_NOTIMPL, "Not implemented"},
    {E_NOINTERFACE, "No such interface supported"},
    {E_POINTER, "Invalid pointer"},
    {E_ABORT, "Operation aborted"},
    {E_FAIL, "Unspecified error"},
    {E_UNEXPECTED, "Catastrophic failure"},
    {E_ACCESSDENIED, "Access is denied"},
    {E_HANDLE, "The handle is invalid"},
    {E_OUTOFMEMORY, "Not enough storage is available to complete this operation"},
    {E_INVALIDARG, "The parameter is incorrect"},
    {CLASS_E_NOAGGREGATION, "Class does not support aggregation (or class object is remote)"},
    {CLASS_E_CLASSNOTAVAILABLE, "ClassFactory cannot supply requested class"},
    {REGDB_E_CLASSNOTREG, "Class not registered"},
    {CO_E_NOTINITIALIZED, "CoInitialize has not been called"},
    {CO_E_ALREADYINITIALIZED, "CoInitialize has already been called"},
    {CO_E_CLASSSTRING, "Invalid class string"},
    {CO_E_IIDSTRING, "Invalid interface string"},
    {CO_E_APPNOTFOUND, "Application not found"},
    {CO_E_DLLNOTFOUND, "DLL for class not found"},
    {CO_E_ERRORINDLL, "Error in the DLL"},
    {CO_E_OBJNOTCONNECTED, "Object is not connected to server"},
    {CO_E_SERVER_EXEC_FAILURE, "Server execution failed"},
    {DISP_E_UNKNOWNINTERFACE, "Unknown interface"},
    {DISP_E_MEMBERNOTFOUND, "Member not found"},
    {DISP_E_PARAMNOTFOUND, "Parameter not found"},
    {DISP_E_TYPEMISMATCH, "Type mismatch"},
    {DISP_E_UNKNOWNNAME, "Unknown name"},
    {DISP_E_NONAMEDARGS, "No named arguments"},
    {DISP_E_BADVARTYPE, "Bad variable type"},
    {DISP_E_EXCEPTION, "Exception occurred"},
    {DISP_E_OVERFLOW, "Out of present range"},
    {DISP_E_BADINDEX, "Invalid index"},
    {DISP_E_UNKNOWNLCID, "Unknown language"},
    {DISP_E_ARRAYISLOCKED, "Memory is locked"},
    {DISP_E_BADPARAMCOUNT, "Invalid number of parameters"},
    {DISP_E_PARAMNOTOPTIONAL, "Parameter not optional"},
    {DISP_E_BADCALLEE, "Invalid callee"},
    {DISP_E_NOTACOLLECTION, "Does not support a collection"},
    {DISP_E_DIVBYZERO, "Division by zero"},
};

}  // namespace

// Searches the table from the top; a code that is not listed is shown in hexadecimal, so
// 0x80040200 gives "OLE error 80040200".
AnsiString HResultMessage(HRESULT Status) {
  for (const THResultText& T : HResultTexts)
    if (T.Code == Status) return T.Text;
  // The longest result takes 19 bytes: ten characters of prefix, eight digits and the terminator.
  char Buf[32];
  std::snprintf(Buf, sizeof Buf, "OLE error %.8X", unsigned(Status));
  return Buf;
}

void RaiseIntfCastError() { throw EIntfCastError("Interface not supported"); }

bool Supports(IInterface* Instance, const GUID& IID, void** Out) {
  void* Found = nullptr;
  // A null Instance gives false, and so does a query that reports success but leaves no pointer.
  bool Ok = Instance && SUCCEEDED(Instance->QueryInterface(IID, &Found)) && Found;
  // Out is written on failure too, so the caller's old value never survives. Without Out, the
  // reference gained by the query must be released here or the object would leak.
  if (Out) *Out = Found;
  else if (Found) static_cast<IInterface*>(Found)->Release();
  return Ok;
}

bool Supports(IInterface* Instance, const GUID& IID) { return Supports(Instance, IID, nullptr); }

bool Supports(TObject* Instance, const GUID& IID, void** Out) {
  if (Out) *Out = nullptr;
  void* Found = nullptr;
  bool Ok = false;
  // The order of the tests matters: a TInterfacedObject is also an IInterface, and testing it
  // first sends it to its own table instead of its virtual QueryInterface.
  if (!Instance) {
  } else if (auto* Interfaced = dynamic_cast<TInterfacedObject*>(Instance)) {
    Ok = Interfaced->GetInterface(IID, &Found);
  } else if (auto* Aggregated = dynamic_cast<TAggregatedObject*>(Instance)) {
    Ok = Aggregated->GetInterface(IID, &Found);
  } else if (auto* Intf = dynamic_cast<IInterface*>(Instance)) {
    // Returns directly because the called overload already fills Out or releases the reference.
    return Supports(Intf, IID, Out);
  } else {
    Ok = Instance->GetInterface(IID, &Found);  // an object whose interfaces are parts of it
  }
  if (Out) *Out = Found;
  else if (Found) static_cast<IInterface*>(Found)->Release();
  return Ok;
}

bool Supports(TObject* Instance, const GUID& IID) { return Supports(Instance, IID, nullptr); }

// TInterfacedObject

void* TInterfacedObject::InterfaceOf(const GUID& IID) {
  return IID == IInterface::IID ? static_cast<IInterface*>(this) : nullptr;
}

bool TInterfacedObject::GetInterface(const GUID& IID, void** Obj) {
  *Obj = InterfaceOf(IID);
  if (!*Obj) return false;
  // This call is virtual, so a TInterfacedObjectNoRef hands out the pointer without counting.
  AddRef();
  return true;
}

HRESULT TInterfacedObject::QueryInterface(const GUID& IID, void** Obj) {
  // GetInterface writes through Obj unchecked, so null has to be stopped here.
  if (!Obj) return E_POINTER;
  return GetInterface(IID, Obj) ? S_OK : E_NOINTERFACE;
}

Integer TInterfacedObject::AddRef() { return FRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }

Integer TInterfacedObject::Release() {
  // The ordering makes writes by threads that released earlier visible to the one that deletes.
  // With one reference left, fetch_sub returns 1 and Count becomes 0. Count is a local because
  // FRefCount is gone after the delete.
  Integer Count = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (Count == 0) delete this;
  return Count;
}

// TAggregatedObject

bool TAggregatedObject::GetInterface(const GUID& IID, void** Obj) {
  *Obj = InterfaceOf(IID);
  if (!*Obj) return false;
  // A part has no count of its own, so the reference is taken on the controller, which must
  // outlive the part's use.
  FController->AddRef();
  return true;
}

}  // namespace qw

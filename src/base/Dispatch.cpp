/*
 * Makes a late-bound call in two steps: GetIDsOfNames turns the member name into an id, then
 * Invoke runs it with the arguments reversed. DispPut takes the same path with its value added
 * after the indexes. Failures leave as exceptions, so a returned Variant means that the call
 * succeeded.
 */
#include "base/Dispatch.h"

#include <vector>

#include "base/Exceptions.h"
#include "base/Strings.h"

namespace qw {

namespace {

[[noreturn]] void RaiseInvokeError(HRESULT Status, const EXCEPINFO& Info) {
  if (Status == DISP_E_EXCEPTION) {
    // A callee may fill in only part of the record: without a code the general status stands in,
    // and without a description the text of the chosen code does.
    HRESULT Code = Info.SCode ? Info.SCode : DISP_E_EXCEPTION;
    AnsiString Message = Info.Description.empty() ? HResultMessage(Code) : WideToUtf8(Info.Description);
    throw EOleException(Message, Code);
  }
  throw EOleSysError(HResultMessage(Status), Status);
}

}  // namespace

Variant DispatchInvoke(IDispatch* Disp, std::string_view Name, Word Flags, std::span<const Variant> Args) {
  if (!Disp) throw EOleError("Variant does not reference an automation object");
  WideString WideName = Utf8ToWide(Name);
  DISPID Id = DISPID_UNKNOWN;
  if (FAILED(Disp->GetIDsOfNames(GUID_NULL, &WideName, 1, LOCALE_USER_DEFAULT, &Id)))
    throw EOleError("Method '" + AnsiString(Name) + "' not supported by automation object");

  // OLE wants the last argument first.
  std::vector<Variant> Reversed(Args.rbegin(), Args.rend());
  DISPID PutId = DISPID_PROPERTYPUT;
  DISPPARAMS Params{Reversed.data(), nullptr, Cardinal(Reversed.size()), 0};
  // For index 2 and value 9 the call order {2, 9} becomes {9, 2}, so the single name covers
  // element 0, the value.
  if (Flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    Params.NamedArgs = &PutId;
    Params.NamedArgCount = 1;
  }
  Variant Result;
  EXCEPINFO Info;
  Cardinal ArgErr = 0;
  bool WantsResult = (Flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) == 0;
  HRESULT Status =
      Disp->Invoke(Id, GUID_NULL, LOCALE_USER_DEFAULT, Flags, Params, WantsResult ? &Result : nullptr, &Info, &ArgErr);
  if (FAILED(Status)) RaiseInvokeError(Status, Info);
  return Result;
}

void DispPut(IDispatch* Disp, std::string_view Name, const Variant& Value, std::initializer_list<Variant> Index) {
  // The value travels as the last argument, so it comes first in the reversed list.
  std::vector<Variant> Args(Index);
  Args.push_back(Value);
  DispatchInvoke(Disp, Name, DISPATCH_PROPERTYPUT, Args);
}

}  // namespace qw

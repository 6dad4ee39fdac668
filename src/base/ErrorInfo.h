// Error information: the description and source of the last failure, kept per thread, that a
// caller reads after an interface operation answered a failure code.
#pragma once

#include "base/Com.h"

namespace qw {

struct IErrorInfo : IInterface {
  static constexpr GUID IID{"{1CF2B120-547D-101B-8E65-08002B2BD119}"};
  virtual HRESULT GetGUID(GUID* Guid) = 0;
  virtual HRESULT GetSource(WideString* Source) = 0;
  virtual HRESULT GetDescription(WideString* Description) = 0;
  virtual HRESULT GetHelpFile(WideString* HelpFile) = 0;
  virtual HRESULT GetHelpContext(DWORD* HelpContext) = 0;
};

struct ICreateErrorInfo : IInterface {
  static constexpr GUID IID{"{22F03340-547D-101B-8E65-08002B2BD119}"};
  virtual HRESULT SetGUID(const GUID& Guid) = 0;
  virtual HRESULT SetSource(const WideString& Source) = 0;
  virtual HRESULT SetDescription(const WideString& Description) = 0;
  virtual HRESULT SetHelpFile(const WideString& HelpFile) = 0;
  virtual HRESULT SetHelpContext(DWORD HelpContext) = 0;
};

/// Answered by objects whose interfaces set error information when they fail.
struct ISupportErrorInfo : IInterface {
  static constexpr GUID IID{"{DF0B3D60-548F-101B-8E65-08002B2BD119}"};
  virtual HRESULT InterfaceSupportsErrorInfo(const GUID& IID) = 0;
};

/// A new, empty error-information object (query it for IErrorInfo).
HRESULT CreateErrorInfo(ICreateErrorInfo** Info);
/// Makes Info (nil clears) the calling thread's current error information. Reserved must be 0.
HRESULT SetErrorInfo(DWORD Reserved, IErrorInfo* Info);
/// Hands over the calling thread's current error information and clears it; S_FALSE and nil
/// when there is none.
HRESULT GetErrorInfo(DWORD Reserved, IErrorInfo** Info);

/// Records Source and Description as the calling thread's error information.
void RecordErrorInfo(const WideString& Source, const WideString& Description);

}  // namespace qw

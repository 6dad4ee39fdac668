#include "base/ErrorInfo.h"

namespace qw {

namespace {

class TErrorInfo : public TInterfacedObject, public IErrorInfo, public ICreateErrorInfo {
  QW_INTERFACES(TInterfacedObject, IErrorInfo, ICreateErrorInfo)
public:
  HRESULT GetGUID(GUID* Guid) override { return Answer(Guid, FGuid); }
  HRESULT GetSource(WideString* Source) override { return Answer(Source, FSource); }
  HRESULT GetDescription(WideString* Description) override { return Answer(Description, FDescription); }
  HRESULT GetHelpFile(WideString* HelpFile) override { return Answer(HelpFile, FHelpFile); }
  HRESULT GetHelpContext(DWORD* HelpContext) override { return Answer(HelpContext, FHelpContext); }

  HRESULT SetGUID(const GUID& Guid) override { return Store(FGuid, Guid); }
  HRESULT SetSource(const WideString& Source) override { return Store(FSource, Source); }
  HRESULT SetDescription(const WideString& Description) override { return Store(FDescription, Description); }
  HRESULT SetHelpFile(const WideString& HelpFile) override { return Store(FHelpFile, HelpFile); }
  HRESULT SetHelpContext(DWORD HelpContext) override { return Store(FHelpContext, HelpContext); }

private:
  template <class T>
  static HRESULT Answer(T* Out, const T& Value) {
    if (!Out) return E_POINTER;
    *Out = Value;
    return S_OK;
  }
  template <class T>
  static HRESULT Store(T& Field, const T& Value) {
    Field = Value;
    return S_OK;
  }

  GUID FGuid;
  WideString FSource, FDescription, FHelpFile;
  DWORD FHelpContext = 0;
};

}  // namespace

// The thread's error information is one slot per thread for the whole process, as the system's is:
// every library that carries this layer calls the slot of the program when the program exports
// this function (the host does), so an error recorded by a module reaches the host that called it.
extern "C" __attribute__((visibility("default"), noinline)) ComPtr<IErrorInfo>* QuillworkThreadErrorInfo() {
  thread_local ComPtr<IErrorInfo> Slot;
  return &Slot;
}

HRESULT CreateErrorInfo(ICreateErrorInfo** Info) {
  if (!Info) return E_POINTER;
  ComPtr<ICreateErrorInfo> Created(new TErrorInfo);
  *Info = Created.Detach();
  return S_OK;
}

HRESULT SetErrorInfo(DWORD Reserved, IErrorInfo* Info) {
  if (Reserved != 0) return E_INVALIDARG;
  *QuillworkThreadErrorInfo() = Info;
  return S_OK;
}

HRESULT GetErrorInfo(DWORD Reserved, IErrorInfo** Info) {
  if (!Info) return E_POINTER;
  *Info = nullptr;
  if (Reserved != 0) return E_INVALIDARG;
  *Info = QuillworkThreadErrorInfo()->Detach();
  return *Info ? S_OK : S_FALSE;
}

void RecordErrorInfo(const WideString& Source, const WideString& Description) {
  ComPtr<ICreateErrorInfo> Create;
  CreateErrorInfo(Create.Put());
  Create->SetSource(Source);
  Create->SetDescription(Description);
  SetErrorInfo(0, Create.As<IErrorInfo>().Get());
}

}  // namespace qw

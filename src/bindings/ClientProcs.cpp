// The host's client procedures for scripts: the generated routines of ClientProcs.qwidl, and the
// ones written around records and buffers: the thumbnail size as a record, the font record and
// the text of a host file as a script string.
#include "base/Published.h"
#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/HostUnits.h"
#include "platform/Geometry.h"
#include "host-contract/ClientProcs.bind.h"
#include "host-contract/ClientProcs.h"

namespace qw {

/// A TSize as scripts hold it.
class TSizeWrapper : public TRecordWrapperOf<TSize> {
  QW_CLASS(TSizeWrapper, TDCRecordWrapper)
public:
  Integer getcx() const { return Record.cx; }
  void setcx(Integer V) { Record.cx = V; }
  Integer getcy() const { return Record.cy; }
  void setcy(Integer V) { Record.cy = V; }
};
QW_PUBLISHED(TSizeWrapper, "ClientProcs", Property("cx", &TSizeWrapper::getcx, &TSizeWrapper::setcx),
             Property("cy", &TSizeWrapper::getcy, &TSizeWrapper::setcy))

/// A font record as scripts hold it (the host reads and may change it).
class TLogFontWrapper : public TRecordWrapperOf<TLogFontA> {
  QW_CLASS(TLogFontWrapper, TDCRecordWrapper)
};
QW_CLASS_IMPL(TLogFontWrapper, "ClientProcs")

namespace {

using namespace bind;
using RT_ThreadSync::IThreadSynchronize;

// Up to this many bytes of a host file come back to a script in one call.
constexpr Integer cMaxFileText = 64 << 20;

const TEntry cEntries[] = {
    Routine<&SetAllClientApiProcedures>("SetAllClientApiProcedures", "procedure"),
    Routine<+[] {
      ComPtr<RT_ClientServerInterface::IClient> Client;
      ClientProcs::ClientAPI_GetClientInterface(Client);
      Variant Result;
      declared::Out(Result, Client);
      return Result;
    }>("ClientAPI_GetClientInterface", "function: IClient"),
    Routine<+[] {
      TSize Size;
      ClientAPI_GetFavoritesThumbnailSize(Size);
      return NewRecordOf<TSizeWrapper>(Size);
    }>("ClientAPI_GetFavoritesThumbnailSize", "function: IDispatch"),
    Routine<+[](const Variant& Value) {
      if (TSize* Size = RecordArgument<TSizeWrapper>(Value, "TSize"))
        ClientProcs::ClientAPI_SetFavoritesThumbnailSize(Size->cx, Size->cy);
    }>("ClientAPI_SetFavoritesThumbnailSize", "procedure(const Value: IDispatch)"),
    Routine<+[](const Variant& Font) {
      TLogFontA* F = RecordArgument<TLogFontWrapper>(Font, "TLogFont");
      if (!F) throw EScriptError("ClientAPI_UpdateFont needs a font record, not nil");
      return ClientProcs::ClientAPI_UpdateFont(*F) != 0;
    }>("ClientAPI_UpdateFont", "function(const Font: IDispatch): LongBool"),
    Routine<+[](const Variant& Sync) {
      ComPtr<IInterface> S =
          ComPtr<IInterface>::Take(declared::QueryScriptInterface(DerefVariant(Sync), IThreadSynchronize::IID));
      ClientAPI_Synchronize(reinterpret_cast<IThreadSynchronize*>(S.Get()));
    }>("ClientAPI_Synchronize", "procedure(const ASync: IThreadSynchronize)"),
    Routine<+[](const Variant& Sync) {
      ComPtr<IInterface> S =
          ComPtr<IInterface>::Take(declared::QueryScriptInterface(DerefVariant(Sync), IThreadSynchronize::IID));
      ClientAPI_DoneSynchronize(reinterpret_cast<IThreadSynchronize*>(S.Get()));
    }>("ClientAPI_DoneSynchronize", "procedure(const ASync: IThreadSynchronize)"),
    // The host writes the file's text into a buffer of the module's own; the script gets it as
    // a string. P's length on entry is the room the script grants, at most cMaxFileText bytes.
    Routine<+[](AnsiString& P, std::string_view FileName, std::string_view UserID) {
      const Integer Room = Integer(std::min<size_t>(P.size(), size_t(cMaxFileText))) + 1;
      AnsiString Buffer(size_t(Room), '\0');
      GetPCharFromFile(Buffer.data(), Room, FileName, UserID);
      P = AnsiString(Buffer.c_str());
    }>("GetPCharFromFile", "procedure(var P: string; const FileName: string; const UserID: string)"),
    Routine<+[](const AnsiString& FileName, const AnsiString& Syntax) { RunReportEditorWithFile(FileName, Syntax); }>(
        "RunReportEditorWithFile", "procedure(const FileName: string; const SyntaxName: string)"),
    Routine<&DDB_GetEditModeString>("DDB_GetEditModeString", "function(EditMode: TDDBEditMode): ShortString"),
    TypedConstant("cfaShortcut", 65536, varInteger),
    TypedConstant("cfaLinkedOLEDoc", 1048576, varInteger),
};

const TUnit cUnit{"ClientProcs_imp", cEntries};

}  // namespace

const bind::TDeclaredUnit& ClientProcs_Declared() { return idl::Bind_ClientProcs; }
const bind::TUnit& ClientProcs_imp() { return cUnit; }

}  // namespace qw

// The script debugger's object model for scripts: the interfaces of RT_Debugger.qwidl (the
// generated table), the embedded debugger's accessors, and the debugger, breakpoint, watch and
// watch-wrapper classes, whose objects scripts hold through their interfaces.
#include "base/Files.h"
#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/HostUnits.h"
#include "module/RT_Debugger.bind.h"
#include "module/Debugger.h"
#include "design/PCB.h"
#include "design/RT_PCB_Rules.idl.h"
#include "host-contract/Workspace.h"
#include "base/TypInfo.h"
#include "controls/FileUtils.h"

namespace qw {

namespace {

using namespace bind;
using namespace RT_Debugger;

template <class I>
Variant Answer(const ComPtr<I>& P) {
  Variant V;
  declared::Out(V, P);
  return V;
}

const TEntry cEntries[] = {
    Routine<+[] { return Answer(GetEmbeddedDebugger()); }>("GetEmbeddedDebugger", "function: IDebugger"),
    Routine<+[] { return Answer(GetEmbeddedDebugConsole()); }>("GetEmbeddedDebugConsole",
                                                               "function: IEmbeddedDebugConsole"),
    HostConstructor<TBreakpoint,
                    +[](const WideString& File, Integer Line, const Variant& Manager) {
                      return NewInterfaceObject<IBreakpoint>(
                          new TBreakpoint(File, Line, ScriptInterface<IDebugger>(Manager).Get()));
                    }>("Create", "constructor(aFileName: WideString; aLine: Integer; aManager: IDebugger)"),
    HostConstructor<TDebugger, +[] { return NewInterfaceObject<IDebugger>(new TDebugger); }>("Create", "constructor"),
    HostConstructor<TWatch,
                    +[](const WideString& Expression, const Variant& Manager) {
                      return NewInterfaceObject<IWatch>(
                          new TWatch(Expression, ScriptInterface<IDebugger>(Manager).Get()));
                    }>("Create", "constructor(anExpression: WideString; aManager: IDebugger)"),
    Constructor<TWatchWrapper,
                +[](const TMetaClass*, const Variant& Watch) {
                  return new TWatchWrapper(ScriptInterface<IWatch>(Watch).Get());
                }>("Create", "constructor(AWatch: IWatch)"),
    Class<TBreakpoint>(),
    Class<TDebugger>(),
    Class<TWatch>(),
    Class<TWatchWrapper>(),
    Property<TWatchWrapper, +[](TWatchWrapper* W) { return Answer(ComPtr<IWatch>(W->Watch)); }>("Watch", "IWatch"),
};

const TUnit cUnit{"RT_Debugger_imp", cEntries};

// Global routines no other unit registers: an object's number, a file variable bound to a host
// file, the file search and the file copy.
const TEntry cRtlEntries[] = {
    // The object's identity as a number; scripts cannot turn a number back into an object.
    Routine<+[](TObject* Obj) { return Integer(reinterpret_cast<NativeInt>(Obj)); }>(
        "Obj2Int", "function(AnInstance: TObject): Integer"),
    // A file variable whose records name the host's virtual file; unbound without the host's
    // virtual files.
    Routine<+[](Variant& F, const Variant& Name) { BindHostFile(F, DerefVariant(Name).AsString()); }>(
        "VFS_Assign", "procedure(var p0: OleVariant; const p1: OleVariant)"),
    Routine<+[](const AnsiString& Path, const AnsiString& Masks, Integer Attr, bool SubFolders, TStrings* List) {
      FindFiles(Path, Masks, Attr, SubFolders, List);
    }>("FindFiles",
       "procedure(const Path: string; const FileMasks: string; Attr: Integer; SubFolders: Boolean; FileList: "
       "TStrings)"),
    Routine<+[](std::string_view From, std::string_view To, bool FailIfExists) {
      return CopyFile(From, To, FailIfExists);
    }>("CopyFile",
       "function(const ExistingFileName: string; const NewFileName: string; bFailIfExists: Boolean): Boolean"),
};

const TUnit cRtlUnit{"rtl_imp", cRtlEntries};

}  // namespace

void RegisterRtlInterfaceMethods() {
  // The PCB server's object factory, at its slot of the server interface (the PCB unit leaves it
  // to this one).
  static const idl::TInterfaceDesc* const FactoryInterfaces[] = {nullptr, nullptr, nullptr, &idl::Desc_IPCB_Primitive};
  static const bind::TShapeRow Factory[] = {
      {4,
       &bind::SafeFunc<IInterface*, bind::shape::EnumOf<Byte>, bind::shape::EnumOf<Byte>,
                       bind::shape::EnumOf<Byte>>::Invoke,
       FactoryInterfaces}};
  bind::RegisterDeclaredMethods({&idl::Desc_IPCB_ServerInterface, Factory});
  // The message manager's AddMessage, its first own method, which the workspace's unit leaves to
  // this one.
  static constexpr bind::TShapeRow AddMessage[] = {
      {0, &bind::SafeProc<const WideString&, const WideString&, const WideString&, const WideString&,
                          const WideString&, const WideString&, Integer, Boolean, Integer, Integer>::Invoke}};
  bind::RegisterDeclaredMethods({&idl::Desc_IMessagesManager, AddMessage});
}

const bind::TDeclaredUnit& RT_Debugger_Declared() { return idl::Bind_RT_Debugger; }
const bind::TUnit& RT_Debugger_imp() { return cUnit; }
const bind::TUnit& rtl_imp() { return cRtlUnit; }

}  // namespace qw

// The host's client and server for scripts: the interfaces and constants of
// RT_ClientServerInterface.qwidl (the generated table), the module-wide accessors, the
// notification classes scripts build and broadcast, and the command launchers, whose parameter
// texts cross as script strings in buffers the module sizes.
#include <algorithm>

#include "base/Published.h"
#include "base/SafeCall.h"
#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/HostUnits.h"
#include "host-contract/RT_ClientServerInterface.bind.h"
#include "platform/Geometry.h"
#include "host-contract/ClientServerInterface.h"
#include "server/ScriptingSystem.h"

namespace qw {

/// A TPoint and a TRect as scripts hold them.
class TPointWrapper : public TRecordWrapperOf<TPoint> {
  QW_CLASS(TPointWrapper, TDCRecordWrapper)
public:
  // WithRecord hands this name to RecordArgument along with the script's value. A wrapper class
  // used with WithRecord has to have this member, or the template does not compile.
  static constexpr const char* RecordName = "TPoint";
  Integer getX() const { return Record.X; }
  void setX(Integer V) { Record.X = V; }
  Integer getY() const { return Record.Y; }
  void setY(Integer V) { Record.Y = V; }
};
// The quoted names are the ones scripts use. They are independent of the C++ names beside them, so
// renaming a getter leaves scripts alone, while changing a quoted name breaks them.
QW_PUBLISHED(TPointWrapper, "RT_ClientServerInterface", Property("X", &TPointWrapper::getX, &TPointWrapper::setX),
             Property("Y", &TPointWrapper::getY, &TPointWrapper::setY))

class TRectWrapper : public TRecordWrapperOf<TRect> {
  QW_CLASS(TRectWrapper, TDCRecordWrapper)
public:
  static constexpr const char* RecordName = "TRect";
  Integer getLeft() const { return Record.Left; }
  void setLeft(Integer V) { Record.Left = V; }
  Integer getTop() const { return Record.Top; }
  void setTop(Integer V) { Record.Top = V; }
  Integer getRight() const { return Record.Right; }
  void setRight(Integer V) { Record.Right = V; }
  Integer getBottom() const { return Record.Bottom; }
  void setBottom(Integer V) { Record.Bottom = V; }
};
// The four edges are stored as given, with no ordering between them: a script may set Left to 10
// and Right to 5, and the host call gets just that.
QW_PUBLISHED(TRectWrapper, "RT_ClientServerInterface", Property("Left", &TRectWrapper::getLeft, &TRectWrapper::setLeft),
             Property("Top", &TRectWrapper::getTop, &TRectWrapper::setTop),
             Property("Right", &TRectWrapper::getRight, &TRectWrapper::setRight),
             Property("Bottom", &TRectWrapper::getBottom, &TRectWrapper::setBottom))

namespace {

using namespace bind;
using namespace RT_ClientServerInterface;

/// A queued message as scripts hold it (the point where it happened is not exposed).
inline constexpr char cMsgWrapper[] = "__TMsg__Wrapper";
using WMsg = bind::TRecordWrapper<MSG, cMsgWrapper>;

// Makes the table entry by which a script creates an empty point or rectangle. The TMsg entry
// below is written with bind:: in front because its wrapper is built on another template and needs
// the shared function of the same name, not this one.
template <class W>
TEntry RecordType(const char* Name) {
  TEntry E{TKind::RecordType, Name};
  // The invoker ignores the instance and the arguments and gives a new wrapper on each call, so
  // two records made by a script do not share their fields. The empty parentheses value-initialise
  // the record, which sets plain number fields to zero.
  E.Invoker = [](void*, std::span<Variant>, Variant& Result) { Result = NewRecordOf<W>(decltype(W::Record)()); };
  return E;
}

// The common way out for the routines here that return an interface: declared::Out puts the
// pointer into a Variant, the form in which scripts receive it.
template <class I>
Variant Answer(const ComPtr<I>& P) {
  Variant V;
  declared::Out(V, P);
  return V;
}

/// A notification made by a script, held through its interface.
template <class N>
Variant Notification(N* Obj) {
  // The cast settles by which base the object reaches INotification; C++ rejects the conversion as
  // ambiguous when a class has that interface along more than one path. The test is made at
  // compile time, so the cast is not compiled for classes outside this base. TNotificationWithCode
  // itself passes the test too, as is_base_of holds for a class and itself.
  if constexpr (std::is_base_of_v<TNotificationWithCode, N>)
    return NewInterfaceObject<INotification>(static_cast<TNotificationWithCode*>(Obj));
  else return NewInterfaceObject<INotification>(Obj);
}

// Interfaces cross this table as Variants: ScriptInterface unpacks an argument, Answer packs a
// result, and Notification packs a newly built object. The order of a lambda's parameters must
// follow its heading, because the heading is plain text that the C++ compiler does not compare
// with the code.
const TEntry cEntries[] = {
    RecordType<TPointWrapper>("TPoint"),
    RecordType<TRectWrapper>("TRect"),
    bind::RecordType<WMsg>("TMsg"),
    RecordField<WMsg, &MSG::hwnd>("hwnd", "HWND"),
    RecordField<WMsg, &MSG::message>("message", "Cardinal"),
    RecordField<WMsg, &MSG::wParam>("wParam", "WPARAM"),
    RecordField<WMsg, &MSG::lParam>("lParam", "LPARAM"),
    RecordField<WMsg, &MSG::time>("time", "Cardinal"),
    Routine<+[] { return Answer(Client()); }>("Client", "function: IClient"),
    Routine<+[] { return Answer(Server()); }>("Server", "function: IServerModule"),
    Routine<+[](const Variant& C) { SetClient(ScriptInterface<IClient>(C).Get()); }>(
        "SetClient", "procedure(const AClient: IClient)"),
    Routine<+[](const Variant& S) { SetServer(ScriptInterface<IServerModule>(S).Get()); }>(
        "SetServer", "procedure(const AServer: IServerModule)"),
    Routine<+[](const AnsiString& Kind) { return Answer(CreateNewDocumentFromDocumentKind(Kind)); }>(
        "CreateNewDocumentFromDocumentKind", "function(const DocumentKind: string): IServerDocument"),
    HostRoutine<+[](const AnsiString& Kind, bool DoShow) {
      return Answer(CreateNewFreeDocumentFromDocumentKind(Kind, DoShow));
    },
                1,
                +[](std::span<Variant> Args, size_t Given) {
                  // Fills in DoShow when the script leaves it out: a call with the document kind
                  // alone has Given equal to 1, and Args[1] becomes true. With two arguments
                  // given, the script's own value stays. Args must already have room for both.
                  if (Given <= 1) Args[1] = Variant(true);
                }>("CreateNewFreeDocumentFromDocumentKind",
                   "function(const DocumentKind: string; DoShow: Boolean): IServerDocument"),
    Routine<+[] { return Answer(GetSceneManager()); }>("GetSceneManager", "function: ISceneManager"),
    Routine<&DocBarGroupingToString>("DocBarGroupingToString", "function(const Value: TDocumentsBarGrouping): string"),
    Routine<&StringToDocBarGrouping>("StringToDocBarGrouping", "function(const Value: string): TDocumentsBarGrouping"),

    HostConstructor<TVerdanePortalNotification,
                    +[](Integer Code, const AnsiString& App) {
                      return Notification(new TVerdanePortalNotification(Code, App));
                    }>("Create", "constructor(ACode: Integer; const AApplicationName: string)"),
    HostConstructor<TDocumentNotification,
                    +[](Integer Code, const Variant& Doc) {
                      // ScriptInterface returns a temporary holder, which lives until the end of
                      // this statement. That covers the constructor call, but the raw pointer from
                      // Get carries no reference of its own, so an object that keeps the document
                      // must take one.
                      return Notification(new TDocumentNotification(Code, ScriptInterface<IServerDocument>(Doc).Get()));
                    }>("Create", "constructor(ACode: Integer; const AServerDocument: IServerDocument)"),
    HostConstructor<TDocumentNotification,
                    +[](Integer Code, const Variant& Doc, const AnsiString& Old) {
                      // The class has several script constructors, told apart by name. In C++ this
                      // one is a static function that returns the finished object, so there is no
                      // new here; the result goes through Notification just the same.
                      return Notification(TDocumentNotification::CreateForRename(
                          Code, ScriptInterface<IServerDocument>(Doc).Get(), Old));
                    }>(
        "CreateForRename",
        "constructor(ACode: Integer; const AServerDocument: IServerDocument; const AOldFileName: string)"),
    HostConstructor<TDocumentNotification,
                    +[](Integer Code, const Variant& Doc, const AnsiString& Revision) {
                      return Notification(TDocumentNotification::CreateForVCSStatusChange(
                          Code, ScriptInterface<IServerDocument>(Doc).Get(), Revision));
                    }>(
        "CreateForVCSStatusChange",
        "constructor(ACode: Integer; const AServerDocument: IServerDocument; const AVcsRevisionString: string)"),
    HostConstructor<TDocumentRequest,
                    +[](Integer Code, Integer Initial, const Variant& Doc) {
                      return Notification(
                          new TDocumentRequest(Code, Initial, ScriptInterface<IServerDocument>(Doc).Get()));
                    }>("Create",
                       "constructor(ACode: Integer; AInitialResult: Integer; const AServerDoc: IServerDocument)"),
    HostConstructor<TDragDropNotification,
                    +[](Integer Code, const Variant& Object) {
                      return Notification(
                          new TDragDropNotification(Code, ScriptInterface<IDragDropObject>(Object).Get()));
                    }>("Create", "constructor(ACode: Integer; const ADragDropObject: IDragDropObject)"),
    HostConstructor<
        TFastCrossSelectNotification,
        +[](Integer Code, const WideString& Type, const WideString& Designator, const WideString& Source, bool Selected,
            const WideString& Parameters, Integer LibKind, const WideString& Lib, const WideString& Item) {
          // The library kind arrives as a plain Integer and is cast to its enumeration here. The
          // heading groups names that share a type, so its nine parameters must be counted by name
          // to match them with the nine of the lambda.
          return Notification(new TFastCrossSelectNotification(Code, Type, Designator, Source, Selected, Parameters,
                                                               TLibIdentifierKind(LibKind), Lib, Item));
        }>("Create",
           "constructor(ACode: Integer; AObjectType, AObjectDesignator, ASourceKind: WideString; "
           "ASelectionState: Boolean; AParameterString: WideString; ALibIdentifierKind: TLibIdentifierKind; "
           "ALibIdentifier, ADesignItemId: WideString)"),
    HostConstructor<TFastCrossSelectNotification,
                    +[](Integer Code, const WideString& Source) {
                      return Notification(TFastCrossSelectNotification::CreateBatch(Code, Source));
                    }>("CreateBatch", "constructor(ACode: Integer; ASourceKind: WideString)"),
    HostConstructor<TModuleNotification,
                    +[](const AnsiString& Name, Integer Code) {
                      // The module name comes first and the code second, the reverse of the other
                      // notification constructors in this table, which begin with the code.
                      return Notification(new TModuleNotification(Name, Code));
                    }>("Create", "constructor(const AModuleName: string; ACode: Integer)"),
    HostConstructor<TNotificationWithCode, +[](Integer Code) { return Notification(new TNotificationWithCode(Code)); }>(
        "Create", "constructor(ACode: Integer)"),
    HostConstructor<TSystemNotification, +[](Integer Code) { return Notification(new TSystemNotification(Code)); }>(
        "Create", "constructor(ACode: Integer)"),
    HostConstructor<TMessagesNotification, +[](Integer Code) { return Notification(new TMessagesNotification(Code)); }>(
        "Create", "constructor(ACode: Integer)"),
    HostConstructor<TDocumentFormNotification,
                    +[](Integer Code) { return Notification(new TDocumentFormNotification(Code)); }>(
        "Create", "constructor(ACode: Integer)"),
    HostConstructor<TSoftDesignNotification,
                    +[](Integer Code) { return Notification(new TSoftDesignNotification(Code)); }>(
        "Create", "constructor(ACode: Integer)"),
    HostConstructor<TVCSNotification,
                    +[](Integer Code, const WideString& Files) {
                      return Notification(new TVCSNotification(Code, Files));
                    }>("Create", "constructor(ACode: Integer; const AVCSFileNames: WideString)"),
    HostConstructor<TVCSNotification,
                    +[](Integer Code, const WideString& Files, const WideString& Revision) {
                      return Notification(TVCSNotification::CreateForStatusChanged(Code, Files, Revision));
                    }>(
        "CreateForStatusChanged",
        "constructor(ACode: Integer; const AVCSFileNames: WideString; const AVcsRevisionString: WideString)"),

    // Read-only class properties of the two notifications scripts build most.
    Property<TDocumentNotification,
             +[](TDocumentNotification* N) { return OleCheck(&IDocumentNotification::GetCode, N); }>("Code", "Integer"),
    Property<TDocumentNotification,
             +[](TDocumentNotification* N) {
               // The document is an interface and so needs ComPtr and Answer to become a script
               // value, while the code and the texts of the neighbouring properties are returned
               // directly.
               return Answer(ComPtr<IServerDocument>(OleCheck(&IDocumentNotification::GetServerDocument, N)));
             }>("ServerDocument", "IServerDocument"),
    Property<TDocumentNotification,
             +[](TDocumentNotification* N) { return OleCheck(&IDocumentNotification::GetOldFileName, N); }>(
        "OldFileName", "WideString"),
    Property<TDocumentNotification,
             +[](TDocumentNotification* N) { return OleCheck(&IDocumentNotification::GetVcsRevisionString, N); }>(
        "VcsRevisionString", "WideString"),
    Property<TNotificationWithCode, +[](TNotificationWithCode* N) { return N->Code(); }>("Code", "Integer"),

    Class<TVerdanePortalNotification>(),
    Class<TDocumentFormNotification>(),
    Class<TDocumentNotification>(),
    Class<TDocumentRequest>(),
    Class<TDragDropNotification>(),
    Class<TFastCrossSelectNotification>(),
    Class<TInterfacedObjectNoRef>(),
    Class<TMessagesNotification>(),
    Class<TModuleNotification>(),
    Class<TNotificationWithCode>(),
    Class<TSoftDesignNotification>(),
    Class<TSystemNotification>(),
    Class<TVCSNotification>(),
};

// Stands after cEntries on purpose of order: objects in one source file are initialised from top
// to bottom, so the table is complete when the unit takes it.
const TUnit cUnit{"RT_ClientServerInterface_imp", cEntries};

// The command launchers take the parameters in a buffer that the host may write up to its
// stated size; scripts pass and get back a string, in a buffer of the module's own of at least
// the string's length and at most cMaxParameters bytes.
constexpr Integer cMaxParameters = 1 << 20;

// One body for the launcher methods that share this signature; the method to call is a template
// argument. Args holds, in order, the command, the parameter text, the size the script grants and
// the context view. Only the parameter text is given back.
template <class I, HRESULT (I::*Call)(AnsiChar*, AnsiChar*, Integer, IServerDocumentView*)>
HRESULT LaunchWithText(void* Instance, std::span<Variant> Args, Variant& Result) {
  // A copy, because the launcher takes a non-const pointer: whatever it writes into the command
  // text stays here and does not reach the script.
  AnsiString Command = DerefVariant(Args[0]).AsString();
  AnsiString Parameters = DerefVariant(Args[1]).AsString();
  // The size covers at least the text and its closing zero. For the three characters "A=1", a
  // stated size of 0 gives Room 4, 255 stays 255, and 5000000 is cut to 1048576.
  const Integer Room = std::clamp(DerefVariant(Args[2]).AsInteger(), Integer(Parameters.size()) + 1, cMaxParameters);
  // Grows the string with zero bytes to the full size the launcher is told about. This has to come
  // before data() is taken below, since growing may move the text in memory.
  Parameters.resize(size_t(Room), '\0');
  // Held in a named variable so that the reference lasts through the whole call.
  ComPtr<IServerDocumentView> Context = ScriptInterface<IServerDocumentView>(Args[3]);
  const HRESULT Status = (static_cast<I*>(Instance)->*Call)(Command.data(), Parameters.data(), Room, Context.Get());
  // Reads up to the first zero byte, so a buffer of 255 bytes holding "A=1" comes back as three
  // characters and not with its padding. This happens before the status is looked at, so the text
  // is handed back after a failed call too.
  Args[1] = Variant(AnsiString(Parameters.c_str()));
  Result = Variant();
  // The status is passed on unexamined; acting on a failure is left to the caller.
  return Status;
}

template <class I, HRESULT (I::*Call)(AnsiChar*, AnsiChar*, Integer, IServerDocumentView*)>
void RegisterLauncher(const char* Name, const char* FirstParam) {
  const idl::TInterfaceDesc& Desc = idl::DescOf<I>();
  // With FirstParam "const ACommandName" the text begins "procedure(const ACommandName: string;
  // var AParameters: string;". The var matters, as it declares the second parameter as one that
  // the call may change.
  const std::string Heading = std::string("procedure(") + FirstParam +
                              ": string; var AParameters: string; MaxParameterSize: Integer; "
                              "const AContext: IServerDocumentView)";
  // Must keep the order and number in which LaunchWithText reads Args: two strings, the size, then
  // the context as an interface.
  const TTypeEntry Types[] = {TE<AnsiString>(), TE<AnsiString>(), TE<Integer>(), TypeInfoIInterface()};
  RegisterSafeCallInterfaceMethod(Desc.IID, Name, NewMethodTypeInfo(Name, Heading), TTypeList(Types),
                                  Desc.FindOp(Name)->Slot, &LaunchWithText<I, Call>);
}

/// Registers an interface method served by Invoker in place of its slot.
template <class I>
void RegisterAdapter(const char* Name, const char* Heading, std::span<const TTypeEntry> Types,
                     TSafeCallInvoker Invoker) {
  const idl::TInterfaceDesc& Desc = idl::DescOf<I>();
  // Only the IID and the slot number come from the interface description. The heading and types
  // are the caller's, since a record crosses as IDispatch here. As with the launchers, Name has to
  // exist in the description.
  RegisterSafeCallInterfaceMethod(Desc.IID, Name, NewMethodTypeInfo(Name, Heading), TTypeList(Types),
                                  Desc.FindOp(Name)->Slot, Invoker);
}

// Methods that take or give a point or a rectangle: a script passes and gets record wrappers. A
// nil record makes no call.
HRESULT ActivatedPos(void* Instance, std::span<Variant>, Variant& Result) {
  TPoint P;
  const HRESULT Status = static_cast<IDocumentPreviewHint*>(Instance)->Get_ActivatedPos(&P);
  // Any status from zero up counts as success. On a failure Result is left as it came, so the
  // script does not get a point that the host never filled in.
  if (Status >= 0) Result = NewRecordOf<TPointWrapper>(P);
  return Status;
}

// Serves the methods that take one record, found at position RecordAt in Args. Call is the
// interface method and W the wrapper class that the script's value must be.
template <class I, auto Call, class W, size_t RecordAt>
HRESULT WithRecord(void* Instance, std::span<Variant> Args, Variant& Result) {
  // These are procedures, so the result is emptied first and stays empty on each path out.
  Result = Variant();
  auto* Rec = RecordArgument<W>(Args[RecordAt], W::RecordName);
  // Reports success, so for the script a nil record is a call that does nothing, not an error.
  if (!Rec) return S_OK;
  I* Self = static_cast<I*>(Instance);
  // The shape of the call is chosen at compile time, and the branches not taken are not compiled,
  // which lets one template serve different signatures. InitTransparentToolbars has RecordAt 0 and
  // passes the record alone; ActivateDocumentPreview can be called with text, record and Integer,
  // so it also reads Args[2]; ShowTreeAsPopupAt falls through to text and record.
  if constexpr (RecordAt == 0) return (Self->*Call)(*Rec);
  else if constexpr (std::is_invocable_v<decltype(Call), I*, const WideString&, decltype(*Rec), Integer>)
    return (Self->*Call)(DerefVariant(Args[0]).AsWideString(), *Rec, DerefVariant(Args[2]).AsInteger());
  else return (Self->*Call)(DerefVariant(Args[0]).AsWideString(), *Rec);
}

/// The GUI manager hands the message to the host's key and menu handling; the host may change it
/// in the script's record. A nil record is a script error, since the answer needs one.
HRESULT ProcessMessage(void* Instance, std::span<Variant> Args, Variant& Result) {
  MSG* Msg = RecordArgument<WMsg>(Args[0], "TMsg");
  if (!Msg) throw EScriptError("ProcessMessage needs a TMsg record, not nil");
  // Starts as not handled, so the variable has a defined value even if the host leaves it alone.
  LongBool Handled = 0;
  const HRESULT Status = static_cast<IGUIManager*>(Instance)->ProcessMessage(*Msg, &Handled);
  // Turns the LongBool into a plain Boolean: any value other than zero, such as -1, becomes true.
  // After a failed call no result is set.
  if (Status >= 0) Result = Variant(Handled != 0);
  return Status;
}

// Written out by hand because WithRecord expects text in front of the record, while here a device
// context comes first. It keeps the same rule for nil: an empty result, S_OK and no call.
HRESULT DrawLargeImageProportional(void* Instance, std::span<Variant> Args, Variant& Result) {
  Result = Variant();
  const TRect* R = RecordArgument<TRectWrapper>(Args[1], "TRect");
  if (!R) return S_OK;
  // Scripts hold the device context as a number, which becomes a handle again only at this point.
  return static_cast<IPreviewImage*>(Instance)->DrawLargeImageProportional(HDC(DerefVariant(Args[0]).AsInteger()), *R);
}

// Registers the methods that exchange points, rectangles and messages. For each one the heading,
// the type list and the position given to WithRecord describe the same parameters and have to be
// changed together.
void RegisterRecordAdapters() {
  // The type list of a function ends with its result. Get_ActivatedPos has no parameters, so its
  // single entry is the returned record; the lists for procedures hold parameters only.
  const TTypeEntry Result[] = {TypeInfoIInterface()};
  const TTypeEntry TextAndRecord[] = {TE<WideString>(), TypeInfoIInterface()};
  const TTypeEntry TextRecordInt[] = {TE<WideString>(), TypeInfoIInterface(), TE<Integer>()};
  const TTypeEntry RecordOnly[] = {TypeInfoIInterface()};
  RegisterAdapter<IDocumentPreviewHint>("Get_ActivatedPos", "function: IDispatch", Result, &ActivatedPos);
  RegisterAdapter<IDocumentPreviewHint>(
      "ActivateDocumentPath", "procedure(const ADocumentPath: WideString; const APos: IDispatch)", TextAndRecord,
      &WithRecord<IDocumentPreviewHint, &IDocumentPreviewHint::ActivateDocumentPath, TPointWrapper, 1>);
  // The one method here with a number after the record, hence the list of three types; WithRecord
  // finds the gap at Args[2].
  RegisterAdapter<IDocumentPreviewHint>(
      "ActivateDocumentPreview",
      "procedure(const ADocumentPath: WideString; const APos: IDispatch; AMouseGap: Integer)", TextRecordInt,
      &WithRecord<IDocumentPreviewHint, &IDocumentPreviewHint::ActivateDocumentPreview, TPointWrapper, 1>);
  RegisterAdapter<IDocumentPreviewHint>(
      "ActivateDocumentChooser", "procedure(const AProjectPath: WideString; const APos: IDispatch)", TextAndRecord,
      &WithRecord<IDocumentPreviewHint, &IDocumentPreviewHint::ActivateDocumentChooser, TPointWrapper, 1>);
  // The record is the only parameter, so its position is 0 and no text is read.
  RegisterAdapter<IGUIManager>("InitTransparentToolbars", "procedure(const ViewRect: IDispatch)", RecordOnly,
                               &WithRecord<IGUIManager, &IGUIManager::InitTransparentToolbars, TRectWrapper, 0>);
  RegisterAdapter<IGUIManager>("ShowTreeAsPopupAt", "procedure(const TreeID: WideString; const Position: IDispatch)",
                               TextAndRecord,
                               &WithRecord<IGUIManager, &IGUIManager::ShowTreeAsPopupAt, TPointWrapper, 1>);
  // One parameter and then the result: the message record as an interface, followed by the Boolean
  // that ProcessMessage stores.
  const TTypeEntry MessageTypes[] = {TypeInfoIInterface(), BooleanTypeInfo()};
  RegisterAdapter<IGUIManager>("ProcessMessage", "function(var Msg: IDispatch): LongBool", MessageTypes,
                               &ProcessMessage);
  const TTypeEntry DrawTypes[] = {TE<Cardinal>(), TypeInfoIInterface()};
  RegisterAdapter<IPreviewImage>("DrawLargeImageProportional", "procedure(ADC: HDC; const ARect: IDispatch)", DrawTypes,
                                 &DrawLargeImageProportional);
  RegisterAdapter<IHighlightedDocument>(
      "HL_Register_Area", "procedure(const AnArea: IDispatch)", RecordOnly,
      &WithRecord<IHighlightedDocument, &IHighlightedDocument::HL_Register_Area, TRectWrapper, 0>);
}

}  // namespace

// The entry point for the adapters of this file. Until it has run, none of the invokers above is
// registered, so it belongs before the first script that uses these methods.
void RegisterClientServerAdapters() {
  RegisterRecordAdapters();
  RegisterLauncher<ICommandLauncher, &ICommandLauncher::LaunchCommand>("LaunchCommand", "const ACommandName");
  // PostMessage and SendMessage share one heading and one body and differ only in the method
  // pointer; the name and the pointer must be kept in step, since the name picks the slot and the
  // pointer picks the call.
  RegisterLauncher<IProcessLauncher, &IProcessLauncher::PostMessage>("PostMessage", "const AProcess");
  RegisterLauncher<IProcessLauncher, &IProcessLauncher::SendMessage>("SendMessage", "const AProcess");
}

const bind::TDeclaredUnit& RT_ClientServerInterface_Declared() { return idl::Bind_RT_ClientServerInterface; }
const bind::TUnit& RT_ClientServerInterface_imp() { return cUnit; }

}  // namespace qw

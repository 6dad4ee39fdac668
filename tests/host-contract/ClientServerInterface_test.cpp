/*
 * Checks the host contract from two sides: the idl descriptors are compared with a hand-written
 * table of names, GUIDs and slots, and the classes and fakes built on those interfaces are called
 * and their answers compared. The descriptor tests only read constant data. The slot tests share
 * process-wide state, the client and server slots and the bound host procedures, so each one
 * empties the slot it used before its local fake goes out of scope. Most other tests call
 * interface methods through OleCheck, and call a method directly where the status code itself is
 * the thing under test. Reference counts on stack-allocated fakes show who holds what.
 */
#include "host-contract/ClientServerInterface.h"

#include <gtest/gtest.h>

#include "base/ErrorInfo.h"
#include "base/Exceptions.h"
#include "base/SafeCall.h"
#include "host-contract/ClientProcs.fakes.h"
#include "host-contract/ClientProcs.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "server/RT_ScriptingSystem.fakes.h"
#include "host-contract/RT_ThreadSync.fakes.h"
#include "host-contract/Startup.h"

namespace qw {

using namespace ClientProcs;
using namespace RT_ClientServerInterface;

namespace {

// One expected interface. OwnOps leaves out inherited operations but counts unnamed slots too,
// because the test below requires the slot range to be exactly this long.
struct TContractRow {
  const char* Name;
  const char* Parent;
  const char* IID;
  int OwnOps;
};

// The host contract's interfaces as the design lists them: parent, GUID, own operations.
constexpr TContractRow Contract[] = {
    {"IClient", "IInterface", "{4C11EF71-6297-4E2B-90D1-7F5F1A9E2ADE}", 68},
    {"IServerModule", "IInterface", "{CF7702C4-5044-49E3-BE46-37B9F8FB8203}", 19},
    {"IServerDocument", "IInterface", "{AFC2251E-CC50-4C65-B58F-4C87F5F19584}", 39},
    {"IHighlightedDocument", "IServerDocument", "{0D1834A3-8482-4D89-B876-51CB323BC712}", 24},
    {"IExternalFormHolder", "IInterface", "{4BAA917E-1FFF-4381-9A43-24952D1796B1}", 2},
    {"IExternalForm", "IInterface", "{85961389-4EF1-4825-837C-ACB084EAD26D}", 11},
    {"IServerView", "IExternalForm", "{E41CD335-2DA9-45DA-84BB-7A2065F0E107}", 7},
    {"IServerDocumentView", "IServerView", "{CBB0773D-D227-45E6-8479-0C6BB13DC8D3}", 3},
    {"IServerViewDragObject", "IInterface", "{0D3B6E52-8C41-4F0A-9B7E-2A6C15F4D890}", 6},
    {"IServerViewDragTarget", "IInterface", "{A5CD292C-1BC2-415F-8E8D-3135940B1263}", 5},
    {"IDocumentOptionsView", "IExternalForm", "{7786EE64-CE9F-4D1B-8CFB-69D04D529848}", 9},
    {"ICommandLauncher", "IInterface", "{B3F5F50A-C728-462B-8C35-0AF07AEFE6D5}", 2},
    {"IProcessControl", "IInterface", "{BAF46BDA-19A1-4848-BFAC-2BEC078C8911}", 4},
    {"IProcessLauncher", "IInterface", "{8452C443-703F-4881-B7AC-C33550794AA6}", 3},
    {"IServerOptions", "IInterface", "{37898B64-0BA4-498D-8C2F-9355A98BAA40}", 3},
    {"IOptionsPage", "IInterface", "{A3485CBA-742A-4E23-A4FC-DDE1923F7069}", 7},
    {"IOptionsManager", "IInterface", "{C5CE4568-3135-4F54-BC6B-133F24EC3299}", 3},
    {"IOptionsReader", "IInterface", "{9BF6BDCA-E3A7-43F7-9068-CF5E90D5A15B}", 7},
    {"IOptionsWriter", "IInterface", "{7303D360-3ADF-4893-B138-1D00446FE9AA}", 5},
    {"ITimerManager", "IInterface", "{E7ED1E1E-CCE3-4A67-829D-479F1BF2B756}", 5},
    {"ITimerHandler", "IInterface", "{5B4D5A6D-FA00-4B8D-A515-D5EE859192DC}", 1},
    {"IGUIManager", "IInterface", "{A0686DF3-2C65-4875-947F-DE69A3B16E2A}", 39},
    {"IFloatingWindow", "IInterface", "{55D56B94-7268-4C10-812E-F34FB8455440}", 5},
    {"ITranslationManager", "IInterface", "{2038DE8B-31F8-43DF-9AC4-0975E54E1826}", 3},
    // Notifications
    {"INotification", "IInterface", "{467DF16E-5433-43C2-8B16-7A64603811F2}", 0},
    {"INotificationHandler", "IInterface", "{4A034642-D79F-4203-B159-9B53757CEEB6}", 1},
    {"IDocumentNotification", "INotification", "{85857F06-B665-4EA4-915E-752F027C32B2}", 4},
    {"IViewNotification", "INotification", "{B307F273-F4D7-4CA8-8118-C4A50255A271}", 1},
    {"IDocumentFormNotification", "INotification", "{D26A9078-E72F-464A-8F70-87D168868228}", 1},
    {"IModuleNotification", "INotification", "{39D66CD3-AC05-4E75-8C8D-07A916C48241}", 2},
    {"ISystemNotification", "INotification", "{9E615A33-EEEE-4970-88BE-FE8F4EF54DB8}", 1},
    {"IVerdanePortalNotification", "INotification", "{D802A993-1DE1-4737-8E44-0FFF7A2FCE81}", 2},
    {"IMessagesNotification", "INotification", "{BF8BE9B8-9FCF-4084-B389-BF2A2468C6AB}", 1},
    {"IDragDropNotification", "INotification", "{84671B80-B042-46C5-99C1-23E318F341D3}", 2},
    {"IVCSNotification", "INotification", "{0F38A8F3-0EEA-4C88-B143-793D4730C217}", 3},
    {"IDocumentRequest", "INotification", "{7E94482D-2CC4-4526-848A-6CCBF85F794B}", 4},
    {"IFastCrossSelectNotification", "INotification", "{1B58F233-096E-4B2C-9622-EFC4B28A1592}", 9},
    {"ISoftDesignNotification", "INotification", "{874E96B2-A3CD-44F8-AA5B-33A99289D3E4}", 6},
    {"IEventNavigated", "IInterface", "{B75F78B7-C95E-4489-9791-090ADECCCC16}", 2},
    // Further host interfaces
    {"ICategorizedServerView", "IServerView", "{7273457F-C14D-4687-AAB0-7243C4884E38}", 2},
    {"IToDoDocument", "IInterface", "{8BBCD04F-FC51-43AD-96B1-08C2E8A2B6A2}", 8},
    {"IClipboardDocument", "IInterface", "{03E2CACA-7CFE-4D95-9649-CCFD575A901A}", 3},
    {"IEmbeddableDocument", "IInterface", "{3EE1B14E-B62B-4320-AB35-97D2142D0F30}", 6},
    {"IPreviewableDocument", "IInterface", "{507F92F3-E2C6-4BCF-8674-42DB7B4B0BD9}", 2},
    {"IServerRecord", "IInterface", "{E2619F21-3246-4D52-BA72-0C6DA04D9434}", 22},
    {"IServerWindowKind", "IInterface", "{71D65662-2FB4-4287-96AC-B6A859ADFDE6}", 15},
    {"IServerProcess", "IInterface", "{610726A8-5331-4683-B72A-3D3E6A10B851}", 4},
    {"IServerPanelInfo", "IInterface", "{45FA51AE-A99B-4A4D-BC89-E8B55C62946C}", 15},
    {"IDocumentOptionsSet", "IInterface", "{35ABC8B8-AA6D-4A47-8EBD-118D2B2DCD6C}", 6},
    {"IProcessLauncherInfo", "IInterface", "{B2E6F253-A514-44CB-8F13-BFE517660C63}", 10},
    {"INavigationProvider", "IInterface", "{6209D698-AE3F-4FD1-85B2-4ECA20C73E4E}", 1},
    {"INavigationSystem", "IInterface", "{DFA8D5E7-B405-4EF1-988C-D65C94D8E794}", 11},
    {"INavigator", "IInterface", "{82D46D14-F808-45CC-AB41-B860278A1AAE}", 1},
    {"IBackForwardNavigator", "IInterface", "{DE0E2618-F336-4E4A-A2A0-6543B94B92CF}", 10},
    {"INavigateAttributes", "IInterface", "{E9822C7C-165E-4346-BA0A-E51D92080C77}", 3},
    {"INavigatorView", "IExternalForm", "{B3D04C3E-CDA5-4C91-AEFA-965D08F47B2F}", 3},
    {"IHTMLViewExternalForm", "IInterface", "{145B6D2C-2A8C-4EED-9F1E-3EC088849709}", 4},
    {"ISceneManager", "INavigationProvider", "{2285379E-B902-4604-BC60-278867DEECAF}", 2},
    {"ISceneView", "IInterface", "{42699198-9296-4207-8038-CF9CCFE5EE5B}", 1},
    {"INavigationDocument", "IInterface", "{449B928A-36B7-4736-AFFB-43EECC50B5EC}", 1},
    {"IParametricView", "IInterface", "{0EA7B5EA-7E01-4409-ABA6-4ABE2D8321D3}", 1},
    {"IExternalPaint", "IInterface", "{7DA685CE-423F-4B6F-AAFF-6E3D5C354E88}", 2},
    {"IDynamicHelpManager", "IInterface", "{3B983949-2AD2-44A5-A81B-A0A6EF3C7A6F}", 5},
    {"IPreviewImage", "IInterface", "{5D4A3088-DF77-400D-B6C1-E2A226EDD059}", 7},
    {"IDocumentPreviewManager", "IInterface", "{570D3183-874E-407F-8264-0E987F49D9D6}", 3},
    {"IDocumentPreviewHint", "IInterface", "{33D595C7-82C7-46B4-908F-3E140475F84C}", 6},
    {"IUpdatesManager", "IInterface", "{C52A4046-EAF9-4568-A354-F4355084F2F4}", 2},
    {"IKelvoVerdanePortal", "IInterface", "{E6BED41C-F91F-43CB-98F8-6C47F95D1623}", 11},
    {"ILabsManager", "IInterface", "{DEF5F6C7-2BB9-4BE3-B657-A3CBE27CE6B3}", 4},
    {"IDragDropObject", "IInterface", "{8EE08840-A480-4E79-9C31-84BD6ED4490A}", 8},
    {"IScriptingSystem", "IInterface", "{3676E976-9E50-4DC4-BAC0-4DE54D14AFC5}", 27},
    {"IBreakPoint", "IInterface", "{1D64A7D2-48DC-4C07-AABE-433C2E3F6F0B}", 4},
    {"IPercentCallback", "IInterface", "{AC86E527-3157-4CCC-8CA4-DB80A09A6F72}", 4},
};

// The size check catches an interface that was added to the unit without a row here, which the
// name lookups alone would miss. Rows are found by name, so their order in the table is free.
TEST(HostContract, InterfacesHaveTheirParentsGuidsAndOperationCounts) {
  const idl::TUnitDesc& Unit = idl::Unit_RT_ClientServerInterface;
  ASSERT_EQ(Unit.Interfaces.size(), std::size(Contract));
  for (const TContractRow& Row : Contract) {
    SCOPED_TRACE(Row.Name);
    const idl::TInterfaceDesc* I = Unit.FindInterface(Row.Name);
    // A missing interface ends the whole test, since the lines below dereference I. Rows after it
    // are then not checked in that run.
    ASSERT_NE(I, nullptr);
    EXPECT_STREQ(I->Parent->Name, Row.Parent);
    // The comparison is on text, so the table must use the form GUIDToString returns: braces and
    // upper-case hex digits.
    EXPECT_EQ(GUIDToString(I->IID), Row.IID);
    EXPECT_EQ(int(I->Ops.size()), Row.OwnOps);
    // Slots are numbered through the whole parent chain. IServerDocument starts at 3 with 39
    // operations and ends at 42, so IHighlightedDocument starts at 42 and, with 24 of its own, has
    // a SlotCount of 66.
    EXPECT_EQ(I->FirstSlot, I->Parent->SlotCount) << "own slots follow the parent's";
    EXPECT_EQ(I->SlotCount, I->FirstSlot + Row.OwnOps);
  }
}

// Pins single operations to absolute slots. The counts in the table would not notice two
// operations of one interface changing places, but a caller using the old order would then reach
// the wrong function.
TEST(HostContract, OperationsKeepTheirSlots) {
  // IClient: 68 own operations after the three of IInterface.
  EXPECT_EQ(idl::Desc_IClient.FirstSlot, 3);
  // SlotCount is one past the last slot: 3 + 68 = 71, which makes GetLabsManager, at 70, the last
  // operation.
  EXPECT_EQ(idl::Desc_IClient.SlotCount, 71);
  struct {
    const idl::TInterfaceDesc& Intf;
    const char* Op;
    // Counted from the root, with the three IInterface slots included. For IServerDocumentView the
    // sum is 3 + 11 (IExternalForm) + 7 (IServerView) = 21, the slot of its first own operation.
    int Slot;
  } const Cases[] = {
      {idl::Desc_IClient, "BeginDocumentLoad", 3},
      {idl::Desc_IClient, "GetLabsManager", 70},
      {idl::Desc_IServerDocumentView, "GetOwnerDocument", 21},  // after IExternalForm, IServerView
      {idl::Desc_IServerDocumentView, "SetBounds", 10},         // found in a parent
      {idl::Desc_IHighlightedDocument, "HL_Begin", 42},
      {idl::Desc_INavigationSystem, "ParseDestinationString", 7},  // two unnamed slots before it
      {idl::Desc_IBackForwardNavigator, "GetForwardHistoryCount", 9},
      {idl::Desc_IKelvoVerdanePortal, "ResetPassWord", 4},
      {idl::Desc_IScriptingSystem, "PrepareScript", 5},  // unnamed slots around the named ones
      {idl::Desc_IScriptingSystem, "GetDebugger", 20},
      {idl::Desc_IScriptDebugger, "Stop", 11},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Op);
    // The lookup also covers parents: SetBounds is asked of IServerDocumentView but lies in the
    // IExternalForm range, slots 3 to 13.
    const idl::TOperationDesc* Op = C.Intf.FindOp(C.Op);
    ASSERT_NE(Op, nullptr);
    EXPECT_EQ(Op->Slot, C.Slot);
    // Lookup by slot and lookup by name must give the same descriptor object, as the addresses are
    // compared, for inherited operations too.
    EXPECT_EQ(C.Intf.OpAt(C.Slot), Op);
  }
  // A reserved slot still has a descriptor, so it keeps its place in the numbering and pushes
  // ParseDestinationString to slot 7.
  EXPECT_TRUE(idl::Desc_INavigationSystem.OpAt(5)->IsReserved());
  // 3 inherited slots plus 27 own ones. The unnamed slots are part of the 27.
  EXPECT_EQ(idl::Desc_IScriptingSystem.SlotCount, 30);
}

// The descriptors could agree with the table while the C++ classes declare their virtual functions
// in another order. These checks cover that second half for three units and report into one shared
// list.
TEST(HostContract, VirtualFunctionsSitAtTheirSlots) {
  std::vector<std::string> Errors;
  idl::CheckSlots_RT_ClientServerInterface(Errors);
  idl::CheckSlots_RT_ScriptingSystem(Errors);
  idl::CheckSlots_RT_ThreadSync(Errors);
  // front() is evaluated only when the expectation fails, and the list then has at least one
  // entry. On success the empty vector is not touched.
  EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// Samples one operation of each shape: value, var, out and const parameters, with and without a
// result. Parameter positions are zero-based.
TEST(HostContract, SignaturesCarryModesTypesAndResults) {
  const idl::TOperationDesc* Op = idl::Desc_IClient.FindOp("QuerySystemFont");
  ASSERT_NE(Op, nullptr);
  // Has to stop the test on a mismatch, because the indexes used below would otherwise run past
  // the end of Params.
  ASSERT_EQ(Op->Params.size(), 7u);
  EXPECT_EQ(Op->Params[0].Mode, idl::TParamMode::Value);
  EXPECT_EQ(Op->Params[0].Kind, idl::TKind::Enum);
  EXPECT_STREQ(Op->Params[0].TypeName, "TFontQueryMode");
  EXPECT_EQ(Op->Params[2].Mode, idl::TParamMode::Var);
  EXPECT_EQ(Op->Params[2].Kind, idl::TKind::WideString);
  EXPECT_EQ(Op->Conv, idl::TCallConv::Safecall);
  // A null ResultType marks an operation that returns nothing. The status code of the safecall
  // convention does not count as a result.
  EXPECT_EQ(Op->ResultType, nullptr);

  Op = idl::Desc_IGUIManager.FindOp("GetAllAvailableHotkeys");
  // Out is kept apart from Var: an out parameter carries no value in, while a var parameter such
  // as the font name above goes both ways.
  EXPECT_EQ(Op->Params[1].Mode, idl::TParamMode::Out);
  Op = idl::Desc_IClient.FindOp("GetDocumentByPath");
  EXPECT_STREQ(Op->ResultType, "IServerDocument");
  EXPECT_EQ(Op->ResultKind, idl::TKind::Interface);
  EXPECT_EQ(Op->Params[0].Mode, idl::TParamMode::Const);
}

// Covers the enumerations and constants twice over: through the unit's descriptors, which are
// looked up by name, and through the C++ constants themselves.
TEST(HostContract, EnumerationsAndConstants) {
  const idl::TUnitDesc& Unit = idl::Unit_RT_ClientServerInterface;
  struct {
    const char* Name;
    std::size_t Count;
  } const Enums[] = {{"TDocumentsBarGrouping", 3}, {"TSnippetCreationMode", 2}, {"TConfirmationOption", 4},
                     {"TFontQueryMode", 2},        {"TLiveHighlightMode", 3},   {"TWebUpdate_CheckFrequency", 7}};
  for (const auto& E : Enums) {
    const idl::TEnumDesc* D = Unit.FindEnum(E.Name);
    ASSERT_NE(D, nullptr) << E.Name;
    EXPECT_EQ(D->Names.size(), E.Count) << E.Name;
  }
  // Ordinals start at 0, so 5 is the sixth of the seven names.
  EXPECT_EQ(Unit.FindEnum("TWebUpdate_CheckFrequency")->OrdinalOf("wucfEvery2Weeks"), 5);
  EXPECT_EQ(cWebUpdate_DefaultCheckFrequency, wucfEveryDay);
  EXPECT_EQ(cDesignInsight_DefaultConnectivityInsightHoverDelay, 1000);
  EXPECT_STREQ(cKelvoHomePage, "Kelvo://Home");
  // A constant's descriptor keeps its value in the member that fits its type, Text for this one
  // and Int for the next.
  EXPECT_EQ(Unit.FindConst("cContextHelpDelimiter")->Text, ".");
  EXPECT_EQ(Unit.FindConst("cWebUpdate_DefaultUseNetworkPath")->Int, 0);
}

// -- Client and server slots ----------------------------------------------------------------------

TEST(ClientSlot, HoldsTheClientWithoutAddingAReference) {
  // The fake lives on the stack and starts with a count of 0, so a reference held by the slot
  // would show up in the count straight away.
  TFakeIClient Host;
  SetClient(&Host);
  EXPECT_EQ(Host.FakeRefCount(), 0);
  {
    // Client() hands out a counted pointer. The inner block exists so that this pointer is
    // released before the count is read again.
    ComPtr<IClient> C = Client();
    EXPECT_EQ(C.Get(), &Host);
    EXPECT_EQ(Host.FakeRefCount(), 1);
  }
  EXPECT_EQ(Host.FakeRefCount(), 0);
  // The slot holds a bare pointer, so it must be emptied while Host still exists. Otherwise later
  // tests would find the address of a destroyed object.
  SetClient(nullptr);
  EXPECT_FALSE(Client());
}

TEST(ClientSlot, ServerSlotFollowsTheModuleObject) {
  // Relies on no earlier test in the process having left a server in the slot.
  EXPECT_FALSE(Server());
  TFakeIServerModule Module;
  SetServer(&Module);
  EXPECT_EQ(Server().Get(), &Module);
  SetServer(nullptr);
  EXPECT_FALSE(Server());
}

// Passed through a global because the host lookup is a plain function pointer and cannot carry a
// captured object.
TFakeIClient* LoadedHostClient = nullptr;

// Plays the host's procedure lookup: it knows one name and returns null for others, which means
// the host does not offer that procedure.
void* HostWithClient(const char* Name) {
  // The ComPtr takes a reference and Detach passes it on without releasing it, so the caller owns
  // one reference, as is usual for an interface returned through an out parameter.
  static auto Fetch = [](IClient** AClient) { *AClient = ComPtr<IClient>(LoadedHostClient).Detach(); };
  // The lambda captures nothing and so converts to a function pointer. The cast to void* below
  // needs that pointer, not the closure object.
  static void (*FetchProc)(IClient**) = Fetch;
  // string_view compares the characters. Comparing the two char pointers would compare addresses.
  return std::string_view(Name) == "ClientAPI_GetClientInterface" ? reinterpret_cast<void*>(FetchProc) : nullptr;
}

// Covers start-up with and without the host procedure. Binding has to come before Initialize,
// which is the step that fetches the client.
TEST(ClientSlot, FetchedAtLoadWhenTheHostOffersIt) {
  TFakeIClient Host;
  LoadedHostClient = &Host;
  BindClientApiProcedures(&HostWithClient);
  Initialize_RT_ClientServerInterface();
  EXPECT_EQ(Client().Get(), &Host);
  // The fetch raised the count to 1, and initialisation released that reference after filling the
  // slot, which itself counts nothing.
  EXPECT_EQ(Host.FakeRefCount(), 0) << "the local reference was dropped again";

  // Emptied first, or the client from the first half would still be there and hide what the second
  // initialisation does.
  SetClient(nullptr);
  BindClientApiProcedures(nullptr);
  Initialize_RT_ClientServerInterface();
  EXPECT_FALSE(Client()) << "without the procedure the slot waits for the module object";
}

// -- Documents-bar grouping -----------------------------------------------------------------------

TEST(DocBarGrouping, TextsAndParsing) {
  // The inputs mark the edges of the parser. Letter case is ignored, but the whole text must
  // match: a leading space or an extra letter gives dbgNone. So does "2", although the enumeration
  // has three values, so digits are not read as ordinals.
  struct {
    const char* Text;
    TDocumentsBarGrouping Value;
  } const Cases[] = {
      {"1", dbgByDocKind},
      {"true", dbgByDocKind},
      {"TRUE", dbgByDocKind},
      {"0", dbgNone},
      {"False", dbgNone},
      {"by project", dbgByProject},
      {"By Document Kind", dbgByDocKind},
      {"NONE", dbgNone},
      {"2", dbgNone},
      {"", dbgNone},
      {" 1", dbgNone},
      {"By Projects", dbgNone},
  };
  for (const auto& C : Cases) EXPECT_EQ(StringToDocBarGrouping(C.Text), C.Value) << C.Text;
  // The three texts are also accepted by the parser, as the cases above show, so a value written
  // out as text reads back unchanged.
  EXPECT_EQ(DocBarGroupingToString(dbgNone), "None");
  EXPECT_EQ(DocBarGroupingToString(dbgByDocKind), "By Document Kind");
  EXPECT_EQ(DocBarGroupingToString(dbgByProject), "By Project");
}

// -- Notification classes -------------------------------------------------------------------------

ComPtr<INotification> Notification(TNotificationWithCode* N) {
  // Puts a newly made object under a counted pointer at once, so the test table can keep objects
  // of many classes in one column and release them when it goes away.
  return ComPtr<INotification>(static_cast<INotification*>(N));
}
ComPtr<INotification> Notification(TDocumentNotification* N) { return ComPtr<INotification>(N); }

template <class I>
Integer CodeThrough(INotification* N) {
  ComPtr<I> Coded;
  EXPECT_TRUE(Supports(N, Coded)) << "answers its coded interface";
  // The expectation above does not stop the test, so a refused query must not reach the call. It
  // yields -1, a code no row expects.
  return Coded ? OleCheck(&I::GetCode, Coded) : -1;
}

// Runs each notification class through the same checks: its class name, the common INotification,
// its own coded interface and the refusal of a foreign one.
TEST(Notifications, EachClassAnswersItsCodedInterface) {
  // Declared before Cases, so these two are destroyed after the notifications that were given
  // their addresses.
  TFakeIDragDropObject Drag;
  TFakeIServerDocument Doc;
  struct {
    const char* Class;
    ComPtr<INotification> Made;
    // Null in the first row, whose class has no coded interface to ask. The 7 expected there is
    // therefore not compared.
    Integer (*Code)(INotification*);
    Integer Expected;
  } const Cases[] = {
      {"TNotificationWithCode", Notification(new TNotificationWithCode(7)), nullptr, 7},
      {"TViewNotification", Notification(new TViewNotification(cObjectNavigated)), &CodeThrough<IViewNotification>,
       150},
      {"TDocumentFormNotification", Notification(new TDocumentFormNotification(1)),
       &CodeThrough<IDocumentFormNotification>, 1},
      {"TSystemNotification", Notification(new TSystemNotification(cTextEditPreferencesChanged)),
       &CodeThrough<ISystemNotification>, 2},
      {"TMessagesNotification", Notification(new TMessagesNotification(cMessagesClearAll)),
       &CodeThrough<IMessagesNotification>, 3},
      {"TModuleNotification", Notification(new TModuleNotification("Quillwork", 0)), &CodeThrough<IModuleNotification>,
       0},
      {"TVerdanePortalNotification", Notification(new TVerdanePortalNotification(cConnectWithVerdaneChanged, "App")),
       &CodeThrough<IVerdanePortalNotification>, 10},
      {"TDragDropNotification", Notification(new TDragDropNotification(1, &Drag)), &CodeThrough<IDragDropNotification>,
       1},
      {"TDocumentRequest", Notification(new TDocumentRequest(cDocumentCanClose, 5, &Doc)),
       &CodeThrough<IDocumentRequest>, 1},
      {"TVCSNotification", Notification(new TVCSNotification(cVCSStatusChanged, u"a;b")),
       &CodeThrough<IVCSNotification>, 2},
      {"TFastCrossSelectNotification",
       Notification(TFastCrossSelectNotification::CreateBatch(cFastCrossSelect, u"SCH")),
       &CodeThrough<IFastCrossSelectNotification>, 300},
      {"TSoftDesignNotification", Notification(new TSoftDesignNotification(1)), &CodeThrough<ISoftDesignNotification>,
       1},
      {"TDocumentNotification", Notification(new TDocumentNotification(cDocumentSaved, &Doc)),
       &CodeThrough<IDocumentNotification>, 10},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Class);
    // The class name lives on TObject, which is not a base of INotification. The dynamic_cast
    // crosses over within the complete object.
    EXPECT_STREQ(dynamic_cast<TObject*>(C.Made.Get())->ClassName(), C.Class);
    ComPtr<INotification> Plain;
    EXPECT_TRUE(Supports(C.Made, Plain));
    if (C.Code) {
      EXPECT_EQ(C.Code(C.Made.Get()), C.Expected);
    }
    // A coded class answers only its own coded interface.
    ComPtr<IViewNotification> View;
    // IViewNotification serves as the probe: the one row made from TViewNotification must answer
    // it and the others must refuse.
    EXPECT_EQ(Supports(C.Made, View), std::string_view(C.Class) == "TViewNotification");
  }
}

// Follows constructor arguments to the matching getters, including the alternative creators, which
// fill members that the plain constructors leave empty.
TEST(Notifications, DataComesBackAsGiven) {
  TFakeIServerDocument Doc;
  ComPtr<IModuleNotification> Module(new TModuleNotification("Quillwork", 3));
  EXPECT_EQ(OleCheck(&IModuleNotification::GetModuleName, Module), u"Quillwork");
  EXPECT_EQ(OleCheck(&IModuleNotification::GetCode, Module), 3) << "the name comes first";

  // The plain constructor sets neither the old file name nor the revision, and both read back as
  // empty strings rather than as errors.
  ComPtr<IDocumentNotification> Plain(new TDocumentNotification(cDocumentLoading, &Doc));
  EXPECT_EQ(OleCheck(&IDocumentNotification::GetServerDocument, Plain).Get(), &Doc);
  EXPECT_EQ(OleCheck(&IDocumentNotification::GetOldFileName, Plain), u"");
  EXPECT_EQ(OleCheck(&IDocumentNotification::GetVcsRevisionString, Plain), u"");
  // The rename creator uses its text argument as the old file name, while the VCS creator below
  // puts its text in the revision.
  ComPtr<IDocumentNotification> Renamed(TDocumentNotification::CreateForRename(cDocumentNameChanging, &Doc, "Old.pas"));
  EXPECT_EQ(OleCheck(&IDocumentNotification::GetOldFileName, Renamed), u"Old.pas");
  ComPtr<IDocumentNotification> Vcs(
      TDocumentNotification::CreateForVCSStatusChange(cDocumentVCSStatusChanged, &Doc, "r42"));
  EXPECT_EQ(OleCheck(&IDocumentNotification::GetVcsRevisionString, Vcs), u"r42");

  ComPtr<IVCSNotification> Files(new TVCSNotification(cDocumentsCommited, u"a.pas"));
  EXPECT_EQ(OleCheck(&IVCSNotification::GetVcsRevisionString, Files), u"");
  ComPtr<IVCSNotification> Status(TVCSNotification::CreateForStatusChanged(cVCSStatusChanged, u"a.pas", u"r7"));
  EXPECT_EQ(OleCheck(&IVCSNotification::GetFileNames, Status), u"a.pas");
  EXPECT_EQ(OleCheck(&IVCSNotification::GetVcsRevisionString, Status), u"r7");

  ComPtr<IDocumentRequest> Request(new TDocumentRequest(cDocumentCanClose, 1, &Doc));
  // The request is created with result 1, so reading 0 afterwards shows that the setter replaced
  // the initial value.
  OleCheck(&IDocumentRequest::SetRequestResult, Request, 0);
  EXPECT_EQ(OleCheck(&IDocumentRequest::GetRequestResult, Request), 0);
}

// The batch creator takes two arguments. The remaining state must read as empty, false or zero, so
// a receiver can call every getter on a batch notification too.
TEST(Notifications, BatchCrossSelectKeepsOnlyCodeAndSourceKind) {
  ComPtr<IFastCrossSelectNotification> N(TFastCrossSelectNotification::CreateBatch(cBatchFastCrossSelectBegin, u"PCB"));
  EXPECT_EQ(OleCheck(&IFastCrossSelectNotification::GetCode, N), 310);
  EXPECT_EQ(OleCheck(&IFastCrossSelectNotification::GetState_SourceKind, N), u"PCB");
  EXPECT_EQ(OleCheck(&IFastCrossSelectNotification::GetState_ObjectType, N), u"");
  EXPECT_EQ(OleCheck(&IFastCrossSelectNotification::GetState_DesignItemId, N), u"");
  EXPECT_FALSE(OleCheck(&IFastCrossSelectNotification::GetState_SelectionState, N));
  EXPECT_EQ(OleCheck(&IFastCrossSelectNotification::GetState_LibIdentifierKind, N), TLibIdentifierKind(0));
}

// Valid indexes run from 0 to count - 1. With two boards added, 1 gives "B2" and 2 is already
// outside.
TEST(Notifications, SoftDesignListsFailOutsideTheirRange) {
  ComPtr<ISoftDesignNotification> N(new TSoftDesignNotification(cSoftDesignPlinthsChanged));
  OleCheck(&ISoftDesignNotification::AddBoardUniqueId, N, u"B1");
  OleCheck(&ISoftDesignNotification::AddBoardUniqueId, N, u"B2");
  OleCheck(&ISoftDesignNotification::AddFirmwareVersion, N, u"1.0");
  EXPECT_EQ(OleCheck(&ISoftDesignNotification::GetBoardUniqueIdCount, N), 2);
  EXPECT_EQ(OleCheck(&ISoftDesignNotification::GetBoardUniqueIds, N, 1), u"B2");
  EXPECT_EQ(OleCheck(&ISoftDesignNotification::GetFirmwareVersions, N, 0), u"1.0");
  WideString Out;
  // Called directly, without OleCheck, because the returned status is what is compared here.
  EXPECT_EQ(N->GetBoardUniqueIds(2, &Out), E_UNEXPECTED);
  EXPECT_EQ(N->GetFirmwareVersions(-1, &Out), E_UNEXPECTED);
  ComPtr<IErrorInfo> Info;
  // Error information is kept per thread and the latest failure replaces the one before. The text
  // therefore names -1, from the firmware call, and not 2.
  ASSERT_EQ(GetErrorInfo(0, Info.Put()), S_OK);
  WideString Text;
  Info->GetDescription(&Text);
  EXPECT_EQ(Text, u"List index out of bounds (-1)");
}

// -- Recording fakes ------------------------------------------------------------------------------

TEST(RecordingFakes, JournalArgumentsAndAnswerFromResultsOrCallbacks) {
  // Shows the three sources of an answer: a value-initialised default, then a value set in
  // Results, then a callback set in On.
  TFakeIGUIManager Gui;
  EXPECT_EQ(OleCheck(&IGUIManager::GetFocusedPanelName, &Gui), u"") << "value-initialised";
  Gui.Results.GetFocusedPanelName = u"Messages";
  EXPECT_EQ(OleCheck(&IGUIManager::GetFocusedPanelName, &Gui), u"Messages");
  // Adding the index to u'0' gives a digit for 0 to 9 only, which is enough for the index 2 used
  // here.
  Gui.On.StatusBar_GetState = [](Integer Index) { return WideString(u"Pane ") + char16_t(u'0' + Index); };
  EXPECT_EQ(OleCheck(&IGUIManager::StatusBar_GetState, &Gui, 2), u"Pane 2");
  OleCheck(&IGUIManager::StatusBar_SetState, &Gui, 0, u"It's ready");
  Gui.On.GetAllAvailableHotkeys = [](WideString& Keys, WideString&) { Keys = u"F9"; };
  WideString Keys, Texts;
  OleCheck(&IGUIManager::GetAllAvailableHotkeys, &Gui, Keys, Texts);
  EXPECT_EQ(Keys, u"F9");

  // Every call is recorded in order, whatever its answer came from. Strings are quoted with inner
  // quotes doubled, and out parameters appear as the word out, since they have no value on entry.
  EXPECT_EQ(Gui.FakeJournal().Texts(),
            (std::vector<std::string>{"GetFocusedPanelName()", "GetFocusedPanelName()", "StatusBar_GetState(2)",
                                      "StatusBar_SetState(0, 'It''s ready')", "GetAllAvailableHotkeys(out, out)"}));
  auto Calls = Gui.FakeJournal().Calls();
  EXPECT_EQ(Calls[3].Op->Slot, idl::Desc_IGUIManager.FindOp("StatusBar_SetState")->Slot);
  // The journal also keeps each argument with its type. The any_cast must name exactly WideString
  // or it throws, and the value has the single quote of the original, not the doubled one of the
  // text.
  EXPECT_EQ(std::any_cast<WideString>(Calls[3].Args[1]), u"It's ready");
  // Counting by name ignores letter case.
  EXPECT_EQ(Gui.FakeJournal().Count("statusbar_getstate"), 1u);
}

// Sends sets through the contract both ways: as a result and as a var parameter that the callee
// changes.
TEST(RecordingFakes, SetsOfTheClassLibraryCrossTheContract) {
  TFakeIProcessLauncherInfo Info;
  Info.Results.GetShift = TShiftState{ssShift, ssCtrl};
  // Members are listed in the other order on purpose of comparison, since a set has no order.
  EXPECT_EQ(OleCheck(&IProcessLauncherInfo::GetShift, &Info), (TShiftState{ssCtrl, ssShift}));

  TFakeIClient Host;
  Host.On.QuerySystemFont = [](TFontQueryMode, Boolean&, WideString&, Integer&, TFontStyles& Style, TColor&,
                               TFontCharset&) { Style.Include(fsItalic); };
  Boolean UseSystemFont = false;
  WideString Name;
  Integer Size = 0;
  // Starts with bold so that the outcome separates two cases: a var parameter passed in and
  // extended ends as bold and italic, one that was cleared on the way would end as italic alone.
  TFontStyles Style{fsBold};
  TColor Color = 0;
  TFontCharset Charset = 0;
  OleCheck(&IClient::QuerySystemFont, &Host, TFontQueryMode(0), UseSystemFont, Name, Size, Style, Color, Charset);
  EXPECT_EQ(Style, (TFontStyles{fsBold, fsItalic}));
  ASSERT_EQ(Host.FakeJournal().Texts().size(), 1u);
  // The journal holds the value as it was on entry, bit 0 for bold, without the italic that the
  // callback added.
  EXPECT_NE(Host.FakeJournal().Texts()[0].find("[0]"), std::string::npos)
      << "the set is recorded by its bits: " << Host.FakeJournal().Texts()[0];
}

TEST(RecordingFakes, CallbackFailuresBecomeStatusCodesAndQueriesFollowTheChain) {
  TFakeIServerDocumentView View;
  // The exception must not cross the interface. The fake turns it into a status code, which the
  // direct call below can compare.
  View.On.GetCaption = []() -> WideString { throw EInvalidOperation("no caption"); };
  WideString Caption;
  EXPECT_EQ(View.GetCaption(&Caption), E_UNEXPECTED);
  // The call is in the journal although its callback threw.
  EXPECT_EQ(View.FakeJournal().Last(), "GetCaption()");

  ComPtr<IExternalForm> Form;
  EXPECT_TRUE(Supports(&View, Form)) << "a parent interface";
  ComPtr<IServerRecord> Record;
  EXPECT_FALSE(Supports(&View, Record));
  TFakeIServerRecord Other;
  // Makes the fake answer one more interface with a separate object, so the query that failed
  // above now succeeds and returns Other itself.
  View.FakeAnswer(IServerRecord::IID, &Other);
  EXPECT_TRUE(Supports(&View, Record));
  EXPECT_EQ(Record.Get(), &Other);
  // Both pointers are released before the counts are read. Other then stands at 0 while still
  // registered with View, so the registration holds no counted reference.
  Record.Reset();
  Form.Reset();
  EXPECT_EQ(View.FakeRefCount(), 0);
  EXPECT_EQ(Other.FakeRefCount(), 0);
}

TEST(RecordingFakes, SharedJournalKeepsTheOrderOfSeveralFakes) {
  // Declared before the fakes that write to it, so it is destroyed after them.
  idl::TFakeJournal Shared;
  TFakeIClient Host;
  TFakeIGUIManager Gui;
  Host.ShareJournal(Shared);
  Gui.ShareJournal(Shared);
  // Results keeps a counted pointer, so from here Host holds a reference to Gui.
  Host.Results.GetGUIManager = &Gui;
  ComPtr<IGUIManager> G = OleCheck(&IClient::GetGUIManager, &Host);
  OleCheck(&IGUIManager::SetTitleBarErrorMessage, G, u"x");
  EXPECT_EQ(Shared.Texts(), (std::vector<std::string>{"GetGUIManager()", "SetTitleBarErrorMessage('x')"}));
  // With several fakes in one journal, the interface descriptor of a call tells which of them was
  // called.
  EXPECT_EQ(Shared.Calls()[1].Intf, &idl::Desc_IGUIManager);
  G.Reset();
  // Gui is destroyed before Host, in reverse order of declaration. The reference stored in Host
  // has to go first, or Host would later release an object that no longer exists.
  Host.Results.GetGUIManager.Reset();
  EXPECT_EQ(Gui.FakeRefCount(), 0);
}

}  // namespace
}  // namespace qw

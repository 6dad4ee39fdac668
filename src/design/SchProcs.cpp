/*
 * Finds, reads, creates and destroys objects in the schematic server, and also resolves sheet file
 * names and device sheet paths, follows links between ports and packs interrupt settings into
 * text. Object searches run through Walk, which owns the life of the server's iterator, while
 * callers supply the filters and a visitor that can end the walk early. Destruction goes through
 * DestroySchObjectOf, which clears the caller's pointer first. Functions that return a TList hand
 * its ownership to the caller. The interrupt builder at the end stands apart: it uses no host
 * interface and works on three bit fields.
 */
#include "design/SchProcs.h"

#include <memory>

#include "base/Exceptions.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "host-contract/ClientServerInterface.h"
#include "design/IntegratedLibrary.h"
#include "host-contract/Workspace.h"
#include "runtime/Paths.h"

namespace qw::sch {

using namespace RT_Sch;
using namespace RT_Workspace;
using namespace RT_IntegratedLibrary;

namespace {

// A hexadecimal number, with an optional "0X" in either case; anything else reads as 0.
UInt64 ReadHex(std::string_view S) {
  // The prefix alone leaves an empty string, which reads as 0. Blanks are not skipped, so a space
  // before the digits also makes the whole text read as 0.
  if (S.size() >= 2 && S[0] == '0' && (S[1] == 'x' || S[1] == 'X')) S.remove_prefix(2);
  UInt64 V = 0;
  for (char C : S) {
    Integer D;
    if (C >= '0' && C <= '9') D = C - '0';
    else if (C >= 'a' && C <= 'f') D = C - 'a' + 10;
    else if (C >= 'A' && C <= 'F') D = C - 'A' + 10;
    else return 0;
    // "1F" gives 1 * 16 + 15 = 31. Sixteen digits fill the value; with more, the leading ones are
    // shifted out and the last sixteen remain.
    V = V * 16 + UInt64(D);
  }
  return V;
}

// Writes from the right, four bits a digit, to exactly Digits characters. With four digits 0x1A
// becomes "001A", and 0x12345 loses its top digit and becomes "2345".
AnsiString Hex(UInt64 V, Integer Digits) {
  static const char cDigits[] = "0123456789ABCDEF";
  AnsiString S(size_t(Digits), '0');
  for (Integer I = Digits - 1; I >= 0; --I, V >>= 4) S[size_t(I)] = cDigits[V & 15];
  return S;
}

// Compares only the last part of each document's path, ignoring case. AFileName is taken as given,
// so a name that still has its folder matches nothing.
bool ProjectHasFileName(IProject* AProject, std::string_view AFileName) {
  const Integer Count = OleCheck(&IProject::DM_LogicalDocumentCount, AProject);
  for (Integer I = 0; I < Count; ++I) {
    ComPtr<IDocument> Doc = OleCheck(&IProject::DM_LogicalDocuments, AProject, I);
    if (Doc && AnsiSameText(ExtractFileName(WideToUtf8(OleCheck(&IDocument::DM_FullPath, Doc))), AFileName))
      return true;
  }
  return false;
}

}  // namespace

// Null when there is no client, no server module named SCH, or the module does not answer the
// interface. The result of QueryInterface is not looked at, since Server simply stays null on
// failure, so callers must test what they get.
ComPtr<RT_Sch::ISch_ServerInterface> SchServer() {
  ComPtr<IClient> C = Client();
  if (!C) return nullptr;
  ComPtr<IServerModule> Module = OleCheck(&IClient::GetServerModuleByName, C, WideString(u"SCH"));
  ComPtr<RT_Sch::ISch_ServerInterface> Server;
  if (Module) Module->QueryInterface(RT_Sch::ISch_ServerInterface::IID, reinterpret_cast<void**>(Server.Put()));
  return Server;
}

void DestroySchObjectOf(ComPtr<RT_Sch::ISch_BasicContainer>& AObject) {
  // The reference is moved out before anything can throw, so the caller's pointer is empty
  // afterwards even when the server is missing or the call fails.
  ComPtr<RT_Sch::ISch_BasicContainer> Object = std::move(AObject);
  AObject = nullptr;
  ComPtr<RT_Sch::ISch_ServerInterface> Server = SchServer();
  if (!Server) throw Exception("No schematic server to destroy an object");
  RT_Sch::ISch_BasicContainer* Raw = Object.Get();
  if (Raw) Raw->AddRef();  // the server's var parameter takes this reference over
  OleCheck(Server->DestroySchObject(&Raw));
  // A pointer that comes back set still carries the reference added above, so it is released here;
  // one that the server has cleared needs nothing more.
  if (Raw) Raw->Release();
}

namespace {

// Walks the objects that the iterator (made by AOwner, which destroys it) hands out, of the
// kinds and to the depth, until AVisit answers false.
void Walk(ISch_BasicContainer* AOwner, ComPtr<ISch_Iterator> Iterator, TIterationDepth ADepth, const TObjectSet& AKinds,
          bool ACurrentDisplayModeOnly, const std::function<bool(ISch_BasicContainer*)>& AVisit) {
  if (!Iterator) return;
  // Shared by the normal and the failing way out, so the iterator goes back to the owner that made
  // it in both cases.
  auto Destroy = [&] {
    ISch_Iterator* Raw = Iterator.Get();
    Raw->AddRef();  // the server's var parameter takes this reference over
    OleCheck(AOwner->SchIterator_Destroy(&Raw));
    if (Raw) Raw->Release();
  };
  try {
    // Depth and filters are set before the first object is fetched, so that the whole walk keeps
    // to them.
    OleCheck(Iterator->SetState_IterationDepth(ADepth));
    OleCheck(Iterator->AddFilter_ObjectSet(AKinds));
    if (ACurrentDisplayModeOnly) OleCheck(Iterator->AddFilter_CurrentDisplayModePrimitives());
    for (ComPtr<ISch_BasicContainer> Object = OleCheck(&ISch_Iterator::FirstSchObject, Iterator); Object;
         Object = OleCheck(&ISch_Iterator::NextSchObject, Iterator))
      if (!AVisit(Object.Get())) break;
  } catch (...) {
    // An exception from the host or from AVisit would otherwise leave the iterator alive in the
    // server; it is passed on after the clean-up.
    Destroy();
    throw;
  }
  Destroy();
}

TObjectSet KindSet(TObjectId AKind) {
  TObjectSet Kinds;
  Kinds.Include(AKind);
  return Kinds;
}

ComPtr<ISch_Iterator> IteratorOf(ISch_BasicContainer* AContainer) {
  return OleCheck(&ISch_BasicContainer::SchIterator_Create, AContainer);
}

// A new list of the addresses of the objects of the kind, up to the first that does not answer I.
template <class I>
TList* Collect(ISch_BasicContainer* AOwner, ComPtr<ISch_Iterator> Iterator, TObjectId AKind,
               bool ACurrentDisplayModeOnly = false) {
  // The unique_ptr frees the list if the walk throws; release then hands it to the caller. The
  // entries are plain addresses, and no reference is kept for them here.
  auto Result = std::make_unique<TList>();
  Walk(AOwner, std::move(Iterator), eIterateFirstLevel, KindSet(AKind), ACurrentDisplayModeOnly,
       [&](ISch_BasicContainer* Object) {
         if (!Supports(Object, I::IID)) return false;
         Result->Add(OleCheck(&ISch_BasicContainer::I_ObjectAddress, Object));
         return true;
       });
  return Result.release();
}

// The first object of the kind, answering I, that AMatch accepts.
template <class I>
ComPtr<I> FindFirst(ISch_BasicContainer* AContainer, TObjectId AKind, const std::function<bool(I*)>& AMatch) {
  // Looks at first-level objects only and keeps a reference to the match, so the result outlives
  // the iterator.
  ComPtr<I> Found;
  Walk(AContainer, IteratorOf(AContainer), eIterateFirstLevel, KindSet(AKind), false, [&](ISch_BasicContainer* Object) {
    ComPtr<I> Candidate;
    if (!Supports(Object, Candidate)) return false;
    if (AMatch(Candidate.Get())) Found = std::move(Candidate);
    return !Found;
  });
  return Found;
}

// Takes a base-interface reference to the object and clears the typed pointer before destroying,
// so the caller does not hold a pointer to a destroyed object.
template <class I>
void DestroyAs(ComPtr<I>& AObject) {
  ComPtr<ISch_BasicContainer> Object(AObject.Get());
  AObject = nullptr;
  DestroySchObjectOf(Object);
}

AnsiString TextOf(ISch_BasicContainer* AObject) {
  return WideToUtf8(OleCheck(&ISch_BasicContainer::GetState_Text, AObject));
}

// The text of a bus-system component's designator.
AnsiString DesignatorTextOf(ITamble_Component* AComponent) {
  ComPtr<ISch_Designator> Designator = OleCheck(&ITamble_Component::GetState_Designator, AComponent);
  return Designator ? TextOf(Designator.Get()) : AnsiString();
}

// Null both for a port without an owner and for one whose owner is some other graphical object.
ComPtr<ITamble_Component> OwnerComponentOf(ITamble_Port* APort) {
  ComPtr<ISch_GraphicalObject> Owner = OleCheck(&ITamble_Port::GetState_SchOwner, APort);
  ComPtr<ITamble_Component> Component;
  if (Owner) Supports(Owner, Component);
  return Component;
}

const char* const cHarnessEntryParameter = "TAMBLE~HarnessEntry";

}  // namespace

// Appends to the caller's list and does not clear it, and a null object leaves the list as it was.
// Unlike Collect, it takes each object of the kind without checking for a particular interface.
void FindAllObjectsByIDAndDepth(ISch_BasicContainer* ASchObject, TObjectId ASchObjectID, TIterationDepth ADepth,
                                TList* AResult) {
  if (!ASchObject) return;
  Walk(ASchObject, IteratorOf(ASchObject), ADepth, KindSet(ASchObjectID), false, [&](ISch_BasicContainer* Object) {
    AResult->Add(OleCheck(&ISch_BasicContainer::I_ObjectAddress, Object));
    return true;
  });
}

// Visits first-level objects of several kinds in one walk. AVisit returns true to go on and false
// to stop; the pointer it gets is held only during the call, so a visitor that keeps the object
// must take its own reference.
void ForEachSchObject(ISch_BasicContainer* AContainer, const TObjectSet& AKinds,
                      const std::function<bool(ISch_BasicContainer*)>& AVisit) {
  if (AContainer) Walk(AContainer, IteratorOf(AContainer), eIterateFirstLevel, AKinds, false, AVisit);
}

void FindAllObjectsByID(ISch_BasicContainer* ASchObject, TObjectId ASchObjectID, TList* AResult) {
  FindAllObjectsByIDAndDepth(ASchObject, ASchObjectID, eIterateFirstLevel, AResult);
}

TList* GetState_AllImplementations(ISch_Component* ASchComponent) {
  return Collect<ISch_Implementation>(ASchComponent, IteratorOf(ASchComponent), eImplementation);
}

// Leaves out pins that belong to other display modes of the component; GetState_AllPins applies no
// such filter.
TList* GetState_PinsForCurrentMode(ISch_Component* ASchComponent) {
  return Collect<ISch_Pin>(ASchComponent, IteratorOf(ASchComponent), ePin, true);
}

TList* GetState_AllPins(ISch_Component* ASchComponent) {
  return Collect<ISch_Pin>(ASchComponent, IteratorOf(ASchComponent), ePin);
}

// A library makes its component iterator with a method of its own, yet Walk gives it back through
// the same SchIterator_Destroy as the others.
TList* GetState_AllComponents(ISch_Lib* ASchLib) {
  return Collect<ISch_Component>(ASchLib, OleCheck(&ISch_Lib::SchLibIterator_Create, ASchLib), eSchComponent);
}

// Case is ignored and pins of all display modes are searched, so if several share a designator the
// first one handed out wins.
ComPtr<ISch_Pin> FindPinByDesignator(ISch_Component* ASchComponent, std::string_view APinDesignator) {
  return FindFirst<ISch_Pin>(ASchComponent, ePin, [&](ISch_Pin* Pin) {
    return SameText(WideToUtf8(OleCheck(&ISch_Pin::GetState_Designator, Pin)), APinDesignator);
  });
}

// Finds only parameters directly under the object, not those of its children.
ComPtr<ISch_Parameter> FindParameterByName(ISch_BasicContainer* ASchObject, std::string_view AName) {
  return FindFirst<ISch_Parameter>(ASchObject, eParameter, [&](ISch_Parameter* Parameter) {
    return SameText(WideToUtf8(OleCheck(&ISch_Parameter::GetState_Name, Parameter)), AName);
  });
}

void DestroySchComponent(ComPtr<ISch_Component>& AComponent) { DestroyAs(AComponent); }
void DestroySchImplementation(ComPtr<ISch_Implementation>& AImplementation) { DestroyAs(AImplementation); }
void DestroySchParameter(ComPtr<ISch_Parameter>& AParameter) { DestroyAs(AParameter); }

// Goes from the object to its schematic document, takes that document's name as a path to find the
// workspace document, and asks this for its project. If a step yields nothing, such as a document
// without a name, the result is null.
ComPtr<IProject> Sch_GetOwnerProject(ISch_BasicContainer* AContainer) {
  ComPtr<IWorkspace> Workspace = GetWorkspace();
  if (!Workspace) return nullptr;
  ComPtr<ISch_Document> Owner = OleCheck(&ISch_BasicContainer::GetState_OwnerSchDocument, AContainer);
  if (!Owner) return nullptr;
  const WideString Name = OleCheck(&ISch_Document::GetState_DocumentName, Owner);
  if (Name.empty()) return nullptr;
  ComPtr<IDocument> Document = OleCheck(&IWorkspace::DM_GetDocumentFromPath, Workspace, Name);
  if (!Document) return nullptr;
  return OleCheck(&IDocument::DM_Project, Document);
}

// A null object gives an empty list, not a null one, and the caller owns it either way.
TList* GetState_AllParameters(RT_Sch::ISch_BasicContainer* ASchObject) {
  auto Result = std::make_unique<TList>();
  FindAllObjectsByID(ASchObject, RT_Sch::eParameter, Result.get());
  return Result.release();
}

// Gives a name the default extension of ADocKind unless it can stay as it is. Names with a
// semicolon are returned untouched, before the client is needed; for others a missing client is an
// exception.
AnsiString ConvertFileName_LumoraToKelvo2004(std::string_view AOriginalName, std::string_view ADocKind) {
  if (AOriginalName.find(';') != std::string_view::npos) return AnsiString(AOriginalName);
  ComPtr<IClient> C = Client();
  if (!C) throw Exception("No client to convert a file name");
  const AnsiString Kind = WideToUtf8(OleCheck(&IClient::GetDocumentKindFromDocumentPath, C, Utf8ToWide(AOriginalName)));
  // A name whose kind is already the wanted one is kept. The two library kinds are excepted and
  // have to pass the extension test further down.
  if (!SameText(Kind, "PCBLIB") && !SameText(Kind, "SCHLIB") && SameText(Kind, ADocKind))
    return AnsiString(AOriginalName);
  const AnsiString Name = GetUnixFileName(AOriginalName);
  const AnsiString Ext = ExtractFileExt(Name);
  AnsiString Default = WideToUtf8(OleCheck(&IClient::GetDefaultExtensionForDocumentKind, C, Utf8ToWide(ADocKind)));
  // The default may come with or without its dot. It is removed here because the comparison and
  // the final name below both expect the bare extension.
  if (Default.starts_with('.')) Default.erase(0, 1);
  if (!Ext.empty() && SameText(std::string_view(Ext).substr(1), Default)) return AnsiString(AOriginalName);
  AnsiString Base = ChangeFileExt(ExtractFileName(Name), "");
  // For sheets the old extension moves into the name, so files that differ only in extension stay
  // distinct. With a default of "new", "Main.sht" becomes "Main_sht.new" and "Main" becomes
  // "Main.new"; for other kinds "Main.sht" would become "Main.new".
  if (SameText(ADocKind, "SCH") && !Ext.empty()) Base += "_" + Ext.substr(1);
  // The folder is cut from the original text so that its separators stay as written. In
  // "dir/Main.sht" the length 12 less 8 for the file name leaves the 4 characters "dir/". This
  // relies on Name being as long as the original.
  const size_t Folder = AOriginalName.size() - ExtractFileName(Name).size();
  return AnsiString(AOriginalName.substr(0, Folder)) + Base + "." + Default;
}

// The original name wins if the project has it, and the converted one is used only if the project
// has that instead. When neither is found the original comes back, so the caller never gets a
// converted name that matches no document.
AnsiString GetResolvedSheetFileName(std::string_view AOriginalSFN, IProject* AProject) {
  if (AOriginalSFN.find(';') != std::string_view::npos || !AProject) return AnsiString(AOriginalSFN);
  if (ProjectHasFileName(AProject, AOriginalSFN)) return AnsiString(AOriginalSFN);
  AnsiString Converted = ConvertFileName_LumoraToKelvo2004(AOriginalSFN, "SCH");
  return ProjectHasFileName(AProject, Converted) ? Converted : AnsiString(AOriginalSFN);
}

// Without a manager the name comes back unchanged, so a result is not necessarily a full path.
AnsiString ConvertSheetFileNameToFullPath_DeviceSheet(std::string_view ASheetFileName) {
  ComPtr<IDeviceSheetManager> Manager = DeviceSheetManager();
  if (!Manager) return AnsiString(ASheetFileName);
  return WideToUtf8(OleCheck(&IDeviceSheetManager::FindDeviceSheetPath, Manager, Utf8ToWide(ASheetFileName)));
}

// An empty result means that the manager, the revision, or a device sheet on that revision was not
// there.
AnsiString GetDeviceSheetFullPath_DesignItem(std::string_view ADesignItemID, std::string_view ALibraryIdentifier,
                                             TLibIdentifierKind ALibIdentifierKind) {
  ComPtr<IVerdaneLibraryManager> Manager = VerdaneLibraryManager();
  if (!Manager) return {};
  ComPtr<IDItemRevision> Revision =
      OleCheck(&IVerdaneLibraryManager::GetDItemRevisionByDesignItemId, Manager, ALibIdentifierKind,
               Utf8ToWide(ALibraryIdentifier), Utf8ToWide(ADesignItemID));
  if (!Revision) return {};
  ComPtr<IDeviceSheet> Sheet = OleCheck(&IDItemRevision::GetState_DeviceSheet, Revision);
  if (!Sheet) return {};
  return WideToUtf8(OleCheck(&IDeviceSheet::Get_FilePath, Sheet));
}

// A port without an owner component is classed as a peripheral port, as are owner kinds not named
// in the switch. Terminators share the connector kinds, so a master port on a terminator gives
// tamblepkConnectorMaster.
TTamblePortKind GetTamblePortKind(ITamble_Port* APort) {
  const bool Master = OleCheck(&ITamble_Port::GetState_PortType, APort) == tambleptMaster;
  ComPtr<ITamble_Component> Owner = OwnerComponentOf(APort);
  switch (Owner ? OleCheck(&ITamble_Component::GetState_Kind, Owner) : tambleckPeripheral) {
    case tambleckArbiter: return Master ? tamblepkArbiterMaster : tamblepkArbiterSlave;
    case tambleckInterconnect: return Master ? tamblepkInterconMaster : tamblepkInterconSlave;
    case tambleckConnector:
    case tambleckTerminator: return Master ? tamblepkConnectorMaster : tamblepkConnectorSlave;
    default: return Master ? tamblepkPeripheralMaster : tamblepkPeripheralSlave;
  }
}

// Returns the other end of the link: PortOut when APort is PortIn, otherwise PortIn. An unlinked
// port gives null.
ComPtr<ITamble_Port> GetLinkedTamblePort(ITamble_Port* APort) {
  ComPtr<ITamble_Link> Link = OleCheck(&ITamble_Port::GetState_SchLink, APort);
  if (!Link) return nullptr;
  ComPtr<ITamble_Port> In = OleCheck(&ITamble_Link::GetState_PortIn, Link);
  if (In.Get() == APort) return OleCheck(&ITamble_Link::GetState_PortOut, Link);
  return In;
}

ComPtr<ITamble_Port> FindTerminalTamblePort(ITamble_Port* APort, TTambleFindPortOptions AOptions) {
  using TPort = ComPtr<ITamble_Port>;
  if (!APort) return nullptr;
  // The search itself is the overload that takes a view. The four callbacks below are its access
  // to the design, which keeps host calls out of the search. The call at the end selects that
  // overload by its arguments, so this function does not recurse.
  TTambleDesignView<TPort> View;
  View.LinkedPort = [](TPort P) { return GetLinkedTamblePort(P.Get()); };
  // No value means a port without an owner component, which GetTamblePortKind would instead treat
  // as peripheral.
  View.OwnerKind = [](TPort P) -> std::optional<TTambleComponentKind> {
    ComPtr<ITamble_Component> Owner = OwnerComponentOf(P.Get());
    if (!Owner) return std::nullopt;
    return OleCheck(&ITamble_Component::GetState_Kind, Owner);
  };
  View.PortType = [](TPort P) { return OleCheck(&ITamble_Port::GetState_PortType, P); };
  // Lists all ports of the owner component without filtering out P itself. Without an owner or a
  // port collection the list is empty.
  View.SiblingPorts = [](TPort P) {
    std::vector<TPort> Result;
    ComPtr<ITamble_Component> Owner = OwnerComponentOf(P.Get());
    ComPtr<ITamble_PortCollection> Ports = Owner ? OleCheck(&ITamble_Component::GetState_SchPorts, Owner) : nullptr;
    if (!Ports) return Result;
    const Integer Count = OleCheck(&ITamble_PortCollection::GetCount, Ports);
    for (Integer I = 0; I < Count; ++I) Result.push_back(OleCheck(&ITamble_PortCollection::GetPortsSch, Ports, I));
    return Result;
  };
  return FindTerminalTamblePort(View, TPort(APort), AOptions);
}

ComPtr<ITamble_Component> FindTerminalTambleComponent(ITamble_Port* APort, TTambleFindPortOptions AOptions) {
  ComPtr<ITamble_Port> Terminal = FindTerminalTamblePort(APort, AOptions);
  return Terminal ? OwnerComponentOf(Terminal.Get()) : nullptr;
}

// The designator is the default, and a non-empty parameter text replaces it. A pin "3" with the
// text "CLK" gives "CLK"; with an empty text or no parameter it gives "3".
AnsiString GetState_TamblePin_HarnessEntry(ISch_Pin* APin) {
  if (!APin) return {};
  AnsiString Result = WideToUtf8(OleCheck(&ISch_Pin::GetState_Designator, APin));
  if (ComPtr<ISch_Parameter> Parameter = FindParameterByName(APin, cHarnessEntryParameter)) {
    AnsiString Text = TextOf(Parameter.Get());
    if (!Text.empty()) Result = std::move(Text);
  }
  return Result;
}

// Updates the parameter if the pin has one, otherwise creates it. An empty name is stored as empty
// text, which the getter above treats as no entry and answers with the designator. Without a
// schematic server nothing is created and no error is raised.
void SetState_TamblePin_HarnessEntry(ISch_Pin* APin, std::string_view AHarnessEntryName) {
  if (!APin) return;
  const WideString Text = Utf8ToWide(AHarnessEntryName);
  if (ComPtr<ISch_Parameter> Parameter = FindParameterByName(APin, cHarnessEntryParameter)) {
    OleCheck(Parameter->SetState_Text(Text));
    return;
  }
  ComPtr<ISch_ServerInterface> Server = SchServer();
  if (!Server) return;
  ComPtr<ISch_BasicContainer> Made =
      OleCheck(&ISch_ServerInterface::SchObjectFactory, Server, eParameter, eCreate_Default);
  ComPtr<ISch_Parameter> Parameter;
  if (!Made || !Supports(Made, Parameter)) return;
  // Both accessors find the parameter by this name, so it has to be the shared constant; the
  // read-only state set below covers the name for the same reason.
  OleCheck(Parameter->SetState_Name(Utf8ToWide(cHarnessEntryParameter)));
  OleCheck(Parameter->SetState_Text(Text));
  OleCheck(Parameter->SetState_ReadOnlyState(eReadOnly_Name));
  OleCheck(Parameter->SetState_ParamType(eParameterType_String));
  OleCheck(Parameter->SetState_IsHidden(true));
  // The parameter joins the pin only when fully set up, so a failure in an earlier step leaves the
  // pin without a half-made one.
  OleCheck(APin->AddSchObject(Parameter.Get()));
}

// Joins the component's designator and the group's own: "U1" and "A" give "U1_A", and a group
// without a designator gives "U1". Only the direct parent is looked at, so a group nested in
// another group gets an empty name.
AnsiString GetTamblePinGroup_PortName(ITamble_PinGroup* APinGroup) {
  if (!APinGroup) return {};
  ComPtr<ISch_BasicContainer> Parent = OleCheck(&ISch_BasicContainer::GetState_SchBasicContainer, APinGroup);
  ComPtr<ITamble_Component> Component;
  if (!Parent || !Supports(Parent, Component)) return {};
  AnsiString Result = DesignatorTextOf(Component.Get());
  const AnsiString Own = WideToUtf8(OleCheck(&ITamble_PinGroup::GetState_Designator, APinGroup));
  if (!Own.empty()) Result += "_" + Own;
  return Result;
}

// The group's own harness type comes first. Otherwise the walk climbs through enclosing pin groups
// to the component and uses its designator. A parent that is neither a component nor a pin group
// ends the climb with an empty result.
AnsiString GetTamblePinGroup_HarnessType(ITamble_PinGroup* APinGroup) {
  if (!APinGroup) return {};
  AnsiString Result = WideToUtf8(OleCheck(&ITamble_PinGroup::GetState_HarnessType, APinGroup));
  if (!Result.empty()) return Result;
  ComPtr<ISch_BasicContainer> Parent = OleCheck(&ISch_BasicContainer::GetState_SchBasicContainer, APinGroup);
  while (Parent) {
    ComPtr<ITamble_Component> Component;
    if (Supports(Parent, Component)) return DesignatorTextOf(Component.Get());
    ComPtr<ITamble_PinGroup> Group;
    if (!Supports(Parent, Group)) break;
    Parent = OleCheck(&ISch_BasicContainer::GetState_SchBasicContainer, Group);
  }
  return {};
}

TTambleExportedInterruptsBuilder::TTambleExportedInterruptsBuilder(std::string_view AEncodedString) {
  std::vector<std::string_view> Items;
  // Splits at each comma and keeps empty items, which ReadHex reads as 0. The piece after the last
  // comma is added before the loop ends, so there is at least one item even for empty text.
  for (size_t Start = 0;;) {
    const size_t Comma = AEncodedString.find(',', Start);
    Items.push_back(
        AEncodedString.substr(Start, Comma == std::string_view::npos ? AEncodedString.npos : Comma - Start));
    if (Comma == std::string_view::npos) break;
    Start = Comma + 1;
  }
  // With fewer than three items no field is assigned, so a partial text is ignored as a whole.
  // Items after the third are ignored.
  if (Items.size() < 3) return;
  FExportType = ReadHex(Items[0]);
  // ReadHex returns 64 bits and the cast keeps the low 32, so a longer number loses its upper
  // digits.
  FKind = Cardinal(ReadHex(Items[1]));
  FPolarity = Cardinal(ReadHex(Items[2]));
}

// Writes the order and number base that the constructor reads, so the text restores the same three
// fields. Fixed widths make it 34 characters: 16 + 8 + 8 digits and two commas.
AnsiString TTambleExportedInterruptsBuilder::GetEncodedString() const {
  return Hex(FExportType, 16) + "," + Hex(FKind, 8) + "," + Hex(FPolarity, 8);
}

// Each interrupt has two bits, so 32 of them fill the 64-bit field. Index 5 reads bits 10 and 11;
// index 32 wraps round to index 0.
Cardinal TTambleExportedInterruptsBuilder::InterruptExportType(Integer Index) const {
  return Cardinal(FExportType >> ((Cardinal(Index) * 2) % 64)) & 3;
}

void TTambleExportedInterruptsBuilder::SetInterruptExportType(Integer Index, Cardinal Value) {
  const Cardinal Shift = (Cardinal(Index) * 2) % 64;
  // The old two bits are cleared before the new ones are put in, since a plain OR would mix both
  // values. Index 1 with value 2 clears the mask 0xC and sets 0x8. Masking Value keeps it out of
  // the neighbouring entries: 5 is stored as 1.
  FExportType = (FExportType & ~(UInt64(3) << Shift)) | (UInt64(Value & 3) << Shift);
}

// One bit for each interrupt, with the index taken modulo 32, so 33 reads the same bit as 1.
Cardinal TTambleExportedInterruptsBuilder::InterruptKind(Integer Index) const {
  return (FKind >> (Cardinal(Index) % 32)) & 1;
}

void TTambleExportedInterruptsBuilder::SetInterruptKind(Integer Index, Cardinal Value) {
  const Cardinal Bit = Cardinal(1) << (Cardinal(Index) % 32);
  // Only the lowest bit of Value counts, so 3 sets the bit and 2 clears it.
  FKind = Value & 1 ? FKind | Bit : FKind & ~Bit;
}

Cardinal TTambleExportedInterruptsBuilder::InterruptPolarity(Integer Index) const {
  return (FPolarity >> (Cardinal(Index) % 32)) & 1;
}

// Same layout and wrapping as the kind bits, so one index addresses the same bit position in both
// fields.
void TTambleExportedInterruptsBuilder::SetInterruptPolarity(Integer Index, Cardinal Value) {
  const Cardinal Bit = Cardinal(1) << (Cardinal(Index) % 32);
  FPolarity = Value & 1 ? FPolarity | Bit : FPolarity & ~Bit;
}

// Sets bit N for each interrupt whose export type is not 0. An FExportType of 0x24 holds 0, 1 and
// 2 for the indices 0, 1 and 2, which gives the mask 6. The other masks are limited by this one,
// so kind and polarity bits of interrupts with type 0 do not show in them.
Cardinal TTambleExportedInterruptsBuilder::GetMask_Control() const {
  Cardinal Mask = 0;
  for (Integer N = 0; N < 32; ++N)
    if (InterruptExportType(N) != 0) Mask |= Cardinal(1) << N;
  return Mask;
}

Cardinal TTambleExportedInterruptsBuilder::GetMask_Kinds() const { return GetMask_Control() & FKind; }
// A kind bit of 1 counts as edge and 0 as level, and both masks also need the polarity bit. With
// control 6, kinds 2 and polarity 6 the edge mask is 2 and the level mask is 4. An interrupt whose
// polarity bit is 0 is in neither.
Cardinal TTambleExportedInterruptsBuilder::GetMask_EdgeKinds() const { return GetMask_Control() & FKind & FPolarity; }
Cardinal TTambleExportedInterruptsBuilder::GetMask_LevelKinds() const { return GetMask_Control() & ~FKind & FPolarity; }

}  // namespace qw::sch
